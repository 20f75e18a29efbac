// Watching a table, on the headless engine with virtual time against a
// scripted server on 127.0.0.1: the lobby's watch request and the table it
// opens without a seat; mid-game from "resume", a deal with every seat's
// count, plays and the result, all hands face down and no action of a player;
// the way back with "unwatch", the server's "timeout", a free seat taken
// between games, and the number who watch as the players see it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "desk_fixture.h"
#include "net/message_queue.h"
#include "protocol/requests.h"
#include "scenes/desk_assist.h"
#include "scenes/desk_watch_view.h"
#include "scenes/friends_table.h"
#include "scenes/hall_scene.h"
#include "test_support/client_config.h"
#include "test_support/server_peer.h"
#include "watch_messages.h"

namespace desk_test {
namespace {

using namespace std::chrono_literals;

class DeskWatchTest : public testing::Test {
 protected:
  void SetUp() override {
    registerTableFrames();
    ASSERT_TRUE(peer.listening());
    test_support::configureClient(peer);
    ASSERT_TRUE(net::CMessageQueue::getInstance()->connect());
    ASSERT_TRUE(peer.accept());
    lobby = scenes::CHallScene::create(scenes::serverLink());
    ASSERT_NE(lobby, nullptr);
    app.runLayer(lobby);
    ASSERT_EQ(peer.readFrame(), R"({"opt":"query"})");
  }
  void TearDown() override { net::CMessageQueue::getInstance()->disconnect(); }

