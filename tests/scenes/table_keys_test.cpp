// The table's keys: one entry for each key, found by its key, and every one
// of them in the README and in the rules' lines in both languages.
#include "scenes/table_keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

std::string readme() {
  std::ifstream in(QUARTET_README);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TableKeysTest, EachKeyHasOneEntryFoundByItsKey) {
  std::set<engine::Key> keys;
  std::set<scenes::KeyAction> actions;
  for (const scenes::stTableKey& entry : scenes::tableKeys()) {
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(keys.insert(entry.key).second);
    EXPECT_TRUE(actions.insert(entry.action).second);
    EXPECT_EQ(scenes::findTableKey(entry.key), &entry);
  }
  EXPECT_EQ(scenes::findTableKey(engine::Key::kOther), nullptr);
  // Every action has its key, the window's full screen too.
  for (int a = 0; a <= static_cast<int>(scenes::KeyAction::kFullScreen); ++a) {
    SCOPED_TRACE(a);
    const auto action = static_cast<scenes::KeyAction>(a);
    const scenes::stTableKey* entry = scenes::findTableKey(scenes::keyFor(action));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->action, action);
  }
}

TEST(TableKeysTest, TheReadmeAndTheRulesNameEveryKey) {
  const std::string text = readme();
  ASSERT_FALSE(text.empty()) << QUARTET_README;
  const std::string english = scenes::keyLineEnglish();
  const std::string chinese = scenes::keyLineChinese();
  for (const scenes::stTableKey& entry : scenes::tableKeys()) {
    SCOPED_TRACE(entry.name);
    EXPECT_NE(text.find(std::string("**") + entry.name + "**"), std::string::npos);
    EXPECT_NE(english.find(std::string(entry.name) + " " + entry.english), std::string::npos);
    EXPECT_NE(chinese.find(std::string(entry.chineseName) + " " + entry.chinese),
              std::string::npos);
  }
}

}  // namespace
