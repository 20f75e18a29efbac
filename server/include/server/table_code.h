// A new private table's code: kTableCodeLength characters of
// kTableCodeAlphabet (protocol/limits.h), 5 bits of the system's random
// source each. Codes sent are read with protocol/table_code.h.
#pragma once

#include <string>

namespace server {

std::string newTableCode();

}  // namespace server
