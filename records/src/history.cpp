/*
 * Folds a newest-first list of game summaries into tallies, skipping watched games, and keeps the
 * latest kChartGames for the chart in oldest-first order.
 */
#include "records/history.h"

#include <algorithm>

namespace records {

std::size_t opponentKind(const stRecordSummary& game) {
  // The opponents sit on the side opposite the view seat; a person in either of their seats makes
  // the game count against people, else it counts under the larger of their two BotLevel values.
  const int side = cards::otherSide(cards::sideOf(game.viewSeat()));
  const auto& first = game.levels[static_cast<std::size_t>(side)];
  const auto& second = game.levels[static_cast<std::size_t>(cards::partnerOf(side))];
  if (!first || !second) return kPeople;
  return static_cast<std::size_t>(std::max(*first, *second));
}

stHistory historyOf(const std::vector<stRecordSummary>& games) {
  stHistory history;
  for (const stRecordSummary& game : games) {
    if (game.watched()) continue;
    for (stTally* tally : {&history.all, &history.against[opponentKind(game)]}) {
      ++tally->played;
      tally->won += game.won() ? 1 : 0;
      tally->lost += game.lost() ? 1 : 0;
      tally->points += game.ownPoints;
    }
    // Games arrive newest first, so the first kChartGames taken are the latest; the reversals
    // below put them oldest first.
    if (history.recentPoints.size() < kChartGames) {
      history.recentPoints.push_back(game.ownPoints);
      history.recentResults.push_back(game.result);
    }
  }
  std::reverse(history.recentPoints.begin(), history.recentPoints.end());
  std::reverse(history.recentResults.begin(), history.recentResults.end());
  return history;
}

}  // namespace records
