// The hint: the next legal play raised, cheapest first.
#include <utility>

#include "assist_parts.h"
#include "cards/legal_plays.h"
#include "engine/director.h"
#include "resources/resource_names.h"
#include "scenes/desk_assist.h"
#include "scenes/desk_model.h"
#include "texts/catalogue.h"

namespace scenes {

// Both nodes start hidden; sync shows the button and showNoPlay shows the label, each only when
// its cached flag changes, so the nodes are never read back.
void AssistHint::build(CDeskAssist* layer) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  // Left of the play button, clear of the hand, the clock and the markers.
  button_ = engine::ui::Button::create("hint.png", "hint_press.png", "hint_press.png",
                                       engine::ui::Widget::TextureResType::LOCAL);
  button_->setPosition(visible.width / 2 - 230, 170);
  button_->setScale(0.8f);
  button_->setVisible(false);
  layer->addChild(button_);

  noPlayLabel_ = engine::Label::createWithTTF(
      std::string(texts::text(texts::TextId::kNoLegalPlay)), resources::kFontFile, 18,
      engine::Size::ZERO, engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  noPlayLabel_->setColor(engine::Color3B(255, 221, 102));
  noPlayLabel_->setPosition(visible.width / 2 - 230, 212);
  noPlayLabel_->setVisible(false);
  layer->addChild(noPlayLabel_);
}

void AssistHint::showNoPlay(bool shown) {
  // The cached flag makes a repeated call with the same value do nothing.
  if (noPlayShown_ == shown) return;
  noPlayShown_ = shown;
  noPlayLabel_->setVisible(shown);
}

void AssistHint::sync(const CDeskModel& model) {
  const bool play = model.playAction().offered();
  if (buttonShown_ != play) {
    buttonShown_ = play;
    button_->setVisible(play);
    button_->setEnabled(play);
  }
  // Once playing is no longer offered, the no-play text goes with the button, so it never outlives
  // the turn it was shown for.
  if (!play) showNoPlay(false);
}

void AssistHint::hint(CDeskModel& model) {
  if (!model.playAction().offered()) return;
  cards::CardList hand = model.handCodes();
  // The list of plays is rebuilt on the first press, or when the hand or the play to beat differs
  // from what it was found for; a rebuild starts again at plays_[0].
  if (!valid_ || hand != hand_ || model.lastCards() != previous_) {
    hand_ = std::move(hand);
    previous_ = model.lastCards();
    plays_ = cards::legalPlays(hand_, previous_);
    next_ = 0;
    valid_ = true;
  }
  if (plays_.empty()) {
    // Passing, where it is allowed, stays the player's own choice.
    showNoPlay(true);
    return;
  }
  const cards::CardList& play = plays_[next_];
  // Wraps round: with three plays the presses raise 0, 1, 2, 0, …
  next_ = (next_ + 1) % plays_.size();
  model.raise(play);
}

void AssistHint::lowerAll(CDeskModel& model) {
  // Only the cursor is reset; the cached plays stay valid for the same hand and play to beat.
  next_ = 0;
  model.lowerAll();
}

}  // namespace scenes
