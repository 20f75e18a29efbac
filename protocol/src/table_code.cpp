/*
 * Turns a typed table code into canonical form: spaces and hyphens are skipped, lowercase letters
 * raised, and any character outside the alphabet or a wrong length yields an empty string.
 */
#include "protocol/table_code.h"

#include "protocol/limits.h"

namespace protocol {

std::string normalizeTableCode(std::string_view typed) {
  std::string code;
  for (char c : typed) {
    if (c == ' ' || c == '-') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (kTableCodeAlphabet.find(c) == std::string_view::npos) return {};
    if (code.size() == kTableCodeLength) return {};
    code += c;
  }
  return code.size() == kTableCodeLength ? code : std::string();
}

}  // namespace protocol
