// One table without sockets: the deal, rule enforcement, rounds, time-outs,
// leaving, and whole games of computer players checked by a referee.
#include "server/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "cards/play.h"
#include "game/points.h"
#include "game_referee.h"
#include "protocol/request_reader.h"
#include "protocol/server_messages.h"
#include "recording_sink.h"
#include "server_messages.h"
#include "table_helpers.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

const TimePoint t0{};

class TableTest : public ::testing::Test {
 protected:
  stTableOptions options;
  CRecordingSink sink;
  std::unique_ptr<CTable> table;

  // Four humans on connections 10..13, all ready: the game has started.
  void startHumans(std::uint64_t seed = 5) {
    table = std::make_unique<CTable>(1, options, seed, sink);
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(table->seatPlayer(10 + i, "p" + std::to_string(i), false, t0), i);
    for (int i = 0; i < 4; ++i) table->ready(i, t0);
    ASSERT_TRUE(table->playing());
    sink.clear();
  }
  int turn() const { return table->turn(); }
  cards::CardList hand(int site) const { return table->hand(site); }
  std::string announce(bool must) const {
    return protocol::formatGame(-1, 0, turn(), "", 0, must, 30);
  }
};

cards::CardCode weakestSingle(const cards::CardList& hand) {
  return *std::min_element(hand.begin(), hand.end(), [](cards::CardCode a, cards::CardCode b) {
    return cards::cardStrength(a) < cards::cardStrength(b);
  });
}
cards::CardCode strongestSingle(const cards::CardList& hand) {
  return *std::max_element(hand.begin(), hand.end(), [](cards::CardCode a, cards::CardCode b) {
    return cards::cardStrength(a) < cards::cardStrength(b);
  });
}

}  // namespace

TEST_F(TableTest, DealsTwoShuffledDecksAndAnnouncesTheLead) {
  table = std::make_unique<CTable>(1, options, 9, sink);
  for (int i = 0; i < 4; ++i) table->seatPlayer(10 + i, "p" + std::to_string(i), false, t0);
  for (int i = 0; i < 4; ++i) table->ready(i, t0);
  std::map<cards::CardCode, int> all;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    std::vector<stSeen> got;
    for (const auto& text : sink.to(10 + i)) got.push_back(readMessage(text));
    // add, then a change for each join and ready from this seat on, start, the lead.
    ASSERT_GE(got.size(), 3u);
    const stSeen& start = got[got.size() - 2];
    ASSERT_EQ(start.opt, "start");
    cards::CardList cards = cards::parseCardList(start.str("cards"));
    EXPECT_EQ(cards.size(), 27u);
    EXPECT_TRUE(std::is_sorted(cards.begin(), cards.end()));
    EXPECT_EQ(cards, hand(i));
    for (cards::CardCode c : cards) ++all[c];
    EXPECT_EQ(sink.to(10 + i).back(), protocol::formatGame(-1, 0, turn(), "", 0, true, 30));
  }
  ASSERT_EQ(all.size(), 54u);
  for (auto [code, n] : all) EXPECT_EQ(n, 2) << code;
}

TEST_F(TableTest, ASeedRepeatsTheDeal) {
  startHumans(77);
  const cards::CardList first = hand(0);
  const int leader = turn();
  CRecordingSink other;
  CTable again(1, options, 77, other);
  for (int i = 0; i < 4; ++i) again.seatPlayer(10 + i, "p", false, t0);
  for (int i = 0; i < 4; ++i) again.ready(i, t0);
  EXPECT_EQ(again.hand(0), first);
  EXPECT_EQ(again.turn(), leader);
}

