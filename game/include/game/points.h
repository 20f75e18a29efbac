// The points a card is worth: each 5 counts 5, each 10 and each K 10; the
// rest nothing. A deal holds kDealPoints in all.
#pragma once

#include <array>
#include <cstdint>

#include "cards/card.h"
#include "game/deck.h"

namespace game {

inline constexpr std::array<int, 14> kRankPoints{0, 0, 0, 0, 5, 0, 0, 0, 0, 10, 0, 0, 10, 0};

constexpr int cardPoints(cards::CardCode code) {
  return cards::isValidCard(code) ? kRankPoints[std::size_t(cards::cardRank(code))] : 0;
}

// The points of a list; codes out of range count nothing.
int cardPoints(const cards::CardList& cards);

inline constexpr int kDealPoints = [] {
  int total = 0;
  for (cards::CardCode c = cards::kMinCard; c <= cards::kMaxCard; ++c)
    total += kDecks * cardPoints(c);
  return total;
}();

}  // namespace game
