// The player's settings, in one table: what the settings screen offers, what
// the configuration accepts for each key, and each one's default. A change is
// kept in the user's configuration and takes effect at once: the sounds here,
// the rest through whoever listens (the table, the local game).
#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "texts/text_id.h"

namespace scenes {

enum class SettingKind {
  kChoice,   // one of a list
  kPercent,  // a whole number 0..100, stepped by tens on the screen
  kWindow,   // the window's full screen, kept with the window's state
};

struct stSettingChoice {
  std::string value;
  texts::TextId label;
};

struct stSetting {
  const char* key;  // in the configuration; empty for the window's own
  texts::TextId label;
  SettingKind kind;
  std::vector<stSettingChoice> choices;  // kChoice and kWindow
  std::string defaultValue;
  bool afterRestart = false;  // taken up at the next start
};

inline constexpr int kPercentStep = 10;
// The computer players' level in a local game.
inline constexpr const char* kBotLevelKey = "bot-level";

std::span<const stSetting> settingsTable();
const stSetting* findSetting(std::string_view key);

bool acceptsValue(const stSetting& setting, std::string_view value);
// The configured value when it is accepted, else the default.
std::string settingValue(const stSetting& setting);
// The value `steps` places on (negative: back), wrapping for a choice and
// stopping at the ends for a percentage.
std::string steppedValue(const stSetting& setting, const std::string& value, int steps);
// The value as the screen shows it, in the current language.
std::string valueLabel(const stSetting& setting, const std::string& value);

// At start-up: each configured value that a setting does not accept is named
// in one line on `err` and replaced by the default for this run.
void checkSettings(std::ostream& err);

// Keeps `value` in the user's configuration (the window's own in its state)
// and applies it now.
void changeSetting(const stSetting& setting, const std::string& value);

// Told of each change after it is kept; the handle removes it.
using SettingListener = std::function<void(const stSetting&, const std::string&)>;
int addSettingListener(SettingListener listener);
void removeSettingListener(int handle);

}  // namespace scenes
