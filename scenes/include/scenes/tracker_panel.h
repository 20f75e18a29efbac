// The card tracker on the table: one column per row of the tracker, its name
// over the number of cards still out with the other seats.
#pragma once

#include <array>

#include "engine/label.h"
#include "engine/scene.h"
#include "scenes/card_tracker.h"

namespace scenes {

class CTrackerPanel : public engine::LayerColor {
 public:
  static constexpr float kColumnWidth = 30;
  static constexpr float kHeight = 44;

  static CTrackerPanel* create();

  // Shows the tracker's counts; without a game the counts are blank.
  void update(const CardTracker& tracker);
  // The count text of row `row`, as shown.
  const std::string& countText(std::size_t row) const;

 protected:
  CTrackerPanel() = default;

 private:
  bool initPanel();
  std::array<engine::Label*, CardTracker::kRows> counts_{};
};

}  // namespace scenes
