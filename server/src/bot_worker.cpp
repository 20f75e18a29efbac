/*
 * Runs computer players' decisions on one thread of its own, trimming a hard or expert search by
 * how long the job queued, and counts what it did for stats(). done_ is called on that thread,
 * outside the lock.
 */
#include "server/bot_worker.h"

#include <algorithm>
#include <utility>

namespace server {

CBotWorker::CBotWorker(Done done, std::chrono::milliseconds budget)
    : done_(std::move(done)), budget_(budget), thread_([this] { run(); }) {}

CBotWorker::~CBotWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void CBotWorker::decide(stBotJob job) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(job), Clock::now()});
  }
  wake_.notify_one();
}

stBotWorkerStats CBotWorker::stats() const {
  std::lock_guard lock(mutex_);
  stBotWorkerStats stats = stats_;
  stats.waiting = queue_.size();
  return stats;
}

void CBotWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Stopping returns at once, even with jobs still queued; those jobs get no answer.
    if (stopping_) return;
    stQueued next = std::move(queue_.front());
    queue_.pop_front();
    stBotJob& job = next.job;
    const auto waited = Clock::now() - next.at;
    ++stats_.decided;
    const bool searching =
        job.level == game::BotLevel::kHard || job.level == game::BotLevel::kExpert;
    // Past the budget the search drops to the normal level; past half of it the playouts fall to a
    // quarter, never below one.
    if (searching && waited > budget_) {
      job.level = game::BotLevel::kNormal;
      ++stats_.cheaper;
    } else if (searching && waited > budget_ / 2) {
      job.options.playouts = std::max(1, job.options.playouts / 4);
      ++stats_.fewerPlayouts;
    }
    lock.unlock();
    const auto began = Clock::now();
    cards::CardList play = game::choosePlay(job.level, job.view, job.options);
    done_(job.desk, job.ticket, std::move(play), Clock::now() - began);
    lock.lock();
  }
}

}  // namespace server