TEST_F(TableTest, RefusesWhatTheRulesDoNotAllowWithoutEffect) {
  startHumans();
  const int t = turn();
  const int next = (t + 1) % 4;
  const cards::CardList held = hand(t);
  cards::CardCode missing = 0;
  while (std::count(held.begin(), held.end(), missing) > 0) ++missing;
  cards::CardCode once = -1;
  for (cards::CardCode c : held)
    if (std::count(held.begin(), held.end(), c) == 1) once = c;
  ASSERT_GE(once, 0);
  // Two cards of different ranks, neither joker: never a combination.
  cards::CardList mixed{held.front(), held.back()};
  ASSERT_EQ(cards::classifyPlay(mixed).kind, cards::PLAY_NONE);

  struct {
    const char* name;
    int site;
    std::string cards;
  } cases[] = {
      {"out of turn", next, cards::formatCardList(cards::CardList{hand(next).front()})},
      {"a card not held", t, std::to_string(missing) + ","},
      {"a card held once, played twice", t, cards::formatCardList(cards::CardList{once, once})},
      {"no combination", t, cards::formatCardList(mixed)},
      {"a pass on a lead", t, ""},
      {"a code that names no card", t, "54,"},
      {"a loose card-list text", t, std::to_string(hand(t).front()) + "x"},
      {"no seat", 7, cards::formatCardList(cards::CardList{hand(t).front()})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink.clear();
    const auto before = hand(c.site % 4);
    EXPECT_EQ(table->play(c.site, c.cards, t0), PlayResult::kRefused);
    EXPECT_EQ(turn(), t);
    EXPECT_EQ(hand(c.site % 4), before);
    if (c.site < 4) {
      ASSERT_EQ(sink.sent.size(), 1u);
      EXPECT_EQ(sink.sent[0].connection, 10 + c.site);
      EXPECT_EQ(sink.sent[0].text, announce(true));
    } else {
      EXPECT_TRUE(sink.sent.empty());
    }
  }
}

TEST_F(TableTest, RefusesAPlayThatDoesNotFollow) {
  startHumans();
  const int t = turn(), next = (t + 1) % 4;
  const cards::CardCode high = strongestSingle(hand(t));
  const cards::CardCode low = weakestSingle(hand(next));
  ASSERT_LT(cards::cardStrength(low), cards::cardStrength(high));
  ASSERT_EQ(table->play(t, cards::formatCardList(cards::CardList{high}), t0),
            PlayResult::kAccepted);
  sink.clear();
  EXPECT_EQ(table->play(next, cards::formatCardList(cards::CardList{low}), t0),
            PlayResult::kRefused);
  EXPECT_EQ(turn(), next);
  ASSERT_EQ(sink.sent.size(), 1u);
  EXPECT_EQ(sink.sent[0].text,
            protocol::formatGame(-1, 0, next, "", game::cardPoints({high}), false, 30));
}

TEST_F(TableTest, RelaysAPlayToEverySeatAndGivesTheRoundToTheLastPlayer) {
  startHumans();
  const int t = turn();
  const cards::CardCode card = hand(t).front();
  // The automatic lead comes without a trailing comma; the relay is canonical.
  ASSERT_EQ(table->play(t, std::to_string(card), t0), PlayResult::kAccepted);
  const int points = game::cardPoints({card});
  const std::string relay =
      protocol::formatGame(t, 26, (t + 1) % 4, std::to_string(card) + ",", points, false, 30);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sink.to(10 + i), std::vector<std::string>{relay});
  EXPECT_EQ(hand(t).size(), 26u);

  for (int k = 1; k <= 3; ++k) {
    sink.clear();
    const int s = (t + k) % 4;
    ASSERT_EQ(table->play(s, "", t0), PlayResult::kAccepted);
    std::vector<std::string> want;
    if (k == 3) {
      const int p0 = t % 2 == 0 ? points : 0, p1 = t % 2 == 1 ? points : 0;
      want.push_back(protocol::formatScore(p0, p1));
      want.push_back(protocol::formatGame(s, 27, t, "", 0, true, 30));
    } else {
      want.push_back(protocol::formatGame(s, 27, (s + 1) % 4, "", points, false, 30));
    }
    EXPECT_EQ(sink.to(10 + s), want);
  }
  EXPECT_EQ(turn(), t);
  EXPECT_TRUE(table->mustLead());
}

