// The four seats: two sides of partners facing each other, seats 0 and 2
// against seats 1 and 3, turns going round in seat order.
#pragma once

namespace cards {

inline constexpr int kSeats = 4;
inline constexpr int kSides = 2;

constexpr int sideOf(int site) {
  return site % kSides;
}

constexpr int partnerOf(int site) {
  return (site + 2) % kSeats;
}

constexpr int otherSide(int side) {
  return 1 - side;
}

}  // namespace cards
