// The results screen and the match on the table, on the headless engine with
// virtual time, fed by a scripted server on 127.0.0.1: what the screen draws
// after "over" once the result box is closed, its two ways on by keyboard and
// mouse, the running total on the table, and a server that keeps no match.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/sprite_frames.h"
#include "engine/configuration.h"
#include "engine/headless.h"
#include "engine/message_box.h"
#include "game/points.h"
#include "net/message_queue.h"
#include "scenes/desk_scene.h"
#include "scenes/friends_greeting.h"
#include "scenes/hall_scene.h"
#include "scenes/match_score.h"
#include "scenes/results_screen.h"
#include "test_support/client_config.h"
#include "test_support/server_peer.h"

namespace {

using engine::Key;
using namespace std::chrono_literals;

// Builds a "change" message for seats 0 to 3 in array order, each not ready. The names are pasted
// in unescaped, so they must hold no quote or backslash.
std::string changeMessage(const std::array<std::string, 4>& names) {
  std::string text = R"({"opt":"change","info":[)";
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += ",";
    text += R"({"name":")" + names[static_cast<std::size_t>(i)] + R"(","ready":"0"})";
  }
  return text + "]}";
}
// The desk is 7, as set in SetUp. `match` holds the even side's total, then the odd side's, and
// `ended` holds the games finished. With the default winner -1 the match is undecided. For
// example, ("50,150", 1) is shown to seat 1 as "我方 150 : 50 对方" under the title "第 1 局".
std::string tableMessage(const std::string& match, int games, int winner = -1) {
  return R"({"opt":"table","desk":"7","private":"0","code":"","host":"-1","bots":"","watch":"1",)"
         R"("watchers":"0","match":")" +
         match + R"(","ended":")" + std::to_string(games) +
         R"(","goal":"points","target":"1000","winner":")" + std::to_string(winner) + R"("})";
}
// A table message of a server that keeps no match.
const std::string kPlainTable =
    R"({"opt":"table","desk":"7","private":"0","code":"","host":"-1","bots":"","watch":"1","watchers":"0"})";
// per is the seat that just played, or -1 for none; surplus is its cards left; now is the seat to
// act. The cards end with a comma. must is 1 in the lead that opens playAGame.
std::string gameMessage(int per, const std::string& surplus, int now, const std::string& cards,
                        int must = 0) {
  return R"({"opt":"game","per":")" + std::to_string(per) + R"(","surplus":")" + surplus +
         R"(","now":")" + std::to_string(now) + R"(","cards":")" + cards +
         R"(","score":"0","must":")" + std::to_string(must) + R"("})";
}
// The four results go in seat order with empty names; the screen still shows the names from the
// change message.
std::string overMessage(const std::array<int, 4>& results) {
  std::string text = R"({"opt":"over","info":[)";
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += ",";
    text +=
        R"({"name":"","result":")" + std::to_string(results[static_cast<std::size_t>(i)]) + R"("})";
  }
  return text + "]}";
}

// The result box in the window, where the keys answer it.
engine::HeadlessApp::Options boxesInTheWindow() {
  // With boxes left in the window, Enter reaches the result box and visibleMessageBoxCount sees
  // it.
  engine::HeadlessApp::Options options;
  options.captureMessageBoxes = false;
  return options;
}

class ResultsScreenTest : public testing::Test {
 protected:
  // The assist value from the virtual assist() is set before the desk is created, so the desk
  // reads it when it is built. The client connects before the peer accepts, since accept takes the
  // client's connection.
  void SetUp() override {
    ASSERT_TRUE(peer.listening());
    test_support::configureClient(peer);
    engine::Configuration::getInstance()->setValue("assist", engine::Value(assist()));
    ASSERT_TRUE(net::CMessageQueue::getInstance()->connect());
    ASSERT_TRUE(peer.accept());
    ASSERT_EQ(app::registerSpriteFrames(), "");
    scenes::forgetGreeting();
    scenes::friendsGreeting() = {true, true, 12};
    desk = scenes::CDeskScene::create(scenes::serverLink());
    ASSERT_NE(desk, nullptr);
    // Seats the player at desk 7, seat 1, as bob. This matches the desk in tableMessage and the
    // "site":1 in the ready frame.
    desk->setDeskInfo(7, 1, "bob");
    desk->enableFriends();
    app.runLayer(desk);
  }
  void TearDown() override { net::CMessageQueue::getInstance()->disconnect(); }
  virtual const char* assist() const { return "1"; }

