// The tracker's counts, engine-free: rows by strength, the decks found from
// the deal, the player's own plays not counted twice, a new deal clearing all.
#include "scenes/card_tracker.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>

#include "scenes/table_state.h"

namespace {

using scenes::CardTracker;

TEST(CardTrackerTest, RowsRunFromTheJokersDownTheStrengthOrder) {
  struct Case {
    cards::CardCode code;
    std::size_t row;
    const char* name;
    int perDeck;
  };
  for (const Case& c :
       {Case{53, 0, "RJ", 1}, Case{52, 1, "BJ", 1}, Case{19, 2, "5♦", 1}, Case{4, 3, "2", 4},
        Case{0, 4, "A", 4}, Case{51, 5, "K", 4}, Case{16, 13, "5", 3}, Case{8, 15, "3", 4}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(scenes::CardTracker::rowOf(c.code), c.row);
    EXPECT_EQ(scenes::CardTracker::rowName(c.row), c.name);
    EXPECT_EQ(scenes::CardTracker::perDeck(c.row), c.perDeck);
  }
  EXPECT_EQ(scenes::CardTracker::rowOf(54), scenes::CardTracker::kRows);
  EXPECT_EQ(scenes::CardTracker::rowOf(-1), scenes::CardTracker::kRows);
  int deck = 0;
  for (std::size_t row = 0; row < scenes::CardTracker::kRows; ++row)
    deck += scenes::CardTracker::perDeck(row);
  EXPECT_EQ(deck, 54);
}

TEST(CardTrackerTest, CountsTheDecksLessTheHandAndTheOthersPlays) {
  scenes::CardTracker tracker;
  EXPECT_FALSE(tracker.active());
  // 27 cards each: two decks on the table.
  cards::CardList hand = {53, 53, 52, 19, 0, 1, 2};
  for (cards::CardCode code = 20; hand.size() < 27; ++code) hand.push_back(code);
  tracker.deal(2, hand);
  EXPECT_EQ(tracker.decks(), 2);
  EXPECT_EQ(tracker.out(0), 0) << "both red jokers are in the hand";
  EXPECT_EQ(tracker.out(1), 1);
  EXPECT_EQ(tracker.out(2), 1);
  EXPECT_EQ(tracker.out(scenes::CardTracker::rowOf(0)), 5);

  tracker.play(1, {52, 19});
  tracker.play(3, {});
  // The player's own play left the hand, which the deal already counted.
  tracker.play(2, {0, 1});
  EXPECT_EQ(tracker.out(1), 0);
  EXPECT_EQ(tracker.out(2), 0);
  EXPECT_EQ(tracker.out(scenes::CardTracker::rowOf(0)), 5);

  const auto outs = tracker.outs();
  // What the three other seats hold together: 81 dealt, two played.
  EXPECT_EQ(std::accumulate(outs.begin(), outs.end(), 0), 108 - 27 - 2);

  // More cards of a kind than the decks hold never read below none.
  tracker.play(0, {52, 52});
  EXPECT_EQ(tracker.out(1), 0);

  tracker.deal(2, {8});
  EXPECT_EQ(tracker.decks(), 1);
  EXPECT_EQ(tracker.out(1), 1) << "a new deal starts again";
  tracker.clear();
  EXPECT_FALSE(tracker.active());
  EXPECT_EQ(tracker.out(1), 0);
}

TEST(CardTrackerTest, AWatcherCountsEveryCardNotYetPlayed) {
  scenes::TableState table;
  table.setOwnSeat(std::nullopt);
  table.deal({}, {"27", "27", "27", "27"});
  table.step(-1, {}, "", 1, true, 0);
  table.step(1, {53, 19}, "25", 2, false, 0);
  const CardTracker tracker = CardTracker::of(table);
  ASSERT_TRUE(tracker.active());
  // Two decks: of each joker two, one of them played; the 5♦ likewise.
  EXPECT_EQ(tracker.out(0), 1);
  EXPECT_EQ(tracker.out(1), 2);
  EXPECT_EQ(tracker.out(2), 1);
  EXPECT_EQ(tracker.out(3), 8);
  // Joined mid-game, the plays before are not known: nothing is counted.
  table.resume({}, {"20", "20", "20", "20"}, {}, -1, 0, -1, true, 0, "0", "0");
  EXPECT_FALSE(CardTracker::of(table).active());
}

}  // namespace
