// Friends' tables without sockets, on virtual time: the greeting, tables
// opened by a player and joined by code, seats, the host, the list, quick
// phrases, and every refusal leaving everyone else as they were.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

#include <rapidjson/document.h>

#include "protocol/limits.h"
#include "protocol/server_messages.h"
#include "recording_sink.h"
#include "server/lobby.h"
#include "server/table_code.h"
#include "server_messages.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

const TimePoint t0{};
const std::string kHello = R"({"opt":"hello","ext":1})";
const std::string kOpen = R"({"opt":"open"})";

std::string joinCode(const std::string& code) {
  return R"({"opt":"join","code":")" + code + R"("})";
}
std::string seatRequest(const std::string& opt, int desk, int site, const std::string& rest) {
  return R"({"opt":")" + opt + R"(","desk":)" + std::to_string(desk) + R"(,"site":)" +
         std::to_string(site) + rest + "}";
}
std::string sit(int desk, int site, int to) {
  return seatRequest("sit", desk, site, R"(,"to":)" + std::to_string(to));
}
std::string bot(int desk, int site, int to, const std::string& level = "hard") {
  return seatRequest("host", desk, site,
                     R"(,"do":"bot","to":)" + std::to_string(to) + R"(,"level":")" + level + '"');
}
std::string unbot(int desk, int site, int to) {
  return seatRequest("host", desk, site, R"(,"do":"unbot","to":)" + std::to_string(to));
}
std::string start(int desk, int site) {
  return seatRequest("host", desk, site, R"(,"do":"start")");
}
std::string phrase(int desk, int site, int n) {
  return seatRequest("say", desk, site, R"(,"phrase":)" + std::to_string(n));
}
std::string ready(int desk, int site) {
  return seatRequest("change", desk, site, R"(,"type":"ready")");
}

class LobbyFriendsTest : public ::testing::Test {
 protected:
  CRecordingSink out;
  stLobbyOptions options;
  std::unique_ptr<CLobby> lobby;
  TimePoint now = t0;

  void SetUp() override {
    options.seed = 5;
    options.table.botDelay = 0s;
    options.table.botLevel = BotLevel::kEasy;
    lobby = std::make_unique<CLobby>(options, out);
  }
  void say(int c, const std::string& text) { ASSERT_TRUE(lobby->receive(c, text, now)) << text; }
  // A connection from `address` that said hello.
  void greeted(int c, const std::string& address = "10.0.0.1") {
    lobby->connect(c, now, address);
    say(c, kHello);
  }
  // The last message of kind `opt` sent to `c`.
  std::optional<stSeen> last(int c, const std::string& opt) const {
    const auto texts = out.to(c);
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
      stSeen m = readMessage(*it);
      if (m.opt == opt) return m;
    }
    return std::nullopt;
  }
  // Opens a private table for greeted connection `c`; its code.
  std::string opened(int c) {
    say(c, kOpen);
    const auto table = last(c, "table");
    return table ? table->str("code") : "";
  }
  // Every table's seats and game, and the lobby's counts, as one text.
  std::string state() const {
    std::ostringstream s;
    s << lobby->tables() << ' ' << lobby->online() << ';';
    for (int desk = 1; desk <= 12; ++desk) {
      const CTable* t = lobby->table(desk);
      if (!t) continue;
      s << desk << (t->playing() ? "p" : "w") << t->gamesPlayed() << ':';
      for (int site = 0; site < kSeats; ++site) {
        const stSeat& seat = t->seat(site);
        s << seat.name << '/' << seat.connection << '/' << seat.ready << '/' << seat.bot << '/'
          << seat.token << ',';
      }
      s << ';';
    }
    return s.str();
  }
};

}  // namespace

