// The table's model on its own: no engine, no window, no socket. Records go
// in as the decoder makes them; requests and the way back to the lobby come
// out through its outlet, and its box is read from it.
#include "scenes/desk_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/message_decoder.h"

namespace {

class DeskModelTest : public testing::Test {
 protected:
  DeskModelTest()
      : model({[this](const std::string& request) { requests.push_back(request); },
               [this] { ++leaves; }}) {
    model.addObserver([this] {
      ++changes;
      const scenes::stDeskBox& box = model.box();
      if (box.serial != boxSerial && box.kind != scenes::DeskBox::kNone) boxes.push_back(box.text);
      boxSerial = box.serial;
    });
    model.seatPlayer(5, 2, "me");
  }

  void serve(const std::string& text) {
    std::optional<protocol::stMsg> record = protocol::decodeMessage(text);
    ASSERT_TRUE(record.has_value()) << text;
    model.receive(*record);
  }
  static std::string game(int per, const std::string& surplus, int now, const std::string& cards,
                          int must = 0) {
    return R"({"opt":"game","per":")" + std::to_string(per) + R"(","surplus":")" + surplus +
           R"(","now":")" + std::to_string(now) + R"(","cards":")" + cards +
           R"(","score":"15","must":")" + std::to_string(must) + R"("})";
  }
  // Ready, dealt, and the player's turn after seat 1 played `cards` (or
  // with the lead when `cards` is empty).
  void myTurn(const std::string& hand, const std::string& cards) {
    model.getReady();
    serve(R"({"opt":"start","cards":")" + hand + R"("})");
    serve(game(1, "20", 2, cards, cards.empty() ? 1 : 0));
    requests.clear();
  }
  std::vector<int> slots() const {
    std::vector<int> placed;
    for (const scenes::stHandCard& card : model.hand()) {
      placed.push_back(card.slot * 100 + card.slotCount);
    }
    return placed;
  }

  std::vector<std::string> requests;
  std::vector<std::string> boxes;
  unsigned boxSerial = 0;
  int leaves = 0;
  int changes = 0;
  scenes::CDeskModel model;
};

