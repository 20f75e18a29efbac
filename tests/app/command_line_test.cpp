// The client's command line.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "app/user_config.h"
#include "scenes/rules_overlay.h"
#include "scenes/table_keys.h"

namespace {

using app::parseCommandLine;

// Arguments, and the help flag and config file they must yield with no error: short and long
// spellings agree, --config=VALUE keeps spaces, and a repeated --config keeps the last file.
TEST(CommandLine, Accepted) {
  struct Case {
    std::vector<std::string> args;
    bool help;
    std::string configFile;
  };
  const Case cases[] = {
      {{}, false, ""},
      {{"--help"}, true, ""},
      {{"-h"}, true, ""},
      {{"--config", "other.plist"}, false, "other.plist"},
      {{"-c", "/tmp/x.plist"}, false, "/tmp/x.plist"},
      {{"--config=a b.plist"}, false, "a b.plist"},
      {{"--config", "a.plist", "--help"}, true, "a.plist"},
      {{"--config", "a.plist", "--config", "b.plist"}, false, "b.plist"},
  };
  for (const Case& c : cases) {
    // Prints the argument list with any failure, so a failing case is named without an index.
    SCOPED_TRACE(testing::PrintToString(c.args));
    const app::stCommandLine line = parseCommandLine(c.args);
    // An empty error string marks the line as accepted.
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.configFile, c.configFile);
  }
}

// Seconds are read as a decimal and kept as milliseconds: 3 gives 3000, 0.25 gives 250, 600 gives
// 600000, and 0.0001, a tenth of a millisecond, is expected as 1 rather than 0.
TEST(CommandLine, TimeoutInSeconds) {
  using std::chrono::milliseconds;
  struct Case {
    std::vector<std::string> args;
    // Optional, so no option at all is told apart from any duration; 0 itself is refused further
    // down.
    std::optional<milliseconds> timeout;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"--timeout", "3"}, milliseconds(3000)},
      {{"-t", "0.25"}, milliseconds(250)},
      {{"--timeout=600"}, milliseconds(600000)},
      {{"--timeout=0.0001"}, milliseconds(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const app::stCommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.connectTimeout, c.timeout);
  }
}

// Option order does not matter: --bot-level may come before --local and --config may sit between
// them; watch defaults to false in the struct, so only the cases that give --watch spell it out.
TEST(CommandLine, ALocalGameAndItsLevel) {
  struct Case {
    std::vector<std::string> args;
    bool local;
    std::string botLevel;
    bool watch = false;
  };
  const Case cases[] = {
      {{}, false, ""},
      {{"--local"}, true, ""},
      {{"--local", "--bot-level", "easy"}, true, "easy"},
      {{"--bot-level=normal", "--local"}, true, "normal"},
      {{"--local", "--config", "a.plist", "--bot-level", "hard"}, true, "hard"},
      {{"--local", "--watch"}, true, "", true},
      {{"--watch", "--bot-level", "expert", "--local"}, true, "expert", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const app::stCommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.local, c.local);
    EXPECT_EQ(line.botLevel, c.botLevel);
    EXPECT_EQ(line.watch, c.watch);
  }
}

