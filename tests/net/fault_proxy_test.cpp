// The fault-injecting proxy that other tests put between client and server:
// what it promises of each fault, seen from two plain sockets.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "test_support/fault_proxy.h"
#include "test_support/server_peer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::FaultProxy;
using test_support::ProxyDirection;
using test_support::ServerPeer;

// A client socket connected to `port` on 127.0.0.1.
class Client {
 public:
  // fd_ is created by its member initialiser before this body runs, and the connect blocks until
  // it succeeds or fails.
  explicit Client(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { ::close(fd_); }
  bool connected() const { return connected_; }
  // MSG_NOSIGNAL makes a send to a gone peer return an error instead of raising SIGPIPE; only a
  // send that takes the whole string in one call counts.
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  }
  // Up to `size` bytes, "" on time-out; `end` tells end of stream, `reset` a reset.
  std::string read(std::size_t size, std::chrono::milliseconds wait, bool* end = nullptr,
                   bool* reset = nullptr) {
    std::string got;
    // The deadline is fixed once, so several recv calls together still wait no longer than `wait`.
    const auto until = Clock::now() + wait;
    while (got.size() < size) {
      // Rounding up keeps a fraction of a millisecond from becoming a zero poll: 0.4 ms left polls
      // for 1 ms.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
      pollfd entry{fd_, POLLIN, 0};
      // poll returns 0 on time-out and a negative value on error; either one ends the read with
      // what has arrived so far.
      if (left.count() <= 0 || ::poll(&entry, 1, int(left.count())) <= 0) break;
      char buffer[4096];
      // At most the bytes still wanted are taken, so anything beyond `size` stays in the socket
      // for the next read.
      const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, size - got.size()), 0);
      if (n <= 0) {
        // recv returns 0 at the end of the stream and a negative value with ECONNRESET on a reset;
        // the flags are only written here, so callers must set them to false first.
        if (end) *end = n == 0;
        if (reset) *reset = n < 0 && errno == ECONNRESET;
        break;
      }
      got.append(buffer, std::size_t(n));
    }
    return got;
  }

 private:
  // fd_ is declared before connected_, so the socket exists when the constructor body connects it.
  int fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  bool connected_ = false;
};

// Members are built in declaration order: the server first, then the proxy aimed at the server's
// port, then the client aimed at the proxy's port.
class FaultProxyTest : public testing::Test {
 protected:
  // SetUp checks each link of the chain: the proxy listens, the client reached it, and the proxy's
  // onward connection reached the server.
  void SetUp() override {
    ASSERT_TRUE(proxy.listening());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(server.accept());
  }
  ServerPeer server;
  FaultProxy proxy{server.port()};
  Client client{proxy.port()};
};

TEST_F(FaultProxyTest, DelaysEachWayInOrderWithJitter) {
  // Only the client-to-server direction is shaped here, with the 200 ms and 50 ms that the check
  // below subtracts.
  proxy.shape(ProxyDirection::kToServer, {200ms, 50ms, 0});
  std::string sent;
  const auto start = Clock::now();
  // Twenty pieces 2 ms apart are sent as separate writes, and the server must still receive them
  // joined in their original order.
  for (int i = 0; i < 20; ++i) {
    const std::string piece = std::to_string(i) + ";";
    ASSERT_TRUE(client.send(piece));
    sent += piece;
    std::this_thread::sleep_for(2ms);
  }
  // The first byte no sooner than the delay less the jitter; then all, in order.
  const auto first = server.readRaw(1, 3s);
  // 200 ms of delay less 50 ms of jitter gives the 150 ms floor.
  EXPECT_GE(Clock::now() - start, 150ms);
  ASSERT_TRUE(first);
  // value_or("") turns a missing rest into a plain mismatch instead of dereferencing an empty
  // optional.
  EXPECT_EQ(*first + server.readRaw(sent.size() - 1, 3s).value_or(""), sent);
  // The other way is not delayed.
  ASSERT_TRUE(server.sendRaw("back"));
  // The unshaped direction delivers within a second.
  EXPECT_EQ(client.read(4, 1s), "back");
}

TEST_F(FaultProxyTest, CapsTheRate) {
  // 10000 bytes at 20000 per second take 500 ms; the 450 ms floor allows for the first piece going
  // out at once.
  proxy.shape(ProxyDirection::kToClient, {0ms, 0ms, 20000});
  const std::string bytes(10000, 'x');
  const auto start = Clock::now();
  ASSERT_TRUE(server.sendRaw(bytes));
  // 10 kB at 20 kB/s take half a second, less the first piece.
  EXPECT_EQ(client.read(bytes.size(), 5s), bytes);
  EXPECT_GE(Clock::now() - start, 450ms);
}

TEST_F(FaultProxyTest, AStallHoldsEverythingUntilItEnds) {
  proxy.stall(true);
  // The short pause lets the stall take hold before any bytes are sent.
  std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(client.send("ping"));
  ASSERT_TRUE(server.sendRaw("pong"));
  // For 300 ms nothing gets through in either direction, yet once the stall ends both messages
  // arrive whole, so they were held and not dropped.
  EXPECT_EQ(server.readRaw(4, 300ms), std::nullopt);
  EXPECT_EQ(client.read(4, 100ms), "");
  proxy.stall(false);
  EXPECT_EQ(server.readRaw(4, 1s), "ping");
  EXPECT_EQ(client.read(4, 1s), "pong");
}

TEST_F(FaultProxyTest, ACutResetsBothPeersAndLaterConnectionsAreTaken) {
  proxy.cut();
  bool reset = false;
  // The client reads nothing and sees ECONNRESET, not an orderly end of stream.
  EXPECT_EQ(client.read(1, 2s, nullptr, &reset), "");
  EXPECT_TRUE(reset);
  EXPECT_TRUE(server.waitForClose(2s));
  // The proxy keeps accepting after a cut: two connections taken, only the new one still open.
  Client again(proxy.port());
  ASSERT_TRUE(again.connected());
  ASSERT_TRUE(server.accept());
  ASSERT_TRUE(again.send("again"));
  EXPECT_EQ(server.readRaw(5, 1s), "again");
  EXPECT_EQ(proxy.accepted(), 2u);
  EXPECT_EQ(proxy.open(), 1u);
}

TEST_F(FaultProxyTest, AHalfCloseEndsOneWayAndLeavesTheOther) {
  // Only the server-to-client direction ends; the client reads end of stream (recv 0) and can
  // still send to the server.
  proxy.halfClose(ProxyDirection::kToClient);
  bool end = false;
  EXPECT_EQ(client.read(1, 2s, &end), "");
  EXPECT_TRUE(end);
  ASSERT_TRUE(client.send("still"));
  EXPECT_EQ(server.readRaw(5, 1s), "still");
}

}  // namespace
