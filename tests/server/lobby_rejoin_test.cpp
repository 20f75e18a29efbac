// Joins that carry a seat's token: the one that takes a kept seat back, and
// every other, which is an ordinary quick join and touches no seat.
#include <gtest/gtest.h>

#include "protocol/server_messages.h"
#include "recording_sink.h"
#include "server/lobby.h"
#include "server_messages.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

const TimePoint t0{};

class LobbyRejoinTest : public ::testing::Test {
 protected:
  CRecordingSink out;
  stLobbyOptions options;
  std::unique_ptr<CLobby> lobby;

  void make(bool bots) {
    options.bots = bots;
    options.seed = 11;
    options.table.handOverSeats = true;
    options.table.botLevel = BotLevel::kNormal;
    lobby = std::make_unique<CLobby>(options, out);
  }
  void say(int c, const std::string& text, TimePoint now = t0) {
    ASSERT_TRUE(lobby->receive(c, text, now)) << text;
  }
  std::string join(int c) {
    lobby->connect(c, t0);
    say(c, R"({"opt":"add"})");
    return readMessage(out.to(c).front()).str("token");
  }
  static std::string withToken(const std::string& token) {
    return R"({"opt":"add","token":")" + token + R"("})";
  }
};

}  // namespace

// Tables 1 and 2 play; the player in seat 1 of table 1 has dropped.
TEST_F(LobbyRejoinTest, OnlyTheTokenOfAKeptSeatTakesItBack) {
  make(false);
  std::vector<std::string> tokens(9);
  for (int c = 1; c <= 8; ++c) tokens[std::size_t(c)] = join(c);
  for (int c = 1; c <= 8; ++c)
    say(c, R"({"opt":"change","type":"ready","desk":)" + std::to_string((c + 3) / 4) +
               R"(,"site":)" + std::to_string((c - 1) % 4) + "}");
  ASSERT_TRUE(lobby->table(1)->playing() && lobby->table(2)->playing());
  const std::string& kept = tokens[2];
  std::string upper = kept;
  for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  ASSERT_NE(upper, kept);
  const std::string own5 = out.to(5).front();
  lobby->disconnect(2, t0);
  const CTable& table = *lobby->table(1);
  ASSERT_TRUE(table.keepsSeats());
  const cards::CardList held = table.hand(1);

  const std::string ordinary = "ordinary";
  const struct {
    const char* name;
    int connection;
    std::string text;
    std::string reply;  // exactly, or `ordinary`: a seat of its own, no "rejoined"
  } cases[] = {
      {"upper case", 20, withToken(upper), ordinary},
      {"one digit short", 21, withToken(kept.substr(1)), ordinary},
      {"too long", 22, withToken(kept + std::string(33, 'a')), ordinary},
      {"not a string", 23, R"({"opt":"add","token":12345})", ordinary},
      {"unknown", 24, withToken(std::string(32, '7')), ordinary},
      {"a live seat's", 25, withToken(tokens[1]), protocol::formatRejoinRefused()},
      {"from a player seated at another table", 5, withToken(kept), own5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out.clear();
    if (c.connection != 5) lobby->connect(c.connection, t0);
    say(c.connection, c.text);
    const auto got = out.to(c.connection);
    ASSERT_FALSE(got.empty());
    if (c.reply == ordinary) {
      const stSeen add = readMessage(got.front());
      EXPECT_EQ(add.opt, "add");
      EXPECT_EQ(add.fields.count("rejoined"), 0u);
      EXPECT_GE(add.num("desk"), 3);
      EXPECT_NE(add.str("token"), kept);
    } else {
      EXPECT_EQ(got, std::vector<std::string>{c.reply});
    }
    // Nobody at table 1 heard of it, and its seats are as they were.
    for (int seated : {1, 3, 4}) EXPECT_TRUE(out.to(seated).empty()) << seated;
    EXPECT_TRUE(table.keepsSeats());
    EXPECT_EQ(table.seat(1).connection, -1);
    EXPECT_EQ(table.seat(0).connection, 1);
    EXPECT_EQ(table.hand(1), held);
  }

  out.clear();
  lobby->connect(30, t0);
  say(30, withToken(kept));
  ASSERT_FALSE(out.to(30).empty());
  EXPECT_EQ(out.to(30).front(),
            protocol::formatRejoinReply(1, 1, "player2", kept, options.table.rejoinGrace / 1s));
  EXPECT_EQ(readMessage(out.to(30).back()).opt, "resume");
  EXPECT_EQ(table.seat(1).connection, 30);
  EXPECT_TRUE(lobby->seated(30));
  // A second taker finds the seat held.
  lobby->connect(31, t0);
  say(31, withToken(kept));
  EXPECT_EQ(out.to(31), std::vector<std::string>{protocol::formatRejoinRefused()});
  EXPECT_EQ(table.seat(1).connection, 30);
}

// A lone player at a table of computer players drops: the table stays open
// for it while the game goes on, and closes once the game ends or the grace
// runs out; its token is then an ordinary join.
TEST_F(LobbyRejoinTest, AKeptSeatHoldsItsTableOpenToTheGamesEndOrTheGrace) {
  for (bool graceFirst : {true, false}) {
    SCOPED_TRACE(graceFirst);
    options.table.botDelay = 1s;
    options.table.rejoinGrace = graceFirst ? 10s : 24h;
    make(true);
    const std::string token = join(1);
    say(1, R"({"opt":"change","type":"ready","desk":1,"site":0})");
    ASSERT_TRUE(lobby->table(1)->playing());
    lobby->disconnect(1, t0);
    ASSERT_EQ(lobby->tables(), 1);
    TimePoint now = t0;
    while (lobby->table(1) && now < t0 + 24h) lobby->advance(now += 1s);
    EXPECT_EQ(lobby->tables(), 0);
    if (graceFirst)
      EXPECT_LE(now, t0 + 10s);
    else
      EXPECT_GT(now, t0 + 10s);
    out.clear();
    lobby->connect(2, now);
    say(2, withToken(token), now);
    const stSeen add = readMessage(out.to(2).front());
    EXPECT_EQ(add.fields.count("rejoined"), 0u);
    EXPECT_NE(add.str("token"), token);
    EXPECT_EQ(lobby->table(1)->seat(0).connection, 2);
  }
}

// A lone player at a table of computer players lets its turns run out: a
// computer player plays its seat, the table stays its own, and its play
// takes the seat back.
TEST_F(LobbyRejoinTest, ATableStaysWithAPlayerWhoseTurnsAComputerPlays) {
  options.table.missedTurnsToBot = 2;
  options.table.turnTimeout = 1s;
  options.table.botDelay = 1s;
  make(true);
  join(1);
  say(1, R"({"opt":"change","type":"ready","desk":1,"site":0})");
  TimePoint now = t0;
  while (lobby->table(1) && lobby->table(1)->playing() && !lobby->table(1)->seat(0).bot)
    lobby->advance(now += 1s);
  ASSERT_TRUE(lobby->table(1));
  ASSERT_TRUE(lobby->table(1)->seat(0).standIn);
  lobby->advance(now += 10s);
  const CTable* table = lobby->table(1);
  ASSERT_TRUE(table);
  ASSERT_TRUE(table->playing());
  while (table->turn() != 0 && table->playing()) lobby->advance(now += 1s);
  ASSERT_TRUE(table->playing());
  const std::string cards = table->mustLead() ? std::to_string(table->hand(0).front()) + "," : "";
  say(1, R"({"opt":"game","desk":1,"site":0,"cards":")" + cards + "\"}", now);
  EXPECT_FALSE(table->seat(0).bot);
  EXPECT_EQ(table->seat(0).name, "player1");
  EXPECT_NE(table->turn(), 0);
}

