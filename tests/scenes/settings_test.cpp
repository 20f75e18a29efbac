// The settings: a configured value the program can not use is named on one
// line and the default taken; the settings screen at the table, by mouse and
// by keys, applies each change at once and keeps it in the user's own file,
// where the next run finds it.
#include "scenes/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "desk_fixture.h"
#include "engine/audio.h"
#include "engine/configuration.h"
#include "scenes/desk_assist.h"
#include "scenes/hall_scene.h"
#include "scenes/hand_order.h"
#include "scenes/language_choice.h"
#include "scenes/settings_panel.h"
#include "texts/catalogue.h"

namespace desk_test {
namespace {

using engine::Key;

// Each case sets only its one bad key in a cleared configuration. The check must write exactly one
// line that quotes the key and "using '<default>'". It must also leave the default both in the
// configuration and in settingValue.
TEST(SettingsCheckTest, AValueThatCanNotBeUsedIsNamedAndTheDefaultTaken) {
  struct Case {
    const char* key;
    const char* value;
  };
  // The stepping test below shows 0 and 100 as the volume's bounds, so 101 and -5 fall outside. ""
  // and "50%" are not plain numbers.
  const Case bad[] = {
      {"volume", "loud"},    {"volume", "101"}, {"volume", "-5"},        {"volume", ""},
      {"volume", "50%"},     {"mute", "yes"},   {"bot-level", "genius"}, {"tracker", "2"},
      {"handorder", "suit"}, {"motion", "2"},   {"language", "fr"},      {"renderer", "vulkan"},
  };
  auto* config = engine::Configuration::getInstance();
  for (const Case& c : bad) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    const scenes::stSetting* setting = scenes::findSetting(c.key);
    ASSERT_NE(setting, nullptr);
    config->clear();
    config->setValue(c.key, engine::Value(c.value));
    std::ostringstream err;
    scenes::checkSettings(err);
    const std::string line = err.str();
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_NE(line.find("'" + std::string(c.key) + "'"), std::string::npos) << line;
    EXPECT_NE(line.find("using '" + setting->defaultValue + "'"), std::string::npos) << line;
    EXPECT_EQ(config->getValue(c.key).asString(), setting->defaultValue);
    EXPECT_EQ(scenes::settingValue(*setting), setting->defaultValue);
  }

  // Values it can use pass without a word.
  config->clear();
  // Usable values give no output and are left as they were.
  for (auto [key, value] :
       {std::pair{"volume", "35"}, std::pair{"mute", "1"}, std::pair{"bot-level", "expert"},
        std::pair{"language", "en"}, std::pair{"renderer", "software"}}) {
    config->setValue(key, engine::Value(value));
  }
  std::ostringstream err;
  scenes::checkSettings(err);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(config->getValue("volume").asString(), "35");
  EXPECT_EQ(config->getValue("bot-level").asString(), "expert");
  config->clear();
}

// The volume moves by 10 and holds at 100 and at 0. The hand order has two values here, so a step
// either way lands on the other.
TEST(SettingsCheckTest, TheVolumeStepsByTensAndAChoiceWraps) {
  const scenes::stSetting& volume = *scenes::findSetting("volume");
  EXPECT_EQ(scenes::steppedValue(volume, "35", 1), "40");
  EXPECT_EQ(scenes::steppedValue(volume, "35", -1), "30");
  EXPECT_EQ(scenes::steppedValue(volume, "100", 1), "100");
  EXPECT_EQ(scenes::steppedValue(volume, "0", -1), "0");
  const scenes::stSetting& order = *scenes::findSetting("handorder");
  EXPECT_EQ(scenes::steppedValue(order, "strength", 1), "code");
  EXPECT_EQ(scenes::steppedValue(order, "code", -1), "strength");
}

class SettingsScreenTest : public DeskTest {
 protected:
  // XDG_CONFIG_HOME must be set, or the path is built from a null pointer. The user file is
  // removed so each test starts with nothing saved. The file is set before DeskTest::SetUp so the
  // table writes its changes there. The audio is reset because it is shared by every test.
  void SetUp() override {
    auto* config = engine::Configuration::getInstance();
    config->clear();
    config->setValue(scenes::kAssistKey, engine::Value("1"));
    userFile =
        std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "quartet" / "settings_test.plist";
    std::filesystem::remove(userFile);
    config->setSettingsFile(userFile.string());
    engine::Audio::getInstance()->setVolume(engine::Audio::kDefaultVolume);
    engine::Audio::getInstance()->setMuted(false);
    DeskTest::SetUp();
    openTable(5, 2);
    // at(0) throws when the table has no assist.
    assist = engine::findNodes<scenes::CDeskAssist>(table).at(0);
  }
  // Puts assist back on for the tests that follow.
  void TearDown() override {
    engine::Configuration::getInstance()->clear();
    engine::Configuration::getInstance()->setValue(scenes::kAssistKey, engine::Value("1"));
    DeskTest::TearDown();
  }

