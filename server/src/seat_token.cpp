/*
 * Makes random hex seat tokens from system randomness and compares two tokens without stopping at
 * the first differing character.
 */
#include "server/seat_token.h"

#include <array>
#include <cstdint>

#include "protocol/seat_token.h"
#include "server/system_random.h"

namespace server {

std::string newSeatToken() {
  // Each byte becomes two hex digits, so the token is kTokenLength characters long.
  std::array<std::uint8_t, protocol::kTokenLength / 2> bits{};
  fillFromSystemRandom(bits.data(), bits.size());
  constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (std::uint8_t b : bits) {
    token += kDigits[b >> 4];
    token += kDigits[b & 15];
  }
  return token;
}

bool sameSeatToken(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char differ = 0;
  // Every character is XORed into one value, so the loop runs the full length whatever matches.
  for (std::size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

}  // namespace server
