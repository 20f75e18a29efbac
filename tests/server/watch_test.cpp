// Watchers without sockets: what a watcher is sent and refused, the limits,
// a table closing under its watchers, a watcher taking a seat, and the
// showcase tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/server_messages.h"
#include "recording_sink.h"
#include "server/lobby.h"
#include "server_messages.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

const std::string kHello = R"({"opt":"hello","ext":1})";

std::string watchDesk(int desk) {
  return R"({"opt":"watch","desk":)" + std::to_string(desk) + "}";
}

class WatchTest : public ::testing::Test {
 protected:
  CRecordingSink out;
  stLobbyOptions options;
  std::unique_ptr<CLobby> lobby;
  TimePoint now{};

  WatchTest() {
    options.bots = true;
    options.seed = 17;
    options.table.botDelay = 0s;
    options.table.botLevel = BotLevel::kEasy;
    options.showcaseLevel = BotLevel::kEasy;
  }
  void make() { lobby = std::make_unique<CLobby>(options, out); }
  void say(int c, const std::string& text) { ASSERT_TRUE(lobby->receive(c, text, now)) << text; }
  // A connection that said hello.
  void greeted(int c) {
    lobby->connect(c, now);
    say(c, kHello);
  }
  // Player `c` at a table of its own with three computer players, ready:
  // the game runs.
  void playerAtBotTable(int c) {
    lobby->connect(c, now);
    say(c, R"({"opt":"add"})");
    const stSeen add = readMessage(out.to(c).front());
    say(c, R"({"opt":"change","type":"ready","desk":)" + add.str("desk") + R"(,"site":)" +
               add.str("site") + "}");
  }
  // Runs the clock a second at a time until `done`, at most ten minutes.
  template <typename Done>
  bool runUntil(Done done) {
    for (int step = 0; step < 600 && !done(); ++step) {
      now += 1s;
      lobby->advance(now);
    }
    return done();
  }
  std::vector<stSeen> seenBy(int c) const {
    std::vector<stSeen> seen;
    for (const std::string& text : out.to(c)) seen.push_back(readMessage(text));
    return seen;
  }
};

// Every way a watch request can fail, each refused with its reason and
// changing nothing: no watcher is counted and nothing else is sent.
TEST_F(WatchTest, BadWatchRequestsAreRefusedWithTheirReason) {
  options.maxWatchersPerTable = 2;
  options.maxWatchers = 3;
  make();
  playerAtBotTable(1);  // table 1
  playerAtBotTable(2);  // table 2
  for (int c = 10; c <= 12; ++c) greeted(c);
  say(10, watchDesk(1));
  say(11, watchDesk(1));  // table 1 is at its limit
  say(12, watchDesk(2));  // the server is at its limit
  lobby->connect(20, now);
  say(20, kHello);
  lobby->connect(21, now);  // never said hello
  ASSERT_EQ(lobby->watchers(), 3);
  struct stCase {
    int connection;
    std::string request;
    std::string why;  // empty: nothing at all is sent
  } cases[] = {
      {20, watchDesk(9), "unknown"},
      {20, R"({"opt":"watch"})", "range"},
      {20, R"({"opt":"watch","code":"K7M2QX"})", "code"},
      {20, watchDesk(1), "full"},
      {1, watchDesk(2), ""},  // a player who never said hello is not answered
      {21, watchDesk(2), ""},
      {10, watchDesk(2), "seated"},  // already watching
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.request);
    out.clear();
    say(c.connection, c.request);
    if (c.why.empty()) {
      EXPECT_TRUE(out.sent.empty());
    } else {
      ASSERT_EQ(out.sent.size(), 1u);
      EXPECT_EQ(out.to(c.connection),
                std::vector<std::string>{protocol::formatRefused("watch", c.why)});
    }
    EXPECT_EQ(lobby->watchers(), 3);
    EXPECT_EQ(lobby->watching(20), -1);
  }
  // With room at table 2 but none on the server.
  lobby->connect(13, now);
  say(13, kHello);
  out.clear();
  say(13, watchDesk(2));
  EXPECT_EQ(out.to(13), std::vector<std::string>{protocol::formatRefused("watch", "watchers")});
  // One watcher leaving makes room again.
  lobby->disconnect(12, now);
  out.clear();
  say(13, watchDesk(2));
  EXPECT_EQ(lobby->watching(13), 2);
}

