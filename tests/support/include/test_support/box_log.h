// The boxes shown while a recorder lives, on any thread, and waiting for the
// n-th one. Shared by the recorders of the engine's boxes and of the link's.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace test_support {

using namespace std::chrono_literals;

struct RecordedBox {
  std::string text;
  std::string title;
  bool operator==(const RecordedBox&) const = default;
};
std::ostream& operator<<(std::ostream& out, const RecordedBox& box);

class BoxLog {
 public:
  std::size_t count() const;
  std::vector<RecordedBox> boxes() const;

  // Waits until at least `n` boxes have been shown (n counts from 1) and
  // returns the n-th; nullopt on time-out.
  std::optional<RecordedBox> waitForBox(std::size_t n,
                                        std::chrono::milliseconds timeout = 10s) const;
  // Waits until at least `n` boxes have been shown; returns them all, or
  // nullopt on time-out.
  std::optional<std::vector<RecordedBox>> waitForCount(
      std::size_t n, std::chrono::milliseconds timeout = 10s) const;

 protected:
  BoxLog();
  // A handler that records into this log; it keeps the log's state alive, so
  // a box shown late by another thread never touches freed memory.
  std::function<void(const std::string&, const std::string&)> recorder() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace test_support
