// A record's JSON text: every record written reads back as it was, and every
// text that holds no possible game is refused with its own message.
#include "game/record_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "game/bot.h"
#include "game/seat_view.h"

using namespace game;

namespace {

// A whole game at the normal level on the deal of `seed`, or its first
// `turns` turns, with the names and levels a table gives its seats.
stGameRecord recordedGame(std::uint64_t seed, std::size_t turns = SIZE_MAX) {
  // The deal comes from the seed alone, so recording the same seed again gives the same deal and
  // leader; the "over before its last turn" case relies on this for a shorter record.
  std::mt19937_64 rng(seed);
  stGame game = stGame::deal(rng);
  // The record starts from the dealt game with no turns; each play below applies a turn to the
  // game and appends it with its time.
  stGameRecord record = stGameRecord::of(game);
  record.seats[0].name = "玩家";
  // Seat 1 gets the level that the shape test and "an unknown level" look for; seat 2 has no
  // level, so its object has no level key, and its name holds a quote and a backslash that must be
  // escaped and read back.
  record.seats[1] = {"电脑1", BotLevel::kEasy, record.seats[1].hand};
  record.seats[2] = {"Ann \"the\" \\ host", std::nullopt, record.seats[2].hand};
  record.seats[3] = {"电脑3", BotLevel::kExpert, record.seats[3].hand};
  record.ended = 1797194802;
  std::int64_t millis = 0;
  while (!game.over && record.turns.size() < turns) {
    cards::CardList choice = chooseBotPlay(botViewOf(game));
    cards::sortCards(choice);
    // Times grow by 650 per turn (650, 1300, 1950, 2600, ...), so each is later than the one
    // before; "a time that goes back" sets turn 4's 2600 to 10.
    record.play(game, choice, millis += 650);
  }
  return record;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // Only the first match is replaced; a missing match fails the test, since the unchanged text
  // would read back fine and the case would test nothing.
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The state of `record`'s game before its turn `index`.
stGame before(const stGameRecord& record, std::size_t index) {
  // Index i gives the state after i turns, that is, before turn i; it is called only on a record
  // the game wrote.
  return *record.replay(index);
}

}  // namespace

TEST(RecordJson, ReadsBackEveryRecordAsItWasWritten) {
  // A finished game, one stopped after 9 turns and one with only the deal must each read back
  // equal, written both compact and pretty.
  const stGameRecord whole = recordedGame(11);
  const stGameRecord begun = recordedGame(12, 9);
  const stGameRecord dealt = recordedGame(13, 0);
  ASSERT_TRUE(whole.over);
  ASSERT_FALSE(begun.over);
  for (const stGameRecord* record : {&whole, &begun, &dealt})
    for (bool pretty : {false, true}) {
      SCOPED_TRACE(testing::Message() << record->turns.size() << " turns, pretty " << pretty);
      const std::string text = writeRecordJson(*record, pretty);
      const stRecordReading read = readRecordJson(text);
      EXPECT_EQ(read.problem, RecordProblem::kNone) << read.message;
      EXPECT_EQ(read.message, "");
      ASSERT_TRUE(read.record);
      EXPECT_EQ(*read.record, *record);
    }
}

TEST(RecordJson, AWholeGameIsASmallTextOfTheDocumentedShape) {
  const stGameRecord record = recordedGame(14);
  const std::string text = writeRecordJson(record);
  EXPECT_LT(text.size(), 32u * 1024);
  EXPECT_EQ(text.rfind(R"({"format":"quartet-record","version":1,"ended":1797194802,)", 0), 0u)
      << text.substr(0, 80);
  // In a seat's object the level, when set, sits between name and hand; the seat with no level
  // goes straight from its escaped name to its hand.
  EXPECT_NE(text.find(R"({"name":"电脑1","level":"easy","hand":[)"), std::string::npos);
  EXPECT_NE(text.find(R"({"name":"Ann \"the\" \\ host","hand":[)"), std::string::npos);
  EXPECT_NE(text.find(R"("over":true,"result":[)"), std::string::npos);
}

TEST(RecordJson, RefusesEachTextThatHoldsNoPossibleGameWithItsOwnMessage) {
  const stGameRecord good = recordedGame(15);
  const std::string goodText = writeRecordJson(good);
  const std::size_t last = good.turns.size() - 1;

  // A turn that follows a play, and a single card its seat holds that does
  // not beat it.
  std::size_t following = 0;
  // weak stays -1 until a following turn is found whose seat holds a card it may not play alone;
  // the search starts at 1, as turn 0 is the first lead.
  cards::CardCode weak = -1;
  for (std::size_t i = 1; i < good.turns.size() && weak < 0; ++i) {
    const stGame game = before(good, i);
    if (game.leading()) continue;
    for (cards::CardCode c : game.hand(game.turn))
      if (!game.allows({c})) {
        following = i, weak = c;
        break;
      }
  }
  ASSERT_GE(weak, 0);

  struct stCase {
    const char* name;
    std::function<std::string()> text;
    RecordProblem problem;
    std::string says;
  };
  // spoilt edits a copy of the record and writes it, so the text is well-formed JSON and only the
  // game it holds is wrong.
  const auto spoilt = [&](std::function<void(stGameRecord&)> spoil) {
    return [&good, spoil] {
      stGameRecord r = good;
      spoil(r);
      return writeRecordJson(r);
    };
  };
  // edited changes the written text itself, for faults the writer cannot produce, such as wrong
  // types or versions.
  const auto edited = [&](std::string from, std::string to) {
    return [&goodText, from, to] { return replaced(goodText, from, to); };
  };
  const int leader = good.leader;
  // Each case gives its text lazily, the problem it must be refused with and a piece its message
  // must contain; only a piece is matched, so messages may add the seat or cards.
  const stCase cases[] = {
      // The text.
      {"nothing", [] { return std::string(); }, RecordProblem::kMalformed, "no whole JSON text"},
      {"cut short", [&] { return goodText.substr(0, goodText.size() / 2); },
       RecordProblem::kMalformed, "no whole JSON text"},
      {"more after it", [&] { return goodText + "{}"; }, RecordProblem::kMalformed,
       "no whole JSON text"},
      {"a name that is no UTF-8", edited("玩家", "\xff\xfe"), RecordProblem::kMalformed,
       "no whole JSON text"},
      {"nested deeper than any record", [] { return std::string(200000, '['); },
       RecordProblem::kMalformed, "no whole JSON text"},
      {"too large", [&] { return goodText + std::string(kMaxRecordBytes, ' '); },
       RecordProblem::kTooLarge, "at most 1048576"},
      {"an array", [] { return std::string("[1,2]"); }, RecordProblem::kMalformed,
       "no JSON object"},
      {"another format", edited("quartet-record", "quartet-replay"), RecordProblem::kMalformed,
       "no game record"},
      // The version.
      {"a newer version", edited(R"("version":1)", R"("version":2)"), RecordProblem::kNewerVersion,
       "version 2, written by a newer program"},
      {"version 0", edited(R"("version":1)", R"("version":0)"), RecordProblem::kOtherVersion,
       "version 0"},
      {"no version", edited(R"("version":1,)", ""), RecordProblem::kOtherVersion, "missing"},
      // The shape.
      {"no seats", edited(R"("seats")", R"("chairs")"), RecordProblem::kMalformed,
       "seats is missing"},
      {"a leader as text",
       edited(R"("leader":)" + std::to_string(leader),
              R"("leader":")" + std::to_string(leader) + "\""),
       RecordProblem::kMalformed, "leader is not a whole number"},
      {"an unknown level", edited(R"("level":"easy")", R"("level":"godlike")"),
       RecordProblem::kMalformed, "seats[1].level \"godlike\" is no computer player's level"},
      {"a card as text", edited(R"("hand":[)", R"("hand":["x",)"), RecordProblem::kMalformed,
       "seats[0].hand[0] is not a whole number"},
      {"three scores", edited(R"("score":[)", R"("score":[0,)"), RecordProblem::kMalformed,
       "score holds 3 values, not 2"},
      {"over as a number", edited(R"("over":true)", R"("over":1)"), RecordProblem::kMalformed,
       "over is not true or false"},
      // The deal.
      {"a dealt card that is none", spoilt([](stGameRecord& r) { r.seats[1].hand.back() = 54; }),
       RecordProblem::kImpossible, "seat 1 was dealt 54, which is no card"},
      {"a card moved to another hand", spoilt([](stGameRecord& r) {
         // Seat 1 drops to 26 cards and seat 2 rises to 28 while the shoe as a whole is unchanged,
         // so only the hand sizes are wrong.
         r.seats[2].hand.push_back(r.seats[1].hand.back());
         r.seats[1].hand.pop_back();
       }),
       RecordProblem::kImpossible, "seat 1 was dealt 26 cards, not 27"},
      {"a card never dealt", spoilt([](stGameRecord& r) {
         // Seat 3 keeps its 27 cards, but its first code now appears once more, so the hands
         // together no longer hold each code as often as the decks do.
         cards::CardList& hand = r.seats[3].hand;
         hand.back() = hand.front();
         cards::sortCards(hand);
       }),
       RecordProblem::kImpossible, "decks dealt hold it 2 times"},
      {"a leader that is no seat", spoilt([](stGameRecord& r) { r.leader = 4; }),
       RecordProblem::kImpossible, "the seat that led first, 4, is no seat"},
      // The turns.
      {"a seat out of turn",
       spoilt([&](stGameRecord& r) { r.turns[0].seat = (leader + 1) % cards::kSeats; }),
       RecordProblem::kImpossible,
       "turn 1: seat " + std::to_string((leader + 1) % cards::kSeats) + " plays, but seat " +
           std::to_string(leader) + " is in turn"},
      {"a pass on the lead", spoilt([](stGameRecord& r) { r.turns[0].cards.clear(); }),
       RecordProblem::kImpossible, "turn 1: seat"},
      {"a card its seat does not hold", spoilt([&](stGameRecord& r) {
         // The smallest code the leader does not hold; the loop ends, since 27 cards cannot hold
         // all 54 codes.
         const cards::CardList& hand = r.seats[std::size_t(leader)].hand;
         cards::CardCode missing = 0;
         while (std::count(hand.begin(), hand.end(), missing) > 0) ++missing;
         // As the first turn is the leader's lead, this single card is refused only for not being
         // held.
         r.turns[0].cards = {missing};
       }),
       RecordProblem::kImpossible, "which it does not hold"},
      {"a play that does not beat",
       spoilt([&](stGameRecord& r) { r.turns[following].cards = {weak}; }),
       RecordProblem::kImpossible, "does not beat"},
      {"a time that goes back", spoilt([](stGameRecord& r) { r.turns[3].millis = 10; }),
       RecordProblem::kImpossible, "turn 4: its time is before that of the turn before it"},
      {"a turn after the end", spoilt([](stGameRecord& r) {
         // A pass by seat 0 with a time far after every recorded one, so its only fault is coming
         // after the end.
         r.turns.push_back({0, {}, 1 << 30});
       }),
       RecordProblem::kImpossible, "comes after the end of the game"},
      // The outcome.
      {"a round's points", spoilt([](stGameRecord& r) { r.rounds[0].points += 5; }),
       RecordProblem::kImpossible, "round 1 went to seat"},
      {"a round too few", spoilt([](stGameRecord& r) { r.rounds.pop_back(); }),
       RecordProblem::kImpossible, "rounds; its turns make"},
      {"the scores", spoilt([](stGameRecord& r) { std::swap(r.sideScore[0], r.sideScore[1]); }),
       RecordProblem::kImpossible, "the scores"},
      {"over before its last turn", spoilt([&](stGameRecord& r) {
         // The same seed recorded one turn short is a sound record of the game so far; claiming it
         // over, with the finished game's result, makes that claim its fault.
         r = recordedGame(15, last);
         r.over = true;
         r.result = good.result;
       }),
       RecordProblem::kImpossible, "the record says the game is over, but its turns do not end it"},
      {"not over", spoilt([](stGameRecord& r) { r.over = false; }), RecordProblem::kImpossible,
       "the record says the game goes on, but its turns end it"},
      {"the results", spoilt([](stGameRecord& r) { r.result[0] += 10; }),
       RecordProblem::kImpossible, "the results"},
  };
  // The unspoilt text must read cleanly, so each refusal below comes from its own edit.
  ASSERT_EQ(readRecordJson(goodText).problem, RecordProblem::kNone);
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.name);
    const stRecordReading read = readRecordJson(c.text());
    // A refused text yields no record at all, only the problem and its message.
    EXPECT_FALSE(read.record);
    EXPECT_EQ(read.problem, c.problem);
    EXPECT_NE(read.message.find(c.says), std::string::npos) << read.message;
  }
}
