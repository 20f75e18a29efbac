// A join that carries a seat's token: the player whose connection ended
// takes its seat back in the game that went on without it. Anything but the
// token of a seat kept for it is an ordinary quick join, and the seat's
// player is never touched.
#include "protocol/seat_token.h"
#include "protocol/server_messages.h"
#include "server/lobby.h"
#include "server/seat_token.h"

namespace server {

bool CLobby::rejoin(int connection, stPlayer& player, const std::string& token, TimePoint now) {
  if (!options_.table.handOverSeats || tableOf(player) || !protocol::isWellFormedToken(token)) {
    outbox_.rejoined(false);
    return false;
  }
  for (auto& [desk, table] : tables_) {
    if (!table->playing()) continue;
    const int site = table->seatOfToken(token);
    if (site < 0) continue;
    switch (table->rejoin(site, connection, now)) {
      case RejoinResult::kRejoined:
        player.name = table->seat(site).name;
        player.desk = desk;
        player.site = site;
        outbox_.rejoined(true);
        settle(desk);
        return true;
      case RejoinResult::kSeatInUse:
        send(connection, protocol::formatRejoinRefused());
        outbox_.rejoined(false);
        return true;
      case RejoinResult::kNo:
        break;
    }
    break;
  }
  outbox_.rejoined(false);
  return false;
}

}  // namespace server
