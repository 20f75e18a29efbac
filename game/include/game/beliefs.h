// What the public record says about the hands a seat cannot see. Every pass
// and every follow was made by a hand that held the cards the seat holds now
// plus those it played later; a hand that could have beaten a play cheaply
// and passed, or broke a group to follow when a whole one would do, is less
// likely. The weights are never zero: people play in every way, so the true
// deal is never ruled out, only made more or less likely.
#pragma once

#include <array>
#include <random>
#include <vector>

#include "game/bot.h"
#include "game/playout.h"

namespace game {

using DealHands = std::array<CardCounts, cards::kSeats>;

class CBeliefs {
 public:
  // `unseen` is every card the seat `site` has not seen; `left` what each
  // seat holds now.
  CBeliefs(const stBotView& view, const CardCounts& unseen);

  // The likelihood of the record, up to a constant, when the other seats
  // hold `hands` (the seat's own entry is ignored); always above zero.
  double weight(const DealHands& hands) const;

  // Deals the unseen cards to the other seats in the counts they hold,
  // `tries` times at random, and keeps one in proportion to its weight.
  void sample(std::mt19937_64& rng, int tries, DealHands& hands) const;

  int clues() const { return int(clues_.size()); }

 private:
  struct stClue {
    int seat = 0;
    CardCounts later{};       // what the seat played after the turn
    cards::stPlayType faced;  // the play it faced
    bool worth = false;       // a round worth beating
    bool passed = false;
    int usedRank = -1;  // the rank it followed with, for a plain follow
    int usedCount = 0;
    int strength = 0;  // the strength it followed with
  };

  double likelihood(const stClue& clue, const CardCounts& hand) const;

  int site_;
  std::array<int, cards::kSeats> left_{};
  cards::CardList pool_;
  std::vector<stClue> clues_;
};

}  // namespace game
