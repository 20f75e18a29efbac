/*
 * Builds the summary stored for a game. Names and levels are copied seat by seat, a seat outside
 * 0..3 becomes kWatched, and the points are split by the side of summary.viewSeat().
 */
#include "records/record_summary.h"

namespace records {

stRecordSummary summaryOf(const game::stGameRecord& record, int ownSeat, std::int64_t playedAt) {
  stRecordSummary summary;
  summary.playedAt = playedAt;
  summary.ownSeat = ownSeat >= 0 && ownSeat < cards::kSeats ? ownSeat : kWatched;
  for (std::size_t s = 0; s < record.seats.size(); ++s) {
    summary.names[s] = record.seats[s].name;
    summary.levels[s] = record.seats[s].level;
  }
  const int side = cards::sideOf(summary.viewSeat());
  summary.ownPoints = record.sideScore[static_cast<std::size_t>(side)];
  summary.otherPoints = record.sideScore[static_cast<std::size_t>(cards::otherSide(side))];
  summary.result = summary.ownPoints - summary.otherPoints;
  return summary;
}

}  // namespace records
