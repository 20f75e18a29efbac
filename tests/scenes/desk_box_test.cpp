// The table under its boxes, drawn in the headless window: a refusal, the
// leave question and the result stand over a table that keeps running (its
// countdown, the server's messages, the computer's turns); only input is
// held. Whoever plays for the player's seat, the hand follows the server:
// after every message its size is the seat's count, and play and pass stand
// only on the player's own turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desk_fixture.h"
#include "engine/configuration.h"
#include "engine/message_box.h"
#include "scenes/desk_assist.h"
#include "scenes/hall_scene.h"

namespace desk_test {
namespace {

engine::HeadlessApp::Options windowBoxes() {
  engine::HeadlessApp::Options options;
  options.captureMessageBoxes = false;
  return options;
}

constexpr const char* kLeave = R"({"opt":"change","type":"leave","desk":5,"site":0})";

class DeskBoxTest : public DeskTest {
 protected:
  DeskBoxTest() : DeskTest(windowBoxes()) {}

  void SetUp() override {
    engine::Configuration::getInstance()->setValue(scenes::kAssistKey, engine::Value("1"));
    DeskTest::SetUp();
    openTable(5, 0);
    serve(changeMessage({"me", "east", "north", "west"}, {0, 1, 1, 1}));
    readyAndDeal("8,13,40,44,");
  }

  // Hand card k of n stands at x = 512 - 9(n - 1) + 18k + 24.5; its uncovered
  // strip begins 49 units left of that.
  void select(int k) {
    const float n = static_cast<float>(table->handCards.size());
    const float x = 512 - 9 * (n - 1) + 18 * static_cast<float>(k) + 24.5f - 40;
    app.tap(x, 45);
  }

