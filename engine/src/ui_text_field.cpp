/*
 * Keeps a single-line text entry as UTF-8 bytes and shows it through a left-aligned label child;
 * while the text is empty, the label shows the placeholder in grey. insertText applies the
 * optional filter and the length cap, and deleteBackward removes one whole character. Every edit
 * that changes the text refreshes the label through show and then calls the changed callback, if
 * one is set. paste and handleKey route into those two edits, and draw paints only the background
 * and the focus frame.
 */
#include "engine/ui_text_field.h"

#include <new>

#include "internal.h"

namespace engine::ui {

namespace {

const Color3B kPlaceholderColour(140, 140, 140);
const Color3B kTextColour(20, 20, 20);
const Color4B kFieldColour(245, 245, 235, 255);
constexpr float kMargin = 10;

bool isContinuationByte(char c) {
  // True for a byte of the form 10xxxxxx, which only appears inside a multi-byte UTF-8 character.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

TextField* TextField::create(const Size& size, float fontSize, const std::string& placeholder) {
  auto* field = new (std::nothrow) TextField();
  if (field == nullptr) return nullptr;
  if (!field->init()) {
    delete field;
    return nullptr;
  }
  field->setContentSize(size);
  field->placeholder_ = placeholder;
  field->label_ = Label::createWithTTF("", "", fontSize, Size::ZERO, TextHAlignment::LEFT,
                                       TextVAlignment::CENTER);
  field->label_->setAnchorPoint(Vec2(0, 0.5f));
  field->label_->setPosition(kMargin, size.height / 2);
  field->addChild(field->label_);
  field->show();
  field->autorelease();
  return field;
}

void TextField::setString(const std::string& text) {
  text_.clear();
  insertText(text);
  // An empty text makes insertText return before show, so this call restores the placeholder.
  // Clearing the text this way does not call changed_.
  if (text.empty()) show();
}

void TextField::insertText(const std::string& typed) {
  std::string kept = filter_ ? filter_(typed) : typed;
  // Never a partial character at the end.
  std::size_t room = maxLength_ > text_.size() ? maxLength_ - text_.size() : 0;
  if (kept.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && isContinuationByte(kept[cut])) --cut;
    kept.resize(cut);
  }
  // When the filter or the cap leaves nothing, there is no refresh and no callback.
  if (kept.empty()) return;
  text_ += kept;
  show();
  if (changed_) changed_();
}

void TextField::deleteBackward() {
  if (text_.empty()) return;
  while (!text_.empty() && isContinuationByte(text_.back())) text_.pop_back();
  if (!text_.empty()) text_.pop_back();
  show();
  if (changed_) changed_();
}

void TextField::paste() {
  Platform* platform = detail::currentPlatform();
  // Without a platform, paste does nothing. Clipboard text goes through the same filter and cap as
  // typed text.
  if (platform) insertText(platform->clipboardText());
}

bool TextField::handleKey(Key key) {
  if (key == Key::kBackspace) {
    deleteBackward();
    return true;
  }
  if (key == Key::kPaste) {
    paste();
    return true;
  }
  // Returns true only for the keys the field consumes, so the caller can pass other keys on.
  return false;
}

void TextField::show() {
  const bool empty = text_.empty();
  label_->setString(empty ? placeholder_ : text_);
  label_->setColor(empty ? kPlaceholderColour : kTextColour);
}

void TextField::draw(const RenderContext& context, const Transform2D& nodeToWindow) {
  if (!context.platform) return;
  const Size& size = getContentSize();
  context.platform->fillRect(
      detail::toWindow(nodeToWindow, Rect(0, 0, size.width, size.height)).rect, kFieldColour);
  drawFocusFrame(*this, context, nodeToWindow);
}

}  // namespace engine::ui
