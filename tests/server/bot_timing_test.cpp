// Whether the time a computer player takes tells what it holds: on virtual
// time, a seat's play comes at its delay after its turn began however long
// its decision took to come, so a quick pass and a long search look the
// same. What is left on real time, with the server's decision worker, is
// measured by the server_pass_timing benchmark.
#include <gtest/gtest.h>

#include <random>

#include "game/bot.h"
#include "server/table.h"
#include "table_helpers.h"

using namespace server;
using namespace std::chrono_literals;

TEST(BotTiming, EveryPlayComesAtTheDelayHoweverLongItsDecisionTook) {
  CHeldDecider decider;
  CRecordingSink sink;
  stTableOptions options;
  options.botDelay = 500ms;
  options.decider = &decider;
  CTable table(1, options, 9, sink);
  const TimePoint t0{};
  for (int i = 0; i < 4; ++i) table.seatBot("bot" + std::to_string(i), t0);
  ASSERT_TRUE(table.playing());
  std::mt19937 rng(3);
  TimePoint began = t0;
  int turns = 0, passes = 0;
  while (table.playing() && turns < 500) {
    SCOPED_TRACE(turns);
    ASSERT_EQ(decider.jobs.size(), 1u);
    const stBotJob job = decider.jobs.back();
    decider.jobs.clear();
    // The decision comes anywhere from at once to just before the delay.
    const auto took = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 499)(rng));
    table.advance(began + took);
    const cards::CardList play = game::choosePlay(BotLevel::kNormal, job.view);
    table.botDecisionReady(job.ticket, play);
    table.advance(began + took);
    table.advance(began + options.botDelay - 1ns);
    ASSERT_EQ(table.turn(), job.view.site) << "played before its delay";
    ASSERT_EQ(table.nextDeadline(), began + options.botDelay);
    began += options.botDelay;
    table.advance(began);
    ASSERT_NE(table.turn(), job.view.site) << "not played at its delay";
    ++turns;
    passes += play.empty() ? 1 : 0;
  }
  EXPECT_FALSE(table.playing());
  EXPECT_GT(passes, 10);
}
