// The settings' table, their check at start-up and their changes.
#include "scenes/settings.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

#include "engine/audio.h"
#include "engine/configuration.h"
#include "engine/director.h"
#include "engine/renderer_setting.h"
#include "game/bot.h"
#include "scenes/desk_assist.h"
#include "scenes/friends_texts.h"
#include "scenes/hand_order.h"
#include "scenes/language.h"
#include "scenes/language_choice.h"
#include "scenes/table_sounds.h"
#include "texts/catalogue.h"

namespace scenes {

namespace {

using texts::TextId;

// Choice values for the on and off settings; applyToSounds treats only kOn as muted, and the
// full-screen row compares the window's state against these two texts.
constexpr const char* kOff = "0";
constexpr const char* kOn = "1";

// The two-choice list shared by mute, tracker, motion and full screen; stepping wraps, so one step
// either way flips the value.
std::vector<stSettingChoice> offOn() {
  return {{kOff, TextId::kOff}, {kOn, TextId::kOn}};
}

// One choice per entry of kBotLevels, in that order, stored as the level's name and shown with its
// text; this order is also the order steppedValue cycles through.
std::vector<stSettingChoice> levelChoices() {
  std::vector<stSettingChoice> choices;
  for (game::BotLevel level : kBotLevels)
    choices.push_back({game::botLevelName(level), levelTextId(level)});
  return choices;
}

// Each row gives key, label, kind, choices, default value and, for the renderer row alone, the
// flag the panel shows as taking effect after a restart. Row order here is the panel's row order.
// The full-screen row has an empty key because its value is read from and sent to the window,
// never the configuration.
std::vector<stSetting> makeTable() {
  return {
      {kVolumeKey,
       TextId::kVolumeLabel,
       SettingKind::kPercent,
       {},
       std::to_string(engine::Audio::kDefaultVolume)},
      {kMuteKey, TextId::kMuteLabel, SettingKind::kChoice, offOn(), kOff},
      {kBotLevelKey, TextId::kBotLevelLabel, SettingKind::kChoice, levelChoices(),
       game::botLevelName(game::kDefaultBotLevel)},
      {kTrackerKey, TextId::kTrackerLabel, SettingKind::kChoice, offOn(), kOff},
      {kHandOrderKey,
       TextId::kHandOrderLabel,
       SettingKind::kChoice,
       {{kByCodeText, TextId::kByCode}, {kByStrengthText, TextId::kByStrength}},
       kByCodeText},
      {kMotionKey, TextId::kMotionLabel, SettingKind::kChoice, offOn(), kOn},
      {kLanguageKey,
       TextId::kLanguageLabel,
       SettingKind::kChoice,
       {{std::string(kLanguageDefault), TextId::kLanguageDefault},
        {std::string(kLanguageChinese), TextId::kLanguageChinese},
        {std::string(kLanguageEnglish), TextId::kLanguageEnglish}},
       std::string(kLanguageDefault)},
      {engine::kRendererKey,
       TextId::kRendererLabel,
       SettingKind::kChoice,
       {{engine::kRendererAuto, TextId::kRendererAuto},
        {engine::kRendererGl, TextId::kRendererGl},
        {engine::kRendererSoftware, TextId::kRendererSoftware}},
       engine::kRendererAuto,
       true},
      {"", TextId::kFullScreenLabel, SettingKind::kWindow, offOn(), kOff},
  };
}

// Accepts only a whole decimal text from 0 to 100: from_chars must consume every character, so
// "50" passes while "50 ", "+5", "" and "101" give nullopt, and "-3" parses but fails the range
// check.
std::optional<int> percentOf(std::string_view text) {
  int value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 100)
    return std::nullopt;
  return value;
}

// Returns the position of the first choice whose value equals the text, or choices.size() when
// none does, so callers test the result against the size.
std::size_t choiceIndex(const stSetting& setting, std::string_view value) {
  for (std::size_t i = 0; i < setting.choices.size(); ++i) {
    if (setting.choices[i].value == value) return i;
  }
  return setting.choices.size();
}

// Null while the director has no view; windowPlatform passes that on as a null platform.
engine::GLView* windowView() {
  return engine::Director::getInstance()->getOpenGLView();
}

engine::Platform* windowPlatform() {
  engine::GLView* view = windowView();
  return view != nullptr ? view->getPlatform() : nullptr;
}

// What a line on stderr says an accepted value is.
std::string acceptedValues(const stSetting& setting) {
  if (setting.kind == SettingKind::kPercent) return "a whole number from 0 to 100";
  std::string text = "one of";
  for (const stSettingChoice& choice : setting.choices) text += " '" + choice.value + "'";
  return text;
}

// Function-local static, built on first use; keys are the handles from addSettingListener, and
// since handles only grow, map order is the order listeners were added.
std::map<int, SettingListener>& listeners() {
  static std::map<int, SettingListener> all;
  return all;
}

// The sounds belong to the whole program, not to a scene.
void applyToSounds(const stSetting& setting, const std::string& value) {
  // Only the volume and mute rows reach the audio: a volume text that does not parse falls back to
  // the default volume, and mute is on only for exactly kOn.
  auto* audio = engine::Audio::getInstance();
  if (std::string_view(setting.key) == kVolumeKey) {
    audio->setVolume(percentOf(value).value_or(engine::Audio::kDefaultVolume));
  } else if (std::string_view(setting.key) == kMuteKey) {
    audio->setMuted(value == kOn);
  }
}

}  // namespace

