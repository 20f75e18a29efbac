// Hand order, engine-free: the same cards either way; by strength the weakest
// single comes first, the bombs and then the special card stand apart.
#include "scenes/hand_order.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using scenes::HandOrder;
using scenes::orderHand;

TEST(HandOrderTest, ByStrengthSetsTheBombsAndTheSpecialCardApart) {
  // Four "3"s (codes 8..11) make a bomb; the special card (19) and a plain 5;
  // "2" (4) and "A" (0) above "K" (48); the jokers strongest of the singles.
  const cards::CardList dealt = {53, 19, 0, 4, 48, 8, 9, 10, 11, 16, 12, 52, 5};
  EXPECT_EQ(scenes::orderHand(dealt, scenes::HandOrder::kByCode),
            (cards::CardList{0, 4, 5, 8, 9, 10, 11, 12, 16, 19, 48, 52, 53}));
  EXPECT_EQ(scenes::orderHand(dealt, scenes::HandOrder::kByStrength),
            (cards::CardList{12, 16, 48, 0, 4, 5, 52, 53, 8, 9, 10, 11, 19}));
}

// Three of one code make a bomb; two do not, nor three of a rank.
TEST(HandOrderTest, ByStrengthTakesThreeOfOneCodeForABomb) {
  struct stCase {
    cards::CardList dealt;
    cards::CardList shown;
  };
  const stCase cases[] = {
      {{13, 13, 13, 40, 4}, {40, 4, 13, 13, 13}},
      {{13, 13, 40, 4}, {13, 13, 40, 4}},
      {{12, 13, 14, 40, 4}, {12, 13, 14, 40, 4}},
      {{13, 13, 13, 13, 40}, {40, 13, 13, 13, 13}},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(cards::formatCardList(c.dealt));
    EXPECT_EQ(orderHand(c.dealt, HandOrder::kByStrength), c.shown);
  }
}

TEST(HandOrderTest, BothOrdersHoldTheSameCards) {
  for (const cards::CardList& hand :
       {cards::CardList{}, cards::CardList{19, 19}, cards::CardList{7, 7, 7, 6, 5, 4, 53},
        cards::CardList{44, 45, 46, 47, 44, 8, 9, 10, 11, 2}}) {
    cards::CardList a = scenes::orderHand(hand, scenes::HandOrder::kByCode);
    cards::CardList b = scenes::orderHand(hand, scenes::HandOrder::kByStrength);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), hand.size());
  }
  // Two bombs: the smaller first, whatever the ranks.
  EXPECT_EQ(
      scenes::orderHand({44, 45, 46, 47, 44, 8, 9, 10, 11, 2}, scenes::HandOrder::kByStrength),
      (cards::CardList{2, 8, 9, 10, 11, 44, 44, 45, 46, 47}));
}

}  // namespace