  template <class Scene>
  Scene* running() {
    engine::Scene* scene = app.director()->getRunningScene();
    if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
    return dynamic_cast<Scene*>(scene->getChildren()[0]);
  }
  // Runs the loop in virtual time while the server's frames arrive in real
  // time, until `done` holds; bounded in count and time.
  template <class Done>
  bool runUntil(Done done) {
    for (int i = 0; i < 400; ++i) {
      app.advance(0.05);
      if (done()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }
  // Sends the texts and lets the table take every one of them.
  void serve(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) ASSERT_TRUE(peer.sendFrame(text)) << text;
    for (int i = 0; i < 100 && net::CMessageQueue::getInstance()->size() < texts.size(); ++i) {
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(runUntil([] { return net::CMessageQueue::getInstance()->size() == 0; }));
    app.advance(0.15);
  }
  // The next request, skipping the lobby's and the table's own queries and
  // the lobby's greeting.
  std::optional<std::string> request() {
    for (int i = 0; i < 5; ++i) {
      std::optional<std::string> text = peer.readFrame(2s);
      if (!text || (*text != R"({"opt":"query"})" && *text != protocol::helloRequest()))
        return text;
    }
    return std::nullopt;
  }

  // The lobby asks to watch table 7 and the server lets it.
  scenes::CDeskScene* watchTableSeven() {
    lobby->watchTable(7);
    EXPECT_EQ(request(), R"({"opt":"watch","desk":7})");
    EXPECT_TRUE(peer.sendFrame(watchAnswer(7)));
    EXPECT_TRUE(runUntil([this] { return running<scenes::CDeskScene>() != nullptr; }));
    table = running<scenes::CDeskScene>();
    return table;
  }

  // What a watcher must never be shown: a hand, or an action of a player.
  void expectNoHandAndNoActions() {
    EXPECT_TRUE(table->handCards.empty());
    EXPECT_FALSE(table->readyButton->isVisible());
    EXPECT_FALSE(table->putButton->isVisible());
    EXPECT_FALSE(table->noputButton->isVisible());
  }
  scenes::st_player_info& seat(int serverSeat) { return *table->siteMap.at(serverSeat); }
  void press(engine::ui::Button* button) {
    const engine::Vec2 at = button->getPosition();
    app.tap(at.x, at.y);
  }
  int backsShown(int seat) const {
    int shown = 0;
    for (const engine::Sprite* back : table->watchView->backs(seat)) shown += back->isVisible();
    return shown;
  }

  engine::HeadlessApp app;
  test_support::ServerPeer peer;
  scenes::CHallScene* lobby = nullptr;
  scenes::CDeskScene* table = nullptr;
};

TEST_F(DeskWatchTest, MidGameTheTableShowsTheGameAsItStandsWithEveryHandFaceDown) {
  ASSERT_NE(watchTableSeven(), nullptr);
  EXPECT_TRUE(table->model().watching());
  EXPECT_EQ(table->model().desk(), 7);
  serve({changeMessage({"east", "north", "west", "south"}, {0, 0, 0, 0}), tableFacts(7, 2),
         kWatcherResume});

  expectNoHandAndNoActions();
  ASSERT_NE(table->watchView, nullptr);
  EXPECT_TRUE(table->watchView->watchingMarker()->isVisible());
  EXPECT_EQ(table->watchView->watchersLabel()->getString(), "观战 2");
  // Seat 0 at the bottom, the others around the table as for a player in seat 0.
  EXPECT_EQ(seat(0).nameLabel->getString(), "east");
  EXPECT_EQ(table->siteMap.at(1), table->seats[1]);
  // Every seat face down with its count: the bottom one's drawn by the part.
  const std::array<int, 4> counts{20, 18, 25, 9};
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(backsShown(s), std::min(counts[s], scenes::kMaxBacksShown));
    if (s > 0) {
      EXPECT_EQ(seat(s).countLabel->getString(), std::to_string(counts[s]));
    }
  }
  EXPECT_TRUE(table->watchView->backCountLabel(0)->isVisible());
  EXPECT_EQ(table->watchView->backCountLabel(0)->getString(), "20");
  // The play to beat at seat 1, seat 2's countdown from the server's clock.
  ASSERT_EQ(seat(1).playedCards.size(), 2u);
  EXPECT_EQ(seat(1).playedCards[0]->cardCode, 12);
  EXPECT_TRUE(seat(2).clockLabel->isVisible());
  EXPECT_EQ(seat(2).clockLabel->getString(), "20");
  EXPECT_EQ(table->ownScoreLabel->getString(), "40");
  EXPECT_EQ(table->otherScoreLabel->getString(), "25");
  // Drawn: the marker's blue at its left end, beside its text.
  ASSERT_TRUE(app.renderToPng("desk_watching.png"));
  const engine::Vec2 marker = table->watchView->watchingMarker()->getPosition();
  const engine::Color4B blue = app.pixelAt(marker.x + 4, marker.y + 4);
  EXPECT_GT(blue.b, blue.r + 80);

  // A pass and a play follow; no turn is ever the watcher's.
  serve({gameMessage(2, "25", 3, ""), gameMessage(3, "7", 0, "30,31,")});
  expectNoHandAndNoActions();
  EXPECT_TRUE(seat(2).passLabel->isVisible());
  EXPECT_EQ(seat(3).countLabel->getString(), "7");
  EXPECT_EQ(backsShown(3), 7);
  ASSERT_EQ(seat(3).playedCards.size(), 2u);
  EXPECT_TRUE(seat(0).clockLabel->isVisible());
  // The countdown runs out at seat 0 and nothing is sent for it.
  for (int i = 0; i < 35; ++i) app.advance(1.0);
  EXPECT_FALSE(peer.readRaw(1, 50ms).has_value());
}

TEST_F(DeskWatchTest, TheNextGameIsShownFromItsDealAfterTheResult) {
  ASSERT_NE(watchTableSeven(), nullptr);
  serve({changeMessage({"east", "north", "west", "south"}, {1, 1, 1, 1}),
         watcherStart("27,27,27,27"), gameMessage(-1, "", 0, "", 0, 1),
         gameMessage(0, "26", 1, "5,")});
  expectNoHandAndNoActions();
  for (int s = 0; s < 4; ++s) EXPECT_EQ(backsShown(s), scenes::kMaxBacksShown) << s;
  EXPECT_EQ(table->watchView->backCountLabel(0)->getString(), "26");
  EXPECT_EQ(seat(1).countLabel->getString(), "27");

  serve({R"({"opt":"score","p0":"60","p1":"140"})", overMessage({-1, 1, -1, 1})});
  // The result, nobody's win or loss; still no ready for a watcher.
  ASSERT_EQ(app.boxes().size(), 1u);
  EXPECT_EQ(app.boxes()[0].title, "游戏结束");
  EXPECT_EQ(app.boxes()[0].text, "0:-1\r\n1:1\r\n2:-1\r\n3:1\r\n");
  expectNoHandAndNoActions();
  EXPECT_TRUE(table->watchView->watchingMarker()->isVisible());

  // The next deal, though nobody closed the box: the last game's plays go.
  serve({watcherStart("27,26,27,28"), gameMessage(-1, "", 2, "", 0, 1)});
  EXPECT_TRUE(table->model().playing());
  EXPECT_EQ(table->model().box().kind, scenes::DeskBox::kNone);
  EXPECT_TRUE(seat(0).playedCards.empty());
  EXPECT_EQ(seat(1).countLabel->getString(), "26");
  EXPECT_EQ(seat(3).countLabel->getString(), "28");
  EXPECT_EQ(table->watchView->backCountLabel(0)->getString(), "27");
  EXPECT_TRUE(seat(2).clockLabel->isVisible());
  expectNoHandAndNoActions();
}

TEST_F(DeskWatchTest, ReturnSendsUnwatchAndOpensTheLobbyWithoutAQuestion) {
  ASSERT_NE(watchTableSeven(), nullptr);
  serve({changeMessage({"east", "north", "west", "south"}, {0, 0, 0, 0}), kWatcherResume});
  const engine::Vec2 back = table->returnButton->getPosition();
  app.tap(back.x, back.y);
  EXPECT_EQ(request(), R"({"opt":"unwatch"})");
  EXPECT_TRUE(app.boxes().empty());
  EXPECT_TRUE(runUntil([this] { return running<scenes::CHallScene>() != nullptr; }));
}

TEST_F(DeskWatchTest, ATimeoutReturnsTheWatcherToTheLobby) {
  ASSERT_NE(watchTableSeven(), nullptr);
  serve({changeMessage({"east", "north", "west", "south"}, {0, 0, 0, 0}), kWatcherResume});
  ASSERT_TRUE(peer.sendFrame(R"({"opt":"timeout"})"));
  EXPECT_TRUE(runUntil([this] { return running<scenes::CHallScene>() != nullptr; }));
  EXPECT_TRUE(app.boxes().empty());
}

TEST_F(DeskWatchTest, AWatcherTakesAFreeSeatBetweenGamesAndPlaysFromThere) {
  ASSERT_NE(watchTableSeven(), nullptr);
  serve({changeMessage({"east", "", "west", "south"}, {1, 0, 1, 1}), kWatcherResume});
  // No seat is offered while the game runs.
  EXPECT_FALSE(table->watchView->takeSeatControl(1)->isVisible());
  serve({overMessage({-1, 1, -1, 1})});
  app.takeBoxes();
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(table->watchView->takeSeatControl(s)->isVisible(), s == 1);
  }
  const engine::Rect control = table->watchView->takeSeatControl(1)->getBoundingBox();
  app.tap(control.getMidX(), control.getMidY());
  EXPECT_EQ(request(), R"({"opt":"sit","desk":7,"site":-1,"to":1})");

