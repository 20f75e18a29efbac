// The client's command line, declared once with CLI11: the parser, the help
// and the manual page that help2man makes of it come from the same table.
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>

#include "app/local_server.h"
#include "game/bot.h"
#include "net/connector.h"
#include "protocol/limits.h"
#include "protocol/table_code.h"
#include "scenes/replay_keys.h"
#include "scenes/rules_overlay.h"
#include "scenes/table_keys.h"

namespace app {

namespace {

// Also quoted in the text shown when --timeout is refused.
constexpr int kMaxTimeoutSeconds = 600;

// Seconds, fractions allowed, more than 0 and at most ten minutes.
std::optional<std::chrono::milliseconds> readTimeout(const std::string& text) {
  // Only digits and dots get through, so signs, exponents, spaces, "inf" and hexadecimal are
  // refused before strtod sees them: "1e3" and "-5" give no value.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return {};
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  // strtod must have used the whole text: for "1.2.3" it stops at the second dot, and for "." it
  // reads nothing, so both are refused.
  if (end != text.c_str() + text.size() || !std::isfinite(seconds) || seconds <= 0 ||
      seconds > kMaxTimeoutSeconds) {
    return {};
  }
  // Rounded to the nearest millisecond, but never below 1: "2.5" gives 2500 ms, while "0.0004"
  // would round to 0 and becomes 1 ms.
  return std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
}

std::string secondsText(std::chrono::milliseconds time) {
  std::ostringstream text;
  // The shortest usual form, e.g. 2500 ms prints as "2.5"; this is the default the help shows for
  // --timeout.
  text << std::defaultfloat << static_cast<double>(time.count()) / 1000;
  return text.str();
}

// The usage formatter compares option groups with these names to split the usage into its separate
// lines.
constexpr const char* kLocalGroup = "Local game";
constexpr const char* kKeptGroup = "Kept games";
constexpr const char* kPackagePrefix = "/usr";

// A link to a friends' table, as the desktop hands it over: quartet:join/CODE
// (quartet://join/CODE from a browser that adds the slashes).
constexpr std::string_view kLinkScheme = "quartet:";
constexpr std::string_view kLinkJoin = "join/";

bool isLink(const std::string& arg) {
  // A prefix test; an argument shorter than the scheme does not match.
  return arg.compare(0, kLinkScheme.size(), kLinkScheme) == 0;
}

// The link's code in its plain form, or empty.
std::string codeOfLink(const std::string& link) {
  std::string_view rest = std::string_view(link).substr(kLinkScheme.size());
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  if (rest.substr(0, kLinkJoin.size()) != kLinkJoin) return {};
  rest.remove_prefix(kLinkJoin.size());
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  return protocol::normalizeTableCode(rest);
}

// An option that takes a value, and what the player is told when the value
// is missing or not accepted.
struct stValueOption {
  // Owned by the CLI11 app; the stored pointer stays usable while that app lives.
  CLI::Option* option;
  // Follows "option NAME " in the message, e.g. "option -c needs a file name".
  std::string need;
  std::function<bool(const std::string&)> accepts;
};

// The usage line, listing every option by its long name and its value, then
// what the program does.
class CUsageFormatter : public CLI::Formatter {
 public:
  // The description is written at the end of make_usage, after the usage lines, so it is emptied
  // here to appear only once.
  std::string make_description(const CLI::App*) const override { return {}; }
  std::string make_usage(const CLI::App* cli, std::string name) const override {
    std::string usage = "Usage: " + name;
    // help2man takes each "or:" line for a synopsis of its own.
    const std::string orLine = "\n  or:  " + name;
    // orLine is 8 characters longer than the name; while `local` still has that length, no local
    // option has been added yet, so the first one goes in bare and the later ones in brackets.
    std::string local = orLine;
    std::string kept;
    for (const CLI::Option* option : cli->get_options()) {
      // Each option must have a long name, because the usage names it by the first one.
      std::string word = "--" + option->get_lnames().front();
      if (!option->get_type_name().empty()) word += " " + option->get_type_name();
      // The local game's options make a usage line of their own, which its
      // first flag opens, and so does each of the kept games'.
      if (option->get_group() == kKeptGroup) {
        kept += orLine + " " + word;
      } else if (option->get_group() == kLocalGroup) {
        local += local.size() == name.size() + 8 ? " " + word : " [" + word + "]";
      } else {
        usage += " [" + word + "]";
      }
    }
    // With the options in the order they are added, this gives "Usage: quartet [--config FILE]
    // [--timeout SECONDS] [--join CODE] [--help] [--version]", then "or:  quartet --local
    // [--watch] [--bot-level LEVEL] [--config FILE]", then one "or:" line each for --replay
    // [ID|FILE] and --export ID FILE.
    return usage + local + " [--config FILE]" + kept + "\n\n" + cli->get_description() + "\n";
  }
};

// Every option of the client, once.
class COptions {
 public:
  COptions(const std::string& program, stCommandLine& line) : cli_(kAbout, program), line_(line) {
    cli_.formatter(std::make_shared<CUsageFormatter>());
    // With no arguments this removes CLI11's own help flag, so that -h,--help below only sets
    // line.help and the caller decides what to print.
    cli_.set_help_flag();
    // Unknown arguments are kept for remaining() instead of failing the parse, so that parse() can
    // take a quartet: link from them.
    cli_.allow_extras();
    cli_.footer(footer());

    values_.push_back(
        {cli_.add_option("-c,--config", line.configFile,
                         "read the settings from FILE (a property list with the keys 'title' "
                         "and 'host', and optionally 'port')")
             ->type_name("FILE"),
         "needs a file name", [](const std::string& text) { return !text.empty(); }});
    // The callback stores the parsed duration; the validator added below has already refused any
    // text readTimeout cannot read.
    values_.push_back(
        {cli_.add_option_function<std::string>(
                 "-t,--timeout",
                 [&line](const std::string& text) { line.connectTimeout = readTimeout(text); },
                 "give up connecting to the server after SECONDS")
             ->type_name("SECONDS")
             ->default_str(secondsText(net::kDefaultConnectTimeout)),
         "needs a number of seconds (more than 0, at most " + std::to_string(kMaxTimeoutSeconds) +
             ")",
         [](const std::string& text) { return readTimeout(text).has_value(); }});
    values_.push_back(
        {cli_.add_option_function<std::string>(
                 "-j,--join",
                 [&line](const std::string& text) {
                   line.joinCode = protocol::normalizeTableCode(text);
                 },
                 "go straight to the friends' table of that code (6 letters and digits, as the "
                 "table shows it); a link quartet:join/CODE does the same")
             ->type_name("CODE"),
         "needs a table's code: " + std::to_string(protocol::kTableCodeLength) +
             " of the letters and digits " + std::string(protocol::kTableCodeAlphabet),
         [](const std::string& text) { return !protocol::normalizeTableCode(text).empty(); }});
    cli_.add_flag("-h,--help", line.help, "show this help and exit");
    cli_.add_flag("-V,--version", line.version, "print the version and exit");
    // Takes zero or one value, so a bare --replay asks for the list; replay_ is kept because an
    // empty replayWhat cannot tell a bare --replay apart from no --replay at all.
    replay_ = cli_.add_option("--replay", line.replayWhat,
                              "replay a kept game: its number in the list, or a record file "
                              "(.json) someone exported; without either, the list of kept games")
                  ->expected(0, 1)
                  ->type_name("[ID|FILE]")
                  ->group(kKeptGroup);
    // Takes exactly two values; each of them only has to be non-empty.
    values_.push_back(
        {cli_.add_option("--export", line.exportArgs,
                         "write kept game ID as a record file FILE, which --replay FILE shows "
                         "again, and exit")
             ->expected(2)
             ->type_name("ID FILE")
             ->group(kKeptGroup),
         "needs the number of a kept game and a file name",
         [](const std::string& text) { return !text.empty(); }});
    cli_.add_flag("--local", line.local,
                  "play against three computer players on a table server inside the program "
                  "(on 127.0.0.1, at a port the system picks); nothing else needs to run")
        ->group(kLocalGroup);
    cli_.add_flag("--watch", line.watch,
                  "with --local: watch a table of four computer players instead of playing")
        ->group(kLocalGroup);
    values_.push_back(
        {cli_.add_option(
                 "--bot-level", line.botLevel,
                 "how well the computer players of --local play: easy, normal, hard or expert "
                 "(default: the configuration key 'bot-level', else " +
                     std::string(game::botLevelName(kLocalBotLevel)) + ")")
             ->type_name("LEVEL")
             ->group(kLocalGroup),
         "needs a level of the computer players: easy, normal, hard or expert",
         [](const std::string& text) { return game::parseBotLevel(text).has_value(); }});

    for (stValueOption& value : values_) {
      if (value.option->get_expected_max() == 1) {
        // When a single-value option is repeated, the last one written wins, e.g. "--config a
        // --config b" keeps b (the arguments reach CLI11 reversed, the order it reads them in).
        value.option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
      }
      value.option->check(CLI::Validator(
          [accepts = value.accepts, need = value.need](std::string& text) {
            // A CLI11 validator succeeds on the empty string; any other string makes the parse
            // fail, and refusal() then rebuilds the message using the name the user typed.
            return accepts(text) ? std::string() : need;
          },
          ""));
    }
  }

