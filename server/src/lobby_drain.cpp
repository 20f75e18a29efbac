// The lobby while the server drains before it stops: running games go on to
// their end, and nobody waits at a table for a game that will not come.
#include <vector>

#include "protocol/server_messages.h"
#include "server/lobby.h"

namespace server {

void CLobby::drain(TimePoint now) {
  draining_ = true;
  // Nobody's game: they would keep the drain waiting to its time-out.
  closeShowcases();
  sendBackWaiting(now);
}

void CLobby::sendBackWaiting(TimePoint now) {
  std::vector<int> waiting;
  for (const auto& [connection, player] : players_) {
    const CTable* table = tableOf(player);
    if (table && !table->playing()) waiting.push_back(connection);
  }
  for (int connection : waiting) {
    stPlayer& player = players_.at(connection);
    const int desk = player.desk;
    send(connection, protocol::formatTimeout());
    tableOf(player)->leave(player.site, now);
    player.desk = player.site = -1;
    settle(desk);
  }
}

int CLobby::playingTables() const {
  int playing = 0;
  for (const auto& [desk, table] : tables_)
    if (table->playing()) ++playing;
  return playing;
}

}  // namespace server
