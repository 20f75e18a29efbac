// Command-line options.
#include "server/options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "server/lobby.h"

using namespace server;
using game::BotLevel;
using game::kDefaultPlayouts;

namespace {

// argv[0] is put in front as the program name. `args` is taken by value, so the insert leaves the
// caller's list unchanged.
OptionsResult parse(std::vector<const char*> args, stServerOptions& o, std::string& msg) {
  args.insert(args.begin(), "quartet-server");
  return parseServerOptions(int(args.size()), args.data(), o, msg);
}

}  // namespace

// The first parse checks the defaults, where seed and botWorkers stay unset. The second mixes the
// "--opt value" and "--opt=value" forms and checks that each value lands in its field.
TEST(ServerOptions, DefaultsAndValues) {
  stServerOptions o;
  std::string msg;
  ASSERT_EQ(parse({}, o, msg), OptionsResult::kRun);
  EXPECT_EQ(o.host, "127.0.0.1");
  EXPECT_EQ(o.port, 9999);
  EXPECT_FALSE(o.bots);
  EXPECT_FALSE(o.seed);
  EXPECT_EQ(o.turnTimeout, 35);
  EXPECT_EQ(o.botLevel, BotLevel::kHard);
  EXPECT_EQ(o.botPlayouts, kDefaultPlayouts);
  EXPECT_FALSE(o.botWorkers);  // one per core

  ASSERT_EQ(parse({"--bots", "--port", "0", "--seed=42", "--turn-timeout", "1.5", "--host", "::1",
                   "--ready-timeout=9", "--bot-delay", "0", "--quiet", "--bot-level", "easy",
                   "--bot-playouts=50", "--bot-workers", "3"},
                  o, msg),
            OptionsResult::kRun)
      << msg;
  EXPECT_TRUE(o.bots);
  EXPECT_EQ(o.port, 0);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.turnTimeout, 1.5);
  EXPECT_EQ(o.readyTimeout, 9);
  EXPECT_EQ(o.botDelay, 0);
  EXPECT_EQ(o.host, "::1");
  EXPECT_TRUE(o.quiet);
  EXPECT_EQ(o.botLevel, BotLevel::kEasy);
  EXPECT_EQ(o.botPlayouts, 50);
  EXPECT_EQ(o.botWorkers, 3u);
  // `o` is reused from the parse above, and only the bot level is checked.
  ASSERT_EQ(parse({"--bot-level", "expert"}, o, msg), OptionsResult::kRun) << msg;
  EXPECT_EQ(o.botLevel, BotLevel::kExpert);
}

// Without --bots the ready timeout is 120. With --bots it is off unless given. "off" switches it
// off, and the last value given wins whichever order the flags come in.
TEST(ServerOptions, TheReadyTimeoutIsOffWithBotsUnlessAsked) {
  struct stCase {
    std::vector<const char*> args;
    std::optional<double> expected;
  };
  const std::vector<stCase> cases = {
      {{}, 120},
      {{"--bots"}, std::nullopt},
      {{"--bots", "--ready-timeout", "30"}, 30},
      {{"--ready-timeout=30", "--bots"}, 30},
      {{"--ready-timeout", "off"}, std::nullopt},
      {{"--bots", "--ready-timeout", "off"}, std::nullopt},
      {{"--ready-timeout", "off", "--ready-timeout", "9"}, 9},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    stServerOptions o;
    std::string msg;
    ASSERT_EQ(parse(c.args, o, msg), OptionsResult::kRun) << msg;
    EXPECT_EQ(effectiveReadyTimeout(o), c.expected);
  }
  EXPECT_NE(serverUsage("quartet-server").find("off with --bots"), std::string::npos);
}

