// A game's record: written by the course of the game as it is played, played
// again through the same course to every state the game passed through, and
// refused when no game gives it.
#include "game/record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "game/bot.h"
#include "game/points.h"
#include "game/seat_view.h"

using namespace game;

namespace {

// One played game: its record, the state before each turn plus the final one, so states has one
// entry more than the record has turns, and each turn as the computer players are given it.
struct stPlayed {
  stGameRecord record;
  std::vector<stGame> states;  // before each turn, then at the end
  std::vector<stBotTurn> history;
};

// A whole game at the normal level on the deal of `seed`, recorded as it goes.
stPlayed playRecorded(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  stGame game = stGame::deal(rng);
  stPlayed out;
  out.record = stGameRecord::of(game);
  std::int64_t millis = 0;
  while (!game.over) {
    // Each state is kept before its turn is applied, so states[i] is the game after i turns.
    out.states.push_back(game);
    cards::CardList choice = chooseBotPlay(botViewOf(game));
    cards::sortCards(choice);
    // turnRecord reads the game before the move, so it must be taken before play changes it.
    out.history.push_back(turnRecord(game, choice));
    // Times are 700, 1400, ..., which the first test checks as 700 * (i + 1).
    out.record.play(game, choice, millis += 700);
  }
  out.states.push_back(game);
  return out;
}

}  // namespace

TEST(GameRecord, HoldsTheDealEveryTurnTheRoundsAndTheResult) {
  for (std::uint64_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    const stPlayed played = playRecorded(seed);
    const stGameRecord& record = played.record;
    const stGame& first = played.states.front();
    const stGame& last = played.states.back();
    EXPECT_EQ(record.leader, first.turn);
    for (int s = 0; s < cards::kSeats; ++s)
      EXPECT_EQ(record.seats[std::size_t(s)].hand, first.hand(s));
    ASSERT_EQ(record.turns.size(), played.states.size() - 1);
    for (std::size_t i = 0; i < record.turns.size(); ++i) {
      EXPECT_EQ(record.turns[i].seat, played.states[i].turn);
      EXPECT_EQ(record.turns[i].millis, std::int64_t(700 * (i + 1)));
    }
    EXPECT_TRUE(record.over);
    EXPECT_EQ(record.sideScore, last.sideScore);
    for (int s = 0; s < cards::kSeats; ++s)
      EXPECT_EQ(record.result[std::size_t(s)], last.result(s));

    // Each round: the seat that took it leads the next one (or its partner,
    // when it is out), and the rounds' points add up to the scores.
    std::array<int, cards::kSides> taken{};
    ASSERT_FALSE(record.rounds.empty());
    for (const stRoundRecord& round : record.rounds) {
      taken[std::size_t(cards::sideOf(round.winner))] += round.points;
      // round.turns is the number of turns played when the round ended, so it indexes the state
      // just after that round.
      const stGame& after = played.states[round.turns];
      // The last round ends the game and goes to the seat that played the last turn; no lead
      // follows it.
      if (&round == &record.rounds.back()) {
        EXPECT_TRUE(after.over);
        EXPECT_EQ(round.winner, record.turns.back().seat);
        continue;
      }
      EXPECT_TRUE(after.leading());
      EXPECT_TRUE(after.turn == round.winner || after.turn == cards::partnerOf(round.winner));
    }
    EXPECT_EQ(taken, record.sideScore);
    // All 200 points of the deal end up with the two sides.
    EXPECT_EQ(taken[0] + taken[1], kDealPoints);
  }
}

TEST(GameRecord, ReplaysToEveryStateTheGamePassedThrough) {
  const stPlayed played = playRecorded(4);
  for (std::size_t k = 0; k < played.states.size(); ++k) {
    SCOPED_TRACE(k);
    // replay(k) rebuilds the game after k turns from the deal and the first k turns, and must
    // match the state kept while playing.
    const std::optional<stGame> replayed = played.record.replay(k);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(*replayed, played.states[k]);
  }
  // With no argument, replay gives the end state.
  EXPECT_EQ(played.record.replay(), played.states.back());
}

TEST(GameRecord, GivesTheComputerPlayersEveryTurnAsItWasTaken) {
  const stPlayed played = playRecorded(5);
  // botHistory rebuilds from the record alone what turnRecord gave during play, compared here
  // field by field.
  const std::vector<stBotTurn> history = botHistory(played.record);
  ASSERT_EQ(history.size(), played.history.size());
  for (std::size_t i = 0; i < history.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(history[i].seat, played.history[i].seat);
    EXPECT_EQ(history[i].cards, played.history[i].cards);
    EXPECT_EQ(history[i].toBeat, played.history[i].toBeat);
    EXPECT_EQ(history[i].lastPlayer, played.history[i].lastPlayer);
    EXPECT_EQ(history[i].roundScore, played.history[i].roundScore);
    EXPECT_EQ(history[i].lastPlayerLeft, played.history[i].lastPlayerLeft);
  }
}

TEST(GameRecord, ARecordNoGameGivesReplaysToNothing) {
  const stPlayed played = playRecorded(6);
  const stGameRecord& good = played.record;
  // At least three turns are needed for swapping turns 1 and 2.
  ASSERT_GE(good.turns.size(), 3u);
  const int leader = good.leader;
  const cards::CardList& leaderHand = good.seats[std::size_t(leader)].hand;
  struct stCase {
    const char* name;
    std::function<void(stGameRecord&)> spoil;
  };
  const stCase cases[] = {
      {"no leader", [](stGameRecord& r) { r.leader = -1; }},
      {"a leader past the seats", [](stGameRecord& r) { r.leader = cards::kSeats; }},
      {"a dealt card that is none", [](stGameRecord& r) { r.seats[1].hand.push_back(54); }},
      {"the first turn by another seat",
       [&](stGameRecord& r) { r.turns[0].seat = (leader + 1) % cards::kSeats; }},
      {"a pass on the lead", [](stGameRecord& r) { r.turns[0].cards.clear(); }},
      {"a card the seat does not hold",
       [&](stGameRecord& r) {
         // The smallest code the leader does not hold; a hand of 27 cannot hold all 54 codes, so
         // the loop ends.
         cards::CardCode missing = 0;
         while (std::count(leaderHand.begin(), leaderHand.end(), missing) > 0) ++missing;
         r.turns[0].cards = {missing};
       }},
      {"a later turn out of order", [](stGameRecord& r) { std::swap(r.turns[1], r.turns[2]); }},
  };
  // The good record replays, so each failure below comes from its spoiling.
  ASSERT_TRUE(good.replay());
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.name);
    stGameRecord spoilt = good;
    c.spoil(spoilt);
    // replay refuses every spoilt record, and botHistory then gives no turns rather than a partial
    // list.
    EXPECT_FALSE(spoilt.replay());
    EXPECT_TRUE(botHistory(spoilt).empty());
  }
}
