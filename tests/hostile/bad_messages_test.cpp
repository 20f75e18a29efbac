// Messages that keep the link up but break the protocol, at the lobby and at
// the table: non-object roots, missing keys, numbers where strings belong,
// "info" of other lengths, seats and card codes out of range, a 10,000-card
// deal, a game before the deal, a second deal, kinds meant for the other
// scene. Each shows only the boxes named, touches no seat the table lacks,
// loses none of the messages around it, and the scene goes on to its next
// step.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cards/card_sprite.h"
#include "hostile_fixture.h"

namespace hostile {
namespace {

// One row of the table below: the scene to open, the texts sent between the good markers, the
// boxes expected in order, and an optional check run after them, which may be null.
struct BadCase {
  const char* name;
  Where where;
  std::vector<std::string> texts;
  std::vector<std::string> boxes;
  std::function<void(HostileTest&)> check;
};

// googletest calls this to print a parameter in its failure output; the scene is printed with the
// name because two cases share the name "NonObjectRoots".
void PrintTo(const BadCase& c, std::ostream* out) {
  *out << whereName(c.where) << " " << c.name;
}

// Builds a change message whose "info" array holds one object per pair, giving name and ready as
// JSON strings. Names are inserted as they stand, so they must hold no quote or backslash.
std::string changeMessage(const std::vector<std::pair<std::string, std::string>>& seats) {
  std::string text = R"({"opt":"change","info":[)";
  for (std::size_t i = 0; i < seats.size(); ++i) {
    if (i > 0) text += ",";
    text += R"({"name":")" + seats[i].first + R"(","ready":")" + seats[i].second + R"("})";
  }
  return text + "]}";
}
// Entries are named p0, p1 and so on by index, so {"10", "-10"} gives p0 the result 10 and p1 the
// result -10.
std::string overMessage(const std::vector<std::string>& results) {
  std::string text = R"({"opt":"over","info":[)";
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (i > 0) text += ",";
    text += R"({"name":"p)" + std::to_string(i) + R"(","result":")" + results[i] + R"("})";
  }
  return text + "]}";
}
// Each code is followed by a comma, so the list ends in one.
std::string manyCards(int count) {
  std::string cards;
  // Because 7 and 54 share no factor, every 54 cards cover each code from 0 to 53 once: i = 0
  // gives 0, 1 gives 7, 8 gives 2. That makes 10,000 cards about 185 of each code.
  for (int i = 0; i < count; ++i) cards += std::to_string((i * 7) % 54) + ",";
  return cards;
}

// Codes in the table's own order, which the checks compare against ascending lists.
std::vector<int> handCodes(const scenes::CDeskScene* table) {
  std::vector<int> codes;
  for (const cards::CardSprite* card : table->handCards) codes.push_back(card->cardCode);
  return codes;
}
// Always four names, for seats 0 to 3, empty where a seat is unnamed.
std::vector<std::string> seatNames(scenes::CDeskScene* table) {
  std::vector<std::string> names;
  for (int s = 0; s < 4; ++s) names.push_back(table->seatRecord(s)->nameLabel->getString());
  return names;
}
std::size_t playedCardCount(scenes::CDeskScene* table) {
  std::size_t count = 0;
  for (int s = 0; s < 4; ++s) count += table->seatRecord(s)->playedCards.size();
  return count;
}
// The state of a freshly opened table at seat 0: no hand, no played card, no turn (-1), no game,
// and no put button.
void expectUntouchedTable(HostileTest& t) {
  EXPECT_TRUE(t.table->handCards.empty());
  EXPECT_EQ(playedCardCount(t.table), 0u);
  EXPECT_EQ(t.table->model().turnSeat(), -1);
  EXPECT_FALSE(t.table->model().playing());
  EXPECT_FALSE(t.table->putButton->isVisible());
}
// The lobby is still the running layer and quick join is still enabled, so no bad add opened a
// table.
void expectLobbyWaiting(HostileTest& t) {
  EXPECT_TRUE(t.stillRunning());
  EXPECT_TRUE(t.lobby->quickJoinButton->isEnabled());
}

// The title that both run cases expect on their box.
const std::string kRunTitle = "玩家逃跑，游戏结束";

// The texts of each case are sent between five markers in the test below; L and T only shorten the
// rows.
std::vector<BadCase> badCases() {
  const Where L = Where::kLobby;
  const Where T = Where::kTable;
  return {
      // -- the lobby
      {"NonObjectRoots",
       L,
       {"[1,2]", R"("query")", "5", "null", "true", "{}"},
       {},
       expectLobbyWaiting},
      {"QueryWithoutOnline",
       L,
       {R"({"opt":"query","version":"26"})"},
       {},
       [](HostileTest& t) { EXPECT_EQ(t.lobby->onlineLabel->getString(), "online:5"); }},
      {"OnlineAsANumber",
       L,
       {R"({"opt":"query","online":12,"version":"26"})"},
       {},
       [](HostileTest& t) {
         // The number 12 is not read as a count, so at some point the label showed "online:" with
         // nothing after it.
         EXPECT_NE(std::find(t.observed.begin(), t.observed.end(), "online:"), t.observed.end());
       }},
      {"AddWithoutKeys", L, {R"({"opt":"add"})"}, {}, expectLobbyWaiting},
      {"AddWithNumbers",
       L,
       {R"({"opt":"add","desk":5,"site":2,"name":"abc"})"},
       {},
       expectLobbyWaiting},
      {"AddWithSeatsOutOfRange",
       L,
       {
           R"({"opt":"add","desk":"1","site":"4","name":"x"})",
           R"({"opt":"add","desk":"1","site":"-1","name":"x"})",
           R"({"opt":"add","desk":"1","site":"99999999999","name":"x"})",
           R"({"opt":"add","desk":"1","site":"-2147483649","name":"x"})",
       },
       {},
       expectLobbyWaiting},
      {"TableMessagesAtTheLobby",
       L,
       {changeMessage({{"a", "1"}, {"b", "0"}}),
        R"({"opt":"start","cards":")" + manyCards(10000) + R"("})", gameMessage(1, "3", 0, "8,"),
        overMessage({"10", "-10", "10", "-10"}), R"({"opt":"run","site":"2","name":"abc"})",
        scoreMessage("1", "2"), R"({"opt":"timeout"})"},
       {},
       expectLobbyWaiting},
      {"KindsInOtherLetterCase",
       L,
       {R"({"opt":"Query","online":"99","version":"27"})", R"({"opt":"ADD","desk":"1","site":"0"})",
        R"({"opt":""})", R"({"opt":["query"]})", R"({"opt":null})"},
       {},
       expectLobbyWaiting},

      // -- the table, seat 0
      {"NonObjectRoots",
       T,
       {"[1,2]", R"("game")", "5", "null", "false", "{}"},
       {},
       expectUntouchedTable},
      {"ScoreWithoutKeys",
       T,
       {R"({"opt":"score"})"},
       {},
       [](HostileTest& t) { EXPECT_EQ(t.table->otherScoreLabel->getString(), "x"); }},
      {"ScoresAsNumbers",
       T,
       {R"({"opt":"score","p0":120,"p1":80})"},
       {},
       [](HostileTest& t) {
         // Numbers in place of strings leave the score label empty at some point.
         EXPECT_NE(std::find(t.observed.begin(), t.observed.end(), ""), t.observed.end());
       }},
      {"GameWithoutKeys",
       T,
       {R"({"opt":"game"})"},
       {},
       [](HostileTest& t) {
         expectUntouchedTable(t);
         // With no score key, the table score reads "0".
         EXPECT_EQ(t.table->tableScoreLabel->getString(), "0");
       }},
      {"GameWithNumbers",
       T,
       {R"({"opt":"game","per":1,"surplus":5,"now":0,"cards":"8,","score":7,"must":0})"},
       {},
       [](HostileTest& t) {
         // No seat is named, so none plays and none gets the turn.
         expectUntouchedTable(t);
         // The cards of a play with no named seat are not kept as the last play.
         EXPECT_TRUE(t.table->model().lastCards().empty());
       }},
      {"GameSeatsOutOfRange",
       T,
       {gameMessage(7, "5", 9, "8,", 42), gameMessage(-5, "5", 4, "9,", 43),
        gameMessage(2147483647, "1", -2147483647 - 1, "10,", 44)},
       {},
       [](HostileTest& t) {
         expectUntouchedTable(t);
         // The score of the last message, 44, is still shown, although every seat in these
         // messages is out of range.
         EXPECT_EQ(t.table->tableScoreLabel->getString(), "44");
         EXPECT_TRUE(t.table->model().lastCards().empty());
       }},
      {"StartWithoutCards",
       T,
       {R"({"opt":"start"})", R"({"opt":"start","cards":[1,2]})"},
       {},
       [](HostileTest& t) {
         // A start begins the game even when its cards are missing or sent as an array.
         EXPECT_TRUE(t.table->model().playing());
         EXPECT_TRUE(t.table->handCards.empty());
       }},
      {"CardCodesOutOfRange",
       T,
       {R"({"opt":"start","cards":"99,-5,54,1000000,abc,2147483648"})",
        gameMessage(1, "3", -1, "77,-3,")},
       {},
       [](HostileTest& t) {
         // The expected list shows "abc" read as 0 and 2147483648 held at the int maximum, all in
         // ascending order with no code rejected.
         EXPECT_EQ(handCodes(t.table), (std::vector<int>{-5, 0, 54, 99, 1000000, 2147483647}));
         // Seat 1 plays "77,-3," and both codes are kept as they are, in the order sent.
         ASSERT_EQ(t.table->seatRecord(1)->playedCards.size(), 2u);
         EXPECT_EQ(t.table->seatRecord(1)->playedCards[0]->cardCode, 77);
         EXPECT_EQ(t.table->seatRecord(1)->playedCards[1]->cardCode, -3);
         t.app.step();  // drawn like any other card
       }},
      {"TenThousandCardStart",
       T,
       {R"({"opt":"start","cards":")" + manyCards(10000) + R"("})"},
       {},
       [](HostileTest& t) {
         // The lowest cards are drawn, up to the table's limit.
         ASSERT_EQ(t.table->handCards.size(), scenes::CDeskScene::kMaxDrawnCards);
         // Hand order must stay ascending even after the cut to the limit.
         std::vector<int> codes = handCodes(t.table);
         EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
         t.app.step();
       }},
      {"GameBeforeStart",
       T,
       {gameMessage(-1, "", 0, "", 0, 1)},
       {},
       [](HostileTest& t) {
         // The turn is shown, but no countdown runs outside a game: nothing
         // is played for the player.
         EXPECT_TRUE(t.table->putButton->isVisible());
         // 35 seconds of virtual time is past the 30 on the clock, so a running countdown would
         // have ended and sent a play.
         t.app.advance(35);
         EXPECT_TRUE(t.nothingSent());
         // The clock still reads 30, so it never started.
         EXPECT_EQ(t.table->seatRecord(0)->clockLabel->getString(), "30");
       }},
      {"SecondStart",
       T,
       {R"({"opt":"start","cards":"9,8,"})", R"({"opt":"start","cards":"10,"})"},
       {},
       [](HostileTest& t) {
         EXPECT_TRUE(t.table->model().playing());
         // The second start adds to the hand instead of replacing it: 9 and 8, then 10, give 8, 9,
         // 10.
         EXPECT_EQ(handCodes(t.table), (std::vector<int>{8, 9, 10}));
       }},
      {"InfoWithTwoEntries",
       T,
       {changeMessage({{"ann", "1"}, {"bob", "0"}})},
       {},
       [](HostileTest& t) {
         // Two entries fill seats 0 and 1 only. Ready "1" shows seat 0's sprite and "0" hides seat
         // 1's, while seats 2 and 3 stay hidden.
         EXPECT_EQ(seatNames(t.table), (std::vector<std::string>{"ann", "bob", "", ""}));
         EXPECT_TRUE(t.table->seatRecord(0)->readySprite->isVisible());
         for (int s : {1, 2, 3}) EXPECT_FALSE(t.table->seatRecord(s)->readySprite->isVisible());
       }},
      {"InfoWithSixEntries",
       T,
       {changeMessage({{"a", "1"}, {"b", "1"}, {"c", "0"}, {"d", "1"}, {"e", "1"}, {"f", "1"}})},
       {},
       [](HostileTest& t) {
         // Only the first four of six entries are used, and "c" with ready "0" leaves seat 2
         // hidden.
         EXPECT_EQ(seatNames(t.table), (std::vector<std::string>{"a", "b", "c", "d"}));
         EXPECT_FALSE(t.table->seatRecord(2)->readySprite->isVisible());
       }},
      {"InfoOfOtherTypes",
       T,
       {R"({"opt":"change","info":"x"})", R"({"opt":"change","info":[1,"a",null,[]]})",
        R"({"opt":"change","info":{"0":{"name":"a"}}})"},
       {},
       [](HostileTest& t) {
         // None of the three shapes of "info" (a string, an array of non-objects, an object) names
         // any seat.
         EXPECT_EQ(seatNames(t.table), (std::vector<std::string>{"", "", "", ""}));
       }},
      {"HugeNames",
       T,
       {changeMessage({{std::string(20000, 'W'), "1"}, {std::string(5000, 'x'), "1"}})},
       {},
       [](HostileTest& t) {
         // The name is kept whole, and one step then draws it.
         EXPECT_EQ(t.table->seatRecord(0)->nameLabel->getString().size(), 20000u);
         t.app.step();
       }},
      {"RunWithoutKeys",
       T,
       {R"({"opt":"run"})"},
       {box(kRunTitle, "-1->:-10\r\n")},
       [](HostileTest& t) {
         // The box text "-1->:-10" shows a missing site read as -1 and a missing name as empty.
         // The table still lets the player get ready afterwards.
         EXPECT_TRUE(t.table->readyButton->isVisible());
         EXPECT_TRUE(t.table->readyButton->isEnabled());
       }},
      {"RunSeatOutOfRange",
       T,
       {R"({"opt":"run","site":"9","name":"x"})"},
       {box(kRunTitle, "9->x:-10\r\n")},
       [](HostileTest& t) { EXPECT_EQ(seatNames(t.table), (std::vector<std::string>(4))); }},
      {"OverWithoutInfo",
       T,
       {R"({"opt":"over"})"},
       {box("游戏结束，平局！", "0:0\r\n1:0\r\n2:0\r\n3:0\r\n")},
       nullptr},
      {"OverWithTwoEntries",
       T,
       {overMessage({"10", "-10"})},
       {box("游戏结束，你赢了！", "0:10\r\n1:-10\r\n2:0\r\n3:0\r\n")},
       nullptr},
      {"LobbyMessagesAtTheTable",
       T,
       {R"({"opt":"add","desk":"3","site":"1","name":"x"})", queryReply("9"), R"({"opt":"Game"})"},
       {},
       expectUntouchedTable},
  };
}

// The fixture, parameterised by one BadCase.
class BadMessagesTest : public HostileTest, public testing::WithParamInterface<BadCase> {};

TEST_P(BadMessagesTest, ShowsOnlyItsBoxesAndLosesNothingAround) {
  const BadCase& c = GetParam();
  open(c.where);
  // A baseline for the memory check below, taken after the scene is open.
  const long before = residentKb();

  // Good messages before and after the bad ones, all of them shown in order.
  std::vector<std::string> texts;
  std::vector<std::string> expected;
  // Markers 1 to 3 go before the bad texts and 4 to 5 after them. Each is a query reply at the
  // lobby and a score message at the table.
  for (int i = 1; i <= 3; ++i) texts.push_back(marker(c.where, i));
  texts.insert(texts.end(), c.texts.begin(), c.texts.end());
  for (int i = 4; i <= 5; ++i) texts.push_back(marker(c.where, i));
  for (int i = 1; i <= 5; ++i) expected.push_back(shown(c.where, i));
  send(texts);
  // Every text is queued before the scene runs, so drain() takes them all in one pass.
  ASSERT_TRUE(waitQueued(texts.size()));
  drain();

  // Only marker values are kept, in the order seen, because bad messages may put other values in
  // the same label, such as "online:" or "".
  std::vector<std::string> markers;
  for (const std::string& value : observed) {
    if (std::find(expected.begin(), expected.end(), value) != expected.end()) {
      markers.push_back(value);
    }
  }
  // Exact equality fails on any marker lost, repeated or out of order.
  EXPECT_EQ(markers, expected);
  EXPECT_EQ(boxes(), c.boxes);
  EXPECT_TRUE(stillRunning());
  if (c.check) c.check(*this);
  // residentKb() counts in kB, so the bound is 256 MB of growth, which covers cases such as the
  // 10,000-card deal.
  EXPECT_LT(residentKb() - before, 256 * 1024);

  // The scene still takes its next step: the lobby opens a granted table,
  // the table goes back to the lobby on a time-out.
  if (c.where == Where::kLobby) {
    // A granted add with desk and site as strings, which the lobby must still act on.
    send({R"({"opt":"add","desk":"3","site":"1","name":"z"})"});
    ASSERT_TRUE(waitQueued(1));
    drain();
    engine::Scene* running = app.director()->getRunningScene();
    // A single child means the table replaced the lobby rather than being added beside it.
    ASSERT_EQ(running->getChildren().size(), 1u);
    auto* opened = dynamic_cast<scenes::CDeskScene*>(running->getChildren()[0]);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->model().desk(), 3);
    EXPECT_EQ(opened->model().site(), 1);
  } else {
    // At the table, a time-out must still lead back to the lobby.
    send({R"({"opt":"timeout"})"});
    ASSERT_TRUE(waitQueued(1));
    drain();
    engine::Scene* running = app.director()->getRunningScene();
    ASSERT_EQ(running->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<scenes::CHallScene*>(running->getChildren()[0]), nullptr);
    // The lobby's first act after opening is its online query.
    EXPECT_EQ(peer.readFrame(), protocol::onlineQueryRequest());
  }
}

// badCases() is built once. Each test is named by joining the scene and the case name, for example
// "table_NonObjectRoots", which keeps the two cases of that name apart.
INSTANTIATE_TEST_SUITE_P(Messages, BadMessagesTest, testing::ValuesIn(badCases()),
                         [](const testing::TestParamInfo<BadCase>& p) {
                           return std::string(whereName(p.param.where)) + "_" + p.param.name;
                         });

}  // namespace
}  // namespace hostile
