// The three levels over many deals: only legal plays, the search keeps its
// budget, and the arena repeats.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "cards/play.h"
#include "game/arena.h"
#include "game/bot.h"
#include "game/game.h"
#include "game/playout.h"
#include "game/points.h"
#include "game/seat_view.h"
#include "test_support/sanitizer_scale.h"

using namespace game;

namespace {

// Empty when `play` may be made by the seat in turn, else why not; worked
// out here from the rules library, apart from the game's own check.
std::string fault(const stGame& game, const cards::CardList& play) {
  if (play.empty()) return game.leading() ? "a pass on a lead" : "";
  CardCounts hand = game.hands[game.turn];
  for (cards::CardCode c : play)
    if (!cards::isValidCard(c) || hand[c]-- == 0) return "a card not held";
  if (!std::is_sorted(play.begin(), play.end())) return "not ascending";
  cards::CardList previous = game.toBeat, next = play;
  return cards::canFollow(previous, next) ? ""
                                          : "does not follow " + cards::formatCardList(game.toBeat);
}

}  // namespace

// The quick policy runs inside every search: thousands of whole games of it
// in each style, every play checked, every game ending with the deal's 200
// points shared. The expert's style leads and follows the five-card plays and
// runs too.
TEST(Playout, QuickPolicyPlaysOnlyLegalPlaysToTheEnd) {
  for (QuickStyle style : {QuickStyle::kRanks, QuickStyle::kCombinations}) {
    SCOPED_TRACE(style == QuickStyle::kRanks ? "ranks" : "combinations");
    std::mt19937_64 rng(7);
    cards::CardList play;
    std::map<cards::PlayKind, int> made;
    for (int g = 0; g < test_support::sanitizerScaled(2000); ++g) {
      stGame game = stGame::deal(rng);
      int turns = 0;
      while (!game.over) {
        quickPlay(game, play, style);
        const std::string why = fault(game, play);
        ASSERT_TRUE(why.empty()) << "game " << g << " turn " << turns << ": "
                                 << cards::formatCardList(play) << ": " << why;
        if (!play.empty() && !game.leading()) ++made[cards::classifyPlay(play).kind];
        game.apply(play);
        ASSERT_LT(++turns, 2000) << "game " << g << " does not end";
      }
      EXPECT_EQ(game.sideScore[0] + game.sideScore[1], kDealPoints);
    }
    // Followed in kind, not only by bombs or going out.
    const bool combinations = style == QuickStyle::kCombinations;
    EXPECT_EQ(made[cards::PLAY_TRIPLE_WITH_PAIR] > 50, combinations);
    EXPECT_EQ(made[cards::PLAY_PAIR_RUN] > 0, combinations);
  }
}

// The two styles on one position each: what the expert's playouts shed where
// the hard level's play by ranks.
TEST(Playout, TheCombinationStyleShedsFiveCardPlaysAndRuns) {
  struct stCase {
    const char* what;
    cards::CardList hand, toBeat, ranks, combinations;
  };
  const stCase cases[] = {
      {"leads the weakest triple with the weakest pair",
       {8, 9, 14, 14, 15, 24, 40, 44, 48},
       {},
       {8, 9},
       {8, 9, 14, 14, 15}},
      {"leads a run of pairs from its weakest pair",
       {8, 9, 12, 13, 16, 17, 20, 21, 24, 44, 48},
       {},
       {8, 9},
       {8, 9, 12, 13, 16, 17, 20, 21}},
      {"keeps the strong ranks for the rounds they win", {8, 0, 1, 2, 52, 52, 44}, {}, {8}, {8}},
      {"follows a triple with a pair in kind",
       {24, 25, 26, 28, 29, 44, 48, 49, 50, 51, 0},
       {8, 9, 10, 12, 13},
       {},
       {24, 25, 26, 28, 29}},
      {"follows a run of pairs in kind",
       {24, 25, 28, 29, 32, 33, 36, 37, 48, 0, 52},
       {8, 9, 12, 13, 16, 17, 20, 21},
       {},
       {24, 25, 28, 29, 32, 33, 36, 37}},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.what);
    stGame game;
    game.hands[0] = countCards(c.hand);
    game.left = {int(c.hand.size()), 20, 20, 20};
    game.turn = 0;
    if (!c.toBeat.empty()) {
      game.toBeat = c.toBeat;
      game.toBeatType = cards::classifyPlay(c.toBeat);
      game.lastPlayer = 3;
      game.passesNeeded = 3;
    }
    cards::CardList play;
    quickPlay(game, play, QuickStyle::kRanks);
    EXPECT_EQ(play, c.ranks);
    quickPlay(game, play, QuickStyle::kCombinations);
    EXPECT_EQ(play, c.combinations);
  }
}

