// The writer waits for room with poll and writes at most a pipe's atomic
// size at a time, so it can notice that the server is stopping even while
// the log's reader has stopped reading.
#include "server/log_writer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace server {
namespace {

// How long the writer waits for room between looks at `stopping_`.
constexpr int kPollMs = 100;
// How long a stopping server waits for the log to take what is left.
constexpr int kFlushMs = 1000;

}  // namespace

CLogWriter::CLogWriter(int fd, std::size_t capacity)
    : fd_(fd), capacity_(capacity), thread_([this] { run(); }) {}

CLogWriter::~CLogWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void CLogWriter::line(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    if (broken_ || stopping_ || bytes_ + text.size() + 1 > capacity_) {
      ++dropped_;
      return;
    }
    lines_.push_back(text + '\n');
    bytes_ += lines_.back().size();
  }
  wake_.notify_one();
}

std::size_t CLogWriter::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

int CLogWriter::writeAll(const std::string& text, int patience) {
  std::size_t at = 0;
  int waited = 0;
  while (at < text.size()) {
    pollfd p{fd_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, kPollMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (p.revents & POLLNVAL) return EBADF;
    if (ready == 0) {
      waited += kPollMs;
      std::lock_guard lock(mutex_);
      if (stopping_ && waited >= patience) return 0;  // abandoned, not broken
      continue;
    }
    // A pipe with room takes PIPE_BUF bytes without blocking; a pipe whose
    // reader has gone reports POLLERR and the write says why.
    const std::size_t chunk = std::min<std::size_t>(text.size() - at, PIPE_BUF);
    const ssize_t n = ::write(fd_, text.data() + at, chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    at += std::size_t(n);
  }
  return 0;
}

void CLogWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !lines_.empty(); });
    if (lines_.empty()) return;  // stopping, everything written
    std::string text;
    for (const std::string& l : lines_) text += l;
    lines_.clear();
    bytes_ = 0;
    if (dropped_ > droppedReported_) {
      text += "log: " + std::to_string(dropped_ - droppedReported_) +
              " lines dropped while the log was not taking them\n";
      droppedReported_ = dropped_;
    }
    lock.unlock();
    const int error = writeAll(text, kFlushMs);
    lock.lock();
    if (error == 0) continue;
    broken_ = true;
    dropped_ += lines_.size();
    lines_.clear();
    bytes_ = 0;
    // Said once, in case the descriptor still takes a line; then every
    // later line is dropped at once.
    const std::string note =
        std::string("log: broken (") + std::strerror(error) + "), later lines dropped\n";
    lock.unlock();
    [[maybe_unused]] const ssize_t ignored = ::write(fd_, note.data(), note.size());
    lock.lock();
    wake_.wait(lock, [this] { return stopping_; });
    return;
  }
}

}  // namespace server