  // Gives the key's index in settingsTable, or the table's size when the key is absent; that size
  // is no valid row.
  std::size_t rowOf(const char* key) const {
    const auto settings = scenes::settingsTable();
    const auto found =
        std::find_if(settings.begin(), settings.end(),
                     [key](const scenes::stSetting& s) { return std::string_view(s.key) == key; });
    return static_cast<std::size_t>(found - settings.begin());
  }
  // A click on a control of the screen, where it stands in the window.
  void click(engine::Node* control) {
    // The controls sit inside the panel, so their position is converted to window space before the
    // tap.
    const engine::Vec2 at = control->getParent()->convertToWorldSpace(control->getPosition());
    app.tap(at.x, at.y);
  }
  // The message taken by the table's next tick, and no more time than that.
  void deliver(const std::string& text) {
    ASSERT_TRUE(script.serve(text)) << text;
    // The 5 ms steps, with at most 100 of them, stop as soon as the message is taken. A slide that
    // has just started is therefore still running when moving() is checked.
    for (int guard = 0; !script.records.empty() && guard < 100; ++guard) app.advance(0.005);
    ASSERT_TRUE(script.records.empty());
  }
  // The row chosen with the keys from the top.
  void selectWithKeys(std::size_t row) {
    while (assist->settingsPanel()->selectedRow() != row) app.pressKey(Key::kDown);
  }

