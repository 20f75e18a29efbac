// A match: the games one table plays add up, side by side, until one side
// has reached the goal (a number of points, or of games played) ahead of the
// other. Kept by the server, so that a player who comes back mid-match is
// told the same total as everyone else.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "cards/seats.h"
#include "protocol/limits.h"

namespace server {

enum class MatchGoal { kPoints, kGames };

struct stMatchTarget {
  MatchGoal goal = MatchGoal::kPoints;
  int target = protocol::kDefaultMatchPoints;
};

// A goal and target as the host's request names them; none when the goal
// is unknown or the target out of its bounds.
std::optional<stMatchTarget> matchTargetOf(std::string_view goal, int target);
std::string_view goalName(MatchGoal goal);

class CMatch {
 public:
  explicit CMatch(stMatchTarget target = {}) : target_(target) {}

  const stMatchTarget& target() const { return target_; }
  // Each side's points so far (side 0: seats 0 and 2).
  const std::array<int, cards::kSides>& totals() const { return totals_; }
  int games() const { return games_; }
  // The side that won, or -1 while the match runs.
  int winner() const { return winner_; }

  // A game ended with these points for each side. A match decided at its
  // goal with the sides level goes on until one side is ahead.
  void addGame(int side0, int side1);
  // A game begins: after a decided match, a new one to the same target.
  void beginGame();
  // A new match, to `target`.
  void restart(stMatchTarget target);

 private:
  stMatchTarget target_;
  std::array<int, cards::kSides> totals_{};
  int games_ = 0;
  int winner_ = -1;
};

}  // namespace server
