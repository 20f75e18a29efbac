// The replay's keys and what they do.
#include "scenes/replay_keys.h"

#include <algorithm>
#include <array>

#include "texts/language.h"

namespace scenes {
namespace {

using engine::Key;

// Each entry gives the key, its action, the key's shown name and its English and Chinese
// descriptions. replayKeyLine lists the entries in this order, and findReplayKey takes the first
// match, so a key entered twice would only reach its first action.
constexpr std::array<stReplayKey, 11> kKeys = {{
    {Key::kRight, ReplayAction::kForward, "→", "next play", "下一手"},
    {Key::kLeft, ReplayAction::kBack, "←", "previous play", "上一手"},
    {Key::kDown, ReplayAction::kNextRound, "↓", "next round", "下一轮"},
    {Key::kUp, ReplayAction::kPreviousRound, "↑", "previous round", "上一轮"},
    {Key::kSpace, ReplayAction::kPlayPause, "Space", "play or pause", "播放/暂停"},
    {Key::kPlus, ReplayAction::kFaster, "+", "faster", "加速"},
    {Key::kMinus, ReplayAction::kSlower, "-", "slower", "减速"},
    {Key::kHome, ReplayAction::kStart, "Home", "to the start", "开头"},
    {Key::kEnd, ReplayAction::kEnd, "End", "to the end", "结尾"},
    {Key::kE, ReplayAction::kExport, "E", "export as a file", "导出"},
    {Key::kEscape, ReplayAction::kLeave, "Esc", "back to the list", "返回"},
}};

}  // namespace

std::span<const stReplayKey> replayKeys() {
  return kKeys;
}

// A linear search over the table; the pointer refers into the static array, and a key not in the
// table gives nullptr.
const stReplayKey* findReplayKey(engine::Key key) {
  const auto found = std::find_if(kKeys.begin(), kKeys.end(),
                                  [key](const stReplayKey& entry) { return entry.key == key; });
  return found != kKeys.end() ? &*found : nullptr;
}

// Joins every entry as "name description" with two spaces between entries, such as "→ next play  ←
// previous play". The language is checked once per call, and any language but kEn gets the Chinese
// texts.
std::string replayKeyLine() {
  const bool english = texts::currentLanguage() == texts::Language::kEn;
  std::string line;
  for (const stReplayKey& entry : kKeys) {
    if (!line.empty()) line += "  ";
    line += std::string(entry.name) + " " + (english ? entry.english : entry.chinese);
  }
  return line;
}

// True when the model handled the action itself. Export and leaving need the scene, so they return
// false for the caller to handle; the final return covers values outside the listed cases.
bool applyReplayAction(CReplayModel& replay, ReplayAction action) {
  switch (action) {
    case ReplayAction::kForward:
      replay.forward();
      return true;
    case ReplayAction::kBack:
      replay.back();
      return true;
    case ReplayAction::kNextRound:
      replay.nextRound();
      return true;
    case ReplayAction::kPreviousRound:
      replay.previousRound();
      return true;
    case ReplayAction::kPlayPause:
      replay.togglePlaying();
      return true;
    case ReplayAction::kFaster:
      replay.faster();
      return true;
    case ReplayAction::kSlower:
      replay.slower();
      return true;
    case ReplayAction::kStart:
      replay.toStart();
      return true;
    case ReplayAction::kEnd:
      replay.toEnd();
      return true;
    case ReplayAction::kExport:
    case ReplayAction::kLeave:
      return false;
  }
  return false;
}

}  // namespace scenes
