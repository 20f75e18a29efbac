// Watching from the lobby of friends' tables, on the headless engine with
// virtual time against a scripted server on 127.0.0.1: a playing table's 观战
// in the list and a private table's code, by touch and by keyboard, the
// refusals in words, and the table that opens in watch mode with a friends'
// table's parts and none of a player's; a seat the server refuses the watcher.
#include <optional>
#include <string>
#include <utility>

#include "desk_fixture.h"
#include "friends_lobby_fixture.h"
#include "scenes/desk_scene.h"
#include "scenes/desk_watch_view.h"
#include "scenes/friends_table.h"
#include "watch_messages.h"

namespace {

using namespace friends_lobby_test;
using desk_test::changeMessage;
using desk_test::tableFacts;
using desk_test::watchAnswer;

// Table 3 waits for players; table 8 plays, watched by two.
constexpr const char* kTwoTables =
    R"({"opt":"tables","list":[)"
    R"({"desk":"3","playing":"0","watchers":"0","seats":[{"name":"ann","bot":""},)"
    R"({"name":"","bot":""},{"name":"Bot1","bot":"hard"},{"name":"","bot":""}]},)"
    R"({"desk":"8","playing":"1","watchers":"2","seats":[{"name":"a","bot":""},)"
    R"({"name":"b","bot":""},{"name":"c","bot":""},{"name":"d","bot":""}]}]})";

class LobbyWatchTest : public FriendsLobbyTest {
 protected:
  // The next request, past the lobby's periodic askings.
  std::optional<std::string> request() {
    for (int i = 0; i < 5; ++i) {
      std::optional<std::string> text = peer.readFrame();
      if (!text || (*text != kQuery && *text != kTables)) return text;
    }
    return std::nullopt;
  }
  void tap(engine::ui::Widget* control) {
    ASSERT_TRUE(control->isVisibleOnScreen());
    app.tap(control->getPositionX(), control->getPositionY());
  }
  // The server lets the lobby watch `desk`: the table that opens.
  scenes::CDeskScene* answerWatch(int desk) {
    serve(watchAnswer(desk));
    app.step();
    engine::Scene* scene = app.director()->getRunningScene();
    if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
    return dynamic_cast<scenes::CDeskScene*>(scene->getChildren().front());
  }

  // Watch mode, with what a friends' table shows a watcher and nothing of a
  // player's: no hand, no ready, play or pass, no phrases, no host's controls.
  static void expectWatchMode(const scenes::CDeskScene& table) {
    EXPECT_TRUE(table.model().watching());
    ASSERT_NE(table.watchView, nullptr);
    EXPECT_TRUE(table.watchView->watchingMarker()->isVisible());
    EXPECT_TRUE(table.handCards.empty());
    EXPECT_FALSE(table.readyButton->isVisible());
    EXPECT_FALSE(table.putButton->isVisible());
    EXPECT_FALSE(table.noputButton->isVisible());
    EXPECT_TRUE(table.returnButton->isVisible());
    const scenes::CFriendsTable* friends = table.friends();
    ASSERT_NE(friends, nullptr);
    EXPECT_FALSE(friends->phraseButton->isVisible());
    for (const engine::ui::TextButton* item : friends->phraseMenu) EXPECT_FALSE(item->isVisible());
    EXPECT_FALSE(friends->levelButton->isVisible());
    EXPECT_FALSE(friends->startButton->isVisible());
    for (const auto& seat : friends->seatControls) {
      EXPECT_FALSE(seat.bot->isVisible());
      EXPECT_FALSE(seat.unbot->isVisible());
    }
  }
};

TEST_F(LobbyWatchTest, APlayingTablesRowWatchesItAndTheTableOpensInWatchMode) {
  openGreetedLobby();
  serve(kTwoTables);
  scenes::CFriendsLobby* friends = lobby->friends;
  const auto& waiting = friends->rows[0];
  const auto& playing = friends->rows[1];
  ASSERT_EQ(playing.actions.size(), 2u);
  EXPECT_EQ(playing.actions[1]->getTitle(), "观战");
  EXPECT_TRUE(playing.actions[1]->isVisible() && playing.actions[1]->isEnabled());
  EXPECT_FALSE(waiting.actions[1]->isEnabled());

  ASSERT_TRUE(tabTo(playing.actions[1]));
  app.pressKey(Key::kEnter);
  EXPECT_EQ(request(), R"({"opt":"watch","desk":8})");
  tap(playing.actions[1]);
  EXPECT_EQ(request(), R"({"opt":"watch","desk":8})");

  scenes::CDeskScene* table = answerWatch(8);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->model().desk(), 8);
  serve(changeMessage({"a", "b", "c", "d"}, {1, 1, 1, 1}));
  serve(tableFacts(8, 3));
  serve(desk_test::kWatcherResume);
  expectWatchMode(*table);
  EXPECT_EQ(table->siteMap.at(0)->nameLabel->getString(), "a");
  EXPECT_EQ(table->siteMap.at(2)->nameLabel->getString(), "c");
  EXPECT_EQ(table->watchView->watchersLabel()->getString(), "观战 3");
  EXPECT_TRUE(table->watchView->watchersLabel()->isVisible());
  // No seat is offered while the game runs.
  for (const auto& seat : table->friends()->seatControls) EXPECT_FALSE(seat.sit->isVisible());
}

