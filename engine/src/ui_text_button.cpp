/*
 * Draws a button as a flat plate of colour with a text label centred on it, not as an image.
 * create sizes the node and adds the title as a child at its middle, and Widget handles the
 * touches. The plate colour depends on the enabled state and is lightened while the button is
 * highlighted. setEnabled also greys the title to match, and the focus frame is drawn over the
 * plate.
 */
#include "engine/ui_text_button.h"

#include <algorithm>
#include <new>

#include "engine/platform.h"
#include "internal.h"

namespace engine::ui {

namespace {

const Color3B kDisabledPlate(96, 96, 96);
const Color3B kDisabledTitle(170, 170, 170);

std::uint8_t lighter(std::uint8_t channel) {
  // The sum is computed in int before clamping, so it cannot wrap: 100 becomes 150 and 230 becomes
  // 255.
  return static_cast<std::uint8_t>(std::min(255, channel + 50));
}

}  // namespace

TextButton* TextButton::create(const std::string& title, const Size& size, float fontSize) {
  auto* button = new (std::nothrow) TextButton();
  if (button == nullptr) return nullptr;
  if (!button->init()) {
    delete button;
    return nullptr;
  }
  // The size and title are set only after init succeeds, and the title is placed at the centre of
  // the size given here.
  button->setContentSize(size);
  button->title_ = Label::createWithTTF(title, "", fontSize, Size::ZERO, TextHAlignment::CENTER,
                                        TextVAlignment::CENTER);
  button->title_->setPosition(size.width / 2, size.height / 2);
  button->title_->setColor(Color3B::WHITE);
  button->addChild(button->title_);
  button->autorelease();
  return button;
}

void TextButton::setTitle(const std::string& title) {
  // Skips setString when the text is unchanged.
  if (title_->getString() != title) title_->setString(title);
}

void TextButton::setPlateColor(const Color3B& color) {
  plate_ = color;
  markDirty();
}

void TextButton::setEnabled(bool enabled) {
  Widget::setEnabled(enabled);
  title_->setColor(enabled ? Color3B::WHITE : kDisabledTitle);
}

void TextButton::draw(const RenderContext& context, const Transform2D& nodeToWindow) {
  if (!context.platform) return;
  Color3B plate = isEnabled() ? plate_ : kDisabledPlate;
  // Lightening raises each channel by 50: a plate of (200, 60, 60) is drawn as (250, 110, 110)
  // while it is pressed.
  if (isHighlighted()) plate = Color3B(lighter(plate.r), lighter(plate.g), lighter(plate.b));
  const Size& size = getContentSize();
  auto quad = detail::toWindow(nodeToWindow, Rect(0, 0, size.width, size.height));
  context.platform->fillRect(quad.rect, Color4B(plate, getOpacity()));
  drawFocusFrame(*this, context, nodeToWindow);
}

}  // namespace engine::ui
