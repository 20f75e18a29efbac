// A kept game shown again: stepping through it shows every play of the
// record, each one a play the rules allow after what the table showed, the
// hands are the deal less the plays, and the keys move as they say.
#include "scenes/replay_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "cards/play.h"
#include "game/bot.h"
#include "game/playout.h"
#include "scenes/card_tracker.h"

namespace {

// The deal comes from the seeded generator and quickPlay chooses every turn. Each play is sorted
// before it is recorded, and the turn times grow by 500 ms per turn.
game::stGameRecord recordedGame(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  game::stGame course = game::stGame::deal(rng);
  game::stGameRecord record = game::stGameRecord::of(course);
  for (int s = 0; s < cards::kSeats; ++s)
    record.seats[static_cast<std::size_t>(s)].name = "P" + std::to_string(s);
  cards::CardList play;
  std::int64_t millis = 0;
  while (!course.over) {
    game::quickPlay(course, play);
    cards::sortCards(play);
    record.play(course, play, millis += 500);
  }
  return record;
}

// Removes one copy of each code listed in gone, so a hand holding a code twice keeps one copy when
// gone lists it once. Codes that are not in the hand are ignored.
cards::CardList without(cards::CardList hand, const cards::CardList& gone) {
  for (cards::CardCode code : gone) {
    const auto at = std::find(hand.begin(), hand.end(), code);
    if (at != hand.end()) hand.erase(at);
  }
  return hand;
}

TEST(ReplayModelTest, SteppingShowsEveryPlayOfTheRecordAsTheRulesAllowIt) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const game::stGameRecord record = recordedGame(seed);
    scenes::CReplayModel replay(record, 1);
    ASSERT_GT(replay.length(), 20u);
    std::array<cards::CardList, cards::kSeats> played;
    for (std::size_t n = 1; n <= replay.length(); ++n) {
      SCOPED_TRACE(n);
      // What the table showed before the turn: the play to beat.
      cards::CardList toBeat = replay.table().toBeat();
      const int turn = replay.table().turn();
      replay.forward();
      ASSERT_EQ(replay.position(), n);
      const game::stTurnRecord& recorded = record.turns[n - 1];
      EXPECT_EQ(turn, recorded.seat) << "the seat in turn played";
      // What the table shows before the seat: its play, or its pass.
      ASSERT_EQ(replay.latestInRound(recorded.seat), recorded.cards);
      cards::CardList cards = recorded.cards;
      if (!cards.empty()) {
        // A non-empty play must classify as a combination of nonzero kind and must beat the play
        // shown before it.
        EXPECT_NE(cards::classifyPlay(cards).kind, 0) << "a combination";
        EXPECT_TRUE(cards::canFollow(toBeat, cards)) << "follows the play to beat";
      } else {
        // An empty play is a pass, and a pass is only allowed when there is a play to beat.
        EXPECT_FALSE(toBeat.empty()) << "nobody passes a lead";
      }
      auto& mine = played[static_cast<std::size_t>(recorded.seat)];
      // Each seat's played cards accumulate in turn order, and the table's played list is expected
      // to keep that same order.
      mine.insert(mine.end(), recorded.cards.begin(), recorded.cards.end());
      EXPECT_EQ(replay.table().seat(recorded.seat).played, mine) << "the table's facts follow";
      for (int s = 0; s < cards::kSeats; ++s) {
        const auto at = static_cast<std::size_t>(s);
        // Every seat's hand, not only the hand of the seat that moved, must equal its dealt hand
        // less all it has played so far.
        EXPECT_EQ(replay.hand(s), without(record.seats[at].hand, played[at]));
      }
    }
    EXPECT_TRUE(replay.game().over);
    for (int s = 0; s < cards::kSeats; ++s) {
      EXPECT_EQ(replay.table().results()[static_cast<std::size_t>(s)],
                record.result[static_cast<std::size_t>(s)]);
    }
    EXPECT_EQ(replay.table().score(0), record.sideScore[0]);
    EXPECT_EQ(replay.table().score(1), record.sideScore[1]);
  }
}

// Going back shows the table as it was: the same facts as going forward.
TEST(ReplayModelTest, GoingBackShowsTheTableAsItWas) {
  const game::stGameRecord record = recordedGame(4);
  scenes::CReplayModel forward(record, 0);
  scenes::CReplayModel backward(record, 0);
  backward.toEnd();
  std::vector<std::size_t> positions;
  // The n-- > 0 form walks n from length - 1 down to 0 without wrapping the unsigned counter. The
  // backward model steps back once per pass while the forward one seeks to the same n, so undoing
  // a turn must rebuild what reaching n from the start builds.
  for (std::size_t n = backward.length(); n-- > 0;) {
    backward.back();
    forward.seek(n);
    SCOPED_TRACE(n);
    ASSERT_EQ(backward.position(), n);
    EXPECT_EQ(backward.table().toBeat(), forward.table().toBeat());
    EXPECT_EQ(backward.table().points(), forward.table().points());
    EXPECT_EQ(backward.table().scoreText(0), forward.table().scoreText(0));
    EXPECT_EQ(backward.table().rounds().hasLastRound(), forward.table().rounds().hasLastRound());
    EXPECT_EQ(backward.table().rounds().lastRound().points,
              forward.table().rounds().lastRound().points);
    // The tracker's outs come from the table, so they must match too.
    EXPECT_EQ(scenes::CardTracker::of(backward.table()).outs(),
              scenes::CardTracker::of(forward.table()).outs());
    for (int s = 0; s < cards::kSeats; ++s) EXPECT_EQ(backward.hand(s), forward.hand(s));
  }
}

