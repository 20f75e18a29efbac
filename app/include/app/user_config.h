// Where a user keeps their own configuration, after the XDG base directories.
#pragma once

#include <string>

namespace app {

// $XDG_CONFIG_HOME/quartet/strings.plist, or ~/.config/quartet/strings.plist
// when XDG_CONFIG_HOME is unset, empty or relative (as the XDG rules say);
// empty when neither variable gives a folder. Either argument may be null.
std::string userConfigPath(const char* xdgConfigHome, const char* home);

// The user's configuration file from the environment when it exists, else
// the empty text (the bundled configuration is then used).
std::string findUserConfig();

}  // namespace app