  // Polls for up to 1000 × 5 ms of real time until the frame is queued, and requires exactly one
  // message. It then advances 0.1 s of virtual time, so the desk takes it and leaves the queue
  // empty. A frame that arrives late or split fails here.
  void serve(const std::string& text) {
    ASSERT_TRUE(peer.sendFrame(text));
    for (int i = 0; i < 1000 && net::CMessageQueue::getInstance()->size() == 0; ++i) {
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(net::CMessageQueue::getInstance()->size(), 1u);
    app.advance(0.1);
    ASSERT_EQ(net::CMessageQueue::getInstance()->size(), 0u);
  }
  void serveAll(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) serve(text);
  }
  // True when no byte arrives within 50 ms.
  bool nothingSent() { return !peer.readRaw(1, 50ms).has_value(); }
  void tap(engine::ui::Widget* control) {
    // On failure, the dump of the desk's node tree shows where the control went.
    ASSERT_TRUE(control->isVisibleOnScreen()) << engine::dumpTree(desk);
    app.tap(control->getPositionX(), control->getPositionY());
  }
  // Returns the first node of that type under the desk, or nullptr when there is none.
  template <typename Part>
  Part* part() {
    const auto found = engine::findNodes<Part>(desk);
    return found.empty() ? nullptr : found.front();
  }
  scenes::CResultsScreen* screen() { return part<scenes::CResultsScreen>(); }
  // True only when the running scene has exactly one child and that child is a CHallScene.
  bool lobbyIsRunning() {
    engine::Scene* running = app.director()->getRunningScene();
    return running != nullptr && running->getChildrenCount() == 1 &&
           dynamic_cast<scenes::CHallScene*>(running->getChildren()[0]) != nullptr;
  }

  // Bob in seat 1 gets ready, plays out his three cards after seat 3 went
  // out; seat 1's side takes 150 of the deal's points.
  void playAGame(const std::string& table) {
    // The deal traced: seat 3 leads, plays 12,13 and goes out with 0 left; seat 0 passes with 20
    // left and hands the turn to bob; bob plays 3,17,40 and goes out with no one next. That gives
    // the order out "1. dee 2. bob" and the 50 and 150 points checked below.
    serve(changeMessage({"ann", "bob", "cyd", "dee"}));
    serve(table);
    tap(desk->readyButton);
    ASSERT_EQ(peer.readFrame(), R"({"opt":"change","type":"ready","desk":7,"site":1})");
    serveAll({R"({"opt":"start","cards":"3,17,40"})", gameMessage(-1, "", 3, "", 1),
              gameMessage(3, "0", 0, "12,13,"), gameMessage(0, "20", 1, ""),
              gameMessage(1, "0", -1, "3,17,40,"), R"({"opt":"score","p0":"50","p1":"150"})",
              overMessage({-100, 100, -100, 100})});
  }

  engine::HeadlessApp app{boxesInTheWindow()};
  test_support::ServerPeer peer;
  scenes::CDeskScene* desk = nullptr;
};

// Turns assist off ("0"). The last test shows that this leaves neither the results screen nor the
// match score on the desk.
class PlainResultsScreenTest : public ResultsScreenTest {
  const char* assist() const override { return "0"; }
};

}  // namespace

TEST_F(ResultsScreenTest, TheScreenFollowsTheResultBoxWithTheGameAndTheMatch) {
  playAGame(tableMessage("0,0", 0));
  // The table message that follows the game carries the new match totals and one ended game.
  serve(tableMessage("50,150", 1));
  scenes::CResultsScreen* results = screen();
  ASSERT_NE(results, nullptr);
  // The Parts' box first; the screen waits for it.
  ASSERT_EQ(engine::visibleMessageBoxCount(), 1u);
  // The screen stays closed while the box is up, and Enter on the box opens it.
  EXPECT_FALSE(results->isOpen());
  app.pressKey(Key::kEnter);
  EXPECT_EQ(engine::visibleMessageBoxCount(), 0u);
  ASSERT_TRUE(results->isOpen());
  EXPECT_TRUE(results->isVisibleOnScreen());

  // The deal's points less the points of the five cards played; what remains is held by ann and
  // cyd.
  const int handPoints = game::kDealPoints - game::cardPoints(cards::CardList{12, 13, 3, 17, 40});
  const struct {
    const char* name;
    engine::Label* label;
    std::string text;
  } lines[] = {
      {"title", results->titleLabel, "第 1 局  本局结果"},
      {"even side", results->sideLabels[0], "对方  本局得分 50"},
      {"odd side, the player's", results->sideLabels[1], "我方  本局得分 150"},
      {"seat 0", results->seatLabels[0], "ann  -100"},
      {"seat 1", results->seatLabels[1], "bob  +100"},
      {"seat 3", results->seatLabels[3], "dee  +100"},
      {"order out", results->outOrderLabel, "出完顺序：1. dee   2. bob"},
      {"points in hands", results->handPointsLabel, "手中剩余分：" + std::to_string(handPoints)},
      {"match", results->matchLabel, "比赛总分 我方 150 : 50 对方 · 先到 1000 分"},
      {"match undecided", results->matchResultLabel, ""},
  };
  // SCOPED_TRACE names the label whose text failed.
  for (const auto& line : lines) {
    SCOPED_TRACE(line.name);
    EXPECT_EQ(line.label->getString(), line.text);
  }
  // The match that ends with this game says so.
  serve(tableMessage("1050,150", 6, 0));
  // Winner 0 is the even side. Bob sits in the odd seat 1, so the screen reports the other side's
  // win.
  EXPECT_EQ(results->matchResultLabel->getString(), "对方赢得比赛！ 下一局开始新的比赛");
}

