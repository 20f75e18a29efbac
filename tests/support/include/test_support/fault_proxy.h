// A TCP proxy on 127.0.0.1 that stands for a bad network between clients and
// a server: it forwards every byte in order, after a delay with jitter and at
// a capped rate, and on request stalls, cuts every connection or closes one
// direction. Point a client at port() instead of the server's port; each
// connection it accepts gets its own connection to the server.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace test_support {

enum class ProxyDirection {
  kToServer,  // what clients send
  kToClient,  // what the server sends
};

// How one direction is spoiled. A chunk read at time t is passed on at
// t + delay ± jitter (uniform), never before a chunk read earlier, so the
// bytes keep their order as on a real connection.
struct stLinkShape {
  std::chrono::milliseconds delay{0};
  std::chrono::milliseconds jitter{0};
  std::size_t bytesPerSecond = 0;  // 0: no cap
};

class FaultProxy {
 public:
  // Listens at once; `seed` makes the jitter repeatable.
  explicit FaultProxy(std::uint16_t serverPort, std::uint64_t seed = 1);
  // Closes every connection and stops.
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  bool listening() const;
  std::uint16_t port() const;

  // Applies to bytes read from now on.
  void shape(ProxyDirection direction, const stLinkShape& shape);
  // The same shape both ways: a round trip of twice its delay.
  void shapeBoth(const stLinkShape& shape);

  // While stalled nothing is read or passed on, either way, and nothing is
  // closed: the peers see a connection that has gone silent.
  void stall(bool stalled);
  // Resets every connection held now (each peer sees a reset); later
  // connections are taken as usual.
  void cut();
  // Closes one direction of every connection held now as a peer's shutdown
  // does: the receiving side reads end of stream once what was under way has
  // arrived, and later bytes that way are dropped. The other way goes on.
  void halfClose(ProxyDirection direction);

  // Connections accepted so far, and those still open.
  std::size_t accepted() const;
  std::size_t open() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace test_support
