// Hand order, engine-free: the same cards either way; by strength the weakest
// single comes first, the bombs and then the special card stand apart.
#include "scenes/hand_order.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using desk::HandOrder;
using desk::orderHand;

TEST(HandOrderTest, ByStrengthSetsTheBombsAndTheSpecialCardApart) {
  // Four "3"s (codes 8..11) make a bomb; the special card (19) and a plain 5;
  // "2" (4) and "A" (0) above "K" (48); the jokers strongest of the singles.
  const CardList dealt = {53, 19, 0, 4, 48, 8, 9, 10, 11, 16, 12, 52, 5};
  EXPECT_EQ(orderHand(dealt, HandOrder::kByCode),
            (CardList{0, 4, 5, 8, 9, 10, 11, 12, 16, 19, 48, 52, 53}));
  EXPECT_EQ(orderHand(dealt, HandOrder::kByStrength),
            (CardList{12, 16, 48, 0, 4, 5, 52, 53, 8, 9, 10, 11, 19}));
}

TEST(HandOrderTest, BothOrdersHoldTheSameCards) {
  for (const CardList& hand : {CardList{}, CardList{19, 19}, CardList{7, 7, 7, 6, 5, 4, 53},
                               CardList{44, 45, 46, 47, 44, 8, 9, 10, 11, 2}}) {
    CardList a = orderHand(hand, HandOrder::kByCode);
    CardList b = orderHand(hand, HandOrder::kByStrength);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), hand.size());
  }
  // Two bombs: the smaller first, whatever the ranks.
  EXPECT_EQ(orderHand({44, 45, 46, 47, 44, 8, 9, 10, 11, 2}, HandOrder::kByStrength),
            (CardList{2, 8, 9, 10, 11, 44, 44, 45, 46, 47}));
}

}  // namespace