// Built once on first call; the span returned and every pointer findSetting hands out point into
// this static vector, so they stay valid for the rest of the run.
std::span<const stSetting> settingsTable() {
  static const std::vector<stSetting> table = makeTable();
  return table;
}

// Linear search by key; null when no row has that key.
const stSetting* findSetting(std::string_view key) {
  for (const stSetting& setting : settingsTable()) {
    if (setting.key == key) return &setting;
  }
  return nullptr;
}

// A percent row takes any text percentOf accepts; every other row takes only one of its choice
// values, so the full-screen row takes kOff or kOn.
bool acceptsValue(const stSetting& setting, std::string_view value) {
  if (setting.kind == SettingKind::kPercent) return percentOf(value).has_value();
  return choiceIndex(setting, value) < setting.choices.size();
}

// The full-screen row reports the window's real state, off when there is no platform; every other
// row reads the configuration and falls back to its default when the key is missing or holds a
// value the row does not accept.
std::string settingValue(const stSetting& setting) {
  if (setting.kind == SettingKind::kWindow) {
    const engine::Platform* platform = windowPlatform();
    return platform != nullptr && platform->placement().fullscreen ? kOn : kOff;
  }
  const engine::Value& value = engine::Configuration::getInstance()->getValue(setting.key);
  if (value.isNull() || !acceptsValue(setting, value.asString())) return setting.defaultValue;
  return value.asString();
}

std::string steppedValue(const stSetting& setting, const std::string& value, int steps) {
  if (setting.kind == SettingKind::kPercent) {
    // An unreadable percent starts from the default volume. With a step of 10, from 47 one up
    // gives (4 + 1) * 10 = 50 and one down gives ((47 + 9) / 10 - 1) * 10 = 40; the result is then
    // clamped to 0..100.
    const int now = percentOf(value).value_or(engine::Audio::kDefaultVolume);
    // To the next multiple of the step in that direction.
    int next = steps > 0 ? (now / kPercentStep + steps) * kPercentStep
                         : ((now + kPercentStep - 1) / kPercentStep + steps) * kPercentStep;
    return std::to_string(std::clamp(next, 0, 100));
  }
  const auto count = static_cast<int>(setting.choices.size());
  // A row with no choices keeps its value unchanged.
  if (count == 0) return value;
  // Choices wrap both ways: with three choices, index 2 plus one gives 0 and index 0 minus one
  // gives ((0 - 1) % 3 + 3) % 3 = 2. A value not in the list counts as index 3, so one step
  // forward lands on index 1.
  const int at = static_cast<int>(std::min(choiceIndex(setting, value), setting.choices.size()));
  const int next = ((at + steps) % count + count) % count;
  return setting.choices[static_cast<std::size_t>(next)].value;
}

// A percent is shown as its own text; a choice shows its label text, and a value not among the
// choices is shown as it stands.
std::string valueLabel(const stSetting& setting, const std::string& value) {
  if (setting.kind == SettingKind::kPercent) return value;
  const std::size_t at = choiceIndex(setting, value);
  return at < setting.choices.size() ? std::string(texts::text(setting.choices[at].label)) : value;
}

// Each stored value a row does not accept is reported on err and overwritten with the row's
// default; a missing key is left alone for settingValue's fallback, and the full-screen row is
// skipped because it has no stored value.
void checkSettings(std::ostream& err) {
  auto* configuration = engine::Configuration::getInstance();
  for (const stSetting& setting : settingsTable()) {
    if (setting.kind == SettingKind::kWindow) continue;
    const engine::Value& value = configuration->getValue(setting.key);
    if (value.isNull() || acceptsValue(setting, value.asString())) continue;
    err << "quartet: the configuration's '" << setting.key << "' is '" << value.asString()
        << "', not " << acceptedValues(setting) << "; using '" << setting.defaultValue << "'\n";
    configuration->setValue(setting.key, engine::Value(setting.defaultValue));
  }
}

// A value the row does not accept is dropped without telling anyone. Otherwise the full-screen row
// toggles the window only when its state differs, while every other row is saved and applied;
// listeners are told in both cases, even when the window already had that state.
void changeSetting(const stSetting& setting, const std::string& value) {
  if (!acceptsValue(setting, value)) return;
  if (setting.kind == SettingKind::kWindow) {
    // Switched as its key does, so that the window's state is kept with it.
    if (settingValue(setting) != value && windowView() != nullptr) windowView()->toggleFullscreen();
  } else {
    engine::Configuration::getInstance()->saveSetting(setting.key, value);
    applyToSounds(setting, value);
    if (std::string_view(setting.key) == kLanguageKey) {
      // A language value that parseLanguage rejects is still saved, but no language is chosen.
      if (const auto language = texts::parseLanguage(value)) chooseLanguage(*language);
    }
  }
  // A copy: a listener may come or go while it is told.
  const std::map<int, SettingListener> told = listeners();
  for (const auto& [handle, listener] : told) listener(setting, value);
}

// Handles start at 1 and grow with each call, so no two listeners share one and 0 is never handed
// out.
int addSettingListener(SettingListener listener) {
  static int nextHandle = 0;
  listeners().emplace(++nextHandle, std::move(listener));
  return nextHandle;
}

// Erasing an unknown or already removed handle does nothing.
void removeSettingListener(int handle) {
  listeners().erase(handle);
}

}  // namespace scenes
