// A seat's token: 128 random bits as lowercase hexadecimal digits. The
// client keeps only a well-formed token, so that it can be written into a
// request as it is.
#pragma once

#include <cstddef>
#include <string_view>

namespace protocol {

inline constexpr std::size_t kTokenLength = 32;

constexpr bool isWellFormedToken(std::string_view token) {
  if (token.size() != kTokenLength) return false;
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace protocol
