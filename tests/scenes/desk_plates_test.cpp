// The seats' plates on the headless table: the partner's plate marked from
// every seat and for no one when watching, a count turning to a warning at
// its last cards (and not once out), the player's own plate clear of the hand,
// and the names readable in an 800 x 600 window.
#include <gtest/gtest.h>

#include <algorithm>

#include "desk_fixture.h"
#include "engine/configuration.h"
#include "scenes/desk_assist.h"
#include "scenes/last_cards.h"
#include "texts/catalogue.h"

namespace desk_test {
namespace {

// Checks the assist's seat plates on the headless table: the partner's mark, the card-count
// warning, where the plates sit and how large their text comes out. The fixture turns the assist
// key on before the base setup, so every table these tests open has a CDeskAssist for assist() to
// find. sitAndDeal opens table 6 at the given seat, names four ready players and deals the 27
// codes 0 to 26. The plates are then checked against the table's own labels, its hand cards and
// the 1024 x 768 design area. DeskPlatesSmallTest reuses the same cases through the protected
// constructor, with a smaller window.
class DeskPlatesTest : public DeskTest {
 protected:
  DeskPlatesTest() = default;
  explicit DeskPlatesTest(const engine::HeadlessApp::Options& options) : DeskTest(options) {}

  void SetUp() override {
    engine::Configuration::getInstance()->setValue(scenes::kAssistKey, engine::Value("1"));
    DeskTest::SetUp();
  }
  // at(0) throws if the table holds no assist node, so a missing assist fails the test instead of
  // reading a null pointer.
  scenes::CDeskAssist* assist() { return engine::findNodes<scenes::CDeskAssist>(table).at(0); }
  void sitAndDeal(int site) {
    openTable(6, site);
    serve(changeMessage({"south", "east", "north", "west"}, {1, 1, 1, 1}));
    readyAndDeal("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,");
  }
};

TEST_F(DeskPlatesTest, ThePartnersPlateIsMarkedFromEverySeat) {
  const struct {
    int site;
    int partner;
  } cases[] = {{0, 2}, {1, 3}, {2, 0}, {3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.site);
    openTable(6, c.site);
    serve(changeMessage({"south", "east", "north", "west"}, {1, 1, 1, 1}));
    scenes::CDeskAssist* help = assist();
    EXPECT_EQ(help->partnerSeat(), c.partner);
    for (int s = 0; s < 4; ++s) {
      SCOPED_TRACE(s);
      // The null check comes first so that a table without a mark counts as unmarked and its
      // parent is never read; the mark counts only on plate s and only while visible.
      const bool marked = help->partnerMark() != nullptr &&
                          help->partnerMark()->getParent() == help->seatPlate(s) &&
                          help->partnerMark()->isVisible();
      EXPECT_EQ(marked, s == c.partner);
    }
    // The partner's plate sits across the table, at the top.
    EXPECT_GT(help->seatPlate(c.partner)->getPositionY(), 600.0f);
    // Each plate shows the name the change message gave its seat, indexed by server seat.
    EXPECT_EQ(help->plateName(c.partner)->getString(),
              (std::array<std::string, 4>{"south", "east", "north", "west"}[c.partner]));
  }
}

// The watcher's table is built by hand because watchDesk takes no seat. Besides a seat of -1 and
// no mark, no visible label on any plate may carry the partner-mark text, so a mark made some
// other way fails as well.
TEST_F(DeskPlatesTest, AWatcherSeesNoPartner) {
  table = scenes::CDeskScene::create(script.link());
  table->watchDesk(6);
  opened = app.now();
  app.runLayer(table);
  serve(changeMessage({"south", "east", "north", "west"}, {1, 1, 1, 1}));
  EXPECT_EQ(assist()->partnerSeat(), -1);
  EXPECT_EQ(assist()->partnerMark(), nullptr);
  for (int s = 0; s < 4; ++s) {
    for (engine::Node* child : assist()->seatPlate(s)->getChildren()) {
      if (auto* label = dynamic_cast<engine::Label*>(child)) {
        EXPECT_FALSE(label->getString() == texts::text(texts::TextId::kPartnerMark) &&
                     label->isVisible());
      }
    }
  }
}

TEST_F(DeskPlatesTest, ACountTurnsToAWarningAtItsLastCards) {
  const struct {
    const char* left;
    bool warning;
  } cases[] = {{"27", false}, {"11", false}, {"10", true}, {"3", true}, {"1", true}, {"0", false}};
  static_assert(scenes::kLastCards == 10);
  sitAndDeal(0);
  scenes::CDeskAssist* help = assist();
  // The colour right after the deal, with 27 cards left, is the baseline that every plain count
  // must match exactly.
  const engine::Color3B plain = help->plateCount(1)->getColor();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    // The first two arguments set seat 1's count to the case's number.
    serve(gameMessage(1, c.left, 2, "8,"));
    EXPECT_EQ(help->plateCount(1)->getString(), texts::text(texts::TextId::kCardsLeft, {c.left}));
    EXPECT_EQ(help->countWarning(1), c.warning);
    EXPECT_EQ(help->plateCount(1)->getColor() == plain, !c.warning);
    // The other seats keep their plain counts.
    EXPECT_FALSE(help->countWarning(3));
  }
}

TEST_F(DeskPlatesTest, ThePlatesStandInForTheTablesLabelsAndTheOwnIsOffTheHand) {
  sitAndDeal(0);
  scenes::CDeskAssist* help = assist();
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_FALSE(seat(s).nameLabel->isVisible());
    EXPECT_FALSE(seat(s).countLabel->isVisible());
    EXPECT_EQ(help->plateName(s)->getString(), seat(s).nameLabel->getString());
    // Each plate must lie wholly inside the 1024 x 768 design area.
    const engine::Rect plate = help->seatPlate(s)->getBoundingBox();
    EXPECT_GE(plate.getMinX(), 0.0f);
    EXPECT_LE(plate.getMaxX(), 1024.0f);
    EXPECT_GE(plate.getMinY(), 0.0f);
    EXPECT_LE(plate.getMaxY(), 768.0f);
  }
  const engine::Rect own = help->seatPlate(0)->getBoundingBox();
  ASSERT_EQ(table->handCards.size(), 27u);
  for (const cards::CardSprite* card : table->handCards) {
    const engine::Rect box = card->getBoundingBox();
    // Two boxes are apart when one lies entirely left of, right of, above or below the other; the
    // strict comparisons make touching edges count as overlap.
    const bool apart = own.getMaxX() < box.getMinX() || box.getMaxX() < own.getMinX() ||
                       own.getMaxY() < box.getMinY() || box.getMaxY() < own.getMinY();
    EXPECT_TRUE(apart);
  }
  EXPECT_EQ(help->pointsCaption()->getString(), texts::text(texts::TextId::kTablePointsCaption));
  EXPECT_TRUE(help->pointsCaption()->isVisible());
}

