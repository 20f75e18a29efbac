// The lobby of friends' tables on the headless engine with virtual time,
// talking to a scripted server on 127.0.0.1: the greeting and a server that
// does not answer it, the code typed, pasted and joined, the table list and
// its refreshing, refusals, and a code given at start-up.
#include "friends_lobby_fixture.h"

#include <optional>
#include <string>

#include "scenes/desk_scene.h"
#include "scenes/friends_table.h"
#include "texts/catalogue.h"

namespace {

using namespace friends_lobby_test;

// The lobby sends the query and then the hello before hearing anything; the friends part is built
// only once the hello reply arrives, and that reply is at once followed by a request for the table
// list.
TEST_F(FriendsLobbyTest, GreetsAfterTheQueryAndShowsFriendsTablesWhenAnswered) {
  openLobby();
  EXPECT_EQ(peer.readFrame(), kQuery);
  EXPECT_EQ(peer.readFrame(), kHello);
  EXPECT_EQ(lobby->friends, nullptr);
  // A reply to the query alone does not build the friends part; only the hello reply below does.
  serve(kQueryReply);
  serve(kHelloReply);
  ASSERT_NE(lobby->friends, nullptr);
  EXPECT_EQ(peer.readFrame(), kTables);
  EXPECT_TRUE(lobby->friends->openButton->isVisibleOnScreen());
  EXPECT_TRUE(lobby->friends->codeField->isVisibleOnScreen());
  // Quick join stays where it was.
  EXPECT_EQ(lobby->quickJoinButton->getPosition(), engine::Vec2(512, 384));
  // The greeting's state lives outside the lobby, which is why SetUp forgets it before each test.
  EXPECT_TRUE(scenes::friendsGreeting().answered);

  // The open button asks for a table of one's own.
  app.tap(lobby->friends->openButton->getPositionX(), lobby->friends->openButton->getPositionY());
  EXPECT_EQ(peer.readFrame(), R"({"opt":"open"})");
}

TEST_F(FriendsLobbyTest, AServerThatDoesNotAnswerKeepsTheBaseLobby) {
  openLobby();
  EXPECT_EQ(peer.readFrame(), kQuery);
  EXPECT_EQ(peer.readFrame(), kHello);
  serve(kQueryReply);
  // Twelve virtual seconds pass with no hello reply; the query reply still fills the online label
  // from its "online" field of 5.
  app.advance(12);
  EXPECT_EQ(lobby->friends, nullptr);
  EXPECT_EQ(lobby->onlineLabel->getString(), "online:5");
  // Only the periodic query: no list, no second greeting.
  EXPECT_EQ(peer.readFrame(), kQuery);
  // Anything else sent within the 50 ms read would fail here, so the fall-back lobby neither asks
  // for tables nor greets again.
  EXPECT_TRUE(nothingSent());
}

TEST_F(FriendsLobbyTest, AssistOffKeepsTodaysLobbyAndSaysNoHello) {
  // SetUp sets "assist" to "1" for every test; turning it to "0" here, before the lobby opens,
  // leaves the greeting unsaid.
  engine::Configuration::getInstance()->setValue("assist", engine::Value("0"));
  openLobby();
  EXPECT_EQ(peer.readFrame(), kQuery);
  EXPECT_TRUE(nothingSent());
  EXPECT_FALSE(scenes::friendsGreeting().said);
}

TEST_F(FriendsLobbyTest, ACodeTypedByKeyboardJoinsItsTable) {
  openGreetedLobby();
  scenes::CFriendsLobby* friends = lobby->friends;
  ASSERT_TRUE(tabTo(friends->codeField));
  // Case, hyphens and characters outside the alphabet are not kept.
  type("k7m-");
  type("2q0");
  type("x");
  EXPECT_EQ(friends->codeField->getString(), "K7M2QX");
  type("Z");  // six at most
  EXPECT_EQ(friends->codeField->getString(), "K7M2QX");
  // Backspace drops the sixth character, X, so the typed y takes its place and gives K7M2QY.
  app.pressKey(Key::kBackspace);
  type("y");
  EXPECT_EQ(friends->codeField->getString(), "K7M2QY");
  app.pressKey(Key::kEnter);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"join","code":"K7M2QY"})");

  // The join button with the keyboard too.
  ASSERT_TRUE(tabTo(friends->joinButton));
  app.pressKey(Key::kSpace);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"join","code":"K7M2QY"})");
}

