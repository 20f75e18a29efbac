// The helpers that open over the table: the rules, the card tracker and the
// last round, each with its button in the top right corner.
#include <array>

#include "assist_parts.h"
#include "engine/configuration.h"
#include "engine/director.h"
#include "scenes/card_tracker.h"
#include "scenes/desk_assist.h"
#include "scenes/desk_scene.h"
#include "scenes/last_round_panel.h"
#include "scenes/rules_overlay.h"
#include "scenes/tracker_panel.h"

namespace scenes {

// Positions are taken as centres: a neighbour at x 900 and 60 wide has its left edge at 870, and a
// 40-wide button goes to 870 − 8 − 20 = 842, at the neighbour's height.
engine::ui::Button* cornerButton(CDeskAssist* layer, const std::string& image,
                                 engine::Node* neighbour) {
  auto* button =
      engine::ui::Button::create(image + ".png", image + "_press.png", image + "_press.png",
                                 engine::ui::Widget::TextureResType::LOCAL);
  const float left = neighbour->getPositionX() - neighbour->getContentSize().width / 2;
  button->setPosition(left - 8 - button->getContentSize().width / 2, neighbour->getPositionY());
  layer->addChild(button);
  return button;
}

// ---------------------------------------------------------------- rules

void AssistRules::buildButton(CDeskAssist* layer, CDeskScene* table) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  // Beside the return button in the top right corner.
  button_ = engine::ui::Button::create("rules.png", "rules_press.png", "rules_press.png",
                                       engine::ui::Widget::TextureResType::LOCAL);
  const float returnLeft =
      table->returnButton->getPositionX() - table->returnButton->getContentSize().width / 2;
  const engine::Size size = button_->getContentSize();
  // Its top sits 4 px under the window's top edge, 8 px left of the return button.
  button_->setPosition(returnLeft - 8 - size.width / 2, visible.height - size.height / 2 - 4);
  layer->addChild(button_);
}

void AssistRules::buildOverlay(CDeskAssist* layer) {
  overlay_ = CRulesOverlay::create();
  // The overlay may fail to be created; every other method here checks it for null.
  if (overlay_ != nullptr) layer->addChild(overlay_);
}

void AssistRules::show() {
  if (overlay_ != nullptr) overlay_->open();
}

void AssistRules::hide() {
  if (overlay_ != nullptr) overlay_->close();
}

bool AssistRules::shown() const {
  return overlay_ != nullptr && overlay_->isOpen();
}

// ---------------------------------------------------------------- tracker

void AssistTracker::build(CDeskAssist* layer, engine::Node* neighbour) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  button_ = cornerButton(layer, "tracker", neighbour);
  // Under the row of buttons, clear of the top seat's played cards.
  panel_ = CTrackerPanel::create();
  // The panel's top is set 4 px under the button's bottom edge, with its right edge 4 px from the
  // window's.
  const float panelTop = button_->getPositionY() - button_->getContentSize().height / 2;
  panel_->setPosition(visible.width - panel_->getContentSize().width - 4,
                      panelTop - 4 - panel_->getContentSize().height);
  // Shown only when the saved value is exactly "1"; a missing or other value hides it.
  shown_ = engine::Configuration::getInstance()->getValue(kTrackerKey).asString() == "1";
  panel_->setVisible(shown_);
  // Starts from an empty tracker, so the counts are blank until the first sync.
  panel_->update(CardTracker());
  layer->addChild(panel_);
}

void AssistTracker::sync(const CDeskModel& model) {
  // Counted afresh from the table; the panel is redrawn only when it differs.
  const CardTracker tracker = CardTracker::of(model.table());
  // Compared with the cached activity and counts, so an unchanged table does not redraw the panel.
  if (tracker.active() == active_ && tracker.outs() == outs_) return;
  active_ = tracker.active();
  outs_ = tracker.outs();
  panel_->update(tracker);
}

void AssistTracker::setShown(bool shown) {
  // Unlike toggle, this does not save the choice; the settings screen keeps it itself.
  shown_ = shown;
  panel_->setVisible(shown_);
}

void AssistTracker::toggle() {
  shown_ = !shown_;
  panel_->setVisible(shown_);
  engine::Configuration::getInstance()->saveSetting(kTrackerKey, shown_ ? "1" : "0");
}

// ---------------------------------------------------------------- last round

void AssistLastRound::build(CDeskAssist* layer, engine::Node* neighbour) {
  button_ = cornerButton(layer, "lastround", neighbour);
  panel_ = CLastRoundPanel::create();
  if (panel_ != nullptr) layer->addChild(panel_);
}

// Toggle: an open panel is closed; otherwise it opens with every seat's name by seat, and with no
// round when none has been played yet.
void AssistLastRound::toggle(const CDeskModel& model) {
  if (panel_ == nullptr) return;
  if (panel_->isOpen()) {
    panel_->close();
    return;
  }
  const TableState& table = model.table();
  std::array<std::string, cards::kSeats> names;
  for (int seat = 0; seat < cards::kSeats; ++seat) {
    names[static_cast<std::size_t>(seat)] = table.seat(seat).name;
  }
  const RoundHistory& rounds = table.rounds();
  panel_->open(rounds.hasLastRound() ? &rounds.lastRound() : nullptr, names);
}

void AssistLastRound::close() {
  if (panel_ != nullptr) panel_->close();
}

bool AssistLastRound::open() const {
  return panel_ != nullptr && panel_->isOpen();
}

}  // namespace scenes
