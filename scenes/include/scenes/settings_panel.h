// The settings screen over the lobby or the table: one row for each setting,
// its value changed by a click on it or its arrows, or with the keys (up and
// down choose the row, left and right change it, Esc closes). Each change is
// kept and applied at once. While it is open every click and every key is
// its own.
#pragma once

#include <string>
#include <vector>

#include "engine/event_listener_touch.h"
#include "engine/label.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/ui_text_button.h"

namespace scenes {

class CSettingsPanel : public engine::LayerColor {
 public:
  static CSettingsPanel* create();

  // Shows the settings as they stand now.
  void open();
  void close();
  bool isOpen() const { return open_; }
  // A key while open; false when closed (the key is not the panel's).
  bool onKey(engine::Key key);

  // Changes the setting of `row` by `steps` places.
  void step(std::size_t row, int steps);
  std::size_t selectedRow() const { return selected_; }
  const std::string& valueOf(std::size_t row) const { return values_.at(row); }

  struct stRow {
    engine::Label* label = nullptr;
    engine::ui::TextButton* less = nullptr;
    engine::ui::TextButton* value = nullptr;
    engine::ui::TextButton* more = nullptr;
  };
  const std::vector<stRow>& rows() const { return rows_; }
  engine::ui::TextButton* closeButton() const { return closeButton_; }

 protected:
  CSettingsPanel() = default;

 private:
  bool initPanel();
  void select(std::size_t row);
  void show(std::size_t row);
  // The middle of a row, in the box.
  float rowY(std::size_t row) const;

  std::vector<stRow> rows_;
  // What each row shows, as last decided.
  std::vector<std::string> values_;
  engine::LayerColor* highlight_ = nullptr;
  engine::ui::TextButton* closeButton_ = nullptr;
  engine::EventListenerTouchOneByOne* listener_ = nullptr;
  engine::EventListenerKeyboard* keys_ = nullptr;
  float height_ = 0;  // of the box
  std::size_t selected_ = 0;
  bool open_ = false;
};

}  // namespace scenes
