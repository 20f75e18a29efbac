// Opening the connection against real listeners on loopback: names and IPv6
// addresses reach the server, and every failure is named with its host, port
// and cause, an unanswered attempt within the time-out.
#include "net/connector.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "net/message_queue.h"
#include "test_support/full_listener.h"
#include "test_support/link_recorder.h"
#include "test_support/server_peer.h"

namespace {

using namespace std::chrono_literals;

// Closes the socket of a successful result.
struct Connection {
  // Takes the result by value and owns its socket from then on, so a test must not close
  // `result.socket` itself.
  explicit Connection(net::stConnectResult r) : result(r) {}
  ~Connection() {
    // A failed attempt reports -1, and only a descriptor of zero or more is closed.
    if (result.socket >= 0) ::close(result.socket);
  }
  net::stConnectResult result;
};

// The listener takes a port of its own and the client names it by host name, so resolution and
// connection both have to work.
TEST(Connector, AHostNameReachesTheServerOnLoopbackAndLeavesABlockingSocket) {
  test_support::ServerPeer peer;
  Connection connection(net::connectToServer("localhost", std::to_string(peer.port()), 2s));
  // The failure line is only built and printed if the assertion fails.
  ASSERT_GE(connection.result.socket, 0)
      << net::connectFailureLine("localhost", "", connection.result);
  EXPECT_EQ(connection.result.failure, net::ConnectFailure::kNone);
  // F_GETFL returns the descriptor's flags; a zero O_NONBLOCK bit means the socket handed back
  // blocks.
  EXPECT_EQ(::fcntl(connection.result.socket, F_GETFL) & O_NONBLOCK, 0);
  // The listener must actually see the connection, not just the client report success.
  EXPECT_TRUE(peer.accept());
}

TEST(Connector, AnIPv6AddressIsConnectedTo) {
  const int listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  // sin6_port is left at zero by the `{}` initialiser, so bind picks a free port, and getsockname
  // reads that port back.
  address.sin6_addr = in6addr_loopback;
  socklen_t size = sizeof address;
  // The `||` chain stops at the first step that fails, so getsockname is only reached with a
  // bound, listening socket.
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener, 4) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (listener >= 0) ::close(listener);
    // A machine without an IPv6 loopback skips the test rather than failing it.
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  // sin6_port is in network byte order; ntohs gives the number to put in the port text.
  const std::string port = std::to_string(ntohs(address.sin6_port));
  Connection connection(net::connectToServer("::1", port, 2s));
  EXPECT_GE(connection.result.socket, 0) << net::connectFailureLine("::1", port, connection.result);
  ::close(listener);
}

// The port is taken from a listener that is then closed, so nothing answers on it and the attempt
// is refused.
TEST(Connector, EachFailureIsNamedWithHostPortAndCause) {
  test_support::ServerPeer closed;
  const std::string closedPort = std::to_string(closed.port());
  closed.closeListener();
  struct Case {
    const char* host;
    std::string port;
    net::ConnectFailure failure;
    std::string line;
  };
  // As the expected lines show, an empty port prints as 9999 without quotes, a given bad port is
  // quoted, and 0 and 65536 fall outside 1..65535; "127.0.0.1.5" is reported as a malformed IPv4
  // address and not as a name that failed to resolve.
  const Case cases[] = {
      {"127.0.0.1", closedPort, net::ConnectFailure::kRefused,
       "can not connect to '127.0.0.1' port " + closedPort + ": connection refused"},
      {"localhost", closedPort, net::ConnectFailure::kRefused,
       "can not connect to 'localhost' port " + closedPort + ": connection refused"},
      {"127.0.0.1", "99x", net::ConnectFailure::kBadPort,
       "can not connect to '127.0.0.1' port '99x': bad port (not a number 1..65535)"},
      {"127.0.0.1", "65536", net::ConnectFailure::kBadPort,
       "can not connect to '127.0.0.1' port '65536': bad port (not a number 1..65535)"},
      {"127.0.0.1", "0", net::ConnectFailure::kBadPort,
       "can not connect to '127.0.0.1' port '0': bad port (not a number 1..65535)"},
      {"", "", net::ConnectFailure::kNoHost,
       "can not connect to '' port 9999: no host in the configuration"},
      {"127.0.0.1.5", "", net::ConnectFailure::kBadAddress,
       "can not connect to '127.0.0.1.5' port 9999: not an IPv4 address"},
  };
  for (const Case& c : cases) {
    // Every failed expectation in the loop is tagged with the case's host and port.
    SCOPED_TRACE(std::string(c.host) + " " + c.port);
    Connection connection(net::connectToServer(c.host, c.port, 2s));
    EXPECT_EQ(connection.result.socket, -1);
    EXPECT_EQ(connection.result.failure, c.failure);
    EXPECT_EQ(net::connectFailureLine(c.host, c.port, connection.result), c.line);
  }
}

// The attempt is expected to get no answer, so only the 300 ms limit can end it.
TEST(Connector, AnUnansweredAttemptGivesUpAtTheTimeOut) {
  test_support::FullListener listener;
  ASSERT_TRUE(listener.full());
  const std::string port = std::to_string(listener.port());
  // steady_clock is used because it never jumps when the wall clock is set.
  const auto start = std::chrono::steady_clock::now();
  Connection connection(net::connectToServer("127.0.0.1", port, 300ms));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(connection.result.socket, -1);
  EXPECT_EQ(net::connectFailureLine("127.0.0.1", port, connection.result),
            "can not connect to '127.0.0.1' port " + port + ": timed out");
  // The system alone would wait for minutes.
  EXPECT_GE(waited, 300ms);
  // The lower bound shows the attempt did not give up early; the upper bound allows generous slack
  // but stays far below what the system would wait.
  EXPECT_LT(waited, 10s);
}

// LinkRecorder's set writes the "host" and "port" keys that connect reads; connectError keeps the
// line of the latest attempt.
TEST(Connector, TheLinkKeepsTheLineOfItsLastAttempt) {
  test_support::LinkRecorder boxes;
  test_support::ServerPeer peer;
  boxes.set("host", "localhost");
  boxes.set("port", "0");
  net::CMessageQueue* queue = net::CMessageQueue::getInstance();
  // Port "0" fails the port check, and the line quotes the configured text.
  EXPECT_FALSE(queue->connect());
  EXPECT_EQ(queue->connectError(),
            "can not connect to 'localhost' port '0': bad port (not a number 1..65535)");

  boxes.set("port", std::to_string(peer.port()));
  ASSERT_TRUE(queue->connect());
  // A successful attempt leaves the line empty.
  EXPECT_EQ(queue->connectError(), "");
  EXPECT_TRUE(peer.accept());
  queue->disconnect();
  // Neither the failed connect nor the disconnect shows a box.
  EXPECT_EQ(boxes.count(), 0u);
}

}  // namespace
