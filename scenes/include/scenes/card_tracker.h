// What the other three seats can still hold: for each rank, from the
// strongest, every card of the decks in play minus the player's own deal and
// minus every card the others have played. The player's own plays leave the
// hand, which was counted at the deal, so they are not counted again.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "cards/card.h"
#include "scenes/table_state.h"

namespace scenes {

class CardTracker {
 public:
  // The count for the table as it stands: the own deal and every other
  // seat's plays; nothing without an own seat or with plays unknown.
  static CardTracker of(const TableState& table);

  // Red joker, black joker, the special card, then the thirteen ranks by
  // strength ("2", "A", "K" ... "3").
  static constexpr std::size_t kRows = 16;

  // A new deal to the player in server seat `ownSeat`: everything starts again.
  void deal(int ownSeat, const cards::CardList& hand);
  // A new deal watched from no seat, `perSeat` cards to each: every card is
  // still out until it is played.
  void watch(int perSeat);
  // Seat `seat` played `cards` (empty: a pass).
  void play(int seat, const cards::CardList& cards);
  // No game: nothing is tracked.
  void clear();

  bool active() const { return decks_ > 0; }
  int decks() const { return decks_; }
  // Cards of row `row` still out with the other seats.
  int out(std::size_t row) const;
  std::array<int, kRows> outs() const;

  // The row a card is counted in; kRows for a code that names no card.
  static std::size_t rowOf(cards::CardCode code);
  // The short name shown for a row ("RJ", "BJ", "5♦", "2", "A", ...).
  static std::string rowName(std::size_t row);
  // How many cards of a row one deck holds.
  static int perDeck(std::size_t row);

 private:
  int ownSeat_ = -1;
  int decks_ = 0;
  std::array<int, kRows> known_{};  // the player's deal and the others' plays
};

}  // namespace scenes
