// A player who is away may not hold its table: at the server's default
// options, on virtual time, three players play at once while the fourth
// drops and takes its seat back on each of its turns, answers every turn that
// ran out with a request the table refuses, or leaves the real client's
// table to its own countdown. Each time a computer player takes the seat
// within two turn times and the game reaches its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/bot.h"
#include "protocol/message_decoder.h"
#include "scenes/desk_model.h"
#include "server/lobby.h"
#include "server/options.h"
#include "server_messages.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

constexpr auto kStep = 100ms;
// Steps of virtual time a game may take at most: far beyond a game at the
// default times, whatever the seat does.
constexpr int kMaxSteps = 60000;
constexpr int kDesk = 1;
constexpr int kAwaySite = 1;

Duration secondsOf(double seconds) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}

// The table the server runs with no option given.
stLobbyOptions serverDefaults() {
  const stServerOptions o;
  stLobbyOptions lobby;
  lobby.seed = 7;
  lobby.table.turnTimeout = secondsOf(o.turnTimeout);
  lobby.table.missedTurnsToBot = o.missedTurns;
  lobby.table.missedTurnTimeout = secondsOf(o.missedTurnTimeout);
  lobby.table.handOverSeats = o.onDrop == OnDrop::kBot;
  lobby.table.rejoinGrace = secondsOf(o.rejoinGrace);
  lobby.table.botDelay = secondsOf(o.botDelay);
  lobby.table.botLevel = o.botLevel;
  return lobby;
}

std::string gameRequest(int site, const cards::CardList& cards, bool automatic = false) {
  return R"({"opt":"game","desk":)" + std::to_string(kDesk) + R"(,"site":)" + std::to_string(site) +
         R"(,"cards":")" + cards::formatCardList(cards) + "\"" +
         (automatic ? R"(,"auto":1})" : "}");
}

// Keeps what each connection is sent, in order, until it is taken.
class CMailbox : public IOutbox {
 public:
  void send(int connection, const std::string& text) override {
    if (readMessage(text).opt == "over") ++overs_[connection];
    waiting_[connection].push_back(text);
  }
  void log(const std::string&) override {}
  std::deque<std::string> take(int connection) { return std::exchange(waiting_[connection], {}); }
  int overs(int connection) const { return overs_.count(connection) ? overs_.at(connection) : 0; }

 private:
  std::map<int, std::deque<std::string>> waiting_;
  std::map<int, int> overs_;
};

class AwaySeatTest : public ::testing::Test {
 protected:
  const stServerOptions defaults;
  CMailbox mail;
  std::unique_ptr<CLobby> lobby;
  TimePoint now{};
  std::string awayToken;

  // Players on connections 1..4 take seats 0..3 of table 1 and get ready.
  void startGame() {
    lobby = std::make_unique<CLobby>(serverDefaults(), mail);
    for (int c = 1; c <= 4; ++c) {
      lobby->connect(c, now, "127.0.0." + std::to_string(c));
      say(c, R"({"opt":"add"})");
    }
    awayToken = readMessage(mail.take(kAwaySite + 1).front()).str("token");
    for (int c = 1; c <= 4; ++c)
      say(c, R"({"opt":"change","type":"ready","desk":1,"site":)" + std::to_string(c - 1) + "}");
    ASSERT_TRUE(table().playing());
  }
  const CTable& table() const { return *lobby->table(kDesk); }
  void say(int connection, const std::string& text) {
    ASSERT_TRUE(lobby->receive(connection, text, now)) << text;
  }
  // The other seats play at once: their lowest card when they lead, else a pass.
  void othersPlay() {
    while (table().playing() && table().turn() != kAwaySite) {
      const int site = table().turn();
      say(site + 1, gameRequest(site, game::automaticPlay(table().hand(site), table().mustLead())));
    }
  }
  void tick() {
    now += kStep;
    lobby->advance(now);
  }
  Duration turnTime() const { return secondsOf(defaults.turnTimeout); }
  void expectGameOver() {
    EXPECT_FALSE(table().playing());
    EXPECT_EQ(table().gamesPlayed(), 1);
    for (int c : {1, 3, 4}) EXPECT_EQ(mail.overs(c), 1) << "connection " << c;
  }
};

}  // namespace

