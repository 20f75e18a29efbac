// Seat changes during a game: a player who drops and takes its seat back
// again and again would otherwise send every other seat two "change"
// messages a cycle, as fast as it can reconnect.
#include "server/table.h"

namespace server {
namespace {

constexpr Duration kSeatNewsInterval = std::chrono::seconds(1);

}  // namespace

void CTable::announceSeatChange(TimePoint now) {
  if (now >= seatNewsAfter_) {
    announceSeats();
    seatNewsAfter_ = now + kSeatNewsInterval;
    return;
  }
  seatNewsDue_ = seatNewsAfter_;
}

void CTable::tellDueSeatNews(TimePoint now) {
  if (!seatNewsDue_ || *seatNewsDue_ > now) return;
  seatNewsDue_.reset();
  // A seat that went and came back within the interval is no news.
  if (seatsMessage() == seatNews_) return;
  announceSeats();
  seatNewsAfter_ = now + kSeatNewsInterval;
}

}  // namespace server
