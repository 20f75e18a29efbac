// The operator's report on the kept games (--records PATH --report): for
// each person's name, the games played, won and lost and the points per game
// on average and in total, in all and against each computer level and
// against people.
#pragma once

#include <string>
#include <vector>

#include "server/record_store.h"

namespace server {

// Tab-separated lines under a heading line: name, against ("all", a level,
// or "people"), played, won, lost, points per game (two decimals), points.
// A game is against a level when both opponents are computer players (the
// stronger level when theirs differ), else against people; the points are
// those the player's side took. Names in code order, computer players left
// out.
std::string recordsReport(const std::vector<stKeptGame>& games);

}  // namespace server