// --replay stands alone or takes one argument, a number or a file name alike kept as text;
// --export takes exactly two, kept in order, and leaves replay false.
TEST(CommandLine, TheKeptGames) {
  struct Case {
    std::vector<std::string> args;
    bool replay;
    std::string replayWhat;
    std::vector<std::string> exportArgs;
  };
  const Case cases[] = {
      {{}, false, "", {}},
      {{"--replay"}, true, "", {}},
      {{"--replay", "12"}, true, "12", {}},
      {{"--replay=shared game.json"}, true, "shared game.json", {}},
      {{"--export", "3", "out.json"}, false, "", {"3", "out.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const app::stCommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.replay, c.replay);
    EXPECT_EQ(line.replayWhat, c.replayWhat);
    EXPECT_EQ(line.exportArgs, c.exportArgs);
  }
}

// Errors name the option as typed, so -c and -t appear short; an empty file name counts as missing
// in both the separate and = forms, and --timeout refuses 0, negatives, over 600, a unit suffix
// and two decimal points.
TEST(CommandLine, RefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--config"}, "option --config needs a file name"},
      {{"--config", ""}, "option --config needs a file name"},
      {{"--config="}, "option --config needs a file name"},
      {{"-c"}, "option -c needs a file name"},
      {{"--timeout"}, "option --timeout needs a number of seconds (more than 0, at most 600)"},
      {{"--timeout", "0"}, "option --timeout needs a number of seconds (more than 0, at most 600)"},
      {{"-t", "-1"}, "option -t needs a number of seconds (more than 0, at most 600)"},
      {{"--timeout=601"}, "option --timeout needs a number of seconds (more than 0, at most 600)"},
      {{"--timeout=5s"}, "option --timeout needs a number of seconds (more than 0, at most 600)"},
      {{"--timeout=1.2.3"},
       "option --timeout needs a number of seconds (more than 0, at most 600)"},
      {{"--local", "--bot-level"},
       "option --bot-level needs a level of the computer players: easy, normal, hard or expert"},
      {{"--local", "--bot-level=genius"},
       "option --bot-level needs a level of the computer players: easy, normal, hard or expert"},
      {{"--bot-level", "easy"}, "option --bot-level is for a local game: add --local"},
      {{"--watch"}, "option --watch is for a local game: add --local"},
      {{"--export", "3"}, "option --export needs the number of a kept game and a file name"},
      {{"--replay", "--local"}, "option --local plays a game: leave it out to replay or export"},
      {{"--replay", "--export", "1", "f"}, "options --replay and --export go one at a time"},
      {{"--verbose"}, "unknown argument '--verbose'"},
      {{"strings.plist"}, "unknown argument 'strings.plist'"},
  };
  // Only the error is compared; the other fields of a refused parse go unchecked.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(parseCommandLine(c.args).error, c.error);
  }
}

// A friends' table by its code or by a link, as the desktop passes it; never
// with a local game.
TEST(CommandLine, JoinsAFriendsTableByCodeOrLink) {
  struct Case {
    std::vector<std::string> args;
    std::string joinCode;
    std::string error;
  };
  const std::string local =
      "a friends' table (--join or a quartet: link) is on the server: it can not be joined with "
      "--local";
  const std::string needsCode =
      "option --join needs a table's code: 6 of the letters and digits "
      "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
  // Codes are normalised: lower case is raised and a hyphen dropped, so k7m-2qx gives K7M2QX, and
  // a link is taken with or without // and a trailing slash; 0 is outside the allowed letters, so
  // K7M2Q0 is refused.
  const Case cases[] = {
      {{"--join", "K7M2QX"}, "K7M2QX", ""},
      {{"-j", "k7m-2qx"}, "K7M2QX", ""},
      {{"--join=K7M2QX", "--config", "a.plist"}, "K7M2QX", ""},
      {{"quartet:join/K7M2QX"}, "K7M2QX", ""},
      {{"quartet://join/k7m2qx/"}, "K7M2QX", ""},
      {{"--config", "a.plist", "quartet:join/K7M2QX"}, "K7M2QX", ""},
      {{"--join", "K7M2Q0"}, "", needsCode},
      {{"--join"}, "", needsCode},
      {{"quartet:join/K7M2"},
       "",
       "'quartet:join/K7M2' is not a link to a table (quartet:join/CODE)"},
      {{"quartet:watch/K7M2QX"},
       "",
       "'quartet:watch/K7M2QX' is not a link to a table (quartet:join/CODE)"},
      {{"--local", "--join", "K7M2QX"}, "K7M2QX", local},
      {{"quartet:join/K7M2QX", "--local"}, "K7M2QX", local},
      {{"quartet:join/K7M2QX", "quartet:join/K7M2QY"},
       "",
       "unknown argument 'quartet:join/K7M2QX'"},
  };
  // With two links, the first is reported as an unknown argument.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const app::stCommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.error, c.error);
    // The code is compared only when the line was accepted, so the codes listed for the refused
    // --local cases go unchecked.
    if (c.error.empty()) {
      EXPECT_EQ(line.joinCode, c.joinCode);
    }
  }
}

