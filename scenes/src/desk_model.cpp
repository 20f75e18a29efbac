// The table's state and decisions: server records and the player's actions.
#include "scenes/desk_model.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "cards/play.h"
#include "desk_scene_internal.h"
#include "game/bot.h"
#include "game/deck.h"
#include "protocol/keys.h"
#include "protocol/requests.h"

namespace scenes {

namespace kind = protocol::kind;

CDeskModel::CDeskModel(stDeskOutlet outlet) : outlet_(std::move(outlet)) {}

void CDeskModel::seatPlayer(std::int32_t deskNumber, std::int32_t site, const std::string& name) {
  desk_ = deskNumber;
  site_ = site;
  ownName_ = name;
  changed();
}

void CDeskModel::addObserver(std::function<void()> observer) {
  observers_.push_back(std::move(observer));
}

void CDeskModel::changed() {
  closeStaleBox();
  for (const auto& observer : observers_) observer();
}

void CDeskModel::send(const std::string& request) {
  if (outlet_.send) outlet_.send(request);
}

void CDeskModel::showBox(DeskBox kind, std::string text, std::string title,
                         std::vector<std::string> buttons) {
  box_.kind = kind;
  box_.text = std::move(text);
  box_.title = std::move(title);
  box_.buttons = std::move(buttons);
  ++box_.serial;
}

void CDeskModel::closeBox() {
  if (box_.kind == DeskBox::kNone) return;
  box_ = {DeskBox::kNone, {}, {}, {}, box_.serial + 1};
}

void CDeskModel::closeStaleBox() {
  const bool ownTurn = isTableSeat(site_) && turnSeat_ == site_ && play_.offered();
  if ((box_.kind == DeskBox::kIllegalPlay && !ownTurn) ||
      (box_.kind == DeskBox::kLeave && !playing_)) {
    closeBox();
  }
}

void CDeskModel::answerBox(unsigned serial, int button) {
  if (serial != box_.serial || box_.kind == DeskBox::kNone) return;
  const DeskBox kind = box_.kind;
  closeBox();
  switch (kind) {
    case DeskBox::kLeave:
      if (button == kLeaveConfirm) {
        send(protocol::leaveRequest(desk_, site_));
        leaveTable();
        return;
      }
      // The player stays; the next press of return asks again.
      leaveConfirmed_ = false;
      break;
    case DeskBox::kResult:
    case DeskBox::kRunaway:
      clearLastGame();
      break;
    case DeskBox::kIllegalPlay:
    case DeskBox::kNone:
      break;
  }
  changed();
}

void CDeskModel::leaveTable() {
  if (outlet_.leaveTable) outlet_.leaveTable();
}

// ---------------------------------------------------------------- state

cards::CardList CDeskModel::handCodes() const {
  cards::CardList codes;
  codes.reserve(hand_.size());
  for (const stHandCard& card : hand_) codes.push_back(card.code);
  return codes;
}

cards::CardList CDeskModel::selectedCodes() const {
  cards::CardList codes;
  for (const stHandCard& card : hand_) {
    if (card.selected) codes.push_back(card.code);
  }
  return codes;
}

std::int32_t CDeskModel::markedSeat() const {
  if (!playing_ || !isTableSeat(turnSeat_)) return -1;
  return seats_[turnSeat_].clockShown ? turnSeat_ : -1;
}

// ---------------------------------------------------------------- records

void CDeskModel::receive(const protocol::stMsg& message) {
  const std::string& opt = message.opt;
  if (opt == kind::kChange) {
    onSeatsChanged(message);
  } else if (opt == kind::kStart) {
    onStart(message);
  } else if (opt == kind::kRun) {
    onRunaway(message);
  } else if (opt == kind::kOver) {
    onGameOver(message);
  } else if (opt == kind::kGame) {
    onGameStep(message);
  } else if (opt == kind::kScore) {
    onScore(message);
  } else if (opt == kind::kResume) {
    onResume(message);
  } else if (opt == kind::kTimeout) {
    leaveTable();
    return;
  } else {
    // Anything else (a late lobby reply) is dropped.
    return;
  }
  changed();
}

void CDeskModel::onSeatsChanged(const protocol::stMsg& message) {
  for (int s = 0; s < cards::kSeats; ++s) {
    const protocol::stSeatInfo& info = message.info[s];
    seats_[s].name = info.name;
    if (info.name.empty()) clearTable(s);
    seats_[s].ready = info.ready == 1;
  }
}

void CDeskModel::onStart(const protocol::stMsg& message) {
  playing_ = true;
  for (stSeat& seat : seats_) seat.ready = false;
  played_.clear();
  lastPlayer_ = -1;
  passes_ = 0;
  takeover_ = false;

  const std::size_t dealt = cards::parseCardList(message.cards).size();
  dealHand(message.cards);
  // Every seat is dealt as many cards as the player.
  for (stSeat& seat : seats_) seat.count = std::to_string(dealt);
}

void CDeskModel::dealHand(const std::string& cards) {
  cards::CardList codes = cards::parseCardList(cards);
  cards::sortCards(codes);
  const std::size_t room = kMaxDrawnCards - std::min(hand_.size(), kMaxDrawnCards);
  if (codes.size() > room) codes.resize(room);
  const int count = static_cast<int>(codes.size());
  for (int k = 0; k < count; ++k) hand_.push_back({codes[k], false, k, count, nextCardId_++});
}

void CDeskModel::onResume(const protocol::stMsg& message) {
  // The seat taken back: the game as the server holds it now. Cards played
  // while the player was away are not known; the rest is exact.
  playing_ = true;
  offline_ = false;
  ready_ = {false, false};
  withdrawTurnActions();
  hand_.clear();
  pendingSent_ = false;
  pending_.clear();
  dealHand(message.cards);

  std::vector<std::string> counts;
  cards::splitString(message.counts, ",", counts);
  for (int s = 0; s < cards::kSeats; ++s) {
    stSeat& seat = seats_[s];
    seat.ready = false;
    seat.passed = false;
    seat.clockShown = false;
    setPlayed(seat, {});
    if (static_cast<std::size_t>(s) < counts.size()) seat.count = counts[s];
    seat.out = seat.count == "0";
  }

  lastCards_.clear();
  lastPlayer_ = -1;
  passes_ = 0;
  cards::CardList last = cards::parseCardList(message.last);
  if (isTableSeat(message.per) && !last.empty()) {
    lastCards_ = last;
    lastPlayer_ = message.per;
    if (last.size() > kMaxDrawnCards) last.resize(kMaxDrawnCards);
    setPlayed(seats_[message.per], std::move(last));
  }

  tableScore_ = message.score;
  setScores(message.p0, message.p1);

  mustLead_ = message.must != 0;
  turnSeat_ = isTableSeat(message.now) ? message.now : -1;
  if (turnSeat_ == -1) return;
  stSeat& turn = seats_[turnSeat_];
  turn.clock = turnClockOf(message);
  turn.clockShown = true;
  if (turnSeat_ == site_) offerOwnTurn();
}

int CDeskModel::turnClockOf(const protocol::stMsg& message) {
  if (message.clock < 0) return kTurnSeconds;
  return std::min(message.clock, kMaxTurnSeconds);
}

void CDeskModel::onRunaway(const protocol::stMsg& message) {
  showBox(DeskBox::kRunaway, runBody(message.site, message.name), kRunTitle);
  endGame();
}

void CDeskModel::onGameOver(const protocol::stMsg& message) {
  std::array<int, cards::kSeats> results{};
  for (int s = 0; s < cards::kSeats; ++s) results[s] = message.info[s].result;
  const int own = isTableSeat(site_) ? results[site_] : 0;
  showBox(DeskBox::kResult, overBody(results), overTitle(own));
  endGame();
}

void CDeskModel::endGame() {
  playing_ = false;
  leaveConfirmed_ = false;
  takeover_ = false;
  offline_ = false;
  // The hand and the plays stay on the table until the player gets ready again.
  clearTable(site_);
  turnSeat_ = -1;
  // No play or pass for a game that has ended.
  pass_.shown = false;
  play_.shown = false;
  pendingSent_ = false;
  pending_.clear();
  ready_ = {true, true};
}

void CDeskModel::clearLastGame() {
  // The names and who is ready already belong to the next game.
  hand_.clear();
  pendingSent_ = false;
  pending_.clear();
  lastCards_.clear();
  turnSeat_ = -1;
  mustLead_ = false;
  takeover_ = false;
  withdrawTurnActions();
  for (stSeat& seat : seats_) {
    seat.count.clear();
    seat.out = false;
    seat.passed = false;
    seat.clockShown = false;
    seat.clock = kTurnSeconds;
    setPlayed(seat, {});
  }
  played_.clear();
  lastPlayer_ = -1;
  passes_ = 0;
  ownScore_ = "0";
  otherScore_ = "0";
  tableScore_ = 0;
}

void CDeskModel::onGameStep(const protocol::stMsg& message) {
  tableScore_ = message.score;
  // A seat outside the table is never shown, whatever else the message says.
  if (isTableSeat(message.per)) {
    showPlay(message);
  } else if (pendingSent_) {
    // A turn told again with no play: the server refused what was sent,
    // and the seat still holds those cards.
    restorePending();
    layOut({});
  }
  if (isTableSeat(message.now)) showTurn(message);
}

void CDeskModel::onScore(const protocol::stMsg& message) {
  setScores(message.p0, message.p1);
}

void CDeskModel::setScores(const std::string& p0, const std::string& p1) {
  const bool evenSide = site_ % 2 == 0;
  ownScore_ = evenSide ? p0 : p1;
  otherScore_ = evenSide ? p1 : p0;
}

void CDeskModel::setPlayed(stSeat& seat, cards::CardList cards) {
  seat.played = std::move(cards);
  ++seat.playSerial;
}

void CDeskModel::showPlay(const protocol::stMsg& message) {
  stSeat& seat = seats_[message.per];
  seat.count = message.surplus;
  if (message.surplus == "0") seat.out = true;
  seat.clockShown = false;
  if (message.per == site_) {
    // Whoever played for the seat, its turn is over.
    withdrawTurnActions();
    followOwnPlay(cards::parseCardList(message.cards));
  }
  if (message.cards.empty()) {
    seat.passed = true;
    ++passes_;
    return;
  }
  // Kept in the order the server sent, not sorted; the seat's earlier play
  // goes, so that a server sending plays without turns piles nothing up.
  lastCards_ = cards::parseCardList(message.cards);
  lastPlayer_ = message.per;
  passes_ = 0;
  // A game plays out one shoe; a server sending more is not followed further,
  // so that a flood of plays cannot grow the list.
  const std::size_t shoe = game::kShoeSize;
  const std::size_t room = shoe - std::min(played_.size(), shoe);
  played_.insert(
      played_.end(), lastCards_.begin(),
      lastCards_.begin() + static_cast<std::ptrdiff_t>(std::min(room, lastCards_.size())));
  cards::CardList shown = lastCards_;
  if (shown.size() > kMaxDrawnCards) shown.resize(kMaxDrawnCards);
  setPlayed(seat, std::move(shown));
}

void CDeskModel::showTurn(const protocol::stMsg& message) {
  stSeat& seat = seats_[message.now];
  seat.passed = false;
  setPlayed(seat, {});
  turnSeat_ = message.now;
  seat.clock = turnClockOf(message);
  seat.clockShown = true;
  mustLead_ = message.must != 0;
  if (mustLead_) {
    // A new round: the table is cleared of every play.
    for (stSeat& other : seats_) {
      other.passed = false;
      setPlayed(other, {});
    }
    lastPlayer_ = -1;
    passes_ = 0;
  }

  if (turnSeat_ == site_) {
    offerOwnTurn();
  } else {
    // Play and pass belong to the player's own turn alone.
    withdrawTurnActions();
  }
}

void CDeskModel::followOwnPlay(const cards::CardList& played) {
  if (pendingSent_) {
    cards::CardList sent = pending_;
    cards::CardList shown = played;
    cards::sortCards(sent);
    cards::sortCards(shown);
    if (sent == shown) {
      pendingSent_ = false;
      pending_.clear();
      return;
    }
    // Something else was played for the seat before what was sent arrived:
    // those cards are still held, and the server will refuse them.
    restorePending();
  }
  // Played for the seat (its time ran out, a missed turn, the server's
  // computer): the cards leave the hand and nothing stays raised.
  for (cards::CardCode code : played) removeFromHand(code);
  layOut({});
}

void CDeskModel::restorePending() {
  for (cards::CardCode code : pending_) {
    auto at = std::find_if(hand_.begin(), hand_.end(),
                           [code](const stHandCard& card) { return card.code > code; });
    hand_.insert(at, {code, false, 0, 0, nextCardId_++});
  }
  pendingSent_ = false;
  pending_.clear();
}

void CDeskModel::resetTable(std::int32_t which) {
  clearTable(which);
  changed();
}

void CDeskModel::clearTable(std::int32_t which) {
  ownScore_ = "0";
  otherScore_ = "0";
  tableScore_ = 0;

  auto hideMarkers = [](stSeat& seat) {
    seat.clockShown = false;
    seat.ready = false;
    seat.out = false;
    seat.passed = false;
  };
  if (which == -1) {
    hand_.clear();
    pendingSent_ = false;
    pending_.clear();
    pass_.shown = false;
    play_.shown = false;
    for (stSeat& seat : seats_) {
      hideMarkers(seat);
      setPlayed(seat, {});
      // The next deal sets every count afresh.
      seat.count.clear();
    }
  } else if (isTableSeat(which)) {
    hideMarkers(seats_[which]);
  }
}

// ---------------------------------------------------------------- actions

void CDeskModel::getReady() {
  ready_ = {false, false};
  clearTable(-1);
  if (isTableSeat(site_)) seats_[site_].ready = true;
  send(protocol::readyRequest(desk_, site_));
  changed();
}

void CDeskModel::leave() {
  if (playing_ && !leaveConfirmed_) {
    showBox(DeskBox::kLeave, kLeaveWarning, kLeaveWarningTitle, {kLeaveYes, kLeaveNo});
    leaveConfirmed_ = true;
    changed();
    return;
  }
  send(protocol::leaveRequest(desk_, site_));
  leaveTable();
}

void CDeskModel::withdrawTurnActions() {
  pass_ = {false, false};
  play_ = {false, false};
}

void CDeskModel::pass() {
  takeBack();
  passTurn();
}

void CDeskModel::passTurn() {
  // With the lead there is nothing to pass on.
  if (lastCards_.empty() || offline_) return;
  withdrawTurnActions();
  sendPlay({}, protocol::passRequest(desk_, site_));
  changed();
}

void CDeskModel::play() {
  takeBack();
  playSelected();
}

void CDeskModel::playSelected() {
  // Nothing reaches a server that is not there; the resume sets the turn anew.
  if (offline_) return;
  cards::CardList chosen = selectedCodes();
  // canFollow leaves `chosen` in ascending order, the order the request
  // carries, and sorts the play to beat as well.
  if (chosen.empty() || !cards::canFollow(lastCards_, chosen)) {
    showBox(DeskBox::kIllegalPlay, kIllegalPlay, kIllegalPlayTitle);
    changed();
    return;
  }
  withdrawTurnActions();
  lastCards_ = chosen;
  // Of two equal codes the leftmost leaves.
  for (cards::CardCode code : chosen) removeFromHand(code);
  layOut({});
  sendPlay(chosen, protocol::playRequest(desk_, site_, chosen));
  changed();
}

void CDeskModel::sendPlay(const cards::CardList& play, const std::string& request) {
  pendingSent_ = true;
  pending_ = play;
  send(request);
}

void CDeskModel::removeFromHand(cards::CardCode code) {
  auto found = std::find_if(hand_.begin(), hand_.end(),
                            [code](const stHandCard& card) { return card.code == code; });
  if (found != hand_.end()) hand_.erase(found);
}

void CDeskModel::countdownSecond() {
  if (!playing_ || offline_ || turnSeat_ == -1) return;
  if (!isTableSeat(turnSeat_)) {
    turnSeat_ = -1;
    return;
  }
  stSeat& running = seats_[turnSeat_];
  if (running.clock != INT_MIN) --running.clock;
  if (running.clock >= 0 || turnSeat_ != site_) {
    // Another seat's count goes on below zero until the server moves the turn.
    changed();
    return;
  }

  running.clockShown = false;
  play_.shown = false;
  pass_.shown = false;
  // What any seat plays when its time runs out; an empty hand has nothing to lead.
  const bool leading = lastCards_.empty();
  const cards::CardList choice = game::automaticPlay(handCodes(), leading);
  if (!choice.empty()) {
    for (cards::CardCode code : choice) removeFromHand(code);
    sendPlay(choice,
             protocol::asAutomatic(choice.size() == 1
                                       ? protocol::autoLeadRequest(desk_, site_, choice.front())
                                       : protocol::playRequest(desk_, site_, choice)));
  } else if (!leading) {
    sendPlay({}, protocol::asAutomatic(protocol::passRequest(desk_, site_)));
  }
  // Once time has played the turn nothing the player raised stays up.
  layOut({});
  turnSeat_ = -1;
  changed();
}

void CDeskModel::toggle(std::size_t index) {
  takeBack();
  if (index >= hand_.size()) return;
  hand_[index].selected = !hand_[index].selected;
  changed();
}

void CDeskModel::lowerAll() {
  takeBack();
  for (stHandCard& card : hand_) card.selected = false;
  changed();
}

void CDeskModel::raise(const cards::CardList& play) {
  takeBack();
  layOut(play);
  changed();
}

void CDeskModel::layoutHand() {
  layOut({});
  changed();
}

void CDeskModel::layOut(const cards::CardList& raised) {
  const int count = static_cast<int>(hand_.size());
  cards::CardList left = raised;
  for (int k = 0; k < count; ++k) {
    stHandCard& card = hand_[k];
    card.slot = k;
    card.slotCount = count;
    auto found = std::find(left.begin(), left.end(), card.code);
    card.selected = found != left.end();
    if (card.selected) left.erase(found);
  }
}

void CDeskModel::arrangeHand(const cards::CardList& order) {
  std::vector<stHandCard> left = std::move(hand_);
  hand_.clear();
  for (cards::CardCode code : order) {
    auto found = std::find_if(left.begin(), left.end(),
                              [code](const stHandCard& card) { return card.code == code; });
    if (found == left.end()) continue;
    hand_.push_back(*found);
    left.erase(found);
  }
  // Cards the order left out keep their turn after the rest.
  hand_.insert(hand_.end(), left.begin(), left.end());
  const int count = static_cast<int>(hand_.size());
  for (int k = 0; k < count; ++k) {
    hand_[k].slot = k;
    hand_[k].slotCount = count;
  }
  changed();
}

// ---------------------------------------------------------------- takeover

void CDeskModel::takeBack() {
  if (!takeover_) return;
  takeover_ = false;
  changed();
}

void CDeskModel::toggleTakeover() {
  if (!playing_ && !takeover_) return;
  takeover_ = !takeover_;
  takeoverWaited_ = 0;
  changed();
}

void CDeskModel::passTime(double seconds) {
  if (!takeover_ || offline_ || !playing_ || turnSeat_ != site_ || !play_.offered()) {
    takeoverWaited_ = 0;
    return;
  }
  takeoverWaited_ += seconds;
  // A little slack, so that steps adding up to the delay reach it.
  if (takeoverWaited_ + 1e-6 < kTakeoverDelay) return;
  takeoverWaited_ = 0;
  takeoverTurn();
}

void CDeskModel::takeoverTurn() {
  const bool leading = lastCards_.empty();
  cards::CardList choice = game::choosePlay(game::kDefaultBotLevel, botView());
  // The rules of this table have the last word; the countdown's choice
  // stands in for one they refuse.
  cards::CardList previous = lastCards_;
  cards::CardList checked = choice;
  if (choice.empty() ? leading : !cards::canFollow(previous, checked)) {
    choice = game::automaticPlay(handCodes(), leading);
  }
  if (choice.empty()) {
    passTurn();
    return;
  }
  layOut(choice);
  playSelected();
}

game::stBotView CDeskModel::botView() const {
  game::stBotView view;
  view.hand = handCodes();
  cards::sortCards(view.hand);
  view.site = site_;
  if (!lastCards_.empty()) {
    view.toBeat = lastCards_;
    cards::sortCards(view.toBeat);
    view.lastPlayer = lastPlayer_;
    view.passes = passes_;
  }
  for (int s = 0; s < cards::kSeats; ++s) {
    view.cardsLeft[s] =
        s == site_ ? static_cast<int>(hand_.size()) : cards::parseInteger(seats_[s].count);
  }
  if (isTableSeat(view.lastPlayer)) {
    view.partnerPlayed = view.lastPlayer == cards::partnerOf(site_);
    view.playerLeft = view.cardsLeft[view.lastPlayer];
  }
  view.roundScore = tableScore_;
  view.played = played_;
  const int ownSide = cards::sideOf(site_);
  view.sideScore[ownSide] = cards::parseInteger(ownScore_);
  view.sideScore[cards::otherSide(ownSide)] = cards::parseInteger(otherScore_);
  return view;
}

void CDeskModel::setOffline(bool offline) {
  offline_ = offline;
  takeoverWaited_ = 0;
  if (offline) withdrawTurnActions();
  changed();
}

void CDeskModel::offerOwnTurn() {
  takeoverWaited_ = 0;
  if (mustLead_) {
    lastCards_.clear();
  } else {
    pass_ = {true, true};
  }
  play_ = {true, true};
}

}  // namespace scenes
