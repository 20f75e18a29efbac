// The table's keys and what they do.
#include "scenes/table_keys.h"

#include <algorithm>
#include <array>

namespace scenes {
namespace {

using engine::Key;

// Each key appears once and each action once, so both lookups below have at most one answer; the
// order of entries is the order of the help lines.
constexpr std::array<stTableKey, 13> kKeys = {{
    {Key::kH, KeyAction::kHint, "H", "hint (again for the next play)", "提示（再按换下一种）", "H"},
    {Key::kEnter, KeyAction::kPlay, "Enter", "play", "出牌", "Enter"},
    {Key::kSpace, KeyAction::kPass, "Space", "pass", "不出", "空格"},
    {Key::kEscape, KeyAction::kLower, "Esc", "lower the cards", "放下选中的牌", "Esc"},
    {Key::kR, KeyAction::kReady, "R", "ready", "准备", "R"},
    {Key::kF1, KeyAction::kRules, "F1", "these rules", "本规则", "F1"},
    {Key::kT, KeyAction::kTracker, "T", "card tracker", "记牌", "T"},
    {Key::kL, KeyAction::kLastRound, "L", "last round", "上轮", "L"},
    {Key::kS, KeyAction::kHandOrder, "S", "hand order (by code or by strength)",
     "理牌（按牌面或按大小）", "S"},
    {Key::kM, KeyAction::kMute, "M", "mute", "静音", "M"},
    {Key::kA, KeyAction::kTakeover, "A", "the computer plays the turns", "托管", "A"},
    {Key::kF2, KeyAction::kSettings, "F2", "settings", "设置", "F2"},
    {Key::kF11, KeyAction::kFullScreen, "F11", "full screen and back", "全屏/窗口", "F11"},
}};

}  // namespace

std::span<const stTableKey> tableKeys() {
  return kKeys;
}

// Null for a key with no entry in the table.
const stTableKey* findTableKey(engine::Key key) {
  const auto found = std::find_if(kKeys.begin(), kKeys.end(),
                                  [key](const stTableKey& entry) { return entry.key == key; });
  return found != kKeys.end() ? &*found : nullptr;
}

// kOther when no entry has the action.
engine::Key keyFor(KeyAction action) {
  const auto found = std::find_if(kKeys.begin(), kKeys.end(), [action](const stTableKey& entry) {
    return entry.action == action;
  });
  return found != kKeys.end() ? found->key : Key::kOther;
}

// Entries are joined as name then text, separated by ", " and ended with a full stop.
std::string keyLineEnglish() {
  std::string line;
  for (const stTableKey& entry : kKeys) {
    if (!line.empty()) line += ", ";
    line += std::string(entry.name) + " " + entry.english;
  }
  return line + ".";
}

// The same line from each entry's Chinese name and text, using the full-width comma and stop.
std::string keyLineChinese() {
  std::string line;
  for (const stTableKey& entry : kKeys) {
    if (!line.empty()) line += "，";
    line += std::string(entry.chineseName) + " " + entry.chinese;
  }
  return line + "。";
}

}  // namespace scenes
