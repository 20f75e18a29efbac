// The table's help layer: turn marker, hint, keys and rules.
#include "scenes/desk_assist.h"

#include <algorithm>
#include <new>
#include <utility>

#include "cards/legal_plays.h"
#include "desk_scene_internal.h"
#include "engine/configuration.h"
#include "engine/director.h"
#include "scenes/desk_scene.h"
#include "scenes/rules_overlay.h"

using TouchType = engine::ui::Widget::TouchEventType;

namespace desk {

bool assistEnabled() {
  return engine::Configuration::getInstance()->getValue(kAssistKey).asString() != "0";
}

}  // namespace desk

namespace {

// The marker reaches this far around the name it stands behind.
constexpr float kMarkerPadX = 12;
constexpr float kMarkerPadY = 4;
constexpr float kMarkerMinWidth = 90;
const engine::Color4B kMarkerColour(255, 200, 40, 210);

}  // namespace

CDeskAssist* CDeskAssist::attachTo(CDeskScene* table) {
  auto* assist = new (std::nothrow) CDeskAssist();
  if (assist == nullptr) return nullptr;
  if (!assist->init() || !assist->initWithTable(table)) {
    delete assist;
    return nullptr;
  }
  assist->autorelease();
  table->addChild(assist, kZOrder);
  return assist;
}

bool CDeskAssist::initWithTable(CDeskScene* table) {
  table_ = table;
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();

  marker_ = engine::LayerColor::create(kMarkerColour, kMarkerMinWidth, 24);
  marker_->setVisible(false);
  table->addChild(marker_, kMarkerZOrder);

  // Left of the play button, clear of the hand, the clock and the markers.
  hintButton_ = engine::ui::Button::create("hint.png", "hint_press.png", "hint_press.png",
                                           engine::ui::Widget::TextureResType::LOCAL);
  hintButton_->setPosition(visible.width / 2 - 230, 170);
  hintButton_->setScale(0.8f);
  hintButton_->setVisible(false);
  hintButton_->addTouchEventListener(this, &CDeskAssist::onHintTouch);
  addChild(hintButton_);

  // Beside the return button in the top right corner.
  rulesButton_ = engine::ui::Button::create("rules.png", "rules_press.png", "rules_press.png",
                                            engine::ui::Widget::TextureResType::LOCAL);
  const float returnLeft =
      table->returnButton->getPositionX() - table->returnButton->getContentSize().width / 2;
  const engine::Size rulesSize = rulesButton_->getContentSize();
  rulesButton_->setPosition(returnLeft - 8 - rulesSize.width / 2,
                            visible.height - rulesSize.height / 2 - 4);
  rulesButton_->addTouchEventListener(this, &CDeskAssist::onRulesTouch);
  addChild(rulesButton_);

  noPlayLabel_ =
      engine::Label::createWithTTF(desk::kNoLegalPlay, "fonts/arial.ttf", 18, engine::Size::ZERO,
                                   engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  noPlayLabel_->setColor(engine::Color3B(255, 221, 102));
  noPlayLabel_->setPosition(visible.width / 2 - 230, 212);
  noPlayLabel_->setVisible(false);
  addChild(noPlayLabel_);

  rules_ = CRulesOverlay::create();
  if (rules_ != nullptr) addChild(rules_);

  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](engine::Key key, engine::Event*) { onKey(key); };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      keys, this);

  // Follows the model: the table draws each change first, then the marker
  // takes its place beside the name as drawn.
  table->model().addObserver([this] { sync(); });
  return true;
}

bool CDeskAssist::playOffered() const {
  return table_->model().playAction().offered();
}

void CDeskAssist::sync(float /*dt*/) {
  // The marker goes where the countdown runs, and only while it is shown.
  const CDeskModel& model = table_->model();
  int seat = model.markedSeat();
  if (table_->seatRecord(seat) == nullptr) seat = -1;
  if (seat != markedSeat_) {
    markedSeat_ = seat;
    marker_->setVisible(seat != -1);
    const int z = seat == model.site() ? kOwnMarkerZOrder : kMarkerZOrder;
    if (marker_->getLocalZOrder() != z) table_->reorderChild(marker_, z);
  }
  if (seat != -1) {
    const engine::Label* name = table_->seatRecord(seat)->nameLabel;
    const engine::Size text = name->getContentSize();
    const engine::Size size(std::max(kMarkerMinWidth, text.width + 2 * kMarkerPadX),
                            std::max(20.0f, text.height) + 2 * kMarkerPadY);
    if (!(marker_->getContentSize() == size)) marker_->setContentSize(size);
    const engine::Vec2 at(name->getPositionX() - size.width / 2,
                          name->getPositionY() - size.height / 2);
    if (!(marker_->getPosition() == at)) marker_->setPosition(at);
  }

  const bool play = playOffered();
  if (hintButton_->isVisible() != play) {
    hintButton_->setVisible(play);
    hintButton_->setEnabled(play);
  }
  if (!play && noPlayLabel_->isVisible()) noPlayLabel_->setVisible(false);
}

void CDeskAssist::hint() {
  if (!playOffered()) return;
  const CDeskModel& model = table_->model();
  CardList hand = model.handCodes();
  if (!hintValid_ || hand != hintHand_ || model.lastCards() != hintPrevious_) {
    hintHand_ = std::move(hand);
    hintPrevious_ = model.lastCards();
    hintPlays_ = legalPlays(hintHand_, hintPrevious_);
    nextHint_ = 0;
    hintValid_ = true;
  }
  if (hintPlays_.empty()) {
    // Passing, where it is allowed, stays the player's own choice.
    noPlayLabel_->setVisible(true);
    return;
  }
  const CardList& play = hintPlays_[nextHint_];
  nextHint_ = (nextHint_ + 1) % hintPlays_.size();
  table_->model().raise(play);
}

void CDeskAssist::lowerAll() {
  // The next hint starts again at the cheapest play.
  nextHint_ = 0;
  table_->model().lowerAll();
}

void CDeskAssist::showRules() {
  if (rules_ != nullptr) rules_->open();
}

void CDeskAssist::hideRules() {
  if (rules_ != nullptr) rules_->close();
}

bool CDeskAssist::rulesShown() const {
  return rules_ != nullptr && rules_->isOpen();
}

void CDeskAssist::onKey(engine::Key key) {
  if (rulesShown()) {
    hideRules();
    return;
  }
  switch (key) {
    case engine::Key::F1:
      showRules();
      break;
    case engine::Key::H:
      hint();
      break;
    case engine::Key::Enter:
      if (playOffered()) table_->model().play();
      break;
    case engine::Key::Space:
      if (table_->model().passAction().offered()) table_->model().pass();
      break;
    case engine::Key::Escape:
      lowerAll();
      break;
    case engine::Key::R:
      if (table_->model().readyAction().offered()) table_->model().getReady();
      break;
    case engine::Key::Other:
      break;
  }
  sync();
}

void CDeskAssist::onHintTouch(engine::Ref* /*sender*/, TouchType type) {
  if (type == TouchType::ENDED) hint();
}

void CDeskAssist::onRulesTouch(engine::Ref* /*sender*/, TouchType type) {
  if (type == TouchType::ENDED) showRules();
}
