// What one seat knows of a game at its turn, in plain facts, and the computer
// player's view made from them: the one way a view is made, whether the facts
// come from a game the library runs or from a table that follows a server.
#pragma once

#include <array>

#include "cards/card.h"
#include "cards/seats.h"
#include "game/bot.h"

namespace game {

struct stSeatFacts {
  int site = -1;
  cards::CardList hand;    // any order
  cards::CardList toBeat;  // any order; empty when the seat leads
  int lastPlayer = -1;     // the seat that made the play to beat, -1 when unknown
  int passes = 0;          // passes since the play to beat
  std::array<int, cards::kSeats> cardsLeft{};
  cards::CardList played;  // every card played so far in this game
  int roundScore = 0;      // points on the table in this round
  std::array<int, cards::kSides> sideScore{};
};

stBotView botViewOf(const stSeatFacts& facts);

}  // namespace game
