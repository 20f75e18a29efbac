// Filling a text's numbered places: "{0} takes {1} points".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace texts {

// `pattern` with each {n} replaced by args[n]; a place with no argument is kept as written.
std::string fillPlaces(std::string_view pattern, std::initializer_list<std::string_view> args);

// The highest place number in `pattern` plus one (0 when it has none).
int placeCount(std::string_view pattern);

}  // namespace texts