// On each of its turns the seat drops and comes back with its token a tenth
// of a second later, within the computer player's delay, once a second.
TEST_F(AwaySeatTest, DroppingAndRejoiningOnItsTurnDoesNotHoldTheTable) {
  startGame();
  int connection = kAwaySite + 1;
  int nextConnection = 100;
  std::optional<TimePoint> firstTurn, playedByComputer, droppedAt;
  TimePoint backAt{};
  int cycles = 0;
  for (int step = 0; step < kMaxSteps && table().playing(); ++step) {
    othersPlay();
    if (!table().playing()) break;
    if (table().turn() == kAwaySite && !firstTurn) firstTurn = now;
    if (droppedAt && now - *droppedAt >= 100ms) {
      connection = nextConnection++;
      lobby->connect(connection, now, "127.0.0.2");
      say(connection, R"({"opt":"add","token":")" + awayToken + "\"}");
      const stSeen answer = readMessage(mail.take(connection).front());
      ASSERT_EQ(answer.fields.count("rejoined") ? answer.str("rejoined") : "none", "1")
          << "the seat was not kept after " << cycles << " cycles";
      droppedAt.reset();
      backAt = now;
      ++cycles;
      if (table().seat(kAwaySite).bot && !playedByComputer) playedByComputer = now;
    } else if (!droppedAt && table().turn() == kAwaySite && now - backAt >= 1s) {
      lobby->disconnect(connection, now);
      droppedAt = now;
    }
    tick();
  }
  ASSERT_TRUE(firstTurn);
  ASSERT_TRUE(playedByComputer) << "the seat was never the computer player's; " << cycles
                                << " cycles";
  EXPECT_LE(*playedByComputer - *firstTurn, 2 * turnTime());
  expectGameOver();
  std::printf("rejoin loop: the computer player at %.1f s after the first own turn, %d cycles\n",
              std::chrono::duration<double>(*playedByComputer - *firstTurn).count(), cycles);
}

// After each of its turns ran out the seat sends a pass out of turn, which
// the table refuses.
TEST_F(AwaySeatTest, ARefusedRequestAfterEachMissedTurnDoesNotKeepTheComputerPlayerAway) {
  startGame();
  int ownTurns = 0;
  std::optional<TimePoint> firstTurn;
  int step = 0;
  auto awaySeatPlayed = [&] { return !table().playing() || table().seat(kAwaySite).bot; };
  while (step < kMaxSteps && !awaySeatPlayed()) {
    othersPlay();
    if (awaySeatPlayed()) break;
    if (++ownTurns == 1) firstTurn = now;
    while (++step < kMaxSteps && !awaySeatPlayed() && table().turn() == kAwaySite) tick();
    if (!awaySeatPlayed()) say(kAwaySite + 1, gameRequest(kAwaySite, {}));
  }
  ASSERT_TRUE(table().seat(kAwaySite).bot) << ownTurns << " turns ran out";
  const TimePoint handedAt = now;
  EXPECT_EQ(ownTurns, defaults.missedTurns);
  EXPECT_LE(now - *firstTurn, 2 * turnTime());
  // Refused requests go on; the computer player keeps the seat.
  bool keptByComputer = true;
  for (step = 0; step < kMaxSteps && table().playing(); ++step) {
    othersPlay();
    tick();
    if (table().playing() && table().turn() != kAwaySite) {
      say(kAwaySite + 1, gameRequest(kAwaySite, {}));
      keptByComputer = keptByComputer && table().seat(kAwaySite).bot;
    }
  }
  EXPECT_TRUE(keptByComputer);
  expectGameOver();
  std::printf("refused requests: the computer player at %.1f s after the first own turn\n",
              std::chrono::duration<double>(handedAt - *firstTurn).count());
}

// The real client's table, left alone: its countdown plays each turn, and
// the server counts those turns as run out.
TEST_F(AwaySeatTest, TheClientLeftAloneIsHandedToTheComputerPlayer) {
  const int connection = kAwaySite + 1;
  scenes::CDeskModel model(
      {[&](const std::string& request) { ASSERT_TRUE(lobby->receive(connection, request, now)); },
       {}});
  auto deliver = [&] {
    for (const std::string& text : mail.take(connection))
      if (const auto message = protocol::decodeMessage(text)) model.receive(*message);
  };
  startGame();
  model.seatPlayer(kDesk, kAwaySite, table().seat(kAwaySite).name);
  deliver();
  ASSERT_TRUE(model.playing());

  // When each of the seat's turns began for the client, and its countdown then.
  std::vector<TimePoint> turnsBegan;
  std::vector<int> clocks;
  std::optional<TimePoint> handedOver;
  bool wasOwn = false;
  for (int step = 0; step < kMaxSteps && table().playing(); ++step) {
    if (table().seat(kAwaySite).bot && !handedOver) handedOver = now;
    othersPlay();
    deliver();
    const bool own = model.turnSeat() == kAwaySite;
    if (own && !wasOwn && !handedOver) {
      turnsBegan.push_back(now);
      clocks.push_back(model.seat(kAwaySite).clock);
    }
    tick();
    if (step % 10 == 9) model.countdownSecond();
    wasOwn = own && model.turnSeat() == kAwaySite;
  }
  deliver();
  ASSERT_TRUE(handedOver) << "the seat was never the computer player's";
  ASSERT_EQ(turnsBegan.size(), std::size_t(defaults.missedTurns));
  EXPECT_EQ(clocks.front(), scenes::kTurnSeconds);
  // The shorter turn after a miss reached the client, and its countdown
  // played it before the server's own clock ran out.
  EXPECT_LT(clocks.back(), secondsOf(defaults.missedTurnTimeout) / 1s);
  EXPECT_LT(*handedOver - turnsBegan.back(), secondsOf(defaults.missedTurnTimeout));
  EXPECT_LE(*handedOver - turnsBegan.front(), 2 * turnTime());
  expectGameOver();
  EXPECT_FALSE(model.playing());
  std::printf("client left alone: the computer player at %.1f s after the first own turn\n",
              std::chrono::duration<double>(*handedOver - turnsBegan.front()).count());
}
