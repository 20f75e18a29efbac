// The server's log on standard error against a reader that went away and one
// that stopped reading: the server stays up and seats a new player at once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "server/log_writer.h"
#include "server_process.h"
#include "test_client.h"

using namespace std::chrono_literals;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Whether a new player, from another address, gets a seat within `wait`.
bool seatedWithin(std::uint16_t port, std::chrono::milliseconds wait) {
  CTestClient player(port, 0, "127.0.0.9");
  return player.connected() && player.send(R"({"opt":"add"})") &&
         player.receiveKind("add", wait).has_value();
}

// Connections opened and closed at once, each worth a log line or two.
void churn(std::uint16_t port, int count) {
  for (int i = 0; i < count; ++i) {
    CTestClient stranger(port, 0, "127.0.0.2");
    stranger.send(R"({"opt":"query"})");
  }
}

}  // namespace

TEST(ServerLog, AReaderThatWentAwayDoesNotEndTheServer) {
  CServerProcess server({"--port", "0"});
  const std::uint16_t port = listeningPort(server);
  ASSERT_NE(port, 0);
  server.closeErr();
  churn(port, 20);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(server.alive());
  EXPECT_TRUE(seatedWithin(port, 1000ms));
}

TEST(ServerLog, AReaderThatStoppedReadingDoesNotHoldTheServer) {
  CServerProcess server({"--port", "0"});
  const std::uint16_t port = listeningPort(server);
  ASSERT_NE(port, 0);
  // Nobody reads standard error from here on: a few hundred lines fill the pipe.
  churn(port, 1500);
  EXPECT_TRUE(server.alive());
  EXPECT_TRUE(seatedWithin(port, 1000ms));
}

// Lines that do not fit while the log is not read are dropped, counted, and
// said to have been dropped once the reader takes the log again.
TEST(ServerLog, LinesThatDoNotFitAreDroppedAndCounted) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string note = "lines dropped while the log was not taking them\n";
  std::string text;
  {
    server::CLogWriter log(fds[1], 4096);
    const std::string line(100, 'x');
    for (int i = 0; i < 2000; ++i) log.line(line);  // far beyond the pipe and the buffer
    EXPECT_GT(log.dropped(), 0u);
    const std::size_t dropped = log.dropped();
    log.line("last");
    EXPECT_GE(log.dropped(), dropped);
    char chunk[4096];
    while (text.find(note) == std::string::npos) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
      if (n <= 0) break;
      text.append(chunk, std::size_t(n));
    }
  }
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_NE(text.find(note), std::string::npos) << text.size() << " bytes read";
}
