// The token that lets a player whose connection ended take its seat back:
// 128 bits from the system's random source, in the form of
// protocol/seat_token.h.
#pragma once

#include <string>
#include <string_view>

namespace server {

// A token that protocol::isWellFormedToken (protocol/seat_token.h) accepts.
std::string newSeatToken();
// Compares in a time that does not depend on where the texts differ, so an
// answer's timing tells nothing of a token.
bool sameSeatToken(std::string_view a, std::string_view b);

}  // namespace server
