// Seats chosen before a game: moves to an empty seat, computer players put in
// and taken out by a host, and the host's start.
#include <algorithm>

#include "protocol/server_messages.h"
#include "server/seat_token.h"
#include "server/table.h"

namespace server {
namespace {

bool isSite(int site) {
  return site >= 0 && site < cards::kSeats;
}

}  // namespace

bool CTable::moveSeat(int from, int to, TimePoint now) {
  if (playing_ || !isSite(from) || !isSite(to) || !seats_[from].occupied || seats_[from].bot ||
      seats_[to].occupied)
    return false;
  seats_[to] = std::move(seats_[from]);
  seats_[from] = stSeat{};
  stSeat& moved = seats_[to];
  // The old seat's token would name an empty seat, or someone else's.
  if (options_.handOverSeats) moved.token = newSeatToken();
  sink_.send(moved.connection, protocol::formatAddReply(desk_, to, moved.name, moved.token,
                                                        wholeSeconds(moved.graceLeft)));
  announceSeats();
  hurryLastUnready(now);
  return true;
}

bool CTable::seatBotAt(int site, BotLevel level, TimePoint now) {
  if (playing_ || !isSite(site) || seats_[site].occupied) return false;
  stSeat& s = seats_[site];
  s = stSeat{};
  s.occupied = s.bot = s.ready = true;
  s.level = level;
  s.name = "bot" + std::to_string(site);
  announceSeats();
  maybeStart(now);
  hurryLastUnready(now);
  return true;
}

bool CTable::removeBot(int site, TimePoint) {
  if (playing_ || !isSite(site) || !seats_[site].occupied || !seats_[site].bot ||
      seats_[site].standIn)
    return false;
  removeSeat(site);
  announceSeats();
  return true;
}

bool CTable::hostStart(int host, TimePoint now) {
  if (playing_ || !isSite(host)) return false;
  for (int site = 0; site < cards::kSeats; ++site) {
    const stSeat& s = seats_[site];
    if (!s.occupied || (site != host && !s.ready)) return false;
  }
  seats_[host].ready = true;
  seats_[host].readyDeadline.reset();
  announceSeats();
  startGame(now);
  return true;
}

}  // namespace server
