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
  std::uint64_t seed = 1;
  int jobs = 1;  // threads; 0: one per core
  int playouts = kDefaultPlayouts;
  // When above zero, no deal is begun after this many seconds: the match
  // ends with the deals played so far, the same ones whatever the threads.
  double stopAfterSeconds = 0;
};

struct stArenaDeal {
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
// `progress`, when given, receives the summary of the deals played so far
// after every `progressEvery` deals.
stArenaResult runArena(const stArenaOptions& options,
                       const std::function<void(const stArenaResult&)>& progress = {},
                       int progressEvery = 100);

// The second side's name: its level, or the mix it plays as, "hard+normal".
std::string opponentName(const stArenaOptions& options);

std::string formatArenaReport(const stArenaOptions& options, const stArenaResult& result);
std::string formatArenaJson(const stArenaOptions& options, const stArenaResult& result);

}  // namespace game
