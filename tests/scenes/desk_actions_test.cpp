// The player's actions at the table, pressed through the engine's input: ready,
// return with its warning, pass, play with the rule check, and the turn
// countdown with its automatic pass or lead; every request read back by the
// server peer byte for byte.
#include <gtest/gtest.h>

#include "desk_fixture.h"
#include "scenes/hall_scene.h"

namespace desk_test {
namespace {

using TouchType = engine::ui::Widget::TouchEventType;

// The request a manual pass sends: a game request for desk 5, seat 2 (the table opened in SetUp)
// with an empty card string.
constexpr const char* kPass = R"({"opt":"game","desk":5,"site":2,"cards":""})";
// What the countdown sends for a player who let the turn run out.
constexpr const char* kAutoPass = R"({"opt":"game","desk":5,"site":2,"cards":"","auto":1})";
// Sent by the return button outside a game, or by the second press during one.
constexpr const char* kLeave = R"({"opt":"change","type":"leave","desk":5,"site":2})";
// The hall scene sends this query itself on its first step, so it follows every leave.
constexpr const char* kQuery = R"({"opt":"query"})";

class DeskActionsTest : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    // Every expected request below carries desk 5 and site 2, so they must match these two
    // numbers.
    openTable(5, 2);
  }
  // Hand card k of n stands at x = 512 - 9(n - 1) + 18k + 24.5; its uncovered
  // strip begins 49 units left of that.
  void select(int k) {
    const float n = static_cast<float>(table->handCards.size());
    // Worked example: with three cards and k = 1, x = 512 - 18 + 18 + 24.5 - 40 = 496.5. The
    // card's strip begins at 487.5 and the next card's strip begins at 505.5, so the tap hits only
    // card 1.
    const float x = 512 - 9 * (n - 1) + 18 * static_cast<float>(k) + 24.5f - 40;
    // A y of 45 is the resting height of a lowered hand card, as the checks on getPositionY()
    // show.
    app.tap(x, 45);
  }
  // Seat 1 plays `cards`, then it is the player's (seat 2's) turn.
  void myTurnAfter(const std::string& cards, int must = 0) {
    serve(gameMessage(1, "20", 2, cards, 0, must));
  }
  bool lobbyIsRunning() {
    engine::Scene* running = app.director()->getRunningScene();
    // The lobby counts as running only when the running scene has exactly one child and that child
    // is a CHallScene.
    return running != nullptr && running->getChildrenCount() == 1 &&
           dynamic_cast<scenes::CHallScene*>(running->getChildren()[0]) != nullptr;
  }
};

TEST_F(DeskActionsTest, ReadyClearsTheLastGameAndSendsTheRequest) {
  // Three cards are dealt, seat 1 plays two and the turn passes to seat 3, so the ready press has
  // a hand, played cards and a running clock to clear.
  serve({startMessage("8,9,10,"), gameMessage(1, "0", 3, "20,21,", 40)});
  // The scores fill the labels, so their reset to "0" can be seen.
  serve(R"({"opt":"score","p0":"120","p1":"80"})");
  ASSERT_EQ(table->handCards.size(), 3u);
  ASSERT_EQ(seat(1).playedCards.size(), 2u);
  ASSERT_TRUE(seat(3).clockLabel->isVisible());

  // Only a released touch counts.
  table->onReadyTouch(table->readyButton, TouchType::BEGAN);
  // Neither a move nor a cancel may send the request or hide the button.
  table->onReadyTouch(table->readyButton, TouchType::MOVED);
  table->onReadyTouch(table->readyButton, TouchType::CANCELED);
  EXPECT_TRUE(nothingSent());
  EXPECT_TRUE(table->readyButton->isVisible());

  press(table->readyButton);
  EXPECT_EQ(sent(), R"({"opt":"change","type":"ready","desk":5,"site":2})");
  EXPECT_FALSE(table->readyButton->isVisible());
  EXPECT_FALSE(table->readyButton->isEnabled());
  // The old hand is dropped before the next deal arrives.
  EXPECT_TRUE(table->handCards.empty());
  EXPECT_FALSE(table->putButton->isVisible());
  EXPECT_FALSE(table->noputButton->isVisible());
  for (engine::Label* label :
       {table->ownScoreLabel, table->otherScoreLabel, table->tableScoreLabel}) {
    EXPECT_EQ(label->getString(), "0");
  }
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    // After the player's own ready, only seat 2 shows the ready sprite.
    EXPECT_EQ(seat(s).readySprite->isVisible(), s == 2);
    EXPECT_FALSE(seat(s).clockLabel->isVisible());
    EXPECT_FALSE(seat(s).overLabel->isVisible());
    EXPECT_FALSE(seat(s).passLabel->isVisible());
    EXPECT_TRUE(seat(s).playedCards.empty());
  }
  // Searches the whole table node, so a card sprite left outside handCards would also fail the
  // check.
  EXPECT_EQ(engine::findNodes<cards::CardSprite>(table).size(), 0u);
}

