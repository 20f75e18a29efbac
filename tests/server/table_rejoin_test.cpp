// A seat kept for a player whose connection ended: a computer player plays it
// meanwhile, and the player takes it back with its token as the game stands,
// whatever the computer player was about to do.
#include <gtest/gtest.h>

#include "cards/play.h"
#include "game/points.h"
#include "protocol/seat_token.h"
#include "protocol/server_messages.h"
#include "recording_sink.h"
#include "server/seat_token.h"
#include "server/table.h"
#include "server_messages.h"
#include "table_helpers.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

const TimePoint t0{};

class KeptSeatTest : public ::testing::Test {
 protected:
  stTableOptions options;
  CRecordingSink sink;
  CHeldDecider decider;
  std::unique_ptr<CTable> table;

  // Four humans on connections 10..13, all ready; seats are handed over.
  void start() {
    options.handOverSeats = true;
    options.turnTimeout = 35s;
    options.botDelay = 2s;
    options.decider = &decider;
    table = std::make_unique<CTable>(1, options, 5, sink);
    for (int i = 0; i < 4; ++i) table->seatPlayer(10 + i, "p" + std::to_string(i), false, t0);
    for (int i = 0; i < 4; ++i) table->ready(i, t0);
    ASSERT_TRUE(table->playing());
    sink.clear();
  }
  protocol::SeatViews humansNamed() const {
    protocol::SeatViews views;
    for (int i = 0; i < 4; ++i) views[std::size_t(i)] = {"p" + std::to_string(i), 0};
    return views;
  }
};

}  // namespace

// The seat drops on its turn, with a play to beat; its computer player is
// asked, and its answer comes before or after the player is back: the
// player gets the seat, the whole state and what is left of its turn, and
// the answer is never played.
TEST_F(KeptSeatTest, ASeatTakenBackOnItsTurnIsThePlayersAndTheComputersDecisionIsDropped) {
  for (bool answeredFirst : {true, false}) {
    SCOPED_TRACE(answeredFirst);
    decider.jobs.clear();
    start();
    const int leader = table->turn();
    const cards::CardCode led = table->hand(leader).front();
    ASSERT_EQ(table->play(leader, cards::formatCardList(cards::CardList{led}), t0),
              PlayResult::kAccepted);
    const int d = table->turn();
    const cards::CardList held = table->hand(d);
    const std::string token = table->seat(d).token;
    ASSERT_TRUE(protocol::isWellFormedToken(token));
    sink.clear();
    decider.jobs.clear();

    table->drop(d, t0 + 1s);
    EXPECT_TRUE(table->keepsSeats());
    for (int other = 0; other < 4; ++other) {
      if (other == d) continue;
      for (const std::string& text : sink.to(10 + other)) EXPECT_NE(readMessage(text).opt, "run");
      EXPECT_EQ(lastNames(sink, 10 + other)[std::size_t(d)], "p" + std::to_string(d) + "(电脑)");
    }
    ASSERT_EQ(decider.jobs.size(), 1u);
    const stBotJob job = decider.jobs[0];
    const cards::CardList choice = game::choosePlay(BotLevel::kNormal, job.view);
    if (answeredFirst) table->botDecisionReady(job.ticket, choice);
    sink.clear();

    ASSERT_EQ(table->rejoin(d, 20, t0 + 2s), RejoinResult::kRejoined);
    if (!answeredFirst) table->botDecisionReady(job.ticket, choice);
    protocol::stResumeView view;
    view.hand = held;
    view.counts = {27, 27, 27, 27};
    view.counts[std::size_t(leader)] = 26;
    view.per = leader;
    view.last = {led};
    view.now = d;
    view.score = game::cardPoints({led});
    view.clock = 28;  // of 30, two seconds after the turn began
    EXPECT_EQ(sink.to(20),
              (std::vector<std::string>{
                  protocol::formatRejoinReply(1, d, "p" + std::to_string(d), token, 119),
                  protocol::formatChange(humansNamed()), protocol::formatResume(view)}));
    for (int other = 0; other < 4; ++other) {
      if (other != d) {
        EXPECT_EQ(sink.to(10 + other),
                  std::vector<std::string>{protocol::formatChange(humansNamed())});
      }
    }

    // Well past the computer player's time: the turn waits for the player
    // until its deadline, which the drop did not move.
    table->advance(t0 + 34s);
    EXPECT_EQ(table->turn(), d);
    EXPECT_EQ(table->hand(d), held);
    EXPECT_EQ(table->nextDeadline(), t0 + 35s);
    EXPECT_FALSE(table->seat(d).bot);
    EXPECT_FALSE(table->keepsSeats());
    EXPECT_EQ(table->humanPlay(d, "", t0 + 34s), PlayResult::kAccepted);
    EXPECT_EQ(table->hand(d), held);
    EXPECT_NE(table->turn(), d);
  }
}

