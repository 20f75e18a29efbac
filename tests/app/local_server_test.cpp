// The table server of a local game, in this process over loopback: it seats
// computer players beside a client, stops with every connection closed, and
// says once why it ended when nobody asked it to.
#include "app/local_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "protocol/requests.h"
#include "test_client.h"
#include "test_support/server_peer.h"

namespace {

using namespace std::chrono_literals;

// The desk and seat of an "add" reply.
std::pair<int, int> seatOf(const std::string& reply) {
  std::smatch m;
  if (!std::regex_search(reply, m, std::regex(R"re("desk":"?(\d+)"?,"site":"?(\d+))re")))
    return {-1, -1};
  return {std::stoi(m[1]), std::stoi(m[2])};
}

struct stReports {
  std::atomic<int> count{0};
  std::string last;  // written before count grows
  std::function<void(const std::string&)> sink() {
    return [this](const std::string& reason) {
      last = reason;
      ++count;
    };
  }
};

TEST(LocalServer, SeatsComputerPlayersAndStopsWithEveryConnectionClosed) {
  stReports reports;
  app::stLocalServerOptions options;
  options.botDelay = 0;
  app::CLocalServer server(options, reports.sink());
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  ASSERT_NE(server.port(), 0);

  CTestClient client(server.port());
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.send(protocol::quickJoinRequest()));
  const auto added = client.receiveKind("add");
  ASSERT_TRUE(added);
  const auto [desk, site] = seatOf(*added);
  ASSERT_GE(desk, 0) << *added;
  ASSERT_TRUE(client.send(protocol::readyRequest(desk, site)));
  // Three computer players took the other seats: the game starts at once.
  ASSERT_TRUE(client.receiveKind("start"));

  server.stop();
  EXPECT_TRUE(client.closedByPeer(5s));
  CTestClient late(server.port());
  EXPECT_FALSE(late.connected()) << "the listener is still open";
  EXPECT_EQ(reports.count, 0) << "a stop asked for is no failure";
  server.stop();  // again: nothing left to do
}

// With a showcase table, a client that said hello watches four computer
// players play: their deal, without a hand, and their plays.
TEST(LocalServer, KeepsATableOfComputerPlayersToWatch) {
  app::stLocalServerOptions options;
  options.botDelay = 0;
  options.botLevel = game::BotLevel::kEasy;
  options.showcases = 1;
  app::CLocalServer server(options, {});
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  CTestClient client(server.port());
  ASSERT_TRUE(client.send(R"({"opt":"hello","ext":1})"));
  ASSERT_TRUE(client.send(R"({"opt":"watch","desk":1})"));
  const auto watching = client.receiveKind("watch");
  ASSERT_TRUE(watching);
  EXPECT_EQ(*watching, R"({"opt":"watch","desk":"1"})");
  const auto deal = client.receiveKind("start");
  ASSERT_TRUE(deal);
  EXPECT_EQ(*deal, R"({"opt":"start","cards":"","counts":"27,27,27,27"})");
  EXPECT_TRUE(client.receiveKind("over"));
  server.stop();
}

TEST(LocalServer, ABusyPortIsRefusedWithItsReason) {
  test_support::ServerPeer taken;
  app::stLocalServerOptions options;
  options.port = taken.port();
  app::CLocalServer server(options, {});
  std::string error;
  EXPECT_FALSE(server.start(error));
  EXPECT_EQ(error.rfind("cannot listen on 127.0.0.1:" + std::to_string(taken.port()) + ": ", 0), 0u)
      << error;
}

// Serving ends with an error while a client is connected: the client sees
// its connection end instead of waiting, and the reason is told once.
TEST(LocalServer, AServerThatFailsClosesItsConnectionsAndSaysWhyOnce) {
  stReports reports;
  std::atomic<bool> fail{false};
  app::stLocalServerOptions options;
  options.serve = [&fail](server::CServer& s) {
    s.start();  // serves on a thread of its own meanwhile
    while (!fail) std::this_thread::sleep_for(1ms);
    throw std::runtime_error("out of memory");
  };
  app::CLocalServer server(options, reports.sink());
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  CTestClient client(server.port());
  ASSERT_TRUE(client.send(protocol::onlineQueryRequest()));
  ASSERT_TRUE(client.receiveKind("query"));

  fail = true;
  EXPECT_TRUE(client.closedByPeer(5s));
  for (int i = 0; i < 500 && reports.count == 0; ++i) std::this_thread::sleep_for(10ms);
  server.stop();
  EXPECT_EQ(reports.count, 1);
  EXPECT_EQ(reports.last, "out of memory");
}

}  // namespace
