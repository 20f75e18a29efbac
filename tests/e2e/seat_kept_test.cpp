// The real client, headless on virtual time, against quartet-server --bots
// over loopback: a game handed to the computer with one press of A plays to
// its result with no turn of the player's left to the countdown; and through
// a proxy that cuts the connection mid-game, the table takes its seat back
// by itself and the game is played to its end with the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/sprite_frames.h"
#include "cards/card.h"
#include "engine/configuration.h"
#include "engine/headless.h"
#include "net/engine_services.h"
#include "net/message_queue.h"
#include "protocol/message_decoder.h"
#include "scenes/desk_assist.h"
#include "scenes/desk_scene.h"
#include "scenes/hall_scene.h"
#include "test_support/fault_proxy.h"
#include "test_support/server_peer.h"
#include "test_support/server_process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::set<std::string> kResultTitles = {"游戏结束，你赢了！", "游戏结束，你输了！",
                                             "游戏结束，平局！"};

class SeatKeptTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists("quartet-server")) << "build quartet-server first";
    ASSERT_EQ(app::registerSpriteFrames(), "");
    net::installEngineLinkServices();
    engine::Configuration::getInstance()->setValue(scenes::kAssistKey, engine::Value("1"));
    scenes::hallTickCount = 1;
  }
  void TearDown() override { net::CMessageQueue::getInstance()->disconnect(); }

  // Connects to `port`, asks for a seat at the lobby and waits for the table.
  void join(std::uint16_t port) {
    auto* config = engine::Configuration::getInstance();
    config->setValue("host", engine::Value("127.0.0.1"));
    config->setValue("port", engine::Value(std::to_string(port)));
    ASSERT_TRUE(net::CMessageQueue::getInstance()->connect());
    scenes::CHallScene* lobby = scenes::CHallScene::create(scenes::serverLink());
    app.runLayer(lobby);
    const engine::Vec2 at = lobby->quickJoinButton->getPosition();
    app.tap(at.x, at.y);
    for (int i = 0; i < 3000 && table == nullptr; ++i) {
      tick();
      table = runningTable();
    }
    ASSERT_NE(table, nullptr) << "no table opened";
  }

  scenes::CDeskScene* runningTable() const {
    engine::Scene* scene = app.director()->getRunningScene();
    if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
    return dynamic_cast<scenes::CDeskScene*>(scene->getChildren()[0]);
  }

  // A tenth of a second of virtual time; the server answers in real time, so
  // wait briefly for it when nothing has arrived.
  void tick() {
    for (int i = 0; i < 20 && net::CMessageQueue::getInstance()->size() == 0; ++i)
      std::this_thread::sleep_for(250us);
    app.advance(0.1);
  }

  void getReady() {
    ASSERT_TRUE(table->readyButton->isVisible());
    const engine::Vec2 at = table->readyButton->getPosition();
    app.tap(at.x, at.y);
  }

  bool ownTurn() const {
    const scenes::CDeskModel& model = table->model();
    return model.playing() && model.turnSeat() == model.site() && model.playAction().offered();
  }

  // The result box once the game is over: "" before; the boxes shown since
  // `from` must be that one alone.
  std::string resultTitle(std::size_t from) const {
    const auto boxes = app.boxes();
    if (boxes.size() <= from) return "";
    EXPECT_EQ(boxes.size(), from + 1u) << boxes.back().title << ": " << boxes.back().text;
    return boxes[from].title;
  }

  void playThroughACut(std::uint16_t port, int cutAt);

  engine::HeadlessApp app;
  scenes::CDeskScene* table = nullptr;
};

