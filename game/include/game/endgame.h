// The end-game played exactly: with every hand known, the best play of each
// seat for its side, searched to the end of the game.
#pragma once

#include <optional>

#include "game/playout.h"

namespace game {

// A game's value to `side`: its final margin, and a bonus when it wins.
int sideValue(const stGame& game, int side);

// The value to `side` of `game` when every seat plays its best, or nothing
// when that takes more than `nodes` positions (counted down as it searches).
std::optional<int> solveEndgame(const stGame& game, int side, long& nodes);

}  // namespace game
