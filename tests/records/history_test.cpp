// The player's figures: every kind of opponent counted on its own, watched
// games left out, and the chart's latest points oldest first.
#include "records/history.h"

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace {

using records_test::sampleGame;

// Starts from sampleGame with own seat 0 and result own minus other. It then puts level a at seat
// 1 and level b at seat 3, leaving seats 0 and 2 without a level.
records::stRecordSummary against(std::optional<game::BotLevel> a, std::optional<game::BotLevel> b,
                                 int own, int other) {
  records::stRecordSummary game = sampleGame(0, own, other);
  game.levels = {std::nullopt, a, std::nullopt, b};
  return game;
}

TEST(HistoryTest, OpponentsAreTheComputersLevelOrPeople) {
  using game::BotLevel;
  // Each case gives the levels at seats 1 and 3 and the index into history.against that
  // opponentKind must return. Two easy bots give 0, a hard and a normal bot give 2, and a missing
  // level at either seat gives kPeople.
  struct {
    std::optional<BotLevel> a, b;
    std::size_t kind;
  } cases[] = {
      {BotLevel::kEasy, BotLevel::kEasy, 0},
      {BotLevel::kHard, BotLevel::kNormal, 2},
      {BotLevel::kExpert, BotLevel::kExpert, 3},
      {std::nullopt, BotLevel::kHard, records::kPeople},
      {std::nullopt, std::nullopt, records::kPeople},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(records::opponentKind(against(c.a, c.b, 0, 0)), c.kind);
  }
  // Seen from seat 1 the opponents are seats 0 and 2, both people here.
  records::stRecordSummary fromOne = against(game::BotLevel::kEasy, game::BotLevel::kEasy, 0, 0);
  fromOne.ownSeat = 1;
  EXPECT_EQ(records::opponentKind(fromOne), records::kPeople);
}

TEST(HistoryTest, FiguresCountPlayedGamesByOpponent) {
  using game::BotLevel;
  // The four counted games give 150+40+100+130 = 420 points and an average of 420/4 = 105. Two are
  // won (150>50, 130>70), one is lost, and the draw counts as neither. The two hard games give
  // 150+40 = 190.
  std::vector<records::stRecordSummary> newestFirst = {
      against(BotLevel::kHard, BotLevel::kHard, 150, 50),  // won
      against(BotLevel::kHard, BotLevel::kHard, 40, 160),  // lost
      against(std::nullopt, std::nullopt, 100, 100),       // drawn, against people
      sampleGame(records::kWatched, 200, 0),               // watched: not counted
      against(BotLevel::kEasy, BotLevel::kEasy, 130, 70),  // won
  };
  const records::stHistory history = records::historyOf(newestFirst);
  EXPECT_EQ(history.all.played, 4);
  EXPECT_EQ(history.all.won, 2);
  EXPECT_EQ(history.all.lost, 1);
  EXPECT_EQ(history.all.points, 420);
  EXPECT_DOUBLE_EQ(history.all.average(), 105.0);
  const records::stTally& hard = history.against[static_cast<std::size_t>(BotLevel::kHard)];
  EXPECT_EQ(hard.played, 2);
  EXPECT_EQ(hard.won, 1);
  EXPECT_EQ(hard.points, 190);
  EXPECT_EQ(history.against[records::kPeople].played, 1);
  EXPECT_EQ(history.against[static_cast<std::size_t>(BotLevel::kEasy)].won, 1);
  EXPECT_EQ(history.against[static_cast<std::size_t>(BotLevel::kExpert)].played, 0);
  // The input is newest first, so the chart reverses it and drops the watched game. Points read
  // 130, 100, 40, 150, and results read 130-70 = 60, 0, 40-160 = -120, 150-50 = 100.
  EXPECT_EQ(history.recentPoints, (std::vector<int>{130, 100, 40, 150}));
  EXPECT_EQ(history.recentResults, (std::vector<int>{60, 0, -120, 100}));
}

TEST(HistoryTest, TheChartHoldsTheLatestFiftyGames) {
  std::vector<records::stRecordSummary> newestFirst;
  // Game i has own points 70-i, so the newest has 70 and the oldest 1. Keeping only the latest
  // kChartGames, oldest first, the expected ends 21 and 70 mean fifty games are kept.
  for (int i = 0; i < 70; ++i) newestFirst.push_back(sampleGame(0, 70 - i, 0));
  const records::stHistory history = records::historyOf(newestFirst);
  ASSERT_EQ(history.recentPoints.size(), records::kChartGames);
  EXPECT_EQ(history.recentPoints.front(), 21);
  EXPECT_EQ(history.recentPoints.back(), 70);
  // The chart is capped, but the tally still counts all seventy games.
  EXPECT_EQ(history.all.played, 70);
}

}  // namespace