TEST_F(SeatKeptTest, OnePressOfAPlaysTheWholeGameWithNoTurnLeftToTheCountdown) {
  test_support::ServerProcess server(test_support::ServerProcess::botArgs(5));
  const std::uint16_t port = server.readPort();
  ASSERT_NE(port, 0);
  server.drainErr();
  join(port);
  getReady();
  for (int i = 0; i < 3000 && !table->model().playing(); ++i) tick();
  ASSERT_TRUE(table->model().playing()) << "no deal";
  app.pressKey(engine::Key::kA);
  ASSERT_TRUE(table->model().takeover());

  const scenes::CDeskModel& model = table->model();
  const int site = model.site();
  int lowestClock = INT_MAX;
  int ownTurns = 0;
  bool wasOwn = false;
  std::string title;
  const auto deadline = Clock::now() + 5min;
  while (title.empty() && Clock::now() < deadline) {
    tick();
    const bool own = model.playing() && model.turnSeat() == site;
    if (own && !wasOwn) ++ownTurns;
    wasOwn = own;
    if (own) lowestClock = std::min(lowestClock, model.seat(site).clock);
    title = resultTitle(0);
  }
  EXPECT_TRUE(kResultTitles.count(title)) << "no result: " << title;
  EXPECT_GT(ownTurns, 5);
  // A turn left to the countdown shows 0 for its last second, then the
  // countdown acts and the turn is over.
  EXPECT_GT(lowestClock, 0);
  std::printf("takeover: %d own turns, the countdown never below %d\n", ownTurns, lowestClock);
}

// What the player sees of the game that the seat's token must bring back:
// the hand, every count, the play to beat, whose turn and the points.
struct stSeen {
  cards::CardList hand;
  std::array<std::string, cards::kSeats> counts;
  cards::CardList toBeat;
  int turn = -1;
  bool mustLead = false;
  int tableScore = 0;
  std::string ownScore;
  std::string otherScore;
  bool operator==(const stSeen&) const = default;
};

void PrintTo(const stSeen& seen, std::ostream* out) {
  *out << "hand " << cards::formatCardList(seen.hand) << " counts";
  for (const std::string& count : seen.counts) *out << " " << count;
  *out << " to beat " << cards::formatCardList(seen.toBeat) << " turn " << seen.turn << " must "
       << seen.mustLead << " points " << seen.tableScore << " scores " << seen.ownScore << "/"
       << seen.otherScore;
}

stSeen seenAt(const scenes::CDeskModel& model) {
  stSeen seen;
  seen.hand = model.handCodes();
  for (int s = 0; s < cards::kSeats; ++s) seen.counts[s] = model.table().seat(s).countText;
  seen.toBeat = model.lastCards();
  cards::sortCards(seen.toBeat);
  seen.turn = model.turnSeat();
  seen.mustLead = model.mustLead();
  seen.tableScore = model.tableScore();
  seen.ownScore = model.ownScore();
  seen.otherScore = model.otherScore();
  return seen;
}

