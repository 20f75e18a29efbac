// The last round's panel.
#include "scenes/last_round_panel.h"

#include <algorithm>
#include <new>

#include "engine/director.h"
#include "resources/resource_names.h"
#include "scenes/card_text.h"
#include "texts/catalogue.h"

namespace scenes {

// Builds the panel's text: a title line, one line per play (the pass text when the play has no
// cards), then who took the points, or the nobody-takes text.
std::string lastRoundText(const stRound* round,
                          const std::array<std::string, cards::kSeats>& names) {
  using texts::TextId;
  auto name = [&names](int seat) {
    // A seat outside the names array shows "?", and an empty name falls back to the seat-number
    // text.
    if (seat < 0 || seat >= static_cast<int>(names.size())) return std::string("?");
    const std::string& known = names[static_cast<std::size_t>(seat)];
    return known.empty() ? texts::text(TextId::kSeatNumber, {std::to_string(seat)}) : known;
  };
  std::string text = std::string(texts::text(TextId::kLastRoundTitle)) + "\n";
  // With no round, the text is just the title and the no-last-round message.
  if (round == nullptr) return text + std::string(texts::text(TextId::kNoLastRound));
  for (const stRoundPlay& play : round->plays) {
    const std::string cards =
        play.cards.empty() ? std::string(texts::text(TextId::kPlayedPass)) : playText(play.cards);
    text += name(play.seat) + ": " + cards + "\n";
  }
  // A negative taker means that nobody took the round's points.
  if (round->taker >= 0) {
    text += texts::text(TextId::kTakesPoints, {name(round->taker), std::to_string(round->points)});
  } else {
    text += texts::text(TextId::kNobodyTakes);
  }
  return text;
}

CLastRoundPanel* CLastRoundPanel::create() {
  auto* panel = new (std::nothrow) CLastRoundPanel();
  if (panel == nullptr) return nullptr;
  if (!panel->initPanel()) {
    delete panel;
    return nullptr;
  }
  panel->autorelease();
  return panel;
}

bool CLastRoundPanel::initPanel() {
  // The first size is only a placeholder; open resizes the panel to fit its text.
  if (!initWithColor(engine::Color4B(10, 24, 18, 228), 420, 100)) return false;
  body_ = engine::Label::createWithTTF("", resources::kFontFile, 16, engine::Size::ZERO,
                                       engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  body_->setAnchorPoint(engine::Vec2(0, 1));
  addChild(body_);

  // Swallows the click that closes it, so that nothing below is pressed.
  listener_ = engine::EventListenerTouchOneByOne::create();
  listener_->setSwallowTouches(true);
  // While the listener is enabled, any touch closes the panel, and returning true claims the
  // touch.
  listener_->onTouchBegan = [this](engine::Touch*, engine::Event*) {
    close();
    return true;
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener_, this);
  // The panel starts closed: hidden, with its touch listener disabled.
  close();
  return true;
}

void CLastRoundPanel::open(const stRound* round,
                           const std::array<std::string, cards::kSeats>& names) {
  body_->setString(lastRoundText(round, names));
  constexpr float kPad = 14;
  const engine::Size text = body_->getContentSize();
  // The width is at least 320, with a 14 margin all round: text 250 by 80 gives a 320 by 108
  // panel.
  const engine::Size size(std::max(320.0f, text.width + 2 * kPad), text.height + 2 * kPad);
  setContentSize(size);
  // The body is anchored at its top-left, so it is placed one margin in from the panel's top-left
  // corner.
  body_->setPosition(kPad, size.height - kPad);
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  // Centred on the visible area, then raised 40 above the centre.
  setPosition((visible.width - size.width) / 2, (visible.height - size.height) / 2 + 40);
  open_ = true;
  setVisible(true);
  // The listener is enabled only while the panel is open, so closed panels let touches through.
  listener_->setEnabled(true);
}

void CLastRoundPanel::close() {
  open_ = false;
  setVisible(false);
  listener_->setEnabled(false);
}

}  // namespace scenes
