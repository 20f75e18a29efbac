// With `language` zh and then en, the screens of a game show no word of the
// other language and nothing outside the window: the lobby, the table in
// play with its tracker, the last round, the rules, a box and the results.
// With QUARTET_SCREENSHOTS naming a folder, each screen is kept there as a PNG.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/sprite_frames.h"
#include "desk_fixture.h"
#include "engine/configuration.h"
#include "engine/label.h"
#include "protocol/keys.h"
#include "scenes/desk_assist.h"
#include "scenes/hall_scene.h"
#include "scenes/language_choice.h"
#include "scenes/last_round_panel.h"
#include "scenes/results_screen.h"
#include "scenes/rules_overlay.h"
#include "scenes/table_keys.h"
#include "test_support/code_points.h"
#include "texts/catalogue.h"

namespace desk_test {
namespace {

using test_support::codePoints;
using test_support::isChinese;

using engine::Key;
using texts::Language;

// The words of two or more Latin letters in a text.
std::vector<std::string> latinWords(std::string_view text) {
  // Collects runs of ASCII letters. Any other byte ends a run, including digits, spaces and each
  // byte of a UTF-8 Chinese character. Runs of a single letter are dropped, so "K7M" yields no
  // word and "Esc to close" yields "Esc", "to" and "close".
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      word += c;
      continue;
    }
    if (word.size() >= 2) words.push_back(word);
    word.clear();
  }
  // A run still open at the end of the text is kept here, or a label ending in a word would lose
  // that word.
  if (word.size() >= 2) words.push_back(word);
  return words;
}

// Key caps are printed in Latin letters on every keyboard, and a name is
// written alike in every language.
std::set<std::string> keyCaps() {
  // Each table key's name is allowed in both languages, so a Chinese screen may show a key name,
  // or "OpenGL", in Latin letters.
  std::set<std::string> caps{"OpenGL"};
  for (const scenes::stTableKey& key : scenes::tableKeys()) {
    caps.insert(key.name);
    caps.insert(key.chineseName);
  }
  return caps;
}

// The names as the server sends them while its computer plays seat 3.
std::array<std::string, 4> withStandIn(std::array<std::string, 4> names) {
  // Only seat 3's name changes. The array is taken by value, so the caller's names are left as
  // they were.
  names[3] += protocol::kStandInSuffix;
  return names;
}

struct stNames {
  Language language;
  std::array<std::string, 4> seats;  // the players' names, in the language
};

// Lets gtest print a parameter as its language code instead of the raw bytes of the struct.
void PrintTo(const stNames& names, std::ostream* out) {
  *out << texts::languageCode(names.language);
}

class LanguageScreensTest : public DeskTest, public testing::WithParamInterface<stNames> {
 protected:
  void SetUp() override {
    // The assist and the tracker are switched on, and the language is chosen, before
    // DeskTest::SetUp runs.
    engine::Configuration::getInstance()->setValue(scenes::kAssistKey, engine::Value("1"));
    engine::Configuration::getInstance()->setValue(scenes::kTrackerKey, engine::Value("1"));
    scenes::useLanguage(GetParam().language);
    DeskTest::SetUp();
  }
  void TearDown() override {
    // Restores the tracker setting and the original language so that later tests do not inherit
    // them, then registers the sprite frames again.
    engine::Configuration::getInstance()->setValue(scenes::kTrackerKey, engine::Value("0"));
    scenes::useLanguage(Language::kOriginal);
    ASSERT_EQ(app::registerSpriteFrames(), "");
  }

  // Every text in sight is in the chosen language and inside the window.
  void expectOneLanguage(engine::Node* root, const std::string& screen) {
    SCOPED_TRACE(screen);
    keep(screen);
    const std::set<std::string> caps = keyCaps();
    for (engine::Label* label : engine::findNodes<engine::Label>(root)) {
      const std::string& text = label->getString();
      // Empty labels and labels out of sight are skipped, so only what can be seen is held to the
      // language and the bounds.
      if (text.empty() || !label->isVisibleOnScreen()) continue;
      // An English screen may hold no Chinese code point at all. A Chinese screen may hold Latin
      // words only when they are key caps.
      if (GetParam().language == Language::kEn) {
        for (std::uint32_t cp : codePoints(text)) {
          EXPECT_FALSE(isChinese(cp)) << "Chinese on the English screen: " << text;
        }
      } else {
        for (const std::string& word : latinWords(text)) {
          EXPECT_TRUE(caps.count(word))
              << "English on the Chinese screen: " << word << " in " << text;
        }
      }
      const engine::Size size = label->getContentSize();
      // These are the label's lower-left and upper-right corners in world space. The bounds below
      // allow one unit of overhang at each edge.
      const engine::Vec2 low = label->convertToWorldSpace(engine::Vec2(0, 0));
      const engine::Vec2 high = label->convertToWorldSpace(engine::Vec2(size.width, size.height));
      EXPECT_GE(low.x, -1) << text;
      EXPECT_GE(low.y, -1) << text;
      EXPECT_LE(high.x, 1025) << text;
      EXPECT_LE(high.y, 769) << text;
    }
  }

