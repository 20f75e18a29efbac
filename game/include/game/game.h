// The course of one game as a value: the hands dealt from the shoe, whose
// turn it is, the play to beat, passes, the round's winner and who leads
// next, the points on the table and per side, the seats that are out, the
// end and every seat's result. The table server referees its games with it
// and the searching computer player plays thousands of them out per
// decision, so it is held as card counts and copies without allocating once
// its lists have grown.
#pragma once

#include <array>
#include <random>

#include "cards/card.h"
#include "cards/play.h"
#include "cards/seats.h"
#include "game/card_counts.h"

namespace game {

struct stGame {
  std::array<CardCounts, cards::kSeats> hands{};
  std::array<int, cards::kSeats> left{};  // cards each seat holds
  CardCounts played{};                    // every card played so far
  cards::CardList toBeat;                 // ascending; empty when the seat in turn leads
  cards::stPlayType toBeatType;
  int turn = -1;  // the seat to play; -1 once over
  int lastPlayer = -1;
  int passes = 0;        // since the play to beat
  int passesNeeded = 0;  // by every other seat still holding cards
  // Points of the cards played in this round; once over, those of the last
  // round, already counted in its side's score.
  int roundScore = 0;
  std::array<int, cards::kSides> sideScore{};
  int turns = 0;  // plays and passes made
  bool over = false;

  // Shuffles a new shoe on `rng`, deals each seat its hand in seat order and
  // draws the seat that leads.
  static stGame deal(std::mt19937_64& rng);

  bool leading() const { return toBeat.empty(); }
  bool isOut(int site) const { return left[site] == 0; }
  bool sideOut(int side) const { return isOut(side) && isOut(cards::partnerOf(side)); }
  // The next seat after `site` that still holds cards; -1 when none does.
  int nextActive(int site) const;
  cards::CardList hand(int site) const { return listCards(hands[site]); }

  // True when the seat in turn may make `cards` (any order; empty passes): a
  // pass when it does not lead, else cards it holds that follow the play to
  // beat.
  bool allows(const cards::CardList& cards) const;
  // Makes `cards` (ascending, allowed) for the seat in turn and moves on. When
  // everyone else still in play has passed, the last player's side takes the
  // round and the last player leads, or its partner when it is out. When a
  // side is out the game is over: that side takes the round and every point
  // still held, so the two scores add up to the deal's.
  void apply(const cards::CardList& cards);

  // A seat's result once over: its side's points minus the other side's.
  int result(int site) const;

  friend bool operator==(const stGame&, const stGame&) = default;
};

}  // namespace game
