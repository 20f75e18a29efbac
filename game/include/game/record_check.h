// Whether a record tells a game that can have been played: the deal, every
// turn and the outcome, checked by playing the record through the rules.
#pragma once

#include <string>

#include "game/record.h"

namespace game {

// Empty when `record` is such a game, else one line saying the first thing
// wrong with it: a dealt card that is none, hands that are no deal of the
// shoe, a turn by a seat not in turn, a card its seat does not hold, a play
// the rules do not allow, or rounds, scores, end or results that do not
// follow from the turns.
std::string recordProblem(const stGameRecord& record);

}  // namespace game
