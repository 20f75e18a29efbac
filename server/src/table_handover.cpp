// A computer player standing in for a human seat during a game: the game goes
// on for the other three, who see the seat's new name in a "change" message,
// and a player whose connection ended may take its seat back with its token.
#include <algorithm>

#include "protocol/keys.h"
#include "protocol/limits.h"
#include "protocol/server_messages.h"
#include "server/seat_token.h"
#include "server/table.h"

namespace server {
namespace {

const char* describe(HandOver why) {
  switch (why) {
    case HandOver::kDropped:
      return "lost its connection";
    case HandOver::kLeft:
      return "left";
    case HandOver::kMissedTurns:
      return "missed its turns";
  }
  return "";
}

}  // namespace

void CTable::handToBot(int site, HandOver why, TimePoint now) {
  stSeat& s = seats_[site];
  const bool already = s.standIn;
  if (!already) s.humanName = s.name;
  s.standIn = s.bot = true;
  s.level = options_.botLevel;
  s.name = s.humanName + std::string(protocol::kStandInSuffix);
  if (why != HandOver::kMissedTurns) s.connection = -1;
  s.keptUntil.reset();
  if (why == HandOver::kDropped && options_.handOverSeats) s.keptUntil = now + options_.rejoinGrace;
  sink_.log("table " + std::to_string(desk_) + ": " + s.humanName + " " + describe(why) +
            ", a computer player " + (already ? "keeps" : "takes") + " seat " +
            std::to_string(site));
  if (already) return;
  sink_.handedOver(why);
  announceSeats();
  if (game_.turn == site) beginTurn(now);
}

void CTable::giveBack(int site, TimePoint now) {
  stSeat& s = seats_[site];
  if (!s.standIn || s.connection < 0) return;
  s.standIn = s.bot = false;
  s.name = s.humanName;
  s.missedTurns = 0;
  s.keptUntil.reset();
  announceSeats();
  // A new turn: the ticket changes, so a decision still to come for the
  // computer player is ignored, and one already made is dropped.
  if (game_.turn == site) beginTurn(now);
}

PlayResult CTable::humanPlay(int site, std::string_view cards, TimePoint now) {
  if (site >= 0 && site < cards::kSeats) {
    giveBack(site, now);
    seats_[site].missedTurns = 0;
  }
  return play(site, cards, now);
}

void CTable::drop(int site, TimePoint now) {
  if (playing_ && seats_[site].occupied && options_.handOverSeats) {
    handToBot(site, HandOver::kDropped, now);
    return;
  }
  leave(site, now);
}

int CTable::seatOfToken(std::string_view token) const {
  int found = -1;
  for (int site = 0; site < cards::kSeats; ++site)
    if (seats_[site].occupied && !seats_[site].token.empty() &&
        sameSeatToken(seats_[site].token, token))
      found = site;
  return found;
}

RejoinResult CTable::rejoin(int site, int connection, TimePoint now) {
  if (site < 0 || site >= cards::kSeats || !playing_) return RejoinResult::kNo;
  stSeat& s = seats_[site];
  if (!s.occupied || s.token.empty()) return RejoinResult::kNo;
  if (s.connection >= 0) return RejoinResult::kSeatInUse;
  if (!s.keptUntil || *s.keptUntil <= now) return RejoinResult::kNo;
  s.connection = connection;
  sink_.log("table " + std::to_string(desk_) + ": " + s.humanName + " took seat " +
            std::to_string(site) + " back");
  sink_.send(connection, protocol::formatRejoinReply(desk_, site, s.humanName, s.token));
  giveBack(site, now);
  sendTo(site, resumeFor(site, now));
  return RejoinResult::kRejoined;
}

std::string CTable::resumeFor(int site, TimePoint now) const {
  protocol::stResumeView view;
  view.hand = game_.hand(site);
  std::copy(game_.left.begin(), game_.left.end(), view.counts.begin());
  view.per = game_.leading() ? -1 : game_.lastPlayer;
  view.last = game_.toBeat;
  view.now = game_.turn;
  view.must = game_.leading();
  view.score = game_.roundScore;
  view.p0 = game_.sideScore[0];
  view.p1 = game_.sideScore[1];
  // The client counts down from the start of the turn, as every seat does.
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - turnBegan_);
  view.clock = int(std::clamp<std::int64_t>(protocol::kTurnCountdownSeconds - elapsed.count(), 0,
                                            protocol::kTurnCountdownSeconds));
  return protocol::formatResume(view);
}

void CTable::expireKeptSeats(TimePoint now) {
  for (int site = 0; site < cards::kSeats; ++site) {
    stSeat& s = seats_[site];
    if (s.keptUntil && *s.keptUntil <= now) {
      s.keptUntil.reset();
      sink_.log("table " + std::to_string(desk_) + ": seat " + std::to_string(site) +
                " no longer kept for " + s.humanName);
    }
  }
}

// At the end of a game a stand-in gives the seat back to its human, or
// leaves it free when the human has gone; the caller announces the seats.
void CTable::endStandIns(TimePoint) {
  for (int site = 0; site < cards::kSeats; ++site) {
    stSeat& s = seats_[site];
    s.missedTurns = 0;
    if (!s.standIn) continue;
    if (s.connection < 0) {
      removeSeat(site);
    } else {
      s.standIn = s.bot = false;
      s.name = s.humanName;
    }
  }
}

}  // namespace server
