// Stopping quartet-server for a restart: SIGTERM lets a running game finish
// for all four players, sends back players waiting for a game, seats no one
// new but lets a dropped player take its seat back, and ends with status 0; a
// second signal or the drain time-out ends it at once. SIGHUP stops nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "server_messages.h"
#include "server_process.h"
#include "test_client.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using Table = std::array<std::unique_ptr<CTestClient>, 4>;

// Four players seated at table 1 and ready; the game has started for each.
// `tokens`, when given, gets each seat's token.
void seatFourAndStart(std::uint16_t port, Table& table,
                      std::array<std::string, 4>* tokens = nullptr) {
  for (std::size_t site = 0; site < table.size(); ++site) {
    auto& player = table[site];
    player = std::make_unique<CTestClient>(port);
    ASSERT_TRUE(player->connected());
    player->send(R"({"opt":"add"})");
    const auto add = player->receiveKind("add");
    ASSERT_TRUE(add);
    if (tokens) (*tokens)[site] = readMessage(*add).str("token");
  }
  for (int site = 0; site < 4; ++site)
    table[site]->send(R"({"opt":"change","type":"ready","desk":1,"site":)" + std::to_string(site) +
                      "}");
  for (auto& player : table) ASSERT_TRUE(player->receiveKind("start"));
}

TEST(Drain, ARunningGameFinishesForAllFourThenTheServerExits) {
  // The server plays every turn for its seat at once, so the game runs by itself.
  CServerProcess server(
      {"--port", "0", "--seed", "3", "--turn-timeout", "0.02", "--missed-turns", "0"});
  const std::uint16_t port = listeningPort(server);
  ASSERT_NE(port, 0);
  server.drainErr();
  CTestClient lobby(port);
  ASSERT_TRUE(lobby.connected());
  Table table;
  seatFourAndStart(port, table);

  ::kill(server.pid(), SIGTERM);
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(server.alive()) << "stopped with a game running";
  // Nobody is seated any more, on a connection made before or after.
  CTestClient late(port);
  for (CTestClient* joiner : {&lobby, &late}) {
    joiner->send(R"({"opt":"add"})");
    EXPECT_EQ(joiner->receiveKind("add", 300ms), std::nullopt);
  }

  for (auto& player : table) {
    EXPECT_TRUE(player->receiveKind("over", 30s));
    // Then back to the lobby: no next game comes.
    EXPECT_TRUE(player->receiveKind("timeout", 5s));
  }
  EXPECT_EQ(server.wait(), 0);
  EXPECT_FALSE(CTestClient(port).connected()) << "still listening after the exit";
}

TEST(Drain, APlayerWhoDropsDuringTheDrainTakesItsSeatBack) {
  // Nobody plays: the game waits at its first turn for as long as the test runs.
  CServerProcess server(
      {"--port", "0", "--seed", "3", "--turn-timeout", "600", "--bot-delay", "600"});
  const std::uint16_t port = listeningPort(server);
  ASSERT_NE(port, 0);
  server.drainErr();
  Table table;
  std::array<std::string, 4> tokens;
  seatFourAndStart(port, table, &tokens);
  ::kill(server.pid(), SIGTERM);
  std::this_thread::sleep_for(100ms);
  table[1].reset();

  // The server may not have seen the old connection end yet: then the seat
  // is still held, and the player asks again.
  std::string rejoined;
  for (int attempt = 0; attempt < 100 && rejoined != "1"; ++attempt) {
    table[1] = std::make_unique<CTestClient>(port);
    ASSERT_TRUE(table[1]->connected()) << "no way back during the drain";
    table[1]->send(R"({"opt":"add","token":")" + tokens[1] + R"("})");
    const auto reply = table[1]->receiveKind("add");
    ASSERT_TRUE(reply);
    rejoined = readMessage(*reply).str("rejoined");
    if (rejoined != "1") std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(rejoined, "1");
  EXPECT_TRUE(table[1]->receiveKind("resume"));
  EXPECT_TRUE(server.alive());
  EXPECT_EQ(server.terminate(SIGTERM), 0);
}

TEST(Drain, SighupLeavesTheServerServing) {
  CServerProcess server({"--port", "0"});
  const std::uint16_t port = listeningPort(server);
  ASSERT_NE(port, 0);
  CTestClient player(port);
  player.send(R"({"opt":"add"})");
  ASSERT_TRUE(player.receiveKind("add"));
  ::kill(server.pid(), SIGHUP);
  const std::string said = "SIGHUP: the log goes to standard error, nothing to reopen";
  std::string line;
  for (int lines = 0; lines < 20 && line != said; ++lines) line = server.errLine(2s);
  EXPECT_EQ(line, said);
  server.drainErr();
  EXPECT_TRUE(server.alive());
  player.send(R"({"opt":"query"})");
  EXPECT_TRUE(player.receiveKind("query", 2s));
  CTestClient newcomer(port);
  newcomer.send(R"({"opt":"query"})");
  EXPECT_TRUE(newcomer.receiveKind("query", 2s));
  EXPECT_EQ(server.terminate(SIGTERM), 0);
}

TEST(Drain, PlayersWaitingForAGameAreSentBackAndTheServerExitsAtOnce) {
  CServerProcess server({"--port", "0"});
  const std::uint16_t port = listeningPort(server);
  ASSERT_NE(port, 0);
  server.drainErr();
  CTestClient waiting(port);
  waiting.send(R"({"opt":"add"})");
  ASSERT_TRUE(waiting.receiveKind("add"));
  EXPECT_EQ(server.terminate(SIGTERM), 0);
  EXPECT_TRUE(waiting.receiveKind("timeout", 1s));
}

// A game that would take minutes: what ends the wait.
struct stEnd {
  const char* name;
  std::vector<std::string> extraArgs;
  std::vector<int> signals;  // after the first SIGTERM
};

TEST(Drain, ASecondSignalOrTheTimeOutEndsAGameThatTakesTooLong) {
  const std::vector<stEnd> ends = {
      {"second SIGTERM", {}, {SIGTERM}},
      {"SIGINT", {}, {SIGINT}},
      {"drain time-out", {"--drain-timeout", "0.5"}, {}},
  };
  for (const stEnd& end : ends) {
    SCOPED_TRACE(end.name);
    std::vector<std::string> args = {"--port", "0", "--turn-timeout", "600"};
    args.insert(args.end(), end.extraArgs.begin(), end.extraArgs.end());
    CServerProcess server(args);
    const std::uint16_t port = listeningPort(server);
    ASSERT_NE(port, 0);
    server.drainErr();
    Table table;
    seatFourAndStart(port, table);
    ::kill(server.pid(), SIGTERM);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(server.alive()) << "stopped with a game running";
    for (int number : end.signals) ::kill(server.pid(), number);
    // The game ends without its "over": the connections close.
    EXPECT_TRUE(table[0]->closedByPeer(5s));
    EXPECT_EQ(server.wait(), 0);
  }
}

}  // namespace