TEST(CommandLine, UsageNamesTheProgramAndEveryOption) {
  const std::string usage = app::usageText("quartet");
  // rfind from position 0 can only match at the start, so this demands that the text begin with
  // the usage line.
  EXPECT_EQ(
      usage.rfind(
          "Usage: quartet [--config FILE] [--timeout SECONDS] [--join CODE] [--help] [--version]\n",
          0),
      0u);
  EXPECT_NE(usage.find("quartet:join/CODE"), std::string::npos);
  EXPECT_NE(usage.find("--config FILE"), std::string::npos);
  EXPECT_NE(usage.find("--help"), std::string::npos);
  EXPECT_NE(usage.find("--timeout SECONDS"), std::string::npos);
  // The second usage line in the form help2man takes into the synopsis.
  EXPECT_NE(usage.find("\n  or:  quartet --local [--watch] [--bot-level LEVEL] [--config FILE]\n"),
            std::string::npos);
  // The replay and export forms must follow each other on consecutive or-lines.
  EXPECT_NE(usage.find("\n  or:  quartet --replay [ID|FILE]\n  or:  quartet --export ID FILE\n"),
            std::string::npos);
  // A line for each key of a replay, from its key table.
  EXPECT_NE(usage.find("  Home   to the start\n"), std::string::npos);
  EXPECT_NE(usage.find("  →      next play\n"), std::string::npos);
  // The true defaults, from the declarations.
  EXPECT_NE(usage.find("--timeout SECONDS=5 "), std::string::npos);
  EXPECT_NE(usage.find("'port' defaults to 9999."), std::string::npos);
  // Where the configuration is looked for without --config.
  EXPECT_NE(usage.find("$XDG_CONFIG_HOME/quartet/strings.plist"), std::string::npos);
  // Both the XDG location and the home fallback are named, the two outcomes userConfigPath gives
  // in UserConfig below.
  EXPECT_NE(usage.find("~/.config/quartet/strings.plist"), std::string::npos);
}

TEST(CommandLine, UsageListsEveryKeyOfTheTableAndTheInstalledRules) {
  const std::string usage = app::usageText("quartet");
  // If the heading were absent, find would give npos and substr would throw, failing the test.
  const std::string keys = usage.substr(usage.find("At the table:\n"));
  for (const scenes::stTableKey& entry : scenes::tableKeys()) {
    SCOPED_TRACE(entry.name);
    std::string name = entry.name;
    // Pads short names with spaces to 7 characters and never cuts a longer one: a 2-character name
    // gets 5 spaces before its text.
    name.resize(std::max<std::size_t>(name.size(), 7), ' ');
    EXPECT_NE(keys.find("\n  " + name + entry.english + "\n"), std::string::npos);
  }
  // The installed rules file path is assembled from the data directory macro, so the usage text
  // must agree with it.
  EXPECT_NE(usage.find(std::string("/usr/") + QUARTET_DATA_DIR + "/" + scenes::kRulesFile),
            std::string::npos);
}

// -V and --version set the same flag, no arguments leave it false, and versionText is the program
// name, a space, the version macro and a newline.
TEST(CommandLine, VersionIsAFlagOfItsOwn) {
  EXPECT_TRUE(parseCommandLine({"--version"}).version);
  EXPECT_TRUE(parseCommandLine({"-V"}).version);
  EXPECT_FALSE(parseCommandLine({}).version);
  EXPECT_EQ(app::versionText("quartet"), std::string("quartet ") + QUARTET_VERSION + "\n");
}

// XDG_CONFIG_HOME is used only when set, non-empty and absolute; otherwise HOME/.config serves,
// and with neither usable, an empty HOME included, the path is empty.
TEST(UserConfig, FollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string path;
  };
  const Case cases[] = {
      {"/x/conf", "/home/u", "/x/conf/quartet/strings.plist"},
      {nullptr, "/home/u", "/home/u/.config/quartet/strings.plist"},
      {"", "/home/u", "/home/u/.config/quartet/strings.plist"},
      {"relative/conf", "/home/u", "/home/u/.config/quartet/strings.plist"},
      {"/x/conf", nullptr, "/x/conf/quartet/strings.plist"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    // Null pointers are shown as (unset) because building a std::string from a null pointer is
    // undefined.
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(app::userConfigPath(c.xdg, c.home), c.path);
  }
}

}  // namespace
