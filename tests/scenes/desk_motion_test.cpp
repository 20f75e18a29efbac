// The cards' motions on the headless table with virtual time: the deal, a
// play, a taken round and a bomb each end within a quarter second where the
// table draws them without motion, a new play ends the motion before it at
// once, and with the help or the motion switched off nothing moves and the
// frames are those of the table without motion.
#include <gtest/gtest.h>

#include "desk_fixture.h"
#include "engine/configuration.h"
#include "scenes/desk_assist.h"

namespace desk_test {
namespace {

constexpr double kQuarterSecond = 0.25;
// Delivery steps: a message is taken at most this long before it is seen.
constexpr double kDeliveryStep = 0.005;

std::string dealText() {
  std::string hand;
  for (int i = 0; i < 27; ++i) hand += std::to_string((i * 7) % 54) + ",";
  return hand;
}

// A game's first messages: the deal, plays (a bomb among them), passes, a
// round taken and the next lead, the scores.
const std::vector<std::string>& gameTexts() {
  static const std::vector<std::string> texts = {
      startMessage(dealText()),
      gameMessage(-1, "27", 1, "", 0, 1),
      gameMessage(1, "24", 2, "20,21,22,", 10),
      gameMessage(2, "23", 3, "32,33,34,35,", 20),
      gameMessage(3, "27", 0, "", 20),
      gameMessage(0, "27", 1, "", 20),
      gameMessage(1, "24", 2, "", 20, 1),
      gameMessage(2, "22", 3, "9,", 0),
      R"({"opt":"score","p0":"20","p1":"0"})",
  };
  return texts;
}

class DeskMotionTest : public DeskTest {
 protected:
  void TearDown() override {
    setMotion("1", "0");
    DeskTest::TearDown();
  }
  void setMotion(const std::string& assist, const std::string& motion) {
    auto* config = engine::Configuration::getInstance();
    config->setValue(scenes::kAssistKey, engine::Value(assist));
    config->setValue(scenes::kMotionKey, engine::Value(motion));
  }
  void sitDown(const std::string& assist, const std::string& motion) {
    setMotion(assist, motion);
    openTable(4, 0);
    serve(changeMessage({"me", "east", "north", "west"}, {0, 1, 1, 1}));
    press(table->readyButton);
    ASSERT_TRUE(sent().has_value());
  }
  // The message is taken by the table's tick; the test looks right after.
  void deliver(const std::string& text) {
    ASSERT_TRUE(script.serve(text)) << text;
    for (int guard = 0; !script.records.empty() && guard < 100; ++guard) {
      app.advance(kDeliveryStep);
    }
    ASSERT_TRUE(script.records.empty());
  }
  scenes::CDeskAssist* assist() {
    std::vector<scenes::CDeskAssist*> found = engine::findNodes<scenes::CDeskAssist>(table);
    return found.empty() ? nullptr : found[0];
  }
  bool moving() {
    scenes::CDeskAssist* help = assist();
    return help != nullptr && help->moving();
  }
  // Every card sprite and coloured plate of the table, where it stands.
  std::string cardsAndPlates() {
    std::string text;
    for (engine::Node* node : engine::allNodes(table)) {
      if (dynamic_cast<cards::CardSprite*>(node) == nullptr &&
          dynamic_cast<engine::LayerColor*>(node) == nullptr) {
        continue;
      }
      const engine::Vec2 at = node->getPosition();
      text += std::to_string(at.x) + "," + std::to_string(at.y) + " x" +
              std::to_string(node->getScale()) + " a" + std::to_string(node->getOpacity()) +
              (node->isVisible() ? "" : " hidden") + "\n";
    }
    return text;
  }
  std::vector<engine::Color4B> frame() {
    app.director()->drawScene();
    std::vector<engine::Color4B> pixels;
    pixels.reserve(1024 * 768);
    for (int y = 0; y < 768; ++y) {
      for (int x = 0; x < 1024; ++x) pixels.push_back(app.platform().pixelAt(x, y));
    }
    return pixels;
  }
  // The table after each message of the game, once a quarter second has
  // passed since the message.
  std::vector<std::string> settledAfterEach() {
    std::vector<std::string> states;
    for (const std::string& text : gameTexts()) {
      deliver(text);
      app.advance(kQuarterSecond);
      states.push_back(cardsAndPlates());
    }
    return states;
  }
};

TEST_F(DeskMotionTest, EachMotionEndsWithinAQuarterSecondWhereTheTableWithoutMotionDrawsIt) {
  sitDown("1", "0");
  const std::vector<std::string> still = settledAfterEach();

  sitDown("1", "1");
  std::size_t moved = 0;
  for (std::size_t k = 0; k < gameTexts().size(); ++k) {
    SCOPED_TRACE(gameTexts()[k]);
    deliver(gameTexts()[k]);
    if (moving()) ++moved;
    app.advance(kQuarterSecond - kDeliveryStep);
    EXPECT_FALSE(moving());
    EXPECT_EQ(cardsAndPlates(), still[k]);
    app.advance(kDeliveryStep);
  }
  // The deal, three plays (one a bomb) and the round taken.
  EXPECT_EQ(moved, 5u);
}

TEST_F(DeskMotionTest, TheDealAndAPlayAreOnTheirWayRightAfterTheMessage) {
  sitDown("1", "1");
  deliver(gameTexts()[0]);
  ASSERT_TRUE(moving());
  const std::vector<float> dealing = handX();
  app.advance(kQuarterSecond);
  EXPECT_NE(handX(), dealing);

  deliver(gameTexts()[1]);
  deliver(gameTexts()[2]);
  ASSERT_TRUE(moving());
  const std::vector<cards::CardSprite*>& played = seat(1).playedCards;
  ASSERT_EQ(played.size(), 3u);
  EXPECT_LT(played[0]->getScale(), 1.0f);
  const float landing = played[0]->getPositionX();
  app.advance(kQuarterSecond);
  EXPECT_EQ(played[0]->getScale(), 1.0f);
  EXPECT_NE(played[0]->getPositionX(), landing);
}

TEST_F(DeskMotionTest, ANewMessageEndsTheMotionBeforeItAtOnce) {
  sitDown("1", "0");
  deliver(gameTexts()[0]);
  const std::vector<float> dealt = handX();
  for (std::size_t k = 1; k < 3; ++k) deliver(gameTexts()[k]);
  std::vector<engine::Vec2> landed;
  for (cards::CardSprite* card : seat(1).playedCards) landed.push_back(card->getPosition());

  sitDown("1", "1");
  deliver(gameTexts()[0]);
  ASSERT_TRUE(moving());
  // The turn that follows the deal moves nothing, and lays the hand out at once.
  deliver(gameTexts()[1]);
  EXPECT_FALSE(moving());
  EXPECT_EQ(handX(), dealt);

  deliver(gameTexts()[2]);
  ASSERT_TRUE(moving());
  // The bomb, delivered at once, leaves seat 1's play where it lands.
  deliver(gameTexts()[3]);
  EXPECT_TRUE(moving());
  const std::vector<cards::CardSprite*>& first = seat(1).playedCards;
  ASSERT_EQ(first.size(), landed.size());
  for (std::size_t k = 0; k < landed.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(first[k]->getPosition(), landed[k]);
    EXPECT_EQ(first[k]->getScale(), 1.0f);
  }
}

TEST_F(DeskMotionTest, ABombFlashesAndATakenRoundLeavesForItsTaker) {
  sitDown("1", "1");
  for (std::size_t k = 0; k < 3; ++k) deliver(gameTexts()[k]);
  const std::size_t plates = engine::findNodes<engine::LayerColor>(table).size();
  deliver(gameTexts()[3]);
  EXPECT_EQ(engine::findNodes<engine::LayerColor>(table).size(), plates + 1);
  app.advance(kQuarterSecond);
  EXPECT_EQ(engine::findNodes<engine::LayerColor>(table).size(), plates);

  for (std::size_t k = 4; k < 6; ++k) deliver(gameTexts()[k]);
  app.advance(kQuarterSecond);
  const std::size_t cardsBefore = engine::findNodes<cards::CardSprite>(table).size();
  // Seat 2's bomb, the last play left on the table (seat 1's went when its
  // turn came again), leaves the table as copies.
  ASSERT_EQ(seat(2).playedCards.size(), 4u);
  deliver(gameTexts()[6]);
  EXPECT_TRUE(moving());
  EXPECT_TRUE(seat(2).playedCards.empty());
  EXPECT_EQ(engine::findNodes<cards::CardSprite>(table).size(), cardsBefore);
  app.advance(kQuarterSecond);
  EXPECT_EQ(engine::findNodes<cards::CardSprite>(table).size(), cardsBefore - 4);
}

TEST_F(DeskMotionTest, WithTheHelpOrTheMotionOffNothingMoves) {
  const struct {
    const char* assist;
    const char* motion;
  } cases[] = {{"0", "1"}, {"0", "0"}, {"1", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("assist ") + c.assist + ", motion " + c.motion);
    sitDown(c.assist, c.motion);
    for (const std::string& text : gameTexts()) {
      SCOPED_TRACE(text);
      deliver(text);
      EXPECT_FALSE(moving());
      const std::string landed = cardsAndPlates();
      app.advance(kDeliveryStep);
      EXPECT_EQ(cardsAndPlates(), landed);
    }
  }
}

TEST_F(DeskMotionTest, WithTheHelpOffTheFramesAfterEachMessageAreThoseWithoutMotion) {
  sitDown("0", "0");
  std::vector<std::vector<engine::Color4B>> plain;
  for (const std::string& text : gameTexts()) {
    deliver(text);
    plain.push_back(frame());
  }
  sitDown("0", "1");
  ASSERT_EQ(assist(), nullptr);
  for (std::size_t k = 0; k < gameTexts().size(); ++k) {
    SCOPED_TRACE(gameTexts()[k]);
    deliver(gameTexts()[k]);
    EXPECT_TRUE(frame() == plain[k]);
  }
}

TEST_F(DeskMotionTest, WithTheHelpOnTheSettledFramesAreThoseWithoutMotion) {
  sitDown("1", "0");
  std::vector<std::vector<engine::Color4B>> still;
  for (const std::string& text : gameTexts()) {
    deliver(text);
    app.advance(kQuarterSecond);
    still.push_back(frame());
  }
  sitDown("1", "1");
  for (std::size_t k = 0; k < gameTexts().size(); ++k) {
    SCOPED_TRACE(gameTexts()[k]);
    deliver(gameTexts()[k]);
    app.advance(kQuarterSecond);
    EXPECT_TRUE(frame() == still[k]);
  }
}

}  // namespace
}  // namespace desk_test
