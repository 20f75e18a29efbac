// A private table's code: kTableCodeLength characters of kTableCodeAlphabet
// (protocol/limits.h), 5 bits of the system's random source each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

std::string newTableCode();
// The code as the table holds it: upper case, spaces and hyphens left out;
// nothing when what is left is not a code.
std::optional<std::string> readTableCode(std::string_view text);

}  // namespace server