TEST_F(TableTest, ATurnThatRunsOutIsPlayedForTheSeat) {
  options.turnTimeout = 35s;
  startHumans();
  const int t = turn();
  const cards::CardList held = hand(t);
  const cards::CardCode lowest = *std::min_element(held.begin(), held.end());
  table->advance(t0 + 35s - 1ms);
  EXPECT_TRUE(sink.sent.empty());
  EXPECT_EQ(table->nextDeadline(), t0 + 35s);
  table->advance(t0 + 35s);
  ASSERT_EQ(sink.to(10).size(), 1u);
  EXPECT_EQ(readMessage(sink.to(10)[0]).str("cards"), std::to_string(lowest) + ",");
  EXPECT_EQ(turn(), (t + 1) % 4);
  // A seat that follows and runs out passes.
  sink.clear();
  table->advance(t0 + 70s);
  ASSERT_EQ(sink.to(10).size(), 1u);
  const stSeen pass = readMessage(sink.to(10)[0]);
  EXPECT_EQ(pass.num("per"), (t + 1) % 4);
  EXPECT_EQ(pass.str("cards"), "");
}

TEST_F(TableTest, ASeatLeftUnreadyGetsTimeoutAndLosesItsSeat) {
  options.readyTimeout = 120s;
  table = std::make_unique<CTable>(3, options, 1, sink);
  table->seatPlayer(10, "a", false, t0);
  table->seatPlayer(11, "b", false, t0 + 10s);
  table->ready(0, t0 + 20s);
  sink.clear();
  table->advance(t0 + 129s);
  EXPECT_TRUE(sink.sent.empty());
  table->advance(t0 + 130s);
  EXPECT_EQ(sink.to(11), std::vector<std::string>{protocol::formatTimeout()});
  EXPECT_EQ(sink.releasedConnections, std::vector<int>{11});
  protocol::SeatViews left;
  left[0] = {"a", 1};
  EXPECT_EQ(sink.to(10), std::vector<std::string>{protocol::formatChange(left)});
  EXPECT_FALSE(table->seat(1).occupied);
  EXPECT_FALSE(table->nextDeadline());
}

TEST_F(TableTest, WithoutAReadyTimeoutAnUnreadySeatIsKept) {
  options.readyTimeout.reset();
  table = std::make_unique<CTable>(3, options, 1, sink);
  table->seatPlayer(10, "a", true, t0);
  sink.clear();
  EXPECT_FALSE(table->nextDeadline());
  table->advance(t0 + std::chrono::hours(24));
  EXPECT_TRUE(sink.sent.empty());
  EXPECT_TRUE(sink.releasedConnections.empty());
  EXPECT_TRUE(table->seat(0).occupied);
  // Ready after all: the game with the computer players starts as usual.
  table->ready(0, t0 + std::chrono::hours(24));
  EXPECT_TRUE(table->playing());
}

TEST_F(TableTest, LeavingDuringAGameEndsItWithRun) {
  options.handOverSeats = false;
  startHumans();
  table->leave(2, t0);
  EXPECT_FALSE(table->playing());
  EXPECT_TRUE(sink.to(12).empty());
  protocol::SeatViews rest;
  rest[0] = {"p0", 0};
  rest[1] = {"p1", 0};
  rest[3] = {"p3", 0};
  for (int c : {10, 11, 13})
    EXPECT_EQ(sink.to(c), (std::vector<std::string>{protocol::formatRun(2, "p2"),
                                                    protocol::formatChange(rest)}));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(hand(i).empty());
  // The others are seated again and may start the next game once four are ready.
  table->seatPlayer(14, "p4", false, t0);
  for (int i = 0; i < 4; ++i) table->ready(i, t0);
  EXPECT_TRUE(table->playing());
}

TEST_F(TableTest, BotsFillTheTableAndWaitForTheHuman) {
  options.handOverSeats = false;  // the answer to "add" carries no token
  options.botDelay = 0s;
  table = std::make_unique<CTable>(4, options, 3, sink);
  ASSERT_EQ(table->seatPlayer(10, "player1", true, t0), 0);
  const auto got = sink.to(10);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], protocol::formatAddReply(4, 0, "player1"));
  EXPECT_EQ(got[1],
            protocol::formatChange({{{"player1", 0}, {"bot1", 1}, {"bot2", 1}, {"bot3", 1}}}));
  EXPECT_FALSE(table->playing());
  table->ready(0, t0);
  ASSERT_TRUE(table->playing());
  table->advance(t0);
  // The bots have played up to the human's turn (or ended the game).
  EXPECT_TRUE(!table->playing() || table->turn() == 0);
  EXPECT_EQ(table->botRefusals(), 0);
}