// A watcher joining mid-game is told the game as it stands, without a hand,
// then gets what the seats get alike and never a hand.
TEST_F(WatchTest, AWatcherMidGameGetsTheGameWithoutAHandAndThenEveryEvent) {
  make();
  playerAtBotTable(1);
  const CTable* table = lobby->table(1);
  ASSERT_TRUE(table && table->playing());
  greeted(5);
  out.clear();
  say(5, watchDesk(1));
  const std::vector<stSeen> first = seenBy(5);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0].opt, "watch");
  EXPECT_EQ(first[0].str("desk"), "1");
  EXPECT_EQ(first[1].opt, "change");
  EXPECT_EQ(first[2].opt, "table");
  EXPECT_EQ(first[2].str("watchers"), "1");
  EXPECT_EQ(first[2].str("bots"), ",easy,easy,easy");
  ASSERT_EQ(first[3].opt, "resume");
  EXPECT_EQ(first[3].str("cards"), "");
  EXPECT_EQ(first[3].str("counts"), "27,27,27,27");
  EXPECT_EQ(first[3].num("now"), table->turn());
  // The player, greeted or not, is told of the watcher only when greeted:
  // player 1 never said hello.
  EXPECT_TRUE(out.to(1).empty());

  // The rest of the game and the whole next one: what the seat's player is
  // sent of the common stream, the watcher is sent too, in the same order.
  out.clear();
  ASSERT_TRUE(runUntil([&] { return table->gamesPlayed() == 1 && !table->playing(); }));
  say(1, R"({"opt":"change","type":"ready","desk":1,"site":0})");
  ASSERT_TRUE(runUntil([&] { return table->gamesPlayed() == 2 && !table->playing(); }));
  std::vector<std::string> common;
  for (const std::string& text : out.to(1)) {
    const std::string opt = readMessage(text).opt;
    if (opt != "start") common.push_back(text);
  }
  std::vector<std::string> watched;
  int starts = 0;
  int records = 0;
  for (const std::string& text : out.to(5)) {
    const stSeen m = readMessage(text);
    // The greeted watcher alone gets each game's record, after "over".
    if (m.opt == "record") {
      ++records;
      ASSERT_FALSE(watched.empty());
      EXPECT_EQ(readMessage(watched.back()).opt, "over");
      continue;
    }
    if (m.opt == "start") {
      ++starts;
      EXPECT_EQ(m.str("cards"), "");
      EXPECT_EQ(m.str("counts"), "27,27,27,27");
      continue;
    }
    EXPECT_NE(m.opt, "add");
    EXPECT_NE(m.opt, "resume");
    // The table's facts (the match after each game) reach greeted ends only.
    if (m.opt == "table") continue;
    watched.push_back(text);
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(records, 2);
  EXPECT_EQ(watched, common);
}

// The last human leaving closes the table: each watcher gets one "timeout",
// watches nothing any more and may watch again; whether the game ends with
// "run" or goes on with a computer player in the seat.
TEST_F(WatchTest, TheLastPlayerLeavingSendsEachWatcherOneTimeout) {
  for (const bool handOver : {false, true}) {
    SCOPED_TRACE(handOver);
    options.table.handOverSeats = handOver;
    make();
    playerAtBotTable(1);
    for (int c = 5; c <= 7; ++c) {
      greeted(c);
      say(c, watchDesk(1));
    }
    ASSERT_EQ(lobby->watchers(), 3);
    out.clear();
    say(1, R"({"opt":"change","type":"leave","desk":1,"site":0})");
    EXPECT_EQ(lobby->table(1), nullptr);
    EXPECT_EQ(lobby->watchers(), 0);
    for (int c = 5; c <= 7; ++c) {
      SCOPED_TRACE(c);
      const std::vector<std::string> sent = out.to(c);
      EXPECT_EQ(std::count(sent.begin(), sent.end(), protocol::formatTimeout()), 1);
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(sent.back(), protocol::formatTimeout());
      EXPECT_EQ(lobby->watching(c), -1);
    }
    // Nothing more comes to them as time goes by.
    out.clear();
    runUntil([] { return false; });
    EXPECT_TRUE(out.sent.empty());
    playerAtBotTable(2);
    say(5, watchDesk(1));
    EXPECT_EQ(lobby->watching(5), 1);
  }
}

