// The game window's size and full-screen choice, kept from run to run in the
// user's state folder.
#pragma once

#include <string>

#include "engine/platform.h"

namespace app {

// $XDG_STATE_HOME/quartet/window.plist, or ~/.local/state/quartet/window.plist;
// empty when neither variable gives a place.
std::string windowStatePath(const char* xdgStateHome, const char* home);
std::string findWindowStatePath();

// The placement kept at `path`; `fallback` when there is none or it is unusable.
engine::WindowPlacement loadWindowPlacement(const std::string& path,
                                            const engine::WindowPlacement& fallback);
bool saveWindowPlacement(const std::string& path, const engine::WindowPlacement& placement);

}  // namespace app
