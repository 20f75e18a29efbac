// The table's help layer: turn marker, hint, keys and rules.
#include "scenes/desk_assist.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <utility>

#include "cards/legal_plays.h"
#include "desk_scene_internal.h"
#include "engine/audio.h"
#include "engine/configuration.h"
#include "engine/director.h"
#include "protocol/keys.h"
#include "resources/resource_names.h"
#include "scenes/desk_scene.h"
#include "scenes/last_round_panel.h"
#include "scenes/rules_overlay.h"
#include "scenes/table_sounds.h"
#include "scenes/tracker_panel.h"

namespace scenes {

using TouchType = engine::ui::Widget::TouchEventType;

bool assistEnabled() {
  return engine::Configuration::getInstance()->getValue(kAssistKey).asString() != "0";
}

namespace {

// The marker reaches this far around the name it stands behind.
constexpr float kMarkerPadX = 12;
constexpr float kMarkerPadY = 4;
constexpr float kMarkerMinWidth = 90;
const engine::Color4B kMarkerColour(255, 200, 40, 210);
const engine::Color4B kTakeoverColour(214, 92, 40, 230);
const engine::Color4B kMuteColour(40, 40, 40, 200);

// A short white text on a coloured pill, hidden until wanted.
engine::LayerColor* makePill(const char* text, const engine::Color4B& colour) {
  auto* label =
      engine::Label::createWithTTF(text, resources::kFontFile, 22, engine::Size::ZERO,
                                   engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  const engine::Size textSize = label->getContentSize();
  const engine::Size size(textSize.width + 2 * kMarkerPadX, textSize.height + 2 * kMarkerPadY);
  auto* pill = engine::LayerColor::create(colour, size.width, size.height);
  label->setColor(engine::Color3B::WHITE);
  label->setPosition(size.width / 2, size.height / 2);
  pill->addChild(label);
  pill->setVisible(false);
  return pill;
}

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
      engine::Label::createWithTTF(kNoLegalPlay, resources::kFontFile, 18, engine::Size::ZERO,
                                   engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  noPlayLabel_->setColor(engine::Color3B(255, 221, 102));
  noPlayLabel_->setPosition(visible.width / 2 - 230, 212);
  noPlayLabel_->setVisible(false);
  addChild(noPlayLabel_);

  trackerButton_ = cornerButton("tracker", rulesButton_);
  trackerButton_->addTouchEventListener(this, &CDeskAssist::onTrackerTouch);

  // Under the row of buttons, clear of the top seat's played cards.
  trackerPanel_ = CTrackerPanel::create();
  const float panelTop =
      trackerButton_->getPositionY() - trackerButton_->getContentSize().height / 2;
  trackerPanel_->setPosition(visible.width - trackerPanel_->getContentSize().width - 4,
                             panelTop - 4 - trackerPanel_->getContentSize().height);
  trackerPanel_->setVisible(
      engine::Configuration::getInstance()->getValue(kTrackerKey).asString() == "1");
  trackerPanel_->update(tracker_);
  addChild(trackerPanel_);
  table->messageObserver = [this](const protocol::stMsg& message) { observe(message); };

  auto* config = engine::Configuration::getInstance();
  auto* audio = engine::Audio::getInstance();
  const engine::Value& volume = config->getValue(kVolumeKey);
  if (!volume.isNull()) audio->setVolume(cards::parseInteger(volume.asString()));
  audio->setMuted(config->getValue(kMuteKey).asString() == "1");

  lastRoundButton_ = cornerButton("lastround", trackerButton_);
  lastRoundButton_->addTouchEventListener(this, &CDeskAssist::onLastRoundTouch);
  lastRoundPanel_ = CLastRoundPanel::create();
  if (lastRoundPanel_ != nullptr) addChild(lastRoundPanel_);

  // In the bottom left corner, clear of the hand, the hint and every seat's
  // clock, with its marker above it.
  takeoverButton_ =
      engine::ui::Button::create("takeover.png", "takeover_press.png", "takeover_press.png",
                                 engine::ui::Widget::TextureResType::LOCAL);
  const engine::Size takeoverSize = takeoverButton_->getContentSize();
  takeoverButton_->setPosition(16 + takeoverSize.width / 2, 100);
  takeoverButton_->addTouchEventListener(this, &CDeskAssist::onTakeoverTouch);
  takeoverButton_->setVisible(false);
  addChild(takeoverButton_);
  takeoverMarker_ = makePill(kTakeoverMarker, kTakeoverColour);
  takeoverMarker_->setPosition(16, 100 + takeoverSize.height / 2 + 12);
  addChild(takeoverMarker_);

  // In the row of corner buttons, left of the last one.
  muteMarker_ = makePill(kMuteMarker, kMuteColour);
  const engine::Size muteSize = muteMarker_->getContentSize();
  muteMarker_->setPosition(lastRoundButton_->getPositionX() -
                               lastRoundButton_->getContentSize().width / 2 - 8 - muteSize.width,
                           lastRoundButton_->getPositionY() - muteSize.height / 2);
  addChild(muteMarker_);

  rules_ = CRulesOverlay::create();
  if (rules_ != nullptr) addChild(rules_);

  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](engine::Key key, engine::Event*) { onKey(key); };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      keys, this);

