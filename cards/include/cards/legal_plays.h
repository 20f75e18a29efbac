// Every play a hand can make against the play to beat, for hints and for the
// computer players.
//
// The order, cheapest first:
//   1. plays that are no bomb, then bombs;
//   2. plays that are no bomb by kind: single, pair, triple, triple with a
//      pair, pair run, triple run; bombs from the weakest kind: rank bombs,
//      then same-code bombs;
//   3. fewer cards first;
//   4. lower strength (as classifyPlay gives it) first;
//   5. the lower codes first, compared in ascending code order.
// So against a play that is no bomb the weakest answer of the same kind comes
// first and bombs last, the weakest bomb first; a free lead starts with the
// lowest single. A play is listed exactly when canFollow accepts it, so codes
// of the hand outside 0..53 are never played.
#pragma once

#include <span>
#include <vector>

#include "cards/card.h"

namespace cards {

// Every distinct play from `hand` that may follow `previous` (empty: a free lead), each multiset
// once, each play in ascending code order, ordered cheapest first.
std::vector<CardList> legalPlays(std::span<const CardCode> hand,
                                 std::span<const CardCode> previous);

// True when `a` comes before `b` in the order above. Both in ascending code
// order and legal combinations.
bool isCheaperPlay(std::span<const CardCode> a, std::span<const CardCode> b);

}  // namespace cards
