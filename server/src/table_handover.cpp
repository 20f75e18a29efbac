// A computer player standing in for a human seat during a game: the game goes
// on for the other three, who see the seat's new name in a "change" message.
#include <algorithm>

#include "protocol/server_messages.h"
#include "server/table.h"

namespace server {

void CTable::handToBot(int site, bool left, TimePoint now) {
  stSeat& s = seats_[site];
  if (!s.standIn) s.humanName = s.name;
  s.standIn = s.bot = true;
  s.level = options_.botLevel;
  s.name = "bot" + std::to_string(site);
  if (left) s.connection = -1;
  sink_.log("table " + std::to_string(desk_) + ": " + s.humanName + " " +
            (left ? "left" : "missed its turns") + ", a computer player takes seat " +
            std::to_string(site));
  announceSeats();
  if (game_.turn == site) beginTurn(now);
}

void CTable::giveBack(int site, TimePoint now) {
  stSeat& s = seats_[site];
  if (!s.standIn || s.connection < 0) return;
  s.standIn = s.bot = false;
  s.name = s.humanName;
  s.missedTurns = 0;
  announceSeats();
  if (game_.turn == site) beginTurn(now);
}

PlayResult CTable::humanPlay(int site, std::string_view cards, TimePoint now) {
  if (site >= 0 && site < kSeats) {
    giveBack(site, now);
    seats_[site].missedTurns = 0;
  }
  return play(site, cards, now);
}

// At the end of a game a stand-in gives the seat back to its human, or
// leaves it free when the human has gone.
void CTable::endStandIns(TimePoint) {
  bool changed = false;
  for (int site = 0; site < kSeats; ++site) {
    stSeat& s = seats_[site];
    s.missedTurns = 0;
    if (!s.standIn) continue;
    changed = true;
    if (s.connection < 0) {
      removeSeat(site);
    } else {
      s.standIn = s.bot = false;
      s.name = s.humanName;
    }
  }
  if (changed) announceSeats();
}

}  // namespace server
