// A private table's code as a player types, pastes or links it.
#pragma once

#include <string>
#include <string_view>

namespace protocol {

// The code in its plain form: letters upper-cased, spaces and hyphens
// dropped, as the server reads it. Empty when what is left is not
// kTableCodeLength characters of kTableCodeAlphabet, so that nothing else is
// ever written into a request.
std::string normalizeTableCode(std::string_view typed);

}  // namespace protocol
