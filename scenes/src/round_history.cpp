// Rounds as they pass.
#include "scenes/round_history.h"

namespace desk {

void RoundHistory::step(int per, const CardList& cards, int now, bool must, int score) {
  if (per >= 0) {
    current_.plays.push_back({per, cards});
    if (!cards.empty()) {
      current_.taker = per;
      current_.points = score;
    }
  }
  if (now >= 0 && must) close();
}

void RoundHistory::finish() {
  close();
}

void RoundHistory::clear() {
  current_ = {};
  last_ = {};
}

void RoundHistory::close() {
  // A lead with nothing played before it (the first of a game) ends no round.
  if (current_.plays.empty()) return;
  last_ = std::move(current_);
  current_ = {};
}

}  // namespace desk
