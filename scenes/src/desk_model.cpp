// The table's state and decisions: server records and the player's actions.
#include "scenes/desk_model.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "cards/play.h"
#include "desk_scene_internal.h"
#include "game/bot.h"
#include "protocol/keys.h"
#include "protocol/requests.h"
#include "scenes/table_messages.h"
#include "texts/catalogue.h"

namespace scenes {

namespace kind = protocol::kind;

CDeskModel::CDeskModel(stDeskOutlet outlet) : outlet_(std::move(outlet)) {}

void CDeskModel::seatPlayer(std::int32_t deskNumber, std::int32_t site, const std::string& name) {
  if (watching_) {
    // A watcher seated between games: what is left of the last game goes,
    // and the seat waits to get ready.
    watching_ = false;
    closeBox();
    clearLastGame();
    ready_ = {true, true};
  }
  desk_ = deskNumber;
  site_ = site;
  ownName_ = name;
  table_.setOwnSeat(site);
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

const cards::CardList& CDeskModel::lastCards() const {
  return sentPlay_.empty() ? table_.toBeat() : sentPlay_;
}

std::int32_t CDeskModel::markedSeat() const {
  if (!playing_ || !isTableSeat(turnSeat_)) return -1;
  return seats_[turnSeat_].clockShown ? turnSeat_ : -1;
}

// ---------------------------------------------------------------- records

void CDeskModel::receive(const protocol::stMsg& message) {
  if (message.opt == kind::kTimeout) {
    leaveTable();
    return;
  }
  if (message.opt == kind::kTable) {
    onTableFacts(message);
    changed();
    return;
  }
  // The facts first; the table then follows the step they took. Anything
  // else (a late lobby reply) is dropped.
  if (!applyMessage(table_, message)) return;
  switch (table_.lastStep().event) {
    case TableEvent::kSeats:
      onSeatsChanged();
      break;
    case TableEvent::kDeal:
      onStart();
      break;
    case TableEvent::kStep:
      onGameStep();
      break;
    case TableEvent::kRunaway:
      onRunaway();
      break;
    case TableEvent::kOver:
      onGameOver();
      break;
    case TableEvent::kResume:
      onResume();
      break;
    case TableEvent::kScores:
    case TableEvent::kNone:
      break;
  }
  changed();
}

void CDeskModel::onSeatsChanged() {
  for (int s = 0; s < cards::kSeats; ++s) {
    if (table_.seat(s).name.empty()) clearTable(s);
  }
}

void CDeskModel::onStart() {
  // A watcher gets ready for nothing: the next game clears the last one.
  if (watching_) clearWatchedGame();
  playing_ = true;
  sentPlay_.clear();
  takeover_ = false;
  dealHand(table_.ownDeal());
}

void CDeskModel::dealHand(cards::CardList codes) {
  cards::sortCards(codes);
  const std::size_t room = kMaxDrawnCards - std::min(hand_.size(), kMaxDrawnCards);
  if (codes.size() > room) codes.resize(room);
  const int count = static_cast<int>(codes.size());
  for (int k = 0; k < count; ++k) hand_.push_back({codes[k], false, k, count, nextCardId_++});
}

void CDeskModel::onResume() {
  // The seat taken back: the game as the server holds it now. Cards played
  // while the player was away are not known; the rest is exact.
  playing_ = true;
  offline_ = false;
  ready_ = {false, false};
  withdrawTurnActions();
  hand_.clear();
  pendingSent_ = false;
  pending_.clear();
  sentPlay_.clear();
  dealHand(table_.ownHand());

  for (int s = 0; s < cards::kSeats; ++s) {
    stSeat& seat = seats_[s];
    seat.passed = false;
    seat.clockShown = false;
    setPlayed(seat, {});
    seat.out = table_.seat(s).out();
  }
  if (isTableSeat(table_.lastPlaySeat())) {
    setPlayed(seats_[table_.lastPlaySeat()], table_.lastPlay());
  }

  turnSeat_ = table_.turn();
  if (turnSeat_ == -1) return;
  stSeat& turn = seats_[turnSeat_];
  turn.clock = turnClock();
  turn.clockShown = true;
  if (turnSeat_ == site_) offerOwnTurn();
}

int CDeskModel::turnClock() const {
  const int left = table_.turnSecondsLeft();
  if (left < 0) return kTurnSeconds;
  return std::min(left, kMaxTurnSeconds);
}

void CDeskModel::onRunaway() {
  const stTableStep& step = table_.lastStep();
  showBox(DeskBox::kRunaway, runBody(step.seat, step.name),
          std::string(texts::text(texts::TextId::kPlayerRan)));
  endGame();
}

void CDeskModel::onGameOver() {
  const std::array<int, cards::kSeats>& results = table_.results();
  const int own = isTableSeat(site_) ? results[site_] : 0;
  // Before the end of the game clears the scores.
  lastGame_ = summarizeGame(table_);
  ++gamesEnded_;
  showBox(DeskBox::kResult, overBody(results),
          watching_ ? std::string(texts::text(texts::TextId::kGameOverWatched)) : overTitle(own));
  endGame();
}

void CDeskModel::endGame() {
  playing_ = false;
  leaveConfirmed_ = false;
  takeover_ = false;
  offline_ = false;
  // The hand and the plays stay on the table until the player gets ready
  // again, or for a watcher until the next deal.
  if (watching_) {
    table_.clearScores();
  } else {
    clearTable(site_);
    table_.setReady(site_, false);
  }
  turnSeat_ = -1;
  // No play or pass for a game that has ended.
  pass_.shown = false;
  play_.shown = false;
  pendingSent_ = false;
  pending_.clear();
  ready_ = {!watching_, !watching_};
}

void CDeskModel::clearLastGame() {
  // The names and who is ready already belong to the next game.
  hand_.clear();
  pendingSent_ = false;
  pending_.clear();
  sentPlay_.clear();
  table_.clearLastGame();
  turnSeat_ = -1;
  takeover_ = false;
  withdrawTurnActions();
  for (stSeat& seat : seats_) {
    seat.out = false;
    seat.passed = false;
    seat.clockShown = false;
    seat.clock = kTurnSeconds;
    setPlayed(seat, {});
  }
}

void CDeskModel::onGameStep() {
  sentPlay_.clear();
  // A seat outside the table is never shown, whatever else the message says.
  const stTableStep& step = table_.lastStep();
  if (isTableSeat(step.seat)) {
    showPlay(step.seat);
  } else if (pendingSent_) {
    // A turn told again with no play: the server refused what was sent,
    // and the seat still holds those cards.
    restorePending();
    layOut({});
  }
  if (isTableSeat(step.turn)) showTurn(step.turn);
}

void CDeskModel::setPlayed(stSeat& seat, cards::CardList cards) {
  seat.played = std::move(cards);
  ++seat.playSerial;
}

void CDeskModel::showPlay(int player) {
  stSeat& seat = seats_[player];
  if (table_.seat(player).out()) seat.out = true;
  seat.clockShown = false;
  const stTableStep& step = table_.lastStep();
  if (player == site_) {
    // Whoever played for the seat, its turn is over.
    withdrawTurnActions();
    followOwnPlay(step.cards);
  }
  if (step.cards.empty()) {
    seat.passed = true;
    return;
  }
  // Kept in the order the server sent, not sorted; the seat's earlier play
  // goes, so that a server sending plays without turns piles nothing up.
  setPlayed(seat, step.cards);
}

void CDeskModel::showTurn(int turn) {
  stSeat& seat = seats_[turn];
  seat.passed = false;
  setPlayed(seat, {});
  turnSeat_ = turn;
  seat.clock = turnClock();
  seat.clockShown = true;
  if (table_.leads()) {
    // A new round: the table is cleared of every play.
    for (stSeat& other : seats_) {
      other.passed = false;
      setPlayed(other, {});
    }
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
  table_.clearScores();

  auto hideMarkers = [](stSeat& seat) {
    seat.clockShown = false;
    seat.out = false;
    seat.passed = false;
  };
  if (which == -1) {
    hand_.clear();
    pendingSent_ = false;
    pending_.clear();
    pass_.shown = false;
    play_.shown = false;
    // The next deal sets every count afresh.
    table_.clearGame();
    for (stSeat& seat : seats_) {
      hideMarkers(seat);
      setPlayed(seat, {});
    }
  } else if (isTableSeat(which)) {
    hideMarkers(seats_[which]);
  }
}

// ---------------------------------------------------------------- actions

void CDeskModel::withdrawReady() {
  if (!ready_.shown) return;
  ready_ = {false, false};
  changed();
}

void CDeskModel::getReady() {
  if (watching_) return;
  ready_ = {false, false};
  clearTable(-1);
  table_.setReady(site_, true);
  send(protocol::readyRequest(desk_, site_));
  changed();
}

void CDeskModel::leave() {
  if (watching_) {
    // Nothing is lost by going: no question.
    send(protocol::unwatchRequest());
    leaveTable();
    return;
  }
  if (playing_ && !leaveConfirmed_) {
    using texts::TextId;
    showBox(
        DeskBox::kLeave, std::string(texts::text(TextId::kLeaveWarning)),
        std::string(texts::text(TextId::kReminderTitle)),
        {std::string(texts::text(TextId::kLeaveYes)), std::string(texts::text(TextId::kLeaveNo))});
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
  if (lastCards().empty() || offline_ || watching_) return;
  withdrawTurnActions();
  sendPlay({}, protocol::passRequest(desk_, site_));
  changed();
}

void CDeskModel::play() {
  takeBack();
  playSelected();
}

void CDeskModel::playSelected() {
  // Nothing reaches a server that is not there; the resume sets the turn
  // anew. A watcher has no hand to play from.
  if (offline_ || watching_) return;
  cards::CardList chosen = selectedCodes();
  // canFollow leaves `chosen` in ascending order, the order the request
  // carries, and sorts the play to beat as well.
  cards::CardList previous = lastCards();
  if (chosen.empty() || !cards::canFollow(previous, chosen)) {
    showBox(DeskBox::kIllegalPlay, std::string(texts::text(texts::TextId::kIllegalPlay)),
            std::string(texts::text(texts::TextId::kNoticeTitle)));
    changed();
    return;
  }
  withdrawTurnActions();
  sentPlay_ = chosen;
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
  // Another seat's count goes on below zero until the server moves the turn;
  // so does the own count once the turn is played and the answer is on its
  // way: played again, it would be taken for the seat's next turn.
  if (running.clock >= 0 || turnSeat_ != site_ || pendingSent_) {
    changed();
    return;
  }

  running.clockShown = false;
  play_.shown = false;
  pass_.shown = false;
  // What any seat plays when its time runs out; an empty hand has nothing to lead.
  const bool leading = lastCards().empty();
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
  placeInRow();
  for (int k = 0; k < count; ++k) {
    stHandCard& card = hand_[k];
    auto found = std::find(left.begin(), left.end(), card.code);
    card.selected = found != left.end();
    if (card.selected) left.erase(found);
  }
}

void CDeskModel::arrangeHand(const cards::CardList& order, std::size_t gapAt) {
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
  gapBeforeId_ = gapAt < hand_.size() ? hand_[gapAt].id : 0;
  placeInRow();
  changed();
}

void CDeskModel::placeInRow() {
  const bool gap = std::any_of(hand_.begin(), hand_.end(),
                               [this](const stHandCard& card) { return card.id == gapBeforeId_; });
  const int count = static_cast<int>(hand_.size()) + (gap ? 1 : 0);
  int slot = 0;
  for (stHandCard& card : hand_) {
    if (gap && card.id == gapBeforeId_) ++slot;
    card.slot = slot++;
    card.slotCount = count;
  }
}

// ---------------------------------------------------------------- takeover

void CDeskModel::takeBack() {
  if (!takeover_) return;
  takeover_ = false;
  changed();
}

void CDeskModel::toggleTakeover() {
  if ((!playing_ && !takeover_) || watching_) return;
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
  const bool leading = lastCards().empty();
  cards::CardList choice = game::choosePlay(game::kDefaultBotLevel, botView());
  // The rules of this table have the last word; the countdown's choice
  // stands in for one they refuse.
  cards::CardList previous = lastCards();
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
  return table_.botView(site_);
}

void CDeskModel::setOffline(bool offline) {
  offline_ = offline;
  takeoverWaited_ = 0;
  if (offline) withdrawTurnActions();
  changed();
}

void CDeskModel::offerOwnTurn() {
  takeoverWaited_ = 0;
  // With the lead there is nothing to pass on.
  if (!table_.leads()) pass_ = {true, true};
  play_ = {true, true};
}

}  // namespace scenes