TEST_F(DeskModelTest, TheCountdownIsANumberThatActsWhenTheOwnTurnRunsOut) {
  struct Case {
    const char* name;
    std::string played;  // by seat 1 before the player's turn; empty: the lead
    std::vector<std::string> requests;
    cards::CardList handAfter;
  };
  const Case cases[] = {
      {"a play to beat: pass",
       "44,",
       {R"({"opt":"game","desk":5,"site":2,"cards":"","auto":1})"},
       {8, 30, 41}},
      {"the lead: the lowest card alone",
       "",
       {R"({"opt":"game","desk":5,"site":2,"cards":"8","auto":1})"},
       {30, 41}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    myTurn("41,30,8,", c.played);
    model.toggle(2);
    for (int second = 1; second <= scenes::kTurnSeconds; ++second) model.countdownSecond();
    EXPECT_EQ(model.seat(2).clock, 0);
    EXPECT_TRUE(model.seat(2).clockShown);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(model.markedSeat(), 2);

    model.countdownSecond();
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(model.handCodes(), c.handAfter);
    EXPECT_TRUE(model.selectedCodes().empty() || !c.played.empty());
    EXPECT_FALSE(model.seat(2).clockShown);
    EXPECT_FALSE(model.playAction().offered());
    EXPECT_FALSE(model.passAction().shown);
    EXPECT_EQ(model.turnSeat(), -1);
    EXPECT_EQ(model.markedSeat(), -1);
  }
}

// On a slow link the answer to a play can come after the own count has run
// out; the count must not play the turn a second time, or the server, whose
// turn may be the seat's again by then, takes it for the next one.
TEST_F(DeskModelTest, ATurnPlayedIsNotPlayedAgainByTheCountdownWhileTheAnswerIsOnItsWay) {
  struct Case {
    const char* name;
    void (scenes::CDeskModel::*act)();
    std::string request;
    std::string relayed;
  };
  const Case cases[] = {
      {"played", &scenes::CDeskModel::play, R"({"opt":"game","desk":5,"site":2,"cards":"30,"})",
       "30,"},
      {"passed", &scenes::CDeskModel::pass, R"({"opt":"game","desk":5,"site":2,"cards":""})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    myTurn("41,30,8,", "12,");
    model.toggle(1);
    (model.*c.act)();
    for (int second = 0; second <= scenes::kTurnSeconds + 5; ++second) model.countdownSecond();
    EXPECT_EQ(requests, std::vector<std::string>{c.request});
    // The answer, and the turn back at once: the count starts afresh and acts.
    serve(game(2, "2", 3, c.relayed));
    serve(game(3, "20", 0, ""));
    serve(game(0, "20", 1, ""));
    serve(game(1, "20", 2, ""));
    EXPECT_EQ(model.seat(2).clock, scenes::kTurnSeconds);
    for (int second = 0; second <= scenes::kTurnSeconds; ++second) model.countdownSecond();
    EXPECT_EQ(requests.size(), 2u);
  }
}

TEST_F(DeskModelTest, TheTimeOutLeadsTheLowestCardOfAHandDealtTwice) {
  myTurn("30,41,", "");
  // A second deal is laid out after the first, not sorted in with it.
  serve(R"({"opt":"start","cards":"9,"})");
  ASSERT_EQ(model.handCodes(), (cards::CardList{30, 41, 9}));
  for (int second = 0; second <= scenes::kTurnSeconds; ++second) model.countdownSecond();
  EXPECT_EQ(requests,
            (std::vector<std::string>{R"({"opt":"game","desk":5,"site":2,"cards":"9","auto":1})"}));
  EXPECT_EQ(model.handCodes(), (cards::CardList{30, 41}));
}

TEST_F(DeskModelTest, AnotherSeatsCountdownGoesOnBelowZeroAndSendsNothing) {
  model.getReady();
  serve(R"({"opt":"start","cards":"8,9,"})");
  serve(game(0, "20", 1, "12,"));
  for (int second = 0; second < 35; ++second) model.countdownSecond();
  EXPECT_EQ(model.seat(1).clock, -5);
  EXPECT_EQ(model.markedSeat(), 1);
  EXPECT_EQ(requests.size(), 1u);  // the ready request alone
  // The server moves the turn: the next seat starts again at thirty.
  serve(game(1, "19", 2, ""));
  EXPECT_EQ(model.seat(2).clock, scenes::kTurnSeconds);
  EXPECT_FALSE(model.seat(1).clockShown);
  EXPECT_TRUE(model.seat(1).passed);
}

// The server's "clock" starts the countdown of the turn it announces; without
// one the countdown starts at thirty.
TEST_F(DeskModelTest, TheCountdownStartsFromTheServersClock) {
  const struct {
    const char* clock;  // null: no key
    int shown;
  } cases[] = {
      {nullptr, scenes::kTurnSeconds},
      {"5", 5},
      {"0", 0},
      {"55", 55},
      {"100000", scenes::kMaxTurnSeconds},
      {"-3", scenes::kTurnSeconds},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock ? c.clock : "none");
    myTurn("41,30,8,", "44,");
    std::string turn = game(1, "20", 2, "44,");
    if (c.clock) turn.insert(turn.size() - 1, R"(,"clock":")" + std::string(c.clock) + "\"");
    serve(turn);
    EXPECT_EQ(model.seat(2).clock, c.shown);
    for (int second = 0; second < c.shown; ++second) model.countdownSecond();
    EXPECT_TRUE(requests.empty());
    model.countdownSecond();
    EXPECT_EQ(
        requests,
        (std::vector<std::string>{R"({"opt":"game","desk":5,"site":2,"cards":"","auto":1})"}));
    requests.clear();
  }
}

