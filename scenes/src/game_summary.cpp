// The finished game, read off the table's facts.
#include "scenes/game_summary.h"

#include "game/points.h"

namespace scenes {

stGameSummary summarizeGame(const TableState& table) {
  stGameSummary summary;
  for (int seat = 0; seat < cards::kSeats; ++seat)
    summary.names[static_cast<std::size_t>(seat)] = table.seat(seat).name;
  for (int side = 0; side < cards::kSides; ++side)
    summary.points[static_cast<std::size_t>(side)] = table.score(side);
  summary.outOrder = table.outOrder();
  // Every point of the deal was either played or still in a hand.
  if (table.playsKnown()) summary.handPoints = game::kDealPoints - game::cardPoints(table.played());
  summary.results = table.results();
  return summary;
}

}  // namespace scenes
