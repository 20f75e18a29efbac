// The table followed without a seat: no hand, no action of a player, the
// next game shown from its deal, and an empty seat taken between games.
#include <algorithm>

#include "protocol/requests.h"
#include "scenes/desk_model.h"
#include "scenes/table_messages.h"

namespace scenes {

void CDeskModel::watchTable(std::int32_t deskNumber) {
  desk_ = deskNumber;
  site_ = -1;
  ownName_.clear();
  watching_ = true;
  table_.setOwnSeat(std::nullopt);
  ready_ = {false, false};
  withdrawTurnActions();
  changed();
}

bool CDeskModel::canTakeSeat(int seat) const {
  return watching_ && !playing_ && isTableSeat(seat) && table_.seat(seat).name.empty();
}

void CDeskModel::takeSeat(int seat) {
  if (!canTakeSeat(seat)) return;
  // The seat is the player's once the server answers with "add".
  send(protocol::sitRequest(desk_, -1, seat));
}

void CDeskModel::onTableFacts(const protocol::stMsg& message) {
  watchers_ = std::max(0, message.watchers);
  if (const std::optional<stTableMatch> match = matchOf(message)) table_.setMatch(*match);
}

void CDeskModel::clearWatchedGame() {
  if (box_.kind == DeskBox::kResult || box_.kind == DeskBox::kRunaway) closeBox();
  turnSeat_ = -1;
  for (stSeat& seat : seats_) {
    seat.out = false;
    seat.passed = false;
    seat.clockShown = false;
    seat.clock = kTurnSeconds;
    setPlayed(seat, {});
  }
}

}  // namespace scenes
