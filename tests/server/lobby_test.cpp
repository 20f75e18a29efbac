// Routing without sockets: the lobby's answers, seating, and requests that
// name a table or seat the sender does not hold.
#include "server/lobby.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <tuple>

#include "protocol/request_reader.h"
#include "protocol/server_messages.h"
#include "recording_sink.h"
#include "server_messages.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

const TimePoint t0{};

class LobbyTest : public ::testing::Test {
 protected:
  CRecordingSink out;
  stLobbyOptions options;
  std::unique_ptr<CLobby> lobby;

  // Seating and leaving as the protocol has them: answers to "add" carry no
  // token, and a player leaving a game ends it with "run".
  void make(bool bots) {
    options.bots = bots;
    options.seed = 11;
    options.table.handOverSeats = false;
    options.table.botDelay = 0s;
    options.table.botLevel = BotLevel::kNormal;
    lobby = std::make_unique<CLobby>(options, out);
  }
  void say(int c, const std::string& text) { ASSERT_TRUE(lobby->receive(c, text, t0)) << text; }
  std::string ready(int desk, int site) {
    return R"({"opt":"change","type":"ready","desk":)" + std::to_string(desk) + R"(,"site":)" +
           std::to_string(site) + "}";
  }
};

}  // namespace

TEST_F(LobbyTest, AnswersQueriesWithTheOnlineCount) {
  make(false);
  for (int c = 1; c <= 3; ++c) lobby->connect(c, t0);
  say(2, R"({"opt":"query"})");
  EXPECT_EQ(out.to(2), std::vector<std::string>{R"({"opt":"query","online":"3","version":"26"})"});
  lobby->disconnect(3, t0);
  out.clear();
  say(1, R"({"opt":"query"})");
  EXPECT_EQ(out.to(1), std::vector<std::string>{R"({"opt":"query","online":"2","version":"26"})"});
}

TEST_F(LobbyTest, SeatsPlayersAtTheFirstTableWithAFreeSeat) {
  make(false);
  for (int c = 1; c <= 5; ++c) {
    lobby->connect(c, t0);
    say(c, R"({"opt":"add"})");
  }
  EXPECT_EQ(out.to(1).front(), R"({"opt":"add","desk":"1","site":"0","name":"player1"})");
  EXPECT_EQ(out.to(4).front(), R"({"opt":"add","desk":"1","site":"3","name":"player4"})");
  EXPECT_EQ(out.to(5).front(), R"({"opt":"add","desk":"2","site":"0","name":"player5"})");
  // Everyone at table 1 heard of the fourth player.
  const stSeen change = readMessage(out.to(1).back());
  EXPECT_EQ(change.opt, "change");
  EXPECT_EQ(change.info[3].first, "player4");
  // Asking again while seated gives the same seat.
  out.clear();
  say(4, R"({"opt":"add"})");
  EXPECT_EQ(out.to(4),
            std::vector<std::string>{R"({"opt":"add","desk":"1","site":"3","name":"player4"})"});
  // A freed seat is offered first; table numbers are reused from 1.
  say(2, R"({"opt":"change","type":"leave","desk":1,"site":1})");
  lobby->connect(6, t0);
  out.clear();
  say(6, R"({"opt":"add"})");
  EXPECT_EQ(out.to(6).front(), R"({"opt":"add","desk":"1","site":"1","name":"player6"})");
}

TEST_F(LobbyTest, WithBotsEachPlayerGetsATableOfTheirOwn) {
  make(true);
  lobby->connect(1, t0);
  lobby->connect(2, t0);
  say(1, R"({"opt":"add"})");
  say(2, R"({"opt":"add"})");
  EXPECT_EQ(out.to(2).front(), R"({"opt":"add","desk":"2","site":"0","name":"player2"})");
  EXPECT_EQ(lobby->tables(), 2);
  // The table goes when its human does.
  lobby->disconnect(1, t0);
  EXPECT_EQ(lobby->tables(), 1);
  EXPECT_EQ(lobby->table(1), nullptr);
}