  // Follows the model: the table draws each change first, then the marker
  // takes its place beside the name as drawn.
  table->model().addObserver([this] { sync(); });
  sync();
  return true;
}

engine::ui::Button* CDeskAssist::cornerButton(const std::string& image, engine::Node* neighbour) {
  auto* button =
      engine::ui::Button::create(image + ".png", image + "_press.png", image + "_press.png",
                                 engine::ui::Widget::TextureResType::LOCAL);
  const float left = neighbour->getPositionX() - neighbour->getContentSize().width / 2;
  button->setPosition(left - 8 - button->getContentSize().width / 2, neighbour->getPositionY());
  addChild(button);
  return button;
}

void CDeskAssist::observe(const protocol::stMsg& message) {
  namespace kind = protocol::kind;
  for (Sound sound : soundsFor(message, table_->model().site())) {
    engine::Audio::getInstance()->playEffect(soundFile(sound));
    if (sound != Sound::kTurn) continue;
    // A player busy in another window is told that the table waits.
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    engine::Platform* platform = view != nullptr ? view->getPlatform() : nullptr;
    if (platform != nullptr && !platform->hasFocus()) platform->requestAttention();
  }
  if (message.opt == kind::kStart) {
    tracker_.deal(table_->model().site(), cards::parseCardList(message.cards));
    rounds_.clear();
    if (handOrder() != HandOrder::kByCode) arrangeHand();
  } else if (message.opt == kind::kGame) {
    const bool played = isTableSeat(message.per);
    const cards::CardList cards = cards::parseCardList(message.cards);
    if (played) tracker_.play(message.per, cards);
    rounds_.step(played ? message.per : -1, cards, isTableSeat(message.now) ? message.now : -1,
                 message.must != 0, message.score);
  } else if (message.opt == kind::kOver || message.opt == kind::kRun) {
    rounds_.finish();
    return;
  } else if (message.opt == kind::kResume) {
    // The plays made while the player was away are not known: a count
    // without them would mislead.
    tracker_.clear();
    rounds_.clear();
  } else {
    return;
  }
  trackerPanel_->update(tracker_);
}

void CDeskAssist::toggleTracker() {
  const bool shown = !trackerShown();
  trackerPanel_->setVisible(shown);
  engine::Configuration::getInstance()->saveSetting(kTrackerKey, shown ? "1" : "0");
}

bool CDeskAssist::trackerShown() const {
  return trackerPanel_->isVisible();
}

void CDeskAssist::toggleLastRound() {
  if (lastRoundPanel_ == nullptr) return;
  if (lastRoundPanel_->isOpen()) {
    lastRoundPanel_->close();
    return;
  }
  std::array<std::string, cards::kSeats> names;
  for (int seat = 0; seat < cards::kSeats; ++seat) {
    if (const st_player_info* record = table_->seatRecord(seat))
      names[static_cast<std::size_t>(seat)] = record->nameLabel->getString();
  }
  lastRoundPanel_->open(rounds_.hasLastRound() ? &rounds_.lastRound() : nullptr, names);
}

void CDeskAssist::toggleTakeover() {
  table_->model().toggleTakeover();
}

void CDeskAssist::toggleMute() {
  auto* audio = engine::Audio::getInstance();
  audio->setMuted(!audio->muted());
  engine::Configuration::getInstance()->saveSetting(kMuteKey, audio->muted() ? "1" : "0");
}

HandOrder CDeskAssist::handOrder() const {
  const std::string& text =
      engine::Configuration::getInstance()->getValue(kHandOrderKey).asString();
  return text == kByStrengthText ? HandOrder::kByStrength : HandOrder::kByCode;
}

void CDeskAssist::toggleHandOrder() {
  const bool byStrength = handOrder() == HandOrder::kByCode;
  engine::Configuration::getInstance()->saveSetting(kHandOrderKey,
                                                    byStrength ? kByStrengthText : kByCodeText);
  arrangeHand();
}

void CDeskAssist::arrangeHand() {
  table_->model().arrangeHand(orderHand(table_->model().handCodes(), handOrder()));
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

  const bool playing = model.playing();
  if (takeoverButton_->isVisible() != playing) {
    takeoverButton_->setVisible(playing);
    takeoverButton_->setEnabled(playing);
  }
  if (takeoverMarker_->isVisible() != model.takeover())
    takeoverMarker_->setVisible(model.takeover());
  const bool muted = engine::Audio::getInstance()->muted();
  if (muteMarker_->isVisible() != muted) muteMarker_->setVisible(muted);
}

void CDeskAssist::hint() {
  if (!playOffered()) return;
  const CDeskModel& model = table_->model();
  cards::CardList hand = model.handCodes();
  if (!hintValid_ || hand != hintHand_ || model.lastCards() != hintPrevious_) {
    hintHand_ = std::move(hand);
    hintPrevious_ = model.lastCards();
    hintPlays_ = cards::legalPlays(hintHand_, hintPrevious_);
    nextHint_ = 0;
    hintValid_ = true;
  }
  if (hintPlays_.empty()) {
    // Passing, where it is allowed, stays the player's own choice.
    noPlayLabel_->setVisible(true);
    return;
  }
  const cards::CardList& play = hintPlays_[nextHint_];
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
  if (lastRoundPanel_ != nullptr && lastRoundPanel_->isOpen() && key != engine::Key::kL) {
    lastRoundPanel_->close();
    if (key == engine::Key::kEscape) return;
  }
  switch (key) {
    case engine::Key::kF1:
      showRules();
      break;
    case engine::Key::kH:
      hint();
      break;
    case engine::Key::kEnter:
      if (playOffered()) table_->model().play();
      break;
    case engine::Key::kSpace:
      if (table_->model().passAction().offered()) table_->model().pass();
      break;
    case engine::Key::kEscape:
      lowerAll();
      break;
    case engine::Key::kR:
      if (table_->model().readyAction().offered()) table_->model().getReady();
      break;
    case engine::Key::kT:
      toggleTracker();
      break;
    case engine::Key::kL:
      toggleLastRound();
      break;
    case engine::Key::kS:
      toggleHandOrder();
      break;
    case engine::Key::kM:
      toggleMute();
      break;
    case engine::Key::kA:
      toggleTakeover();
      break;
    case engine::Key::kOther:
    default:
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

void CDeskAssist::onLastRoundTouch(engine::Ref* /*sender*/, TouchType type) {
  if (type == TouchType::ENDED) toggleLastRound();
}

void CDeskAssist::onTakeoverTouch(engine::Ref* /*sender*/, TouchType type) {
  if (type == TouchType::ENDED) toggleTakeover();
}

void CDeskAssist::onTrackerTouch(engine::Ref* /*sender*/, TouchType type) {
  if (type == TouchType::ENDED) toggleTracker();
}

}  // namespace scenes