// A watcher's play, pass and ready are refused "watching" and change
// nothing at the table; its quick join is refused "seated".
TEST_F(WatchTest, AWatchersPlaysAndReadiesAreRefused) {
  make();
  playerAtBotTable(1);
  const CTable* table = lobby->table(1);
  greeted(5);
  say(5, watchDesk(1));
  const int turn = table->turn();
  const cards::CardList hand = table->hand(turn);
  const std::string card = std::to_string(hand.front());
  struct stCase {
    std::string request, what, why;
  } cases[] = {
      {R"({"opt":"game","desk":1,"site":)" + std::to_string(turn) + R"(,"cards":")" + card +
           R"(,"})",
       "game", "watching"},
      {R"({"opt":"game","desk":1,"site":)" + std::to_string(turn) + R"(,"cards":""})", "game",
       "watching"},
      {R"({"opt":"game","desk":1,"site":-1,"cards":""})", "game", "watching"},
      {R"({"opt":"change","type":"ready","desk":1,"site":0})", "change", "watching"},
      {R"({"opt":"add"})", "add", "seated"},
      {R"({"opt":"sit","desk":1,"site":-1,"to":1})", "sit", "playing"},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.request);
    out.clear();
    say(5, c.request);
    EXPECT_EQ(out.sent.size(), 1u);
    EXPECT_EQ(out.to(5), std::vector<std::string>{protocol::formatRefused(c.what, c.why)});
    EXPECT_EQ(table->turn(), turn);
    EXPECT_EQ(table->hand(turn), hand);
    EXPECT_EQ(lobby->watching(5), 1);
    EXPECT_FALSE(lobby->seated(5));
  }
}

// Between games a watcher takes a free seat: "add" for it, and the table's
// "change" and "table" with one watcher fewer; a taken seat or a seat out
// of range is refused.
TEST_F(WatchTest, AWatcherTakesAFreeSeatBetweenGames) {
  options.bots = false;
  make();
  for (int c = 1; c <= 2; ++c) {
    greeted(c);
    say(c, R"({"opt":"add"})");
  }
  greeted(5);
  say(5, watchDesk(1));
  struct stCase {
    int to;
    std::string why;
  } refusals[] = {{1, "taken"}, {4, "range"}, {-1, "range"}};
  for (const stCase& c : refusals) {
    SCOPED_TRACE(c.to);
    out.clear();
    say(5, R"({"opt":"sit","desk":1,"site":-1,"to":)" + std::to_string(c.to) + "}");
    EXPECT_EQ(out.sent.size(), 1u);
    EXPECT_EQ(out.to(5), std::vector<std::string>{protocol::formatRefused("sit", c.why)});
  }
  out.clear();
  say(5, R"({"opt":"sit","desk":1,"site":-1,"to":3})");
  const std::vector<stSeen> seen = seenBy(5);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].opt, "add");
  EXPECT_EQ(seen[0].str("site"), "3");
  EXPECT_EQ(seen[1].opt, "change");
  EXPECT_EQ(seen[1].info[3].first, seen[0].str("name"));
  EXPECT_EQ(seen[2].opt, "table");
  EXPECT_EQ(seen[2].str("watchers"), "0");
  EXPECT_EQ(readMessage(out.to(1).back()).str("watchers"), "0");
  EXPECT_TRUE(lobby->seated(5));
  EXPECT_EQ(lobby->watching(5), -1);
  EXPECT_EQ(lobby->watchers(), 0);
}

// A crowd arriving at once: each newcomer is told the table with itself
// counted, the players every new count, and the watchers already there the
// final count once, a second later, instead of one "table" per arrival.
TEST_F(WatchTest, WatchersArrivingTogetherTellTheOthersTheirCountOnceASecond) {
  options.bots = false;
  make();
  greeted(1);
  say(1, R"({"opt":"add"})");  // a table waiting, with no deadline of its own soon
  auto tablesTo = [&](int c) {
    std::vector<std::string> counts;
    for (const stSeen& m : seenBy(c))
      if (m.opt == "table") counts.push_back(m.str("watchers"));
    return counts;
  };
  const int first = 10, last = 25;  // as many as a table admits
  for (int c = first; c <= last; ++c) {
    greeted(c);
    say(c, watchDesk(1));
    ASSERT_FALSE(tablesTo(c).empty()) << c;
    EXPECT_EQ(tablesTo(c).back(), std::to_string(c - first + 1)) << c;
  }
  EXPECT_EQ(tablesTo(1).back(), "16");
  EXPECT_EQ(tablesTo(first), std::vector<std::string>{"1"});
  now += 1s;
  lobby->advance(now);
  EXPECT_EQ(tablesTo(first), (std::vector<std::string>{"1", "16"}));
  EXPECT_EQ(tablesTo(last), std::vector<std::string>{"16"});
  for (int c = first; c <= last; ++c) EXPECT_EQ(tablesTo(c).back(), "16") << c;
}

