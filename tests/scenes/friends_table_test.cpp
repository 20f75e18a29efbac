// A friends' table before and during a game, on the headless engine with
// virtual time, talking to a scripted server on 127.0.0.1: the seats'
// controls and the requests they send, the host's controls, the code and its
// copy, a seat move, quick phrases with their limit and mute, and refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/sprite_frames.h"
#include "engine/configuration.h"
#include "engine/headless.h"
#include "net/message_queue.h"
#include "scenes/desk_scene.h"
#include "scenes/friends_greeting.h"
#include "scenes/friends_table.h"
#include "test_support/client_config.h"
#include "test_support/server_peer.h"
#include "texts/catalogue.h"

namespace {

using engine::Key;
using namespace std::chrono_literals;

// Builds a "change" message that lists the four seats in seat order, each marked not ready; an
// empty name stands for an empty seat. For example, {"ann", "", "Bot2(电脑)", ""} yields four
// entries, with ann at seat 0 and a computer player at seat 2.
std::string changeMessage(const std::array<std::string, 4>& names) {
  std::string text = R"({"opt":"change","info":[)";
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += ",";
    text += R"({"name":")" + names[static_cast<std::size_t>(i)] + R"(","ready":"0"})";
  }
  return text + "]}";
}

// Builds the private table state for desk 7, with every value sent as a string. `host` is the
// host's seat number and `bots` holds the four seats' computer levels separated by commas, so
// ",,hard," puts a hard computer player at seat 2 only.
std::string tableMessage(int host, const std::string& bots, const std::string& code = "K7M2QX",
                         bool watch = false) {
  return R"({"opt":"table","desk":"7","private":"1","code":")" + code + R"(","host":")" +
         std::to_string(host) + R"(","bots":")" + bots + R"(","watch":")" + (watch ? "1" : "0") +
         R"(","watchers":"0"})";
}

class FriendsTableTest : public testing::Test {
 protected:
  // The peer must be listening before the client is pointed at it, and it can only accept once the
  // queue has connected. The desk is told it is desk 7, seat 0, player "ann", which is why every
  // request below carries "desk":7,"site":0. The friends part exists only after enableFriends and
  // runLayer.
  void SetUp() override {
    ASSERT_TRUE(peer.listening());
    test_support::configureClient(peer);
    engine::Configuration::getInstance()->setValue("assist", engine::Value("1"));
    ASSERT_TRUE(net::CMessageQueue::getInstance()->connect());
    ASSERT_TRUE(peer.accept());
    // An empty string from registerSpriteFrames means every frame was registered.
    ASSERT_EQ(app::registerSpriteFrames(), "");
    scenes::forgetGreeting();
    scenes::friendsGreeting() = {true, true, 12};
    desk = scenes::CDeskScene::create(scenes::serverLink());
    ASSERT_NE(desk, nullptr);
    desk->setDeskInfo(7, 0, "ann");
    desk->enableFriends();
    app.runLayer(desk);
    friends = desk->friends();
    ASSERT_NE(friends, nullptr);
  }
  void TearDown() override { net::CMessageQueue::getInstance()->disconnect(); }

