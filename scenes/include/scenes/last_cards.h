// A seat down to its last cards, which players of the game expect to be told
// of: its count is shown as a warning, and the step that brings another seat
// down to them is heard once.
#pragma once

#include "scenes/table_state.h"

namespace scenes {

// A seat holding this many cards or fewer (and not out) is down to its last.
inline constexpr int kLastCards = 10;

bool downToLastCards(const stTableSeat& seat);

// The table's latest step is a play that brought its seat, not the player's
// own, from more than kLastCards down to its last cards.
bool stepReachedLastCards(const TableState& table);

}  // namespace scenes
