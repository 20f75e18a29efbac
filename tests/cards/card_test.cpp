// Card codes, per-card strengths, sorting and the card-list text.
#include "cards/card.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(CardCode, RankAndSuit) {
  struct Case {
    cards::CardCode code;
    std::int32_t rank;
    std::int32_t suit;
  };
  // The pairs match code / 4 and code % 4 with C++ truncation: 19 gives rank 4 and suit 3, and -1
  // gives rank 0 and suit -1. Codes 52 to 55 all have rank 13.
  const Case cases[] = {{0, 0, 0},   {3, 0, 3},   {19, 4, 3},  {51, 12, 3},
                        {52, 13, 0}, {53, 13, 1}, {55, 13, 3}, {-1, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(cards::cardRank(c.code), c.rank);
    EXPECT_EQ(cards::cardSuit(c.code), c.suit);
  }
}

TEST(CardCode, StrengthValues) {
  struct Case {
    cards::CardCode code;
    std::int32_t strength;
    std::int32_t plain;
    std::int32_t sameCode;
  };
  // Traced from the table: codes 0 to 7 sit 54 above their code, jokers sit 100 above, and 19
  // alone reaches 1000. For codes 8 to 51, the same-code value adds 52 per suit to the code, so 9
  // gives 61 and 51 gives 207.
  const Case cases[] = {
      {0, 54, 54, 52},     {3, 57, 57, 211},  {4, 58, 58, 56},     {7, 61, 61, 215},
      {8, 8, 8, 8},        {9, 9, 9, 61},     {18, 18, 18, 122},   {19, 1000, 19, 1000},
      {48, 48, 48, 48},    {51, 51, 51, 207}, {52, 152, 152, 552}, {53, 153, 153, 553},
      {54, 154, 154, 554}, {-1, 53, 53, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(cards::cardStrength(c.code), c.strength);
    EXPECT_EQ(cards::cardPlainStrength(c.code), c.plain);
    EXPECT_EQ(cards::sameCodeStrength(c.code), c.sameCode);
  }
}

// Ranks 2..12, then 0, then 1, suit deciding within a rank, then the jokers.
std::vector<cards::CardCode> singleCardOrder() {
  std::vector<cards::CardCode> order;
  for (std::int32_t rank : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 1}) {
    // 4 * rank + suit rebuilds each code, so the list holds each of codes 0 to 51 once, in
    // strength order, before the two jokers.
    for (std::int32_t suit = 0; suit < 4; ++suit) order.push_back(4 * rank + suit);
  }
  order.push_back(cards::kBlackJoker);
  order.push_back(cards::kRedJoker);
  return order;
}

TEST(CardCode, PlainStrengthFollowsRankOrder) {
  const std::vector<cards::CardCode> order = singleCardOrder();
  for (std::size_t i = 1; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    EXPECT_LT(cards::cardPlainStrength(order[i - 1]), cards::cardPlainStrength(order[i]));
  }
}

TEST(CardCode, StrengthPutsSpecialCardOnTop) {
  // Walks every valid code. Only kSpecialCard takes kTopStrength; every other code keeps its plain
  // strength, which stays below it.
  for (cards::CardCode code = cards::kMinCard; code <= cards::kMaxCard; ++code) {
    SCOPED_TRACE(code);
    if (code == cards::kSpecialCard) {
      EXPECT_EQ(cards::cardStrength(code), cards::kTopStrength);
    } else {
      EXPECT_EQ(cards::cardStrength(code), cards::cardPlainStrength(code));
      EXPECT_LT(cards::cardStrength(code), cards::kTopStrength);
    }
  }
}

TEST(CardCode, SameCodeStrengthOrdersBySuitThenRank) {
  std::vector<cards::CardCode> order;
  // Suit is the outer loop here, so every card of suit 0 sits below every card of suit 1. The
  // special card is skipped inside the loop and appended last, after both jokers.
  for (std::int32_t suit = 0; suit < 4; ++suit) {
    for (std::int32_t rank : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 1}) {
      if (4 * rank + suit != cards::kSpecialCard) order.push_back(4 * rank + suit);
    }
  }
  order.push_back(cards::kBlackJoker);
  order.push_back(cards::kRedJoker);
  order.push_back(cards::kSpecialCard);
  for (std::size_t i = 1; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    EXPECT_LT(cards::sameCodeStrength(order[i - 1]), cards::sameCodeStrength(order[i]));
  }
}

TEST(CardCode, SameCodeStrengthSaturatesAtTheEndsOfTheRange) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // At both ends of int32 the value saturates instead of wrapping: the maximum maps to itself, and
  // both of the two lowest values map to the minimum.
  EXPECT_EQ(cards::sameCodeStrength(kMax), kMax);
  EXPECT_EQ(cards::sameCodeStrength(kMin + 1), kMin);
  EXPECT_EQ(cards::sameCodeStrength(kMin), kMin);
}

TEST(CardList, SortIsAscendingCodeOrder) {
  // Duplicates stay, and 53 lands last by code alone, since sortCards orders codes, not strengths.
  cards::CardList cards{53, 0, 19, 8, 8};
  cards::sortCards(cards);
  EXPECT_EQ(cards, (cards::CardList{0, 8, 8, 19, 53}));
}

