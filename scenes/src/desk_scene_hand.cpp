// The player's hand: drawn from the model, each card where its row places it,
// and its selection by touch.
#include <algorithm>
#include <unordered_map>
#include <utility>

#include "cards/card_sprite.h"
#include "desk_scene_internal.h"
#include "engine/director.h"
#include "scenes/desk_scene.h"

namespace scenes {

namespace {

// A touch this far above a card's top edge is no longer aimed at the hand.
constexpr float kTouchReach = 30.0f;

}  // namespace

void CDeskScene::layoutHand() {
  model_.layoutHand();
}

cards::CardList CDeskScene::collectSelected() const {
  return model_.selectedCodes();
}

void CDeskScene::drawHand() {
  const std::vector<stHandCard>& hand = model_.hand();
  // Each kept card by id, with its place in the row as last drawn.
  std::unordered_map<unsigned, std::pair<cards::CardSprite*, std::size_t>> drawn;
  for (std::size_t k = 0; k < handCards.size(); ++k) {
    const bool kept = std::any_of(hand.begin(), hand.end(),
                                  [&](const stHandCard& card) { return card.id == handIds_[k]; });
    if (kept) {
      drawn[handIds_[k]] = {handCards[k], k};
    } else {
      removeCard(handCards[k]);
    }
  }
  handCards.clear();
  handIds_.clear();

  const float width = engine::Director::getInstance()->getVisibleSize().width;
  // A rearranged hand is added again card by card, so that each card is drawn
  // over its left neighbour, as touches expect.
  bool rearranged = false;
  std::size_t lastPlace = 0;
  bool keptBefore = false;
  for (const stHandCard& card : hand) {
    auto found = drawn.find(card.id);
    if (found == drawn.end()) continue;
    if (keptBefore && found->second.second < lastPlace) rearranged = true;
    lastPlace = found->second.second;
    keptBefore = true;
  }
  for (const stHandCard& card : hand) {
    cards::CardSprite* sprite = nullptr;
    if (auto found = drawn.find(card.id); found != drawn.end()) {
      sprite = found->second.first;
      if (rearranged) {
        sprite->retain();
        removeChild(sprite, false);
        addChild(sprite, 1);
        sprite->release();
      }
    } else {
      sprite = cards::CardSprite::createWithCode(card.code);
      if (sprite == nullptr) continue;
      addChild(sprite, 1);
    }
    const engine::Vec2 at(
        handCardX(width, card.slotCount, card.slot, sprite->getContentSize().width),
        card.selected ? kRaisedHandY : kHandY);
    if (!(sprite->getPosition() == at)) sprite->setPosition(at);
    sprite->selected = card.selected;
    handCards.push_back(sprite);
    handIds_.push_back(card.id);
  }
}

bool CDeskScene::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
  touchHandAt(touch->getLocation(), false);
  return true;
}

void CDeskScene::onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) {
  touchHandAt(touch->getLocation(), true);
}

void CDeskScene::touchHandAt(const engine::Vec2& location, bool skipLastTouched) {
  // From the right: each card is drawn over its left-hand neighbour.
  for (std::size_t k = handCards.size(); k-- > 0;) {
    cards::CardSprite* card = handCards[k];
    const engine::Rect box = card->getBoundingBox();
    if (location.y > box.getMaxY() + kTouchReach) return;
    if (!box.containsPoint(location)) continue;
    if (skipLastTouched && card == lastTouchedCard) return;
    lastTouchedCard = card;
    const std::vector<stHandCard>& hand = model_.hand();
    for (std::size_t i = 0; i < hand.size(); ++i) {
      if (hand[i].id == handIds_[k]) model_.toggle(i);
    }
    return;
  }
}

void CDeskScene::removeCard(cards::CardSprite* card) {
  // A freed card's address may come back for a new card, which must not then
  // count as the one touched last.
  if (card == lastTouchedCard) lastTouchedCard = nullptr;
  removeChild(card, true);
}

void CDeskScene::removeFromLayer(std::vector<cards::CardSprite*>& cards) {
  for (cards::CardSprite* card : cards) removeCard(card);
  cards.clear();
}

}  // namespace scenes