// Two tables with computer players an address, three in all: a join beyond
// either is answered "timeout" and seats no one; a table closed is one to take.
TEST_F(LobbyTest, TablesWithBotsAreLimitedPerAddressAndInAll) {
  options.maxBotTablesPerAddress = 2;
  options.maxBotTables = 3;
  make(true);
  const std::string timeout = protocol::formatTimeout();
  const std::pair<int, const char*> joins[] = {
      {1, "10.0.0.1"}, {2, "10.0.0.1"}, {3, "10.0.0.1"}, {4, "10.0.0.2"}, {5, "10.0.0.3"}};
  for (auto [c, address] : joins) {
    lobby->connect(c, t0, address);
    say(c, R"({"opt":"add"})");
  }
  const bool refused[] = {false, false, true, false, true};
  for (int c = 1; c <= 5; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(out.to(c) == std::vector<std::string>{timeout}, refused[c - 1]);
    EXPECT_EQ(lobby->seated(c), !refused[c - 1]);
  }
  EXPECT_EQ(lobby->tables(), 3);
  EXPECT_EQ(lobby->botTablesRefused(), 2u);
  lobby->disconnect(1, t0);
  out.clear();
  say(3, R"({"opt":"add"})");
  EXPECT_TRUE(lobby->seated(3));
}

TEST_F(LobbyTest, JoinsTakeTheLowestOpenTableAndNewTablesTheLowestFreeNumber) {
  options.maxBotTables = options.maxBotTablesPerAddress = 1 << 20;
  make(true);
  const int players = 2000;
  for (int c = 1; c <= players; ++c) {
    lobby->connect(c, t0);
    say(c, R"({"opt":"add"})");
  }
  EXPECT_EQ(lobby->tables(), players);
  // Tables 7 and 3 close; the next two new tables take 3, then 7, then 2001.
  lobby->disconnect(7, t0);
  lobby->disconnect(3, t0);
  for (int c : {3001, 3002, 3003}) {
    lobby->connect(c, t0);
    out.clear();
    say(c, R"({"opt":"add"})");
    SCOPED_TRACE(c);
    EXPECT_EQ(readMessage(out.to(c).front()).str("desk"), c == 3001   ? "3"
                                                          : c == 3002 ? "7"
                                                                      : "2001");
  }
}

TEST_F(LobbyTest, AJoinFindsTheLowestTableWithAFreeSeat) {
  make(false);
  for (int c = 1; c <= 12; ++c) {
    lobby->connect(c, t0);
    say(c, R"({"opt":"add"})");
  }
  // Tables 1 to 3 are full; a seat freed at 3 and then at 2 goes in that
  // order of tables, lowest first.
  say(11, R"({"opt":"change","type":"leave","desk":3,"site":2})");
  say(6, R"({"opt":"change","type":"leave","desk":2,"site":1})");
  lobby->connect(20, t0);
  lobby->connect(21, t0);
  say(20, R"({"opt":"add"})");
  say(21, R"({"opt":"add"})");
  EXPECT_EQ(out.to(20).front(), R"({"opt":"add","desk":"2","site":"1","name":"player13"})");
  EXPECT_EQ(out.to(21).front(), R"({"opt":"add","desk":"3","site":"2","name":"player14"})");
}

TEST_F(LobbyTest, RequestsForAnotherTableOrSeatChangeNothing) {
  make(false);
  for (int c = 1; c <= 4; ++c) {
    lobby->connect(c, t0);
    say(c, R"({"opt":"add"})");
  }
  out.clear();
  say(1, ready(1, 1));  // seat 1 is not player1's
  say(1, ready(2, 0));  // nor is table 2
  say(1, R"({"opt":"change","type":"leave","desk":1,"site":3})");
  EXPECT_TRUE(out.sent.empty());
  for (int s = 0; s < 4; ++s) say(s + 1, ready(1, s));
  const CTable* table = lobby->table(1);
  ASSERT_TRUE(table && table->playing());
  const int t = table->turn();
  const cards::CardCode card = table->hand(t).front();
  // The player in turn names another seat: refused like a play out of turn.
  out.clear();
  const int other = (t + 1) % 4;
  say(t + 1, R"({"opt":"game","desk":1,"site":)" + std::to_string(other) + R"(,"cards":")" +
                 std::to_string(card) + R"(,"})");
  EXPECT_EQ(out.sent.size(), 1u);
  EXPECT_EQ(out.to(t + 1),
            std::vector<std::string>{protocol::formatGame(-1, 0, t, "", 0, true, 30)});
  EXPECT_EQ(table->hand(t).size(), 27u);
}

TEST_F(LobbyTest, MalformedTextsAreReportedAndUnknownKindsIgnored) {
  make(false);
  lobby->connect(1, t0);
  EXPECT_FALSE(lobby->receive(1, "not json", t0));
  EXPECT_FALSE(lobby->receive(1, R"({"opt":"game","desk":"1","site":0,"cards":""})", t0));
  EXPECT_TRUE(lobby->receive(1, R"({"opt":"shout"})", t0));
  EXPECT_TRUE(lobby->receive(1, R"({"opt":"game","desk":1,"site":0,"cards":"1,"})", t0));
  EXPECT_FALSE(lobby->receive(99, R"({"opt":"query"})", t0)) << "an unknown connection";
  EXPECT_TRUE(out.sent.empty());
}