  std::filesystem::path userFile;
  scenes::CDeskAssist* assist = nullptr;
};

TEST_F(SettingsScreenTest, ChangesApplyAtOnceAndAreKeptForTheNextRun) {
  readyAndDeal("0,8,9,12,13,40,");
  serve(gameMessage(1, "26", 2, "10,"));
  ASSERT_FALSE(assist->settingsShown());
  click(assist->settingsButton());
  ASSERT_TRUE(assist->settingsShown());
  scenes::CSettingsPanel* panel = assist->settingsPanel();
  const auto& rows = panel->rows();

  // By mouse: the volume's arrow, the tracker's value, the hand order's arrow.
  click(rows[rowOf("volume")].more);
  // One step up from the reset volume reads 90.
  EXPECT_EQ(engine::Audio::getInstance()->volume(), 90);
  click(rows[rowOf("tracker")].value);
  EXPECT_TRUE(assist->trackerShown());
  click(rows[rowOf("handorder")].less);
  EXPECT_EQ(assist->handOrder(), scenes::HandOrder::kByStrength);
  const cards::CardList strength =
      scenes::orderHand(cards::CardList{0, 8, 9, 12, 13, 40}, scenes::HandOrder::kByStrength);
  EXPECT_EQ(handCodes(), std::vector<int>(strength.begin(), strength.end()))
      << "the hand is shown in the new order";

  // By keys: down to the row, right to change it, Esc to close.
  selectWithKeys(rowOf("mute"));
  app.pressKey(Key::kRight);
  EXPECT_TRUE(engine::Audio::getInstance()->muted());
  selectWithKeys(rowOf("bot-level"));
  app.pressKey(Key::kLeft);
  EXPECT_EQ(panel->valueOf(rowOf("bot-level")), "normal");
  selectWithKeys(rowOf("language"));
  app.pressKey(Key::kRight);
  // The language is stored at once but is applied only when the lobby is created, as checked
  // below.
  EXPECT_EQ(panel->valueOf(rowOf("language")), "zh");
  EXPECT_EQ(texts::currentLanguage(), texts::Language::kOriginal)
      << "the table keeps its words through the game";
  EXPECT_TRUE(nothingSent()) << "no key reached the table while the screen was open";
  app.pressKey(Key::kEscape);
  EXPECT_FALSE(assist->settingsShown());

  // The next run reads them from the user's file.
  auto* config = engine::Configuration::getInstance();
  // Clearing and reloading the user file shows that every change was written there.
  config->clear();
  ASSERT_TRUE(config->loadConfigFile(userFile.string()));
  EXPECT_EQ(config->getValue("volume").asString(), "90");
  EXPECT_EQ(config->getValue("mute").asString(), "1");
  EXPECT_EQ(config->getValue("tracker").asString(), "1");
  EXPECT_EQ(config->getValue("handorder").asString(), "strength");
  EXPECT_EQ(config->getValue("bot-level").asString(), "normal");
  EXPECT_EQ(config->getValue("language").asString(), "zh");
  // The volume is reset first, so the 90 read below must come from the new table applying the
  // saved value.
  engine::Audio::getInstance()->setVolume(engine::Audio::kDefaultVolume);
  config->setValue(scenes::kAssistKey, engine::Value("1"));
  openTable(6, 1);
  auto* next = engine::findNodes<scenes::CDeskAssist>(table).at(0);
  EXPECT_TRUE(next->trackerShown());
  EXPECT_EQ(next->handOrder(), scenes::HandOrder::kByStrength);
  EXPECT_EQ(engine::Audio::getInstance()->volume(), 90);

  // The lobby the player goes back to speaks the language chosen at the table.
  scenes::CHallScene* lobby = scenes::CHallScene::create();
  ASSERT_NE(lobby, nullptr);
  EXPECT_EQ(texts::currentLanguage(), texts::Language::kZh);
  // Puts the language back for the tests that follow.
  scenes::useLanguage(texts::Language::kOriginal);
}

TEST_F(SettingsScreenTest, MotionOffSetsTheMovingCardsDownAtOnceAndIsKept) {
  // Motion is turned on before the table opens, so this table slides its plays in.
  engine::Configuration::getInstance()->setValue(scenes::kMotionKey, engine::Value("1"));
  openTable(6, 2);
  assist = engine::findNodes<scenes::CDeskAssist>(table).at(0);
  readyAndDeal("8,9,12,13,");
  serve(gameMessage(-1, "27", 1, "", 0, 1));
  deliver(gameMessage(1, "24", 2, "20,21,22,", 10));
  ASSERT_TRUE(assist->moving()) << "the play slides in";
  app.pressKey(scenes::keyFor(scenes::KeyAction::kSettings));
  scenes::CSettingsPanel* panel = assist->settingsPanel();
  EXPECT_EQ(panel->valueOf(rowOf("motion")), "1");
  selectWithKeys(rowOf("motion"));
  app.pressKey(Key::kRight);
  EXPECT_EQ(panel->valueOf(rowOf("motion")), "0");
  // Turning motion off ends the running slide at once, not only the next one.
  EXPECT_FALSE(assist->moving());
  app.pressKey(Key::kEscape);
  deliver(gameMessage(2, "23", 3, "32,33,34,35,", 20));
  EXPECT_FALSE(assist->moving()) << "the next play lands where it belongs";

  auto* config = engine::Configuration::getInstance();
  config->clear();
  ASSERT_TRUE(config->loadConfigFile(userFile.string()));
  EXPECT_EQ(config->getValue("motion").asString(), "0");
  // The value is read back both from the file and through motionEnabled.
  EXPECT_FALSE(scenes::motionEnabled());
}

TEST_F(SettingsScreenTest, TheKeyOpensItAndEveryClickStaysOnIt) {
  readyAndDeal("8,9,12,");
  serve(gameMessage(1, "26", 2, "10,"));
  app.pressKey(scenes::keyFor(scenes::KeyAction::kSettings));
  ASSERT_TRUE(assist->settingsShown());
  // The pass button beneath is not pressed, nor does Space pass.
  press(table->noputButton);
  app.pressKey(Key::kSpace);
  EXPECT_TRUE(nothingSent());
  EXPECT_TRUE(assist->settingsShown());
  // The same key closes the panel again. The button and the panel's close button do the same by
  // mouse.
  app.pressKey(scenes::keyFor(scenes::KeyAction::kSettings));
  EXPECT_FALSE(assist->settingsShown());
  click(assist->settingsButton());
  ASSERT_TRUE(assist->settingsShown());
  click(assist->settingsPanel()->closeButton());
  EXPECT_FALSE(assist->settingsShown());
}

}  // namespace
}  // namespace desk_test
