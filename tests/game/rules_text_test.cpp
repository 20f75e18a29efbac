// The rules text describes the game as it is dealt: the decks in the shoe, the
// hand they make and the bombs those cards allow, in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "cards/card.h"
#include "cards/play.h"
#include "cards/seats.h"
#include "game/deck.h"

namespace {

std::string rulesText() {
  std::ifstream in(QUARTET_RULES);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The English and the Chinese word for a small count of decks.
struct stCountWords {
  const char* english;
  const char* chinese;
};
constexpr std::array<stCountWords, 5> kCountWords{
    {{"No", "零"}, {"One", "一"}, {"Two", "两"}, {"Three", "三"}, {"Four", "四"}}};

// What the shoe deals: the most cards of one rank, and of one code.
int mostOfOneRank(const cards::CardList& shoe) {
  int most = 0;
  for (cards::CardCode code = cards::kMinCard; code <= cards::kMaxCard; ++code) {
    if (cards::isJokerCode(code)) continue;
    const auto rank = cards::cardRank(code);
    most = std::max<int>(
        most, static_cast<int>(std::count_if(shoe.begin(), shoe.end(), [rank](cards::CardCode c) {
          return cards::cardRank(c) == rank;
        })));
  }
  return most;
}

int mostOfOneCode(const cards::CardList& shoe) {
  int most = 0;
  for (cards::CardCode code = cards::kMinCard; code <= cards::kMaxCard; ++code) {
    most = std::max<int>(most, static_cast<int>(std::count(shoe.begin(), shoe.end(), code)));
  }
  return most;
}

TEST(RulesTextTest, DescribesTheDecksAndTheHandAsDealt) {
  const std::string rules = rulesText();
  ASSERT_FALSE(rules.empty()) << QUARTET_RULES;
  ASSERT_LT(static_cast<std::size_t>(game::kDecks), kCountWords.size());
  const stCountWords words = kCountWords[game::kDecks];
  const int hand = static_cast<int>(game::newShoe().size()) / cards::kSeats;
  EXPECT_NE(rules.find(std::string(words.english) + " decks are mixed, so a hand of " +
                       std::to_string(hand)),
            std::string::npos);
  EXPECT_NE(
      rules.find(std::string(words.chinese) + "副牌混用，" + std::to_string(hand) + " 张手牌"),
      std::string::npos);
}

TEST(RulesTextTest, NamesOnlyTheBombsTheShoeCanMake) {
  const std::string rules = rulesText();
  const cards::CardList shoe = game::newShoe();
  const int longest = std::min(mostOfOneRank(shoe), cards::kRankBombMax);
  ASSERT_GE(longest, cards::kRankBombMin);
  // The longest bomb the shoe holds is one to the rules library.
  cards::CardList threes;
  std::copy_if(shoe.begin(), shoe.end(), std::back_inserter(threes),
               [](cards::CardCode c) { return cards::cardRank(c) == 0; });
  EXPECT_EQ(cards::classifyPlay(threes).kind, cards::PLAY_RANK_BOMB);

  const std::string range =
      std::to_string(cards::kRankBombMin) + " to " + std::to_string(longest) + " cards of one rank";
  EXPECT_NE(rules.find("- Bomb: " + range), std::string::npos) << range;
  EXPECT_NE(rules.find("- 炸弹：" + std::to_string(cards::kRankBombMin) + " 到 " +
                       std::to_string(longest) + " 张同点数"),
            std::string::npos);

  // Bombs of identical cards are listed only when the shoe can deal one.
  const bool sameCardBombs = mostOfOneCode(shoe) >= cards::kSameCodeBombMin;
  for (const char* line : {"- Same-card bomb", "- 同牌炸弹"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(rules.find(line) != std::string::npos, sameCardBombs);
  }
}

}  // namespace
