// Which sounds the table's latest step calls for: the deal, a play, a bomb, a
// pass, another seat down to its last cards, the start of the player's own
// turn, and the end of a game won or lost.
#pragma once

#include <vector>

#include "scenes/table_state.h"

namespace scenes {

enum class Sound { kDeal, kPlay, kBomb, kPass, kLastCards, kTurn, kWin, kLose };

// The file of a sound among the resources.
const char* soundFile(Sound sound);

// In the order they happen: a play before the turn that follows it.
std::vector<Sound> soundsFor(const TableState& table);

// Configuration keys: "volume" 0..100, "mute" "1" for silence.
inline constexpr const char* kVolumeKey = "volume";
inline constexpr const char* kMuteKey = "mute";

}  // namespace scenes