// Groups of four from three addresses join, get ready and all drop at the
// deal, with room for one table with computer players an address and two in
// all: the seats a computer player may not take end their game with "run",
// as without hand-overs. A place is given back when its game ends, or when
// the last stand-in's player is back.
TEST_F(LobbyRejoinTest, StandInsCountAgainstTheLimitsOnTablesWithComputerPlayers) {
  options.maxBotTablesPerAddress = 1;
  options.maxBotTables = 2;
  options.table.botDelay = 1s;
  make(false);
  int next = 1;
  TimePoint now = t0;
  // A group of four from `address` seated and playing: its first connection
  // and its table.
  auto playingGroup = [&](const char* address) {
    const int first = next;
    next += 4;
    out.clear();
    for (int c = first; c < first + 4; ++c) {
      lobby->connect(c, now, address);
      say(c, R"({"opt":"add"})", now);
    }
    const int desk = readMessage(out.to(first).front()).num("desk");
    for (int c = first; c < first + 4; ++c)
      say(c,
          R"({"opt":"change","type":"ready","desk":)" + std::to_string(desk) + R"(,"site":)" +
              std::to_string(c - first) + "}",
          now);
    EXPECT_TRUE(lobby->table(desk) && lobby->table(desk)->playing());
    return std::pair{first, desk};
  };
  auto allDrop = [&](int first) {
    for (int c = first; c < first + 4; ++c) lobby->disconnect(c, now);
  };

  const char* groups[] = {"10.0.0.1", "10.0.0.1", "10.0.0.2", "10.0.0.3"};
  const bool standIns[] = {true, false, true, false};
  for (int g = 0; g < 4; ++g) {
    SCOPED_TRACE(g);
    const auto [first, desk] = playingGroup(groups[g]);
    allDrop(first);
    EXPECT_EQ(lobby->table(desk) != nullptr, standIns[g]);
    bool run = false;
    for (const std::string& text : out.to(first + 1)) run |= readMessage(text).opt == "run";
    EXPECT_EQ(run, !standIns[g]);
  }
  EXPECT_EQ(lobby->tables(), 2);
  EXPECT_EQ(lobby->botTablesRefused(), 2u);

  // Once those games are over their places are free again.
  while (lobby->tables() > 0 && now < t0 + 1h) lobby->advance(now += 1s);
  ASSERT_EQ(lobby->tables(), 0);
  const auto [back, backDesk] = playingGroup("10.0.0.1");
  const std::string token = readMessage(out.to(back).front()).str("token");
  lobby->disconnect(back, now);
  ASSERT_TRUE(lobby->table(backDesk));
  EXPECT_TRUE(lobby->table(backDesk)->seat(0).standIn);
  // The address's one place is taken: another of its tables gets no stand-in
  // until the player is back in its seat.
  const std::size_t refused = lobby->botTablesRefused();
  allDrop(playingGroup("10.0.0.1").first);
  EXPECT_EQ(lobby->botTablesRefused(), refused + 1);
  lobby->connect(100, now, "10.0.0.1");
  say(100, withToken(token), now);
  ASSERT_FALSE(lobby->table(backDesk)->seat(0).standIn);
  const auto [third, thirdDesk] = playingGroup("10.0.0.1");
  allDrop(third);
  ASSERT_TRUE(lobby->table(thirdDesk));
  EXPECT_EQ(lobby->botTablesRefused(), refused + 1);
}