// Plays the game at `port` through a proxy with the keyboard: at the
// player's own turn number `cutAt` the proxy cuts the connection; the table
// must show the line, take its seat back within 10 s and show the game as it
// was; then the game is played to its result.
void SeatKeptTest::playThroughACut(std::uint16_t port, int cutAt) {
  test_support::FaultProxy proxy(port);
  ASSERT_TRUE(proxy.listening());
  join(proxy.port());
  ASSERT_FALSE(table->rejoin().token().empty()) << "the server gave no token";
  const auto assists = engine::findNodes<scenes::CDeskAssist>(table);
  ASSERT_EQ(assists.size(), 1u);
  scenes::CDeskAssist* assist = assists.front();
  // The resumes the table takes, as its state holds them; shared, since the
  // model outlives this function.
  struct stResume {
    cards::CardList hand;
    int turn = -1;
    int clock = -1;
  };
  auto resumesSeen = std::make_shared<std::vector<stResume>>();
  auto stepsSeen = std::make_shared<unsigned>(0);
  table->model().addObserver([resumesSeen, stepsSeen, &state = table->model().table()] {
    if (state.steps() == *stepsSeen) return;
    *stepsSeen = state.steps();
    if (state.lastStep().event == scenes::TableEvent::kResume)
      resumesSeen->push_back({state.ownHand(), state.turn(), state.turnSecondsLeft()});
  });
  const std::vector<stResume>& resumes = *resumesSeen;
  getReady();

  const scenes::CDeskModel& model = table->model();
  int ownTurns = 0;
  bool taken = false;
  std::string title;
  const auto deadline = Clock::now() + 5min;
  while (title.empty() && Clock::now() < deadline) {
    tick();
    title = resultTitle(0);
    if (!ownTurn()) continue;
    if (++ownTurns == cutAt) {
      const stSeen before = seenAt(model);
      proxy.cut();
      const auto cutTime = Clock::now();
      bool told = false;
      while (Clock::now() - cutTime < 10s) {
        tick();
        told = told || table->rejoinLabel->isVisible();
        if (!table->rejoin().active() && !model.offline() && ownTurn()) break;
      }
      std::printf("the seat back after %.0f ms\n",
                  std::chrono::duration<double, std::milli>(Clock::now() - cutTime).count());
      ASSERT_TRUE(told) << "no line on the table";
      ASSERT_TRUE(ownTurn()) << "the seat was not back within 10 s";
      ASSERT_EQ(resumes.size(), 1u);
      cards::CardList resumed = resumes[0].hand;
      cards::sortCards(resumed);
      EXPECT_EQ(model.handCodes(), resumed);
      if (resumes[0].turn == model.site()) {
        EXPECT_EQ(seenAt(model), before);
        // The turn ran on while the seat was away: the countdown is what the
        // server says is left of it.
        const auto away = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - cutTime);
        EXPECT_LE(model.seat(model.site()).clock, resumes[0].clock);
        EXPECT_GE(resumes[0].clock, scenes::kTurnSeconds - 1 - int(away.count()));
      } else {
        // On a loaded machine the way back can outlast the stand-in's pause:
        // it played or passed the turn, and the hand is what it left.
        std::printf("the stand-in took the turn before the seat was back\n");
        cards::CardList held = before.hand;
        cards::sortCards(held);
        EXPECT_TRUE(std::includes(held.begin(), held.end(), resumed.begin(), resumed.end()));
      }
      EXPECT_TRUE(app.boxes().empty()) << app.boxes().front().text;
      taken = true;
    }
    // The player's keys: the hint's play, or a pass when nothing follows.
    app.pressKey(engine::Key::kH);
    app.pressKey(assist->noPlayLabel()->isVisible() ? engine::Key::kSpace : engine::Key::kEnter);
    ASSERT_FALSE(ownTurn()) << "the keys made no move";
  }
  EXPECT_TRUE(taken);
  EXPECT_TRUE(kResultTitles.count(title)) << "no result: " << title;
  EXPECT_GE(proxy.accepted(), 2u);
}

// quartet-server --bots: the computer players pause as they would for a
// person, so that the seat's stand-in has not yet played when the table asks
// for the seat back, and the game is the same one on both sides of the cut.
TEST_F(SeatKeptTest, ACutConnectionIsTakenBackFromTheServerAndTheGamePlayedToItsEnd) {
  test_support::ServerProcess help({"--help"});
  if (help.allOut().find("--rejoin-grace") == std::string::npos) {
    GTEST_SKIP() << "this quartet-server keeps no seat for a dropped player";
  }
  std::vector<std::string> args = test_support::ServerProcess::botArgs(9);
  args.back() = "0.15";
  test_support::ServerProcess server(args);
  const std::uint16_t port = server.readPort();
  ASSERT_NE(port, 0);
  server.drainErr();
  playThroughACut(port, 3);
  EXPECT_TRUE(server.alive());
}

