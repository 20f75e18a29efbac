/*
 * Fills and counts "{n}" places in a pattern, where n is one digit. placeAt recognises a place at
 * one position, and both functions walk the pattern a character at a time through it.
 */
#include "texts/text_format.h"

#include <algorithm>

namespace texts {
namespace {

// The number of a place "{n}" starting at `at`, or -1.
int placeAt(std::string_view pattern, std::size_t at, std::size_t* length) {
  if (at + 2 >= pattern.size() || pattern[at] != '{') return -1;
  const char digit = pattern[at + 1];
  if (digit < '0' || digit > '9' || pattern[at + 2] != '}') return -1;
  *length = 3;
  return digit - '0';
}

}  // namespace

std::string fillPlaces(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size();) {
    std::size_t length = 0;
    const int place = placeAt(pattern, i, &length);
    // A place past the arguments, such as "{3}" with two arguments, is copied as plain text.
    if (place >= 0 && static_cast<std::size_t>(place) < args.size()) {
      out += *(args.begin() + place);
      i += length;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

int placeCount(std::string_view pattern) {
  int count = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    std::size_t length = 0;
    // placeAt's -1 becomes 0, so the count is the highest digit plus one: "{0} {2}" gives 3, not
    // 2.
    count = std::max(count, placeAt(pattern, i, &length) + 1);
  }
  return count;
}

}  // namespace texts
