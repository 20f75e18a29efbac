// One griefing connection among honest players, against the real server with
// no computer players: it must not keep them from their games.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "server_messages.h"
#include "server_process.h"
#include "test_client.h"

using namespace std::chrono_literals;

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string change(const char* type, int desk, int site) {
  return std::string(R"({"opt":"change","type":")") + type + R"(","desk":)" + std::to_string(desk) +
         R"(,"site":)" + std::to_string(site) + "}";
}

// Joins; the seat's desk and site, or -1, -1.
std::pair<int, int> join(CTestClient& c) {
  c.send(R"({"opt":"add"})");
  const auto add = c.receiveKind("add");
  if (!add) return {-1, -1};
  const stSeen m = readMessage(*add);
  return {m.num("desk"), m.num("site")};
}

std::unique_ptr<CTestClient> honest(std::uint16_t port, const char* from, int expectedDesk) {
  auto c = std::make_unique<CTestClient>(port, 0, from);
  const auto [desk, site] = join(*c);
  EXPECT_EQ(desk, expectedDesk) << from;
  c->send(change("ready", desk, site));
  return c;
}

}  // namespace

// Three honest players wait at a table; a griefer takes the fourth seat and
// never gets ready, coming back on a new connection each time it is let go.
// The fourth honest player who comes after it has been let go gets the seat,
// and the game starts.
TEST(Griefing, ANeverReadySeatDoesNotKeepTheFourthPlayerOut) {
  CServerProcess server({"--port", "0", "--quiet", "--ready-timeout", "20", "--last-ready-timeout",
                         "1", "--seed", "5"});
  const std::uint16_t port = listeningPort(server);
  ASSERT_NE(port, 0);
  std::vector<std::unique_ptr<CTestClient>> table;
  for (int i = 0; i < 3; ++i) table.push_back(honest(port, "127.0.0.1", 1));

  auto griefer = std::make_unique<CTestClient>(port, 0, "127.0.0.2");
  ASSERT_EQ(join(*griefer), std::make_pair(1, 3));
  ASSERT_TRUE(griefer->receiveKind("timeout", 10s)) << "let go once the three are ready";
  // Back at once, from the same address, before anyone else.
  griefer = std::make_unique<CTestClient>(port, 0, "127.0.0.2");
  EXPECT_NE(join(*griefer).first, 1);

  table.push_back(honest(port, "127.0.0.3", 1));
  for (auto& player : table) EXPECT_TRUE(player->receiveKind("start", 10s));
}
