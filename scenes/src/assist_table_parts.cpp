// The helpers that follow the game: the hand order, the sounds and the
// computer playing the player's turns.
#include "assist_parts.h"
#include "engine/audio.h"
#include "engine/configuration.h"
#include "engine/director.h"
#include "resources/resource_names.h"
#include "scenes/desk_assist.h"
#include "scenes/desk_model.h"
#include "scenes/table_sounds.h"
#include "texts/catalogue.h"

namespace scenes {
namespace {

constexpr float kPillPadX = 12;
constexpr float kPillPadY = 4;
const engine::Color4B kTakeoverColour(214, 92, 40, 230);
const engine::Color4B kMuteColour(40, 40, 40, 200);

// A short white text on a coloured pill, hidden until wanted.
engine::LayerColor* makePill(const std::string& text, const engine::Color4B& colour) {
  auto* label =
      engine::Label::createWithTTF(text, resources::kFontFile, 22, engine::Size::ZERO,
                                   engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  const engine::Size textSize = label->getContentSize();
  const engine::Size size(textSize.width + 2 * kPillPadX, textSize.height + 2 * kPillPadY);
  auto* pill = engine::LayerColor::create(colour, size.width, size.height);
  label->setColor(engine::Color3B::WHITE);
  label->setPosition(size.width / 2, size.height / 2);
  pill->addChild(label);
  pill->setVisible(false);
  return pill;
}

}  // namespace

// ---------------------------------------------------------------- hand order

void AssistHandOrder::build() {
  const std::string& text =
      engine::Configuration::getInstance()->getValue(kHandOrderKey).asString();
  order_ = text == kByStrengthText ? HandOrder::kByStrength : HandOrder::kByCode;
}

void AssistHandOrder::sync(CDeskModel& model) {
  // A new deal comes sorted by code; a hand played from is put in order
  // again, so that the gap stays before what is set apart.
  const unsigned deals = model.table().deals();
  const std::size_t held = model.hand().size();
  if (deals == dealsSeen_ && held == heldSeen_) return;
  dealsSeen_ = deals;
  heldSeen_ = held;
  if (order_ != HandOrder::kByCode) arrange(model);
}

void AssistHandOrder::toggle(CDeskModel& model) {
  order_ = order_ == HandOrder::kByCode ? HandOrder::kByStrength : HandOrder::kByCode;
  engine::Configuration::getInstance()->saveSetting(
      kHandOrderKey, order_ == HandOrder::kByStrength ? kByStrengthText : kByCodeText);
  arrange(model);
}

void AssistHandOrder::setOrder(HandOrder order, CDeskModel& model) {
  if (order == order_) return;
  order_ = order;
  arrange(model);
}

void AssistHandOrder::arrange(CDeskModel& model) const {
  if (order_ == HandOrder::kByCode) {
    model.arrangeHand(orderHand(model.handCodes(), order_));
    return;
  }
  // A visible gap before the bombs, when there are plain cards to their left.
  stStrengthOrder ordered = orderByStrength(model.handCodes());
  const std::size_t gap = ordered.setApartAt > 0 && ordered.setApartAt < ordered.cards.size()
                              ? ordered.setApartAt
                              : CDeskModel::kNoGap;
  model.arrangeHand(ordered.cards, gap);
}

// ---------------------------------------------------------------- sounds

void AssistSounds::build(const CDeskModel& model) {
  auto* config = engine::Configuration::getInstance();
  auto* audio = engine::Audio::getInstance();
  const engine::Value& volume = config->getValue(kVolumeKey);
  if (!volume.isNull()) audio->setVolume(cards::parseInteger(volume.asString()));
  audio->setMuted(config->getValue(kMuteKey).asString() == "1");
  // Only what happens from now on is heard.
  stepsHeard_ = model.table().steps();
}

void AssistSounds::sync(const CDeskModel& model) {
  const TableState& table = model.table();
  if (table.steps() != stepsHeard_) {
    stepsHeard_ = table.steps();
    for (Sound sound : soundsFor(table)) {
      engine::Audio::getInstance()->playEffect(soundFile(sound));
      if (sound != Sound::kTurn) continue;
      // A player busy in another window is told that the table waits.
      engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
      engine::Platform* platform = view != nullptr ? view->getPlatform() : nullptr;
      if (platform != nullptr && !platform->hasFocus()) platform->requestAttention();
    }
  }
  const bool muted = engine::Audio::getInstance()->muted();
  if (markerShown_ != muted) {
    markerShown_ = muted;
    marker_->setVisible(muted);
  }
}

void AssistSounds::buildMarker(CDeskAssist* layer, engine::Node* neighbour) {
  marker_ = makePill(std::string(texts::text(texts::TextId::kMuteMarker)), kMuteColour);
  const engine::Size size = marker_->getContentSize();
  marker_->setPosition(
      neighbour->getPositionX() - neighbour->getContentSize().width / 2 - 8 - size.width,
      neighbour->getPositionY() - size.height / 2);
  layer->addChild(marker_);
}

void AssistSounds::toggleMute() {
  auto* audio = engine::Audio::getInstance();
  audio->setMuted(!audio->muted());
  engine::Configuration::getInstance()->saveSetting(kMuteKey, audio->muted() ? "1" : "0");
}

// ---------------------------------------------------------------- takeover

void AssistTakeover::build(CDeskAssist* layer) {
  // In the bottom left corner, clear of the hand, the hint and every seat's
  // clock, with its marker above it.
  button_ = engine::ui::Button::create("takeover.png", "takeover_press.png", "takeover_press.png",
                                       engine::ui::Widget::TextureResType::LOCAL);
  const engine::Size buttonSize = button_->getContentSize();
  button_->setPosition(16 + buttonSize.width / 2, 100);
  button_->setVisible(false);
  layer->addChild(button_);
  marker_ = makePill(std::string(texts::text(texts::TextId::kTakeoverMarker)), kTakeoverColour);
  marker_->setPosition(16, 100 + buttonSize.height / 2 + 12);
  layer->addChild(marker_);
}

void AssistTakeover::sync(const CDeskModel& model) {
  // A watcher's computer has no seat to play.
  const bool playing = model.playing() && !model.watching();
  if (buttonShown_ != playing) {
    buttonShown_ = playing;
    button_->setVisible(playing);
    button_->setEnabled(playing);
  }
  if (markerShown_ != model.takeover()) {
    markerShown_ = model.takeover();
    marker_->setVisible(markerShown_);
  }
}

}  // namespace scenes