TEST_F(LobbyTest, ATimedOutPlayerIsBackInTheLobbyAndMayJoinAgain) {
  make(false);
  options.table.readyTimeout = 60s;
  lobby = std::make_unique<CLobby>(options, out);
  lobby->connect(1, t0);
  say(1, R"({"opt":"add"})");
  EXPECT_EQ(lobby->nextDeadline(), t0 + 60s);
  lobby->advance(t0 + 60s);
  EXPECT_EQ(out.to(1).back(), protocol::formatTimeout());
  EXPECT_EQ(lobby->tables(), 0);
  EXPECT_FALSE(lobby->nextDeadline());
  out.clear();
  say(1, R"({"opt":"add"})");
  EXPECT_EQ(out.to(1).front(), R"({"opt":"add","desk":"1","site":"0","name":"player1"})");
}

// A player let go for staying unready is not seated at that table again for
// a while, nor is a new connection from its address; a fourth player takes
// the seat and the game starts. The table's closing ends the ban.
TEST_F(LobbyTest, APlayerLetGoForStayingUnreadyKeepsOffThatTableForAWhile) {
  options.table.readyTimeout = 60s;
  options.rejoinWait = 30s;
  make(false);
  const std::string griefer = "10.0.0.9";
  for (int c = 1; c <= 3; ++c) lobby->connect(c, t0, "10.0.0." + std::to_string(c));
  lobby->connect(4, t0, griefer);
  for (int c = 1; c <= 4; ++c) say(c, R"({"opt":"add"})");
  for (int s = 0; s < 3; ++s) say(s + 1, ready(1, s));
  lobby->advance(t0 + 60s);
  ASSERT_EQ(out.to(4).back(), protocol::formatTimeout());
  lobby->disconnect(4, t0 + 60s);
  lobby->connect(5, t0, griefer);
  ASSERT_TRUE(lobby->receive(5, R"({"opt":"add"})", t0 + 61s));
  EXPECT_EQ(readMessage(out.to(5).front()).str("desk"), "2");
  // Honest players are spread over tables 1 and 2; one of them fills table 1.
  int c = 6;
  for (; c < 30 && !lobby->table(1)->playing(); ++c) {
    lobby->connect(c, t0, "10.0.1." + std::to_string(c));
    ASSERT_TRUE(lobby->receive(c, R"({"opt":"add"})", t0 + 61s));
    const stSeen add = readMessage(out.to(c).front());
    ASSERT_TRUE(lobby->receive(c, ready(add.num("desk"), add.num("site")), t0 + 61s));
  }
  EXPECT_TRUE(lobby->table(1)->playing());

  // Once table 1 has closed, its number is a new table's, open to all.
  for (int gone = 1; gone < c; ++gone) lobby->disconnect(gone, t0 + 62s);
  EXPECT_EQ(lobby->tables(), 0);
  for (int joiner : {c, c + 1}) {
    lobby->connect(joiner, t0, joiner == c ? "10.0.2.1" : griefer);
    ASSERT_TRUE(lobby->receive(joiner, R"({"opt":"add"})", t0 + 63s));
    EXPECT_EQ(readMessage(out.to(joiner).front()).str("desk"), "1");
  }
}

