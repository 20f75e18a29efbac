// The table state, engine-free: fed by the server's messages or step by step
// from a game the library runs, it holds the same facts, and the computer
// player's view made of them is the one the game library makes.
#include "scenes/table_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "game/game.h"
#include "game/playout.h"
#include "game/seat_view.h"
#include "protocol/message_decoder.h"
#include "scenes/card_tracker.h"
#include "scenes/table_messages.h"

namespace {

void feed(scenes::TableState& table, const char* json) {
  const std::optional<protocol::stMsg> message = protocol::decodeMessage(json);
  ASSERT_TRUE(message.has_value()) << json;
  EXPECT_TRUE(scenes::applyMessage(table, *message)) << json;
}

cards::CardList sorted(cards::CardList list) {
  std::sort(list.begin(), list.end());
  return list;
}

TEST(TableStateTest, MessagesBecomeTypedFacts) {
  scenes::TableState table;
  table.setOwnSeat(2);
  feed(
      table,
      R"({"opt":"change","info":[{"name":"a","ready":"1"},{"name":"b"},{"name":"c"},{"name":"d"}]})");
  EXPECT_EQ(table.seat(0).name, "a");
  EXPECT_TRUE(table.seat(0).ready);
  feed(table, R"({"opt":"start","cards":"8,9,10,30,"})");
  EXPECT_FALSE(table.seat(0).ready);
  EXPECT_EQ(table.seat(3).count(), 4);
  feed(table, R"({"opt":"game","now":"1","must":"1"})");
  EXPECT_TRUE(table.leads());
  feed(table, R"({"opt":"game","per":"1","surplus":"3","cards":"40,","now":"2","score":"10"})");
  feed(table, R"({"opt":"score","p0":"15","p1":"-5"})");
  EXPECT_EQ(table.seat(1).count(), 3);
  EXPECT_EQ(table.toBeat(), cards::CardList{40});
  EXPECT_EQ(table.lastPlaySeat(), 1);
  EXPECT_EQ(table.turn(), 2);
  EXPECT_FALSE(table.leads());
  EXPECT_EQ(table.points(), 10);
  EXPECT_EQ(table.score(0), 15);
  EXPECT_EQ(table.score(1), -5);

  feed(table, R"({"opt":"game","per":"2","surplus":"3","cards":"30,","now":"3","score":"10"})");
  feed(table, R"({"opt":"game","per":"3","surplus":"4","cards":"","now":"1","score":"10"})");
  EXPECT_EQ(table.ownHand(), (cards::CardList{8, 9, 10})) << "its own play left the hand";
  EXPECT_EQ(table.seat(2).played, cards::CardList{30});
  EXPECT_EQ(table.passes(), 1);
  EXPECT_EQ(table.played(), (cards::CardList{40, 30}));
  feed(table,
       R"({"opt":"game","per":"1","surplus":"3","cards":"","now":"2","must":"1","score":"0"})");
  ASSERT_TRUE(table.rounds().hasLastRound());
  EXPECT_EQ(table.rounds().lastRound().taker, 2);
  EXPECT_TRUE(table.toBeat().empty()) << "a new round has nothing to beat";

  const game::stBotView view = table.botView(2);
  EXPECT_EQ(view.hand, (cards::CardList{8, 9, 10}));
  EXPECT_EQ(view.cardsLeft, (std::array<int, 4>{4, 3, 3, 4}));
  EXPECT_EQ(view.sideScore, (std::array<int, 2>{15, -5}));
}

// A watcher has no seat: no hand, and every seat's count as told; a deal
// that tells no count leaves the tracker nothing to count.
TEST(TableStateTest, AWatcherHoldsTheTableWithoutASeat) {
  scenes::TableState table;
  table.setOwnSeat(std::nullopt);
  feed(table, R"({"opt":"start","cards":""})");
  feed(table, R"({"opt":"game","per":"0","surplus":"26","cards":"8,","now":"1"})");
  EXPECT_FALSE(table.ownSeat().has_value());
  EXPECT_FALSE(table.isOwnSeat(0));
  EXPECT_TRUE(table.ownHand().empty());
  EXPECT_EQ(table.seat(0).played, cards::CardList{8});
  EXPECT_FALSE(scenes::CardTracker::of(table).active());
  table.setOwnSeat(7);
  EXPECT_FALSE(table.ownSeat().has_value()) << "a seat the table lacks is none";
}

// The tracker counts only a game whose every play is known: after a resume
// the plays made while away are not.
TEST(TableStateTest, TheTrackerCountsAFullGameOnly) {
  scenes::TableState table;
  table.setOwnSeat(0);
  feed(table, R"({"opt":"start","cards":"53,52,8,"})");
  feed(table, R"({"opt":"game","per":"1","surplus":"2","cards":"53,","now":"2"})");
  const scenes::CardTracker dealt = scenes::CardTracker::of(table);
  ASSERT_TRUE(dealt.active());
  EXPECT_EQ(dealt.out(scenes::CardTracker::rowOf(53)), 0) << "one in the hand, one played";
  feed(
      table,
      R"({"opt":"resume","cards":"8,","counts":"1,2,3,3","last":"40,","per":"1","now":"0","clock":"20"})");
  EXPECT_FALSE(scenes::CardTracker::of(table).active());
  EXPECT_EQ(table.ownHand(), cards::CardList{8});
  EXPECT_EQ(table.seat(2).count(), 3);
  EXPECT_EQ(table.toBeat(), cards::CardList{40});
  EXPECT_EQ(table.turnSecondsLeft(), 20);
  feed(table, R"({"opt":"start","cards":"53,52,8,"})");
  EXPECT_TRUE(scenes::CardTracker::of(table).active()) << "a new deal is counted again";
}

// A game the library runs, fed step by step as a replay or a local game
// would: at each of the own seat's turns the view made from the table is the
// one the game library makes of the game itself.
TEST(TableStateTest, TheViewOfAGameFedStepByStepIsTheGamesOwn) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937_64 rng(seed);
    game::stGame course = game::stGame::deal(rng);
    constexpr int kOwn = 1;
    scenes::TableState table;
    table.setOwnSeat(kOwn);
    table.deal(course.hand(kOwn), course.left[kOwn]);
    table.step(-1, {}, "", course.turn, true, 0);
    cards::CardList play;
    int compared = 0;
    for (int guard = 0; !course.over && guard < 1000; ++guard) {
      const int seat = course.turn;
      if (seat == kOwn) {
        game::stBotView fromTable = table.botView(kOwn);
        game::stBotView fromGame = game::botViewOf(course);
        fromTable.played = sorted(fromTable.played);
        EXPECT_EQ(fromTable.hand, fromGame.hand);
        EXPECT_EQ(fromTable.toBeat, fromGame.toBeat);
        EXPECT_EQ(fromTable.lastPlayer, fromGame.lastPlayer);
        EXPECT_EQ(fromTable.passes, fromGame.passes);
        EXPECT_EQ(fromTable.partnerPlayed, fromGame.partnerPlayed);
        EXPECT_EQ(fromTable.playerLeft, fromGame.playerLeft);
        EXPECT_EQ(fromTable.cardsLeft, fromGame.cardsLeft);
        EXPECT_EQ(fromTable.played, fromGame.played);
        EXPECT_EQ(fromTable.roundScore, fromGame.roundScore);
        EXPECT_EQ(fromTable.sideScore, fromGame.sideScore);
        ++compared;
      }
      game::quickPlay(course, play);
      course.apply(play);
      table.step(seat, play, std::to_string(course.left[seat]), course.over ? -1 : course.turn,
                 !course.over && course.leading(), course.roundScore);
      table.setScores(std::to_string(course.sideScore[0]), std::to_string(course.sideScore[1]));
    }
    EXPECT_TRUE(course.over);
    EXPECT_GT(compared, 3);
  }
}

}  // namespace
