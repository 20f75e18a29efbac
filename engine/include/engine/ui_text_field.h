// A one-line text field: typed text, Backspace and paste from the
// clipboard, with a filter on what it keeps. Whoever routes the keyboard
// hands it the text and keys while it has the focus.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/label.h"
#include "engine/platform.h"
#include "engine/ui_widget.h"

namespace engine::ui {

class TextField : public Widget {
 public:
  // The part of a typed or pasted text the field keeps.
  using Filter = std::function<std::string(const std::string& typed)>;

  static TextField* create(const Size& size, float fontSize, const std::string& placeholder);

  const std::string& getString() const { return text_; }
  void setString(const std::string& text);
  // At most this many bytes are kept.
  void setMaxLength(std::size_t bytes) { maxLength_ = bytes; }
  void setFilter(Filter filter) { filter_ = std::move(filter); }
  // Called after every change of the text.
  void setChangedCallback(std::function<void()> changed) { changed_ = std::move(changed); }

  // Adds what the filter keeps of `typed`, up to the length.
  void insertText(const std::string& typed);
  // Removes the last character (a whole UTF-8 sequence).
  void deleteBackward();
  // Inserts the clipboard's text.
  void paste();
  // Backspace and paste; true when the field used the key.
  bool handleKey(Key key);

  void draw(const RenderContext& context, const Transform2D& nodeToWindow) override;

 protected:
  TextField() = default;

 private:
  void show();

  Label* label_ = nullptr;
  std::string text_;
  std::string placeholder_;
  std::size_t maxLength_ = 256;
  Filter filter_;
  std::function<void()> changed_;
};

}  // namespace engine::ui
