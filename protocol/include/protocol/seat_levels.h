// The computer players' levels of a table's four seats, as "table" tells them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "cards/seats.h"

namespace protocol {

// Seats 0..3 from four comma-separated levels (",hard,,expert"); "" for a
// human or an empty seat, and for seats the text does not reach.
std::array<std::string, cards::kSeats> seatLevels(std::string_view bots);

}  // namespace protocol