  std::string help() const { return cli_.help(); }
  // Counts a bare --replay as given, though it has no value.
  bool replayGiven() const { return replay_->count() > 0; }

  // Fills the line, or says what is wrong with the first argument that is.
  std::string parse(const std::vector<std::string>& args) {
    // The parser takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
      // CLI11's vector overload reads its arguments from the back, so the reversal above gives it
      // the order the user wrote.
      cli_.parse(reversed);
    } catch (const CLI::ParseError&) {
      return refusal(args);
    }
    // Leftover arguments, in the order written.
    std::vector<std::string> extra = cli_.remaining();
    // One link to a table, where the desktop puts it.
    if (extra.size() == 1 && isLink(extra.front())) {
      const std::string code = codeOfLink(extra.front());
      if (code.empty()) {
        return "'" + extra.front() + "' is not a link to a table (quartet:join/CODE)";
      }
      // An explicit --join wins over the link.
      if (line_.joinCode.empty()) line_.joinCode = code;
      extra.clear();
    }
    if (!extra.empty()) return "unknown argument '" + extra.front() + "'";
    return {};
  }

 private:
  static constexpr const char* kAbout =
      "Desktop client of the Quartet card game: opens the lobby on the server\n"
      "named in the configuration, or with --local a game against the computer.";

