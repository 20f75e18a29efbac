#include "server/seat_token.h"

#include <sys/random.h>

#include <array>
#include <cstdint>
#include <random>

#include "protocol/seat_token.h"

namespace server {

std::string newSeatToken() {
  std::array<std::uint8_t, protocol::kTokenLength / 2> bits{};
  std::size_t got = 0;
  while (got < bits.size()) {
    const ssize_t n = ::getrandom(bits.data() + got, bits.size() - got, 0);
    if (n <= 0) break;
    got += std::size_t(n);
  }
  if (got < bits.size()) {
    // No getrandom: the library's device, which reads the same source.
    std::random_device device;
    for (std::uint8_t& b : bits) b = std::uint8_t(device());
  }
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
  for (std::size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

}  // namespace server
