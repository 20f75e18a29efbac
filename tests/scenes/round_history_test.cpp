// The last round, engine-free: rounds end at a lead, the taker is the last
// seat that played, and cards read as a player writes them.
#include "scenes/round_history.h"

#include <gtest/gtest.h>

#include "scenes/card_text.h"

namespace {

using scenes::RoundHistory;

TEST(RoundHistoryTest, ARoundEndsAtTheNextLeadWithItsTakerAndPoints) {
  scenes::RoundHistory rounds;
  rounds.step(-1, {}, 0, true, 0);  // the game's first lead
  EXPECT_FALSE(rounds.hasLastRound());
  rounds.step(0, {16}, 1, false, 5);
  rounds.step(1, {36}, 2, false, 15);
  rounds.step(2, {}, 3, false, 15);
  EXPECT_FALSE(rounds.hasLastRound()) << "the round is still on the table";
  rounds.step(3, {}, 0, false, 15);
  rounds.step(0, {}, 1, true, 0);  // all passed: seat 1 leads

  ASSERT_TRUE(rounds.hasLastRound());
  const scenes::stRound& last = rounds.lastRound();
  ASSERT_EQ(last.plays.size(), 5u);
  EXPECT_EQ(last.plays[0].seat, 0);
  EXPECT_EQ(last.plays[1].cards, cards::CardList{36});
  EXPECT_TRUE(last.plays[4].cards.empty());
  EXPECT_EQ(last.taker, 1);
  EXPECT_EQ(last.points, 15);

  // The next round replaces it once it ends, here with the end of the game.
  rounds.step(1, {8, 8}, 2, false, 0);
  EXPECT_EQ(rounds.lastRound().taker, 1);
  rounds.finish();
  EXPECT_EQ(rounds.lastRound().plays.size(), 1u);
  EXPECT_EQ(rounds.lastRound().points, 0);

  rounds.clear();
  EXPECT_FALSE(rounds.hasLastRound());
}

// A server that relays plays without ever leading again: the round keeps its
// latest plays, a bounded list, and still ends whole at the next lead.
TEST(RoundHistoryTest, ARoundThatNeverEndsKeepsOnlyItsLatestPlays) {
  scenes::RoundHistory rounds;
  const int flood = 100000;
  for (int i = 0; i < flood; ++i) rounds.step(i % 4, {i % 54}, (i + 1) % 4, false, i);
  rounds.step(0, {}, 1, true, 0);
  const scenes::stRound& last = rounds.lastRound();
  EXPECT_LE(last.plays.size(), 108u * 4);
  EXPECT_GE(last.plays.size(), 108u);
  EXPECT_EQ(last.plays.back().cards, cards::CardList{}) << "the closing pass is kept";
  EXPECT_EQ(last.plays[last.plays.size() - 2].cards, cards::CardList{(flood - 1) % 54});
  EXPECT_EQ(last.points, flood - 1);
}

TEST(CardTextTest, CardsReadAsRankAndSuit) {
  EXPECT_EQ(scenes::playText({0, 1, 19, 38, 51, 52, 53}), "A♠ A♣ 5♦ 10♥ K♦ BJ RJ");
  EXPECT_EQ(scenes::cardText(54), "?");
  EXPECT_EQ(scenes::playText({}), "");
}

}  // namespace
