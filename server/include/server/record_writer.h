// Writes finished games to the kept games on a thread of its own, so that a
// slow disk never holds up the network thread: keep() only queues, and past
// the queue's bound a record is dropped (and counted) rather than waited for.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "game/record.h"

namespace server {

// Records waiting for the disk at most; 4 to 5 KiB each.
inline constexpr std::size_t kRecordQueueBound = 256;

struct stQueuedRecord {
  game::stGameRecord record;
  std::string json;
};

class CRecordWriter {
 public:
  // `write` keeps one record (on the writer's thread); false with its error
  // turns the writer off for good. `log` gets a line for each drop and for
  // the failure, from either thread.
  using Write = std::function<bool(const stQueuedRecord&, std::string& error)>;
  CRecordWriter(Write write, std::function<void(const std::string&)> log,
                std::size_t bound = kRecordQueueBound);
  // Writes what is queued, then stops.
  ~CRecordWriter();
  CRecordWriter(const CRecordWriter&) = delete;
  CRecordWriter& operator=(const CRecordWriter&) = delete;

  // Never blocks on the disk.
  void keep(stQueuedRecord queued);
  std::size_t dropped() const;
  std::size_t written() const;

 private:
  Write write_;
  std::function<void(const std::string&)> log_;
  std::size_t bound_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<stQueuedRecord> queue_;
  std::size_t dropped_ = 0;
  std::size_t written_ = 0;
  bool failed_ = false;
  bool stopping_ = false;
  std::thread thread_;

  void run();
};

}  // namespace server