// Once a table has let a player go for staying unready, quick join no longer
// gives out the lowest seat, where a griefer would come back: a joiner goes
// to the table nearest to a game, and among equals to any.
TEST_F(LobbyTest, AfterAReleaseJoinersGoNearestToAGameSpreadAmongEquals) {
  options.table.readyTimeout = 60s;
  make(false);
  for (int c = 1; c <= 7; ++c) {
    lobby->connect(c, t0, "10.0.0." + std::to_string(c));
    say(c, R"({"opt":"add"})");
  }
  // Table 1: three ready and a fourth that never is; table 2: three, one ready.
  for (int s = 0; s < 3; ++s) say(s + 1, ready(1, s));
  say(5, ready(2, 0));
  std::set<std::string> desks;
  auto joinAndLeave = [&](int c, TimePoint at) {
    lobby->connect(c, at, "10.0.1." + std::to_string(c));
    ASSERT_TRUE(lobby->receive(c, R"({"opt":"add"})", at));
    const stSeen add = readMessage(out.to(c).front());
    desks.insert(add.str("desk"));
    ASSERT_TRUE(lobby->receive(c,
                               R"({"opt":"change","type":"leave","desk":)" + add.str("desk") +
                                   R"(,"site":)" + add.str("site") + "}",
                               at));
  };
  for (int c = 10; c < 20; ++c) joinAndLeave(c, t0);
  EXPECT_EQ(desks, std::set<std::string>{"2"}) << "table 1 is full";
  for (int c : {6, 7}) lobby->disconnect(c, t0 + 1s);
  lobby->advance(t0 + 60s);
  ASSERT_EQ(out.to(4).back(), protocol::formatTimeout());
  desks.clear();
  for (int c = 20; c < 30; ++c) joinAndLeave(c, t0 + 60s);
  EXPECT_EQ(desks, std::set<std::string>{"1"}) << "three ready against one";
  // As many ready at both: any of them.
  say(2, R"({"opt":"change","type":"leave","desk":1,"site":1})");
  say(3, R"({"opt":"change","type":"leave","desk":1,"site":2})");
  desks.clear();
  for (int c = 30; c < 50; ++c) joinAndLeave(c, t0 + 61s);
  EXPECT_EQ(desks, (std::set<std::string>{"1", "2"}));
}

// One player cannot hold three ready ones for the whole ready time-out, nor
// buy a new one by leaving and joining again.
TEST_F(LobbyTest, TheLastUnreadySeatIsHurriedAndLeavingKeepsItsDeadline) {
  options.table.readyTimeout = 120s;
  options.table.lastReadyTimeout = 30s;
  make(false);
  for (int c = 1; c <= 4; ++c) {
    lobby->connect(c, t0, "10.0.0." + std::to_string(c));
    say(c, R"({"opt":"add"})");
  }
  EXPECT_EQ(lobby->nextDeadline(), t0 + 120s);
  ASSERT_TRUE(lobby->receive(4, R"({"opt":"change","type":"leave","desk":1,"site":3})", t0 + 100s));
  lobby->connect(5, t0, "10.0.0.4");
  ASSERT_TRUE(lobby->receive(5, R"({"opt":"add"})", t0 + 101s));
  EXPECT_EQ(lobby->table(1)->seat(3).readyDeadline, t0 + 120s) << "a new connection, same address";
  for (int s = 0; s < 2; ++s) ASSERT_TRUE(lobby->receive(s + 1, ready(1, s), t0 + 101s));
  ASSERT_TRUE(lobby->receive(5, ready(1, 3), t0 + 101s));
  // Player 3 is now the last unready one.
  EXPECT_EQ(lobby->table(1)->seat(2).readyDeadline, t0 + 120s);
  lobby->advance(t0 + 120s);
  EXPECT_EQ(out.to(3).back(), protocol::formatTimeout());

  lobby->connect(6, t0, "10.0.0.6");
  ASSERT_TRUE(lobby->receive(6, R"({"opt":"add"})", t0 + 150s));
  EXPECT_EQ(lobby->table(1)->seat(2).readyDeadline, t0 + 180s);
  EXPECT_EQ(lobby->nextDeadline(), t0 + 180s);
}

TEST_F(LobbyTest, ADisconnectDuringAGameSendsRunToTheOthers) {
  make(false);
  for (int c = 1; c <= 4; ++c) {
    lobby->connect(c, t0);
    say(c, R"({"opt":"add"})");
  }
  for (int s = 0; s < 4; ++s) say(s + 1, ready(1, s));
  out.clear();
  lobby->disconnect(3, t0);
  for (int c : {1, 2, 4}) EXPECT_EQ(out.to(c).front(), protocol::formatRun(2, "player3"));
  EXPECT_FALSE(lobby->table(1)->playing());
  EXPECT_EQ(lobby->online(), 3);
}

