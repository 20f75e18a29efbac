// The rules of the game over the whole window: the text of rules.md and the
// table's keys, English on the left and Chinese on the right. Any click
// closes it, and so does any key (the table passes keys on).
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/event_listener_touch.h"
#include "engine/scene.h"

namespace scenes {

// The two halves of the rules document (the English section and the Chinese
// one) as plain text for labels: headings and list marks turned into text,
// markup dropped. A document without the two sections comes back whole as the
// first half.
std::pair<std::string, std::string> rulesColumns(const std::string& markdown);

inline constexpr const char* kRulesFile = "rules.md";

class CRulesOverlay : public engine::LayerColor {
 public:
  static CRulesOverlay* create();

  void open();
  void close();
  bool isOpen() const { return open_; }

 protected:
  CRulesOverlay() = default;

 private:
  bool initOverlay();
  engine::EventListenerTouchOneByOne* listener_ = nullptr;
  bool open_ = false;
};

}  // namespace scenes
