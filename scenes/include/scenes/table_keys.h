// The table's keys, in one table: the key handler, the rules overlay's list
// and the command line's help are all made from it.
#pragma once

#include <span>
#include <string>

#include "engine/platform.h"

namespace scenes {

// What a key does at the table.
enum class KeyAction {
  kHint,
  kPlay,
  kPass,
  kLower,
  kReady,
  kRules,
  kTracker,
  kLastRound,
  kHandOrder,
  kMute,
  kTakeover,
  kSettings,
  // The window's: it switches before any scene sees the key, in the lobby too.
  kFullScreen,
};

struct stTableKey {
  engine::Key key;
  KeyAction action;
  const char* name;     // as printed on the keyboard
  const char* english;  // what it does
  const char* chinese;
  const char* chineseName;  // where the key has a Chinese name of its own
};

std::span<const stTableKey> tableKeys();

// The key's entry, or null for a key the table does not use.
const stTableKey* findTableKey(engine::Key key);
// The key that does `action`.
engine::Key keyFor(KeyAction action);

// "H hint (again for the next play), Enter play, ..." in either language.
std::string keyLineEnglish();
std::string keyLineChinese();

}  // namespace scenes
