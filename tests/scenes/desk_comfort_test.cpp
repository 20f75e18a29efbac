// The table's comforts on the real table, fed by a scripted server: the card
// tracker's counts follow the deal and every play, and T and its button show
// and hide it with the choice kept; the last round shows the round before; the
// hand by strength leaves a gap before its bombs.
#include <gtest/gtest.h>

#include <algorithm>

#include "desk_fixture.h"
#include "engine/configuration.h"
#include "protocol/requests.h"
#include "scenes/card_tracker.h"
#include "scenes/desk_assist.h"
#include "scenes/hand_order.h"
#include "scenes/last_round_panel.h"
#include "scenes/tracker_panel.h"
#include "texts/catalogue.h"

namespace desk_test {
namespace {

using engine::Key;
using scenes::CardTracker;

class DeskComfortTest : public DeskTest {
 protected:
  void SetUp() override {
    auto* config = engine::Configuration::getInstance();
    config->setValue(scenes::kAssistKey, engine::Value("1"));
    config->setValue(scenes::kTrackerKey, engine::Value("1"));
    DeskTest::SetUp();
    openTable(5, 2);
    assist = engine::findNodes<scenes::CDeskAssist>(table).at(0);
  }
  void TearDown() override {
    engine::Configuration::getInstance()->setValue(scenes::kTrackerKey, engine::Value("0"));
    engine::Configuration::getInstance()->setValue(scenes::kHandOrderKey, engine::Value(""));
    DeskTest::TearDown();
  }
  std::string shown(std::size_t row) const { return assist->trackerPanel()->countText(row); }

  scenes::CDeskAssist* assist = nullptr;
};

TEST_F(DeskComfortTest, TheCountsFollowTheDealAndEveryPlay) {
  ASSERT_TRUE(assist->trackerShown());
  EXPECT_EQ(shown(0), "") << "no counts before a deal";
  // 27 cards: two decks. The hand holds one red joker and both 5♦.
  readyAndDeal("53,19,19,0,4,8,9,10,11,12,13,14,15,16,17,18,20,21,22,23,24,25,26,27,28,29,30,");
  EXPECT_EQ(shown(scenes::CardTracker::rowOf(53)), "1");
  EXPECT_EQ(shown(scenes::CardTracker::rowOf(52)), "2");
  EXPECT_EQ(shown(scenes::CardTracker::rowOf(19)), "0");
  EXPECT_EQ(shown(scenes::CardTracker::rowOf(0)), "7");

  serve(gameMessage(3, "26", 0, "52,"));
  serve(gameMessage(0, "25", 1, "53,53,"));
  serve(gameMessage(1, "27", 2, ""));
  EXPECT_EQ(shown(scenes::CardTracker::rowOf(52)), "1");
  EXPECT_EQ(shown(scenes::CardTracker::rowOf(53)), "0") << "more than the decks hold reads as none";
  // The player's own play is relayed too; the hand already counted it.
  serve(gameMessage(2, "25", 3, "0,4,"));
  EXPECT_EQ(shown(scenes::CardTracker::rowOf(0)), "7");
  EXPECT_EQ(shown(scenes::CardTracker::rowOf(4)), "7");
  for (std::size_t row = 0; row < scenes::CardTracker::kRows; ++row) {
    EXPECT_EQ(shown(row), std::to_string(assist->tracker().out(row))) << row;
  }

  // A new deal starts the count again.
  serve(startMessage("8,"));
  EXPECT_EQ(shown(scenes::CardTracker::rowOf(52)), "1");
  EXPECT_EQ(shown(scenes::CardTracker::rowOf(8)), "3");
}

// Back at the table after a lost connection the plays made meanwhile are
// not known: the counts go, rather than mislead, until the next deal.
TEST_F(DeskComfortTest, AResumeForgetsTheCountsUntilTheNextDeal) {
  readyAndDeal("53,19,19,0,4,8,9,10,11,12,13,14,15,16,17,18,20,21,22,23,24,25,26,27,28,29,30,");
  ASSERT_EQ(shown(scenes::CardTracker::rowOf(53)), "1");
  serve(R"({"opt":"resume","cards":"21,5,44,","counts":"12,9,3,0","per":"1","last":"12,13,",)"
        R"("now":"2","must":"0","score":"25","p0":"40","p1":"15","clock":"17"})");
  EXPECT_FALSE(assist->tracker().active());
  for (std::size_t row = 0; row < scenes::CardTracker::kRows; ++row)
    EXPECT_EQ(shown(row), "") << row;
  serve(startMessage("8,"));
  EXPECT_EQ(shown(scenes::CardTracker::rowOf(8)), "3");
}

TEST_F(DeskComfortTest, TheKeyAndTheButtonShowAndHideItAndTheChoiceIsKept) {
  auto* config = engine::Configuration::getInstance();
  app.pressKey(Key::kT);
  EXPECT_FALSE(assist->trackerShown());
  EXPECT_EQ(config->getValue(scenes::kTrackerKey).asString(), "0");
  press(assist->trackerButton());
  EXPECT_TRUE(assist->trackerShown());
  EXPECT_EQ(config->getValue(scenes::kTrackerKey).asString(), "1");

  // A table opened with the setting off starts without it.
  app.pressKey(Key::kT);
  openTable(6, 0);
  auto* next = engine::findNodes<scenes::CDeskAssist>(table).at(0);
  EXPECT_FALSE(next->trackerShown());
}

TEST_F(DeskComfortTest, TheLastRoundShowsTheRoundBeforeAndAClickClosesIt) {
  serve(changeMessage({"east", "north", "me", "west"}, {1, 1, 0, 1}));
  readyAndDeal("8,9,12,13,40,");
  scenes::CLastRoundPanel* panel = assist->lastRoundPanel();
  app.pressKey(Key::kL);
  ASSERT_TRUE(panel->isOpen());
  EXPECT_NE(panel->text().find(texts::text(texts::TextId::kNoLastRound)), std::string::npos);
  app.pressKey(Key::kL);
  EXPECT_FALSE(panel->isOpen());

  serve({gameMessage(-1, "", 3, "", 0, 1), gameMessage(3, "26", 0, "16,17,", 10),
         gameMessage(0, "27", 1, "", 10), gameMessage(1, "27", 2, "", 10),
         gameMessage(2, "5", 3, "", 10), gameMessage(-1, "", 3, "", 0, 1)});
  // The round now on the table is not the last one until it ends.
  serve(gameMessage(3, "25", 0, "20,", 0));
  press(assist->lastRoundButton());
  ASSERT_TRUE(panel->isOpen());
  EXPECT_EQ(panel->text(),
            "Last round\nwest: 5♠ 5♣\neast: pass\nnorth: pass\nme: pass\nwest takes 10 points");
  // Drawn over the middle of the table, inside it.
  const engine::Rect box = panel->getBoundingBox();
  EXPECT_TRUE(box.containsPoint(Vec2(512, 400)));
  EXPECT_GE(box.getMinY(), 0);
  EXPECT_LE(box.getMaxY(), 768);

  // A click closes it and presses nothing beneath.
  app.tap(box.getMidX(), box.getMidY());
  EXPECT_FALSE(panel->isOpen());
  EXPECT_TRUE(nothingSent());
}

TEST_F(DeskComfortTest, BothHandOrdersShowTheSameCardsAndSelectWhatIsDrawn) {
  const std::string dealt = "53,19,0,4,48,8,9,10,11,16,12,52,5,";
  readyAndDeal(dealt);
  const std::vector<int> byCode = handCodes();
  app.pressKey(Key::kS);
  EXPECT_EQ(engine::Configuration::getInstance()->getValue(scenes::kHandOrderKey).asString(),
            scenes::kByStrengthText);
  const cards::CardList expected =
      scenes::orderHand(cards::parseCardList(dealt), scenes::HandOrder::kByStrength);
  EXPECT_EQ(handCodes(), std::vector<int>(expected.begin(), expected.end()));
  std::vector<int> sorted = handCodes();
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, byCode);

