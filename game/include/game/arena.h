// Two levels of computer player against each other on duplicate deals: each
// deal is played twice with the sides swapped, so the luck of the deal
// cancels. Deals come from a seed and the results do not depend on how many
// threads play them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/bot.h"

namespace game {

struct stArenaOptions {
  std::array<BotLevel, 2> levels{BotLevel::kHard, BotLevel::kNormal};
  // When not empty, the first level plays against this mix instead of the
  // second: the other side's two seats take its levels in turn, deal by deal.
  std::vector<BotLevel> against;
  int deals = 100;
  // The number of the first deal: a long match can be played in parts, deals
  // 0..999 in one and 1000..1999 in another, and read together from their logs.
  int firstDeal = 0;
  std::uint64_t seed = 1;
  int jobs = 1;  // threads; 0: one per core
  int playouts = kDefaultPlayouts;
  // When above zero, no deal is begun after this many seconds: the match
  // ends with the deals played so far, the same ones whatever the threads.
  double stopAfterSeconds = 0;
};

struct stArenaDeal {
  int number = 0;
  // The first level's points in the game where it holds seats 0 and 2, then
  // in the game where it holds seats 1 and 3; the other level has the rest
  // of the deal's 200.
  std::array<int, 2> firstPoints{};
  int illegalPlays = 0;
};

// A summary with a 95% confidence interval (mean ± half).
struct stEstimate {
  double mean = 0;
  double half = 0;
};

struct stArenaResult {
  std::vector<stArenaDeal> deals;
  // Thread CPU time of every decision by each level, in microseconds.
  std::array<std::vector<double>, 2> decisionMicros;

  int games() const { return 2 * int(deals.size()); }
  int wins(int level) const;
  int ties() const;
  int illegalPlays() const;
  stEstimate points(int level) const;  // per game
  stEstimate margin() const;           // first minus second, per game
  stEstimate winShare(int level) const;
};

// Both games of deal number `deal`; the decision times go to `times` when given.
stArenaDeal playDuplicate(const stArenaOptions& options, int deal,
                          std::array<std::vector<double>, 2>* times);
struct stArenaWatch {
  // Every deal as it is finished, in the order they finish.
  std::function<void(const stArenaDeal&)> dealPlayed;
  // The summary of the deals played so far, after every `progressEvery` deals.
  std::function<void(const stArenaResult&)> progress;
  int progressEvery = 100;
};

stArenaResult runArena(const stArenaOptions& options, const stArenaWatch& watch = {});

// The second side's name: its level, or the mix it plays as, "hard+normal".
std::string opponentName(const stArenaOptions& options);

std::string formatArenaReport(const stArenaOptions& options, const stArenaResult& result);
std::string formatArenaJson(const stArenaOptions& options, const stArenaResult& result);

// The deal log: a line naming the match (levels, seed, playouts), then a line
// for each deal played, so that the parts of a long match, or a match cut
// short, can be summed up later. Decision times are not kept.
std::string dealLogHeader(const stArenaOptions& options);
std::string dealLogLine(const stArenaDeal& deal);
// The deals of every log of this match, in deal order; empty with `error` set
// when a log is of another match, has a line it cannot read, or gives one deal
// two different results. A deal found in two logs with the same result counts
// once.
std::vector<stArenaDeal> readDealLogs(const stArenaOptions& options,
                                      const std::vector<std::string>& texts, std::string& error);

}  // namespace game