// Each level decides positions from thousands of random deals, reached by
// playing a random part of the game with the quick policy.
TEST(BotLevels, EveryLevelPlaysOnlyLegalPlays) {
  std::mt19937_64 rng(11);
  cards::CardList play;
  for (BotLevel level : {BotLevel::kEasy, BotLevel::kNormal, BotLevel::kHard}) {
    SCOPED_TRACE(botLevelName(level));
    // The search costs most, and its choice is always one of the enumerated plays.
    const int deals = level == BotLevel::kHard ? 1000 : 2000;
    int follows = 0, leads = 0;
    for (int d = 0; d < deals; ++d) {
      stGame game = stGame::deal(rng);
      const int steps = int(rng() % 120);
      for (int k = 0; k < steps && !game.over; ++k) {
        quickPlay(game, play);
        game.apply(play);
      }
      if (game.over) continue;
      stBotOptions options;
      options.playouts = 4;
      options.seed = d;
      const cards::CardList choice = choosePlay(level, botViewOf(game), options);
      const std::string why = fault(game, choice);
      ASSERT_TRUE(why.empty()) << "deal " << d << ": " << cards::formatCardList(choice) << ": "
                               << why;
      (game.leading() ? leads : follows) += 1;
    }
    EXPECT_GT(leads, deals / 14);
    EXPECT_GT(follows, deals * 2 / 5);
  }
}

// The search's cost is counted in playouts, not time: a decision never runs
// more than its budget (at least one deal for every candidate), and a larger
// budget buys more of them.
TEST(HardLevel, KeepsItsPlayoutBudgetAndRepeatsForASeed) {
  std::mt19937_64 rng(3);
  cards::CardList play;
  int searched = 0;
  for (int d = 0; d < 30; ++d) {
    stGame game = stGame::deal(rng);
    for (int k = int(rng() % 60); k > 0 && !game.over; --k) {
      quickPlay(game, play);
      game.apply(play);
    }
    if (game.over) continue;
    const stBotView view = botViewOf(game);
    for (int budget : {1, 20, 80}) {
      SCOPED_TRACE(budget);
      stBotOptions options;
      options.playouts = budget;
      options.seed = 99;
      stSearchStats stats;
      const cards::CardList choice = chooseHardPlay(view, options, &stats);
      EXPECT_LE(stats.candidates, 10);
      EXPECT_LE(stats.playouts, std::max(budget, stats.candidates));
      if (stats.candidates > 1) {
        EXPECT_GT(stats.playouts, budget / 2);
        ++searched;
      }
      EXPECT_EQ(chooseHardPlay(view, options), choice) << "the same seed chose otherwise";
    }
  }
  EXPECT_GT(searched, 30);
}

// A short, cheap match of the searching level against the weakest.
stArenaOptions quickMatch(int deals) {
  stArenaOptions options;
  options.levels = {BotLevel::kHard, BotLevel::kEasy};
  options.deals = deals;
  options.playouts = 6;
  options.seed = 5;
  return options;
}

