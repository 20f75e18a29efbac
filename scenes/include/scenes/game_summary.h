// One finished game as the results screen tells it, taken from the table's
// facts at the moment the game ended (the table clears its scores right
// after).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cards/seats.h"
#include "scenes/table_state.h"

namespace scenes {

struct stGameSummary {
  std::array<std::string, cards::kSeats> names;
  // The points each side took in this game (side 0: seats 0 and 2).
  std::array<int, cards::kSides> points{};
  // The seats that went out, first out first.
  std::vector<int> outOrder;
  // The points still held when the game ended, which the winning side took;
  // none when some plays of the game are unknown (after a rejoin).
  std::optional<int> handPoints;
  std::array<int, cards::kSeats> results{};
};

stGameSummary summarizeGame(const TableState& table);

}  // namespace scenes
