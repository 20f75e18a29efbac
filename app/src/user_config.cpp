// The user's configuration file under the XDG configuration folder.
#include "app/user_config.h"

#include <cstdlib>
#include <filesystem>

namespace app {

namespace fs = std::filesystem;

// XDG_CONFIG_HOME counts only if absolute; otherwise HOME gives, e.g., /home/u →
// /home/u/.config/quartet/strings.plist. Neither gives an empty path.
std::string userConfigPath(const char* xdgConfigHome, const char* home) {
  fs::path base;
  if (xdgConfigHome != nullptr && fs::path(xdgConfigHome).is_absolute()) {
    base = xdgConfigHome;
  } else if (home != nullptr && *home != '\0') {
    base = fs::path(home) / ".config";
  } else {
    return {};
  }
  return (base / "quartet" / "strings.plist").string();
}

std::string findUserConfig() {
  const std::string path = userConfigPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  std::error_code error;
  // A filesystem error in the check counts the same as a missing file: no user configuration.
  if (path.empty() || !fs::exists(path, error)) return {};
  return path;
}

}  // namespace app
