// Command-line options of quartet-server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "game/bot.h"
#include "protocol/limits.h"

namespace server {

// What becomes of the seat of a player who leaves a running game or whose
// connection ends during it.
enum class OnDrop {
  kRun,  // the game ends with "run"
  kBot,  // a computer player plays on; a dropped player may take the seat back
};

struct stServerOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = protocol::kServerPort;  // 0 picks a free port
  bool bots = false;
  std::optional<std::uint64_t> seed;  // random when absent
  double turnTimeout = 35;            // seconds
  // Seconds a seated player may stay unready; absent: the default below, or
  // none with bots, where a lone player has nobody to keep waiting.
  std::optional<double> readyTimeout;
  bool readyTimeoutOff = false;  // --ready-timeout off
  double botDelay = 0.5;         // seconds a computer player waits before it plays
  game::BotLevel botLevel = game::kDefaultBotLevel;
  int botPlayouts = game::kDefaultPlayouts;  // per decision of a hard computer player
  // Threads that make the computer players' decisions; one per core when absent.
  std::optional<std::size_t> botWorkers;
  std::size_t maxClients = 4096;
  bool quiet = false;  // no per-connection and per-game log
  // Seconds that running games may take to finish after SIGTERM.
  double drainTimeout = 600;
  // Where the Prometheus metrics are served over HTTP; no port: off.
  std::string metricsHost = "127.0.0.1";
  std::optional<std::uint16_t> metricsPort;

  // Limits that keep one client from harming the others.
  double firstFrameTimeout = 10;  // seconds from connecting to the first whole request
  double frameTimeout = 10;       // seconds a request may take once its first byte came
  double idleTimeout = 60;        // seconds silent outside a table
  double unreadTimeout = 30;      // seconds messages may wait unread
  std::size_t maxPerAddress = 16;
  std::size_t outputBudgetMiB = 64;        // messages queued for all clients together
  double tableRequests = 2;                // joins, readies and leaves a client may make per second
  std::size_t maxBotTablesPerAddress = 4;  // tables with computer players one address holds
  std::size_t maxBotTables = 1024;         // and all addresses together
  int missedTurns = 2;            // in a game before a computer player takes the seat; 0: never
  double missedTurnTimeout = 10;  // seconds a seat that missed a turn has for the next ones
  OnDrop onDrop = OnDrop::kBot;
  double rejoinGrace = 120;      // seconds a dropped player's seat is kept for its token
  double rejoinWait = 60;        // seconds a player let go for staying unready keeps off that table
  double lastReadyTimeout = 30;  // seconds the last unready seat has once the others are ready
  // The database that keeps every finished game; empty: none.
  std::string records;
  bool report = false;  // print the report on the kept games and exit
  int maxWatchersPerTable = 16;
  int maxWatchers = 1024;  // watchers of all tables together
  // Tables of four computer players kept playing for watching, their level
  // (the server's --bot-level when absent) and the seconds between games.
  int showcases = 0;
  std::optional<game::BotLevel> showcaseLevel;
  double showcasePause = 5;
};

// The defaults, where the options of the lobby and of every table take theirs
// from, so that a table built with its defaults runs as the server runs it.
constexpr stServerOptions serverDefaults() {
  return {};
}

enum class OptionsResult { kRun, kHelp, kError };

// Reads argv[1..]; on Error `message` says what is wrong.
OptionsResult parseServerOptions(int argc, const char* const* argv, stServerOptions& options,
                                 std::string& message);
std::string serverUsage(const char* program);

inline constexpr double kDefaultReadyTimeout = 120;
// More threads than this would only contend for the cores.
inline constexpr std::size_t kMaxBotWorkers = 256;
// The ready time-out in force for these options, or none.
std::optional<double> effectiveReadyTimeout(const stServerOptions& options);

}  // namespace server
