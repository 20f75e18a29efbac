// The proxy's one thread polls every socket; control calls only change the
// settings under the mutex and wake it through a pipe.
#include "test_support/fault_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes read from one side and not yet passed on stop the reading there, so
// a peer that does not read holds back its sender as TCP would.
constexpr std::size_t kMaxHeld = 1 << 20;

// One read from a lane's source, held until `due`; partial sends erase bytes from the front.
struct stChunk {
  Clock::time_point due;
  std::string bytes;  // empty: the sender closed its side
};

// One direction of one connection.
struct stLane {
  int from = -1;
  int to = -1;
  std::deque<stChunk> chunks;
  // Bytes queued and not yet sent: readLane adds, writeLane subtracts, and run stops reading at
  // kMaxHeld.
  std::size_t held = 0;
  // The latest due time given in this lane, so a later chunk is never due before an earlier one.
  Clock::time_point lastDue;
  Clock::time_point nextSend;  // under a rate cap
  bool ended = false;          // end of stream read, or closed by halfClose
  bool shut = false;           // end of stream passed on
};

struct stConnection {
  int client = -1;
  int server = -1;
  // Indexed by int(ProxyDirection).
  std::array<stLane, 2> lanes;  // by ProxyDirection
};

// A linger of zero makes close send a reset and drop unsent data, so cut and failed connections
// look reset to both ends.
void resetAndClose(int fd) {
  if (fd < 0) return;
  linger hard{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::close(fd);
}

// Blocking connect to the server on loopback; -1 on any failure, with the socket closed.
int connectTo(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Non-blocking so the poll loop never waits in recv or send; no Nagle batching, so bytes leave
// when the shape says rather than when the kernel chooses.
void prepare(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

// Fields above the mutex are set by the constructor before the thread starts; the block under the
// mutex is shared with the control calls; connections is touched only by the thread.
struct FaultProxy::State {
  std::uint16_t serverPort = 0;
  std::uint16_t port = 0;
  int listenFd = -1;
  std::array<int, 2> wake{-1, -1};
  std::thread thread;

  mutable std::mutex mutex;
  std::array<stLinkShape, 2> shapes;
  bool stalled = false;
  bool stopping = false;
  bool cutPending = false;
  std::array<bool, 2> halfClosePending{false, false};
  std::size_t acceptedCount = 0;
  std::size_t openCount = 0;

  // Thread side.
  std::list<stConnection> connections;
  // Seeded from the constructor's seed, so the same seed and the same reads give the same jitter.
  std::mt19937_64 random;

  // One byte in the non-blocking wake pipe makes poll in run return and reread the settings; a
  // write that fails on a full pipe loses nothing, as the bytes already there wake it.
  void poke() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(wake[1], &byte, 1);
  }

  // Fds of -1 mark the connection dead: the read loop skips it and the next pass erases it.
  void close(stConnection& c) {
    resetAndClose(c.client);
    resetAndClose(c.server);
    c.client = c.server = -1;
  }

  // The server side is connected first; when that fails the client is reset and never counted in
  // acceptedCount or openCount.
  void acceptOne() {
    const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    const int server = connectTo(serverPort);
    if (server < 0) {
      resetAndClose(client);
      return;
    }
    prepare(client);
    prepare(server);
    // A list keeps each connection's address fixed, so the pointers in owners stay valid while
    // entries are added.
    stConnection& c = connections.emplace_back();
    c.client = client;
    c.server = server;
    c.lanes[int(ProxyDirection::kToServer)].from = client;
    c.lanes[int(ProxyDirection::kToServer)].to = server;
    c.lanes[int(ProxyDirection::kToClient)].from = server;
    c.lanes[int(ProxyDirection::kToClient)].to = client;
    // Under the mutex because accepted() and open() read these from the test's thread.
    std::lock_guard lock(mutex);
    ++acceptedCount;
    ++openCount;
  }

  // due = now + delay + a draw in [-jitter, +jitter], never earlier than lastDue: with 50 ms delay
  // and 20 ms jitter, a read at 0 drawing +15 is due at 65, and a read at 5 drawing -20 (due 35)
  // is lifted to 65.
  Clock::time_point dueFor(const stLinkShape& shape, stLane& lane, Clock::time_point now) {
    auto due = now + shape.delay;
    if (shape.jitter.count() > 0) {
      std::uniform_int_distribution<long> spread(-shape.jitter.count(), shape.jitter.count());
      due += std::chrono::milliseconds(spread(random));
    }
    lane.lastDue = std::max(due, lane.lastDue);
    return lane.lastDue;
  }

  // False when the connection has failed and must go.
  bool readLane(stLane& lane, const stLinkShape& shape) {
    char buffer[16384];
    const ssize_t got = ::recv(lane.from, buffer, sizeof buffer, 0);
    // EAGAIN or EINTR means nothing to read yet and keeps the connection; any other error drops
    // it.
    if (got < 0) return errno == EAGAIN || errno == EINTR;
    const auto now = Clock::now();
    // End of stream is queued as an empty chunk with its own due time, so the close reaches the
    // far side after the bytes read before it.
    if (got == 0) {
      lane.ended = true;
      lane.chunks.push_back({dueFor(shape, lane, now), {}});
      return true;
    }
    lane.chunks.push_back({dueFor(shape, lane, now), std::string(buffer, std::size_t(got))});
    lane.held += std::size_t(got);
    return true;
  }

  bool writeLane(stLane& lane, const stLinkShape& shape, Clock::time_point now) {
    while (!lane.chunks.empty() && lane.chunks.front().due <= now && lane.nextSend <= now) {
      stChunk& front = lane.chunks.front();
      // The empty end-of-stream chunk is last in the queue, as ended stops further reads; shutting
      // the write side passes it on.
      if (front.bytes.empty()) {
        ::shutdown(lane.to, SHUT_WR);
        lane.shut = true;
        lane.chunks.clear();
        return true;
      }
      std::size_t size = front.bytes.size();
      // Under a rate cap each send carries at most a hundredth of a second's worth, at least one
      // byte: at 1000 B/s that is 10 bytes, and nextSend moves 10 ms ahead.
      if (shape.bytesPerSecond > 0)
        size = std::min(size, std::max<std::size_t>(1, shape.bytesPerSecond / 100));
      const ssize_t sent = ::send(lane.to, front.bytes.data(), size, MSG_NOSIGNAL);
      // MSG_NOSIGNAL turns a vanished peer into an error instead of SIGPIPE; errors other than
      // EAGAIN or EINTR end the connection.
      if (sent < 0) return errno == EAGAIN || errno == EINTR;
      front.bytes.erase(0, std::size_t(sent));
      lane.held -= std::size_t(sent);
      // Counted from the later of nextSend and now, so an idle lane builds up no credit for a
      // burst.
      if (shape.bytesPerSecond > 0)
        lane.nextSend = std::max(lane.nextSend, now) +
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                            double(sent) / double(shape.bytesPerSecond)));
      if (front.bytes.empty()) lane.chunks.pop_front();
      if (std::size_t(sent) < size) return true;  // the socket is full
    }
    return true;
  }

  // Each pass copies the settings, applies cut and half-close, sends what is due, then polls until
  // the next due time or a wake, accepts and reads.
  void run() {
    for (;;) {
      std::array<stLinkShape, 2> shape;
      bool stall = false;
      {
        std::lock_guard lock(mutex);
        if (stopping) break;
        shape = shapes;
        // While stalled, no lane is polled or written, and next stays empty, so poll waits only on
        // the listener and the wake pipe.
        stall = stalled;
        if (cutPending) {
          for (stConnection& c : connections) close(c);
          cutPending = false;
        }
        for (int d = 0; d < 2; ++d) {
          // Shuts the destination's write side and the source's read side and drops what is
          // queued; the lane counts as shut, so the connection goes once the other lane is shut
          // too.
          if (!halfClosePending[d]) continue;
          halfClosePending[d] = false;
          for (stConnection& c : connections) {
            stLane& lane = c.lanes[d];
            if (lane.shut || c.client < 0) continue;
            ::shutdown(lane.to, SHUT_WR);
            ::shutdown(lane.from, SHUT_RD);
            lane.ended = lane.shut = true;
            lane.chunks.clear();
            lane.held = 0;
          }
        }
      }
      const auto now = Clock::now();
      // What is due goes out first; finished connections go.
      for (auto it = connections.begin(); it != connections.end();) {
        bool alive = it->client >= 0;
        for (int d = 0; d < 2 && alive && !stall; ++d)
          alive = writeLane(it->lanes[d], shape[d], now);
        // Both directions have passed end of stream, so nothing is left to carry.
        if (alive && it->lanes[0].shut && it->lanes[1].shut) alive = false;
        if (!alive) {
          close(*it);
          it = connections.erase(it);
          std::lock_guard lock(mutex);
          --openCount;
        } else {
          ++it;
        }
      }

      // Entries 0 and 1 are the listener and the wake pipe; owners maps each later entry to its
      // connection and lane, with d + 2 marking a write entry.
      std::vector<pollfd> polled{{listenFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
      std::vector<std::pair<stConnection*, int>> owners;  // per entry from index 2
      std::optional<Clock::time_point> next;
      for (stConnection& c : connections) {
        for (int d = 0; d < 2 && !stall; ++d) {
          stLane& lane = c.lanes[d];
          short events = 0;
          // Stopping reads at kMaxHeld leaves the source's bytes in the kernel, so a destination
          // that does not read slows its sender.
          if (!lane.ended && lane.held < kMaxHeld) events |= POLLIN;
          if (!lane.chunks.empty()) {
            // A lane may write at the later of its front chunk's due time and its rate slot;
            // future times set the poll timeout.
            const auto at = std::max(lane.chunks.front().due, lane.nextSend);
            if (at <= now)
              events |= POLLOUT;
            else if (!next || at < *next)
              next = at;
          }
          if (events == 0) continue;
          // Reading polls the lane's source, writing its destination.
          if (events & POLLIN) {
            polled.push_back({lane.from, POLLIN, 0});
            owners.emplace_back(&c, d);
          }
          if (events & POLLOUT) {
            polled.push_back({lane.to, POLLOUT, 0});
            owners.emplace_back(&c, d + 2);
          }
        }
      }
      int timeout = -1;
      if (next) {
        // Rounded up so poll does not wake just before the due time and spin: 2.3 ms waits 3.
        timeout = int(std::chrono::ceil<std::chrono::milliseconds>(*next - now).count());
        timeout = std::max(timeout, 0);
      }
      // A poll failure other than an interrupt ends the thread.
      if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) break;
      if (polled[1].revents) {
        char drain[64];
        // Reads every wake byte; the pipe is non-blocking, so the loop stops once it is empty.
        while (::read(wake[0], drain, sizeof drain) > 0) {
        }
      }
      // A new connection is not in polled, so its first reads happen on the next pass.
      if (polled[0].revents & POLLIN) acceptOne();
      // A shape set while the loop waited applies to what that wait brought in.
      {
        std::lock_guard lock(mutex);
        shape = shapes;
      }
      for (std::size_t i = 2; i < polled.size(); ++i) {
        if (polled[i].revents == 0) continue;
        auto [c, which] = owners[i - 2];
        // A connection closed earlier in this loop has client -1; write entries are skipped, as
        // writes happen at the top of the next pass.
        if (c->client < 0 || which >= 2) continue;  // writes are retried at the top
        if (!readLane(c->lanes[which], shape[which])) close(*c);
      }
    }
    // On stop, connections still open are reset.
    for (stConnection& c : connections) close(c);
    connections.clear();
  }
};

// Listens on a loopback ephemeral port; on any failure listenFd stays -1 and no thread starts, so
// listening() is false and the destructor joins nothing.
FaultProxy::FaultProxy(std::uint16_t serverPort, std::uint64_t seed)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.serverPort = serverPort;
  s.random.seed(seed);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(s.wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    if (fd >= 0) ::close(fd);
    return;
  }
  s.listenFd = fd;
  s.port = ntohs(address.sin_port);
  // The thread keeps a reference into the heap State, whose address does not change while the
  // proxy lives.
  s.thread = std::thread([&s] { s.run(); });
}

