// What the three levels share: the legal plays of a hand and how much a play
// costs the hand it leaves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cards/card.h"
#include "cards/play.h"
#include "game/bot.h"

namespace game {

// Every play of `hand` that may follow `previous` (lead: empty), each
// ascending, from the rules library's enumerator; listed in code order, so
// that a level's choice among equally good plays does not hang on the
// enumerator's order.
std::vector<cards::CardList> candidatePlays(const cards::CardList& hand,
                                            const cards::CardList& previous);

bool follows(const cards::CardList& previous, const cards::CardList& play);

// The hand by rank, to judge what a play breaks apart.
class CHandShape {
 public:
  static constexpr int kRanks = cards::kRankCount;
  static constexpr int kBreakGroup = 12;
  static constexpr int kBreakBomb = 10000;
  // The special card inside a plain play throws its top strength away.
  static constexpr int kSpecialInPlainPlay = 30;

  explicit CHandShape(const cards::CardList& hand);

  int size(int rank) const { return size_[rank]; }
  // Three identical codes, or four or more cards of one rank other than the
  // jokers: the cards a bomb can be made of. Four jokers are no bomb.
  bool bombRank(int rank) const { return bomb_[rank]; }
  // The play's strength, and a charge for each rank it splits.
  int cost(const cards::CardList& play, const cards::stPlayType& type) const;

 private:
  std::array<int, kRanks> size_{};
  std::array<bool, kRanks> bomb_{};
};

// The plays worth searching: the normal level's choice and the pass first,
// then the `perKind` cheapest plays of each kind and size, cheapest first, at
// most `most` in all. `hand` is the view's hand, sorted.
std::vector<cards::CardList> shortlist(const stBotView& view, const cards::CardList& hand,
                                       std::size_t most, std::size_t perKind);

// A seed for one decision, from the table's seed and what the seat sees.
std::uint64_t viewSeed(const stBotView& view, std::uint64_t seed);

}  // namespace game