TEST_F(LobbyFriendsTest, OnlyAGreetedConnectionHearsOfTheExtension) {
  greeted(1);
  EXPECT_EQ(out.to(1), std::vector<std::string>{R"({"opt":"hello","ext":"1","phrases":"12"})"});
  // A connection that never said hello: every request of the extension, and
  // a mistyped one too, is an unknown kind to it.
  lobby->connect(2, now, "10.0.0.2");
  out.clear();
  for (const std::string& text :
       {kOpen, joinCode("ABCDEF"), std::string(R"({"opt":"join","desk":1})"),
        std::string(R"({"opt":"tables"})"), sit(1, 0, 1), phrase(1, 0, 1), start(1, 0),
        std::string(R"({"opt":"join","code":7})")}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(lobby->receive(2, text, now));
  }
  EXPECT_TRUE(out.sent.empty());
  EXPECT_EQ(lobby->tables(), 0);
  // At a public table the greeted player learns its facts; the other never.
  say(1, R"({"opt":"add"})");
  say(2, R"({"opt":"add"})");
  say(1, phrase(1, 0, 4));
  EXPECT_EQ(readMessage(out.to(1)[1]).opt, "change");
  const auto table = last(1, "table");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->str("private"), "0");
  EXPECT_EQ(table->str("host"), "-1");
  EXPECT_EQ(table->str("code"), "");
  EXPECT_EQ(out.to(1).back(), protocol::formatSay(0, 4));
  for (const std::string& text : out.to(2)) {
    const std::string opt = readMessage(text).opt;
    EXPECT_TRUE(opt == "add" || opt == "change") << text;
  }
  // A mistyped request from a greeted connection is malformed.
  EXPECT_FALSE(lobby->receive(1, R"({"opt":"join","code":7})", now));
}

TEST_F(LobbyFriendsTest, CodesAreOfTheAlphabetAndNewPerTable) {
  std::set<std::string> codes;
  for (int i = 0; i < 2000; ++i) {
    const std::string code = newTableCode();
    ASSERT_EQ(code.size(), protocol::kTableCodeLength);
    for (char c : code) ASSERT_NE(protocol::kTableCodeAlphabet.find(c), std::string_view::npos);
    codes.insert(code);
  }
  EXPECT_GT(codes.size(), 1990u);
}

TEST_F(LobbyFriendsTest, FriendsMeetByCodeAndQuickJoinersNeverDo) {
  greeted(1);
  const std::string code = opened(1);
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(last(1, "add")->str("desk"), "1");
  const auto table = last(1, "table");
  EXPECT_EQ(table->str("private"), "1");
  EXPECT_EQ(table->str("host"), "0");
  // Two quick joiners, greeted or not, open a table of their own.
  greeted(2, "10.0.0.2");
  lobby->connect(3, now, "10.0.0.3");
  say(2, R"({"opt":"add"})");
  say(3, R"({"opt":"add"})");
  EXPECT_EQ(last(2, "add")->str("desk"), "2");
  EXPECT_EQ(last(3, "add")->str("desk"), "2");
  // Friends with the code in any case, with hyphens.
  greeted(4, "10.0.0.4");
  std::string loose = code;
  for (char& c : loose) c = char(std::tolower(c));
  say(4, joinCode(loose.substr(0, 3) + "-" + loose.substr(3)));
  EXPECT_EQ(last(4, "add")->str("desk"), "1");
  EXPECT_EQ(last(4, "add")->str("site"), "1");
  EXPECT_EQ(last(4, "table")->str("code"), code);
  // The public table is listed, the private one never.
  say(2, R"({"opt":"tables"})");
  const std::string list = out.to(2).back();
  EXPECT_NE(list.find(R"("desk":"2")"), std::string::npos) << list;
  EXPECT_EQ(list.find(R"("desk":"1")"), std::string::npos) << list;
  // Its number is no way in either.
  greeted(5, "10.0.0.5");
  say(5, R"({"opt":"join","desk":1})");
  EXPECT_EQ(out.to(5).back(), protocol::formatRefused("join", "unknown"));
  say(5, R"({"opt":"join","desk":2})");
  EXPECT_EQ(last(5, "add")->str("desk"), "2");
}