TEST_F(DeskActionsTest, ReturnOutsideAGameLeavesAtOnce) {
  press(table->returnButton);
  EXPECT_EQ(sent(), kLeave);
  // The scene change takes effect on the next step, so the lobby is checked only after it.
  app.step();
  EXPECT_TRUE(lobbyIsRunning());
  EXPECT_EQ(sent(), kQuery);  // the new lobby's own query
  EXPECT_TRUE(app.boxes().empty());
}

TEST_F(DeskActionsTest, ReturnDuringAGameWarnsOncePerGame) {
  readyAndDeal("8,9,");
  press(table->returnButton);
  ASSERT_EQ(app.boxes().size(), 1u);
  EXPECT_EQ(app.boxes()[0].text,
            "游戏还未结束，真的要退出吗？再次点击返回按钮将强制退出回到大厅！");
  EXPECT_EQ(app.boxes()[0].title, "提醒");
  // The first press only arms the confirmation; nothing is sent until the second press.
  EXPECT_TRUE(table->model().leaveConfirmed());
  EXPECT_TRUE(nothingSent());

  // The game ends; the next one warns again.
  serve(overMessage({10, -10, 10, -10}));
  // The game-over message clears the armed confirmation, so the next game starts unwarned.
  EXPECT_FALSE(table->model().leaveConfirmed());
  readyAndDeal("10,");
  // Drops the boxes shown so far, so the count below sees only the new warning.
  app.takeBoxes();
  press(table->returnButton);
  EXPECT_EQ(app.takeBoxes().size(), 1u);
  EXPECT_TRUE(nothingSent());
  EXPECT_FALSE(lobbyIsRunning());

  press(table->returnButton);
  EXPECT_EQ(sent(), kLeave);
  app.step();
  EXPECT_TRUE(lobbyIsRunning());
  EXPECT_EQ(sent(), kQuery);
  EXPECT_TRUE(app.boxes().empty());
}

TEST_F(DeskActionsTest, PassWithTheLeadDoesNothing) {
  readyAndDeal("8,9,10,");
  // Seat 1 played nothing and the last flag is set, so the player leads: there is nothing to beat
  // and no pass button.
  serve(gameMessage(1, "20", 2, "", 0, 1));
  ASSERT_TRUE(table->model().lastCards().empty());
  ASSERT_FALSE(table->noputButton->isVisible());
  // Even when called, a pass with nothing to beat sends nothing.
  table->onNoputTouch(table->noputButton, TouchType::ENDED);
  EXPECT_TRUE(nothingSent());
  EXPECT_TRUE(table->putButton->isVisible());
  EXPECT_TRUE(table->putButton->isEnabled());
}

TEST_F(DeskActionsTest, PassWithAPlayToBeatSendsAnEmptyPlay) {
  readyAndDeal("8,9,10,");
  myTurnAfter("20,");
  ASSERT_TRUE(table->noputButton->isVisible());
  ASSERT_TRUE(table->putButton->isVisible());
  press(table->noputButton);
  EXPECT_EQ(sent(), kPass);
  EXPECT_FALSE(table->noputButton->isVisible());
  EXPECT_FALSE(table->putButton->isVisible());
  EXPECT_FALSE(table->noputButton->isEnabled());
  EXPECT_FALSE(table->putButton->isEnabled());
  EXPECT_EQ(handCodes(), (std::vector<int>{8, 9, 10}));
  // The turn stays at seat 2 until the server's next message moves it.
  EXPECT_EQ(table->model().turnSeat(), 2);
}

