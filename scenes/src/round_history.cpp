// Rounds as they pass.
#include "scenes/round_history.h"

#include "game/deck.h"

namespace scenes {
namespace {

// No real round is longer: every card of the shoe played once, with a pass of
// each other seat between plays. A server that never leads again gets the
// latest plays kept, not a list that grows for ever.
constexpr std::size_t kMostPlays = std::size_t(game::kShoeSize) * cards::kSeats;

}  // namespace

void RoundHistory::step(int per, const cards::CardList& cards, int now, bool must, int score) {
  if (per >= 0) {
    if (current_.plays.size() == kMostPlays) current_.plays.erase(current_.plays.begin());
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

}  // namespace scenes
