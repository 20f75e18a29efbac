// The help at the table on the headless engine: the turn marker following the
// countdown, the hint stepping through the legal plays, the keys (injected like
// touches) with every request read back by the server peer, the rules overlay,
// and the table unchanged when the configuration switches all of it off.
#include <gtest/gtest.h>

#include "cards/legal_plays.h"
#include "desk_fixture.h"
#include "engine/audio.h"
#include "engine/configuration.h"
#include "engine/file_utils.h"
#include "protocol/requests.h"
#include "scenes/desk_assist.h"
#include "scenes/last_round_panel.h"
#include "scenes/rules_overlay.h"
#include "texts/catalogue.h"

namespace desk_test {
namespace {

using engine::Key;

class DeskAssistTest : public DeskTest {
 protected:
  void SetUp() override {
    engine::Configuration::getInstance()->setValue(scenes::kAssistKey, engine::Value("1"));
    DeskTest::SetUp();
    openTable(5, 2);
    assist = engine::findNodes<scenes::CDeskAssist>(table).at(0);
  }
  void TearDown() override {
    engine::Configuration::getInstance()->setValue(scenes::kAssistKey, engine::Value("1"));
    DeskTest::TearDown();
  }
  // Lets the assist's own tick catch up with the table's.
  void settle() { app.advance(0.11); }

  cards::CardList raised() const { return table->collectSelected(); }
  // The marker frames the plate of `seat`, which shows its name.
  void expectMarkerAt(int seat) {
    SCOPED_TRACE(seat);
    ASSERT_TRUE(assist->marker()->isVisible());
    EXPECT_EQ(assist->markedSeat(), seat);
    const engine::Rect box = assist->marker()->getBoundingBox();
    const engine::Rect plate = assist->seatPlate(seat)->getBoundingBox();
    EXPECT_TRUE(box.containsPoint(plate.origin));
    EXPECT_TRUE(box.containsPoint({plate.getMaxX(), plate.getMaxY()}));
    // Over the hand at the player's own seat; elsewhere under the counts.
    EXPECT_EQ(assist->marker()->getLocalZOrder(), seat == table->model().site()
                                                      ? scenes::CDeskAssist::kOwnMarkerZOrder
                                                      : scenes::CDeskAssist::kMarkerZOrder);
  }

