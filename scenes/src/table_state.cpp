// The table's facts, each step of the game applied once.
#include "scenes/table_state.h"

#include <algorithm>
#include <utility>

#include "game/deck.h"
#include "game/seat_view.h"
#include "protocol/keys.h"
#include "texts/catalogue.h"

namespace scenes {
namespace {

// A game plays out one shoe; a server sending more is not followed further,
// so that a flood of plays cannot grow the lists.
void appendCapped(cards::CardList& to, const cards::CardList& cards) {
  // Adds only as many cards as keep the list within one shoe: a list three short of the shoe takes
  // the first three of a longer play, and a full list takes none.
  const std::size_t shoe = game::kShoeSize;
  const std::size_t room = shoe - std::min(to.size(), shoe);
  to.insert(to.end(), cards.begin(),
            cards.begin() + static_cast<std::ptrdiff_t>(std::min(room, cards.size())));
}

// A step with only its event set; the other fields stay default until the caller fills them.
stTableStep stepOf(TableEvent event) {
  stTableStep made;
  made.event = event;
  return made;
}

cards::CardList capped(cards::CardList cards) {
  // Lists longer than kMaxDrawnCards are cut to their first kMaxDrawnCards cards.
  if (cards.size() > kMaxDrawnCards) cards.resize(kMaxDrawnCards);
  return cards;
}

// The server marks a seat its computer plays for the player in its own
// words; the table says so in the player's.
std::string shownName(const std::string& name) {
  const std::string_view suffix = protocol::kStandInSuffix;
  // A name that is only the suffix, or shorter, is kept as it stands; otherwise the suffix is
  // swapped for the text in the player's language.
  if (name.size() <= suffix.size() || !name.ends_with(suffix)) return name;
  return name.substr(0, name.size() - suffix.size()) +
         std::string(texts::text(texts::TextId::kStandIn));
}

}  // namespace

std::optional<int> stTableSeat::count() const {
  // Empty text means the count is not known.
  if (countText.empty()) return std::nullopt;
  return cards::parseInteger(countText);
}

void TableState::setOwnSeat(std::optional<int> seat) {
  // A seat the table does not have is no seat of its own.
  ownSeat_ = seat && isTableSeat(*seat) ? seat : std::nullopt;
}

void TableState::setSeats(const std::array<std::string, cards::kSeats>& names,
                          const std::array<bool, cards::kSeats>& ready) {
  // Any seat with an empty name resets the scores. Like each method here that replaces lastStep_,
  // this one also bumps steps_.
  for (std::size_t s = 0; s < seats_.size(); ++s) {
    seats_[s].name = shownName(names[s]);
    seats_[s].ready = ready[s];
    if (names[s].empty()) clearScores();
  }
  lastStep_ = stepOf(TableEvent::kSeats);
  ++steps_;
}

void TableState::setReady(int seat, bool ready) {
  // Seat numbers outside the table are ignored.
  if (isTableSeat(seat)) seats_[static_cast<std::size_t>(seat)].ready = ready;
}

void TableState::startGame() {
  // Resets everything of one game but names, scores and counts; deal sets the counts right after.
  playing_ = true;
  lastPlay_.clear();
  lastPlaySeat_ = -1;
  passes_ = 0;
  turn_ = -1;
  leads_ = false;
  played_.clear();
  rounds_.clear();
  results_ = {};
  outOrder_.clear();
  for (stTableSeat& seat : seats_) {
    seat.ready = false;
    seat.played.clear();
  }
}

void TableState::deal(const cards::CardList& ownHand, int perSeat) {
  // Every listed seat gets the same count text: 13 gives "13" in each of the four places.
  const std::string count = std::to_string(perSeat);
  deal(ownHand, {count, count, count, count});
}

void TableState::deal(const cards::CardList& ownHand,
                      const std::array<std::string, cards::kSeats>& counts) {
  startGame();
  playsKnown_ = true;
  // ownDeal_ keeps the hand as dealt while ownHand_ shrinks as cards are played.
  ownDeal_ = capped(ownHand);
  ownHand_ = ownDeal_;
  dealtPerSeat_ = 0;
  for (std::size_t s = 0; s < seats_.size(); ++s) {
    seats_[s].countText = counts[s];
    // dealtPerSeat_ is the largest readable count; empty counts add 0, so "13", "12" and two empty
    // ones give 13.
    dealtPerSeat_ = std::max(dealtPerSeat_, seats_[s].count().value_or(0));
  }
  lastStep_ = stepOf(TableEvent::kDeal);
  ++steps_;
  ++deals_;
}

void TableState::takeFromHand(const cards::CardList& cards) {
  // Removes one copy per code played; codes not in the hand are ignored.
  for (cards::CardCode code : cards) {
    auto found = std::find(ownHand_.begin(), ownHand_.end(), code);
    if (found != ownHand_.end()) ownHand_.erase(found);
  }
}

void TableState::step(int seat, const cards::CardList& cards, const std::string& left, int turn,
                      bool leads, int points, int secondsLeft) {
  points_ = points;
  lastStep_ = stepOf(TableEvent::kStep);
  ++steps_;
  if (isTableSeat(seat)) {
    stTableSeat& player = seats_[static_cast<std::size_t>(seat)];
    // wasOut makes each seat enter outOrder_ only on the step where its count first shows it out.
    const bool wasOut = player.out();
    player.countText = left;
    if (player.out() && !wasOut) outOrder_.push_back(seat);
    lastStep_.seat = seat;
    lastStep_.cards = capped(cards);
    // An empty play is a pass; passes_ counts the passes since the last real play.
    if (cards.empty()) {
      ++passes_;
    } else {
      lastPlay_ = capped(cards);
      lastPlaySeat_ = seat;
      passes_ = 0;
      appendCapped(player.played, cards);
      appendCapped(played_, cards);
      // Only the player's own seat has a hand to shrink.
      if (isOwnSeat(seat)) takeFromHand(cards);
    }
  }
  // A turn outside the table leaves the turn, clock and leading flag as they were.
  if (isTableSeat(turn)) {
    turn_ = turn;
    turnSecondsLeft_ = secondsLeft;
    leads_ = leads;
    lastStep_.turn = turn;
    // The seat's play was recorded first, so played_ keeps its cards while the next leader is left
    // nothing to beat.
    if (leads) {
      // A new round: nothing on the table to beat.
      lastPlay_.clear();
      lastPlaySeat_ = -1;
      passes_ = 0;
    }
  }
  // Seats and turns outside the table reach the round record as -1.
  rounds_.step(isTableSeat(seat) ? seat : -1, cards, isTableSeat(turn) ? turn : -1, leads, points);
}

void TableState::setScores(const std::string& side0, const std::string& side1) {
  scores_ = {side0, side1};
  lastStep_ = stepOf(TableEvent::kScores);
  ++steps_;
}

// Results are kept for the sounds; unlike a deal or resume, finishing leaves the counts and last
// play in place.
void TableState::finish(const std::array<int, cards::kSeats>& results) {
  results_ = results;
  playing_ = false;
  turn_ = -1;
  rounds_.finish();
  lastStep_ = stepOf(TableEvent::kOver);
  ++steps_;
}

void TableState::runAway(int seat, const std::string& name) {
  // Ends play like finish but keeps no results, only who left and under what name.
  playing_ = false;
  turn_ = -1;
  rounds_.finish();
  lastStep_ = stepOf(TableEvent::kRunaway);
  lastStep_.seat = seat;
  lastStep_.name = name;
  ++steps_;
}

void TableState::resume(const cards::CardList& ownHand,
                        const std::array<std::string, cards::kSeats>& counts,
                        const cards::CardList& lastPlay, int lastPlaySeat, int turn,
                        int secondsLeft, bool leads, int points, const std::string& side0,
                        const std::string& side1) {
  // The plays made while the player was away are not known; those before
  // stay for the computer player's view.
  playing_ = true;
  // playsKnown_ is false after a resume and true again after the next deal.
  playsKnown_ = false;
  lastPlay_.clear();
  lastPlaySeat_ = -1;
  passes_ = 0;
  rounds_.clear();
  for (stTableSeat& seat : seats_) seat.ready = false;
  ownHand_ = capped(ownHand);
  outOrder_.clear();
  // outOrder_ is rebuilt in seat order from the counts, since the real order is not known.
  for (std::size_t s = 0; s < seats_.size(); ++s) {
    seats_[s].countText = counts[s];
    if (seats_[s].out()) outOrder_.push_back(static_cast<int>(s));
  }
  // A last play is kept only with a real seat and at least one card.
  if (isTableSeat(lastPlaySeat) && !lastPlay.empty()) {
    lastPlay_ = capped(lastPlay);
    lastPlaySeat_ = lastPlaySeat;
  }
  turn_ = isTableSeat(turn) ? turn : -1;
  turnSecondsLeft_ = secondsLeft;
  leads_ = leads;
  points_ = points;
  scores_ = {side0, side1};
  lastStep_ = stepOf(TableEvent::kResume);
  ++steps_;
}

// Forgets counts and ready marks but keeps the last play, whereas clearLastGame keeps ready marks
// and clears the last play and turn.
void TableState::clearGame() {
  clearScores();
  for (stTableSeat& seat : seats_) {
    seat.ready = false;
    seat.countText.clear();
  }
}

void TableState::clearLastGame() {
  clearScores();
  lastPlay_.clear();
  lastPlaySeat_ = -1;
  passes_ = 0;
  turn_ = -1;
  leads_ = false;
  for (stTableSeat& seat : seats_) seat.countText.clear();
}

void TableState::clearScores() {
  // Both sides' scores become the text "0".
  scores_ = {"0", "0"};
  points_ = 0;
}

const cards::CardList& TableState::toBeat() const {
  // When leading, a static empty list is returned so the reference stays valid after the call.
  static const cards::CardList kNothing;
  return leads_ ? kNothing : lastPlay_;
}

game::stBotView TableState::botView(int seat) const {
  game::stSeatFacts facts;
  facts.site = seat;
  // Only the player's own seat is given a hand; its cards left come from that hand's size, while
  // other seats use their count, or 0 when unknown.
  if (isOwnSeat(seat)) facts.hand = ownHand_;
  facts.toBeat = toBeat();
  facts.lastPlayer = lastPlaySeat_;
  facts.passes = passes_;
  for (std::size_t s = 0; s < seats_.size(); ++s) {
    const int count = seats_[s].count().value_or(0);
    facts.cardsLeft[s] = isOwnSeat(static_cast<int>(s)) ? static_cast<int>(ownHand_.size()) : count;
  }
  facts.played = played_;
  facts.roundScore = points_;
  facts.sideScore = {score(0), score(1)};
  return game::botViewOf(facts);
}

}  // namespace scenes