  // The layout rule with one place left empty before the bombs, and each
  // card drawn over its left neighbour.
  const std::vector<engine::Node*> drawn = engine::allNodes(table);
  const int count = static_cast<int>(table->handCards.size());
  const auto gapAt =
      static_cast<int>(scenes::orderByStrength(cards::parseCardList(dealt)).setApartAt);
  ASSERT_GT(gapAt, 0);
  ASSERT_LT(gapAt, count);
  EXPECT_FLOAT_EQ(
      handX()[static_cast<std::size_t>(gapAt)] - handX()[static_cast<std::size_t>(gapAt - 1)],
      36.0f);
  for (int k = 0; k < count; ++k) {
    const cards::CardSprite* card = table->handCards[static_cast<std::size_t>(k)];
    const float width = card->getContentSize().width;
    const int slot = k + (k >= gapAt ? 1 : 0);
    EXPECT_FLOAT_EQ(card->getPositionX(), 512.0f - 9.0f * static_cast<float>(count) +
                                              18.0f * static_cast<float>(slot) + width / 4);
    if (k > 0) {
      const auto at = [&](const engine::Node* node) {
        return std::find(drawn.begin(), drawn.end(), node) - drawn.begin();
      };
      EXPECT_LT(at(table->handCards[static_cast<std::size_t>(k - 1)]), at(card));
    }
  }

  // A touch selects the card drawn where it lands, and the play is its code.
  serve(gameMessage(-1, "", 2, "", 0, 1));
  const cards::CardSprite* third = table->handCards[2];
  app.tap(third->getPositionX() - third->getContentSize().width / 2 + 9, 45);
  const cards::CardList chosen{third->cardCode};  // the sprite leaves with the play
  EXPECT_EQ(table->collectSelected(), chosen);
  press(table->putButton);
  EXPECT_EQ(sent(), protocol::playRequest(5, 2, chosen));
  EXPECT_EQ(table->handCards.size(), 12u);

  // Back to the order by code: the same cards, ascending, with no gap.
  app.pressKey(Key::kS);
  std::vector<int> now = handCodes();
  EXPECT_TRUE(std::is_sorted(now.begin(), now.end()));
  EXPECT_EQ(now.size(), 12u);
  const std::vector<float> xs = handX();
  for (std::size_t k = 1; k < xs.size(); ++k) EXPECT_FLOAT_EQ(xs[k] - xs[k - 1], 18.0f) << k;

  // The next deal comes in the remembered order.
  app.pressKey(Key::kS);
  serve(startMessage("8,9,10,11,0,"));
  const std::vector<int> dealtNext = handCodes();
  EXPECT_EQ(dealtNext.size(), 17u);
  EXPECT_EQ(dealtNext, scenes::orderHand(cards::CardList(dealtNext.begin(), dealtNext.end()),
                                         scenes::HandOrder::kByStrength));
}

}  // namespace
}  // namespace desk_test
