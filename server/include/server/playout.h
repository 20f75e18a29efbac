// A game held as card counts, cheap enough to be played to the end thousands
// of times per decision by the searching computer player, and the quick
// policy every seat follows in those playouts. The turns, rounds and scores
// are those of CTable.
#pragma once

#include <array>
#include <cstdint>

#include "cards/card.h"
#include "cards/play.h"
#include "server/table.h"

namespace server {

using CardCounts = std::array<std::uint8_t, kMaxCard + 1>;

struct stPlayout {
  std::array<CardCounts, kSeats> hands{};
  std::array<int, kSeats> left{};
  CardList toBeat;  // ascending; empty when the seat in turn leads
  stPlayType toBeatType;
  int turn = 0;
  int lastPlayer = -1;
  int passes = 0;
  int passesNeeded = 0;
  int roundScore = 0;
  std::array<int, 2> sideScore{};
  bool over = false;

  bool leading() const { return toBeat.empty(); }
  // Takes `cards` (ascending, held by the seat in turn, following the play to
  // beat; empty passes) and moves on to the next turn or the end.
  void apply(const CardList& cards);
  // Plays every seat with quickPlay until a side has gone out.
  void playOut(CardList& scratch);
};

// Counts of a card list, and back.
CardCounts countCards(const CardList& cards);
void appendCards(const CardCounts& counts, CardList& out);

// The quick policy: go out when one play does it, leave the partner's rounds
// alone, beat with the cheapest play of one rank without breaking a bomb,
// bomb or play the special card only for a round worth it or a seat close to
// going out, and lead the weakest whole rank. Writes the play (empty: pass).
void quickPlay(const stPlayout& game, CardList& out);

// What the seat whose turn it is sees of `game`; `played` is every card
// played so far.
stBotView botViewOf(const stPlayout& game, const CardList& played);

// The record of `cards` taken by the seat in turn, made before they are applied.
stBotTurn turnRecord(const stPlayout& game, const CardList& cards);

}  // namespace server
