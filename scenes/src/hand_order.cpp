// Sorting the hand by strength: singles weakest first, then every bomb the
// hand holds (four or more of a rank, or three or more of one code), weakest
// bomb first, then the special card.
#include "scenes/hand_order.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "cards/play.h"

namespace scenes {
namespace {

bool byStrength(cards::CardCode a, cards::CardCode b) {
  return std::tuple(cards::cardPlainStrength(a), a) < std::tuple(cards::cardPlainStrength(b), b);
}

}  // namespace

cards::CardList orderHand(cards::CardList cards, HandOrder order) {
  if (order == HandOrder::kByCode) {
    cards::sortCards(cards);
    return cards;
  }
  return orderByStrength(std::move(cards)).cards;
}

stStrengthOrder orderByStrength(cards::CardList cards) {
  cards::sortCards(cards);

  std::map<int, int> perRank;
  std::map<cards::CardCode, int> perCode;
  for (cards::CardCode code : cards) {
    if (code == cards::kSpecialCard || cards::isJokerCode(code)) continue;
    ++perRank[cards::cardRank(code)];
    ++perCode[code];
  }
  auto inBomb = [&](cards::CardCode code) {
    if (code == cards::kSpecialCard || cards::isJokerCode(code)) return false;
    return perRank[cards::cardRank(code)] >= cards::kRankBombMin ||
           perCode[code] >= cards::kSameCodeBombMin;
  };

  cards::CardList plain, bombs, special;
  for (cards::CardCode code : cards) {
    if (code == cards::kSpecialCard) {
      special.push_back(code);
    } else if (inBomb(code)) {
      bombs.push_back(code);
    } else {
      plain.push_back(code);
    }
  }
  std::stable_sort(plain.begin(), plain.end(), byStrength);
  // Bombs stay together by rank: the smaller, then the weaker rank first.
  std::stable_sort(bombs.begin(), bombs.end(), [&](cards::CardCode a, cards::CardCode b) {
    return std::tuple(perRank[cards::cardRank(a)], cards::cardPlainStrength(a & ~3), a) <
           std::tuple(perRank[cards::cardRank(b)], cards::cardPlainStrength(b & ~3), b);
  });
  cards.clear();
  for (const cards::CardList* part : {&plain, &bombs, &special}) {
    cards.insert(cards.end(), part->begin(), part->end());
  }
  return {std::move(cards), plain.size()};
}

}  // namespace scenes
