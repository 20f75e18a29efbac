// The recording relay of the end-to-end tests.
#include "loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "protocol/framing.h"

namespace e2e {

RecordingRelay::RecordingRelay(std::uint16_t serverPort) : serverPort_(serverPort) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listenFd_, 1) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread(&RecordingRelay::run, this);
}

// Shutting the sockets down first wakes the thread from poll or recv; the descriptors are closed
// only after the join, so the thread never uses a closed one.
RecordingRelay::~RecordingRelay() {
  stopping_ = true;
  if (listenFd_ >= 0) shutdown(listenFd_, SHUT_RDWR);
  for (int fd : {clientFd_.load(), serverFd_.load()}) {
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
  }
  if (thread_.joinable()) thread_.join();
  for (int fd : {listenFd_, clientFd_.load(), serverFd_.load()}) {
    if (fd >= 0) close(fd);
  }
}

void RecordingRelay::run() {
  pollfd waiting{listenFd_, POLLIN, 0};
  // Polls in 100 ms slices, so stopping_ is checked at least that often while no client has come.
  while (!stopping_ && poll(&waiting, 1, 100) == 0) {
  }
  if (stopping_) return;
  const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  clientFd_ = client;
  // The server is reached only once a client has come; if that fails, the client is shut down so
  // it sees the connection end.
  const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(serverPort_);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(server);
    shutdown(client, SHUT_RDWR);
    return;
  }
  serverFd_ = server;
  // Client-to-server bytes flow on a second thread, server-to-client on this one; when this side
  // ends, both sockets are shut down so the other pump's recv returns and the join finishes.
  std::thread up([this, client, server] { pump(client, server, fromClient_); });
  pump(server, client, fromServer_);
  shutdown(client, SHUT_RDWR);
  shutdown(server, SHUT_RDWR);
  up.join();
}

// Forwards each read unchanged while the decoder, holding partial frames across reads, yields
// complete ones; one read may give several frames or none.
void RecordingRelay::pump(int from, int to, std::vector<std::string>& frames) {
  protocol::CFrameDecoder decoder;
  char buffer[16384];
  std::string text;
  for (;;) {
    const ssize_t got = recv(from, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    decoder.feed(buffer, static_cast<std::size_t>(got));
    {
      std::lock_guard lock(mutex_);
      while (decoder.next(text) == protocol::CFrameDecoder::Result::kFrame) frames.push_back(text);
    }
    for (ssize_t sent = 0; sent < got;) {
      // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
      const ssize_t n = send(to, buffer + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += n;
    }
  }
  shutdown(to, SHUT_WR);
}

std::vector<std::string> RecordingRelay::fromClient() const {
  std::lock_guard lock(mutex_);
  return fromClient_;
}
std::vector<std::string> RecordingRelay::fromServer() const {
  std::lock_guard lock(mutex_);
  return fromServer_;
}
std::size_t RecordingRelay::fromServerCount() const {
  std::lock_guard lock(mutex_);
  return fromServer_.size();
}

void RecordingRelay::clear() {
  std::lock_guard lock(mutex_);
  fromClient_ = {};
  fromServer_ = {};
}

long residentKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix(key);
  while (std::getline(status, line)) {
    // stol skips the spaces after the key and stops at " kB", so "VmRSS:   51200 kB" gives 51200;
    // -1 when no line starts with the key.
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return -1;
}

}  // namespace e2e
