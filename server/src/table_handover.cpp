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
  if (why == HandOver::kDropped && options_.handOverSeats && s.graceLeft > Duration::zero())
    s.keptUntil = now + s.graceLeft;
  sink_.log("table " + std::to_string(desk_) + ": " + s.humanName + " " + describe(why) +
            ", a computer player " + (already ? "keeps" : "takes") + " seat " +
            std::to_string(site));
  if (already) return;
  sink_.handedOver(why);
  announceSeatChange(now);
  if (game_.turn == site) scheduleTurn(now);
}

void CTable::giveBack(int site, TimePoint now) {
  stSeat& s = seats_[site];
  if (!s.standIn || s.connection < 0) return;
  s.standIn = s.bot = false;
  s.name = s.humanName;
  s.keptUntil.reset();
  announceSeatChange(now);
  // The ticket changes, so a decision still to come for the computer player
  // is ignored, and one already made is dropped.
  if (game_.turn == site) scheduleTurn(now);
}

bool CTable::missedTooMany(const stSeat& seat) const {
  return options_.missedTurnsToBot > 0 && seat.missedTurns >= options_.missedTurnsToBot;
}

PlayResult CTable::humanPlay(int site, std::string_view cards, TimePoint now, bool automatic) {
  if (site < 0 || site >= cards::kSeats) return PlayResult::kRefused;
  // Checked first: a refused request is not the player acting.
  if (!allows(site, cards)) {
    announceTurn(site, now);
    return PlayResult::kRefused;
  }
  stSeat& s = seats_[site];
  if (!automatic) {
    s.missedTurns = 0;
    giveBack(site, now);
    return play(site, cards, now);
  }
  // The client's countdown ran out for an absent player: a missed turn, as
  // when the table's own runs out. A seat already handed over stays so.
  if (s.standIn) return play(site, cards, now);
  ++s.missedTurns;
  const PlayResult result = play(site, cards, now);
  if (playing_ && missedTooMany(s) && mayHandToBot(site))
    handToBot(site, HandOver::kMissedTurns, now);
  return result;
}

void CTable::drop(int site, TimePoint now) {
  if (playing_ && seats_[site].occupied && options_.handOverSeats) {
    // Past the limits on computer players the game ends as it would
    // without hand-overs.
    if (mayHandToBot(site))
      handToBot(site, HandOver::kDropped, now);
    else
      quit(site, now);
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
  // What is left of the grace is all the seat gets should it drop again.
  s.graceLeft = *s.keptUntil - now;
  s.keptUntil.reset();
  sink_.log("table " + std::to_string(desk_) + ": " + s.humanName + " took seat " +
            std::to_string(site) + " back");
  sink_.send(connection, protocol::formatRejoinReply(desk_, site, s.humanName, s.token,
                                                     wholeSeconds(s.graceLeft)));
  if (missedTooMany(s)) {
    // The computer player keeps the seat until its player acts.
    sendTo(site, seatsMessage());
  } else {
    giveBack(site, now);
    // A new connection: it learns the seats now even when the others wait.
    if (seatNewsDue_) sendTo(site, seatsMessage());
  }
  sendTo(site, resumeFor(site, now));
  return RejoinResult::kRejoined;
}

std::string CTable::resumeFor(int site, TimePoint now) const {
  protocol::stResumeView view;
  if (site >= 0) view.hand = game_.hand(site);
  std::copy(game_.left.begin(), game_.left.end(), view.counts.begin());
  view.per = game_.leading() ? -1 : game_.lastPlayer;
  view.last = game_.toBeat;
  view.now = game_.turn;
  view.must = game_.leading();
  view.score = game_.roundScore;
  view.p0 = game_.sideScore[0];
  view.p1 = game_.sideScore[1];
  view.clock = turnClock(now);
  return protocol::formatResume(view);
}

void CTable::expireKeptSeats(TimePoint now) {
  for (int site = 0; site < cards::kSeats; ++site) {
    stSeat& s = seats_[site];
    if (s.keptUntil && *s.keptUntil <= now) {
      s.keptUntil.reset();
      s.graceLeft = Duration::zero();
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
