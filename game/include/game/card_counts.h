// A hand held as the count of each code: what the course of a game and the
// searching player's playouts keep, a few bytes to copy and no allocation.
#pragma once

#include <array>
#include <cstdint>

#include "cards/card.h"

namespace game {

using CardCounts = std::array<std::uint8_t, cards::kDeckSize>;

// Codes out of range are left out.
CardCounts countCards(const cards::CardList& cards);
// Appends the counted cards in ascending code order.
void appendCards(const CardCounts& counts, cards::CardList& out);
cards::CardList listCards(const CardCounts& counts);
// True when `counts` holds every card of `cards`, counting repeats.
bool holdsCards(const CardCounts& counts, const cards::CardList& cards);
int countOf(const CardCounts& counts);
int pointsOf(const CardCounts& counts);

}  // namespace game