TEST_F(FriendsLobbyTest, ACodePastedFromTheClipboardJoins) {
  openGreetedLobby();
  // The pasted text holds a leading space, a hyphen and a newline, all dropped, and its lower case
  // is raised, exactly as for typed text.
  app.platform().setClipboardText(" k7m-2qx\n");
  app.tap(lobby->friends->codeField->getPositionX(), lobby->friends->codeField->getPositionY());
  ASSERT_TRUE(lobby->friends->codeField->isFocused());
  app.pressKey(Key::kPaste);
  EXPECT_EQ(lobby->friends->codeField->getString(), "K7M2QX");
  app.tap(lobby->friends->joinButton->getPositionX(), lobby->friends->joinButton->getPositionY());
  EXPECT_EQ(peer.readFrame(), R"({"opt":"join","code":"K7M2QX"})");
}

TEST_F(FriendsLobbyTest, AShortCodeIsNotSentAndSaysWhy) {
  openGreetedLobby();
  ASSERT_TRUE(tabTo(lobby->friends->codeField));
  type("K7M");
  // With only three characters, Enter sends nothing and the notice says why instead.
  app.pressKey(Key::kEnter);
  EXPECT_TRUE(nothingSent());
  EXPECT_TRUE(lobby->friends->noticeLabel->isVisible());
  EXPECT_EQ(lobby->friends->noticeLabel->getString(), "代码是6个字母或数字");
}

TEST_F(FriendsLobbyTest, RefusalsAreShownInWordsForAWhile) {
  openGreetedLobby();
  const std::pair<const char*, const char*> cases[] = {
      {"code", "没有这个代码的桌子"},
      {"guesses", "输错代码太多，请稍后再试"},
      {"full", "这一桌已经满了"},
      {"somethingnew", "请求被拒绝"},
  };
  // Each known "why" has its own words; an unknown one such as "somethingnew" falls back to the
  // general refusal text. The notice is hidden once kNoticeSeconds have run past the last refusal.
  for (const auto& [why, text] : cases) {
    SCOPED_TRACE(why);
    serve(std::string(R"({"opt":"refused","what":"join","why":")") + why + R"("})");
    EXPECT_TRUE(lobby->friends->noticeLabel->isVisible());
    EXPECT_EQ(lobby->friends->noticeLabel->getString(), text);
  }
  app.advance(scenes::kNoticeSeconds + 0.2);
  EXPECT_FALSE(lobby->friends->noticeLabel->isVisible());
}

TEST_F(FriendsLobbyTest, TheListShowsTheTablesAndAClickOrAKeyJoinsOne) {
  openGreetedLobby();
  // Only two tables are listed, so the third row and its action stay hidden. An empty name is
  // shown as a free seat, and a "bot" of "hard" as a hard computer. The playing table also shows
  // its watchers, and its join is greyed.
  serve(R"({"opt":"tables","list":[)"
        R"({"desk":"3","playing":"0","watchers":"0","seats":[{"name":"ann","bot":""},)"
        R"({"name":"","bot":""},{"name":"Bot1","bot":"hard"},{"name":"","bot":""}]},)"
        R"({"desk":"8","playing":"1","watchers":"2","seats":[{"name":"a","bot":""},)"
        R"({"name":"b","bot":""},{"name":"c","bot":""},{"name":"d","bot":""}]}]})");
  scenes::CFriendsLobby* friends = lobby->friends;
  const auto& first = friends->rows[0];
  EXPECT_EQ(first.text->getString(), "3号桌  [ann] [空位] [电脑·困难] [空位]");
  EXPECT_TRUE(first.actions[0]->isVisible() && first.actions[0]->isEnabled());
  EXPECT_EQ(friends->rows[1].text->getString(), "8号桌  [a] [b] [c] [d]  游戏中  观战 2");
  EXPECT_FALSE(friends->rows[1].actions[0]->isEnabled());
  EXPECT_FALSE(friends->rows[2].text->isVisible());
  EXPECT_FALSE(friends->rows[2].actions[0]->isVisible());

  // A row's join names the table by its desk number, not by a code.
  app.tap(first.actions[0]->getPositionX(), first.actions[0]->getPositionY());
  EXPECT_EQ(peer.readFrame(), R"({"opt":"join","desk":3})");
  // The keyboard passes over the greyed controls (the waiting table's 观战,
  // the playing table's 加入).
  ASSERT_TRUE(tabTo(first.actions[0]));
  // From the first row's join, one Tab is expected to land on the playing table's watch action and
  // the next on quick join; two Up presses then bring the focus back to the first join.
  app.pressKey(Key::kTab);
  EXPECT_TRUE(friends->rows[1].actions[1]->isFocused());
  app.pressKey(Key::kTab);
  EXPECT_TRUE(lobby->quickJoinButton->isFocused());
  app.pressKey(Key::kUp);
  app.pressKey(Key::kUp);
  app.pressKey(Key::kEnter);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"join","desk":3})");
}