  void expectOneLanguage(const engine::HeadlessApp::Box& box) {
    // A box is held to a stricter rule than a screen: on the Chinese side it may contain no Latin
    // word at all, key caps included.
    const std::string text = box.title + "\n" + box.text;
    if (GetParam().language == Language::kEn) {
      for (std::uint32_t cp : codePoints(text)) EXPECT_FALSE(isChinese(cp)) << text;
    } else {
      EXPECT_TRUE(latinWords(text).empty()) << text;
    }
  }

  void keep(const std::string& screen) {
    const char* folder = std::getenv("QUARTET_SCREENSHOTS");
    // Without the variable nothing is written. With it, each checked screen is rendered to a file
    // named like <folder>/<code>-lobby.png.
    if (folder == nullptr) return;
    const std::string code(texts::languageCode(GetParam().language));
    app.renderToPng(std::string(folder) + "/" + code + "-" + screen + ".png");
  }
};

TEST_P(LanguageScreensTest, TheLobbyIsInOneLanguage) {
  scenes::CHallScene* lobby = scenes::CHallScene::create(script.link(), "");
  ASSERT_NE(lobby, nullptr);
  app.runLayer(lobby);
  script.serve(R"({"opt":"query","online":"12"})");
  // Half a second of virtual time lets the lobby take in the served answer before its labels are
  // read.
  app.advance(0.5);
  expectOneLanguage(lobby, "lobby");
}

TEST_P(LanguageScreensTest, TheTableInPlayAndItsPanelsAreInOneLanguage) {
  const std::array<std::string, 4>& names = GetParam().seats;
  openTable(5, 2, names[2]);
  auto* assist = engine::findNodes<scenes::CDeskAssist>(table).at(0);
  serve(changeMessage(withStandIn(names), {1, 1, 0, 1}));
  readyAndDeal("8,9,12,13,40,52,53,");
  serve({gameMessage(-1, "", 3, "", 0, 1), gameMessage(3, "26", 0, "16,17,", 10),
         gameMessage(0, "27", 1, "", 10), gameMessage(1, "27", 2, "", 10),
         gameMessage(2, "7", 3, "", 10), gameMessage(-1, "", 3, "", 0, 1),
         gameMessage(3, "25", 0, "20,", 0), gameMessage(0, "26", 1, "", 0)});
  ASSERT_TRUE(assist->trackerShown());
  expectOneLanguage(table, "table");

  // Each panel is opened by its key, checked, and closed by the same key, so the next screen is
  // checked without it on top.
  app.pressKey(Key::kL);
  ASSERT_TRUE(assist->lastRoundPanel()->isOpen());
  expectOneLanguage(table, "last-round");
  app.pressKey(Key::kL);

  app.pressKey(Key::kF1);
  ASSERT_TRUE(assist->rulesOverlay()->isOpen());
  expectOneLanguage(table, "rules");
  app.pressKey(Key::kF1);

  app.pressKey(scenes::keyFor(scenes::KeyAction::kSettings));
  ASSERT_TRUE(assist->settingsShown());
  expectOneLanguage(table, "settings");
  app.pressKey(Key::kEscape);

  // Leaving in the middle of a game asks first.
  press(table->returnButton);
  // The box raised by the return button is the last one queued, so the back() of the taken list is
  // the one checked.
  ASSERT_FALSE(app.boxes().empty());
  expectOneLanguage(app.takeBoxes().back());
}

TEST_P(LanguageScreensTest, TheResultsAreInOneLanguage) {
  const std::array<std::string, 4>& names = GetParam().seats;
  openTable(5, 2, names[2]);
  serve(changeMessage(withStandIn(names), {1, 1, 0, 1}));
  readyAndDeal("8,9,12,13,40,");
  serve(overMessage({20, -20, 20, -20}));
  // The boxes raised by the game's end are checked and drained first. Answering the model's
  // current box by its serial then lets the results screen open within 0.1 s.
  for (const engine::HeadlessApp::Box& box : app.takeBoxes()) expectOneLanguage(box);
  auto* results = engine::findNodes<scenes::CResultsScreen>(table).at(0);
  table->model().answerBox(table->model().box().serial, 0);
  app.advance(0.1);
  ASSERT_TRUE(results->isOpen());
  expectOneLanguage(table, "results");
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageScreensTest,
                         testing::Values(stNames{Language::kZh, {"东家", "北家", "我", "西家"}},
                                         stNames{Language::kEn, {"east", "north", "me", "west"}}),
                         [](const testing::TestParamInfo<stNames>& param) {
                           // Names each instantiation by its language code rather than by an
                           // index.
                           return std::string(texts::languageCode(param.param.language));
                         });

}  // namespace
}  // namespace desk_test