  serve({R"({"opt":"add","desk":"7","site":"1","name":"me"})",
         changeMessage({"east", "me", "west", "south"}, {1, 0, 1, 1})});
  EXPECT_FALSE(table->model().watching());
  EXPECT_EQ(table->model().site(), 1);
  // Seat 1 at the bottom now, ready offered, the marker gone.
  EXPECT_EQ(table->siteMap.at(1), table->seats[0]);
  EXPECT_EQ(seat(1).nameLabel->getString(), "me");
  EXPECT_TRUE(table->readyButton->isVisible());
  EXPECT_FALSE(table->watchView->watchingMarker()->isVisible());
  for (int s = 0; s < 4; ++s) EXPECT_FALSE(table->watchView->takeSeatControl(s)->isVisible());
  press(table->readyButton);
  EXPECT_EQ(request(), R"({"opt":"change","type":"ready","desk":7,"site":1})");
  serve({startMessage("3,4,5,")});
  EXPECT_EQ(table->handCards.size(), 3u);
  EXPECT_EQ(backsShown(1), 0);
}

// The players' table: the number who watch, and nothing while none do.
class DeskWatchersSeenTest : public DeskTest {};

TEST_F(DeskWatchersSeenTest, PlayersSeeHowManyWatch) {
  openTable(3, 2);
  serve(changeMessage({"east", "north", "me", "west"}, {1, 1, 0, 1}));
  serve(tableFacts(3, 0));
  EXPECT_EQ(table->watchView, nullptr);
  serve(tableFacts(3, 5));
  ASSERT_NE(table->watchView, nullptr);
  EXPECT_TRUE(table->watchView->watchersLabel()->isVisible());
  EXPECT_EQ(table->watchView->watchersLabel()->getString(), "观战 5");
  // A player is no watcher: no marker, no backs, no seat offered.
  EXPECT_FALSE(table->watchView->watchingMarker()->isVisible());
  readyAndDeal("4,5,20,");
  EXPECT_EQ(handCodes(), (std::vector<int>{4, 5, 20}));
  for (int s = 0; s < 4; ++s) EXPECT_FALSE(table->watchView->backs(s).front()->isVisible());
  serve(tableFacts(3, 0));
  EXPECT_FALSE(table->watchView->watchersLabel()->isVisible());
}

TEST_F(DeskWatchersSeenTest, AtAFriendsTablePlayersSeeHowManyWatchToo) {
  openTable(3, 2);
  table->enableFriends();
  serve(changeMessage({"east", "north", "me", "west"}, {1, 1, 0, 1}));
  serve(tableFacts(3, 4));
  ASSERT_NE(table->watchView, nullptr);
  EXPECT_TRUE(table->watchView->watchersLabel()->isVisible());
  EXPECT_EQ(table->watchView->watchersLabel()->getString(), "观战 4");
}

}  // namespace
}  // namespace desk_test
