// The quartet-server executable: its options, the line that tells the chosen
// port, a whole game with its log, a clean stop on SIGTERM, keep-alive on
// its connections.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "game_referee.h"
#include "protocol/limits.h"
#include "server_messages.h"
#include "server_process.h"
#include "test_client.h"
#include "test_support/tcp_timer.h"

TEST(ServerProcess, HelpAndBadOptions) {
  {
    CServerProcess help({"--help"});
    EXPECT_EQ(help.wait(), 0);
    const std::string usage = help.allOut();
    for (const char* option :
         {"--host", "--port", "--bots", "--seed", "--turn-timeout", "--idle-timeout",
          "--output-budget", "--on-drop", "--rejoin-grace", "--missed-turns"})
      EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  {
    CServerProcess bad({"--port", "nine"});
    EXPECT_EQ(bad.wait(), 2);
    EXPECT_NE(bad.errLine().find("--port"), std::string::npos);
  }
}

TEST(ServerProcess, PlaysAGameAndStopsCleanly) {
  CServerProcess proc(
      {"--port", "0", "--bots", "--seed", "5", "--bot-delay", "0", "--turn-timeout", "0.01"});
  const std::uint16_t port = listeningPort(proc);
  ASSERT_NE(port, 0);
  {
    CTestClient c(port);
    ASSERT_TRUE(c.connected());
    c.send(R"({"opt":"query"})");
    EXPECT_EQ(c.receive(), R"({"opt":"query","online":"1","version":"26"})");
    c.send(R"({"opt":"add"})");
    const auto add = c.receive();
    ASSERT_TRUE(add);
    const stSeen seat = readMessage(*add);
    EXPECT_EQ(seat.str("desk"), "1");
    EXPECT_EQ(seat.str("site"), "0");
    EXPECT_EQ(seat.str("name"), "player1");
    c.send(R"({"opt":"change","type":"ready","desk":1,"site":0})");
    CGameReferee referee;
    referee.setObserver(0);
    bool over = false;
    while (auto text = c.receive()) {
      const stSeen m = readMessage(*text);
      referee.feed(0, m);
      if ((over = m.opt == "over")) break;
    }
    EXPECT_TRUE(over);
  }
  // The player let two turns run out: a computer player played its seat.
  EXPECT_EQ(proc.errLine(), "table 1: player1 missed its turns, a computer player takes seat 0");
  // One line for the game and one for the connection.
  const std::string game = proc.errLine();
  EXPECT_EQ(game.compare(0, 24, "table 1: game 1 over aft"), 0) << game;
  const std::string connection = proc.errLine();
  EXPECT_EQ(connection.compare(0, 23, "connection 1 127.0.0.1:"), 0) << connection;
  EXPECT_EQ(proc.terminate(SIGTERM), 0);
}

// A player whose seat the computer played through a whole game said nothing
// all that time; the game's end must not drop it at once as idle.
TEST(ServerProcess, SilenceThroughAGameCountsFromItsEnd) {
  CServerProcess proc({"--port", "0", "--bots", "--seed", "5", "--bot-delay", "0.05",
                       "--turn-timeout", "0.05", "--idle-timeout", "2"});
  const std::uint16_t port = listeningPort(proc);
  ASSERT_NE(port, 0);
  CTestClient c(port);
  ASSERT_TRUE(c.connected());
  c.send(R"({"opt":"add"})");
  ASSERT_TRUE(c.receiveKind("add"));
  c.send(R"({"opt":"change","type":"ready","desk":1,"site":0})");
  const auto began = std::chrono::steady_clock::now();
  ASSERT_TRUE(c.receiveKind("over", std::chrono::seconds(60)));
  // The game outlasted the idle time, or this would show nothing.
  ASSERT_GT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
  // Well within the idle time after the end, and past the sweep's interval.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  c.send(R"({"opt":"query"})");
  EXPECT_TRUE(c.receiveKind("query"));
  EXPECT_EQ(proc.terminate(SIGTERM), 0);
}

TEST(ServerProcess, APortInUseIsReported) {
  CServerProcess first({"--port", "0"});
  const std::uint16_t port = listeningPort(first);
  CServerProcess second({"--port", std::to_string(port)});
  EXPECT_EQ(second.wait(), 1);
  EXPECT_NE(second.errLine().find("cannot listen"), std::string::npos);
  EXPECT_EQ(first.terminate(SIGINT), 0);
}

TEST(ServerProcess, ProbesAnIdleClientWithKeepAlive) {
  CServerProcess proc({"--port", "0"});
  const std::uint16_t port = listeningPort(proc);
  CTestClient c(port);
  ASSERT_TRUE(c.connected());
  c.send(R"({"opt":"query"})");
  ASSERT_TRUE(c.receive());
  sockaddr_in local{};
  socklen_t length = sizeof local;
  ASSERT_EQ(::getsockname(c.fd(), reinterpret_cast<sockaddr*>(&local), &length), 0);
  // The server's end of the connection: from its port to the client's.
  const auto timer = test_support::tcpTimerOf(port, ntohs(local.sin_port));
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->kind, test_support::TcpTimer::kKeepAlive);
  EXPECT_LE(timer->secondsLeft, protocol::kKeepAliveIdleSeconds);
}
