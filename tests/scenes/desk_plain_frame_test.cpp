// With the configuration key "assist" at "0" the table draws the mid-game
// frame exactly as a table without any of the help, whatever the help's own
// settings say: every pixel compared.
#include <gtest/gtest.h>

#include "desk_fixture.h"
#include "engine/configuration.h"
#include "scenes/desk_assist.h"
#include "scenes/hand_order.h"
#include "scenes/match_score.h"
#include "scenes/results_screen.h"

namespace desk_test {
namespace {

class DeskPlainFrameTest : public DeskTest {
 protected:
  void TearDown() override {
    auto* config = engine::Configuration::getInstance();
    config->setValue(scenes::kAssistKey, engine::Value("1"));
    config->setValue(scenes::kTrackerKey, engine::Value("0"));
    config->setValue(scenes::kHandOrderKey, engine::Value(""));
    DeskTest::TearDown();
  }

  // The mid-game table of the frame test: a 27-card hand with two cards
  // raised, plays in three seats, the player's clock running, scores set.
  void playToMidGame(const std::string& assist) {
    engine::Configuration::getInstance()->setValue(scenes::kAssistKey, engine::Value(assist));
    openTable(3, 0);
    serve(changeMessage({"me", "east", "north", "west"}, {0, 1, 1, 1}));
    press(table->readyButton);
    ASSERT_TRUE(sent().has_value());
    std::string hand;
    for (int i = 0; i < 27; ++i) hand += std::to_string((i * 7) % 54) + ",";
    serve(startMessage(hand));
    serve({gameMessage(1, "25", 2, "20,21,22,", 10), gameMessage(2, "24", 3, "33,34,35,", 20),
           gameMessage(3, "0", 0, "44,45,46,", 30), R"({"opt":"score","p0":"120","p1":"80"})"});
    for (scenes::CDeskAssist* help : engine::findNodes<scenes::CDeskAssist>(table)) help->sync();
    app.tap(302.5f + 18 * 5 - 40, 45);
    app.tap(302.5f + 18 * 12 - 40, 45);
    ASSERT_EQ(table->collectSelected().size(), 2u);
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
};

TEST_F(DeskPlainFrameTest, WithTheAssistOffTheMidGameFrameIsUnchanged) {
  // Every addition asked for, but the help as a whole switched off.
  auto* config = engine::Configuration::getInstance();
  config->setValue(scenes::kTrackerKey, engine::Value("1"));
  config->setValue(scenes::kHandOrderKey, engine::Value(scenes::kByStrengthText));
  playToMidGame("0");
  EXPECT_TRUE(engine::findNodes<scenes::CDeskAssist>(table).empty());
  const std::string plainTree = engine::dumpTree(table);
  const std::vector<engine::Color4B> plain = frame();

  // The same table with the help on draws more (the marker behind the
  // player's name, the hint button, the card tracker) ...
  config->setValue(scenes::kHandOrderKey, engine::Value(scenes::kByCodeText));
  playToMidGame("1");
  const std::vector<scenes::CDeskAssist*> assists = engine::findNodes<scenes::CDeskAssist>(table);
  ASSERT_EQ(assists.size(), 1u);
  ASSERT_TRUE(assists[0]->marker()->isVisible());
  ASSERT_TRUE(assists[0]->hintButton()->isVisible());
  ASSERT_TRUE(assists[0]->trackerShown());
  EXPECT_NE(frame(), plain);

  // ... and nothing else: without its own nodes (the match's and the results
  // screen's among them), and with the seats' labels its plates stand in for
  // shown again, it is the plain table.
  assists[0]->marker()->removeFromParent();
  for (int seat = 0; seat < 4; ++seat) {
    assists[0]->seatPlate(seat)->removeFromParent();
    table->seatRecord(seat)->nameLabel->setVisible(true);
    // The player's own count is never shown.
    table->seatRecord(seat)->countLabel->setVisible(seat != 0);
  }
  assists[0]->removeFromParent();
  for (auto* part : engine::findNodes<scenes::CMatchScore>(table)) part->removeFromParent();
  for (auto* part : engine::findNodes<scenes::CResultsScreen>(table)) part->removeFromParent();
  EXPECT_EQ(engine::dumpTree(table), plainTree);
  EXPECT_TRUE(frame() == plain);
}

}  // namespace
}  // namespace desk_test