// Whole games of computer players, checked by an independent referee: the
// game ran from deal to over, every card accounted for, 200 points shared.
namespace {

int refereeGame(const CTable& table, const CRecordingSink& sink) {
  EXPECT_FALSE(table.playing());
  EXPECT_EQ(table.gamesPlayed(), 1);
  EXPECT_EQ(table.botRefusals(), 0);
  CGameReferee referee;
  // The other seats' deals first; seat 0's stream then tells the game.
  for (int site : {1, 2, 3, 0})
    for (const auto& text : sink.seen.at(site)) referee.feed(site, readMessage(text));
  EXPECT_TRUE(referee.allKnown());
  EXPECT_TRUE(referee.ended());
  // Conservation: what was played plus what is left is the two decks.
  referee.expectTwoDecks();
  EXPECT_EQ(referee.p0() + referee.p1(), 200);
  return referee.turns();
}

}  // namespace

TEST(TableGames, BotGamesRunFromDealToOver) {
  int turns = 0;
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    CRecordingSink sink;
    stTableOptions options;
    options.botDelay = 0s;
    options.botLevel = BotLevel::kNormal;
    CTable table(1, options, seed, sink);
    for (int i = 0; i < 4; ++i) table.seatBot("bot" + std::to_string(i), t0);
    table.advance(t0);
    turns += refereeGame(table, sink);
  }
  EXPECT_GT(turns, 30 * 20);
}

// Each seat at its own level, the searching ones seeing the table as it stands.
TEST(TableGames, SeatsOfEveryLevelPlayTogether) {
  const BotLevel levels[] = {BotLevel::kExpert, BotLevel::kHard, BotLevel::kNormal,
                             BotLevel::kEasy};
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    CRecordingSink sink;
    stTableOptions options;
    options.botDelay = 0s;
    options.botPlayouts = 16;
    CTable table(1, options, seed, sink);
    for (int i = 0; i < 4; ++i)
      table.seatBot("bot" + std::to_string(i), t0, levels[(std::size_t(i) + seed) % 4]);
    table.advance(t0);
    refereeGame(table, sink);
  }
}

// A decider is asked at the turn with what the seat knows and every turn so
// far; its answer, however early, is played at the seat's delay, and a stale
// one is ignored.
TEST(TableGames, ADecidersAnswerIsPlayedAtTheDelayWithTheWholeView) {
  CHeldDecider decider;
  CRecordingSink sink;
  stTableOptions options;
  options.botDelay = 1s;
  options.botLevel = BotLevel::kExpert;
  options.decider = &decider;
  CTable table(1, options, 3, sink);
  for (int i = 0; i < 4; ++i) table.seatBot("bot" + std::to_string(i), t0);
  ASSERT_TRUE(table.playing());
  ASSERT_EQ(decider.jobs.size(), 1u);
  const stBotJob first = decider.jobs[0];
  const int seat = table.turn();
  EXPECT_EQ(first.level, BotLevel::kExpert);
  EXPECT_EQ(first.view.site, seat);
  EXPECT_EQ(first.view.hand, table.hand(seat));
  EXPECT_TRUE(first.view.history.empty());

  // An answer at once is played at the delay, not before.
  const cards::CardList play = game::choosePlay(BotLevel::kNormal, first.view);
  table.botDecisionReady(first.ticket, play);
  table.advance(t0 + 999ms);
  EXPECT_EQ(table.turn(), seat);
  table.advance(t0 + 1s);
  EXPECT_NE(table.turn(), seat);
  EXPECT_EQ(table.hand(seat).size(), first.view.hand.size() - play.size());

  // The next seat's view carries the turn just played.
  ASSERT_EQ(decider.jobs.size(), 2u);
  const stBotJob second = decider.jobs[1];
  ASSERT_EQ(second.view.history.size(), 1u);
  EXPECT_EQ(second.view.history[0].seat, seat);
  EXPECT_EQ(second.view.history[0].cards, play);

  // Unanswered, or answered for an earlier turn, it waits past its delay.
  const cards::CardList next = game::choosePlay(BotLevel::kNormal, second.view);
  table.advance(t0 + 5s);
  table.botDecisionReady(first.ticket, next);
  table.advance(t0 + 5s);
  EXPECT_EQ(table.turn(), second.view.site);
  EXPECT_FALSE(table.nextDeadline());
  table.botDecisionReady(second.ticket, next);
  table.advance(t0 + 5s);
  EXPECT_NE(table.turn(), second.view.site);
  EXPECT_EQ(table.botRefusals(), 0);
}