  scenes::CDeskAssist* assist = nullptr;
};

TEST_F(DeskAssistTest, AMuteMarkerStandsOnTheTableWhileTheSoundsAreSilenced) {
  engine::Audio* audio = engine::Audio::getInstance();
  ASSERT_FALSE(audio->muted());
  EXPECT_FALSE(assist->muteMarker()->isVisible());
  app.pressKey(Key::kM);
  ASSERT_TRUE(audio->muted());
  EXPECT_TRUE(assist->muteMarker()->isVisible());
  // On the screen, clear of the corner buttons beside it.
  const engine::Rect marker = assist->muteMarker()->getBoundingBox();
  EXPECT_GE(marker.getMinX(), 0);
  EXPECT_LE(marker.getMaxY(), 768);
  EXPECT_LE(marker.getMaxX(), assist->lastRoundButton()->getBoundingBox().getMinX());
  app.pressKey(Key::kM);
  EXPECT_FALSE(audio->muted());
  EXPECT_FALSE(assist->muteMarker()->isVisible());
}

TEST_F(DeskAssistTest, TheMarkerFollowsTheCountdown) {
  serve(changeMessage({"east", "north", "me", "west"}, {1, 1, 0, 1}));
  EXPECT_FALSE(assist->marker()->isVisible()) << "no countdown before the game";
  readyAndDeal("8,9,12,13,40,");
  serve(gameMessage(-1, "", 1, "", 0, 1));
  settle();
  expectMarkerAt(1);

  // Seat 1 plays and the turn moves to the player, as the clock does.
  serve(gameMessage(1, "26", 2, "10,"));
  settle();
  expectMarkerAt(2);
  EXPECT_TRUE(seat(2).clockLabel->isVisible());

  // The player's clock runs out: the countdown stops, and the marker goes.
  countdowns(31);
  ASSERT_EQ(table->model().turnSeat(), -1);
  settle();
  EXPECT_FALSE(assist->marker()->isVisible());
  EXPECT_EQ(assist->markedSeat(), -1);
  ASSERT_TRUE(sent().has_value());

  serve(gameMessage(2, "5", 3, ""));
  settle();
  expectMarkerAt(3);

  // The end of the game removes it.
  serve(overMessage({10, -10, 10, -10}));
  settle();
  EXPECT_FALSE(assist->marker()->isVisible());
}

TEST_F(DeskAssistTest, TheHintStepsThroughTheLegalPlaysAndEnterPlaysIt) {
  const std::string hand = "8,9,12,13,14,40,41,";
  readyAndDeal(hand);
  settle();
  EXPECT_FALSE(assist->hintButton()->isVisible()) << "offered only with the play button";
  app.pressKey(Key::kH);
  EXPECT_TRUE(raised().empty());
  app.pressKey(Key::kEnter);
  EXPECT_TRUE(nothingSent());

  serve(gameMessage(1, "26", 2, "10,"));
  settle();
  ASSERT_TRUE(table->putButton->isVisible());
  EXPECT_TRUE(assist->hintButton()->isVisible());

  const cards::CardList handCodes = cards::parseCardList(hand);
  const std::vector<cards::CardList> plays = cards::legalPlays(handCodes, cards::CardList{10});
  ASSERT_GE(plays.size(), 3u);
  // Each press raises the next play, and after the last the first again; the
  // button does what the key does.
  for (std::size_t n = 0; n <= plays.size(); ++n) {
    SCOPED_TRACE(n);
    if (n % 2 == 0) {
      app.pressKey(Key::kH);
    } else {
      press(assist->hintButton());
    }
    EXPECT_EQ(raised(), plays[n % plays.size()]);
  }
  // Escape lowers them all, and the selection by touch is as before.
  app.pressKey(Key::kEscape);
  EXPECT_TRUE(raised().empty());
  for (const cards::CardSprite* card : table->handCards) EXPECT_EQ(card->getPositionY(), 45);

  app.pressKey(Key::kH);
  app.pressKey(Key::kH);
  const cards::CardList chosen = plays[1];
  app.pressKey(Key::kEnter);
  EXPECT_EQ(sent(), protocol::playRequest(5, 2, chosen));
  EXPECT_FALSE(table->putButton->isVisible());
  EXPECT_EQ(table->handCards.size(), handCodes.size() - chosen.size());
  settle();
  EXPECT_FALSE(assist->hintButton()->isVisible());
  app.pressKey(Key::kEnter);
  app.pressKey(Key::kSpace);
  EXPECT_TRUE(nothingSent());
}

TEST_F(DeskAssistTest, WithNoLegalPlayTheHintSaysSoAndSpacePasses) {
  readyAndDeal("8,9,12,");
  // The special card alone: nothing follows it.
  serve(gameMessage(1, "26", 2, "19,"));
  settle();
  app.pressKey(Key::kH);
  EXPECT_TRUE(assist->noPlayLabel()->isVisible());
  EXPECT_EQ(assist->noPlayLabel()->getString(), texts::text(texts::TextId::kNoLegalPlay));
  EXPECT_TRUE(raised().empty());
  EXPECT_TRUE(nothingSent()) << "the pass is left to the player";
  EXPECT_TRUE(app.boxes().empty());

  app.pressKey(Key::kSpace);
  EXPECT_EQ(sent(), protocol::passRequest(5, 2));
  settle();
  EXPECT_FALSE(assist->noPlayLabel()->isVisible());
}

TEST_F(DeskAssistTest, SpaceIsIgnoredWhenTheLeadMayNotBePassed) {
  readyAndDeal("8,9,12,");
  serve(gameMessage(1, "26", 2, "", 0, 1));
  settle();
  app.pressKey(Key::kSpace);
  EXPECT_TRUE(nothingSent());
  app.pressKey(Key::kH);
  EXPECT_EQ(raised(), cards::legalPlays(cards::CardList{8, 9, 12}, cards::CardList{}).at(0));
  app.pressKey(Key::kEnter);
  EXPECT_EQ(sent(),
            protocol::playRequest(
                5, 2, cards::legalPlays(cards::CardList{8, 9, 12}, cards::CardList{}).at(0)));
}

// What a key may change at the table, as the player sees it.
struct stTableLook {
  cards::CardList raised;
  std::size_t requests = 0;
  bool rules = false;
  bool tracker = false;
  scenes::HandOrder order = scenes::HandOrder::kByCode;
  bool muted = false;
  bool takeover = false;
  bool lastRound = false;
  std::size_t boxes = 0;
  bool operator==(const stTableLook&) const = default;
};

TEST_F(DeskAssistTest, EveryKeyTheTableHandlesIsInTheKeyTable) {
  readyAndDeal("8,9,12,13,14,40,41,");
  serve(gameMessage(1, "26", 2, "10,"));
  settle();
  app.pressKey(Key::kH);
  ASSERT_FALSE(raised().empty());
  auto look = [this] {
    return stTableLook{raised(),
                       script.requests.size(),
                       assist->rulesShown(),
                       assist->trackerShown(),
                       assist->handOrder(),
                       engine::Audio::getInstance()->muted(),
                       table->model().takeover(),
                       assist->lastRoundPanel()->isOpen(),
                       app.boxes().size()};
  };
  const stTableLook before = look();
  for (int k = 0; k <= static_cast<int>(Key::kOther); ++k) {
    const auto key = static_cast<Key>(k);
    if (scenes::findTableKey(key) != nullptr) continue;
    SCOPED_TRACE(k);
    app.pressKey(key);
    settle();
    EXPECT_TRUE(look() == before) << "a key the table handles is missing from its key table";
  }
}

TEST_F(DeskAssistTest, RGetsReadyOnlyWhenReadyIsOffered) {
  app.pressKey(Key::kR);
  EXPECT_EQ(sent(), protocol::readyRequest(5, 2));
  EXPECT_FALSE(table->readyButton->isVisible());
  app.pressKey(Key::kR);
  EXPECT_TRUE(nothingSent());
}

TEST_F(DeskAssistTest, TheRulesOpenOnF1AndTheButtonAndCloseOnAnyKeyOrClick) {
  readyAndDeal("8,9,12,");
  serve(gameMessage(1, "26", 2, "10,"));
  settle();
  ASSERT_NE(assist->rulesOverlay(), nullptr);
  EXPECT_FALSE(assist->rulesShown());

  app.pressKey(Key::kF1);
  ASSERT_TRUE(assist->rulesShown());
  // The key that closes the rules does nothing else.
  app.pressKey(Key::kSpace);
  EXPECT_FALSE(assist->rulesShown());
  EXPECT_TRUE(nothingSent());

  press(assist->rulesButton());
  ASSERT_TRUE(assist->rulesShown());
  // Nor does the click: the pass button beneath stays unpressed.
  press(table->noputButton);
  EXPECT_FALSE(assist->rulesShown());
  EXPECT_TRUE(nothingSent());
  EXPECT_TRUE(table->noputButton->isVisible());

  app.pressKey(Key::kF1);
  app.pressKey(Key::kOther);
  EXPECT_FALSE(assist->rulesShown());
}

TEST(RulesText, TheDocumentSplitsIntoTwoPlainColumns) {
  const auto [english, chinese] = scenes::rulesColumns(
      "# Title\n\nintro\n\n## English\n\n### Ranks\n- **Single**: `7`\n\n\n## 中文\n### 大小\n- "
      "单张\n");
  EXPECT_EQ(english, "Ranks\n• Single: 7");
  EXPECT_EQ(chinese, "大小\n• 单张");
  const auto [whole, none] = scenes::rulesColumns("## Only\ntext\n");
  EXPECT_EQ(whole, "Only\ntext");
  EXPECT_EQ(none, "");
}

TEST(RulesText, TheShippedRulesHaveBothLanguages) {
  const std::string markdown =
      engine::FileUtils::getInstance()->getStringFromFile(scenes::kRulesFile);
  const auto [english, chinese] = scenes::rulesColumns(markdown);
  for (const char* needle : {"5♦", "joker", "Pair run", "10 and K", "bomb"}) {
    EXPECT_NE(english.find(needle), std::string::npos) << needle;
  }
  for (const char* needle : {"方块 5", "大王", "连对", "炸弹"}) {
    EXPECT_NE(chinese.find(needle), std::string::npos) << needle;
  }
}

}  // namespace
}  // namespace desk_test