// A server of a few scripted moves that keeps the seat: the deal, the
// player's lead, a joker to beat; after the cut the rejoin with the seat's
// token, answered as the game stands; then one more move of the player's and
// the result.
TEST_F(SeatKeptTest, ACutConnectionIsTakenBackFromAServerThatKeepsTheSeat) {
  const std::string token = "5b7e0c1d2a3f4e5d6c7b8a9f0e1d2c3b";
  test_support::ServerPeer peer;
  ASSERT_TRUE(peer.listening());
  std::string scriptFailure;
  std::thread script([&] {
    auto fail = [&](const std::string& why) {
      if (scriptFailure.empty()) scriptFailure = why;
    };
    auto send = [&](const std::string& text) {
      if (!peer.sendFrame(text)) fail("could not send " + text);
    };
    // The first request of `kind` ("opt"), the lobby's queries skipped.
    auto await = [&](const std::string& kind) -> std::optional<protocol::stMsg> {
      for (;;) {
        std::optional<std::string> text = peer.readFrame(60s);
        if (!text) return std::nullopt;
        std::optional<protocol::stMsg> request = protocol::decodeMessage(*text);
        if (request && request->opt == kind) return request;
      }
    };
    auto game = [&](int per, const std::string& surplus, int now, const std::string& cards,
                    int score, int must) {
      send(R"({"opt":"game","per":")" + std::to_string(per) + R"(","surplus":")" + surplus +
           R"(","now":")" + std::to_string(now) + R"(","cards":")" + cards + R"(","score":")" +
           std::to_string(score) + R"(","must":")" + std::to_string(must) + R"("})");
    };
    const std::string change =
        R"({"opt":"change","info":[{"name":"me","ready":"0"},{"name":"b1","ready":"1"},)"
        R"({"name":"b2","ready":"1"},{"name":"b3","ready":"1"}]})";
    if (!peer.accept(60s) || !await("add")) return fail("no quick join");
    send(R"({"opt":"add","desk":"1","site":"0","name":"me","token":")" + token + R"("})");
    send(change);
    if (!await("change")) return fail("no ready");
    send(R"({"opt":"start","cards":"4,5,8,20,21,33,44,45,46,50,"})");
    game(-1, "", 0, "", 0, 1);
    std::optional<protocol::stMsg> lead = await("game");
    if (!lead || lead->cards.empty()) return fail("no lead");
    const cards::CardList led = cards::parseCardList(lead->cards);
    cards::CardList hand{4, 5, 8, 20, 21, 33, 44, 45, 46, 50};
    for (cards::CardCode code : led) hand.erase(std::find(hand.begin(), hand.end(), code));
    const std::string left = std::to_string(hand.size());
    game(0, left, 1, lead->cards, 0, 0);
    game(1, "9", 2, "53,", 0, 0);
    game(2, "10", 3, "", 0, 0);
    game(3, "10", 0, "", 0, 0);
    // The cut: the connection ends, and the next one asks for the seat.
    while (peer.readFrame(60s)) {
    }
    if (!peer.accept(60s)) return fail("no second connection");
    std::optional<protocol::stMsg> rejoin = await("add");
    if (!rejoin) return fail("no rejoin");
    send(R"({"opt":"add","desk":"1","site":"0","name":"me","token":")" + token +
         R"(","rejoined":"1"})");
    send(change);
    send(R"({"opt":"resume","cards":")" + cards::formatCardList(hand) + R"(","counts":")" + left +
         R"(,9,10,10","per":"1","last":"53,","now":"0","must":"0","score":"0","p0":"0",)"
         R"("p1":"0","clock":"30"})");
    std::optional<protocol::stMsg> answer = await("game");
    if (!answer) return fail("no move after the rejoin");
    send(R"({"opt":"over","info":[{"name":"me","result":"-10"},{"name":"b1","result":"10"},)"
         R"({"name":"b2","result":"-10"},{"name":"b3","result":"10"}]})");
  });
  playThroughACut(peer.port(), 2);
  script.join();
  EXPECT_EQ(scriptFailure, "");
}

}  // namespace
}  // namespace e2e
