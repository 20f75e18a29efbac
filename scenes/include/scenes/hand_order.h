// The order the hand is shown in: by code, as dealt, or by strength, weakest
// on the left, with the bombs and then the special card set apart on the
// right.
#pragma once

#include <cstddef>

#include "cards/card.h"

namespace scenes {

enum class HandOrder { kByCode, kByStrength };

// Configuration key and its values.
inline constexpr const char* kHandOrderKey = "handorder";
inline constexpr const char* kByCodeText = "code";
inline constexpr const char* kByStrengthText = "strength";

// The same cards in `order`, left to right.
cards::CardList orderHand(cards::CardList cards, HandOrder order);

// The cards by strength, and the index where those set apart (the bombs, then
// the special card) begin: the size of the list when none are.
struct stStrengthOrder {
  cards::CardList cards;
  std::size_t setApartAt = 0;
};
stStrengthOrder orderByStrength(cards::CardList cards);

}  // namespace scenes