// A player who never said hello gets exactly what it would without any
// watcher, game after game.
TEST_F(WatchTest, WatchersChangeNothingAnUngreetedPlayerIsSent) {
  std::vector<std::string> streams[2];
  for (const bool watched : {false, true}) {
    SCOPED_TRACE(watched);
    out.clear();
    now = {};
    make();
    playerAtBotTable(1);
    if (watched) {
      for (int c = 5; c <= 6; ++c) {
        greeted(c);
        say(c, watchDesk(1));
      }
    }
    const CTable* table = lobby->table(1);
    ASSERT_TRUE(runUntil([&] { return !table->playing(); }));
    if (watched) say(5, R"({"opt":"unwatch"})");
    streams[watched] = out.to(1);
  }
  // The seat's token is new each time; everything after it is the same.
  ASSERT_GT(streams[0].size(), 100u);
  ASSERT_EQ(streams[1].size(), streams[0].size());
  EXPECT_EQ(readMessage(streams[0].front()).opt, "add");
  for (std::size_t i = 1; i < streams[0].size(); ++i) EXPECT_EQ(streams[1][i], streams[0][i]);
}

// A showcase table is four computer players that play game after game with
// a pause between, and stays open with nobody watching.
TEST_F(WatchTest, AShowcaseTablePlaysGameAfterGame) {
  options.showcases = 2;
  options.showcasePause = 3s;
  make();
  lobby->openShowcases(now);
  lobby->openShowcases(now);  // already open: no more
  ASSERT_EQ(lobby->tables(), 2);
  const CTable* table = lobby->table(1);
  ASSERT_TRUE(table && table->playing() && table->showcase());
  // Without a computer player's delay a game ends within the second it
  // began: the first at 1 s, and each next one is dealt 3 s after the last
  // one's end.
  ASSERT_TRUE(runUntil([&] { return table->gamesPlayed() >= 3; }));
  EXPECT_EQ(now - TimePoint{}, 7s);
  EXPECT_EQ(lobby->table(2)->gamesPlayed(), 3);
  EXPECT_EQ(lobby->tables(), 2);
  // A quick join finds no seat there.
  lobby->connect(1, now);
  say(1, R"({"opt":"add"})");
  EXPECT_EQ(readMessage(out.to(1).front()).str("desk"), "3");
}

}  // namespace

namespace {

// A private table is watched by its code alone, and only once its host
// admits watchers; its number is no way in, and a wrong code is a guess.
TEST_F(WatchTest, APrivateTableAdmitsWatchersOnlyWhenItsHostAllows) {
  options.bots = false;
  make();
  greeted(1);
  say(1, R"({"opt":"open"})");
  std::string code;
  for (const std::string& text : out.to(1))
    if (readMessage(text).opt == "table") code = readMessage(text).str("code");
  ASSERT_EQ(code.size(), 6u);
  greeted(5);
  struct stCase {
    std::string request, why;
  } refusals[] = {
      {R"({"opt":"watch","code":")" + code + R"("})", "private"},
      {watchDesk(1), "unknown"},
      {R"({"opt":"watch","code":"22222Z"})", "code"},
  };
  for (const stCase& c : refusals) {
    SCOPED_TRACE(c.request);
    out.clear();
    say(5, c.request);
    EXPECT_EQ(out.to(5), std::vector<std::string>{protocol::formatRefused("watch", c.why)});
    EXPECT_EQ(lobby->watching(5), -1);
    EXPECT_TRUE(out.to(1).empty());
  }
  say(1, R"({"opt":"host","desk":1,"site":0,"do":"watchers","on":1})");
  out.clear();
  // Read as the client types it: lower case, a hyphen.
  std::string typed = code.substr(0, 3) + "-" + code.substr(3);
  for (char& ch : typed) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  say(5, R"({"opt":"watch","code":")" + typed + R"("})");
  EXPECT_EQ(lobby->watching(5), 1);
  const std::vector<stSeen> seen = seenBy(5);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].opt, "watch");
  EXPECT_EQ(seen[2].opt, "table");
  EXPECT_EQ(seen[2].str("private"), "1");
  EXPECT_EQ(seen[2].str("watchers"), "1");
  // The host hears of its watcher.
  EXPECT_EQ(readMessage(out.to(1).back()).str("watchers"), "1");
}

}  // namespace
