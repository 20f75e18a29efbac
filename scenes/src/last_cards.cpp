// When a seat's count is a warning.
#include "scenes/last_cards.h"

namespace scenes {

// The warning applies only when the count is known and lies between 1 and kLastCards; an unknown
// count or an empty hand gives false.
bool downToLastCards(const stTableSeat& seat) {
  const std::optional<int> count = seat.count();
  return count && *count > 0 && *count <= kLastCards;
}

bool stepReachedLastCards(const TableState& table) {
  const stTableStep& step = table.lastStep();
  if (step.event != TableEvent::kStep || !isTableSeat(step.seat) || step.cards.empty()) {
    return false;
  }
  if (table.isOwnSeat(step.seat)) return false;
  const stTableSeat& seat = table.seat(step.seat);
  if (!downToLastCards(seat)) return false;
  // Fires only on the play that crossed the limit: a seat holding 3 after playing 2 had 5 before,
  // so this is true only if 5 exceeds kLastCards.
  return *seat.count() + static_cast<int>(step.cards.size()) > kLastCards;
}

}  // namespace scenes
