// Engine-free decisions of the table scene: seat arithmetic, the hand layout
// rule and the texts of the result boxes.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "scenes/desk_model.h"

namespace scenes {

// Screen position (0 bottom, 1 right, 2 top, 3 left) of server seat `seat`
// when the player sits in server seat `site`.
int screenPosition(int seat, int site);

// x of hand card `index` of `count`, computed in single precision in the
// order the layout has always used, so that positions match to the bit.
float handCardX(float visibleWidth, int count, int index, float cardWidth);

// x of card `index` of a seat's play, from the seat's card origin `cardX`.
float playedCardX(int cardX, std::size_t index, float cardWidth);

inline constexpr float kHandY = 45.0f;
inline constexpr float kRaisedHandY = 70.0f;

// Body of the result box: "i:result\r\n" for each seat.
std::string overBody(const std::array<int, cards::kSeats>& results);
// Title of the result box from the player's own result.
std::string overTitle(int ownResult);
// Body of the runaway box: "site->name:-10\r\n".
std::string runBody(int site, const std::string& name);

}  // namespace scenes
