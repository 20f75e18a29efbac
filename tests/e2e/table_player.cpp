// The scripted player of the end-to-end tests.
#include "table_player.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "cards/card_sprite.h"
#include "cards/play.h"
#include "net/message_queue.h"
#include "protocol/message_decoder.h"
#include "protocol/requests.h"
#include "scenes/hall_scene.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::string boxLine(const engine::HeadlessApp::Box& box) {
  return "[" + box.title + "] " + box.text;
}

// Candidate plays from a hand: singles, pairs, triples and rank bombs of the
// cards of one rank, weakest rank first.
std::vector<cards::CardList> candidates(const cards::CardList& hand, bool leading) {
  // The map orders ranks by strength, so each list below runs from the weakest rank up; codes that
  // isValidCard rejects are left out.
  std::map<std::int32_t, cards::CardList> byRank;  // keyed by the rank's plain strength
  for (cards::CardCode code : hand) {
    if (cards::isValidCard(code))
      byRank[cards::cardPlainStrength(cards::cardRank(code) * 4)].push_back(code);
  }
  std::vector<cards::CardList> singles, pairs, triples, bombs;
  for (auto& [strength, cards] : byRank) {
    cards::sortCards(cards);
    // Each rank offers its first sorted cards as single, pair and triple, and all its cards as a
    // bomb when it holds 4 to 16.
    singles.push_back({cards[0]});
    if (cards.size() >= 2) pairs.push_back({cards[0], cards[1]});
    if (cards.size() >= 3) triples.push_back({cards[0], cards[1], cards[2]});
    if (cards.size() >= 4 && cards.size() <= 16) bombs.push_back(cards);
  }
  std::vector<cards::CardList> all;
  auto add = [&all](const std::vector<cards::CardList>& some) {
    all.insert(all.end(), some.begin(), some.end());
  };
  // Leading tries triples, then pairs, then singles and never leads a bomb; following tries
  // singles first and bombs last. A hand of three 5s and a 9 leads the three 5s.
  if (leading) {
    add(triples);
    add(pairs);
    add(singles);
  } else {
    add(singles);
    add(pairs);
    add(triples);
    add(bombs);
  }
  return all;
}

}  // namespace

scenes::CDeskScene* TablePlayer::runningTable() const {
  engine::Scene* scene = app_.director()->getRunningScene();
  // The table counts only when the running scene has exactly one child and that child is a
  // CDeskScene.
  if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
  return dynamic_cast<scenes::CDeskScene*>(scene->getChildren()[0]);
}

