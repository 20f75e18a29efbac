// The full backlog: attempts that complete fill the queue; the first one that
// stays pending shows that the next will too.
#include "test_support/full_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace test_support {

namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

// Each filler connects without blocking: a connect that completes at once was queued, and one
// still pending after 300 ms sets full_ and ends the loop; at most 64 are tried, and a socket or
// connect error stops early with full_ false.
FullListener::FullListener() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return;
  sockaddr_in address = loopback(0);
  socklen_t size = sizeof address;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd_, 0) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return;
  }
  port_ = ntohs(address.sin_port);
  for (int i = 0; i < 64 && !full_; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    fillers_.push_back(fd);
    const sockaddr_in target = loopback(port_);
    // Completed at once: the handshake went through, so the queue still had room.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) continue;
    if (errno != EINPROGRESS) return;
    pollfd waiting{fd, POLLOUT, 0};
    // A poll error or a completed connect leaves full_ false and the loop tries another filler.
    if (::poll(&waiting, 1, 300) == 0) full_ = true;
  }
}

FullListener::~FullListener() {
  // Fillers are closed before the listener.
  for (int fd : fillers_) ::close(fd);
  if (listenFd_ >= 0) ::close(listenFd_);
}

}  // namespace test_support
