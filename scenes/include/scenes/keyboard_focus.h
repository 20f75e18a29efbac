// The keyboard's way through a screen's controls: Tab and the arrows move the
// focus from one control to the next that takes touches, Enter and Space act
// as a touch on it would, and a focused text field takes what is typed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/ui_text_field.h"
#include "engine/ui_widget.h"

namespace scenes {

class CKeyboardFocus {
 public:
  // The controls in their keyboard order; the focus stays on the same
  // control when it is still among them.
  void setControls(std::vector<engine::ui::Widget*> controls);
  engine::ui::Widget* focused() const;
  void focus(engine::ui::Widget* control);
  // The next (or previous) control that takes touches, round the list.
  void move(int step);
  // True when the key was used.
  bool onKey(engine::Key key);
  // Text goes to a focused text field; true when one took it.
  bool onText(const std::string& text);
  // Called for Enter on a focused text field.
  void setSubmit(engine::ui::TextField* field, std::function<void()> submit);

 private:
  engine::ui::TextField* focusedField() const;

  std::vector<engine::ui::Widget*> controls_;
  int index_ = -1;
  engine::ui::TextField* submitField_ = nullptr;
  std::function<void()> submit_;
};

}  // namespace scenes
