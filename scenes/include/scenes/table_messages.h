// The server's table messages read into the table's facts: the one place a
// message becomes a step of the table state.
#pragma once

#include "protocol/message.h"
#include "scenes/table_state.h"

namespace scenes {

// Applies one server message; one that is no step of the table (a late lobby
// reply, the time-out) leaves the state as it is and returns false.
bool applyMessage(TableState& state, const protocol::stMsg& message);

}  // namespace scenes