TEST_F(DeskActionsTest, APlaySendsTheSortedCodesEachFollowedByAComma) {
  readyAndDeal("30,13,12,8,");
  myTurnAfter("8,9,");
  // The hand is laid out in ascending order (8, 12, 13, 30), so index 2 is 13 and index 1 is 12.
  select(2);  // 13
  select(1);  // 12
  press(table->putButton);
  // Although 13 was raised first, the codes go out ascending, each with a trailing comma.
  EXPECT_EQ(sent(), R"({"opt":"game","desk":5,"site":2,"cards":"12,13,"})");
  EXPECT_EQ(table->model().lastCards(), (cards::CardList{12, 13}));
  EXPECT_EQ(handCodes(), (std::vector<int>{8, 30}));
  // The two cards left are laid out again: 512 - 9 + 24.5 = 527.5, then 527.5 + 18 = 545.5.
  EXPECT_EQ(handX(), (std::vector<float>{527.5f, 545.5f}));
  for (const cards::CardSprite* card : table->handCards) EXPECT_FALSE(card->selected);
  EXPECT_FALSE(table->putButton->isVisible());
  EXPECT_FALSE(table->noputButton->isVisible());
  EXPECT_FALSE(table->putButton->isEnabled());
  EXPECT_FALSE(table->noputButton->isEnabled());
  EXPECT_EQ(table->model().turnSeat(), 2);
  EXPECT_TRUE(app.boxes().empty());
}

TEST_F(DeskActionsTest, OfTwoEqualCodesTheLeftmostLeaves) {
  readyAndDeal("12,12,40,");
  myTurnAfter("", 1);
  // Keeps the second sprite to show that, although card 1 was tapped, the first 12 is the one
  // removed.
  cards::CardSprite* second = table->handCards[1];
  select(1);
  press(table->putButton);
  EXPECT_EQ(sent(), R"({"opt":"game","desk":5,"site":2,"cards":"12,"})");
  ASSERT_EQ(table->handCards.size(), 2u);
  EXPECT_EQ(table->handCards[0], second);
  EXPECT_EQ(handCodes(), (std::vector<int>{12, 40}));
}

TEST_F(DeskActionsTest, AnIllegalPlayIsRefusedAndLeftRaised) {
  readyAndDeal("8,13,40,");
  myTurnAfter("", 1);
  // An empty selection is refused with a box too, which is why two boxes are expected.
  press(table->putButton);  // nothing selected
  select(0);
  select(1);  // 8 and 13: two ranks
  press(table->putButton);
  const std::vector<engine::HeadlessApp::Box> shown = app.takeBoxes();
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& box : shown) {
    EXPECT_EQ(box.text, "出牌不符合规则.");
    EXPECT_EQ(box.title, "提示");
  }
  EXPECT_TRUE(nothingSent());
  EXPECT_EQ(handCodes(), (std::vector<int>{8, 13, 40}));
  EXPECT_TRUE(table->handCards[0]->selected);
  EXPECT_TRUE(table->handCards[1]->selected);
  // Refused cards stay raised at 70, above the resting 45.
  EXPECT_EQ(table->handCards[0]->getPositionY(), 70);
  EXPECT_TRUE(table->putButton->isVisible());
  EXPECT_TRUE(table->putButton->isEnabled());
  EXPECT_TRUE(table->model().lastCards().empty());
}

TEST_F(DeskActionsTest, APlayThatDoesNotBeatTheTableIsRefused) {
  readyAndDeal("8,13,40,");
  // A 44 lies on the table, and the single 8 selected below does not beat it.
  myTurnAfter("44,");
  select(0);
  press(table->putButton);
  ASSERT_EQ(app.takeBoxes().size(), 1u);
  EXPECT_TRUE(nothingSent());
  EXPECT_EQ(table->model().lastCards(), (cards::CardList{44}));
}