// Clients that send anything at all, in any order, with time passing: the
// lobby never breaks, every message it sends is well formed, and no table
// ever holds a card more often than the two decks do.
TEST(LobbyChaos, SurvivesRandomRequestsFromManyClients) {
  CRecordingSink out;
  stLobbyOptions options;
  options.seed = 3;
  options.table.turnTimeout = 2s;
  options.table.readyTimeout = 20s;
  options.table.botDelay = 100ms;
  options.table.botLevel = BotLevel::kNormal;
  std::mt19937 rng(99);
  // Without and with computer players; then with seats handed over and
  // kept, and joins that carry any token seen.
  for (auto [bots, handOver] : {std::pair{false, false}, {true, false}, {false, true}}) {
    SCOPED_TRACE(testing::Message() << bots << handOver);
    options.bots = bots;
    options.table.handOverSeats = handOver;
    options.table.rejoinGrace = 30s;
    CLobby lobby(options, out);
    // Every token seen, each connection's own, and the one last lost with
    // its connection.
    std::vector<std::string> tokens{std::string(32, '0')};
    std::map<int, std::string> tokenOf;
    std::string lost;
    std::set<int> connected;
    std::map<int, std::pair<int, int>> seatOf;
    std::size_t seen = 0;
    TimePoint now{};
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int step = 0; step < 6000; ++step) {
      const int c = 1 + pick(8);
      if (!connected.count(c)) {
        lobby.connect(c, now);
        connected.insert(c);
      }
      // Mostly the seat the client was given, sometimes any other.
      int desk = pick(4), site = pick(6) - 1;
      if (auto it = seatOf.find(c); it != seatOf.end() && pick(5) != 0)
        std::tie(desk, site) = it->second;
      std::string cards;
      const CTable* mine = lobby.table(desk);
      const cards::CardList held =
          mine && site >= 0 && site < 4 ? mine->hand(site) : cards::CardList{};
      if (!held.empty() && pick(3) != 0)
        cards = std::to_string(held[pick(int(held.size()))]);
      else
        for (int k = pick(4); k > 0; --k) cards += std::to_string(pick(56)) + ",";
      const std::string d = std::to_string(desk), s = std::to_string(site);
      const std::string texts[] = {
          R"({"opt":"query"})",
          R"({"opt":"add"})",
          R"({"opt":"change","type":"ready","desk":)" + d + R"(,"site":)" + s + "}",
          R"({"opt":"change","type":"leave","desk":)" + d + R"(,"site":)" + s + "}",
          R"({"opt":"game","desk":)" + d + R"(,"site":)" + s + R"(,"cards":")" + cards + "\"}",
          R"({"opt":"game","desk":)" + d + R"(,"site":)" + s + R"(,"cards":""})",
          R"({"opt":"game","desk":1,"site":0,"cards":"1,)",
          R"({"opt":"add","token":")" +
              (!lost.empty() && pick(2) ? lost : tokens[std::size_t(pick(int(tokens.size())))]) +
              "\"}",
      };
      // Leaving and broken texts are rare, or no game would last.
      std::discrete_distribution<int> weights({2, 2, 3, 0.2, 6, 3, 0.2, handOver ? 1.0 : 0.0});
      const std::string& text = texts[weights(rng)];
      if (!lobby.receive(c, text, now) || pick(400) == 0) {
        lobby.disconnect(c, now);
        connected.erase(c);
        if (tokenOf.count(c)) lost = tokenOf[c];
      }
      for (; seen < out.sent.size(); ++seen) {
        const stSeen m = readMessage(out.sent[seen].text);
        if (m.opt == "add") seatOf[out.sent[seen].connection] = {m.num("desk"), m.num("site")};
        if (m.opt == "add" && m.fields.count("token")) {
          tokens.push_back(m.str("token"));
          tokenOf[out.sent[seen].connection] = m.str("token");
        }
      }
      now += std::chrono::milliseconds(pick(700));
      lobby.advance(now);
      ASSERT_EQ(lobby.online(), int(connected.size()));
      for (int t = 1; t <= 8; ++t) {
        const CTable* table = lobby.table(t);
        if (!table) continue;
        std::map<cards::CardCode, int> count;
        int humans = 0;
        for (int i = 0; i < 4; ++i) {
          for (cards::CardCode code : table->hand(i)) ++count[code];
          const stSeat& seat = table->seat(i);
          humans += seat.occupied && (!seat.bot || seat.connection >= 0 || seat.keptUntil);
        }
        EXPECT_GT(humans, 0) << "a table without humans stays open";
        for (auto [code, n] : count) ASSERT_LE(n, 2) << code;
      }
    }
    std::map<std::string, int> kinds;
    for (const stSent& s : out.sent) {
      const stSeen m = readMessage(s.text);
      ASSERT_FALSE(m.opt.empty()) << s.text;
      ++kinds[m.opt];
      if (m.opt == "game" && m.num("per") >= 0 && !m.str("cards").empty()) ++kinds["play"];
    }
    // The chaos reached games, plays, their ends and the time-outs.
    for (const char* kind : {"start", "play", "timeout"}) EXPECT_GT(kinds[kind], 0) << kind;
    if (!bots) {
      EXPECT_EQ(kinds["run"] > 0, !handOver);
    }
    if (handOver) {
      EXPECT_GT(kinds["resume"], 0);
    }
    out.sent.clear();
  }
}
