// The client's command line: `quartet [--config FILE] [--timeout SECONDS] [--help]`.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct stCommandLine {
  bool help = false;
  std::string configFile;  // empty: the user's configuration, else the bundled one
  std::optional<std::chrono::milliseconds> connectTimeout;
  std::string error;  // set when the arguments can not be understood
};

stCommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText(const std::string& program);

}  // namespace app
