// The server's table messages read into the table's facts: the one place a
// message becomes a step of the table state.
#pragma once

#include <optional>

#include "protocol/message.h"
#include "scenes/table_state.h"

namespace scenes {

// Applies one server message; one that is no step of the table (a late lobby
// reply, the time-out) leaves the state as it is and returns false.
bool applyMessage(TableState& state, const protocol::stMsg& message);

// The match a "table" message tells; none when it tells none (a server that
// keeps no match) or tells it out of all sense.
std::optional<stTableMatch> matchOf(const protocol::stMsg& message);

}  // namespace scenes