// A seat whose turn runs out twice in a game is played by a computer player,
// under the name the others see in "change", until its player plays again.
TEST_F(TableTest, ASeatThatMissesItsTurnsIsHandedToABotUntilItPlays) {
  options.missedTurnsToBot = 2;
  options.turnTimeout = 1s;
  options.botDelay = 2s;
  startHumans();
  const int t = turn();
  const int other = 10 + (t + 1) % 4;
  TimePoint now = t0;
  while (!table->seat(t).bot && table->playing()) table->advance(now += 1s);
  ASSERT_TRUE(table->seat(t).bot);
  EXPECT_EQ(lastNames(sink, other)[std::size_t(t)], "p" + std::to_string(t) + "(电脑)");
  // The human still sees the game go on.
  EXPECT_FALSE(sink.to(10 + t).empty());
  // A request the table refuses is not the player acting.
  EXPECT_EQ(table->humanPlay(t, "99,", now), PlayResult::kRefused);
  EXPECT_TRUE(table->seat(t).bot);
  while (turn() != t && table->playing()) table->advance(now += 1s);
  ASSERT_EQ(turn(), t);
  const std::string play =
      table->mustLead() ? cards::formatCardList(cards::CardList{hand(t).front()}) : "";
  EXPECT_EQ(table->humanPlay(t, play, now), PlayResult::kAccepted);
  EXPECT_FALSE(table->seat(t).bot);
  // The others hear of it within a second of the hand-over.
  table->advance(now + 1s);
  EXPECT_EQ(lastNames(sink, other)[std::size_t(t)], "p" + std::to_string(t));
}

// A seat that has let a turn run out is likely away: its next turns run out
// sooner, until its player acts again.
TEST_F(TableTest, ASeatThatMissedATurnHasLessTimeUntilItActs) {
  options.missedTurnsToBot = 3;
  options.turnTimeout = 30s;
  options.missedTurnTimeout = 5s;
  startHumans();
  const int t = turn();
  EXPECT_EQ(table->nextDeadline(), t0 + 30s);
  table->advance(t0 + 30s);  // t's lead is played for it
  TimePoint now = t0 + 30s;
  EXPECT_EQ(table->nextDeadline(), now + 30s) << "the next seat has missed nothing";
  for (int i = 1; i < 4; ++i) ASSERT_EQ(table->humanPlay(turn(), "", now), PlayResult::kAccepted);
  ASSERT_EQ(turn(), t);
  EXPECT_EQ(table->nextDeadline(), now + 5s);
  const std::string lowest = cards::formatCardList(cards::CardList{hand(t).front()});
  ASSERT_EQ(table->humanPlay(t, lowest, now), PlayResult::kAccepted);
  for (int i = 1; i < 4; ++i) ASSERT_EQ(table->humanPlay(turn(), "", now), PlayResult::kAccepted);
  ASSERT_EQ(turn(), t);
  EXPECT_EQ(table->nextDeadline(), now + 30s) << "acting again gives the whole time back";
}

