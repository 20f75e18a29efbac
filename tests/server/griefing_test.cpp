// One griefing connection among honest players, against the real server with
// no computer players: it must not keep them from their games.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cards/card.h"
#include "game/bot.h"

#include "server_messages.h"
#include "server_process.h"
#include "test_client.h"

using namespace std::chrono_literals;

namespace {

using SteadyClock = std::chrono::steady_clock;

std::unique_ptr<CTestClient> honest(std::uint16_t port, const char* from, int expectedDesk) {
  auto c = std::make_unique<CTestClient>(port, 0, from);
  const auto [desk, site] = quickJoin(*c);
  EXPECT_EQ(desk, expectedDesk) << from;
  c->send(changeRequest("ready", desk, site));
  return c;
}

// The griefer's behaviour at its table.
enum class Grief { kLeaveAtTheDeal, kNeverPlay };

// Times of the server's own defaults, or scaled down for the quick run (the
// long run, `ctest -L slow -R griefing_long`, keeps the defaults).
bool defaultTimes() {
  return std::getenv("QUARTET_GRIEF_DEFAULT_TIMES") != nullptr;
}

// An honest player: joins, gets ready, and plays each of its turns at once
// (its lowest card when leading, else a pass) until its game is over or
// `until`.
class CHonestPlayer {
 public:
  CHonestPlayer(std::uint16_t port, SteadyClock::time_point until) : client_(port) {
    const auto [desk, site] = quickJoin(client_);
    desk_ = desk;
    site_ = site;
    thread_ = std::thread([this, until] { play(until); });
  }
  ~CHonestPlayer() { wait(); }
  void wait() {
    if (thread_.joinable()) thread_.join();
  }
  int desk() const { return desk_; }
  int gamesOver() const { return over_; }
  bool sawRun() const { return run_; }

 private:
  CTestClient client_;
  int desk_ = -1, site_ = -1;
  std::thread thread_;
  std::atomic<int> over_{0};
  std::atomic<bool> run_{false};

  void play(SteadyClock::time_point until) {
    client_.send(changeRequest("ready", desk_, site_));
    cards::CardList hand;
    while (over_ == 0 && SteadyClock::now() < until) {
      const auto text = client_.receive(100ms);
      if (!text) continue;
      const stSeen m = readMessage(*text);
      if (m.opt == "start") {
        hand = cards::parseCardList(m.str("cards"));
        cards::sortCards(hand);
      } else if (m.opt == "over") {
        ++over_;
        client_.send(changeRequest("ready", desk_, site_));
      } else if (m.opt == "run") {
        run_ = true;
      } else if (m.opt == "game" && m.num("now") == site_) {
        const cards::CardList cards = game::automaticPlay(hand, m.num("must") != 0);
        for (cards::CardCode c : cards) hand.erase(std::find(hand.begin(), hand.end(), c));
        client_.send(R"({"opt":"game","desk":)" + std::to_string(desk_) + R"(,"site":)" +
                     std::to_string(site_) + R"(,"cards":")" + cards::formatCardList(cards) +
                     "\"}");
      }
    }
  }
};

}  // namespace

// One griefer and three honest players at a table without computer players:
// leaving at every deal, or sitting without playing, the griefer does not
// keep the others from finishing a game within 75 s.
TEST(Griefing, TheHonestPlayersFinishAGame) {
  for (const Grief grief : {Grief::kLeaveAtTheDeal, Grief::kNeverPlay}) {
    SCOPED_TRACE(grief == Grief::kLeaveAtTheDeal ? "leaving at each deal" : "never playing");
    std::vector<std::string> args = {"--port", "0", "--quiet", "--seed", "9"};
    if (!defaultTimes()) args.insert(args.end(), {"--turn-timeout", "2", "--bot-delay", "0.05"});
    CServerProcess server(args);
    const std::uint16_t port = listeningPort(server);
    ASSERT_NE(port, 0);
    const auto start = SteadyClock::now();
    const auto until = start + (defaultTimes() ? 75s : 20s);

    auto griefer = std::make_unique<CTestClient>(port, 0, "127.0.0.2");
    const auto [desk, site] = quickJoin(*griefer);
    ASSERT_EQ(desk, 1);
    std::vector<std::unique_ptr<CHonestPlayer>> honest;
    for (int i = 0; i < 3; ++i) honest.push_back(std::make_unique<CHonestPlayer>(port, until));
    griefer->send(changeRequest("ready", desk, site));
    auto allOver = [&] {
      return std::all_of(honest.begin(), honest.end(),
                         [](const auto& player) { return player->gamesOver() > 0; });
    };
    while (!allOver() && SteadyClock::now() < until) {
      const auto text = griefer->receive(100ms);
      if (!text) continue;
      const stSeen m = readMessage(*text);
      if (grief == Grief::kLeaveAtTheDeal && m.opt == "start") {
        griefer->send(changeRequest("leave", desk, site));
        // Back again, and again at the deal after that.
        griefer = std::make_unique<CTestClient>(port, 0, "127.0.0.2");
        const auto [again, seat] = quickJoin(*griefer);
        griefer->send(changeRequest("ready", again, seat));
      }
    }
    for (auto& player : honest) {
      player->wait();
      EXPECT_EQ(player->desk(), 1);
      EXPECT_GE(player->gamesOver(), 1);
      EXPECT_FALSE(player->sawRun());
    }
  }
}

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
  ASSERT_EQ(quickJoin(*griefer), std::make_pair(1, 3));
  ASSERT_TRUE(griefer->receiveKind("timeout", 10s)) << "let go once the three are ready";
  // Back at once, from the same address, before anyone else.
  griefer = std::make_unique<CTestClient>(port, 0, "127.0.0.2");
  EXPECT_NE(quickJoin(*griefer).first, 1);

  table.push_back(honest(port, "127.0.0.3", 1));
  for (auto& player : table) EXPECT_TRUE(player->receiveKind("start", 10s));
}
