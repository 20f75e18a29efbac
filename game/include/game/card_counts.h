// A hand held as the count of each code: what the course of a game and the
// searching player's playouts keep, a few bytes to copy and no allocation.
#pragma once

#include <array>
#include <cstdint>

#include "cards/card.h"

namespace game {

using CardCounts = std::array<std::uint8_t, kMaxCard + 1>;

// Codes out of range are left out.
CardCounts countCards(const CardList& cards);
// Appends the counted cards in ascending code order.
void appendCards(const CardCounts& counts, CardList& out);
CardList listCards(const CardCounts& counts);
// True when `counts` holds every card of `cards`, counting repeats.
bool holdsCards(const CardCounts& counts, const CardList& cards);
int countOf(const CardCounts& counts);
int pointsOf(const CardCounts& counts);

}  // namespace game
