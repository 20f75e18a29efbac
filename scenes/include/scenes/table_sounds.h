// Which sounds a table message calls for: the deal, a play, a bomb, a pass,
// the start of the player's own turn, and the end of a game won or lost.
#pragma once

#include <vector>

#include "protocol/message.h"

namespace scenes {

enum class Sound { kDeal, kPlay, kBomb, kPass, kTurn, kWin, kLose };

// The file of a sound among the resources.
const char* soundFile(Sound sound);

// In the order they happen: a play before the turn that follows it.
std::vector<Sound> soundsFor(const protocol::stMsg& message, int ownSeat);

// Configuration keys: "volume" 0..100, "mute" "1" for silence.
inline constexpr const char* kVolumeKey = "volume";
inline constexpr const char* kMuteKey = "mute";

}  // namespace scenes
