// The table follows the server: one message from the inbound queue per tick,
// dispatched by its kind.
#include <algorithm>

#include "cards/card.h"
#include "cards/card_sprite.h"
#include "desk_scene_internal.h"
#include "engine/director.h"
#include "engine/message_box.h"
#include "net/message_queue.h"
#include "protocol/keys.h"
#include "scenes/desk_scene.h"

namespace kind = protocol::kind;

void CDeskScene::tick(float /*dt*/) {
  std::shared_ptr<stMsg> message = CMessageQueue::getInstance()->popMessage();
  if (!message) return;
  const std::string& opt = message->opt;
  if (opt == kind::kChange) {
    onSeatsChanged(*message);
  } else if (opt == kind::kStart) {
    startGame();
    showDealCounts(dealHand(message->cards));
  } else if (opt == kind::kRun) {
    onRunaway(*message);
  } else if (opt == kind::kOver) {
    onGameOver(*message);
  } else if (opt == kind::kGame) {
    onGameStep(message);
  } else if (opt == kind::kScore) {
    onScore(*message);
  } else if (opt == kind::kTimeout) {
    returnToLobby();
  }
  // Anything else (a late lobby reply) is dropped.
  if (messageObserver) messageObserver(*message);
}

void CDeskScene::onSeatsChanged(const stMsg& message) {
  for (int seat = 0; seat < desk::kSeatCount; ++seat) {
    st_player_info* record = seatRecord(seat);
    if (record == nullptr) continue;
    const stSeatInfo& info = message.info[seat];
    record->nameLabel->setString(info.name);
    if (info.name.empty()) resetTable(seat);
    record->readySprite->setVisible(info.ready == 1);
  }
}

std::size_t CDeskScene::dealHand(const std::string& cards) {
  CardList codes = parseCardList(cards);
  const std::size_t dealt = codes.size();
  sortCards(codes);
  const std::size_t room = kMaxDrawnCards - std::min(handCards.size(), kMaxDrawnCards);
  if (codes.size() > room) codes.resize(room);
  const float width = engine::Director::getInstance()->getVisibleSize().width;
  const int count = static_cast<int>(codes.size());
  for (int k = 0; k < count; ++k) {
    CardSprite* card = CardSprite::createWithCode(codes[k]);
    if (card == nullptr) continue;
    card->setPosition(desk::handCardX(width, count, k, card->getContentSize().width), desk::kHandY);
    addChild(card, 1);
    handCards.push_back(card);
  }
  return dealt;
}

// Every seat is dealt as many cards as the player.
void CDeskScene::showDealCounts(std::size_t dealt) {
  for (int seat = 0; seat < desk::kSeatCount; ++seat) {
    if (st_player_info* record = seatRecord(seat))
      record->countLabel->setString(std::to_string(dealt));
  }
}

void CDeskScene::onRunaway(const stMsg& message) {
  engine::MessageBox(desk::runBody(message.site, message.name), desk::kRunTitle);
  endGame();
}

void CDeskScene::onGameOver(const stMsg& message) {
  std::array<int, desk::kSeatCount> results{};
  for (int seat = 0; seat < desk::kSeatCount; ++seat) results[seat] = message.info[seat].result;
  const int own = desk::isTableSeat(site) ? results[site] : 0;
  engine::MessageBox(desk::overBody(results), desk::overTitle(own));
  endGame();
}

void CDeskScene::endGame() {
  playing = false;
  leaveConfirmed = false;
  // The hand and the plays stay on the table until the player gets ready again.
  resetTable(site);
  timerSite = -1;
  // No play or pass for a game that has ended.
  noputButton->setVisible(false);
  putButton->setVisible(false);
  readyButton->setVisible(true);
  readyButton->setEnabled(true);
}

void CDeskScene::onGameStep(const std::shared_ptr<stMsg>& message) {
  tableScoreLabel->setString(std::to_string(message->score));
  // A seat outside the table is never shown, whatever else the message says.
  if (message->per != -1 && desk::isTableSeat(message->per)) showPlay(message);
  if (message->now != -1 && desk::isTableSeat(message->now)) showTurn(message);
}

void CDeskScene::onScore(const stMsg& message) {
  const bool evenSide = site % 2 == 0;
  ownScoreLabel->setString(evenSide ? message.p0 : message.p1);
  otherScoreLabel->setString(evenSide ? message.p1 : message.p0);
}