  // What the player must see after every message: as many cards as the
  // server counts for the seat, and play or pass only on the own turn.
  void expectInStep() {
    const scenes::CDeskModel& model = table->model();
    EXPECT_EQ(std::to_string(table->handCards.size()), model.table().seat(model.site()).countText);
    EXPECT_EQ(model.handCodes().size(), table->handCards.size());
    const bool ownTurn = model.turnSeat() == model.site();
    EXPECT_TRUE(ownTurn || !table->putButton->isVisible());
    EXPECT_TRUE(ownTurn || !table->noputButton->isVisible());
  }
  // Serves the texts one by one, checking the table after each.
  void serveInStep(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      serve(text);
      expectInStep();
    }
  }
  bool anyRaised() const {
    for (const cards::CardSprite* card : table->handCards) {
      if (card->selected || card->getPositionY() != 45) return true;
    }
    return false;
  }
  bool lobbyIsRunning() {
    engine::Scene* running = app.director()->getRunningScene();
    return running != nullptr && running->getChildrenCount() == 1 &&
           dynamic_cast<scenes::CHallScene*>(running->getChildren()[0]) != nullptr;
  }
  scenes::CDeskAssist* assist() {
    const auto found = engine::findNodes<scenes::CDeskAssist>(table);
    return found.empty() ? nullptr : found.front();
  }
};

TEST_F(DeskBoxTest, ARefusalStandsOverATableThatFollowsTheServer) {
  serveInStep({gameMessage(-1, "", 0, "", 0, 1)});
  select(0);
  select(1);  // 8 and 13: two ranks
  press(table->putButton);
  ASSERT_EQ(engine::visibleMessageBoxCount(), 1u);
  EXPECT_EQ(table->model().box().text, "出牌不符合规则.");
  EXPECT_TRUE(nothingSent());

  // The countdown runs and the server is heard; the table takes no input.
  countdowns(5);
  EXPECT_EQ(seat(0).clockLabel->getString(), "25");
  serveInStep({changeMessage({"me", "east(电脑)", "north", "west"}, {0, 0, 0, 0})});
  EXPECT_EQ(seat(1).nameLabel->getString(), "east(电脑)");
  select(2);
  press(table->putButton);
  EXPECT_FALSE(table->handCards[2]->selected);
  EXPECT_TRUE(nothingSent());

  // The server plays the seat's turn when its time is up: its card leaves
  // the hand, nothing stays raised, and the refusal has no reason left.
  serveInStep({gameMessage(0, "3", 1, "8,")});
  EXPECT_EQ(engine::visibleMessageBoxCount(), 0u);
  EXPECT_EQ(handCodes(), (std::vector<int>{13, 40, 44}));
  EXPECT_FALSE(anyRaised());
  EXPECT_FALSE(table->putButton->isVisible());

  // The server's computer takes the seat over and plays before the player.
  serveInStep({changeMessage({"me(电脑)", "east", "north", "west"}, {0, 0, 0, 0}),
               gameMessage(1, "3", 2, "9,"), gameMessage(2, "3", 3, ""),
               gameMessage(3, "3", 0, "")});
  EXPECT_TRUE(table->putButton->isVisible());
  select(0);
  serveInStep({gameMessage(0, "2", 1, "13,"), gameMessage(1, "2", 2, "")});
  EXPECT_EQ(handCodes(), (std::vector<int>{40, 44}));
  EXPECT_FALSE(anyRaised());
  EXPECT_TRUE(nothingSent());
}

TEST_F(DeskBoxTest, TheLeaveQuestionHasTwoAnswersAndTheTableRunsBeneathIt) {
  serveInStep({gameMessage(-1, "", 3, "")});
  press(table->returnButton);
  ASSERT_EQ(engine::visibleMessageBoxCount(), 1u);
  EXPECT_EQ(table->model().box().buttons, (std::vector<std::string>{"确定", "取消"}));

  // A missed turn played by the server while the question stands.
  serveInStep({gameMessage(3, "4", 0, "30,"), gameMessage(0, "3", 1, "40,")});
  EXPECT_EQ(handCodes(), (std::vector<int>{8, 13, 44}));
  ASSERT_EQ(engine::visibleMessageBoxCount(), 1u);

  // 取消: the player stays, and the next press asks again.
  app.pressKey(engine::Key::kEscape);
  EXPECT_EQ(engine::visibleMessageBoxCount(), 0u);
  EXPECT_TRUE(nothingSent());
  app.step();
  EXPECT_FALSE(lobbyIsRunning());
  EXPECT_FALSE(table->model().leaveConfirmed());

  press(table->returnButton);
  ASSERT_EQ(engine::visibleMessageBoxCount(), 1u);
  EXPECT_TRUE(nothingSent());
  // 确定: the seat is given up.
  app.pressKey(engine::Key::kEnter);
  EXPECT_EQ(sent(), kLeave);
  app.step();
  EXPECT_TRUE(lobbyIsRunning());
}

TEST_F(DeskBoxTest, TheComputersTurnsGoOnUnderTheBoxAndARefusedPlayComesBack) {
  ASSERT_NE(assist(), nullptr);
  app.pressKey(engine::Key::kA);
  ASSERT_TRUE(table->model().takeover());
  press(table->returnButton);
  ASSERT_EQ(engine::visibleMessageBoxCount(), 1u);

  // The computer leads for the player under the box.
  serveInStep({gameMessage(-1, "", 0, "", 0, 1)});
  app.advance(1.0);
  std::optional<std::string> request = sent();
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(handCodes().size(), 3u);

  // The server refuses it: the cards are the seat's again.
  serveInStep({gameMessage(-1, "", 0, "", 0, 1)});
  EXPECT_EQ(handCodes(), (std::vector<int>{8, 13, 40, 44}));

  // It plays again; the server's time-out has already played another card
  // for the seat, and refuses the late one.
  app.advance(1.0);
  ASSERT_TRUE(sent().has_value());
  serveInStep({gameMessage(0, "3", 1, "44,"), gameMessage(-1, "", 1, "")});
  EXPECT_EQ(handCodes(), (std::vector<int>{8, 13, 40}));
  EXPECT_FALSE(anyRaised());

  // And an accepted play is the play sent.
  serveInStep(
      {gameMessage(1, "3", 2, ""), gameMessage(2, "3", 3, ""), gameMessage(3, "3", 0, "", 0, 1)});
  app.advance(1.0);
  request = sent();
  ASSERT_TRUE(request.has_value());
  std::optional<protocol::stMsg> play = protocol::decodeMessage(*request);
  ASSERT_TRUE(play.has_value());
  const std::string left = std::to_string(3 - cards::parseCardList(play->cards).size());
  serveInStep({gameMessage(0, left, 1, play->cards)});
  EXPECT_EQ(engine::visibleMessageBoxCount(), 1u);
}

TEST_F(DeskBoxTest, AfterTheResultNothingOfTheLastGameStays) {
  ASSERT_NE(assist(), nullptr);
  serveInStep({gameMessage(-1, "", 1, ""), gameMessage(1, "3", 2, "9,", 5),
               gameMessage(2, "0", 3, "20,", 10)});
  serve(R"({"opt":"score","p0":"30","p1":"20"})");
  app.pressKey(engine::Key::kA);
  ASSERT_TRUE(assist()->takeoverMarker()->isVisible());
  serve(overMessage({10, -10, 10, -10}));
  ASSERT_EQ(engine::visibleMessageBoxCount(), 1u);
  // Under the box: the game's last state, without its turn or the computer.
  EXPECT_FALSE(assist()->takeoverMarker()->isVisible());
  EXPECT_FALSE(assist()->marker()->isVisible());
  EXPECT_EQ(handCodes().size(), 4u);
  // A seat gets ready meanwhile.
  serve(changeMessage({"me", "east", "north", "west"}, {0, 1, 0, 0}));

  app.pressKey(engine::Key::kEnter);
  EXPECT_EQ(engine::visibleMessageBoxCount(), 0u);
  EXPECT_TRUE(table->handCards.empty());
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_TRUE(seat(s).playedCards.empty());
    EXPECT_FALSE(seat(s).overLabel->isVisible());
    EXPECT_FALSE(seat(s).passLabel->isVisible());
    EXPECT_FALSE(seat(s).clockLabel->isVisible());
    EXPECT_EQ(seat(s).countLabel->getString(), "");
    EXPECT_EQ(seat(s).readySprite->isVisible(), s == 1);
  }
  EXPECT_EQ(table->ownScoreLabel->getString(), "0");
  EXPECT_EQ(table->otherScoreLabel->getString(), "0");
  EXPECT_EQ(table->tableScoreLabel->getString(), "0");
  EXPECT_FALSE(assist()->takeoverMarker()->isVisible());
  EXPECT_TRUE(table->readyButton->isVisible());
}

}  // namespace
}  // namespace desk_test