// SHOW_ALL fits the 1024 x 768 design into the window: 800 / 1024 and 600 / 768 are both 0.78125,
// so the whole frame is scaled by that factor.
engine::HeadlessApp::Options smallWindow() {
  engine::HeadlessApp::Options options;
  options.frameSize = engine::Size(800, 600);
  options.policy = engine::ResolutionPolicy::SHOW_ALL;
  return options;
}

class DeskPlatesSmallTest : public DeskPlatesTest {
 protected:
  DeskPlatesSmallTest() : DeskPlatesTest(smallWindow()) {}
};

// In an 800 x 600 window a name's letters stand at least 16 pixels tall: the
// table's own 15-point labels come out under 12.
TEST_F(DeskPlatesSmallTest, NamesAndCountsReadInAnEightHundredBySixHundredWindow) {
  sitAndDeal(1);
  const float scale = 600.0f / 768.0f;
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const engine::Label* name = assist()->plateName(s);
    // On screen a name's height is its font size times the label's scale times the window's scale:
    // a 21-point font at scale 1 gives 21 x 0.78125 = 16.4 pixels.
    EXPECT_GE(name->getFontSize() * name->getScale() * scale, 16.0f);
    const engine::Label* count = assist()->plateCount(s);
    // Only the font size counts here, so a count needs at least 19.2 points to reach 15 pixels.
    EXPECT_GE(count->getFontSize() * scale, 15.0f);
  }
  EXPECT_LT(seat(1).nameLabel->getFontSize() * scale, 12.0f);
}

}  // namespace
}  // namespace desk_test
