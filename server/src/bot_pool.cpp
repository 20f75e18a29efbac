/*
 * Answers computer players' decisions on a set of worker threads. decide() stamps each job with
 * the time it was queued, a worker takes the oldest, and decideOne() trims the search by how long
 * the job waited. Each answer is posted to the io_context, so done runs on that context's thread,
 * not the worker's. stop() only wakes the workers, and the destructor joins them.
 */
#include "server/bot_pool.h"

#include <algorithm>
#include <asio/post.hpp>
#include <utility>

namespace server {

std::size_t defaultBotWorkers() {
  // hardware_concurrency may report 0 when it cannot tell; at least one worker is kept.
  return std::max(1u, std::thread::hardware_concurrency());
}

CBotPool::CBotPool(asio::io_context& io, Done done, stBotPoolOptions options)
    : io_(io), done_(std::move(done)), options_(std::move(options)) {
  if (!options_.search) options_.search = game::choosePlay;
  const std::size_t count = std::max<std::size_t>(1, options_.workers);
  workers_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) workers_.emplace_back([this] { run(); });
}

CBotPool::~CBotPool() {
  stop();
  for (std::thread& worker : workers_) worker.join();
}

void CBotPool::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
}

CBotPool::Clock::time_point CBotPool::now() const {
  return options_.now ? options_.now() : Clock::now();
}

void CBotPool::decide(stBotJob job) {
  const auto at = now();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(job), at});
  }
  wake_.notify_one();
}

std::size_t CBotPool::waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void CBotPool::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Stopping ends a worker only once nothing is queued, so every queued job still gets an
    // answer.
    if (queue_.empty()) return;  // stopping, and nothing left to answer
    stQueued next = std::move(queue_.front());
    queue_.pop_front();
    // Read under the lock, so the flag decideOne sees is the one that held when the job was taken.
    const bool stopping = stopping_;
    lock.unlock();
    stBotDecision decision = decideOne(std::move(next), stopping);
    // By value: the answer may run on the network thread after the pool is gone.
    asio::post(io_, [done = done_, decision = std::move(decision)]() mutable {
      done(std::move(decision));
    });
    lock.lock();
  }
}

stBotDecision CBotPool::decideOne(stQueued queued, bool stopping) {
  stBotJob& job = queued.job;
  stBotDecision decision;
  decision.desk = job.desk;
  decision.ticket = job.ticket;
  decision.level = job.level;
  const bool searching = job.level == game::BotLevel::kHard || job.level == game::BotLevel::kExpert;
  const auto waited = now() - queued.at;
  // With a budget of 200 ms, a hard or expert job that waited 150 ms keeps its level but gets a
  // quarter of its playouts (1000 becomes 250). One that waited 250 ms, or any job taken while
  // stopping, drops to the normal level.
  if (searching && (stopping || waited > options_.budget)) {
    job.level = game::BotLevel::kNormal;
    decision.cut = BotCut::kCheaperLevel;
  } else if (searching && waited > options_.budget / 2) {
    job.options.playouts = std::max(1, job.options.playouts / 4);
    decision.cut = BotCut::kFewerPlayouts;
  }
  const auto began = Clock::now();
  decision.play = options_.search(job.level, job.view, job.options);
  decision.took = Clock::now() - began;
  return decision;
}

}  // namespace server
