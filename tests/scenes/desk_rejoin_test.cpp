// The table taking its seat back after a lost connection, on the headless
// engine with virtual time and a scripted link whose connection the test
// drops and gives back: no box for the loss, the line with the grace time,
// the attempts, the server's three answers and the resume that sets the
// table as the game stands. Without a token the loss is what it always was.
#include <gtest/gtest.h>

#include "desk_fixture.h"
#include "protocol/requests.h"
#include "scenes/desk_rejoin.h"
#include "scenes/hall_scene.h"
#include "texts/catalogue.h"

namespace desk_test {
namespace {

constexpr const char* kToken = "00112233445566778899aabbccddeeff";

std::string addAnswer(int desk, int site, const std::string& rejoined) {
  std::string text = R"({"opt":"add","desk":")" + std::to_string(desk) + R"(","site":")" +
                     std::to_string(site) + R"(","name":"me")";
  if (!rejoined.empty())
    text += R"(,"token":")" + std::string(kToken) + R"(","rejoined":")" + rejoined + "\"";
  return text + "}";
}

class DeskRejoinTest : public DeskTest {
 protected:
  // Seat 2 of table 5 in a game, at its own turn to lead.
  void openInGame() {
    script = {};
    openTable(5, 2);
    table->keepSeatToken(kToken);
    serve(changeMessage({"east", "north", "me", "west"}, {1, 1, 0, 1}));
    readyAndDeal("4,5,20,21,44,");
    serve({gameMessage(-1, "", 1, "", 0, 1), gameMessage(1, "26", 2, "8,9,", 0, 0),
           gameMessage(2, "5", 3, ""), gameMessage(3, "26", 0, ""), gameMessage(0, "27", 1, ""),
           gameMessage(1, "26", 2, "", 5, 1)});
  }

  // Drops the connection and lets the table see it.
  void lose() {
    script.up = false;
    app.advance(0.25);
  }
  bool inLobby() {
    app.step();
    engine::Scene* scene = app.director()->getRunningScene();
    return scene != nullptr && scene->getChildrenCount() == 1 &&
           dynamic_cast<scenes::CHallScene*>(scene->getChildren()[0]) != nullptr;
  }
};

// A server that answered the greeting is greeted again on the new
// connection, before the seat is asked for, so that its table's own messages
// keep coming.
TEST_F(DeskRejoinTest, AGreetedServerIsGreetedAgainBeforeTheSeatIsAskedFor) {
  scenes::friendsGreeting() = {true, true, 12};
  openInGame();
  lose();
  script.outcome = net::ConnectProgress::kConnected;
  app.advance(2.1);
  ASSERT_TRUE(script.up);
  EXPECT_EQ(sent(), protocol::helloRequest());
  EXPECT_EQ(sent(), protocol::rejoinRequest(kToken));
  EXPECT_TRUE(scenes::friendsGreeting().said);
  EXPECT_FALSE(scenes::friendsGreeting().answered);
}