TEST_F(LobbyFriendsTest, TheHostPassesToTheNextHumanAndTheTableClosesWithTheLast) {
  greeted(1);
  const std::string code = opened(1);
  for (int c = 2; c <= 3; ++c) {
    greeted(c);
    say(c, joinCode(code));
  }
  say(1, bot(1, 0, 3));
  // Player 2 (seat 1) moves to seat 2 and player 3 to seat 1: after seat 0
  // comes seat 1.
  say(2, R"({"opt":"change","type":"leave","desk":1,"site":1})");
  say(3, sit(1, 2, 1));
  say(2, joinCode(code));
  EXPECT_EQ(last(2, "add")->str("site"), "2");
  say(1, R"({"opt":"change","type":"leave","desk":1,"site":0})");
  EXPECT_EQ(last(3, "table")->str("host"), "1");
  EXPECT_EQ(last(2, "table")->str("host"), "1");
  // The old host is now refused as one; the new one is obeyed.
  say(1, joinCode(code));
  out.clear();
  say(1, unbot(1, 0, 3));
  EXPECT_EQ(out.to(1), std::vector<std::string>{protocol::formatRefused("host", "host")});
  say(3, unbot(1, 1, 3));
  EXPECT_EQ(last(3, "table")->str("bots"), ",,,");
  // Host gone by its connection ending: the next after seat 1 is seat 2.
  lobby->disconnect(3, now);
  EXPECT_EQ(last(2, "table")->str("host"), "2");
  lobby->disconnect(2, now);
  lobby->disconnect(1, now);
  EXPECT_EQ(lobby->tables(), 0);
  // Its code opens nothing now.
  greeted(9);
  say(9, joinCode(code));
  EXPECT_EQ(out.to(9).back(), protocol::formatRefused("join", "code"));
}

TEST_F(LobbyFriendsTest, ASeatMoveGetsANewAddAndTokenThenEveryoneAChange) {
  greeted(1);
  const std::string code = opened(1);
  greeted(2);
  say(2, joinCode(code));
  lobby->connect(3, now, "10.0.0.3");
  say(3, R"({"opt":"add"})");  // a public table, desk 2
  const std::string oldToken = last(2, "add")->str("token");
  out.clear();
  say(2, sit(1, 1, 2));
  const auto texts = out.to(2);
  ASSERT_GE(texts.size(), 3u);
  const stSeen add = readMessage(texts[0]);
  EXPECT_EQ(add.opt, "add");
  EXPECT_EQ(add.str("site"), "2");
  EXPECT_EQ(add.str("token").size(), oldToken.size());
  EXPECT_NE(add.str("token"), oldToken);
  EXPECT_EQ(readMessage(texts[1]).opt, "change");
  EXPECT_EQ(readMessage(texts[1]).info[2].first, "player2");
  EXPECT_EQ(readMessage(texts[1]).info[1].first, "");
  EXPECT_EQ(readMessage(texts[2]).opt, "table");
  EXPECT_EQ(out.to(1), std::vector<std::string>{texts[1]});
  EXPECT_TRUE(out.to(3).empty());
  // The old seat is free and the new one answers to requests.
  say(2, ready(1, 2));
  EXPECT_TRUE(lobby->table(1)->seat(2).ready);
}

TEST_F(LobbyFriendsTest, TheHostFillsSeatsStartsAndTheTableStaysForTheNext) {
  greeted(1);
  const std::string code = opened(1);
  greeted(2);
  say(2, joinCode(code));
  say(1, bot(1, 0, 2, "easy"));
  say(1, bot(1, 0, 3, "normal"));
  EXPECT_EQ(last(2, "table")->str("bots"), ",,easy,normal");
  // Everyone ready: still no game until the host starts; nor any ready
  // time-out.
  say(2, ready(1, 1));
  say(1, ready(1, 0));
  EXPECT_FALSE(lobby->table(1)->playing());
  EXPECT_FALSE(lobby->nextDeadline());
  say(1, start(1, 0));
  ASSERT_TRUE(lobby->table(1)->playing());
  // The humans' turns run out, computer players take their seats, the game
  // ends; bounded in virtual time.
  for (int s = 0; s < 4000 && lobby->table(1)->playing(); ++s) {
    now += 1s;
    lobby->advance(now);
  }
  ASSERT_TRUE(last(1, "over"));
  const CTable* table = lobby->table(1);
  ASSERT_TRUE(table);
  EXPECT_FALSE(table->playing());
  EXPECT_EQ(table->seat(0).name, "player1");
  EXPECT_EQ(table->seat(1).name, "player2");
  EXPECT_FALSE(lobby->nextDeadline());
  // The next game: the other player must be ready again first.
  out.clear();
  say(1, start(1, 0));
  EXPECT_EQ(out.to(1), std::vector<std::string>{protocol::formatRefused("host", "unready")});
  say(2, ready(1, 1));
  say(1, start(1, 0));
  EXPECT_TRUE(table->playing());
  EXPECT_EQ(table->gamesPlayed(), 2);
}

