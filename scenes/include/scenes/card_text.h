// Cards written out for a player to read, where the table shows them as text.
#pragma once

#include <string>

#include "cards/card.h"

namespace scenes {

// "A", "2" ... "10", "J", "Q", "K" for rank index 0..12; empty otherwise.
std::string rankText(int rank);
// Rank and suit ("10♥", "A♠"); "BJ" and "RJ" for the jokers; "?" for no card.
std::string cardText(cards::CardCode code);
// The cards of a play, separated by spaces.
std::string playText(const cards::CardList& cards);

}  // namespace scenes
