// Parsing of the client's command line.
#include "app/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "server/bot.h"

namespace app {

namespace {

// Seconds, fractions allowed, more than 0 and at most ten minutes.
bool parseTimeout(const std::string& text, std::chrono::milliseconds& timeout) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(seconds) || seconds <= 0 ||
      seconds > 600) {
    return false;
  }
  timeout = std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
  return true;
}

// --local and --bot-level LEVEL; false when `args[i]` is neither.
bool parseLocalOption(const std::vector<std::string>& args, size_t& i, stCommandLine& result) {
  const std::string& arg = args[i];
  if (arg == "--local") {
    result.local = true;
    return true;
  }
  if (arg != "--bot-level" && arg.rfind("--bot-level=", 0) != 0) return false;
  std::string value;
  if (arg.size() > 11) {
    value = arg.substr(12);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  }
  if (!server::parseBotLevel(value)) {
    result.error = "option --bot-level needs a level of the computer players: easy, normal or hard";
  }
  result.botLevel = value;
  return true;
}

}  // namespace

stCommandLine parseCommandLine(const std::vector<std::string>& args) {
  stCommandLine result;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      result.help = true;
    } else if (arg == "--config" || arg == "-c") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        result.error = "option " + arg + " needs a file name";
        return result;
      }
      result.configFile = args[++i];
    } else if (arg.rfind("--config=", 0) == 0) {
      result.configFile = arg.substr(9);
      if (result.configFile.empty()) {
        result.error = "option --config needs a file name";
        return result;
      }
    } else if (arg == "--timeout" || arg == "-t" || arg.rfind("--timeout=", 0) == 0) {
      std::string value;
      if (arg.size() > 9 && arg[9] == '=') {
        value = arg.substr(10);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      }
      std::chrono::milliseconds timeout{};
      if (!parseTimeout(value, timeout)) {
        const std::string name = arg.substr(0, arg.find('='));
        result.error = "option " + name + " needs a number of seconds (more than 0, at most 600)";
        return result;
      }
      result.connectTimeout = timeout;
    } else if (parseLocalOption(args, i, result)) {
      if (!result.error.empty()) return result;
    } else {
      result.error = "unknown argument '" + arg + "'";
      return result;
    }
  }
  if (!result.botLevel.empty() && !result.local) {
    result.error = "option --bot-level is for a local game: add --local";
  }
  return result;
}

std::string usageText(const std::string& program) {
  return "Usage: " + program +
         " [--config FILE] [--timeout SECONDS] [--help]\n"
         "       " +
         program +
         " --local [--bot-level LEVEL] [--config FILE]\n"
         "\n"
         "Desktop client of the Quartet card game: opens the lobby on the server\n"
         "named in the configuration, or with --local a game against the computer.\n"
         "\n"
         "      --local        play against three computer players on a table server\n"
         "                     inside the program (on 127.0.0.1, a port the system\n"
         "                     picks); nothing else needs to run\n"
         "      --bot-level LEVEL\n"
         "                     how well the computer players of --local play: easy,\n"
         "                     normal or hard (default: the configuration key\n"
         "                     'bot-level', else hard)\n"
         "  -c, --config FILE  read the settings from FILE (a property list with the\n"
         "                     keys 'title' and 'host', and optionally 'port')\n"
         "  -t, --timeout SECONDS\n"
         "                     give up connecting to the server after SECONDS\n"
         "                     (default 5)\n"
         "  -h, --help         show this help and exit\n"
         "\n"
         "Without --config the settings come from $XDG_CONFIG_HOME/quartet/strings.plist\n"
         "(~/.config/quartet/strings.plist when XDG_CONFIG_HOME is not set) when that\n"
         "file exists, else from the bundled config/strings.plist. 'host' is an IPv4\n"
         "address, a host name or an IPv6 address; 'port' defaults to 9999.\n"
         "\n"
         "When the server can not be reached, a box says so, one line on standard\n"
         "error names the host, the port and the cause, and another that\n"
         "'quartet --local' plays against the computer. The desktop menu's entry\n"
         "plays locally; its action \"Play on the Server\" opens the configured server.\n"
         "\n"
         "At the table: H raises a legal play (again for the next one), Enter plays\n"
         "the raised cards, Space passes, Esc lowers them, R gets ready and F1 (or\n"
         "the '?' button) shows the rules: ranks 3 to K, A, 2, then the jokers; the\n"
         "eight combinations and the bombs; the 5 of diamonds above everything;\n"
         "5s count 5 points, 10s and Ks 10. The full text is docs/rules.md.\n"
         "The configuration key 'assist' set to \"0\" turns the turn marker, the\n"
         "hint, the keys and the rules off.\n";
}

}  // namespace app
