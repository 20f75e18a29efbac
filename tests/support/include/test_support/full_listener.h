// A listener on 127.0.0.1 that never accepts and whose backlog is full, so a
// further connection attempt is left unanswered, as with a host that drops
// every packet.
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

class FullListener {
 public:
  // Listens with the smallest backlog, then fills it with connections of its
  // own until one of them is left waiting.
  FullListener();
  ~FullListener();
  FullListener(const FullListener&) = delete;
  FullListener& operator=(const FullListener&) = delete;

  // True once an attempt has been seen to go unanswered.
  bool full() const { return full_; }
  std::uint16_t port() const { return port_; }

 private:
  int listenFd_ = -1;
  std::vector<int> fillers_;
  std::uint16_t port_ = 0;
  bool full_ = false;
};

}  // namespace test_support
