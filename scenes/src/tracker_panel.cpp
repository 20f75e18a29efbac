// The tracker panel: sixteen narrow columns on a dark translucent plate.
#include "scenes/tracker_panel.h"
#include "resources/resource_names.h"

#include <new>
#include <string>

namespace scenes {

namespace {

// Builds a panel with one column per tracker row: a fixed name label at the top and a count label
// at the bottom. It then refreshes the counts from a CardTracker. create() runs initPanel() and
// returns an autoreleased panel, or null if allocation or setup fails. update() and countText()
// rely on initPanel() having filled counts_ first.
constexpr const char* kFont = resources::kFontFile;
const engine::Color3B kNameColour(255, 221, 102);
const engine::Color3B kNoneColour(140, 140, 140);

}  // namespace

CTrackerPanel* CTrackerPanel::create() {
  auto* panel = new (std::nothrow) CTrackerPanel();
  if (panel == nullptr) return nullptr;
  // A panel whose setup fails is deleted here, because autorelease is only called after success.
  if (!panel->initPanel()) {
    delete panel;
    return nullptr;
  }
  panel->autorelease();
  return panel;
}

bool CTrackerPanel::initPanel() {
  constexpr auto rows = CardTracker::kRows;
  if (!initWithColor(engine::Color4B(10, 24, 18, 200), kColumnWidth * rows, kHeight)) return false;
  for (std::size_t row = 0; row < rows; ++row) {
    // Centres the labels in their column, so row 2 with width w sits at 2.5w.
    const float x = kColumnWidth * (static_cast<float>(row) + 0.5f);
    engine::Label* name =
        engine::Label::createWithTTF(CardTracker::rowName(row), kFont, 13, engine::Size::ZERO,
                                     engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
    name->setColor(kNameColour);
    name->setPosition(x, kHeight - 12);
    addChild(name);
    engine::Label* count =
        engine::Label::createWithTTF("", kFont, 15, engine::Size::ZERO,
                                     engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
    count->setPosition(x, 12);
    addChild(count);
    counts_[row] = count;
  }
  return true;
}

void CTrackerPanel::update(const CardTracker& tracker) {
  for (std::size_t row = 0; row < CardTracker::kRows; ++row) {
    const int out = tracker.out(row);
    // An inactive tracker blanks every count, but the colour below is still set.
    counts_[row]->setString(tracker.active() ? std::to_string(out) : "");
    counts_[row]->setColor(out == 0 ? kNoneColour : engine::Color3B::WHITE);
  }
}

const std::string& CTrackerPanel::countText(std::size_t row) const {
  // at() throws std::out_of_range for a row at or past kRows.
  return counts_.at(row)->getString();
}

}  // namespace scenes
