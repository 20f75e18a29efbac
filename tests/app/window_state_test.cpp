// The window's placement kept between runs: where it is kept, a round trip,
// and a damaged or missing file falling back to the default window.
#include "app/window_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(WindowStateTest, KeptInTheUsersStateFolder) {
  EXPECT_EQ(app::windowStatePath("/xdg/state", "/home/u"), "/xdg/state/quartet/window.plist");
  EXPECT_EQ(app::windowStatePath("relative", "/home/u"),
            "/home/u/.local/state/quartet/window.plist");
  EXPECT_EQ(app::windowStatePath(nullptr, "/home/u"), "/home/u/.local/state/quartet/window.plist");
  EXPECT_EQ(app::windowStatePath(nullptr, nullptr), "");
}

TEST(WindowStateTest, APlacementReadsBackAndADamagedOneFallsBack) {
  const std::string folder = testing::TempDir() + "window-state";
  std::filesystem::remove_all(folder);
  const std::string path = folder + "/quartet/window.plist";
  const engine::WindowPlacement fallback{engine::Size(1024, 768), false, false};

  const engine::WindowPlacement missing = app::loadWindowPlacement(path, fallback);
  EXPECT_EQ(missing.size, fallback.size);
  EXPECT_FALSE(missing.fullscreen);

  ASSERT_TRUE(app::saveWindowPlacement(path, {engine::Size(1600, 1000), true, false}));
  const engine::WindowPlacement kept = app::loadWindowPlacement(path, fallback);
  EXPECT_EQ(kept.size, engine::Size(1600, 1000));
  EXPECT_TRUE(kept.fullscreen);
  EXPECT_FALSE(kept.maximized);

  ASSERT_TRUE(app::saveWindowPlacement(path, {engine::Size(800, 600), false, true}));
  EXPECT_TRUE(app::loadWindowPlacement(path, fallback).maximized);
  EXPECT_EQ(app::loadWindowPlacement(path, fallback).size, engine::Size(800, 600));

  // A size no window has is not used; a file that is no property list neither.
  std::ofstream(path) << "<plist><dict><key>width</key><string>99999</string>"
                         "<key>height</key><string>-4</string></dict></plist>";
  EXPECT_EQ(app::loadWindowPlacement(path, fallback).size, fallback.size);
  std::ofstream(path) << "not a property list";
  EXPECT_EQ(app::loadWindowPlacement(path, fallback).size, fallback.size);
}

}  // namespace