// One message tick of virtual time; the server answers in real time, so wait
// briefly for it when nothing has arrived.
void TablePlayer::tick() {
  // At most 20 waits of 250 µs, 5 ms of real time, before 0.1 s of virtual time passes.
  for (int i = 0; i < 20 && net::CMessageQueue::getInstance()->size() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  app_.advance(0.1);
}

void TablePlayer::press(engine::ui::Button* button) {
  const engine::Vec2 at = button->getPosition();
  app_.tap(at.x, at.y);
}

bool TablePlayer::joinTable(std::string& failure) {
  scenes::CHallScene* lobby = scenes::CHallScene::create(scenes::serverLink());
  app_.runLayer(lobby);
  press(lobby->quickJoinButton);
  // Up to 3000 ticks, 300 s of virtual time, for the table to become the running scene.
  for (int i = 0; i < 3000 && table_ == nullptr; ++i) {
    tick();
    table_ = runningTable();
  }
  if (table_ == nullptr) {
    failure = "no table opened";
    return false;
  }
  app_.step();
  return true;
}

// Touches the cards of `cards` in the hand, one by one, on their uncovered
// left part; true when exactly those are selected.
bool TablePlayer::select(const cards::CardList& cards) {
  std::vector<cards::CardSprite*> chosen;
  // `used` marks matched sprites, so two cards with the same code pick two different sprites; a
  // code not in the hand taps nothing.
  std::vector<bool> used(table_->handCards.size(), false);
  for (cards::CardCode code : cards) {
    for (std::size_t k = 0; k < table_->handCards.size(); ++k) {
      if (!used[k] && table_->handCards[k]->cardCode == code) {
        used[k] = true;
        chosen.push_back(table_->handCards[k]);
        break;
      }
    }
  }
  for (cards::CardSprite* card : chosen) {
    app_.tap(card->getPositionX() - 40, card->getPositionY());
  }
  return table_->collectSelected() == cards;
}

void TablePlayer::takeTurn(stGameRecord& record) {
  ++record.ownTurns;
  ++turnsTaken_;
  const bool leading = table_->model().lastCards().empty();
  // turnsTaken_ lives across games, so every fifth of the player's turns overall is left to the
  // countdown; time moves 1 s at a time, at most 32 s, until the turn leaves the seat.
  if (turnsTaken_ % 5 == 0) {
    // Let the countdown play or pass for the player.
    ++record.countdownTurns;
    for (int s = 0; s < 32 && table_->model().turnSeat() == table_->model().site(); ++s)
      app_.advance(1.0);
    return;
  }
  cards::CardList hand;
  for (const cards::CardSprite* card : table_->handCards) hand.push_back(card->cardCode);
  std::optional<cards::CardList> choice;
  // The first candidate that canFollow accepts against the last play is chosen; when leading, the
  // last play is empty.
  for (const cards::CardList& candidate : candidates(hand, leading)) {
    cards::CardList previous = table_->model().lastCards();
    cards::CardList play = candidate;
    if (cards::canFollow(previous, play)) {
      choice = play;
      break;
    }
  }
  if (!choice) {
    // With nothing to play, the pass button is pressed when shown; otherwise the countdown is left
    // to end the turn.
    if (table_->noputButton->isVisible()) {
      press(table_->noputButton);
    } else {
      for (int s = 0; s < 32 && table_->model().turnSeat() == table_->model().site(); ++s)
        app_.advance(1.0);
    }
    return;
  }
  if (!select(*choice)) {
    record.failure = "the touches did not select " + cards::formatCardList(*choice) +
                     ", selected: " + cards::formatCardList(table_->collectSelected());
    return;
  }
  const std::size_t before = table_->handCards.size();
  press(table_->putButton);
  // The play counts only when the hand shrank by exactly its size: 10 cards and a pair leave 8.
  if (table_->handCards.size() + choice->size() != before) {
    record.failure = "the play " + cards::formatCardList(*choice) + " did not leave the hand";
  }
}

stGameRecord TablePlayer::playGame() {
  stGameRecord record;
  // Clearing the relay keeps only this game's frames, and boxesFrom marks the boxes already shown,
  // so the loop below ends at the first new box.
  relay_.clear();
  const std::size_t boxesFrom = app_.boxes().size();
  const auto deadline = Clock::now() + std::chrono::minutes(5);

  if (!table_->readyButton->isVisible() || !table_->readyButton->isEnabled()) {
    record.failure = "the ready button is not offered";
    return record;
  }
  press(table_->readyButton);
  bool dealt = false;
  while (app_.boxes().size() == boxesFrom && record.failure.empty()) {
    if (Clock::now() > deadline) {
      record.failure = "no end of the game within five minutes";
      break;
    }
    tick();
    if (runningTable() != table_) {
      record.failure = "the table left the screen";
      // Returns at once, with no boxes or wire counts filled in.
      return record;
    }
    if (table_->model().playing()) dealt = true;
    if (table_->model().turnSeat() == table_->model().site() && table_->putButton->isVisible()) {
      if (beforeOwnTurn) beforeOwnTurn();
      takeTurn(record);
    }
  }
  if (!dealt && record.failure.empty()) record.failure = "no deal";

  const std::vector<engine::HeadlessApp::Box> shown = app_.boxes();
  for (std::size_t i = boxesFrom; i < shown.size(); ++i) record.boxes.push_back(boxLine(shown[i]));
  // Seated again means not playing, ready offered and enabled, and no seat's turn (-1).
  record.seatedAfter = !table_->model().playing() && table_->readyButton->isVisible() &&
                       table_->readyButton->isEnabled() && table_->model().turnSeat() == -1;

  // What went over the wire in this game.
  const std::vector<std::string> client = relay_.fromClient();
  // A client "game" request with no cards is a pass; any other is a play.
  for (const std::string& text : client) {
    std::optional<protocol::stMsg> request = protocol::decodeMessage(text);
    if (!request || request->opt != "game") continue;
    if (request->cards.empty()) {
      ++record.sentPasses;
    } else {
      record.sentPlays.push_back(cards::parseCardList(request->cards));
    }
  }
  const std::vector<std::string> server = relay_.fromServer();
  bool started = false;
  for (const std::string& text : server) {
    std::optional<protocol::stMsg> message = protocol::decodeMessage(text);
    if (!message) continue;
    // "over" is noted wherever it comes; plays and passes count only after "start" and only those
    // relayed for the player's own seat.
    if (message->opt == "start") started = true;
    if (message->opt == "over") record.over = true;
    if (!started || message->opt != "game" || message->per != table_->model().site()) continue;
    if (message->cards.empty()) {
      ++record.relayedPasses;
    } else {
      record.relayedPlays.push_back(cards::parseCardList(message->cards));
    }
  }
  return record;
}

}  // namespace e2e
