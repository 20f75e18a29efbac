// The main of every test program. Each run gets a home of its own, with its
// own configuration, data, state, cache and runtime folders, so that no test
// reads or writes the settings of the person running it, and the engine runs
// headless unless the SDL drivers are chosen outside. ctest runs every case
// in a process of its own, so every case gets a fresh home.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// A fresh folder under the system's temporary folder; empty when none can be made.
std::string makeHome() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return {};
  std::string pattern = (base / "quartet-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

void setFolder(const char* variable, const std::string& path, mode_t mode) {
  std::filesystem::create_directories(path);
  ::chmod(path.c_str(), mode);
  ::setenv(variable, path.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string home = makeHome();
  if (home.empty()) {
    std::perror("no temporary home for the tests");
    return 1;
  }
  ::setenv("HOME", home.c_str(), 1);
  setFolder("XDG_CONFIG_HOME", home + "/.config", 0700);
  setFolder("XDG_DATA_HOME", home + "/.local/share", 0700);
  setFolder("XDG_STATE_HOME", home + "/.local/state", 0700);
  setFolder("XDG_CACHE_HOME", home + "/.cache", 0700);
  setFolder("XDG_RUNTIME_DIR", home + "/run", 0700);
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);

  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}
