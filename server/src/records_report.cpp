/*
 * Builds a tab-separated table of how each human player did in the kept games. Every seat with no
 * bot level adds one game to the player's "all" row and one to the row for the kind of opponents
 * it faced. Names come out in map order, and each kind row appears only if it has at least one
 * game.
 */
#include "server/records_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

namespace server {

namespace {

constexpr std::array<game::BotLevel, 4> kLevels{game::BotLevel::kEasy, game::BotLevel::kNormal,
                                                game::BotLevel::kHard, game::BotLevel::kExpert};
// The opponents' kinds: the levels in their order, then people.
constexpr std::size_t kPeople = kLevels.size();

// Points are summed as long long, so many high-scoring games cannot overflow an int.
struct stTally {
  int played = 0, won = 0, lost = 0;
  long long points = 0;
};

// The opponents are the seat's other side and that side's partner. If either has no level, a
// person sat there and the game counts as "people". Otherwise the higher of the two levels is the
// kind, so Easy with Hard counts as Hard, and its value serves as the index into kLevels.
std::size_t opponentsOf(const stKeptGame& game, int seat) {
  const int side = cards::otherSide(cards::sideOf(seat));
  const auto& first = game.levels[std::size_t(side)];
  const auto& second = game.levels[std::size_t(cards::partnerOf(side))];
  if (!first || !second) return kPeople;
  return std::size_t(std::max(*first, *second));
}

std::string line(const std::string& name, const char* against, const stTally& t) {
  char average[32];
  // A row with no games shows 0.00 rather than dividing by zero; 7 points over 2 games prints
  // 3.50.
  std::snprintf(average, sizeof average, "%.2f", t.played ? double(t.points) / t.played : 0.0);
  return name + '\t' + against + '\t' + std::to_string(t.played) + '\t' + std::to_string(t.won) +
         '\t' + std::to_string(t.lost) + '\t' + average + '\t' + std::to_string(t.points) + '\n';
}

}  // namespace

std::string recordsReport(const std::vector<stKeptGame>& games) {
  // all, then by opponents' kind
  std::map<std::string, std::array<stTally, kPeople + 2>> byName;
  for (const stKeptGame& game : games)
    for (int seat = 0; seat < cards::kSeats; ++seat) {
      // A seat with a bot level is the computer and gets no row of its own.
      if (game.levels[std::size_t(seat)]) continue;
      auto& tallies = byName[game.names[std::size_t(seat)]];
      const int result = game.result[std::size_t(seat)];
      for (stTally* t : {&tallies[0], &tallies[1 + opponentsOf(game, seat)]}) {
        ++t->played;
        t->won += result > 0;
        t->lost += result < 0;
        // Points come from the side's score, so partners get the same points even though won and
        // lost follow each seat's own result.
        t->points += game.score[std::size_t(cards::sideOf(seat))];
      }
    }
  std::string report = "name\tagainst\tplayed\twon\tlost\tpoints per game\tpoints\n";
  for (const auto& [name, tallies] : byName) {
    report += line(name, "all", tallies[0]);
    for (std::size_t kind = 0; kind <= kPeople; ++kind)
      if (tallies[1 + kind].played > 0)
        report += line(name, kind == kPeople ? "people" : game::botLevelName(kLevels[kind]),
                       tallies[1 + kind]);
  }
  return report;
}

}  // namespace server
