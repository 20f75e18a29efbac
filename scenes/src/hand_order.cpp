// Sorting the hand by strength: singles weakest first, then every bomb the
// hand holds (four or more of a rank, or three or more of one code), weakest
// bomb first, then the special card.
#include "scenes/hand_order.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace desk {
namespace {

constexpr int kMinRankBomb = 4;
constexpr int kMinSameCodeBomb = 3;

bool byStrength(CardCode a, CardCode b) {
  return std::tuple(cardPlainStrength(a), a) < std::tuple(cardPlainStrength(b), b);
}

}  // namespace

CardList orderHand(CardList cards, HandOrder order) {
  sortCards(cards);
  if (order == HandOrder::kByCode) return cards;

  std::map<int, int> perRank;
  std::map<CardCode, int> perCode;
  for (CardCode code : cards) {
    if (code == kSpecialCard || isJokerCode(code)) continue;
    ++perRank[cardRank(code)];
    ++perCode[code];
  }
  auto inBomb = [&](CardCode code) {
    if (code == kSpecialCard || isJokerCode(code)) return false;
    return perRank[cardRank(code)] >= kMinRankBomb || perCode[code] >= kMinSameCodeBomb;
  };

  CardList plain, bombs, special;
  for (CardCode code : cards) {
    if (code == kSpecialCard) {
      special.push_back(code);
    } else if (inBomb(code)) {
      bombs.push_back(code);
    } else {
      plain.push_back(code);
    }
  }
  std::stable_sort(plain.begin(), plain.end(), byStrength);
  // Bombs stay together by rank: the smaller, then the weaker rank first.
  std::stable_sort(bombs.begin(), bombs.end(), [&](CardCode a, CardCode b) {
    return std::tuple(perRank[cardRank(a)], cardPlainStrength(a & ~3), a) <
           std::tuple(perRank[cardRank(b)], cardPlainStrength(b & ~3), b);
  });
  cards.clear();
  for (const CardList* part : {&plain, &bombs, &special}) {
    cards.insert(cards.end(), part->begin(), part->end());
  }
  return cards;
}

}  // namespace desk
