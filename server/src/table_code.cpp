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

std::optional<std::string> readTableCode(std::string_view text) {
  std::string code;
  for (char c : text) {
    if (c == ' ' || c == '-') continue;
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (protocol::kTableCodeAlphabet.find(c) == std::string_view::npos) return std::nullopt;
    // A long text stops here rather than being copied whole.
    if (code.size() == protocol::kTableCodeLength) return std::nullopt;
    code += c;
  }
  if (code.size() != protocol::kTableCodeLength) return std::nullopt;
  return code;
}

}  // namespace server
