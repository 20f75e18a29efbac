// The end-game played exactly: with every hand known, the best play of each
// seat for its side, searched to the end of the game.
#pragma once

#include <optional>

#include "game/playout.h"

namespace game {

// A game won narrowly is worth more than its margin alone says.
inline constexpr int kWinBonus = 60;

// A game's value to `side`: its final margin, `winBonus` more when it wins and
// less when it loses.
int sideValue(const stGame& game, int side, int winBonus = kWinBonus);

// The value to `side` of `game` when every seat plays its best, or nothing
// when that takes more than `nodes` positions (counted down as it searches).
std::optional<int> solveEndgame(const stGame& game, int side, long& nodes,
                                int winBonus = kWinBonus);

}  // namespace game