// Each bad request gets its refusal, and nobody's seat, table or messages
// change.
TEST_F(LobbyFriendsTest, EveryBadRequestIsRefusedWithoutEffect) {
  // Table 1, private: 1 host at seat 0, 2 at seat 1, a computer player at 3.
  greeted(1);
  const std::string code = opened(1);
  greeted(2, "10.0.0.2");
  say(2, joinCode(code));
  say(1, bot(1, 0, 3));
  // Table 2, public and playing: 3..6.
  for (int c = 3; c <= 6; ++c) {
    greeted(c, "10.0.0." + std::to_string(c));
    say(c, R"({"opt":"add"})");
  }
  for (int c = 3; c <= 6; ++c) say(c, ready(2, c - 3));
  ASSERT_TRUE(lobby->table(2)->playing());
  // Tables 3 and 4, private, each a host with three computer players; 3
  // playing.
  std::string fullCodes[2];
  for (int c = 9; c <= 10; ++c) {
    greeted(c, "10.0.0." + std::to_string(c));
    fullCodes[c - 9] = opened(c);
    for (int to = 1; to < kSeats; ++to) say(c, bot(c - 6, 0, to, "easy"));
  }
  say(9, start(3, 0));
  ASSERT_TRUE(lobby->table(3)->playing());
  // 7 in the lobby, 8 has just said a phrase and asked for the list.
  greeted(7, "10.0.0.7");
  greeted(8, "10.0.0.8");
  say(8, R"({"opt":"tables"})");
  say(2, phrase(1, 1, 0));
  now += 500ms;

  const struct {
    int from;
    std::string text;
    std::string what, why;
  } cases[] = {
      {7, joinCode("K7M2Q"), "join", "code"},
      {7, joinCode("K7M2Q0"), "join", "code"},
      {7, joinCode(code == "222222" ? "333333" : "222222"), "join", "code"},
      {7, R"({"opt":"join"})", "join", "unknown"},
      {7, R"({"opt":"join","desk":9})", "join", "unknown"},
      {7, R"({"opt":"join","desk":2})", "join", "playing"},
      {7, joinCode(fullCodes[0]), "join", "playing"},
      {7, joinCode(fullCodes[1]), "join", "full"},
      {10, sit(4, 0, 1), "sit", "taken"},
      {9, bot(3, 0, 1), "host", "playing"},
      {9, unbot(3, 0, 1), "host", "playing"},
      {9, start(3, 0), "host", "playing"},
      {2, joinCode(code), "join", "seated"},
      {3, R"({"opt":"join","desk":1})", "join", "seated"},
      {1, kOpen, "open", "seated"},
      {3, sit(2, 0, 1), "sit", "playing"},
      {2, sit(1, 1, 0), "sit", "taken"},
      {2, sit(1, 1, 3), "sit", "taken"},
      {2, sit(1, 1, 4), "sit", "range"},
      {2, sit(1, 1, -1), "sit", "range"},
      {2, sit(1, 0, 2), "sit", "range"},
      {2, sit(2, 1, 2), "sit", "range"},
      {2, seatRequest("sit", 1, 1, ""), "sit", "range"},
      {7, sit(1, 0, 2), "sit", "range"},
      {2, bot(1, 1, 2), "host", "host"},
      {3, bot(2, 0, 2), "host", "host"},
      {7, bot(1, 0, 2), "host", "host"},
      {1, bot(1, 1, 2), "host", "range"},
      {1, bot(1, 0, 1), "host", "taken"},
      {1, bot(1, 0, 3), "host", "taken"},
      {1, bot(1, 0, 4), "host", "range"},
      {1, bot(1, 0, 2, "genius"), "host", "range"},
      {1, seatRequest("host", 1, 0, R"(,"do":"bot","to":2)"), "host", "range"},
      {1, unbot(1, 0, 1), "host", "empty"},
      {1, unbot(1, 0, 2), "host", "empty"},
      {1, unbot(1, 0, 9), "host", "range"},
      {1, start(1, 0), "host", "empty"},
      {1, seatRequest("host", 1, 0, R"(,"do":"watchers","on":2)"), "host", "range"},
      {1, seatRequest("host", 1, 0, R"(,"do":"watchers")"), "host", "range"},
      {1, seatRequest("host", 1, 0, R"(,"do":"dance")"), "host", "range"},
      {1, seatRequest("host", 1, 0, ""), "host", "range"},
      {2, phrase(1, 1, 1), "say", "often"},
      {1, phrase(1, 0, 12), "say", "range"},
      {1, phrase(1, 0, -1), "say", "range"},
      {1, seatRequest("say", 1, 0, ""), "say", "range"},
      {1, phrase(1, 1, 1), "say", "range"},
      {7, phrase(1, 0, 1), "say", "range"},
      {8, R"({"opt":"tables"})", "tables", "often"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string before = state();
    out.clear();
    say(c.from, c.text);
    EXPECT_EQ(out.sent.size(), 1u);
    EXPECT_EQ(out.to(c.from), std::vector<std::string>{protocol::formatRefused(c.what, c.why)});
    EXPECT_EQ(state(), before);
  }
  // A start with every seat taken and a human unready.
  say(1, bot(1, 0, 2));
  out.clear();
  say(1, start(1, 0));
  EXPECT_EQ(out.to(1), std::vector<std::string>{protocol::formatRefused("host", "unready")});
  EXPECT_FALSE(lobby->table(1)->playing());
}

// 100,000 guesses from one address over a quarter of an hour: none is read
// beyond ten a minute, so none finds a table, and the right code sent once
// the allowance is spent is refused unread.
TEST_F(LobbyFriendsTest, GuessingCodesFindsNoTable) {
  std::vector<std::string> codes;
  for (int c = 1; c <= 20; ++c) {
    greeted(c, "10.0.1." + std::to_string(c));
    codes.push_back(opened(c));
  }
  greeted(100, "10.9.9.9");
  greeted(101, "10.9.9.9");
  std::mt19937 rng(3);
  const std::string alphabet(protocol::kTableCodeAlphabet);
  const int kGuesses = 100000;
  const auto span = 15min;
  int read = 0, unread = 0, rightButUnread = 0;
  for (int i = 0; i < kGuesses; ++i) {
    now = t0 + span * i / kGuesses;
    std::string guess;
    for (std::size_t k = 0; k < protocol::kTableCodeLength; ++k)
      guess += alphabet[rng() % alphabet.size()];
    const int from = 100 + i % 2;
    out.clear();
    say(from, joinCode(guess));
    ASSERT_EQ(out.sent.size(), 1u) << guess;
    const stSeen answer = readMessage(out.sent[0].text);
    ASSERT_EQ(answer.opt, "refused") << out.sent[0].text;
    const bool wasRead = answer.str("why") == "code";
    (wasRead ? read : unread)++;
    if (!wasRead && i % 1000 == 0) {
      say(from, joinCode(codes[std::size_t(i / 1000) % codes.size()]));
      ASSERT_EQ(out.sent.back().text, protocol::formatRefused("join", "guesses"));
      ++rightButUnread;
    }
  }
  EXPECT_FALSE(lobby->seated(100));
  EXPECT_FALSE(lobby->seated(101));
  EXPECT_LE(read, 10 * 16);
  EXPECT_GE(read, 10 * 15);
  EXPECT_EQ(read + unread, kGuesses);
  EXPECT_GT(rightButUnread, 90);
  // Another address meanwhile is read at once.
  greeted(200, "10.8.8.8");
  say(200, joinCode(codes[0]));
  EXPECT_EQ(last(200, "add")->str("desk"), "1");
}

TEST_F(LobbyFriendsTest, TheListShowsPublicTablesWaitingOrPlayingOncePerSecond) {
  options.bots = true;
  options.maxBotTables = options.maxBotTablesPerAddress = 1000;
  lobby = std::make_unique<CLobby>(options, out);
  // Table 1: a player with three computer players, not ready: full and
  // waiting, so not listed. Table 2: one a private table. Then 60 playing.
  greeted(1);
  say(1, R"({"opt":"add"})");
  greeted(2);
  say(2, kOpen);
  for (int c = 3; c < 63; ++c) {
    lobby->connect(c, now, "10.0.2.1");
    say(c, R"({"opt":"add"})");
    say(c, ready(c, 0));
  }
  greeted(99);
  say(99, R"({"opt":"tables"})");
  rapidjson::Document doc;
  doc.Parse(out.to(99).back().c_str());
  ASSERT_TRUE(doc.IsObject() && doc["list"].IsArray());
  const auto& list = doc["list"];
  ASSERT_EQ(list.Size(), unsigned(protocol::kMaxListedTables));
  EXPECT_STREQ(list[0]["desk"].GetString(), "3");
  EXPECT_STREQ(list[0]["playing"].GetString(), "1");
  EXPECT_STREQ(list[0]["seats"][0]["name"].GetString(), "player3");
  EXPECT_STREQ(list[0]["seats"][0]["bot"].GetString(), "");
  EXPECT_STREQ(list[0]["seats"][1]["bot"].GetString(), "easy");
  EXPECT_STREQ(list[49]["desk"].GetString(), "52");
  // Once a second.
  say(99, R"({"opt":"tables"})");
  EXPECT_EQ(out.to(99).back(), protocol::formatRefused("tables", "often"));
  now += 1s;
  out.clear();
  say(99, R"({"opt":"tables"})");
  EXPECT_EQ(out.to(99).back().rfind(R"({"opt":"tables","list":[{)", 0), 0u);
}

TEST_F(LobbyFriendsTest, PhrasesReachTheGreetedAtTheTableOnceEveryThreeSeconds) {
  greeted(1);
  const std::string code = opened(1);
  greeted(2);
  say(2, joinCode(code));
  greeted(3);
  say(3, R"({"opt":"add"})");
  out.clear();
  say(2, phrase(1, 1, 7));
  EXPECT_EQ(out.to(1), std::vector<std::string>{protocol::formatSay(1, 7)});
  EXPECT_EQ(out.to(2), std::vector<std::string>{protocol::formatSay(1, 7)});
  EXPECT_TRUE(out.to(3).empty());
  now += 2999ms;
  say(2, phrase(1, 1, 7));
  EXPECT_EQ(out.to(2).back(), protocol::formatRefused("say", "often"));
  now += 1ms;
  say(2, phrase(1, 1, 11));
  EXPECT_EQ(out.to(1).back(), protocol::formatSay(1, 11));
}

// A private table's computer players take a place among the tables with
// computer players of the host's address, and give it back with the last.
TEST_F(LobbyFriendsTest, TheHostsComputerPlayersCountAgainstTheLimits) {
  options.maxBotTablesPerAddress = 1;
  lobby = std::make_unique<CLobby>(options, out);
  greeted(1);
  opened(1);
  greeted(2);
  opened(2);
  say(1, bot(1, 0, 1));
  say(1, bot(1, 0, 2));
  EXPECT_EQ(last(1, "table")->str("bots"), ",hard,hard,");
  say(2, bot(2, 0, 1));
  EXPECT_EQ(out.to(2).back(), protocol::formatRefused("host", "bots"));
  EXPECT_FALSE(lobby->table(2)->seat(1).occupied);
  say(1, unbot(1, 0, 1));
  say(2, bot(2, 0, 1));
  EXPECT_EQ(out.to(2).back(), protocol::formatRefused("host", "bots"));
  say(1, unbot(1, 0, 2));
  say(2, bot(2, 0, 1));
  EXPECT_EQ(last(2, "table")->str("bots"), ",hard,,");
}