  // Waits up to 1000 × 5 ms of real time for the receive thread to queue the frame. It then lets
  // 0.1 s of virtual time pass and checks that the scene has taken exactly that one message. An
  // ASSERT here ends only this helper, not the calling test.
  void serve(const std::string& text) {
    ASSERT_TRUE(peer.sendFrame(text));
    for (int i = 0; i < 1000 && net::CMessageQueue::getInstance()->size() == 0; ++i) {
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(net::CMessageQueue::getInstance()->size(), 1u);
    app.advance(0.1);
    ASSERT_EQ(net::CMessageQueue::getInstance()->size(), 0u);
  }
  // True when not even one byte arrives within 50 ms; a request sent by a tap or key is expected
  // within that time.
  bool nothingSent() { return !peer.readRaw(1, 50ms).has_value(); }
  void tap(engine::ui::Widget* control) {
    // Taps land at the control's position, so a hidden control would silently miss; the widget
    // tree is printed when it does.
    ASSERT_TRUE(control->isVisibleOnScreen()) << engine::dumpTree(desk);
    app.tap(control->getPositionX(), control->getPositionY());
  }
  // The host of a private table at seat 0, seat 2 a computer player, 1 and 3 empty.
  void hostAWaitingTable() {
    serve(changeMessage({"ann", "", "Bot2(电脑)", ""}));
    serve(tableMessage(0, ",,hard,"));
  }

  engine::HeadlessApp app;
  test_support::ServerPeer peer;
  scenes::CDeskScene* desk = nullptr;
  scenes::CFriendsTable* friends = nullptr;
};

// Seats 1 and 3 start empty and seat 2 holds a hard computer player, so each kind of seat control
// can be checked.
TEST_F(FriendsTableTest, TheHostsControlsSendTheirRequests) {
  hostAWaitingTable();
  ASSERT_TRUE(friends->isHost());
  const auto& seats = friends->seatControls;
  // Empty seats: sit or a computer player; the computer player's seat: out.
  for (int seat : {1, 3}) {
    SCOPED_TRACE(seat);
    EXPECT_TRUE(seats[seat].sit->isVisible());
    EXPECT_TRUE(seats[seat].bot->isVisible());
    EXPECT_FALSE(seats[seat].unbot->isVisible());
  }
  EXPECT_FALSE(seats[2].sit->isVisible());
  EXPECT_TRUE(seats[2].unbot->isVisible());
  EXPECT_FALSE(seats[0].sit->isVisible());  // the player's own
  EXPECT_TRUE(friends->startButton->isVisible());
  // Start stays disabled while any seat is empty.
  EXPECT_FALSE(friends->startButton->isEnabled());  // seats are empty

  // The computer level starts at "hard". One press of the level button turns it to "expert", and
  // the next bot request carries that level.
  tap(seats[1].bot);
  EXPECT_EQ(peer.readFrame(),
            R"({"opt":"host","desk":7,"site":0,"do":"bot","to":1,"level":"hard"})");
  tap(friends->levelButton);
  EXPECT_EQ(friends->levelButton->getTitle(), "电脑难度：专家");
  tap(seats[3].bot);
  EXPECT_EQ(peer.readFrame(),
            R"({"opt":"host","desk":7,"site":0,"do":"bot","to":3,"level":"expert"})");
  tap(seats[2].unbot);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"host","desk":7,"site":0,"do":"unbot","to":2})");
  // The host's sit request still names the host's current seat, 0, as "site".
  tap(seats[1].sit);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"sit","desk":7,"site":0,"to":1})");

  // Start becomes enabled once the server reports all four seats filled, not when the requests are
  // sent.
  serve(changeMessage({"ann", "Bot1(电脑)", "Bot2(电脑)", "Bot3(电脑)"}));
  serve(tableMessage(0, ",expert,hard,expert"));
  EXPECT_TRUE(friends->startButton->isEnabled());
  EXPECT_FALSE(seats[1].sit->isVisible());
  tap(friends->startButton);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"host","desk":7,"site":0,"do":"start"})");

  // Once the game runs the seats' controls go.
  serve(R"({"opt":"start","cards":"1,2,3,"})");
  EXPECT_FALSE(friends->startButton->isVisible());
  // The host never pressed ready: the deal takes the button away all the same.
  EXPECT_FALSE(desk->readyButton->isVisible());
  EXPECT_FALSE(seats[1].unbot->isVisible());
  EXPECT_FALSE(friends->levelButton->isVisible());
}

TEST_F(FriendsTableTest, APlayerWhoIsNotHostMaySitButNotHost) {
  serve(changeMessage({"ann", "bo", "", ""}));
  // Seat 1 ("bo") hosts, so ann at seat 0 gets the sit controls but none of the host's.
  serve(tableMessage(1, ""));
  EXPECT_FALSE(friends->isHost());
  const auto& seats = friends->seatControls;
  EXPECT_TRUE(seats[2].sit->isVisible());
  EXPECT_FALSE(seats[2].bot->isVisible());
  EXPECT_FALSE(friends->startButton->isVisible());
  EXPECT_FALSE(friends->levelButton->isVisible());
  EXPECT_FALSE(friends->watchersButton->isVisible());
  tap(seats[3].sit);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"sit","desk":7,"site":0,"to":3})");
}

