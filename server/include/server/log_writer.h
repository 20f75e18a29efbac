// The server's log on a thread of its own: the network thread only appends a
// line to a bounded buffer, so a log nobody reads (a full pipe, a stopped
// terminal) or one that has gone away can never hold up or stop the server.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace server {

class CLogWriter {
 public:
  // Writes to descriptor `fd`, holding at most `capacity` bytes of lines not
  // yet written; lines that do not fit are dropped and counted.
  explicit CLogWriter(int fd, std::size_t capacity = 256 * 1024);
  // Waits a moment for what is buffered to go out, then gives up on it.
  ~CLogWriter();
  CLogWriter(const CLogWriter&) = delete;
  CLogWriter& operator=(const CLogWriter&) = delete;

  // Never blocks on the descriptor.
  void line(const std::string& text);

  // Lines dropped so far, for a full buffer or a broken log.
  std::size_t dropped() const;

 private:
  int fd_;
  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> lines_;
  std::size_t bytes_ = 0;
  std::size_t dropped_ = 0;
  std::size_t droppedReported_ = 0;
  bool broken_ = false;
  bool stopping_ = false;
  std::thread thread_;

  void run();
  // The error that broke the descriptor, or 0; once the server is stopping
  // it gives up after `patience` ms without room.
  int writeAll(const std::string& text, int patience);
};

}  // namespace server