TEST(ReplayModelTest, TheKeysMoveByPlayByRoundAndToTheEnds) {
  const game::stGameRecord record = recordedGame(5);
  ASSERT_GE(record.rounds.size(), 3u);
  scenes::CReplayModel replay(record, 2);
  int told = 0;
  replay.addObserver([&told] { ++told; });
  // The first nextRound moves from position 0 to the end of round one, which is the count stored
  // in rounds[0].turns.
  replay.nextRound();
  EXPECT_EQ(replay.position(), record.rounds[0].turns);
  EXPECT_EQ(replay.round(), 2u);
  replay.nextRound();
  EXPECT_EQ(replay.position(), record.rounds[1].turns);
  replay.forward();
  // One turn into a round, previousRound goes back to that round's start, not to the round before
  // it. Only a second press goes further.
  replay.previousRound();
  EXPECT_EQ(replay.position(), record.rounds[1].turns) << "to the start of the round under way";
  replay.previousRound();
  EXPECT_EQ(replay.position(), record.rounds[0].turns);
  replay.back();
  EXPECT_EQ(replay.position(), record.rounds[0].turns - 1);
  replay.toEnd();
  EXPECT_EQ(replay.position(), replay.length());
  replay.forward();
  EXPECT_EQ(replay.position(), replay.length()) << "nothing past the end";
  replay.toStart();
  EXPECT_EQ(replay.position(), 0u);
  replay.back();
  EXPECT_EQ(replay.position(), 0u);
  // Ten moves were called, including a forward at the end and a back at the start that change
  // nothing. The observer is therefore told on every call, whether or not the position moved.
  EXPECT_EQ(told, 10);
}

TEST(ReplayModelTest, PlayingMovesOneTurnAtEachStepOfItsSpeed) {
  const game::stGameRecord record = recordedGame(6);
  scenes::CReplayModel replay(record, 0);
  // Time passing while paused moves nothing.
  replay.passTime(10);
  EXPECT_EQ(replay.position(), 0u) << "paused";
  replay.togglePlaying();
  EXPECT_DOUBLE_EQ(replay.speed(), 2.0);
  replay.passTime(0.4);
  EXPECT_EQ(replay.position(), 0u);
  // At speed 2 a turn takes 0.5 s. The 0.4 s moves nothing; 0.2 s more makes 0.6 s, which is one
  // turn with 0.1 s carried over.
  replay.passTime(0.2);
  EXPECT_EQ(replay.position(), 1u);
  replay.faster();
  EXPECT_DOUBLE_EQ(replay.speed(), 4.0);
  // At speed 4 a turn takes 0.25 s. The 0.1 s carried over plus 1.0 s makes 1.1 s, which is four
  // turns, so the position goes from 1 to 5.
  replay.passTime(1.0);
  EXPECT_EQ(replay.position(), 5u);
  // Ten presses run past either end of kReplaySpeeds, and the speed stays at the first or the last
  // entry.
  for (int i = 0; i < 10; ++i) replay.slower();
  EXPECT_DOUBLE_EQ(replay.speed(), scenes::kReplaySpeeds.front());
  for (int i = 0; i < 10; ++i) replay.faster();
  EXPECT_DOUBLE_EQ(replay.speed(), scenes::kReplaySpeeds.back());
  replay.passTime(1000);
  EXPECT_EQ(replay.position(), replay.length());
  EXPECT_FALSE(replay.playing()) << "stops at the end";
  replay.togglePlaying();
  // Toggling play at the end restarts from position 0 and plays.
  EXPECT_EQ(replay.position(), 0u) << "playing from the end starts again";
  EXPECT_TRUE(replay.playing());
  replay.togglePlaying();
  replay.passTime(5);
  EXPECT_EQ(replay.position(), 0u);
}

}  // namespace

namespace {

// Each seat's play stays in sight until the round it was made in is over and
// the next one has begun.
TEST(ReplayModelTest, EachSeatsPlayOfTheRoundStaysInSight) {
  const game::stGameRecord record = recordedGame(7);
  scenes::CReplayModel replay(record, 0);
  for (int s = 0; s < cards::kSeats; ++s) EXPECT_EQ(replay.latestInRound(s), std::nullopt);
  // rounds[0].turns is both the number of turns in round one and the position at which that round
  // ends.
  const std::size_t end = record.rounds[0].turns;
  replay.seek(end);
  for (std::size_t i = 0; i < end; ++i) {
    const game::stTurnRecord& turn = record.turns[i];
    bool later = false;
    // Only a seat's last play in the round must still show, so an earlier play by a seat that
    // moves again later in the round is skipped.
    for (std::size_t j = i + 1; j < end; ++j) later = later || record.turns[j].seat == turn.seat;
    if (!later) {
      EXPECT_EQ(replay.latestInRound(turn.seat), turn.cards) << i;
    }
  }
  replay.forward();
  const game::stTurnRecord& lead = record.turns[end];
  // One turn into round two, the lead's play shows and every other seat shows nothing, not even a
  // pass.
  EXPECT_EQ(replay.latestInRound(lead.seat), lead.cards);
  for (int s = 0; s < cards::kSeats; ++s) {
    if (s != lead.seat) {
      EXPECT_EQ(replay.latestInRound(s), std::nullopt) << s;
    }
  }
}

}  // namespace