TEST_F(FriendsTableTest, ASeatMoveTakesTheNewSeatAndItsToken) {
  serve(changeMessage({"ann", "bo", "", ""}));
  serve(tableMessage(1, ""));
  // The "add" message moves ann to seat 2 with a new token. The following "change" confirms the
  // new layout.
  serve(
      R"({"opt":"add","desk":"7","site":"2","name":"ann","token":"0123456789abcdef0123456789abcdef"})");
  serve(changeMessage({"", "bo", "ann", ""}));
  EXPECT_EQ(desk->model().site(), 2);
  EXPECT_EQ(desk->rejoin().token(), "0123456789abcdef0123456789abcdef");
  // Drawn at the bottom now, and seat 0 is offered instead.
  EXPECT_EQ(desk->seatRecord(2), desk->seats[0].get());
  EXPECT_TRUE(friends->seatControls[0].sit->isVisible());
  EXPECT_FALSE(friends->seatControls[2].sit->isVisible());
  tap(friends->seatControls[0].sit);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"sit","desk":7,"site":2,"to":0})");
}

TEST_F(FriendsTableTest, TheCodeIsShownAndCopied) {
  hostAWaitingTable();
  EXPECT_EQ(friends->codeLabel->getString(), "代码 K7M2QX");
  tap(friends->copyButton);
  EXPECT_EQ(app.platform().clipboardText(), "K7M2QX");
  EXPECT_EQ(friends->noticeLabel->getString(), texts::text(texts::TextId::kCodeCopied));
  // A public table has no code to copy.
  serve(R"({"opt":"table","desk":"7","private":"0","code":"","host":"-1","bots":""})");
  EXPECT_FALSE(friends->copyButton->isVisible());
  EXPECT_EQ(friends->codeLabel->getString(), "");
}

TEST_F(FriendsTableTest, TheHostAdmitsWatchersOrNotAsTheServerSays) {
  hostAWaitingTable();
  EXPECT_FALSE(friends->admitsWatchers());
  EXPECT_EQ(friends->watchersButton->getTitle(), "允许观战：否");
  // The request asks for the opposite of the current server state, "on":1, but the title waits for
  // the next table message to change.
  tap(friends->watchersButton);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"host","desk":7,"site":0,"do":"watchers","on":1})");
  // The button says what the server says, not what was pressed.
  EXPECT_EQ(friends->watchersButton->getTitle(), "允许观战：否");
  serve(tableMessage(0, ",,hard,", "K7M2QX", true));
  EXPECT_TRUE(friends->admitsWatchers());
  EXPECT_EQ(friends->watchersButton->getTitle(), "允许观战：是");
  // During a game too.
  serve(R"({"opt":"start","cards":"1,2,3,"})");
  ASSERT_TRUE(friends->watchersButton->isVisible());
  tap(friends->watchersButton);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"host","desk":7,"site":0,"do":"watchers","on":0})");
}

TEST_F(FriendsTableTest, APhraseIsSentByNumberAtMostOnceInThreeSeconds) {
  hostAWaitingTable();
  tap(friends->phraseButton);
  ASSERT_TRUE(friends->phraseMenu[3]->isVisible());
  tap(friends->phraseMenu[3]);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"say","desk":7,"site":0,"phrase":3})");
  EXPECT_FALSE(friends->phraseButton->isEnabled());
  EXPECT_FALSE(friends->phraseMenu[3]->isVisible());
  // A phrase asked for during the cooldown is dropped, not queued.
  friends->say(4);
  EXPECT_TRUE(nothingSent());
  // The cooldown ends somewhere between kPhraseEverySeconds − 0.3 and + 0.1 seconds.
  app.advance(scenes::kPhraseEverySeconds - 0.3);
  EXPECT_FALSE(friends->phraseButton->isEnabled());
  app.advance(0.4);
  EXPECT_TRUE(friends->phraseButton->isEnabled());
  friends->say(4);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"say","desk":7,"site":0,"phrase":4})");
}

