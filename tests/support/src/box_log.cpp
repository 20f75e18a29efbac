// The box log, its state shared with the handlers it hands out.
#include "test_support/box_log.h"

#include <condition_variable>
#include <mutex>

namespace test_support {

// Owned jointly by the log and by every handler recorder() returns, so a handler still held
// elsewhere keeps the vector and mutex alive; the mutex guards boxes, and the condition variable
// is signalled after each push.
struct BoxLog::State {
  mutable std::mutex mutex;
  mutable std::condition_variable shown;
  std::vector<RecordedBox> boxes;
};

std::ostream& operator<<(std::ostream& out, const RecordedBox& box) {
  return out << "[" << box.title << "] " << box.text;
}

BoxLog::BoxLog() : state_(std::make_shared<State>()) {}

std::function<void(const std::string&, const std::string&)> BoxLog::recorder() const {
  return [state = state_](const std::string& text, const std::string& title) {
    {
      std::lock_guard lock(state->mutex);
      state->boxes.push_back({text, title});
    }
    // The lock is released before notifying, so a waiter in waitForCount can take the mutex as
    // soon as it wakes.
    state->shown.notify_all();
  };
}

std::size_t BoxLog::count() const {
  std::lock_guard lock(state_->mutex);
  return state_->boxes.size();
}

std::vector<RecordedBox> BoxLog::boxes() const {
  std::lock_guard lock(state_->mutex);
  return state_->boxes;
}

std::optional<RecordedBox> BoxLog::waitForBox(std::size_t n,
                                              std::chrono::milliseconds timeout) const {
  // Boxes are numbered from 1; n of 0 would index before the first box.
  if (n == 0) return std::nullopt;
  auto all = waitForCount(n, timeout);
  if (!all) return std::nullopt;
  // For n = 2 this is the second box shown, taken from the copy made under the lock.
  return (*all)[n - 1];
}

std::optional<std::vector<RecordedBox>> BoxLog::waitForCount(
    std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  // The predicate is checked before the first wait and after every wake, so boxes shown before the
  // call count and spurious wakes are ignored.
  if (!state_->shown.wait_for(lock, timeout, [&] { return state_->boxes.size() >= n; })) {
    return std::nullopt;
  }
  return state_->boxes;
}

}  // namespace test_support