// The first parse checks the default per-client limits. The second sets each of them, with
// fractions allowed for timeouts and table requests and 0 allowed for missed turns.
TEST(ServerOptions, LimitsOnWhatOneClientMayCost) {
  stServerOptions o;
  std::string msg;
  ASSERT_EQ(parse({}, o, msg), OptionsResult::kRun);
  EXPECT_EQ(o.firstFrameTimeout, 10);
  EXPECT_EQ(o.frameTimeout, 10);
  EXPECT_EQ(o.idleTimeout, 60);
  EXPECT_EQ(o.unreadTimeout, 30);
  EXPECT_EQ(o.maxPerAddress, 16u);
  EXPECT_EQ(o.outputBudgetMiB, 64u);
  EXPECT_EQ(o.tableRequests, 2);
  EXPECT_EQ(o.maxBotTables, 1024u);
  EXPECT_EQ(o.maxBotTablesPerAddress, 4u);
  EXPECT_EQ(o.missedTurns, 2);
  EXPECT_EQ(o.onDrop, OnDrop::kBot);
  EXPECT_EQ(o.rejoinGrace, 120);
  EXPECT_EQ(o.rejoinWait, 60);
  ASSERT_EQ(parse({"--first-frame-timeout",
                   "0.5",
                   "--frame-timeout=2",
                   "--idle-timeout",
                   "30",
                   "--unread-timeout",
                   "4",
                   "--max-per-address",
                   "1000",
                   "--output-budget=8",
                   "--table-requests",
                   "0.5",
                   "--max-bot-tables",
                   "7",
                   "--max-bot-tables-per-address=3",
                   "--missed-turns",
                   "0",
                   "--on-drop",
                   "run",
                   "--rejoin-grace=30",
                   "--rejoin-wait",
                   "5"},
                  o, msg),
            OptionsResult::kRun)
      << msg;
  EXPECT_EQ(o.firstFrameTimeout, 0.5);
  EXPECT_EQ(o.frameTimeout, 2);
  EXPECT_EQ(o.idleTimeout, 30);
  EXPECT_EQ(o.unreadTimeout, 4);
  EXPECT_EQ(o.maxPerAddress, 1000u);
  EXPECT_EQ(o.outputBudgetMiB, 8u);
  EXPECT_EQ(o.tableRequests, 0.5);
  EXPECT_EQ(o.maxBotTables, 7u);
  EXPECT_EQ(o.maxBotTablesPerAddress, 3u);
  EXPECT_EQ(o.missedTurns, 0);
  EXPECT_EQ(o.onDrop, OnDrop::kRun);
  EXPECT_EQ(o.rejoinGrace, 30);
  EXPECT_EQ(o.rejoinWait, 5);

  // Each of these is refused for one reason: zero, a negative value, no value, a non-number, a
  // fraction where a whole MiB count is needed, or an unknown --on-drop choice.
  const std::vector<std::vector<const char*>> bad = {
      {"--first-frame-timeout", "0"},
      {"--frame-timeout", "-1"},
      {"--idle-timeout"},
      {"--unread-timeout", "x"},
      {"--max-per-address", "0"},
      {"--output-budget", "1.5"},
      {"--table-requests", "0"},
      {"--max-bot-tables", "0"},
      {"--max-bot-tables-per-address", "-1"},
      {"--missed-turns", "-1"},
      {"--on-drop", "stay"},
      {"--rejoin-grace", "0"},
      {"--rejoin-wait", "x"},
  };
  // `o` and `msg` carry over between cases, so only the result and that the message names the
  // option are checked.
  for (const auto& c : bad) {
    SCOPED_TRACE(c[0]);
    EXPECT_EQ(parse(c, o, msg), OptionsResult::kError);
    EXPECT_NE(msg.find(c[0]), std::string::npos) << msg;
  }
  const std::string usage = serverUsage("quartet-server");
  for (const char* name :
       {"--first-frame-timeout", "--frame-timeout", "--idle-timeout", "--unread-timeout",
        "--max-per-address", "--output-budget", "--table-requests", "--max-bot-tables",
        "--max-bot-tables-per-address", "--on-drop", "--rejoin-grace"})
    EXPECT_NE(usage.find(name), std::string::npos) << name;
}

