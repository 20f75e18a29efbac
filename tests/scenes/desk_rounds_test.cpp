// The table from one round and one game to the next: what a turn, a must-lead
// turn, a deal and the end of a game take away or set afresh, seen from every
// seat and not only the player's own.
#include <gtest/gtest.h>

#include "desk_fixture.h"

namespace desk_test {
namespace {

class DeskRoundsTest : public DeskTest {
 protected:
  std::vector<int> playedCodes(int serverSeat) {
    std::vector<int> codes;
    for (const cards::CardSprite* card : seat(serverSeat).playedCards)
      codes.push_back(card->cardCode);
    return codes;
  }
  std::vector<std::string> counts() {
    std::vector<std::string> texts;
    for (int s = 0; s < 4; ++s) texts.push_back(seat(s).countLabel->getString());
    return texts;
  }
};

TEST_F(DeskRoundsTest, AMustLeadTurnOfAnySeatClearsEveryPlayAndPass) {
  for (int leader : {1, 2, 3}) {
    SCOPED_TRACE("seat " + std::to_string(leader) + " must lead");
    openTable(1, 0);
    serve({gameMessage(0, "20", 1, "30,"), gameMessage(1, "20", 2, "31,"),
           gameMessage(2, "20", 3, ""), gameMessage(3, "20", -1, "")});
    ASSERT_EQ(playedCodes(0), (std::vector<int>{30}));
    ASSERT_TRUE(seat(3).passLabel->isVisible());
    serve(gameMessage(-1, "", leader, "", 0, 1));
    for (int s = 0; s < 4; ++s) {
      SCOPED_TRACE(s);
      EXPECT_TRUE(seat(s).playedCards.empty());
      EXPECT_FALSE(seat(s).passLabel->isVisible());
    }
    EXPECT_EQ(engine::findNodes<cards::CardSprite>(table).size(), 0u);
  }
}

TEST_F(DeskRoundsTest, ASeatsTurnTakesItsEarlierPlayOffTheTable) {
  openTable(1, 0);
  serve({gameMessage(1, "20", 2, "30,31,"), gameMessage(2, "19", 3, "32,")});
  ASSERT_EQ(playedCodes(1), (std::vector<int>{30, 31}));
  serve(gameMessage(3, "18", 1, ""));
  EXPECT_TRUE(playedCodes(1).empty());
  EXPECT_EQ(playedCodes(2), (std::vector<int>{32}));  // another seat's play stays
  EXPECT_EQ(engine::findNodes<cards::CardSprite>(table).size(), 1u);
  EXPECT_EQ(table->model().lastCards(), (cards::CardList{32}));  // still the play to beat
}

TEST_F(DeskRoundsTest, GettingReadyWithdrawsThePlayAndPassButtons) {
  openTable(1, 0);
  serve(gameMessage(3, "20", 0, "30,"));
  ASSERT_TRUE(table->putButton->isVisible());
  ASSERT_TRUE(table->noputButton->isVisible());
  table->resetTable(-1);
  EXPECT_FALSE(table->putButton->isVisible());
  EXPECT_FALSE(table->noputButton->isVisible());
}

TEST_F(DeskRoundsTest, TheStartHidesEveryReadyMarker) {
  openTable(1, 1);
  serve(changeMessage({"a", "me", "c", "d"}, {1, 1, 1, 1}));
  for (int s = 0; s < 4; ++s) ASSERT_TRUE(seat(s).readySprite->isVisible());
  serve(startMessage("8,9,"));
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_FALSE(seat(s).readySprite->isVisible());
  }
}

TEST_F(DeskRoundsTest, OnlyAReadyValueOfOneShowsTheMarker) {
  const struct {
    int ready;
    bool shown;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("ready " + std::to_string(c.ready));
    openTable(1, 0);
    serve(changeMessage({"me", "b", "c", "d"}, {c.ready, c.ready, c.ready, c.ready}));
    for (int s = 0; s < 4; ++s) EXPECT_EQ(seat(s).readySprite->isVisible(), c.shown) << s;
  }
}

TEST_F(DeskRoundsTest, ASecondDealLaysOutOnlyTheNewCards) {
  openTable(1, 0);
  serve(startMessage("9,8,"));
  const std::vector<float> first = handX();
  serve(startMessage("40,3,17,"));
  ASSERT_EQ(handCodes(), (std::vector<int>{8, 9, 3, 17, 40}));
  // The new three as a hand of three; the first two where their deal put them.
  std::vector<float> expected = first;
  expected.insert(expected.end(), {518.5f, 536.5f, 554.5f});
  EXPECT_EQ(handX(), expected);
}

// Every seat is dealt as many cards as the player: the counts show that from
// the deal on, and nothing of the last game is left on them.
TEST_F(DeskRoundsTest, EveryDealSetsEverySeatsCountToTheDealSize) {
  openTable(1, 0);
  EXPECT_EQ(counts(), (std::vector<std::string>{"", "", "", ""}));
  readyAndDeal("8,9,10,11,");
  EXPECT_EQ(counts(), (std::vector<std::string>{"4", "4", "4", "4"}));
  serve({gameMessage(0, "3", 1, "8,"), gameMessage(1, "0", -1, "20,")});
  ASSERT_EQ(seat(1).countLabel->getString(), "0");
  serve(overMessage({-10, 10, -10, 10}));
  app.takeBoxes();

  press(table->readyButton);
  ASSERT_TRUE(sent().has_value());
  EXPECT_EQ(counts(), (std::vector<std::string>{"", "", "", ""}));
  serve(startMessage("1,2,3,4,5,6,"));
  EXPECT_EQ(counts(), (std::vector<std::string>{"6", "6", "6", "6"}));
}

// A game that ends during the player's own turn offers nothing to play.
TEST_F(DeskRoundsTest, TheEndOfAGameWithdrawsThePlayAndPassButtons) {
  const char* endings[] = {R"({"opt":"over","info":[{"name":"a","result":"1"},)"
                           R"({"name":"b","result":"-1"},{"name":"c","result":"1"},)"
                           R"({"name":"d","result":"-1"}]})",
                           R"({"opt":"run","site":"1","name":"b"})"};
  for (const char* ending : endings) {
    SCOPED_TRACE(ending);
    openTable(1, 0);
    readyAndDeal("8,9,");
    serve(gameMessage(3, "20", 0, "5,"));
    ASSERT_TRUE(table->putButton->isVisible());
    ASSERT_TRUE(table->noputButton->isVisible());
    serve(ending);
    app.takeBoxes();
    EXPECT_FALSE(table->putButton->isVisible());
    EXPECT_FALSE(table->noputButton->isVisible());
    EXPECT_TRUE(table->readyButton->isVisible());
    // A press where the play button stood sends nothing.
    press(table->putButton);
    EXPECT_TRUE(nothingSent());
  }
}

}  // namespace
}  // namespace desk_test