TEST_F(FriendsLobbyTest, TheListIsAskedForAgainEveryFiveSeconds) {
  openGreetedLobby();
  // Just short of kTableListEvery nothing is sent; crossing it brings exactly one tables request.
  app.advance(scenes::kTableListEvery - 0.3);
  EXPECT_TRUE(nothingSent());
  app.advance(0.4);
  EXPECT_EQ(peer.readFrame(), kTables);
  // The next five seconds hold one more asking, besides the online query.
  app.advance(scenes::kTableListEvery + 0.3);
  // Frames are read until none arrives within 100 ms; each one is either the tables request, which
  // is counted, or the online query.
  int tables = 0;
  while (std::optional<std::string> sent = peer.readFrame(100ms)) {
    if (*sent == kTables)
      ++tables;
    else
      EXPECT_EQ(*sent, kQuery);
  }
  EXPECT_EQ(tables, 1);
}

TEST_F(FriendsLobbyTest, AGrantOpensAFriendsTable) {
  openGreetedLobby();
  serve(
      R"({"opt":"add","desk":"7","site":"1","name":"bo","token":"0123456789abcdef0123456789abcdef"})");
  // The grant's "site" becomes the desk's seat; a step is run so the desk scene has replaced the
  // lobby before it is looked up.
  app.step();
  auto* desk =
      dynamic_cast<scenes::CDeskScene*>(app.director()->getRunningScene()->getChildren().front());
  ASSERT_NE(desk, nullptr);
  EXPECT_NE(desk->friends(), nullptr);
  EXPECT_EQ(desk->model().site(), 1);
}

TEST_F(FriendsLobbyTest, ACodeFromTheCommandLineJoinsOnceGreeted) {
  // The code given at creation is not sent at once: the join by code comes only after the hello
  // reply and its tables request.
  openLobby("K7M2QX");
  EXPECT_EQ(peer.readFrame(), kQuery);
  EXPECT_EQ(peer.readFrame(), kHello);
  EXPECT_EQ(peer.readFrame(), kQuery);
  serve(kQueryReply);
  serve(kHelloReply);
  EXPECT_EQ(peer.readFrame(), kTables);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"join","code":"K7M2QX"})");
  serve(kQueryReply);
  EXPECT_TRUE(app.boxes().empty());
}

TEST_F(FriendsLobbyTest, ACodeFromTheCommandLineAtAServerWithoutFriendsTablesSaysSo) {
  openLobby("K7M2QX");
  EXPECT_EQ(peer.readFrame(), kQuery);
  EXPECT_EQ(peer.readFrame(), kHello);
  EXPECT_EQ(peer.readFrame(), kQuery);
  // Without a hello reply, the first query reply shows no box and the second shows the one about
  // no friends' tables; a third adds no further box.
  serve(kQueryReply);
  EXPECT_TRUE(app.boxes().empty());
  serve(kQueryReply);
  ASSERT_EQ(app.boxes().size(), 1u);
  EXPECT_EQ(app.boxes()[0].text, texts::text(texts::TextId::kNoFriendsTables));
  EXPECT_EQ(lobby->friends, nullptr);
  serve(kQueryReply);
  EXPECT_EQ(app.boxes().size(), 1u);
}

}  // namespace