TEST_F(DeskActionsTest, TheOwnCountdownPassesWhenItRunsOut) {
  readyAndDeal("8,9,10,");
  myTurnAfter("20,");
  // The player's clock starts at 30; each countdowns tick lowers it by one.
  EXPECT_EQ(seat(2).clockLabel->getString(), "30");
  select(1);  // raised, and left for the time to run out
  countdowns(29);
  EXPECT_EQ(seat(2).clockLabel->getString(), "1");
  countdowns(1);
  EXPECT_EQ(seat(2).clockLabel->getString(), "0");
  EXPECT_TRUE(seat(2).clockLabel->isVisible());
  EXPECT_TRUE(nothingSent());

  // Only the tick past zero (the 31st) sends the automatic pass, marked with "auto":1.
  countdowns(1);
  EXPECT_EQ(sent(), kAutoPass);
  EXPECT_EQ(seat(2).clockLabel->getString(), "-1");
  EXPECT_FALSE(seat(2).clockLabel->isVisible());
  EXPECT_FALSE(table->putButton->isVisible());
  EXPECT_FALSE(table->noputButton->isVisible());
  EXPECT_EQ(table->model().turnSeat(), -1);
  EXPECT_EQ(handCodes(), (std::vector<int>{8, 9, 10}));
  EXPECT_FALSE(table->handCards[1]->selected);
  // The raised card is lowered and deselected by the automatic pass.
  EXPECT_EQ(table->handCards[1]->getPositionY(), 45);

  // Once the countdown has stopped, further ticks change nothing.
  countdowns(2);
  EXPECT_TRUE(nothingSent());
  EXPECT_EQ(seat(2).clockLabel->getString(), "-1");
}

TEST_F(DeskActionsTest, TheOwnCountdownLeadsTheLowestCardAlone) {
  // Sorted, the hand is 8, 30, 41; select(1) raises 30, yet the countdown leads the lowest card,
  // 8.
  readyAndDeal("41,30,8,");
  myTurnAfter("", 1);
  select(1);
  countdowns(31);
  // Here the card string carries no trailing comma, unlike the manual play's "12,13,".
  EXPECT_EQ(sent(), R"({"opt":"game","desk":5,"site":2,"cards":"8","auto":1})");
  EXPECT_EQ(handCodes(), (std::vector<int>{30, 41}));
  EXPECT_EQ(handX(), (std::vector<float>{527.5f, 545.5f}));
  for (const cards::CardSprite* card : table->handCards) {
    EXPECT_FALSE(card->selected);
    EXPECT_EQ(card->getPositionY(), 45);
  }
  // The automatic lead does not set lastCards; that is left to the server's next message.
  EXPECT_TRUE(table->model().lastCards().empty());
  EXPECT_EQ(table->model().turnSeat(), -1);
}

TEST_F(DeskActionsTest, TheCountdownLeadsNothingFromAnEmptyHand) {
  readyAndDeal("");
  // A deal with no cards still starts the game.
  ASSERT_TRUE(table->model().playing());
  myTurnAfter("", 1);
  countdowns(31);
  EXPECT_TRUE(nothingSent());
  EXPECT_EQ(table->model().turnSeat(), -1);
  EXPECT_FALSE(seat(2).clockLabel->isVisible());
}

// Seat 1 is to play; its clock is not stopped at zero.
TEST_F(DeskActionsTest, AnotherSeatsClockGoesOnBelowZero) {
  readyAndDeal("8,9,");
  serve(gameMessage(0, "20", 1, "20,"));
  countdowns(32);
  // 30 minus 32 ticks leaves "-2", and no request is made on another seat's behalf.
  EXPECT_EQ(seat(1).clockLabel->getString(), "-2");
  EXPECT_TRUE(seat(1).clockLabel->isVisible());
  EXPECT_EQ(table->model().turnSeat(), 1);
  EXPECT_TRUE(nothingSent());
}

TEST_F(DeskActionsTest, NoCountdownRunsOutsideAGame) {
  // This game message arrives with no game running.
  serve(gameMessage(1, "20", 2, "20,"));
  ASSERT_FALSE(table->model().playing());
  countdowns(3);
  // Outside a game the countdown never ticks, so the clock stays at its starting "30".
  EXPECT_EQ(seat(2).clockLabel->getString(), "30");
}

}  // namespace
}  // namespace desk_test
