// The shoe a game is dealt from: two whole decks, jokers included, shuffled
// on a seeded generator so that a seed gives the same deal with any standard
// library.
#pragma once

#include <random>

#include "cards/card.h"
#include "cards/seats.h"

namespace game {

inline constexpr int kDecks = 2;
inline constexpr int kShoeSize = kDecks * cards::kDeckSize;
inline constexpr int kHandSize = kShoeSize / cards::kSeats;

// Every card of the shoe, deck after deck, in code order.
cards::CardList newShoe();

// Fisher-Yates from the last card down, one draw of `rng` a card.
void shuffleCards(cards::CardList& cards, std::mt19937_64& rng);

}  // namespace game
