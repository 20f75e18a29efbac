// The configuration dictionary from a property-list file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/configuration.h"
#include "engine/file_utils.h"
#include "test_images.h"

namespace {

// Puts the file in the shared temporary folder and returns its full path. The unnamed stream is
// destroyed at the end of the statement, so the text is flushed and the file closed before the
// path is returned. Writing to an existing name truncates it first.
std::string writeFile(const std::string& name, const std::string& text) {
  std::string path = enginetest::tempDir() + "/" + name;
  std::ofstream(path) << text;
  return path;
}

// The configuration is a single shared instance, so it is emptied before and after each test;
// otherwise keys loaded by one test would still be readable in the next.
class ConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override { config->clear(); }
  void TearDown() override { config->clear(); }
  engine::Configuration* config = engine::Configuration::getInstance();
};

TEST_F(ConfigurationTest, ReadsStringsAndNumbers) {
  std::string path = writeFile("strings.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>title</key>
  <string>四人牌局</string>
  <key>host</key>
  <string>127.0.0.1</string>
  <key>port</key>
  <integer>9999</integer>
</dict>
</plist>
)");
  // Values of every plist type are read back as text here: the integer 9999 comes back as "9999".
  EXPECT_TRUE(config->loadConfigFile(path));
  struct Case {
    const char* key;
    const char* text;
  };
  // The "missing" case passes Value::Null as the default, and a null value reads as an empty
  // string.
  for (const Case& c : {Case{"title", "四人牌局"}, Case{"host", "127.0.0.1"}, Case{"port", "9999"},
                        Case{"missing", ""}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(config->getValue(c.key, engine::Value::Null).asString(), c.text);
  }
  // Without a default, a key that was never loaded gives a null value rather than an empty string.
  EXPECT_TRUE(config->getValue("missing").isNull());
}

TEST_F(ConfigurationTest, MissingOrBrokenFileGivesEmptyTexts) {
  // One path is never written and the other holds a plist cut off inside its dict. Both must fail
  // to load and leave no keys behind; the emptiness check depends on SetUp having cleared the
  // configuration.
  for (const std::string& path :
       {enginetest::tempDir() + "/absent.plist", writeFile("broken.plist", "<plist><dict><key>")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(config->loadConfigFile(path));
    EXPECT_EQ(config->getValue("title", engine::Value::Null).asString(), "");
  }
}

TEST_F(ConfigurationTest, RelativeNamesAreFoundInTheSearchPaths) {
  writeFile("relative.plist",
            "<plist><dict><key>host</key><string>10.1.2.3</string></dict></plist>");
  auto* files = engine::FileUtils::getInstance();
  auto saved = files->getSearchPaths();
  // The bare name only resolves because the temporary folder is added to the search paths; the
  // saved list is put back right after the load, so later tests see the original search paths.
  files->addSearchPath(enginetest::tempDir());
  EXPECT_TRUE(config->loadConfigFile("relative.plist"));
  files->setSearchPaths(saved);
  EXPECT_EQ(config->getValue("host").asString(), "10.1.2.3");
}

// A probe file is written next to the executable to show that folder is tried first. A name found
// nowhere, and an absolute path, are both returned unchanged.
TEST(FileUtilsTest, ExecutableFolderIsSearchedFirst) {
  auto* files = engine::FileUtils::getInstance();
  std::string exeDir = engine::FileUtils::getExecutableDirectory();
  ASSERT_FALSE(exeDir.empty());
  std::ofstream(exeDir + "/engine-test-probe.txt") << "here";
  EXPECT_EQ(files->fullPathForFilename("engine-test-probe.txt"), exeDir + "/engine-test-probe.txt");
  EXPECT_EQ(files->getStringFromFile("engine-test-probe.txt"), "here");
  std::remove((exeDir + "/engine-test-probe.txt").c_str());
  EXPECT_EQ(files->fullPathForFilename("no-such-file.png"), "no-such-file.png");
  EXPECT_EQ(files->fullPathForFilename("/abs/x.png"), "/abs/x.png");
}

}  // namespace

namespace {

// The bundled file holds "order" as an integer, so a later string save to the same key shows the
// value's type is replaced too.
constexpr const char* kBundled = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>title</key>
  <string>四人牌局</string>
  <key>host</key>
  <string>127.0.0.1</string>
  <key>order</key>
  <integer>0</integer>
</dict>
</plist>
)";

TEST_F(ConfigurationTest, ASavedSettingKeepsEveryOtherKeyAndReadsBack) {
  const std::string bundled = writeFile("bundled.plist", kBundled);
  // The whole settings folder is removed first, so the first save has to create the nested folders
  // and the file itself.
  const std::string user = enginetest::tempDir() + "/settings-home/quartet/strings.plist";
  std::filesystem::remove_all(enginetest::tempDir() + "/settings-home");
  ASSERT_TRUE(config->loadConfigFile(bundled));
  config->setSettingsFile(user);

  // The first save makes the user's file from the loaded one; later saves
  // replace the value in place, whatever type it had.
  EXPECT_TRUE(config->saveSetting("tracker", "1"));
  // "order" was an integer in the bundled file; saving the text "1" overwrites it.
  EXPECT_TRUE(config->saveSetting("order", "1"));
  EXPECT_TRUE(config->saveSetting("tracker", "0"));
  EXPECT_EQ(config->getValue("tracker").asString(), "0");

  // Clearing and reloading from the user's file proves the saves reached the disk, along with the
  // untouched keys copied from the bundled file.
  config->clear();
  ASSERT_TRUE(config->loadConfigFile(user));
  for (const auto& [key, text] : {std::pair{"title", "四人牌局"}, std::pair{"host", "127.0.0.1"},
                                  std::pair{"order", "1"}, std::pair{"tracker", "0"}}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(config->getValue(key).asString(), text);
  }
  std::ifstream in(user);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t keys = 0;
  // Each search resumes one character past the previous hit, so every occurrence is counted once.
  // Saving "tracker" twice must still leave exactly one key, not a second entry appended after the
  // first.
  for (std::size_t at = text.find("<key>tracker</key>"); at != std::string::npos;
       at = text.find("<key>tracker</key>", at + 1)) {
    ++keys;
  }
  EXPECT_EQ(keys, 1u);
}

TEST_F(ConfigurationTest, WithoutASettingsFileASettingLastsForTheRun) {
  // With no settings file set, the save reports failure, yet the value still stands in memory for
  // the rest of the run.
  EXPECT_FALSE(config->saveSetting("tracker", "1"));
  EXPECT_EQ(config->getValue("tracker").asString(), "1");
}

}  // namespace
