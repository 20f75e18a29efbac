// The writer's queue: the network thread only ever holds the lock for a push.
#include "server/record_writer.h"

namespace server {

// The worker thread starts here and runs run() until the destructor stops it.
CRecordWriter::CRecordWriter(Write write, std::function<void(const std::string&)> log,
                             std::size_t bound)
    : write_(std::move(write)), log_(std::move(log)), bound_(bound), thread_([this] { run(); }) {}

CRecordWriter::~CRecordWriter() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so the worker's wait predicate sees it. The worker still writes every
    // queued record before returning, so join can wait on slow writes.
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CRecordWriter::keep(stQueuedRecord queued) {
  std::size_t dropped = 0;
  {
    std::lock_guard lock(mutex_);
    // Once a write has failed, new records are discarded without being counted as dropped.
    if (failed_) return;
    if (queue_.size() < bound_) {
      queue_.push_back(std::move(queued));
    } else {
      // The count is taken under the lock, so the log line, built outside it, reports a consistent
      // number.
      dropped = ++dropped_;
    }
  }
  if (dropped == 0) {
    wake_.notify_one();
    return;
  }
  log_("records: " + std::to_string(bound_) +
       " records wait for the disk; a finished game was not kept (" + std::to_string(dropped) +
       " so far)");
}

std::size_t CRecordWriter::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

std::size_t CRecordWriter::written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

void CRecordWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    stQueuedRecord next = std::move(queue_.front());
    queue_.pop_front();
    // Unlocked during the write, so keep() can still push while the disk is slow.
    lock.unlock();
    std::string error;
    const bool kept = write_(next, error);
    lock.lock();
    if (kept) {
      ++written_;
      continue;
    }
    failed_ = true;
    // The failed record plus everything still waiting: 3 queued means 4 lost.
    const std::size_t lost = queue_.size() + 1;
    queue_.clear();
    lock.unlock();
    log_("records: a finished game could not be kept: " + error + "; keeping no more (" +
         std::to_string(lost) + " lost)");
    lock.lock();
  }
}

}  // namespace server
