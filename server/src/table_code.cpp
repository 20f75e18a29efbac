/*
 * Makes a new table code: each symbol is picked by the low five bits of one byte from the system's
 * random source.
 */
#include "server/table_code.h"

#include <array>
#include <cstdint>

#include "protocol/limits.h"
#include "server/system_random.h"

namespace server {

static_assert(protocol::kTableCodeAlphabet.size() == 32, "one symbol for each 5 bits");

std::string newTableCode() {
  std::array<std::uint8_t, protocol::kTableCodeLength> bits{};
  fillFromSystemRandom(bits.data(), bits.size());
  std::string code;
  for (std::uint8_t b : bits) code += protocol::kTableCodeAlphabet[b & 31];
  return code;
}

}  // namespace server
