// A replay's keys, in one table: the replay's key handler, its key line on
// the screen and the command line's help are made from it.
#pragma once

#include <span>
#include <string>

#include "engine/platform.h"
#include "scenes/replay_model.h"

namespace scenes {

enum class ReplayAction {
  kForward,
  kBack,
  kNextRound,
  kPreviousRound,
  kPlayPause,
  kFaster,
  kSlower,
  kStart,
  kEnd,
  kExport,
  kLeave,
};

struct stReplayKey {
  engine::Key key;
  ReplayAction action;
  const char* name;     // as printed on the keyboard
  const char* english;  // what it does
  const char* chinese;
};

std::span<const stReplayKey> replayKeys();
// The key's entry, or null for a key the replay does not use.
const stReplayKey* findReplayKey(engine::Key key);
// "← 后退一手 → 前进一手 …", shown under the replay.
std::string replayKeyLine();

// Does what `action` does to the model; false for the actions that are the
// scene's (export, leave).
bool applyReplayAction(CReplayModel& replay, ReplayAction action);

}  // namespace scenes
