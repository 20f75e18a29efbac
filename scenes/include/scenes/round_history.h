// The plays of the round before the one on the table. A round runs from a
// lead to the next lead; whoever made its last play took its points.
#pragma once

#include <vector>

#include "cards/card.h"

namespace scenes {

struct stRoundPlay {
  int seat = -1;
  cards::CardList cards;  // empty: a pass
};

struct stRound {
  std::vector<stRoundPlay> plays;
  int taker = -1;  // the seat of the round's last play, -1 if all passed
  int points = 0;  // the table's score when that play was made
};

class RoundHistory {
 public:
  // One game step as the server reports it: seat `per` played `cards` (or
  // -1 for none), then seat `now`'s turn begins (-1 for none), leading when
  // `must`; `score` is the points on the table after the play.
  void step(int per, const cards::CardList& cards, int now, bool must, int score);
  // The game ended: the round on the table is the last one.
  void finish();
  // A new deal: nothing is remembered.
  void clear();

  bool hasLastRound() const { return !last_.plays.empty(); }
  const stRound& lastRound() const { return last_; }

 private:
  void close();

  stRound current_;
  stRound last_;
};

}  // namespace scenes
