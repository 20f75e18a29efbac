/*
 * Converts between card lists and per-code counts, and reads counts for how many cards, how many
 * points, and whether a list can be drawn from them. Codes failing isValidCard are dropped when
 * counting and make holdsCards fail.
 */
#include "game/card_counts.h"

#include "game/points.h"

namespace game {

CardCounts countCards(const cards::CardList& cards) {
  CardCounts counts{};
  for (cards::CardCode c : cards)
    if (cards::isValidCard(c)) ++counts[c];
  return counts;
}

void appendCards(const CardCounts& counts, cards::CardList& out) {
  for (cards::CardCode c = cards::kMinCard; c <= cards::kMaxCard; ++c)
    out.insert(out.end(), counts[c], c);
}

cards::CardList listCards(const CardCounts& counts) {
  cards::CardList out;
  appendCards(counts, out);
  return out;
}

// Works on a copy, so each repeat in the list takes its own count. With one copy of c held, {c, c}
// fails at the second c.
bool holdsCards(const CardCounts& counts, const cards::CardList& cards) {
  CardCounts left = counts;
  for (cards::CardCode c : cards)
    if (!cards::isValidCard(c) || left[c]-- == 0) return false;
  return true;
}

int countOf(const CardCounts& counts) {
  int n = 0;
  for (std::uint8_t k : counts) n += k;
  return n;
}

int pointsOf(const CardCounts& counts) {
  int p = 0;
  for (cards::CardCode c = cards::kMinCard; c <= cards::kMaxCard; ++c)
    p += counts[c] * cardPoints(c);
  return p;
}

int cardPoints(const cards::CardList& cards) {
  int p = 0;
  for (cards::CardCode c : cards) p += cardPoints(c);
  return p;
}

}  // namespace game
