// The match's arithmetic.
#include "server/match.h"

#include "protocol/keys.h"

namespace server {

// Empty when the goal name is neither of the two known ones or when the target is outside that
// goal's inclusive range.
std::optional<stMatchTarget> matchTargetOf(std::string_view goal, int target) {
  if (goal == protocol::goal::kPoints && target >= protocol::kMinMatchPoints &&
      target <= protocol::kMaxMatchPoints)
    return stMatchTarget{MatchGoal::kPoints, target};
  if (goal == protocol::goal::kGames && target >= protocol::kMinMatchGames &&
      target <= protocol::kMaxMatchGames)
    return stMatchTarget{MatchGoal::kGames, target};
  return std::nullopt;
}

std::string_view goalName(MatchGoal goal) {
  return goal == MatchGoal::kGames ? protocol::goal::kGames : protocol::goal::kPoints;
}

void CMatch::addGame(int side0, int side1) {
  // A finished match is restarted at the same target before the game is counted, so totals carry
  // over only within one match.
  if (winner_ >= 0) restart(target_);
  totals_[0] += side0;
  totals_[1] += side1;
  ++games_;
  const bool reached = target_.goal == MatchGoal::kGames
                           ? games_ >= target_.target
                           : totals_[0] >= target_.target || totals_[1] >= target_.target;
  // Level totals set no winner, so the match goes on: at target 5, totals of 5 to 5 keep it open.
  if (reached && totals_[0] != totals_[1]) winner_ = totals_[0] > totals_[1] ? 0 : 1;
}

void CMatch::beginGame() {
  if (winner_ >= 0) restart(target_);
}

// Resets every count by replacing the match with a new one at `target`.
void CMatch::restart(stMatchTarget target) {
  *this = CMatch(target);
}

}  // namespace server