// Refused here are a port outside 0..65535 or with trailing letters, "nan", "Off" in the wrong
// case, a value given to --bots, an unknown option, a stray word, an empty host, an unknown level,
// and zero or 257 workers.
TEST(ServerOptions, RefusesBadInput) {
  const std::vector<std::vector<const char*>> cases = {
      {"--port"},
      {"--port", "65536"},
      {"--port", "-1"},
      {"--port", "9x"},
      {"--seed", "abc"},
      {"--turn-timeout", "0"},
      {"--turn-timeout", "nan"},
      {"--ready-timeout", "-3"},
      {"--ready-timeout", "Off"},
      {"--bots=1"},
      {"--colour"},
      {"stray"},
      {"--host", ""},
      {"--bot-level", "master"},
      {"--bot-level"},
      {"--bot-playouts", "0"},
      {"--bot-workers", "0"},
      {"--bot-workers", "257"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    stServerOptions o;
    std::string msg;
    EXPECT_EQ(parse(c, o, msg), OptionsResult::kError);
    EXPECT_FALSE(msg.empty());
  }
  stServerOptions o;
  std::string msg;
  // --help coming after valid options still returns kHelp.
  EXPECT_EQ(parse({"--port", "1", "--help"}, o, msg), OptionsResult::kHelp);
  EXPECT_NE(serverUsage("quartet-server").find("--turn-timeout"), std::string::npos);
}

TEST(ServerOptions, MetricsAddressAndDrainTimeOut) {
  {
    stServerOptions o;
    std::string msg;
    ASSERT_EQ(parse({}, o, msg), OptionsResult::kRun);
    EXPECT_FALSE(o.metricsPort);
    EXPECT_EQ(o.drainTimeout, 600);
  }
  struct stCase {
    const char* text;
    const char* host;
    std::uint16_t port;
  };
  for (const stCase& c :
       {stCase{"9100", "127.0.0.1", 9100}, stCase{"0.0.0.0:9100", "0.0.0.0", 9100},
        stCase{"[::1]:0", "::1", 0}, stCase{"127.0.0.2:91", "127.0.0.2", 91}}) {
    SCOPED_TRACE(c.text);
    stServerOptions o;
    std::string msg;
    ASSERT_EQ(parse({"--metrics", c.text, "--drain-timeout", "30"}, o, msg), OptionsResult::kRun)
        << msg;
    EXPECT_EQ(o.metricsHost, c.host);
    EXPECT_EQ(o.metricsPort, c.port);
    EXPECT_EQ(o.drainTimeout, 30);
  }
  // An empty value, a missing host, a missing port, trailing letters and a port over 65535 are all
  // refused.
  for (const char* bad : {"", ":9100", "host:", "9100x", "1.2.3.4:70000"}) {
    SCOPED_TRACE(bad);
    stServerOptions o;
    std::string msg;
    EXPECT_EQ(parse({"--metrics", bad}, o, msg), OptionsResult::kError);
  }
  stServerOptions o;
  std::string msg;
  EXPECT_EQ(parse({"--drain-timeout", "0"}, o, msg), OptionsResult::kError);
}

// The help text, and the manual page made from it, take each default from
// the options themselves.
TEST(ServerOptions, TheHelpShowsTheDefaultsInForce) {
  const stServerOptions o;
  const std::string usage = serverUsage("quartet-server");
  // Each entry is built from a default-constructed stServerOptions, so the help must show whatever
  // defaults are in force.
  const std::string shown[] = {
      "--port N=" + std::to_string(o.port),
      "--host ADDR=" + o.host,
      "--bot-level L=" + std::string(game::botLevelName(o.botLevel)),
      "--bot-playouts N=" + std::to_string(o.botPlayouts),
      "--bot-workers N=one per core",
      "--ready-timeout S=" + std::to_string(int(kDefaultReadyTimeout)),
      "--turn-timeout S=35",
      "--bot-delay S=0.5",
      "--max-clients N=" + std::to_string(o.maxClients),
  };
  for (const std::string& s : shown) EXPECT_NE(usage.find(s), std::string::npos) << s;
  EXPECT_EQ(o.port, protocol::kServerPort);
}

// A table or a lobby built with its defaults runs as the server runs it with
// no options given.
TEST(ServerOptions, TablesAndTheLobbyTakeTheServersDefaults) {
  // seconds turns a count of seconds into Duration; duration_cast truncates any part finer than
  // Duration's tick.
  stServerOptions o;
  std::string msg;
  ASSERT_EQ(parse({}, o, msg), OptionsResult::kRun);
  const auto seconds = [](double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
  };
  // A default stLobbyOptions must match the parsed defaults field by field. The ready timeout is
  // compared with its effective value, which is set because --bots is not given.
  const stLobbyOptions lobby;
  EXPECT_EQ(lobby.bots, o.bots);
  EXPECT_EQ(lobby.maxBotTablesPerAddress, o.maxBotTablesPerAddress);
  EXPECT_EQ(lobby.maxBotTables, o.maxBotTables);
  EXPECT_EQ(lobby.rejoinWait, seconds(o.rejoinWait));
  const stTableOptions& table = lobby.table;
  EXPECT_EQ(table.turnTimeout, seconds(o.turnTimeout));
  ASSERT_TRUE(effectiveReadyTimeout(o));
  EXPECT_EQ(table.readyTimeout, seconds(*effectiveReadyTimeout(o)));
  EXPECT_EQ(table.lastReadyTimeout, seconds(o.lastReadyTimeout));
  EXPECT_EQ(table.botDelay, seconds(o.botDelay));
  EXPECT_EQ(table.botLevel, o.botLevel);
  EXPECT_EQ(table.botPlayouts, o.botPlayouts);
  EXPECT_EQ(table.missedTurnsToBot, o.missedTurns);
  EXPECT_EQ(table.missedTurnTimeout, seconds(o.missedTurnTimeout));
  EXPECT_EQ(table.handOverSeats, o.onDrop == OnDrop::kBot);
  EXPECT_EQ(table.rejoinGrace, seconds(o.rejoinGrace));
}

// By default there are 16 watchers per table and 1024 in all, and no showcase tables. Zero,
// negative, non-numeric or unknown values are refused, and the message must name the option.
TEST(ServerOptions, WatchersAndShowcaseTables) {
  stServerOptions o;
  std::string msg;
  ASSERT_EQ(parse({}, o, msg), OptionsResult::kRun);
  EXPECT_EQ(o.maxWatchersPerTable, 16);
  EXPECT_EQ(o.maxWatchers, 1024);
  EXPECT_EQ(o.showcases, 0);
  EXPECT_FALSE(o.showcaseLevel);
  ASSERT_EQ(parse({"--max-watchers-per-table", "1000", "--max-watchers=5000", "--showcase", "3",
                   "--showcase-level", "expert", "--showcase-pause", "0.5"},
                  o, msg),
            OptionsResult::kRun)
      << msg;
  EXPECT_EQ(o.maxWatchersPerTable, 1000);
  EXPECT_EQ(o.maxWatchers, 5000);
  EXPECT_EQ(o.showcases, 3);
  EXPECT_EQ(o.showcaseLevel, game::BotLevel::kExpert);
  EXPECT_EQ(o.showcasePause, 0.5);
  const std::vector<std::vector<const char*>> bad = {
      {"--max-watchers-per-table", "0"}, {"--max-watchers", "x"},   {"--showcase", "-1"},
      {"--showcase-level", "master"},    {"--showcase-pause", "0"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c[0]);
    EXPECT_EQ(parse(c, o, msg), OptionsResult::kError);
    EXPECT_NE(msg.find(c[0]), std::string::npos) << msg;
  }
}
