// The scripted server peer on POSIX sockets; every wait is bounded by poll.
#include "test_support/server_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Waits until `fd` is readable or the deadline passes.
bool waitReadable(int fd, Clock::time_point deadline) {
  // The time left is recomputed on every try, so retries after EINTR never stretch the deadline;
  // past it, poll with 0 still reports data already there.
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() < 0) left = std::chrono::milliseconds(0);
    pollfd entry{fd, POLLIN, 0};
    int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    // Any event counts, including hang-up, so the following recv sees end of stream or the error.
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

// Port 0 lets the system pick; on any failure listenFd_ stays -1 and listening() is false.
ServerPeer::ServerPeer() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return;
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return;
  }
  listenFd_ = fd;
  port_ = ntohs(address.sin_port);
}

ServerPeer::~ServerPeer() {
  closeConnection();
  closeListener();
}

// Waiting on the listener first keeps accept4 from blocking; the old connection is closed only
// once a new one is accepted, so a failed accept keeps it.
bool ServerPeer::accept(std::chrono::milliseconds timeout) {
  if (listenFd_ < 0) return false;
  if (!waitReadable(listenFd_, Clock::now() + timeout)) return false;
  int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  closeConnection();
  clientFd_ = fd;
  return true;
}

bool ServerPeer::sendRaw(std::string_view bytes) {
  if (clientFd_ < 0) return false;
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    ssize_t sent = ::send(clientFd_, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
    // EINTR is retried; 0 or another error means the client has gone, and MSG_NOSIGNAL keeps that
    // from raising SIGPIPE.
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    offset += static_cast<std::size_t>(sent);
  }
  return true;
}

// A text of 300 bytes gives the header 2C 01 00 00, then the text.
std::string ServerPeer::frameBytes(std::string_view text) {
  auto size = static_cast<std::uint32_t>(text.size());
  std::string frame;
  frame.reserve(4 + text.size());
  for (int shift = 0; shift < 32; shift += 8) {
    frame.push_back(static_cast<char>((size >> shift) & 0xFF));
  }
  frame.append(text);
  return frame;
}

bool ServerPeer::sendFrame(std::string_view text) {
  return sendRaw(frameBytes(text));
}

std::optional<std::string> ServerPeer::readRaw(std::size_t size,
                                               std::chrono::milliseconds timeout) {
  if (clientFd_ < 0) return std::nullopt;
  // One deadline covers every recv; bytes read before a time-out are discarded.
  auto deadline = Clock::now() + timeout;
  std::string bytes(size, '\0');
  std::size_t offset = 0;
  while (offset < size) {
    if (!waitReadable(clientFd_, deadline)) return std::nullopt;
    ssize_t got = ::recv(clientFd_, bytes.data() + offset, size - offset, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    offset += static_cast<std::size_t>(got);
  }
  return bytes;
}

std::optional<std::string> ServerPeer::readFrame(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  auto header = readRaw(4, timeout);
  if (!header) return std::nullopt;
  std::uint32_t size = 0;
  // Starting at byte 3 leaves byte 0 lowest: 2C 01 00 00 reads back as 300.
  for (int i = 3; i >= 0; --i) {
    size = (size << 8) | static_cast<unsigned char>((*header)[i]);
  }
  // The text gets only what is left of the same timeout; with none left it still reads what has
  // already arrived.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return readRaw(size, left.count() > 0 ? left : std::chrono::milliseconds(0));
}

bool ServerPeer::waitForClose(std::chrono::milliseconds timeout) {
  // Without a connection there is nothing left open, so this counts as closed.
  if (clientFd_ < 0) return true;
  auto deadline = Clock::now() + timeout;
  char scratch[4096];
  for (;;) {
    if (!waitReadable(clientFd_, deadline)) return false;
    ssize_t got = ::recv(clientFd_, scratch, sizeof scratch, 0);
    if (got < 0 && errno == EINTR) continue;
    // 0 is end of stream; an error such as a reset also counts as closed.
    if (got <= 0) return true;
  }
}

std::uint16_t ServerPeer::clientPort() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (clientFd_ < 0 ||
      ::getpeername(clientFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return 0;
  return ntohs(address.sin_port);
}

void ServerPeer::closeConnection() {
  if (clientFd_ >= 0) {
    // Requests the script never read would turn the close into a reset, and
    // the client would lose the messages still in its buffer: a server that
    // reads what it is sent ends with an orderly close.
    char scratch[4096];
    // MSG_DONTWAIT reads only what has already arrived and never waits.
    while (::recv(clientFd_, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
    }
    ::close(clientFd_);
    clientFd_ = -1;
  }
}

void ServerPeer::closeListener() {
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    listenFd_ = -1;
  }
}

}  // namespace test_support
