#include "game/card_counts.h"

#include "game/points.h"

namespace game {

CardCounts countCards(const CardList& cards) {
  CardCounts counts{};
  for (CardCode c : cards)
    if (isValidCard(c)) ++counts[c];
  return counts;
}

void appendCards(const CardCounts& counts, CardList& out) {
  for (CardCode c = kMinCard; c <= kMaxCard; ++c) out.insert(out.end(), counts[c], c);
}

CardList listCards(const CardCounts& counts) {
  CardList out;
  appendCards(counts, out);
  return out;
}

bool holdsCards(const CardCounts& counts, const CardList& cards) {
  CardCounts left = counts;
  for (CardCode c : cards)
    if (!isValidCard(c) || left[c]-- == 0) return false;
  return true;
}

int countOf(const CardCounts& counts) {
  int n = 0;
  for (std::uint8_t k : counts) n += k;
  return n;
}

int pointsOf(const CardCounts& counts) {
  int p = 0;
  for (CardCode c = kMinCard; c <= kMaxCard; ++c) p += counts[c] * cardPoints(c);
  return p;
}

int cardPoints(const CardList& cards) {
  int p = 0;
  for (CardCode c : cards) p += cardPoints(c);
  return p;
}

}  // namespace game
