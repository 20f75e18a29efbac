// The computer playing the player's turns, on the headless engine with
// virtual time: the A key and the "托管" button hand the turns over, each
// turn is played through the table's own actions after the delay, any action
// of the player's takes them back, and the table without its helpers has none
// of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cards/play.h"
#include "desk_fixture.h"
#include "engine/configuration.h"
#include "protocol/requests.h"
#include "scenes/desk_assist.h"

namespace desk_test {
namespace {

using engine::Key;

class DeskTakeoverTest : public DeskTest {
 protected:
  void SetUp() override {
    engine::Configuration::getInstance()->setValue(scenes::kAssistKey, engine::Value("1"));
    DeskTest::SetUp();
  }
  void TearDown() override {
    engine::Configuration::getInstance()->setValue(scenes::kAssistKey, engine::Value("1"));
    DeskTest::TearDown();
  }

  // Seat 0 of table 5, dealt a hand, before any turn.
  void openInGame() {
    script = {};
    openTable(5, 0);
    serve(changeMessage({"me", "east", "north", "west"}, {0, 1, 1, 1}));
    readyAndDeal("4,5,8,20,21,33,44,45,46,52,");
    const auto found = engine::findNodes<scenes::CDeskAssist>(table);
    assist = found.empty() ? nullptr : found.front();
  }

  // The play the table sent for the player, checked against the play to beat
  // and the hand it came from; nullopt when nothing was sent.
  std::optional<cards::CardList> playSent(const cards::CardList& toBeat,
                                          const std::vector<int>& hand) {
    std::optional<std::string> request = sent();
    if (!request) return std::nullopt;
    std::optional<protocol::stMsg> message = protocol::decodeMessage(*request);
    EXPECT_TRUE(message && message->opt == "game") << *request;
    if (!message) return std::nullopt;
    cards::CardList cards = cards::parseCardList(message->cards);
    cards::CardList previous = toBeat;
    cards::CardList play = cards;
    if (cards.empty()) {
      EXPECT_FALSE(toBeat.empty()) << "a pass where the player leads";
    } else {
      EXPECT_TRUE(cards::canFollow(previous, play)) << *request;
      std::vector<int> left = hand;
      for (cards::CardCode code : cards) {
        auto at = std::find(left.begin(), left.end(), code);
        EXPECT_NE(at, left.end()) << code << " is not in the hand";
        if (at != left.end()) left.erase(at);
      }
      EXPECT_EQ(handCodes(), left);
    }
    return cards;
  }

  scenes::CDeskAssist* assist = nullptr;
};

TEST_F(DeskTakeoverTest, TheComputerPlaysEachTurnAfterItsDelayWithinTheRules) {
  openInGame();
  ASSERT_NE(assist, nullptr);
  EXPECT_TRUE(assist->takeoverButton()->isVisible());
  EXPECT_FALSE(assist->takeoverMarker()->isVisible());
  app.pressKey(Key::kA);
  EXPECT_TRUE(table->model().takeover());
  EXPECT_TRUE(assist->takeoverMarker()->isVisible());

  // The lead: nothing before the delay, a legal play after it.
  serve(gameMessage(-1, "", 0, "", 0, 1));
  std::vector<int> hand = handCodes();
  app.advance(0.6);
  EXPECT_TRUE(nothingSent());
  app.advance(0.4);
  const std::optional<cards::CardList> lead = playSent({}, hand);
  ASSERT_TRUE(lead);
  EXPECT_FALSE(lead->empty());
  EXPECT_FALSE(table->putButton->isVisible());

  // The round goes round to a play to beat; again a pass or a play that beats it.
  const std::string left = std::to_string(handCodes().size());
  serve({gameMessage(0, left, 1, cards::formatCardList(*lead)), gameMessage(1, "26", 2, "49,"),
         gameMessage(2, "26", 3, ""), gameMessage(3, "26", 0, "")});
  hand = handCodes();
  app.advance(1.0);
  ASSERT_TRUE(playSent({49}, hand));
  EXPECT_TRUE(nothingSent());
  EXPECT_TRUE(table->model().takeover()) << "kept from turn to turn";

  // The end of the game hands the turns back.
  serve(overMessage({10, -10, 10, -10}));
  EXPECT_FALSE(table->model().takeover());
  EXPECT_FALSE(assist->takeoverMarker()->isVisible());
  EXPECT_FALSE(assist->takeoverButton()->isVisible());
}

TEST_F(DeskTakeoverTest, AnyActionOfThePlayersTakesTheTurnsBack) {
  struct stCase {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<stCase> cases{
      {"a card touched",
       [this] {
         const cards::CardSprite* card = table->handCards.front();
         app.tap(card->getPositionX() - 40, card->getPositionY());
       }},
      {"hint", [this] { app.pressKey(Key::kH); }},
      {"lowering", [this] { app.pressKey(Key::kEscape); }},
      {"A again", [this] { app.pressKey(Key::kA); }},
      {"the button", [this] { press(assist->takeoverButton()); }},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.name);
    openInGame();
    press(assist->takeoverButton());
    ASSERT_TRUE(table->model().takeover());
    serve(gameMessage(-1, "", 0, "", 0, 1));
    c.act();
    EXPECT_FALSE(table->model().takeover());
    EXPECT_FALSE(assist->takeoverMarker()->isVisible());
    app.advance(3.0);
    EXPECT_TRUE(nothingSent()) << *sent();
  }
}

TEST_F(DeskTakeoverTest, PlayAndPassTakeTheTurnsBackAndAreThePlayersOwn) {
  openInGame();
  app.pressKey(Key::kA);
  serve({gameMessage(-1, "", 3, "", 0, 1), gameMessage(3, "26", 0, "49,")});
  app.pressKey(Key::kSpace);
  EXPECT_EQ(sent(), protocol::passRequest(5, 0));
  EXPECT_FALSE(table->model().takeover());
  serve(gameMessage(0, "10", 1, ""));
  app.advance(3.0);
  EXPECT_TRUE(nothingSent());
}

TEST_F(DeskTakeoverTest, WithoutTheHelpersThereIsNoTakeover) {
  engine::Configuration::getInstance()->setValue(scenes::kAssistKey, engine::Value("0"));
  openInGame();
  EXPECT_EQ(assist, nullptr);
  app.pressKey(Key::kA);
  EXPECT_FALSE(table->model().takeover());
  serve(gameMessage(-1, "", 0, "", 0, 1));
  app.advance(3.0);
  EXPECT_TRUE(nothingSent());
}

}  // namespace
}  // namespace desk_test
