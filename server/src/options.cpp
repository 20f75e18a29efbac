// Option parsing: "--name value" and "--name=value".
#include "server/options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>

namespace server {
namespace {

template <typename T>
bool parseNumber(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool parseSeconds(std::string_view text, double& out, bool allowZero) {
  double v = 0;
  if (!parseNumber(text, v) || !std::isfinite(v) || v < 0 || (!allowZero && v == 0) || v > 1e6)
    return false;
  out = v;
  return true;
}

// The options that bound what one client may cost the others; each returns
// a setter that checks its value, or nothing for another name.
std::function<bool(std::string_view)> parseLimitOption(std::string_view name,
                                                       stServerOptions& options) {
  auto seconds = [](double& target) {
    return [&target](std::string_view v) { return parseSeconds(v, target, false); };
  };
  auto count = [](std::size_t& target) {
    return [&target](std::string_view v) {
      std::size_t n = 0;
      if (!parseNumber(v, n) || n == 0) return false;
      target = n;
      return true;
    };
  };
  if (name == "--first-frame-timeout") return seconds(options.firstFrameTimeout);
  if (name == "--frame-timeout") return seconds(options.frameTimeout);
  if (name == "--idle-timeout") return seconds(options.idleTimeout);
  if (name == "--unread-timeout") return seconds(options.unreadTimeout);
  if (name == "--table-requests") return seconds(options.tableRequests);
  if (name == "--max-per-address") return count(options.maxPerAddress);
  if (name == "--output-budget") return count(options.outputBudgetMiB);
  if (name == "--max-bot-tables") return count(options.maxBotTables);
  if (name == "--rejoin-wait") return seconds(options.rejoinWait);
  if (name == "--missed-turns")
    return [&options](std::string_view v) {
      return parseNumber(v, options.missedTurns) && options.missedTurns >= 0;
    };
  if (name == "--max-bot-tables-per-address") return count(options.maxBotTablesPerAddress);
  return {};
}

}  // namespace

std::optional<double> effectiveReadyTimeout(const stServerOptions& options) {
  if (options.readyTimeoutOff) return std::nullopt;
  if (options.readyTimeout) return options.readyTimeout;
  if (options.bots) return std::nullopt;
  return kDefaultReadyTimeout;
}

std::string serverUsage(const char* program) {
  return std::string("usage: ") + program +
         " [options]\n"
         "Reference table server: four seats a table, two decks, computer players on request.\n"
         "  --host ADDR          address to listen on (default 127.0.0.1)\n"
         "  --port N             port to listen on (default 9999; 0 picks a free one)\n"
         "  --bots               computer players fill the other seats of a table a player joins\n"
         "  --seed N             repeatable deals\n"
         "  --turn-timeout S     seconds before a turn is played for the seat (default 35)\n"
         "  --ready-timeout S    seconds a seated player may stay unready before being sent\n"
         "                       back to the lobby, or 'off' (default 120; off with --bots)\n"
         "  --bot-delay S        seconds a computer player waits before it plays (default 0.5)\n"
         "  --bot-level L        computer players: easy, normal or hard (default hard)\n"
         "  --bot-playouts N     playouts a hard computer player runs per decision (default " +
         std::to_string(kDefaultPlayouts) +
         ")\n"
         "  --max-clients N      connections accepted at once (default 4096)\n"
         "  --first-frame-timeout S\n"
         "                       seconds a new connection has to send a request (default 10)\n"
         "  --frame-timeout S    seconds a request may take to arrive once begun (default 10)\n"
         "  --idle-timeout S     seconds a client may stay silent outside a table (default 60)\n"
         "  --unread-timeout S   seconds a client may leave its messages unread (default 30)\n"
         "  --max-per-address N  connections from one address at once (default 16)\n"
         "  --output-budget MIB  messages queued for all clients together, with what their\n"
         "                       connections and unfinished requests hold; when it is spent the\n"
         "                       client holding the most is dropped first (default 64)\n"
         "  --table-requests N   joins, readies and leaves one client may make a second; more\n"
         "                       wait their turn (default 2)\n"
         "  --max-bot-tables N   tables with computer players at once; a join beyond it is\n"
         "                       answered \"timeout\" (default 1024)\n"
         "  --max-bot-tables-per-address N\n"
         "                       tables with computer players one address holds (default 4)\n"
         "  --missed-turns N     turns a player may leave to run out in one game before a\n"
         "                       computer player takes its seat until it plays again; 0: never\n"
         "                       (default 0)\n"
         "  --hand-over-leavers  a computer player takes the seat of a player leaving a game\n"
         "                       for the rest of it, instead of the game ending with \"run\"\n"
         "  --rejoin-wait S      seconds a player let go for staying unready may not sit at\n"
         "                       that table again (default 60)\n"
         "  --quiet              no log of connections and games\n"
         "  --help               this text\n";
}

OptionsResult parseServerOptions(int argc, const char* const* argv, stServerOptions& options,
                                 std::string& message) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg, value;
    bool inlineValue = false;
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    auto takeValue = [&]() -> bool {
      if (inlineValue) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    auto fail = [&](const std::string& why) {
      message = std::string(name) + ": " + why;
      return OptionsResult::Error;
    };

    if (name == "--help" || name == "-h") return OptionsResult::Help;
    if (name == "--bots" || name == "--quiet" || name == "--hand-over-leavers") {
      if (inlineValue) return fail("takes no value");
      (name == "--bots"    ? options.bots
       : name == "--quiet" ? options.quiet
                           : options.handOverLeavers) = true;
      continue;
    }
    if (auto limit = parseLimitOption(name, options); limit) {
      if (!takeValue()) return fail("needs a value");
      if (!limit(value)) return fail("not a valid value: " + std::string(value));
      continue;
    }
    if (name != "--host" && name != "--port" && name != "--seed" && name != "--turn-timeout" &&
        name != "--ready-timeout" && name != "--bot-delay" && name != "--max-clients" &&
        name != "--bot-level" && name != "--bot-playouts") {
      message = "unknown option " + std::string(arg);
      return OptionsResult::Error;
    }
    if (!takeValue()) return fail("needs a value");
    if (name == "--host") {
      if (value.empty()) return fail("needs an address");
      options.host = value;
    } else if (name == "--port") {
      if (!parseNumber(value, options.port)) return fail("not a port: " + std::string(value));
    } else if (name == "--seed") {
      std::uint64_t seed = 0;
      if (!parseNumber(value, seed)) return fail("not a number: " + std::string(value));
      options.seed = seed;
    } else if (name == "--bot-level") {
      const auto level = parseBotLevel(value);
      if (!level) return fail("not easy, normal or hard: " + std::string(value));
      options.botLevel = *level;
    } else if (name == "--bot-playouts") {
      if (!parseNumber(value, options.botPlayouts) || options.botPlayouts <= 0)
        return fail("not a count: " + std::string(value));
    } else if (name == "--max-clients") {
      if (!parseNumber(value, options.maxClients) || options.maxClients == 0)
        return fail("not a count: " + std::string(value));
    } else if (name == "--ready-timeout") {
      double seconds = 0;
      if (value == "off") {
        options.readyTimeout.reset();
        options.readyTimeoutOff = true;
      } else if (parseSeconds(value, seconds, false)) {
        options.readyTimeout = seconds;
        options.readyTimeoutOff = false;
      } else {
        return fail("not a number of seconds: " + std::string(value));
      }
    } else {
      double& target = name == "--turn-timeout" ? options.turnTimeout : options.botDelay;
      if (!parseSeconds(value, target, name == "--bot-delay"))
        return fail("not a number of seconds: " + std::string(value));
    }
  }
  return OptionsResult::Run;
}

}  // namespace server