TEST_F(DeskRejoinTest, ALossIsToldOnTheTableAndTheResumeSetsTheGameAsItStands) {
  openInGame();
  const std::vector<int> hand = handCodes();
  lose();
  EXPECT_TRUE(app.boxes().empty());
  EXPECT_TRUE(script.quietLoss);
  ASSERT_TRUE(table->rejoinLabel->isVisible());
  EXPECT_EQ(table->rejoinLabel->getString(), "重新连接… 120 秒");
  EXPECT_EQ(script.attempts, 1);
  EXPECT_FALSE(table->putButton->isVisible());
  EXPECT_FALSE(table->noputButton->isVisible());

  // Longer than a turn: the countdown leads nothing for a player who is away.
  script.outcome = net::ConnectProgress::kFailed;
  countdowns(40);
  EXPECT_EQ(handCodes(), hand);
  EXPECT_TRUE(app.boxes().empty());
  EXPECT_EQ(table->rejoinLabel->getString(), table->rejoin().line());
  EXPECT_GE(table->rejoin().secondsLeft(), 79);  // forty seconds gone, give or take a tick
  EXPECT_LE(table->rejoin().secondsLeft(), 81);
  // One attempt every two seconds, each failing at once.
  EXPECT_GE(script.attempts, 19);
  EXPECT_LE(script.attempts, 22);

  script.outcome = net::ConnectProgress::kConnected;
  app.advance(2.1);
  ASSERT_TRUE(script.up);
  EXPECT_EQ(sent(), protocol::rejoinRequest(kToken));
  EXPECT_TRUE(nothingSent());

  serve({addAnswer(5, 2, "1"), changeMessage({"east", "north", "me", "west"}, {0, 0, 0, 0}),
         R"({"opt":"resume","cards":"21,5,44,","counts":"12,9,3,0","per":"1","last":"12,13,",)"
         R"("now":"2","must":"0","score":"25","p0":"40","p1":"15","clock":"17"})"});
  EXPECT_FALSE(table->rejoinLabel->isVisible());
  EXPECT_TRUE(app.boxes().empty());
  EXPECT_EQ(handCodes(), (std::vector<int>{5, 21, 44}));
  EXPECT_EQ(seat(0).countLabel->getString(), "12");
  EXPECT_EQ(seat(1).countLabel->getString(), "9");
  EXPECT_EQ(seat(3).countLabel->getString(), "0");
  EXPECT_TRUE(seat(3).overLabel->isVisible());
  std::vector<int> played;
  for (const cards::CardSprite* card : seat(1).playedCards) played.push_back(card->cardCode);
  EXPECT_EQ(played, (std::vector<int>{12, 13}));
  EXPECT_TRUE(seat(3).playedCards.empty());
  EXPECT_EQ(table->model().lastCards(), (cards::CardList{12, 13}));
  EXPECT_EQ(table->model().turnSeat(), 2);
  EXPECT_TRUE(seat(2).clockLabel->isVisible());
  EXPECT_EQ(seat(2).clockLabel->getString(), "17");
  EXPECT_FALSE(seat(1).clockLabel->isVisible());
  EXPECT_EQ(table->tableScoreLabel->getString(), "25");
  EXPECT_EQ(table->ownScoreLabel->getString(), "40");
  EXPECT_EQ(table->otherScoreLabel->getString(), "15");
  EXPECT_TRUE(table->putButton->isVisible());
  EXPECT_TRUE(table->noputButton->isVisible());

  // The turn goes on from the clock the server gave.
  countdowns(1);
  EXPECT_EQ(seat(2).clockLabel->getString(), "16");
  press(table->noputButton);
  EXPECT_EQ(sent(), protocol::passRequest(5, 2));
}

// The server says how long it keeps the seat: the table counts from that,
// after a rejoin from what is left of it, and in the next game from the
// whole again.
TEST_F(DeskRejoinTest, TheGraceIsTheOneTheServerGives) {
  openInGame();
  table->keepSeatToken(kToken, 45);
  const std::string resume =
      R"({"opt":"resume","cards":"4,5,20,21,44,","counts":"26,26,5,27","per":"-1","last":"",)"
      R"("now":"2","must":"1","score":"5","p0":"0","p1":"0","clock":"20"})";
  struct stLoss {
    const char* name;
    std::string line;
    std::string answer;  // the "add" that gives the seat back
  };
  const std::vector<stLoss> losses{
      {"the seating's", "重新连接… 45 秒",
       R"({"opt":"add","desk":"5","site":"2","name":"me","token":")" + std::string(kToken) +
           R"(","rejoined":"1","grace":"30"})"},
      {"what the rejoin left", "重新连接… 30 秒", addAnswer(5, 2, "1")},
  };
  for (const stLoss& loss : losses) {
    SCOPED_TRACE(loss.name);
    lose();
    ASSERT_TRUE(table->rejoinLabel->isVisible());
    EXPECT_EQ(table->rejoinLabel->getString(), loss.line);
    script.outcome = net::ConnectProgress::kConnected;
    app.advance(0.2);
    ASSERT_EQ(sent(), protocol::rejoinRequest(kToken));
    serve({loss.answer, changeMessage({"east", "north", "me", "west"}, {0, 0, 0, 0}), resume});
    ASSERT_FALSE(table->rejoin().active());
  }
  serve(overMessage({10, -10, 10, -10}));
  app.takeBoxes();
  readyAndDeal("4,5,20,");
  serve(gameMessage(-1, "", 2, "", 0, 1));
  lose();
  EXPECT_EQ(table->rejoinLabel->getString(), "重新连接… 45 秒");
}

