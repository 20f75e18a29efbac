// The client's command line: `quartet [--config FILE] [--timeout SECONDS]
// [--join CODE | quartet:join/CODE] [--help] [--version]`, `quartet --local
// [--bot-level LEVEL] [--config FILE]` for a local game, and `quartet --replay
// [ID|FILE]` or `quartet --export ID FILE` for the kept games.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct stCommandLine {
  bool help = false;
  bool version = false;
  std::string configFile;  // empty: the user's configuration, else the bundled one
  std::optional<std::chrono::milliseconds> connectTimeout;
  bool local = false;    // a game against the computer, on a server inside the program
  std::string botLevel;  // the computer players' level there; empty: configured or default
  bool watch = false;    // with local: watch four computer players instead of playing
  // A friends' table to go straight to, in its plain form (--join, or a
  // quartet:join/CODE link); empty: the lobby.
  std::string joinCode;
  // A kept game replayed instead of the lobby: its id in the records, or a
  // record file; empty for the list of kept games.
  bool replay = false;
  std::string replayWhat;
  // A kept game written as a record file, with no window: the id and the file.
  std::vector<std::string> exportArgs;
  std::string error;  // set when the arguments can not be understood
};

stCommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText(const std::string& program);
// "quartet 0.1": the program's name and the project's version.
std::string versionText(const std::string& program);

}  // namespace app
