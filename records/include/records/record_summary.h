// What a list of games shows of one game, taken from its record: when, who
// sat where, and how it ended for the seat it was kept for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "cards/seats.h"
#include "game/bot.h"
#include "game/record.h"

namespace records {

// The seat a watched game is seen from: none of the player's own.
inline constexpr int kWatched = -1;

struct stRecordSummary {
  std::int64_t id = 0;
  std::int64_t playedAt = 0;  // seconds since 1970, UTC
  int ownSeat = kWatched;     // the player's seat; kWatched for a game watched
  std::array<std::string, cards::kSeats> names;
  std::array<std::optional<game::BotLevel>, cards::kSeats> levels;
  // The side of the own seat (seat 0's side for a game watched).
  int ownPoints = 0;
  int otherPoints = 0;
  int result = 0;  // ownPoints - otherPoints

  bool watched() const { return ownSeat == kWatched; }
  bool won() const { return result > 0; }
  bool lost() const { return result < 0; }
  // The seat whose side the points are counted for.
  int viewSeat() const { return watched() ? 0 : ownSeat; }
};

// The summary of a finished game kept for `ownSeat` (or kWatched); the id is
// the store's to give.
stRecordSummary summaryOf(const game::stGameRecord& record, int ownSeat, std::int64_t playedAt);

}  // namespace records
