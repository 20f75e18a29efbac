// The player's figures over the games kept: played, won, lost, points in
// total and per game, against each computer level and against people, and
// the points of the latest games for the chart. Games watched do not count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/bot.h"
#include "records/record_summary.h"

namespace records {

// The chart shows the points of this many latest games.
inline constexpr std::size_t kChartGames = 50;

struct stTally {
  int played = 0;
  int won = 0;
  int lost = 0;
  std::int64_t points = 0;  // the own side's, added up
  double average() const { return played > 0 ? static_cast<double>(points) / played : 0.0; }
};

// Whom a game was played against: a computer level when both opponents are
// computer players (the stronger level when they differ), else people.
inline constexpr std::size_t kOpponentKinds = 5;
inline constexpr std::size_t kPeople = 4;
std::size_t opponentKind(const stRecordSummary& game);

struct stHistory {
  stTally all;
  // Indexed by BotLevel (easy, normal, hard, expert), then kPeople.
  std::array<stTally, kOpponentKinds> against{};
  // The own side's points of the latest kChartGames games, oldest first.
  std::vector<int> recentPoints;
  // Their results (own points less the other side's), in the same order.
  std::vector<int> recentResults;
};

// `games` newest first, as the store lists them.
stHistory historyOf(const std::vector<stRecordSummary>& games);

}  // namespace records