TEST_F(DeskModelTest, APlayTakesTheSelectionOutAndLaysTheRowOutAnew) {
  myTurn("30,13,12,12,8,", "8,9,");
  // A deal lays out its own cards, in a row of five.
  EXPECT_EQ(slots(), (std::vector<int>{5, 105, 205, 305, 405}));
  EXPECT_TRUE(model.passAction().offered());
  EXPECT_EQ(model.lastCards(), (cards::CardList{8, 9}));

  model.toggle(2);  // the second 12
  model.toggle(3);  // 13
  model.toggle(3);
  model.toggle(3);
  EXPECT_EQ(model.selectedCodes(), (cards::CardList{12, 13}));
  model.play();
  EXPECT_EQ(requests,
            (std::vector<std::string>{R"({"opt":"game","desk":5,"site":2,"cards":"12,13,"})"}));
  // Of two equal codes the leftmost leaves; the rest close up, lowered.
  EXPECT_EQ(model.handCodes(), (cards::CardList{8, 12, 30}));
  EXPECT_EQ(model.hand()[1].id, 3u);
  EXPECT_EQ(slots(), (std::vector<int>{3, 103, 203}));
  EXPECT_TRUE(model.selectedCodes().empty());
  EXPECT_EQ(model.lastCards(), (cards::CardList{12, 13}));
  EXPECT_FALSE(model.playAction().offered());
  EXPECT_FALSE(model.passAction().offered());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DeskModelTest, ARearrangedHandKeepsEachCardAndARaisedPlayFindsItsCards) {
  myTurn("30,13,12,12,8,", "");
  model.toggle(4);  // 30
  std::vector<unsigned> ids;
  for (const scenes::stHandCard& card : model.hand()) ids.push_back(card.id);
  const int before = changes;
  model.arrangeHand(cards::CardList{30, 12, 8, 13, 12});
  EXPECT_GT(changes, before);
  EXPECT_EQ(model.handCodes(), (cards::CardList{30, 12, 8, 13, 12}));
  // Each card keeps its id and selection, and takes its new place in the row.
  EXPECT_EQ(model.hand()[0].id, ids[4]);
  // Of equal codes the left one stays on the left.
  EXPECT_EQ(model.hand()[1].id, ids[1]);
  EXPECT_EQ(model.hand()[2].id, ids[0]);
  EXPECT_EQ(model.hand()[4].id, ids[2]);
  EXPECT_TRUE(model.hand()[0].selected);
  EXPECT_EQ(model.selectedCodes(), (cards::CardList{30}));
  EXPECT_EQ(slots(), (std::vector<int>{5, 105, 205, 305, 405}));

  // A play raises one card per code, wherever the hand holds it.
  model.raise(cards::CardList{12, 12, 13});
  EXPECT_EQ(model.selectedCodes(), (cards::CardList{12, 13, 12}));
  model.play();
  EXPECT_EQ(requests.back(), R"({"opt":"game","desk":5,"site":2,"cards":"12,12,13,"})");
  EXPECT_EQ(model.handCodes(), (cards::CardList{30, 8}));
}

TEST_F(DeskModelTest, ARefusedPlayIsToldAndChangesNothing) {
  myTurn("8,13,40,", "44,");
  model.toggle(0);
  model.play();  // 8 does not beat 44
  EXPECT_EQ(boxes, (std::vector<std::string>{"出牌不符合规则."}));
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(model.selectedCodes(), (cards::CardList{8}));
  EXPECT_TRUE(model.playAction().offered());
  // With the lead nothing is passed.
  myTurn("8,", "");
  model.pass();
  EXPECT_TRUE(requests.empty());
}

TEST_F(DeskModelTest, ANewRoundClearsEveryPlayAndTheGameOverOffersReadyAgain) {
  model.getReady();
  serve(R"({"opt":"start","cards":"8,9,10,"})");
  serve(game(0, "20", 1, "12,"));
  serve(game(1, "0", 3, "16,"));
  const unsigned seat1Serial = model.seat(1).playSerial;
  EXPECT_EQ(model.seat(1).played, (cards::CardList{16}));
  EXPECT_TRUE(model.seat(1).out);
  serve(game(3, "5", 0, "", 1));
  for (int s = 0; s < cards::kSeats; ++s) EXPECT_TRUE(model.seat(s).played.empty()) << s;
  EXPECT_NE(model.seat(1).playSerial, seat1Serial);
  EXPECT_FALSE(model.seat(3).passed);
  EXPECT_TRUE(model.mustLead());

  serve(R"({"opt":"over","info":[{"result":"1"},{"result":"-1"},{"result":"1"},{"result":"-1"}]})");
  EXPECT_EQ(boxes, (std::vector<std::string>{"0:1\r\n1:-1\r\n2:1\r\n3:-1\r\n"}));
  EXPECT_FALSE(model.playing());
  EXPECT_TRUE(model.readyAction().offered());
  EXPECT_EQ(model.markedSeat(), -1);
  // The last game stays under its result; closing it clears the table.
  EXPECT_EQ(model.handCodes(), (cards::CardList{8, 9, 10}));
  EXPECT_TRUE(model.seat(1).out);
  model.answerBox(model.box().serial - 1, 0);  // an answer to a box gone
  EXPECT_EQ(model.box().kind, scenes::DeskBox::kResult);
  model.answerBox(model.box().serial, 0);
  EXPECT_EQ(model.box().kind, scenes::DeskBox::kNone);
  EXPECT_TRUE(model.hand().empty());
  EXPECT_EQ(model.tableScore(), 0);
  for (int s = 0; s < cards::kSeats; ++s) {
    EXPECT_FALSE(model.seat(s).out) << s;
    EXPECT_EQ(model.table().seat(s).countText, "") << s;
  }
  model.getReady();
  EXPECT_TRUE(model.hand().empty());
  EXPECT_TRUE(model.table().seat(2).ready);
  EXPECT_EQ(model.table().seat(1).countText, "");
}