TEST_F(FriendsTableTest, PhrasesShowBesideTheSenderForAFewSecondsUnlessMuted) {
  hostAWaitingTable();
  // Phrase 1 from seat 2 appears in seat 2's label as the catalogue text.
  serve(R"({"opt":"say","site":"2","phrase":"1"})");
  engine::Label* shown = friends->seatControls[2].phrase;
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->getString(), "打得好！");
  EXPECT_EQ(shown->getPosition(), engine::Vec2(312, 680));  // beside the top seat
  app.advance(scenes::kPhraseSeconds);
  EXPECT_FALSE(shown->isVisible());

  // Out of range or from no seat: nothing.
  serve(R"({"opt":"say","site":"2","phrase":"12"})");
  serve(R"({"opt":"say","site":"4","phrase":"1"})");
  EXPECT_FALSE(shown->isVisible());

  tap(friends->muteButton);
  EXPECT_TRUE(friends->muted());
  EXPECT_EQ(friends->muteButton->getTitle(), "显示快捷语");
  serve(R"({"opt":"say","site":"2","phrase":"1"})");
  EXPECT_FALSE(shown->isVisible());
  tap(friends->muteButton);
  // Unmuting restores display, and phrase 0 is a valid phrase.
  serve(R"({"opt":"say","site":"1","phrase":"0"})");
  EXPECT_TRUE(friends->seatControls[1].phrase->isVisible());
}

TEST_F(FriendsTableTest, RefusalsAreShownInWords) {
  hostAWaitingTable();
  // Each refusal reason maps to its own text. Each new refusal replaces the notice before the
  // previous one times out.
  const std::pair<const char*, const char*> cases[] = {
      {"taken", "这个座位已经有人了"},   {"empty", "还有空座位"},
      {"unready", "还有玩家没有准备"},   {"host", "只有桌主可以这样做"},
      {"often", "太频繁了，请稍后再试"},
  };
  for (const auto& [why, text] : cases) {
    SCOPED_TRACE(why);
    serve(std::string(R"({"opt":"refused","what":"host","why":")") + why + R"("})");
    EXPECT_TRUE(friends->noticeLabel->isVisible());
    EXPECT_EQ(friends->noticeLabel->getString(), text);
  }
  // The notice hides once kTableNoticeSeconds have passed; the extra 0.2 s covers the tick step.
  app.advance(scenes::kTableNoticeSeconds + 0.2);
  EXPECT_FALSE(friends->noticeLabel->isVisible());
}

TEST_F(FriendsTableTest, EveryControlIsReachedByKeyboard) {
  hostAWaitingTable();
  // Without a focus Enter stays the table's own key: nothing is sent.
  app.pressKey(Key::kEnter);
  EXPECT_TRUE(nothingSent());
  // The first Tab focuses the first visible control, seat 1's sit. Enter and Space both activate
  // the focused control.
  app.pressKey(Key::kTab);
  ASSERT_TRUE(friends->seatControls[1].sit->isFocused());
  app.pressKey(Key::kEnter);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"sit","desk":7,"site":0,"to":1})");
  app.pressKey(Key::kTab);
  ASSERT_TRUE(friends->seatControls[1].bot->isFocused());
  app.pressKey(Key::kSpace);
  EXPECT_EQ(peer.readFrame(),
            R"({"opt":"host","desk":7,"site":0,"do":"bot","to":1,"level":"hard"})");
  // Tabbing is capped at 20 presses so the test fails instead of looping if the phrase button is
  // never reached.
  for (int i = 0; i < 20 && !friends->phraseButton->isFocused(); ++i) app.pressKey(Key::kTab);
  ASSERT_TRUE(friends->phraseButton->isFocused());
  app.pressKey(Key::kEnter);
  // Enter opens the phrase menu, and two more Tabs land on phrase 0.
  app.pressKey(Key::kTab);
  app.pressKey(Key::kTab);
  ASSERT_TRUE(friends->phraseMenu[0]->isFocused());
  app.pressKey(Key::kEnter);
  EXPECT_EQ(peer.readFrame(), R"({"opt":"say","desk":7,"site":0,"phrase":0})");
  // Escape clears the keyboard focus.
  app.pressKey(Key::kEscape);
  EXPECT_EQ(friends->keyboardFocus().focused(), nullptr);
}

}  // namespace
