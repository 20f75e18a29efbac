// Selecting hand cards by touch, injected through the engine's input: the
// scan from the right, the uncovered strips, slides across cards and back,
// and the read-out of the selection.
#include <gtest/gtest.h>

#include "desk_fixture.h"

namespace desk_test {
namespace {

// Six cards, 18 units apart: card k stands at x = 491.5 + 18k, its rectangle
// 98 x 138 around (x, 45), so its top edge is at 114 (139 while raised).
class DeskHandTest : public DeskTest {
 protected:
  // Every test starts from a six-card hand dealt out of order; the assertion shows the deal is
  // sorted, so card k holds code 8 + k.
  void SetUp() override {
    DeskTest::SetUp();
    openTable(3, 1);
    readyAndDeal("13,8,9,10,11,12,");
    ASSERT_EQ(handCodes(), (std::vector<int>{8, 9, 10, 11, 12, 13}));
  }
  // Centre x of card k: card 0 at 491.5 and card 5 at 581.5, so with a half-width of 49 the hand
  // spans 442.5 to 630.5.
  static float cardX(int k) { return 491.5f + 18.0f * static_cast<float>(k); }
  // Flags come in hand order, left to right, and each card must also stand at y 70 when selected
  // and 45 when not, a lift of 25.
  std::vector<bool> selection() const {
    std::vector<bool> flags;
    for (const cards::CardSprite* card : table->handCards) {
      flags.push_back(card->selected);
      EXPECT_EQ(card->getPositionY(), card->selected ? 70 : 45) << "card " << card->cardCode;
    }
    return flags;
  }
};

TEST_F(DeskHandTest, ATouchTogglesTheCardDrawnOnTop) {
  struct Case {
    const char* what;
    float x, y;
    std::vector<bool> expected;
  };
  // Worked hit: cardX(2) - 40 is 487.5, inside cards 0 to 2 but left of card 3's edge at 496.5, so
  // card 2, the rightmost holding the point, toggles; at cardX(2) + 2 = 529.5 cards 0 to 4 all
  // overlap and card 4 wins.
  const Case cases[] = {
      {"uncovered strip of card 2", cardX(2) - 40, 45, {false, false, true, false, false, false}},
      {"just left of card 3's edge", cardX(3) - 48, 45, {false, false, false, true, false, false}},
      {"right half of the rightmost",
       cardX(5) + 40,
       100,
       {false, false, false, false, false, true}},
      {"inside the rectangles of cards 2 to 4",
       cardX(2) + 2,
       5,
       {false, false, false, false, true, false}},
      {"31 above the top edge", cardX(5), 114 + 31, {false, false, false, false, false, false}},
      {"right of the hand", cardX(5) + 60, 45, {false, false, false, false, false, false}},
  };
  // Each case reopens the table and deals again, so no selection carries over from the case
  // before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openTable(3, 1);
    readyAndDeal("8,9,10,11,12,13,");
    app.touchBegan(c.x, c.y);
    app.touchEnded(c.x, c.y);
    EXPECT_EQ(selection(), c.expected);
  }
}

TEST_F(DeskHandTest, TouchingASelectedCardLowersItAndAgainRaisesIt) {
  app.tap(cardX(1) - 40, 45);
  EXPECT_EQ(selection(), (std::vector<bool>{false, true, false, false, false, false}));
  // The raised card's top stands above its neighbours: touch it there.
  app.tap(cardX(1) - 40, 130);
  EXPECT_EQ(selection(), (std::vector<bool>{false, false, false, false, false, false}));
  // Lowering only moves the card down again; its x stays at its slot.
  EXPECT_EQ(table->handCards[1]->getPositionX(), cardX(1));
  app.tap(cardX(1) - 40, 45);
  EXPECT_EQ(selection(), (std::vector<bool>{false, true, false, false, false, false}));
  EXPECT_EQ(table->lastTouchedCard, table->handCards[1]);
}

TEST_F(DeskHandTest, ASlideTogglesEachCardOnceAsTheFingerEntersIt) {
  // cardX(3) - 35 is 510.5, still left of card 4's edge at 514.5, so the finger stays on card 3;
  // 523.5 then enters card 4 and 601.5 card 5.
  app.touchBegan(cardX(3) - 40, 45);
  app.touchMoved(cardX(3) - 35, 50);  // within the same card: nothing
  app.touchMoved(cardX(4) - 40, 45);
  app.touchMoved(cardX(5) + 20, 45);
  EXPECT_EQ(selection(), (std::vector<bool>{false, false, false, true, true, true}));
  app.touchMoved(cardX(4) - 40, 45);  // back onto card 4
  EXPECT_EQ(selection(), (std::vector<bool>{false, false, false, true, false, true}));
  // Ending the touch on the card just toggled toggles nothing more.
  app.touchEnded(cardX(4) - 40, 45);
  EXPECT_EQ(selection(), (std::vector<bool>{false, false, false, true, false, true}));
}

TEST_F(DeskHandTest, ATouchThatBeginsOnTheLastTouchedCardStillTogglesIt) {
  app.tap(cardX(0) - 40, 45);
  app.tap(cardX(0) - 40, 45);
  EXPECT_EQ(selection(), (std::vector<bool>{false, false, false, false, false, false}));
}

TEST_F(DeskHandTest, TheSelectionIsReadLeftToRight) {
  app.tap(cardX(4) - 40, 45);
  app.tap(cardX(1) - 40, 45);
  // The read-out follows hand order, not tap order: card 4 (code 12) was tapped first, yet 9 comes
  // first.
  EXPECT_EQ(table->collectSelected(), (cards::CardList{9, 12}));
  // Laying the hand out again lowers every card and clears the selection.
  table->layoutHand();
  EXPECT_EQ(selection(), (std::vector<bool>{false, false, false, false, false, false}));
  EXPECT_TRUE(table->collectSelected().empty());
}

TEST_F(DeskHandTest, AnEmptyHandTakesTouchesAndChangesNothing) {
  openTable(3, 1);
  app.touchBegan(500, 45);
  app.touchMoved(520, 45);
  app.touchEnded(520, 45);
  EXPECT_TRUE(table->handCards.empty());
  EXPECT_EQ(table->lastTouchedCard, nullptr);
  // A touch handed straight to the table is still claimed when there are no cards.
  engine::Touch touch;
  touch.start(0, Vec2(500, 45));
  EXPECT_TRUE(table->onTouchBegan(&touch, nullptr));
}

}  // namespace
}  // namespace desk_test
