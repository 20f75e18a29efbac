/*
 * Builds a shoe of kDecks decks, each in code order, and shuffles a list in place by swapping each
 * position, from the end, with a random one at or before it.
 */
#include "game/deck.h"

#include <utility>

namespace game {

cards::CardList newShoe() {
  cards::CardList shoe;
  shoe.reserve(kShoeSize);
  for (int d = 0; d < kDecks; ++d)
    for (cards::CardCode c = cards::kMinCard; c <= cards::kMaxCard; ++c) shoe.push_back(c);
  return shoe;
}

void shuffleCards(cards::CardList& cards, std::mt19937_64& rng) {
  for (std::size_t i = cards.size(); i > 1; --i) std::swap(cards[i - 1], cards[rng() % i]);
}

}  // namespace game