// A player leaving during a game leaves its seat to a computer player: no
// "run", the game goes on to its end, and the seat is free after it.
TEST_F(TableTest, ASeatLeftDuringAGameIsHandedToABotForTheRestOfIt) {
  options.handOverSeats = true;
  options.turnTimeout = 1s;
  options.botDelay = 0s;
  startHumans();
  table->leave(2, t0);
  EXPECT_TRUE(table->playing());
  EXPECT_TRUE(sink.to(12).empty());
  // Left, not dropped: nobody may take the seat back.
  EXPECT_FALSE(table->keepsSeats());
  EXPECT_EQ(table->rejoin(2, 20, t0), RejoinResult::kNo);
  for (int c : {10, 11, 13}) {
    for (const std::string& text : sink.to(c)) EXPECT_NE(readMessage(text).opt, "run");
    EXPECT_EQ(lastNames(sink, c)[2], "p2(电脑)");
  }
  TimePoint now = t0;
  while (table->playing() && now < t0 + std::chrono::hours(1)) table->advance(now += 1s);
  EXPECT_FALSE(table->playing());
  EXPECT_EQ(table->gamesPlayed(), 1);
  EXPECT_EQ(readMessage(sink.to(10).back()).opt, "change");
  EXPECT_FALSE(table->seat(2).occupied);
  EXPECT_TRUE(table->seat(0).occupied && !table->seat(0).bot);
}

// The table keeps the game's record: who sat where, the deal each seat was
// sent, every play relayed with its time, and the result announced; played
// again, it ends where the table's game ended.
TEST(TableGames, TheTableKeepsTheRecordOfItsGame) {
  CRecordingSink sink;
  stTableOptions options;
  options.botDelay = 2s;
  options.botLevel = BotLevel::kNormal;
  CTable table(1, options, 4, sink);
  for (int i = 0; i < 3; ++i) table.seatBot("bot" + std::to_string(i), t0);
  table.seatBot("easy", t0, BotLevel::kEasy);
  ASSERT_TRUE(table.playing());
  std::array<cards::CardList, 4> dealt;
  for (int s = 0; s < 4; ++s) dealt[std::size_t(s)] = table.hand(s);
  TimePoint now = t0;
  while (table.playing() && now < t0 + 24h) table.advance(now += 1s);
  ASSERT_FALSE(table.playing());

  const game::stGameRecord& record = table.record();
  std::vector<std::pair<int, std::string>> relayed;
  std::vector<int> results;
  for (const std::string& text : sink.seen[0]) {
    const stSeen m = readMessage(text);
    if (m.opt == "game" && m.num("per") >= 0) relayed.emplace_back(m.num("per"), m.str("cards"));
    if (m.opt == "over")
      for (const auto& [name, result] : m.info) results.push_back(std::atoi(result.c_str()));
  }
  ASSERT_EQ(record.turns.size(), relayed.size());
  for (std::size_t i = 0; i < relayed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record.turns[i].seat, relayed[i].first);
    cards::CardList cards = cards::parseCardList(relayed[i].second);
    cards::sortCards(cards);
    EXPECT_EQ(record.turns[i].cards, cards);
    EXPECT_EQ(record.turns[i].millis, std::int64_t(2000 * (i + 1)));
  }
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const game::stSeatRecord& seat = record.seats[std::size_t(s)];
    EXPECT_EQ(seat.name, s < 3 ? "bot" + std::to_string(s) : "easy");
    EXPECT_EQ(seat.level, s < 3 ? BotLevel::kNormal : BotLevel::kEasy);
    EXPECT_EQ(seat.hand, dealt[std::size_t(s)]);
  }
  EXPECT_TRUE(record.over);
  ASSERT_EQ(results.size(), 4u);
  const std::optional<game::stGame> replayed = record.replay();
  ASSERT_TRUE(replayed);
  EXPECT_TRUE(replayed->over);
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(record.result[std::size_t(s)], results[std::size_t(s)]);
    EXPECT_EQ(replayed->result(s), results[std::size_t(s)]);
  }
  EXPECT_EQ(replayed->sideScore[0], table.sideScore(0));
  EXPECT_EQ(replayed->sideScore[1], table.sideScore(1));
}
