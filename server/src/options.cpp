// The command line, each option declared once with its default taken from
// stServerOptions, so the help text and the manual page made from it show
// the defaults in force.
#include "server/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <string_view>

#include "protocol/limits.h"

namespace server {
namespace {

// The largest number of seconds any timing option takes: 1e6 passes, 1000001 does not.
constexpr double kMaxSeconds = 1e6;

// True only when the whole non-empty text is one number of type T. "1.5x" stops before 'x' and
// fails, "70000" is out of range for uint16_t and fails, and from_chars takes no leading '+' or
// spaces.
template <typename T>
bool parseNumber(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// Seconds up to a million; zero only where `allowZero`.
std::string secondsError(const std::string& text, bool allowZero) {
  // Returns the empty string for a valid value, as CLI11 validators expect. isfinite throws out
  // the inf and nan that from_chars reads for a double. With allowZero false, "0" fails and "0.5"
  // passes.
  double v = 0;
  if (parseNumber(text, v) && std::isfinite(v) && v >= 0 && (allowZero || v > 0) &&
      v <= kMaxSeconds)
    return {};
  return "not a number of seconds: " + text;
}

// PORT, ADDR:PORT or [IPV6]:PORT.
bool parseMetricsAddress(std::string_view text, stServerOptions& options) {
  // The last colon splits host from port, so "[::1]:9100" gives host ::1 and port 9100, while
  // "9100" alone keeps 127.0.0.1. ":9100" and "[]:9100" leave an empty host and fail.
  std::string_view host = "127.0.0.1";
  std::string_view port = text;
  if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    // Brackets are stripped only as a pair, so "[::1" stays as written.
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    if (host.empty()) return false;
  }
  std::uint16_t number = 0;
  if (!parseNumber(port, number)) return false;
  // Written only once both parts are good, so a failed parse leaves `options` as it was.
  options.metricsHost = host;
  options.metricsPort = number;
  return true;
}

std::optional<OnDrop> parseOnDrop(std::string_view text) {
  if (text == "run") return OnDrop::kRun;
  // Matching is exact: "Bot" gives nullopt.
  if (text == "bot") return OnDrop::kBot;
  return std::nullopt;
}

// The empty description keeps validator text out of the option's help line.
CLI::Validator seconds(bool allowZero) {
  return {[allowZero](std::string& text) { return secondsError(text, allowZero); }, ""};
}

// A whole number above zero.
CLI::Validator count() {
  return {[](std::string& text) {
            std::uint64_t n = 0;
            // An unsigned parse, so "-3" and "0" both fail while "1" passes.
            return parseNumber(text, n) && n > 0 ? std::string() : "not a count: " + text;
          },
          ""};
}

void declare(CLI::App& app, stServerOptions& o) {
  // Every option's help shows, as its default, the value `o` holds when it is declared. A repeated
  // option keeps its last value: "--port 1 --port 2" gives 2.
  app.option_defaults()->always_capture_default()->multi_option_policy(
      CLI::MultiOptionPolicy::TakeLast);
  const auto anAddress = [](const std::string& v) {
    // Only an empty host is refused at this point.
    return v.empty() ? std::string("needs an address") : std::string();
  };
  app.add_option("--host", o.host, "address to listen on")->type_name("ADDR")->check(anAddress);
  app.add_option("--port", o.port, "port to listen on; 0 picks a free one")->type_name("N");
  // disable_flag_override refuses forms such as --bots=false.
  app.add_flag("--bots", o.bots, "computer players fill the other seats of a table a player joins")
      ->disable_flag_override();
  app.add_option("--seed", o.seed, "repeatable deals")->type_name("N");
  app.add_option("--turn-timeout", o.turnTimeout, "seconds before a turn is played for the seat")
      ->type_name("S")
      ->check(seconds(false));
  // Runs only when --ready-timeout is given. "off" sets the flag and empties the value; anything
  // else has passed the check, so the parse into the emplaced value succeeds. Left alone,
  // readyTimeout stays empty and effectiveReadyTimeout picks the value.
  const auto setReadyTimeout = [&o](const std::string& v) {
    o.readyTimeoutOff = v == "off";
    if (o.readyTimeoutOff)
      o.readyTimeout.reset();
    else
      parseNumber(v, o.readyTimeout.emplace());
  };
  // The default shown is kDefaultReadyTimeout, though the field itself stays empty until the
  // option is given.
  app.add_option_function<std::string>(
         "--ready-timeout", setReadyTimeout,
         "seconds a seated player may stay unready before being sent back to the lobby, or "
         "'off' (off with --bots)")
      ->type_name("S")
      ->check([](const std::string& v) { return v == "off" ? "" : secondsError(v, false); })
      ->default_str(CLI::detail::to_string(kDefaultReadyTimeout));
  app.add_option("--bot-delay", o.botDelay, "seconds a computer player waits before it plays")
      ->type_name("S")
      ->check(seconds(true));
  // The check refuses every name parseBotLevel cannot read before this callback runs, so the value
  // dereferenced here is present.
  app.add_option_function<std::string>(
         "--bot-level", [&o](const std::string& v) { o.botLevel = *game::parseBotLevel(v); },
         "computer players: easy, normal, hard or expert")
      ->type_name("L")
      ->check([](const std::string& v) {
        return game::parseBotLevel(v) ? "" : "not easy, normal, hard or expert: " + v;
      })
      ->default_str(game::botLevelName(o.botLevel));
  app.add_option("--bot-playouts", o.botPlayouts,
                 "playouts a hard computer player runs per decision, an expert " +
                     std::to_string(game::kExpertScale) + " times as many")
      ->type_name("N")
      ->check(count());
  // The count check gives its own message first; the range then caps the value at kMaxBotWorkers,
  // with its text kept out of help.
  app.add_option("--bot-workers", o.botWorkers,
                 "threads that search for the computer players' decisions")
      ->type_name("N")
      ->check(count())
      ->check(CLI::Range(std::size_t(1), kMaxBotWorkers).description(""))
      ->default_str("one per core");
  app.add_option("--max-clients", o.maxClients, "connections accepted at once")
      ->type_name("N")
      ->check(count());
  app.add_option("--first-frame-timeout", o.firstFrameTimeout,
                 "seconds a new connection has to send a request")
      ->type_name("S")
      ->check(seconds(false));
  app.add_option("--frame-timeout", o.frameTimeout,
                 "seconds a request may take to arrive once begun")
      ->type_name("S")
      ->check(seconds(false));
  app.add_option("--idle-timeout", o.idleTimeout,
                 "seconds a client may stay silent outside a table")
      ->type_name("S")
      ->check(seconds(false));
  app.add_option("--unread-timeout", o.unreadTimeout,
                 "seconds a client may leave its messages unread")
      ->type_name("S")
      ->check(seconds(false));
  app.add_option("--max-per-address", o.maxPerAddress, "connections from one address at once")
      ->type_name("N")
      ->check(count());
  app.add_option("--output-budget", o.outputBudgetMiB,
                 "messages queued for all clients together, with what their connections and "
                 "unfinished requests hold; when it is spent the client holding the most is "
                 "dropped first")
      ->type_name("MIB")
      ->check(count());
  app.add_option("--table-requests", o.tableRequests,
                 "joins, readies and leaves one client may make a second (opening a private "
                 "table, joining one by its code and moving to another seat among them), and "
                 "seats taken back with a token one address; more wait their turn")
      ->type_name("N")
      ->check(seconds(false));
  app.add_option("--max-bot-tables", o.maxBotTables,
                 "tables with computer players at once, stand-ins for players and the computer "
                 "players a private table's host seats included; a join beyond it is answered "
                 "\"timeout\", a host's computer player is refused, and a seat is not handed over")
      ->type_name("N")
      ->check(count());
  app.add_option("--max-bot-tables-per-address", o.maxBotTablesPerAddress,
                 "tables with computer players one address holds, a private table's counted "
                 "for its host's address")
      ->type_name("N")
      ->check(count());
  app.add_option("--missed-turns", o.missedTurns,
                 "turns a player may leave to run out in one game before a computer player takes "
                 "its seat until it plays or passes again; 0: never")
      ->type_name("N")
      ->check([](const std::string& v) {
        // Zero is allowed here, unlike the counts; a negative number fails.
        int n = 0;
        return parseNumber(v, n) && n >= 0 ? std::string() : "not a number of turns: " + v;
      });
  app.add_option("--missed-turn-timeout", o.missedTurnTimeout,
                 "seconds before a turn is played for a seat that has already let one run out in "
                 "this game, until its player acts again (at most --turn-timeout)")
      ->type_name("S")
      ->check(seconds(false));
  app.add_option("--last-ready-timeout", o.lastReadyTimeout,
                 "seconds the one unready player has once the three others at its table are "
                 "ready (where a ready time-out applies)")
      ->type_name("S")
      ->check(seconds(false));
  app.add_option_function<std::string>(
         "--on-drop", [&o](const std::string& v) { o.onDrop = *parseOnDrop(v); },
         "when a player leaves a running game or loses its connection: 'bot', a computer "
         "player plays the seat on and a player whose connection ended may take it back with "
         "the token of its seat; 'run', the game ends with \"run\" for the others")
      ->type_name("run|bot")
      ->check([](const std::string& v) { return parseOnDrop(v) ? "" : "not run or bot: " + v; })
      ->default_str(o.onDrop == OnDrop::kBot ? "bot" : "run");
  app.add_option("--rejoin-grace", o.rejoinGrace,
                 "with --on-drop bot, seconds a seat is kept for the player whose connection "
                 "ended, to the end of the game at most")
      ->type_name("S")
      ->check(seconds(false));
  app.add_option("--rejoin-wait", o.rejoinWait,
                 "seconds a player let go for staying unready may not sit at that table again")
      ->type_name("S")
      ->check(seconds(false));
  app.add_option("--drain-timeout", o.drainTimeout,
                 "on SIGTERM, seconds that running games may take to finish before the server "
                 "stops; a second SIGTERM or a SIGINT stops it at once")
      ->type_name("S")
      ->check(seconds(false));
  // The callback's result is dropped because the check has already parsed the same text.
  app.add_option_function<std::string>(
         "--metrics", [&o](const std::string& v) { parseMetricsAddress(v, o); },
         "serve Prometheus metrics at http://ADDR:PORT/metrics (off by default; ADDR 127.0.0.1 "
         "unless given)")
      ->type_name("[ADDR:]PORT")
      ->check([](const std::string& v) {
        // Parsed into a throwaway so a rejected value never touches `o`.
        stServerOptions scratch;
        return parseMetricsAddress(v, scratch) ? std::string() : "not [ADDR:]PORT: " + v;
      });
  app.add_option("--max-watchers-per-table", o.maxWatchersPerTable,
                 "watchers one table admits; a watch request beyond it is refused \"full\"")
      ->type_name("N")
      ->check(count());
  app.add_option("--max-watchers", o.maxWatchers,
                 "watchers of all tables together; a watch request beyond it is refused "
                 "\"watchers\"")
      ->type_name("N")
      ->check(count());
  app.add_option("--showcase", o.showcases,
                 "public tables of four computer players kept playing game after game, for "
                 "watching; they count in no limit of an address")
      ->type_name("N")
      ->check([](const std::string& v) {
        // As with --missed-turns, zero passes and negatives fail.
        int n = 0;
        return parseNumber(v, n) && n >= 0 ? std::string() : "not a number of tables: " + v;
      });
  // parseBotLevel's result is stored as it is, not dereferenced. Left unset, showcaseLevel keeps
  // its declared value, and help shows "as --bot-level".
  app.add_option_function<std::string>(
         "--showcase-level",
         [&o](const std::string& v) { o.showcaseLevel = game::parseBotLevel(v); },
         "the showcase tables' computer players: easy, normal, hard or expert")
      ->type_name("L")
      ->check([](const std::string& v) {
        return game::parseBotLevel(v) ? "" : "not easy, normal, hard or expert: " + v;
      })
      ->default_str("as --bot-level");
  app.add_option("--showcase-pause", o.showcasePause, "seconds between a showcase table's games")
      ->type_name("S")
      ->check(seconds(false));
  app.add_flag("--quiet", o.quiet, "no log of connections and games")->disable_flag_override();
  // Kept so --report can name it as a requirement.
  auto* records =
      app.add_option("--records", o.records,
                     "keep every finished game in the SQLite database PATH (created if missing; "
                     "its folder must exist); one that cannot be used is reported and the server "
                     "runs without records")
          ->type_name("PATH");
  // needs() makes CLI11 refuse --report without --records.
  app.add_flag("--report", o.report,
               "print per player the games played, won and lost and the points, in all, "
               "against each computer level and against people, from --records PATH, and exit")
      ->needs(records)
      ->disable_flag_override();
}

// The program's description; `program` names it in the usage line.
constexpr const char* kDescription =
    "Reference table server: four seats a table, two decks, computer players on request.";

}  // namespace

// Precedence runs as follows: "off" first, then a value given, then --bots turning it off, else
// the default. --bots alone gives none; --bots with --ready-timeout 30 gives 30.
std::optional<double> effectiveReadyTimeout(const stServerOptions& options) {
  if (options.readyTimeoutOff) return std::nullopt;
  if (options.readyTimeout) return options.readyTimeout;
  if (options.bots) return std::nullopt;
  return kDefaultReadyTimeout;
}

std::string serverUsage(const char* program) {
  // A fresh stServerOptions, so the help shows the built-in defaults rather than parsed values.
  stServerOptions defaults;
  CLI::App app(kDescription, program);
  declare(app, defaults);
  // help() renders the same declarations the parser uses, so usage and parsing agree.
  return app.help();
}

OptionsResult parseServerOptions(int argc, const char* const* argv, stServerOptions& options,
                                 std::string& message) {
  // With no argv[0], the fixed name stands in the usage line.
  CLI::App app(kDescription, argc > 0 ? argv[0] : "quartet-server");
  // declare binds straight to `options`, so each value given is written into it as CLI11 parses
  // it.
  declare(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return OptionsResult::kHelp;
  } catch (const CLI::ParseError& e) {
    message = e.what();
    return OptionsResult::kError;
  }
  return OptionsResult::kRun;
}

}  // namespace server
