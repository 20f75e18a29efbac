// Watchers: connections that follow a table without a seat. They are sent
// what every seat is sent alike, at the moment the seats are, so neither a
// message nor its timing tells them anything about a hand.
#include "protocol/server_messages.h"
#include "server/table.h"

namespace server {

void CTable::sendToWatchers(const std::string& text) {
  if (!watchers_.empty()) sink_.sendToWatchers(watchers_, text);
}

void CTable::addWatcher(int connection) {
  watchers_.insert(connection);
  sink_.sendToWatcher(connection, seatsMessage());
}

void CTable::resumeWatcher(int connection, TimePoint now) {
  if (playing_ && watchers_.count(connection)) sink_.sendToWatcher(connection, resumeFor(-1, now));
}

void CTable::removeWatcher(int connection) {
  watchers_.erase(connection);
}

bool CTable::seatWatcher(int connection, int site, const std::string& name, TimePoint now) {
  if (playing_ || site < 0 || site >= cards::kSeats || seats_[site].occupied ||
      !watchers_.count(connection))
    return false;
  watchers_.erase(connection);
  seatHuman(seats_[site], connection, name, now);
  announceSeats();
  return true;
}

}  // namespace server