// Short and long lists, valid codes and any other integers, few and many copies.
TEST(CardList, SortAgreesWithAComparisonSort) {
  // A fixed seed gives the same lists on every run. Spreads from 1 up to 4000, with the offset -2,
  // bring in many copies, negative codes and codes beyond the deck.
  std::mt19937 random(11);
  for (std::size_t size : {0, 1, 2, 3, 4, 16, 27, 255, 256, 600}) {
    for (std::uint32_t spread : {1u, 2u, 54u, 64u, 65u, 4000u}) {
      for (int offset : {0, -2}) {
        SCOPED_TRACE(testing::Message() << size << " cards in " << offset << ".." << spread);
        cards::CardList cards;
        for (std::size_t i = 0; i < size; ++i) {
          cards.push_back(static_cast<cards::CardCode>(random() % spread) + offset);
        }
        cards::CardList expected = cards;
        std::sort(expected.begin(), expected.end());
        cards::sortCards(cards);
        EXPECT_EQ(cards, expected);
      }
    }
  }
}

TEST(CardList, SplitString) {
  struct Case {
    std::string text;
    std::string delimiter;
    std::vector<std::string> pieces;
  };
  // The cases show several rules. Empty pieces are dropped. A two-character delimiter is matched
  // whole, so "1, ,2" splits only once. Text ends at an embedded NUL. An empty delimiter returns
  // the text as one piece.
  const Case cases[] = {
      {"a,b", ",", {"a", "b"}},
      {",,,", ",", {}},
      {"abc", ",", {"abc"}},
      {"ab,,cd,", ",", {"ab", "cd"}},
      {"", ",", {}},
      {",a", ",", {"a"}},
      {"1, 2, ", ", ", {"1", "2"}},
      {"1, ,2", ", ", {"1", ",2"}},
      {std::string("a,b\0,c", 6), ",", {"a", "b"}},
      {"a,b", "", {"a,b"}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text '" + c.text + "' at '" + c.delimiter + "'");
    // Starts non-empty so each case shows that splitString clears the output before filling it.
    std::vector<std::string> pieces{"left over"};
    cards::splitString(c.text, c.delimiter, pieces);
    EXPECT_EQ(pieces, c.pieces);
  }
}

TEST(CardList, Parse) {
  struct Case {
    std::string text;
    cards::CardList cards;
  };
  // As the cases show, empty pieces are skipped. Each piece is read after leading whitespace with
  // an optional sign, stopping at the first non-digit. A piece with no digits gives 0, "054" is
  // read as decimal 54, and values beyond int32 clamp, so 2147483648 gives 2147483647.
  const Case cases[] = {
      {"", {}},
      {"5,", {5}},
      {",5,,6", {5, 6}},
      {"7", {7}},
      {" 7", {7}},
      {"7x", {7}},
      {"x,3", {0, 3}},
      {"8,8,9,", {8, 8, 9}},
      {"0,1,52,", {0, 1, 52}},
      {"\t\n-3,+4,-,+", {-3, 4, 0, 0}},
      {"99,054", {99, 54}},
      {"2147483647,2147483648,99999999999999999999", {2147483647, 2147483647, 2147483647}},
      {"-2147483648,-2147483649",
       {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    EXPECT_EQ(cards::parseCardList(c.text), c.cards);
  }
}

TEST(CardList, Format) {
  // Every code is followed by a comma, the last one included, so the empty list gives an empty
  // string.
  EXPECT_EQ(cards::formatCardList(cards::CardList{}), "");
  EXPECT_EQ(cards::formatCardList(cards::CardList{3, 3, 52}), "3,3,52,");
  EXPECT_EQ(cards::formatCardList(cards::CardList{-5, 0}), "-5,0,");
  EXPECT_EQ(cards::formatCardList(cards::CardList{std::numeric_limits<std::int32_t>::min()}),
            "-2147483648,");
}

TEST(CardList, FormatThenParseGivesTheList) {
  cards::CardList all;
  // A round trip over the whole valid range plus a second 8: the trailing comma adds no extra
  // entry when the text is parsed back.
  for (cards::CardCode code = cards::kMinCard; code <= cards::kMaxCard; ++code) all.push_back(code);
  all.push_back(8);
  EXPECT_EQ(cards::parseCardList(cards::formatCardList(all)), all);
}

}  // namespace

// The order the computer players, the hand and the tracker rank by: every
// rank index once, each rank's cards weaker than the next rank's.
TEST(CardCode, RanksByStrengthIsThePlainStrengthOrderOfTheRanks) {
  // Once sorted, the rank order must read exactly 0 to kRankCount - 1, so each rank appears once
  // and none is missing.
  std::vector<std::int32_t> ranks(cards::kRanksByStrength.begin(), cards::kRanksByStrength.end());
  std::sort(ranks.begin(), ranks.end());
  for (std::int32_t r = 0; r < cards::kRankCount; ++r) EXPECT_EQ(ranks[std::size_t(r)], r);
  EXPECT_EQ(cards::kRanksByStrength.back(), cards::kJokerRank);
  for (std::size_t i = 1; i < cards::kRanksByStrength.size(); ++i) {
    SCOPED_TRACE(i);
    const std::int32_t weaker = cards::kRanksByStrength[i - 1],
                       stronger = cards::kRanksByStrength[i];
    // Every card of the weaker rank must be below every card of the stronger one. The kMaxCard
    // bound keeps the joker rank to its valid codes.
    for (cards::CardCode a = 4 * weaker; a < 4 * weaker + 4 && a <= cards::kMaxCard; ++a)
      for (cards::CardCode b = 4 * stronger; b < 4 * stronger + 4 && b <= cards::kMaxCard; ++b)
        EXPECT_LT(cards::cardPlainStrength(a), cards::cardPlainStrength(b)) << a << " " << b;
  }
  EXPECT_EQ(cards::kDeckSize, cards::kMaxCard + 1);
  EXPECT_TRUE(cards::isJokerCode(cards::kBlackJoker) && cards::isJokerCode(cards::kRedJoker));
}