  // One line for each key of the table.
  static std::string tableKeyList() {
    std::string list;
    for (const scenes::stTableKey& entry : scenes::tableKeys()) {
      std::string name = entry.name;
      // Names are padded to 7 columns and never cut, e.g. "F1" becomes "F1" plus five spaces.
      name.resize(std::max<std::size_t>(name.size(), 7), ' ');
      list += "  " + name + entry.english + "\n";
    }
    return list;
  }

  static std::string replayKeyList() {
    std::string list;
    for (const scenes::stReplayKey& entry : scenes::replayKeys()) {
      std::string name = entry.name;
      // The arrows are one column wide but three bytes long.
      const std::size_t shown =
          name.size() == 3 && static_cast<unsigned char>(name[0]) >= 0x80 ? 1 : name.size();
      name.append(shown < 7 ? 7 - shown : 0, ' ');
      list += "  " + name + entry.english + "\n";
    }
    return list;
  }

  // Where the package puts the rules; an installation elsewhere has them
  // under its own prefix.
  static std::string installedRulesFile() {
    // The data folder comes from the build as QUARTET_DATA_DIR.
    return std::string(kPackagePrefix) + "/" + QUARTET_DATA_DIR + "/" + scenes::kRulesFile;
  }

  static std::string footer() {
    // Built each time a COptions is made, so the help and every parse include the key lists.
    return "Without --config the settings come from $XDG_CONFIG_HOME/quartet/strings.plist\n"
           "(~/.config/quartet/strings.plist when XDG_CONFIG_HOME is not set) when that\n"
           "file exists, else from the bundled config/strings.plist. 'host' is an IPv4\n"
           "address, a host name or an IPv6 address; 'port' defaults to " +
           std::to_string(protocol::kServerPort) +
           ".\n"
           "\n"
           "When the server can not be reached, a box says so, one line on standard\n"
           "error names the host, the port and the cause, and another that\n"
           "'quartet --local' plays against the computer. The desktop menu's entry\n"
           "plays locally; its action \"Play on the Server\" opens the configured server.\n"
           "\n"
           "At the table:\n" +
           tableKeyList() +
           "F1 (or the '?' button) shows the rules: ranks 3 to K, A, 2, then the\n"
           "jokers; the eight combinations and the bombs; the 5 of diamonds above\n"
           "everything; 5s count 5 points, 10s and Ks 10. The full text is\n" +
           installedRulesFile() + " (under another prefix, its\n" + QUARTET_DATA_DIR + "/" +
           scenes::kRulesFile +
           ").\n"
           "A (or the 托管 button) lets the computer play the player's\n"
           "turns until the player acts again (a card touched, play, pass, hint or A).\n"
           "Every game played or watched is kept in\n"
           "$XDG_DATA_HOME/quartet/records.sqlite (~/.local/share/quartet/records.sqlite).\n"
           "The lobby's 牌局记录 button and --replay list them; a replay shows all four\n"
           "hands. In a replay:\n" +
           replayKeyList() +
           "\n"
           "The configuration key 'assist' set to \"0\" turns the turn marker, the\n"
           "hint, the keys, the computer's turns and the rules off.\n"
           "\n"
           "A connection lost during a game is taken up again by itself: the table\n"
           "shows \"重新连接…\" and the seconds left, and the game goes on where it\n"
           "stands once the server has given the seat back (within 120 seconds).\n"
           "\n"
           "A table can be watched without a seat, on a server that offers it: every\n"
           "hand face down with its count, \"观战中\" in the top left, no ready, play or pass;\n"
           "the return button goes back to the lobby at once. Between games \"坐下\" on\n"
           "an empty seat takes it. Players see \"观战 N\" while N watch.\n"
           "\n"
           "Friends' tables, on a server that has them: the lobby opens a private\n"
           "table and shows its code, joins a table by its code (typed or pasted with\n"
           "Ctrl+V) and lists the public tables waiting for players. Before a game a\n"
           "player sits in any empty seat (seats 0 and 2 play against 1 and 3); the\n"
           "host puts in computer players of a chosen level, takes them out and\n"
           "starts; the code's button copies it for friends, who join with\n"
           "'quartet --join CODE' or a link quartet:join/CODE. Quick phrases are\n"
           "shown beside their sender's seat, one every 3 seconds, and can be\n"
           "muted. Tab and the arrows move between the controls, Enter or Space\n"
           "presses the one in focus.";
  }