TEST(Arena, RepeatsForASeedWithAnyNumberOfThreads) {
  stArenaOptions options = quickMatch(3);
  const stArenaResult one = runArena(options);
  options.jobs = 3;
  const stArenaResult three = runArena(options);
  ASSERT_EQ(one.deals.size(), 3u);
  for (std::size_t d = 0; d < one.deals.size(); ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(one.deals[d].firstPoints, three.deals[d].firstPoints);
    EXPECT_EQ(one.deals[d].illegalPlays, 0);
  }
  EXPECT_EQ(formatArenaJson(options, one), formatArenaJson(options, three));
  options.seed = 6;
  const stArenaResult other = runArena(options);
  bool differs = false;
  for (std::size_t d = 0; d < one.deals.size(); ++d)
    differs |= one.deals[d].firstPoints != other.deals[d].firstPoints;
  EXPECT_TRUE(differs) << "another seed, the same games";
}

// A match played in parts and read back from the parts' deal logs sums up as
// the match played at once; a log that does not fit is refused.
TEST(Arena, PartsReadFromTheirLogsSumUpAsTheWholeMatch) {
  const stArenaOptions options = quickMatch(4);
  const stArenaResult whole = runArena(options);

  std::vector<std::string> logs;
  for (int first : {0, 1, 3}) {  // deal 1 is in two parts
    stArenaOptions part = options;
    part.firstDeal = first;
    part.deals = first == 3 ? 1 : 2;
    std::string log = dealLogHeader(options);
    stArenaWatch watch;
    watch.dealPlayed = [&log](const stArenaDeal& deal) { log += dealLogLine(deal); };
    runArena(part, watch);
    logs.push_back(log);
  }
  std::string error;
  stArenaResult read;
  read.deals = readDealLogs(options, logs, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(read.deals.size(), whole.deals.size());
  for (std::size_t d = 0; d < whole.deals.size(); ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(read.deals[d].number, int(d));
    EXPECT_EQ(read.deals[d].firstPoints, whole.deals[d].firstPoints);
  }
  EXPECT_EQ(formatArenaJson(options, read), formatArenaJson(options, whole));

  stArenaOptions other = options;
  other.seed = 6;
  const std::string header = dealLogHeader(options);
  const struct {
    const char* name;
    std::vector<std::string> logs;
  } refused[] = {
      {"another match", {dealLogHeader(other) + "0 100 100 0\n"}},
      {"no header", {"0 100 100 0\n"}},
      {"a line cut short", {header + "0 100\n"}},
      {"points above the deal's", {header + "0 300 100 0\n"}},
      {"a negative deal", {header + "-1 100 100 0\n"}},
      {"two results for a deal", {header + "0 100 100 0\n", header + "0 105 100 0\n"}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    error.clear();
    EXPECT_TRUE(readDealLogs(options, c.logs, error).empty());
    EXPECT_NE(error, "");
  }
}

// Duplicate deals: points per game of both sides add up to 200, and the
// confidence intervals shrink with the number of deals.
TEST(Arena, SummarisesBothSidesOfEveryDeal) {
  stArenaOptions options;
  options.levels = {BotLevel::kNormal, BotLevel::kEasy};
  options.deals = 100;
  const stArenaResult r = runArena(options);
  EXPECT_EQ(r.games(), 200);
  EXPECT_EQ(r.illegalPlays(), 0);
  EXPECT_NEAR(r.points(0).mean + r.points(1).mean, 200, 1e-9);
  EXPECT_NEAR(r.margin().mean, r.points(0).mean - r.points(1).mean, 1e-9);
  EXPECT_EQ(r.wins(0) + r.wins(1) + r.ties(), 200);
  EXPECT_GT(r.margin().mean - r.margin().half, 0) << "normal must beat easy";
  options.deals = 25;
  EXPECT_GT(runArena(options).margin().half, r.margin().half);
}