TEST_F(LobbyWatchTest, APrivateTableIsWatchedByItsCodeAndRefusalsAreSaidInWords) {
  openGreetedLobby();
  scenes::CFriendsLobby* friends = lobby->friends;
  ASSERT_TRUE(tabTo(friends->codeField));
  type("k7m");
  // Not a code yet: nothing is sent, and the lobby says why.
  tap(friends->watchButton);
  EXPECT_EQ(friends->noticeLabel->getString(), "代码是6个字母或数字");
  type("-2qx");
  ASSERT_TRUE(tabTo(friends->watchButton));
  app.pressKey(Key::kEnter);
  EXPECT_EQ(request(), R"({"opt":"watch","code":"K7M2QX"})");

  const std::pair<const char*, const char*> refusals[] = {
      {"private", "这一桌不允许观战"},
      {"full", "这一桌的观战人数已满"},
      {"watchers", "观战人数已满"},
      {"code", "没有这个代码的桌子"},
  };
  for (const auto& [why, text] : refusals) {
    SCOPED_TRACE(why);
    serve(std::string(R"({"opt":"refused","what":"watch","why":")") + why + R"("})");
    EXPECT_TRUE(friends->noticeLabel->isVisible());
    EXPECT_EQ(friends->noticeLabel->getString(), text);
    EXPECT_NE(lobby->friends, nullptr);  // still the lobby
  }

  tap(friends->watchButton);
  EXPECT_EQ(request(), R"({"opt":"watch","code":"K7M2QX"})");
  scenes::CDeskScene* table = answerWatch(12);
  ASSERT_NE(table, nullptr);
  serve(changeMessage({"host", "b", "c", "d"}, {1, 1, 1, 1}));
  serve(tableFacts(12, 1, "K7M2QX"));
  serve(desk_test::kWatcherResume);
  expectWatchMode(*table);
  EXPECT_TRUE(table->friends()->isPrivate());
  EXPECT_EQ(table->friends()->host(), 0);
  EXPECT_FALSE(table->friends()->isHost());
  // The code the watcher came by is not shown again, where the top seat's
  // hand lies.
  EXPECT_EQ(table->friends()->codeLabel->getString(), "");
  EXPECT_FALSE(table->friends()->copyButton->isVisible());
  EXPECT_FALSE(table->friends()->watchersButton->isVisible());
}

TEST_F(LobbyWatchTest, ASeatRefusedToTheWatcherIsSaidAndTheWatchingGoesOn) {
  openGreetedLobby();
  lobby->watchTable(8);
  EXPECT_EQ(request(), R"({"opt":"watch","desk":8})");
  scenes::CDeskScene* table = answerWatch(8);
  ASSERT_NE(table, nullptr);
  // Between games, seat 2 empty.
  serve(changeMessage({"a", "b", "", "d"}, {1, 0, 0, 1}));
  serve(tableFacts(8, 1));
  scenes::CFriendsTable* friends = table->friends();
  ASSERT_NE(friends, nullptr);
  for (int seat = 0; seat < 4; ++seat) {
    SCOPED_TRACE(seat);
    EXPECT_EQ(friends->seatControls[seat].sit->isVisible(), seat == 2);
    // One control for the seat: the watching part offers none of its own.
    EXPECT_FALSE(table->watchView->takeSeatControl(seat)->isVisible());
  }

  // Seat 2 is drawn at the top for a watcher, and its control with it.
  EXPECT_NEAR(friends->seatControls[2].sit->getPositionY(),
              table->siteMap.at(2)->nameLabel->getPositionY(), 100);
  const std::pair<const char*, const char*> refusals[] = {
      {"taken", "这个座位已经有人了"},
      {"playing", "这一桌正在游戏中"},
  };
  for (const auto& [why, text] : refusals) {
    SCOPED_TRACE(why);
    tap(friends->seatControls[2].sit);
    EXPECT_EQ(request(), R"({"opt":"sit","desk":8,"site":-1,"to":2})");
    serve(std::string(R"({"opt":"refused","what":"sit","why":")") + why + R"("})");
    EXPECT_TRUE(friends->noticeLabel->isVisible());
    EXPECT_EQ(friends->noticeLabel->getString(), text);
    EXPECT_TRUE(table->model().watching());
    EXPECT_EQ(table->model().site(), -1);
    EXPECT_TRUE(table->watchView->watchingMarker()->isVisible());
  }
  // By keyboard too, and the next deal is shown as to any watcher.
  for (int i = 0; i < 20 && !friends->seatControls[2].sit->isFocused(); ++i)
    app.pressKey(Key::kTab);
  ASSERT_TRUE(friends->seatControls[2].sit->isFocused());
  app.pressKey(Key::kEnter);
  EXPECT_EQ(request(), R"({"opt":"sit","desk":8,"site":-1,"to":2})");
  serve(changeMessage({"a", "b", "e", "d"}, {1, 1, 1, 1}));
  serve(desk_test::watcherStart("27,27,27,27"));
  expectWatchMode(*table);
  EXPECT_EQ(table->watchView->backs(2).size(), static_cast<std::size_t>(scenes::kMaxBacksShown));
  EXPECT_TRUE(table->watchView->backs(2).front()->isVisible());
}

}  // namespace
