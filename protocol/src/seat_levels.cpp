/*
 * Splits the comma-separated bot levels into one string per seat; seats with no text stay empty.
 */
#include "protocol/seat_levels.h"

#include <cstddef>

namespace protocol {

std::array<std::string, cards::kSeats> seatLevels(std::string_view bots) {
  std::array<std::string, cards::kSeats> levels;
  std::size_t seat = 0;
  for (char c : bots) {
    if (c == ',') {
      // Commas past the last seat end the split.
      if (++seat == levels.size()) break;
    } else {
      levels[seat] += c;
    }
  }
  return levels;
}

}  // namespace protocol
