/*
 * Tracks which widget in an ordered list has keyboard focus, moves focus with Tab and the arrow
 * keys, and passes other keys and typed text to the focused widget. The only focus state is index_
 * into controls_; a negative or out-of-range index means nothing is focused. focus and move clear
 * the old widget's flag before setting the new one, and setControls keeps focus on the same widget
 * when it is still in the new list. A focused TextField takes the keys, and setSubmit names the
 * one field whose Enter runs a callback.
 */
#include "scenes/keyboard_focus.h"

#include <algorithm>

namespace scenes {

using engine::Key;

void CKeyboardFocus::setControls(std::vector<engine::ui::Widget*> controls) {
  engine::ui::Widget* was = focused();
  controls_ = std::move(controls);
  index_ = -1;
  if (was == nullptr) return;
  auto found = std::find(controls_.begin(), controls_.end(), was);
  if (found != controls_.end()) {
    index_ = static_cast<int>(found - controls_.begin());
  } else {
    // A widget that is missing from the new list loses its focused flag, because nothing here will
    // clear it later.
    was->setFocused(false);
  }
}

engine::ui::Widget* CKeyboardFocus::focused() const {
  if (index_ < 0 || index_ >= static_cast<int>(controls_.size())) return nullptr;
  return controls_[static_cast<std::size_t>(index_)];
}

void CKeyboardFocus::focus(engine::ui::Widget* control) {
  if (engine::ui::Widget* was = focused()) was->setFocused(false);
  auto found = std::find(controls_.begin(), controls_.end(), control);
  index_ = found != controls_.end() ? static_cast<int>(found - controls_.begin()) : -1;
  if (index_ >= 0) control->setFocused(true);
}

void CKeyboardFocus::move(int step) {
  const int count = static_cast<int>(controls_.size());
  if (count == 0) return;
  // With nothing focused, a forward step lands on the first control (-1 + 1) and a backward step
  // wraps to the last one.
  int at = index_ < 0 ? (step > 0 ? -1 : 0) : index_;
  for (int tried = 0; tried < count; ++tried) {
    // The double modulo keeps the index non-negative: with count 3, at 0 and step -1, (-1 % 3 + 3)
    // % 3 = 2.
    at = ((at + step) % count + count) % count;
    // Controls that do not accept touches are skipped; if none of them accepts touches after count
    // tries, focus stays as it was.
    if (controls_[static_cast<std::size_t>(at)]->acceptsTouches()) {
      focus(controls_[static_cast<std::size_t>(at)]);
      return;
    }
  }
}

engine::ui::TextField* CKeyboardFocus::focusedField() const {
  return dynamic_cast<engine::ui::TextField*>(focused());
}

bool CKeyboardFocus::onKey(Key key) {
  switch (key) {
    case Key::kTab:
    case Key::kDown:
    case Key::kRight:
      move(1);
      return true;
    case Key::kUp:
    case Key::kLeft:
      move(-1);
      return true;
    default:
      break;
  }
  engine::ui::Widget* control = focused();
  if (control == nullptr) return false;
  if (engine::ui::TextField* field = focusedField()) {
    if (field->handleKey(key)) return true;
    if (key == Key::kEnter && field == submitField_ && submit_) {
      submit_();
      return true;
    }
    // Letters typed into the field are its text, not the screen's keys.
    return key != Key::kEscape;
  }
  if (key == Key::kEnter || key == Key::kSpace) {
    control->activate();
    return true;
  }
  return false;
}

bool CKeyboardFocus::onText(const std::string& text) {
  engine::ui::TextField* field = focusedField();
  if (field == nullptr) return false;
  field->insertText(text);
  return true;
}

void CKeyboardFocus::setSubmit(engine::ui::TextField* field, std::function<void()> submit) {
  submitField_ = field;
  submit_ = std::move(submit);
}

}  // namespace scenes