// Back while another seat plays: that turn's countdown runs on.
TEST_F(KeptSeatTest, AResumeTellsTheCountdownLeftOfAnotherSeatsTurn) {
  start();
  const int leader = table->turn();
  const int d = (leader + 1) % 4;
  table->drop(d, t0);
  sink.clear();
  ASSERT_EQ(table->rejoin(d, 20, t0 + 12s + 400ms), RejoinResult::kRejoined);
  const stSeen resume = readMessage(sink.to(20).back());
  ASSERT_EQ(resume.opt, "resume");
  EXPECT_EQ(resume.str("clock"), "17");
  EXPECT_EQ(resume.num("now"), leader);
  EXPECT_EQ(resume.str("must"), "1");
  EXPECT_EQ(resume.str("per"), "-1");
  EXPECT_EQ(resume.str("last"), "");
  EXPECT_EQ(table->nextDeadline(), t0 + 35s);
}

// The seat is kept for its grace only, and only while a live connection does
// not hold it; a seat whose game ended is free.
TEST_F(KeptSeatTest, ASeatIsKeptForItsGraceAndItsGameOnly) {
  options.rejoinGrace = 60s;
  start();
  EXPECT_EQ(table->rejoin(0, 20, t0), RejoinResult::kSeatInUse);
  EXPECT_TRUE(sink.sent.empty());
  EXPECT_EQ(table->seat(0).connection, 10);

  table->drop(1, t0);
  EXPECT_LE(*table->nextDeadline(), t0 + 60s);
  EXPECT_EQ(table->rejoin(1, 20, t0 + 60s), RejoinResult::kNo);
  table->advance(t0 + 60s);
  EXPECT_FALSE(table->keepsSeats());
  EXPECT_TRUE(table->seat(1).bot);
  EXPECT_EQ(table->rejoin(1, 20, t0 + 60s), RejoinResult::kNo);

  table->drop(2, t0 + 60s);
  ASSERT_TRUE(table->keepsSeats());
  // The computer players play the rest; the humans' turns run out.
  TimePoint now = t0 + 60s;
  while (table->playing() && now < t0 + 24h) {
    for (const stBotJob& job : decider.jobs)
      table->botDecisionReady(job.ticket, game::choosePlay(BotLevel::kNormal, job.view));
    decider.jobs.clear();
    table->advance(now += 1s);
  }
  EXPECT_FALSE(table->seat(2).occupied);
  EXPECT_EQ(table->rejoin(2, 20, now), RejoinResult::kNo);
  EXPECT_EQ(table->seatOfToken(table->seat(0).token), 0);
}

// The grace is the game's: each time away is spent from it, so dropping
// again does not renew it, and the rejoin says what is left.
TEST_F(KeptSeatTest, DroppingAgainDoesNotRenewTheGrace) {
  options.rejoinGrace = 120s;
  start();
  const int d = (table->turn() + 1) % 4;
  table->drop(d, t0);
  ASSERT_EQ(table->rejoin(d, 20, t0 + 50s), RejoinResult::kRejoined);
  EXPECT_EQ(readMessage(sink.to(20).front()).str("grace"), "70");
  table->drop(d, t0 + 60s);
  EXPECT_EQ(table->rejoin(d, 21, t0 + 130s), RejoinResult::kNo);
  ASSERT_EQ(table->rejoin(d, 21, t0 + 129s), RejoinResult::kRejoined);
  EXPECT_EQ(readMessage(sink.to(21).front()).str("grace"), "1");
}

// A token opens its own seat only: one that differs anywhere, the first and
// the last character included, or is longer or shorter, opens none.
TEST_F(KeptSeatTest, OnlyTheWholeTokenNamesTheSeat) {
  start();
  const std::string token = table->seat(1).token;
  ASSERT_TRUE(protocol::isWellFormedToken(token));
  auto changedAt = [&](std::size_t at) {
    std::string other = token;
    other[at] = other[at] == '0' ? '1' : '0';
    return other;
  };
  struct stCase {
    const char* name;
    std::string text;
    bool same;
  };
  const stCase cases[] = {
      {"the token", token, true},
      {"its first character changed", changedAt(0), false},
      {"a middle character changed", changedAt(token.size() / 2), false},
      {"its last character changed", changedAt(token.size() - 1), false},
      {"without its last character", token.substr(0, token.size() - 1), false},
      {"with one more", token + "0", false},
      {"empty", "", false},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sameSeatToken(c.text, token), c.same);
    EXPECT_EQ(sameSeatToken(token, c.text), c.same);
    EXPECT_EQ(table->seatOfToken(c.text), c.same ? 1 : -1);
  }
}