// Each pass runs the same round trip by Enter or by the againButton. A pass ends with a new over,
// which leaves a result box for the next pass.
TEST_F(ResultsScreenTest, PlayAgainGetsReadyAndBackToLobbyLeaves) {
  const struct {
    const char* name;
    bool mouse;
  } cases[] = {{"keyboard", false}, {"mouse", true}};
  playAGame(tableMessage("0,0", 0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.pressKey(Key::kEnter);
    ASSERT_TRUE(screen()->isOpen());
    if (c.mouse)
      tap(screen()->againButton);
    else
      app.pressKey(Key::kEnter);
    EXPECT_EQ(peer.readFrame(), R"({"opt":"change","type":"ready","desk":7,"site":1})");
    EXPECT_FALSE(screen()->isOpen());
    // Only the one ready frame goes out.
    EXPECT_TRUE(nothingSent());
    // The next deal begins the next game at the same table.
    serve(R"({"opt":"start","cards":"3,17,40"})");
    EXPECT_TRUE(desk->model().playing());
    serveAll({gameMessage(1, "0", -1, "3,17,40,"), overMessage({-100, 100, -100, 100})});
  }
  // Closes the last result box so that Escape reaches the screen.
  app.pressKey(Key::kEnter);
  // 返回大厅, by Escape: the seat is given up and the lobby opens.
  ASSERT_TRUE(screen()->isOpen());
  app.pressKey(Key::kEscape);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"change","type":"leave","desk":7,"site":1})");
  // A frame lets the director run the scene that replaced the desk.
  app.step();
  EXPECT_TRUE(lobbyIsRunning());
}

// No game is played: the score appears once a table message carries a match.
TEST_F(ResultsScreenTest, TheTableShowsTheMatchThePlayersSideFirst) {
  serve(changeMessage({"ann", "bob", "cyd", "dee"}));
  scenes::CMatchScore* score = part<scenes::CMatchScore>();
  ASSERT_NE(score, nullptr);
  EXPECT_FALSE(score->shown());
  // "320,180" is even then odd, so seat 1 sees 180 first. The screen names game 4, one past the 3
  // ended.
  serve(tableMessage("320,180", 3));
  ASSERT_TRUE(score->shown());
  EXPECT_TRUE(score->totalsLabel->isVisibleOnScreen());
  EXPECT_EQ(score->totalsLabel->getString(), "比赛总分 180 : 320");
  EXPECT_EQ(score->goalLabel->getString(), "先到 1000 分 · 第 4 局");
  EXPECT_EQ(score->ownTag->getString(), "我方");
}

// Without the match fields, the title loses its game number and the match line is empty, while the
// deal's side points remain.
TEST_F(ResultsScreenTest, AServerWithoutAMatchGetsTheScreenWithoutOne) {
  playAGame(kPlainTable);
  EXPECT_FALSE(part<scenes::CMatchScore>()->shown());
  app.pressKey(Key::kEnter);
  ASSERT_TRUE(screen()->isOpen());
  EXPECT_EQ(screen()->titleLabel->getString(), "本局结果");
  EXPECT_EQ(screen()->matchLabel->getString(), "");
  EXPECT_EQ(screen()->sideLabels[1]->getString(), "我方  本局得分 150");
}

// The result box still comes and goes with Enter, and the ready button shows again.
TEST_F(PlainResultsScreenTest, WithoutTheComfortsTheBoxIsAllThereIs) {
  playAGame(tableMessage("0,0", 0));
  serve(tableMessage("50,150", 1));
  EXPECT_EQ(screen(), nullptr);
  EXPECT_EQ(part<scenes::CMatchScore>(), nullptr);
  app.pressKey(Key::kEnter);
  EXPECT_EQ(engine::visibleMessageBoxCount(), 0u);
  EXPECT_TRUE(desk->readyButton->isVisibleOnScreen());
}
