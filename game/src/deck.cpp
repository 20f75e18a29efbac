#include "game/deck.h"

#include <utility>

namespace game {

CardList newShoe() {
  CardList shoe;
  shoe.reserve(kShoeSize);
  for (int d = 0; d < kDecks; ++d)
    for (CardCode c = kMinCard; c <= kMaxCard; ++c) shoe.push_back(c);
  return shoe;
}

void shuffleCards(CardList& cards, std::mt19937_64& rng) {
  for (std::size_t i = cards.size(); i > 1; --i) std::swap(cards[i - 1], cards[rng() % i]);
}

}  // namespace game
