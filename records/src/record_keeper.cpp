/*
 * Runs a CRecordStore on the keeper's own thread: keep() queues a job under mutex_ and signals
 * wake_, run() takes jobs one at a time and writes each with the lock released, and every finished
 * job signals idle_, which flush() waits on. opened_ holds flush() back until the thread has
 * checked any existing database. The destructor sets stopping_ and joins, and the loop writes
 * every queued job before it exits.
 */
#include "records/record_keeper.h"

#include <filesystem>
#include <optional>

namespace records {

CRecordKeeper::CRecordKeeper(std::string path, std::ostream& err, stStoreOptions options)
    : path_(std::move(path)), err_(err), options_(options), thread_([this] { run(); }) {}

CRecordKeeper::~CRecordKeeper() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void CRecordKeeper::keep(stRecordSummary summary, std::string recordJson) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(summary), std::move(recordJson)});
  }
  wake_.notify_all();
}

void CRecordKeeper::flush() {
  std::unique_lock lock(mutex_);
  // Waiting on opened_ too means a flush right after construction also waits for the first open
  // and its report.
  idle_.wait(lock, [this] { return opened_ && jobs_.empty() && !busy_; });
}

StoreProblem CRecordKeeper::problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

std::int64_t CRecordKeeper::written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

void CRecordKeeper::report(StoreProblem problem) {
  {
    std::lock_guard lock(mutex_);
    // Only the first real problem is kept and printed; later ones, and kNone, change nothing.
    if (problem_ != StoreProblem::kNone || problem == StoreProblem::kNone) return;
    problem_ = problem;
  }
  err_ << "quartet: " << problemEnglish(problem) << " (" << path_
       << "); games are not kept this time\n";
  err_.flush();
}

void CRecordKeeper::run() {
  // A database already there is checked at once, so that a bad one is told
  // before any game; a new one is made only when the first game is kept.
  std::optional<CRecordStore> store;
  std::error_code error;
  if (std::filesystem::exists(path_, error)) {
    store.emplace(path_, options_);
    report(store->problem());
  }
  std::unique_lock lock(mutex_);
  opened_ = true;
  idle_.notify_all();
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // An empty queue here means stopping_ was set, so the thread ends only after every queued job
    // has been taken.
    if (jobs_.empty()) return;
    stJob job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // The write runs without the lock so keep(), problem() and written() never wait for the disk,
    // while busy_ keeps flush() waiting.
    lock.unlock();
    // The store is made here, on the first job, when no database file existed at start.
    if (!store) store.emplace(path_, options_);
    const bool kept = store->add(job.summary, job.json).has_value();
    report(store->problem());
    lock.lock();
    busy_ = false;
    if (kept) ++written_;
    idle_.notify_all();
  }
}

}  // namespace records
