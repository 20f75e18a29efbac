// The round before the one on the table, over the middle of the table: one
// line for each play (seat and cards, or a pass) and who took the points.
// A click anywhere closes it.
#pragma once

#include <array>
#include <string>

#include "cards/seats.h"
#include "engine/event_listener_touch.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "scenes/round_history.h"

namespace scenes {

class CLastRoundPanel : public engine::LayerColor {
 public:
  static CLastRoundPanel* create();

  // `names` are the seats' names by server seat.
  void open(const stRound* round, const std::array<std::string, cards::kSeats>& names);
  void close();
  bool isOpen() const { return open_; }
  // The text shown, line by line.
  const std::string& text() const { return body_->getString(); }

 protected:
  CLastRoundPanel() = default;

 private:
  bool initPanel();
  engine::Label* body_ = nullptr;
  engine::EventListenerTouchOneByOne* listener_ = nullptr;
  bool open_ = false;
};

// The panel's text for `round` (null: none has ended yet).
std::string lastRoundText(const stRound* round,
                          const std::array<std::string, cards::kSeats>& names);

}  // namespace scenes