TEST_F(DeskRejoinTest, ARefusalIsAskedAgainAndALostSeatOrTheGraceTimeEndsAtTheLobby) {
  struct stCase {
    const char* name;
    const char* rejoined;  // "" for an answer without the key; null for none
    std::vector<std::string> requests;
  };
  const std::vector<stCase> cases{
      {"seat gone", "", {protocol::leaveRequest(7, 1)}},
      {"grace over", nullptr, {}},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.name);
    openInGame();
    lose();
    script.outcome = net::ConnectProgress::kConnected;
    app.advance(0.2);
    ASSERT_EQ(sent(), protocol::rejoinRequest(kToken));

    // Not yet: the server still holds the old connection. Asked again on
    // the same connection after two seconds.
    serve(addAnswer(-1, -1, "0"));
    app.advance(1.5);
    EXPECT_TRUE(nothingSent());
    app.advance(0.8);
    EXPECT_EQ(sent(), protocol::rejoinRequest(kToken));
    EXPECT_EQ(script.attempts, 1);
    EXPECT_TRUE(table->rejoinLabel->isVisible());

    if (c.rejoined != nullptr) {
      serve(addAnswer(7, 1, c.rejoined));
    } else {
      app.advance(scenes::kRejoinGrace);
    }
    for (const std::string& request : c.requests) EXPECT_EQ(sent(), request);
    EXPECT_TRUE(inLobby());
    const auto boxes = app.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, texts::text(texts::TextId::kSeatLost));
    EXPECT_EQ(boxes[0].title, texts::text(texts::TextId::kNoticeTitle));
    EXPECT_FALSE(script.quietLoss);
    script.requests.clear();
  }
}

// A connection lost while records still wait, before the table has had a tick
// with none, is lost quietly as soon as the game has begun.
TEST_F(DeskRejoinTest, TheGameIsQuietFromItsFirstRecord) {
  script = {};
  openTable(5, 2);
  table->keepSeatToken(kToken);
  serve(changeMessage({"east", "north", "me", "west"}, {1, 1, 0, 1}));
  press(table->readyButton);
  EXPECT_FALSE(script.quietLoss) << "quiet before the game";
  ASSERT_TRUE(script.serve(startMessage("4,5,20,21,44,")));
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(script.serve(gameMessage(1, "26", 2, "", 0, 0)));
  app.advance(0.15);
  ASSERT_TRUE(table->model().playing());
  ASSERT_FALSE(script.records.empty());
  EXPECT_TRUE(script.quietLoss);
}

// A token that is missing or not well formed, or a loss outside a game: the
// table does as it always did (the link tells the loss), and nothing is sent
// that carries such a token.
TEST_F(DeskTest, WithoutAUsableTokenALossIsAsBefore) {
  struct stCase {
    const char* name;
    std::string token;
    bool inGame;
  };
  const std::vector<stCase> cases{
      {"no token", "", true},
      {"short", "00112233", true},
      {"upper case", "00112233445566778899AABBCCDDEEFF", true},
      {"a quote inside", "00112233445566778899aabbccddee\"}", true},
      {"between games", kToken, false},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.name);
    script = {};
    openTable(5, 0);
    table->keepSeatToken(c.token);
    if (c.inGame) {
      readyAndDeal("4,5,20,");
      serve(gameMessage(-1, "", 0, "", 0, 1));
    }
    script.requests.clear();
    script.up = false;
    countdowns(32);
    EXPECT_FALSE(script.quietLoss);
    EXPECT_EQ(script.attempts, 0);
    EXPECT_FALSE(table->rejoinLabel->isVisible());
    // The countdown leads for the player as before.
    if (c.inGame) {
      EXPECT_EQ(handCodes(), (std::vector<int>{5, 20}));
    }
  }
}

}  // namespace
}  // namespace desk_test