// Whoever plays for the seat, the hand ends as the server holds it: the
// player's own play shown, a play made for the seat (time-out, missed turn,
// the server's computer), one made before the player's arrived, and a refusal.
TEST_F(DeskModelTest, TheHandFollowsEveryPlayTheServerShowsForTheSeat) {
  struct Case {
    const char* name;
    // Hand card raised and played by the player first, or -1 for none.
    int played;
    std::vector<std::string> server;
    cards::CardList hand;
  };
  const Case cases[] = {
      {"the player's own play", 0, {game(2, "2", 3, "8,")}, {13, 40}},
      {"played for the seat", -1, {game(2, "2", 3, "13,")}, {8, 40}},
      {"played for the seat before the player's play",
       0,
       {game(2, "2", 3, "40,"), game(-1, "", 3, "")},
       {8, 13}},
      {"the player's play refused", 0, {game(-1, "", 2, "", 1)}, {8, 13, 40}},
      {"a pass made for the seat", 0, {game(2, "3", 3, "")}, {8, 13, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    myTurn("8,13,40,", "");
    model.toggle(1);  // raised, and not played by the player
    if (c.played >= 0) {
      model.toggle(1);
      model.toggle(static_cast<std::size_t>(c.played));
      model.play();
      ASSERT_EQ(requests.size(), 1u);
    }
    for (const std::string& text : c.server) serve(text);
    EXPECT_EQ(model.handCodes(), c.hand);
    EXPECT_TRUE(model.selectedCodes().empty());
    if (model.turnSeat() != model.site()) {
      EXPECT_FALSE(model.playAction().shown);
      EXPECT_FALSE(model.passAction().shown);
    }
  }
}

// The computer's view of the table reads the server's texts as numbers: a
// count or a score beyond the 32-bit range saturates instead of overflowing.
TEST_F(DeskModelTest, TheComputersViewReadsTheServersNumbersWithoutOverflow) {
  myTurn("3,17,40,", "");
  serve(game(1, "99999999999", 2, "", 1));
  serve(R"({"opt":"score","p0":"-99999999999","p1":"99999999999"})");
  const game::stBotView view = model.botView();
  EXPECT_EQ(view.cardsLeft[1], 2147483647);
  EXPECT_EQ(view.sideScore[0], -2147483647 - 1);
  EXPECT_EQ(view.sideScore[1], 2147483647);
  EXPECT_EQ(view.cardsLeft[2], 3) << "its own count is its hand";
}

TEST_F(DeskModelTest, ObserversHearEveryChangeAndNothingElse) {
  const int before = changes;
  serve(R"({"opt":"query","online":"3"})");  // a late lobby reply
  EXPECT_EQ(changes, before);
  serve(R"({"opt":"change","info":[{"name":"a","ready":"1"},{"name":""},{},{}]})");
  EXPECT_EQ(changes, before + 1);
  EXPECT_EQ(model.table().seat(0).name, "a");
  EXPECT_TRUE(model.table().seat(0).ready);
  model.getReady();
  EXPECT_EQ(changes, before + 2);
  serve(R"({"opt":"timeout"})");
  EXPECT_EQ(leaves, 1);
}

}  // namespace