// stopping is checked at the top of each pass, and poke ends the current poll; the fds are closed
// only after the join.
FaultProxy::~FaultProxy() {
  State& s = *state_;
  if (s.thread.joinable()) {
    {
      std::lock_guard lock(s.mutex);
      s.stopping = true;
    }
    s.poke();
    s.thread.join();
  }
  for (int fd : {s.listenFd, s.wake[0], s.wake[1]})
    if (fd >= 0) ::close(fd);
}

bool FaultProxy::listening() const {
  return state_->listenFd >= 0;
}

std::uint16_t FaultProxy::port() const {
  return state_->port;
}

// The thread picks the shape up on its next pass, and reads after a poll use it too; poke ends a
// wait timed for the old delay.
void FaultProxy::shape(ProxyDirection direction, const stLinkShape& shape) {
  {
    std::lock_guard lock(state_->mutex);
    state_->shapes[int(direction)] = shape;
  }
  state_->poke();
}

void FaultProxy::shapeBoth(const stLinkShape& shape) {
  this->shape(ProxyDirection::kToServer, shape);
  this->shape(ProxyDirection::kToClient, shape);
}

void FaultProxy::stall(bool stalled) {
  {
    std::lock_guard lock(state_->mutex);
    state_->stalled = stalled;
  }
  state_->poke();
}

// Takes effect on the thread's next pass, so open() may still count the connections right after
// this returns.
void FaultProxy::cut() {
  {
    std::lock_guard lock(state_->mutex);
    state_->cutPending = true;
  }
  state_->poke();
}

// Applies to the connections open when the thread handles it; later connections are not
// half-closed.
void FaultProxy::halfClose(ProxyDirection direction) {
  {
    std::lock_guard lock(state_->mutex);
    state_->halfClosePending[int(direction)] = true;
  }
  state_->poke();
}

std::size_t FaultProxy::accepted() const {
  std::lock_guard lock(state_->mutex);
  return state_->acceptedCount;
}

std::size_t FaultProxy::open() const {
  std::lock_guard lock(state_->mutex);
  return state_->openCount;
}

}  // namespace test_support
