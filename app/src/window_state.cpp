// The window's placement in a small property list of its own.
#include "app/window_state.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/configuration.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWidth = "width";
constexpr const char* kHeight = "height";
constexpr const char* kFullscreen = "fullscreen";
constexpr const char* kMaximized = "maximized";
// A size outside these bounds is a damaged file, not a window.
constexpr int kMinSide = 320;
constexpr int kMaxSide = 16384;

}  // namespace

// This follows the same rule as the configuration path: an absolute XDG_STATE_HOME, else
// HOME/.local/state, else an empty path.
std::string windowStatePath(const char* xdgStateHome, const char* home) {
  fs::path base;
  if (xdgStateHome != nullptr && fs::path(xdgStateHome).is_absolute()) {
    base = xdgStateHome;
  } else if (home != nullptr && *home != '\0') {
    base = fs::path(home) / ".local" / "state";
  } else {
    return {};
  }
  return (base / "quartet" / "window.plist").string();
}

std::string findWindowStatePath() {
  return windowStatePath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

engine::WindowPlacement loadWindowPlacement(const std::string& path,
                                            const engine::WindowPlacement& fallback) {
  engine::Configuration kept;
  std::error_code error;
  // A missing path, an absent file or a file that fails to load all return the fallback unchanged.
  if (path.empty() || !fs::exists(path, error) || !kept.loadConfigFile(path)) return fallback;
  // atoi gives 0 for text that is not a number, which then fails the bounds check below.
  const int width = std::atoi(kept.getValue(kWidth).asString().c_str());
  const int height = std::atoi(kept.getValue(kHeight).asString().c_str());
  engine::WindowPlacement placement = fallback;
  // Both sides must be in bounds, so 200×800 keeps the fallback's whole size rather than only its
  // width.
  if (width >= kMinSide && width <= kMaxSide && height >= kMinSide && height <= kMaxSide) {
    placement.size = engine::Size(static_cast<float>(width), static_cast<float>(height));
  }
  // Once the file has loaded, anything but the exact text "1" reads as false; these flags never
  // come from the fallback.
  placement.fullscreen = kept.getValue(kFullscreen).asString() == "1";
  placement.maximized = kept.getValue(kMaximized).asString() == "1";
  return placement;
}

bool saveWindowPlacement(const std::string& path, const engine::WindowPlacement& placement) {
  if (path.empty()) return false;
  engine::Configuration kept;
  kept.setSettingsFile(path);
  // The sizes are cut to whole numbers and the flags are written as "1"/"0", the forms
  // loadWindowPlacement reads back.
  return kept.saveSettings({
      {kWidth, std::to_string(static_cast<int>(placement.size.width))},
      {kHeight, std::to_string(static_cast<int>(placement.size.height))},
      {kFullscreen, placement.fullscreen ? "1" : "0"},
      {kMaximized, placement.maximized ? "1" : "0"},
  });
}

}  // namespace app
