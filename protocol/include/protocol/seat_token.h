// Whether a text is a well-formed seat token: kSeatTokenLength lowercase
// hexadecimal digits (protocol/limits.h). The client keeps only such a token,
// so that it can be written into a request as it is.
#pragma once

#include <string_view>

#include "protocol/limits.h"

namespace protocol {

constexpr bool isWellFormedToken(std::string_view token) {
  if (token.size() != kSeatTokenLength) return false;
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace protocol
