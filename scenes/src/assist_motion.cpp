// The cards' motions, each started by what the table's latest change was and
// each finished at once by the next change of the table.
#include <algorithm>

#include "assist_parts.h"
#include "cards/card_sprite.h"
#include "cards/play.h"
#include "desk_scene_internal.h"
#include "engine/director.h"
#include "scenes/desk_assist.h"
#include "scenes/desk_scene.h"

namespace scenes {
namespace {

constexpr float kDealSpread = 0.08f;
// The deal's last card waits kDealSpread before its flight, so 0.08 + 0.14 = 0.22 fits exactly
// within kLongest.
constexpr float kDealFlight = AssistMotion::kLongest - kDealSpread;
constexpr float kPlaySlide = 0.18f;
constexpr float kRoundSlide = AssistMotion::kLongest;
constexpr float kBombFlash = AssistMotion::kLongest;
// A play starts small at its seat and grows to its size on the table; a bomb
// lands large and settles.
constexpr float kPlayStartScale = 0.6f;
constexpr float kBombStartScale = 1.4f;
constexpr float kTakenScale = 0.4f;
constexpr float kFlashPad = 14;
const engine::Color4B kBombFlashColour(255, 214, 90, 220);

engine::Vec2 tableCentre() {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  return {visible.width / 2, visible.height / 2};
}

// Where a seat's cards come from and go to: its name.
engine::Vec2 seatOrigin(CDeskScene* table, int seat) {
  return table->seatRecord(seat)->nameLabel->getPosition();
}

}  // namespace

void AssistMotion::build() {
  // Starts from the saved preference; setOn changes it later.
  on_ = motionEnabled();
}

void AssistMotion::setOn(bool on) {
  on_ = on;
  // Switching off snaps every running tween to its end, so no card is left part way.
  if (!on_) tweens_.finishAll();
}

void AssistMotion::sync(CDeskScene* table) {
  const CDeskModel& model = table->model();
  const TableState& state = model.table();
  // A by-value snapshot of each card's slot and raise, compared with the previous sync to see
  // whether the hand moved.
  std::vector<stHandPlace> hand;
  hand.reserve(model.hand().size());
  for (const stHandCard& card : model.hand()) {
    hand.push_back({card.id, card.slot, card.slotCount, card.selected});
  }
  const bool dealt = state.deals() != dealsSeen_;
  const bool stepped = state.steps() != stepsSeen_;
  const bool handMoved = hand != handSeen_;
  // The seen counters and hand are updated before any early return, so each change triggers its
  // motion once, and changes made while off are not replayed after switching on.
  dealsSeen_ = state.deals();
  stepsSeen_ = state.steps();
  handSeen_ = std::move(hand);
  // Copied before shown_ is overwritten: when a round is cleared, takeRound still needs the cards
  // the table drew before the clear.
  const std::array<cards::CardList, cards::kSeats> onTable = shown_;
  for (int seat = 0; seat < cards::kSeats; ++seat) {
    shown_[static_cast<std::size_t>(seat)] = model.seat(seat).played;
  }

  if (!dealt && !stepped && !handMoved) {
    // The table may have set a moving node where the model has it.
    tweens_.reapply();
    return;
  }
  // The table has moved on: what moved before is where it belongs now.
  tweens_.finishAll();
  if (!on_) return;

  const stTableStep& step = state.lastStep();
  // A deal returns here, so it never also starts a play slide.
  if (dealt && step.event == TableEvent::kDeal) {
    dealHand(table);
    return;
  }
  if (!stepped || step.event != TableEvent::kStep) return;
  const stRound& round = state.rounds().lastRound();
  // Both the round's take and the new lead can start in one change; the take uses the previous
  // cards in onTable.
  if (state.leads() && isTableSeat(step.turn) && isTableSeat(round.taker)) {
    takeRound(table, round.taker, onTable);
  }
  if (isTableSeat(step.seat) && !step.cards.empty()) {
    cards::CardList sorted = step.cards;
    // classifyPlay is given a sorted copy; its kind decides whether the play lands as a bomb.
    cards::sortCards(sorted);
    slidePlay(table, step.seat, cards::isBomb(cards::classifyPlay(sorted).kind));
  }
}

void AssistMotion::dealHand(CDeskScene* table) {
  const std::vector<stHandCard>& hand = table->model().hand();
  // Sprites are paired with model cards by index, so a count mismatch skips the deal motion
  // entirely.
  if (hand.size() != table->handCards.size()) return;
  const float width = engine::Director::getInstance()->getVisibleSize().width;
  const engine::Vec2 deck = tableCentre();
  // Divisor is hand size minus one, at least 1: with 13 cards card k waits 0.08·k/12, the last
  // 0.08; one card gives 1 and no division by zero.
  const auto count = static_cast<float>(std::max<std::size_t>(hand.size(), 2) - 1);
  for (std::size_t k = 0; k < hand.size(); ++k) {
    cards::CardSprite* sprite = table->handCards[k];
    const stHandCard& card = hand[k];
    engine::Tween tween;
    tween.node = sprite;
    tween.from = deck;
    tween.to = {handCardX(width, card.slotCount, card.slot, sprite->getContentSize().width),
                card.selected ? kRaisedHandY : kHandY};
    tween.delay = kDealSpread * static_cast<float>(k) / count;
    tween.duration = kDealFlight;
    tweens_.start(tween);
  }
}

void AssistMotion::slidePlay(CDeskScene* table, int seat, bool bomb) {
  const st_player_info* record = table->seatRecord(seat);
  if (record == nullptr || record->playedCards.empty()) return;
  const engine::Vec2 origin = seatOrigin(table, seat);
  float left = 0;
  float right = 0;
  float height = 0;
  for (std::size_t k = 0; k < record->playedCards.size(); ++k) {
    cards::CardSprite* sprite = record->playedCards[k];
    const engine::Size size = sprite->getContentSize();
    engine::Tween tween;
    tween.node = sprite;
    tween.to = {playedCardX(record->cardX, k, size.width), static_cast<float>(record->cardY)};
    // A normal play starts at the seat's name, its cards 18·0.6 = 10.8 px apart, and grows from
    // 0.6; a bomb stays in place and shrinks from 1.4.
    tween.from = bomb ? tween.to : origin + engine::Vec2(18.0f * kPlayStartScale * k, 0);
    tween.scaleFrom = bomb ? kBombStartScale : kPlayStartScale;
    tween.duration = kPlaySlide;
    tweens_.start(tween);
    // The left edge comes from the first card and the right edge from the last; the tallest card
    // sets the height, giving the flash rectangle.
    if (k == 0) left = tween.to.x - size.width / 2;
    right = tween.to.x + size.width / 2;
    height = std::max(height, size.height);
  }
  if (!bomb) return;
  // Behind the bomb's cards, above the cloth.
  const engine::Size flashSize(right - left + 2 * kFlashPad, height + 2 * kFlashPad);
  engine::LayerColor* flash =
      engine::LayerColor::create(kBombFlashColour, flashSize.width, flashSize.height);
  // Z order −1 keeps the flash under the cards, which are added at the default order.
  table->addChild(flash, -1);
  engine::Tween tween;
  tween.node = flash;
  // From and to are equal, so the flash only fades from alpha 220 to 0 and is then removed.
  tween.from =
      tween.to = {left - kFlashPad, static_cast<float>(record->cardY) - flashSize.height / 2};
  tween.opacityFrom = kBombFlashColour.a;
  tween.opacityTo = 0;
  tween.duration = kBombFlash;
  tween.removeAtEnd = true;
  tweens_.start(tween);
}

void AssistMotion::takeRound(CDeskScene* table, int taker,
                             const std::array<cards::CardList, cards::kSeats>& onTable) {
  const engine::Vec2 to = seatOrigin(table, taker);
  for (int seat = 0; seat < cards::kSeats; ++seat) {
    const st_player_info* record = table->seatRecord(seat);
    const cards::CardList& played = onTable[static_cast<std::size_t>(seat)];
    if (record == nullptr) continue;
    for (std::size_t k = 0; k < played.size(); ++k) {
      // The table has cleared the round; a copy of each card leaves it.
      cards::CardSprite* sprite = cards::CardSprite::createWithCode(played[k]);
      if (sprite == nullptr) continue;
      table->addChild(sprite);
      engine::Tween tween;
      tween.node = sprite;
      tween.from = {playedCardX(record->cardX, k, sprite->getContentSize().width),
                    static_cast<float>(record->cardY)};
      tween.to = to;
      tween.scaleTo = kTakenScale;
      tween.opacityTo = 0;
      tween.duration = kRoundSlide;
      tween.removeAtEnd = true;
      tweens_.start(tween);
    }
  }
}

}  // namespace scenes