  // The parser names an option by its long name; the player is told the
  // name they wrote, at the first value that is missing or refused.
  std::string refusal(const std::vector<std::string>& args) const {
    // Walks the arguments in the order written, taking "--name=value" apart at the '='.
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      for (const stValueOption& value : values_) {
        if (!value.option->check_name(name)) continue;
        // An option of several values: all of them must follow.
        const auto wanted = static_cast<std::size_t>(value.option->get_expected_max());
        if (wanted > 1) {
          // Every value must be present: "--export 7" fails with i + 2 ≥ 2, while "--export 7
          // f.json" passes and its two values are skipped.
          if (i + wanted >= args.size()) return "option " + name + " " + value.need;
          i += wanted;
          break;
        }
        const bool given = equals != std::string::npos || i + 1 < args.size();
        const std::string text = equals != std::string::npos ? arg.substr(equals + 1)
                                 : given                     ? args[i + 1]
                                                             : std::string();
        // For a value in a separate argument, the next argument is checked, e.g. "-t 0" gives
        // "option -t needs a number of seconds (more than 0, at most 600)".
        if (!given || !value.accepts(text)) return "option " + name + " " + value.need;
        // A value given in a separate argument is skipped so it is not read as an option name.
        if (equals == std::string::npos) ++i;
        break;
      }
    }
    // Used when no value option explains the failure.
    return "arguments not understood";
  }

  CLI::App cli_;
  // CLI11 writes into this stCommandLine through references bound when the options are added, so
  // it must outlive the COptions.
  stCommandLine& line_;
  std::vector<stValueOption> values_;
  CLI::Option* replay_ = nullptr;
};

}  // namespace

stCommandLine parseCommandLine(const std::vector<std::string>& args) {
  stCommandLine line;
  COptions options("quartet", line);
  line.error = options.parse(args);
  // Set only after a clean parse, so a refused command line never starts a replay.
  line.replay = line.error.empty() && options.replayGiven();
  const bool exporting = !line.exportArgs.empty();
  // The checks run in a fixed order and only the first error is kept: "--local --replay 3 --export
  // 4 f" gets the --local message, not the one-at-a-time message.
  if (line.error.empty() && (line.replay || exporting) && line.local) {
    line.error = "option --local plays a game: leave it out to replay or export";
  } else if (line.error.empty() && line.replay && exporting) {
    line.error = "options --replay and --export go one at a time";
  }
  if (line.error.empty() && !line.botLevel.empty() && !line.local) {
    line.error = "option --bot-level is for a local game: add --local";
  }
  if (line.error.empty() && line.watch && !line.local)
    line.error = "option --watch is for a local game: add --local";
  if (line.error.empty() && !line.joinCode.empty() && line.local) {
    line.error =
        "a friends' table (--join or a quartet: link) is on the server: it can not be "
        "joined with --local";
  }
  return line;
}

std::string versionText(const std::string& program) {
  // The version comes from the build's QUARTET_VERSION.
  return program + " " + QUARTET_VERSION + "\n";
}

std::string usageText(const std::string& program) {
  // A throwaway line, since COptions binds its options to one.
  stCommandLine line;
  return COptions(program, line).help();
}

}  // namespace app
