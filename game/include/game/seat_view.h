// What one seat knows of a game at its turn, in plain facts, and the computer
// player's view made from them: the one way a view is made, whether the facts
// come from a game the library runs or from a table that follows a server.
// And back: the game rebuilt from what a seat sees, into which the searching
// levels deal the cards they have not seen.
#pragma once

#include <array>
#include <optional>

#include "cards/card.h"
#include "cards/seats.h"
#include "game/bot.h"
#include "game/card_counts.h"
#include "game/game.h"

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

// What the seat whose turn it is sees of `game`.
stBotView botViewOf(const stGame& game);

// The record of `cards` taken by the seat in turn, made before they are applied.
stBotTurn turnRecord(const stGame& game, const cards::CardList& cards);

// The game as the seat in turn sees it, and the cards it has not seen.
struct stSeatGame {
  // The seat's own hand in place; every other hand empty, to be dealt from
  // `unseen` in the counts `game.left` gives.
  stGame game;
  CardCounts unseen{};
  int unseenTotal = 0;  // which the other seats hold between them
};

// The game `view` was taken from; none when no game gives it: a seat out of
// range, a card seen more often than the shoe holds it, or other seats
// holding more or fewer cards than are unseen.
std::optional<stSeatGame> gameFromView(const stBotView& view);

}  // namespace game
