// Help at the table, drawn over it and kept apart from it: a marker behind the
// name of the seat whose countdown runs, a hint that raises a legal play, the
// keys, the rules one key away, the card tracker, the last round, the hand
// order, the sounds with a marker while they are muted, and the computer
// playing the player's turns ("托管", the A key) with its marker on the table. Each is a part of
// its own holding its own state; this layer owns them and hands them the table's changes and the
// keys. The configuration key "assist" set to "0" leaves it out, and the
// table is then exactly as without it.
#pragma once

#include <memory>
#include <string>

#include "engine/label.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/ui_button.h"
#include "scenes/card_tracker.h"
#include "scenes/hand_order.h"
#include "scenes/table_keys.h"

namespace scenes {

class CDeskScene;
class CRulesOverlay;
class CTrackerPanel;
class CLastRoundPanel;
struct stAssistParts;
struct stSetting;
class CSettingsPanel;

// Configuration key; the value "0" switches every addition off.
inline constexpr const char* kAssistKey = "assist";
bool assistEnabled();

// Configuration key of the card tracker: "1" shows it.
inline constexpr const char* kTrackerKey = "tracker";

// Configuration key of the cards' motions (the deal, plays, rounds taken,
// bombs); "0" sets every card straight where it lands.
inline constexpr const char* kMotionKey = "motion";
bool motionEnabled();

class CDeskAssist : public engine::Node {
 public:
  // Above every node of the table, the player's name included.
  static constexpr int kZOrder = 40;
  // Behind the player's own name (30) but over the hand (1), which it shares
  // its place with; at the other seats just above the background (-1), so
  // that the card counts and clocks beside the names stay on top.
  static constexpr int kOwnMarkerZOrder = 2;
  static constexpr int kMarkerZOrder = -1;
  // The seats' plates: over the marker, which frames them, and the hand.
  static constexpr int kPlateZOrder = 3;

  // Adds itself and its marker to `table`.
  static CDeskAssist* attachTo(CDeskScene* table);
  ~CDeskAssist() override;

  void onKey(engine::Key key);
  // What each key of the table's key table does.
  void act(KeyAction action);

  // Brings every part in line with the table; runs after each change.
  void sync();

  bool rulesShown() const;
  bool trackerShown() const;
  HandOrder handOrder() const;
  // Server seat the marker stands at, or -1 when hidden.
  int markedSeat() const;
  engine::LayerColor* marker() const;
  engine::ui::Button* hintButton() const;
  engine::ui::Button* rulesButton() const;
  engine::Label* noPlayLabel() const;
  CRulesOverlay* rulesOverlay() const;
  // The tracker's count for the table as it stands.
  CardTracker tracker() const;
  CTrackerPanel* trackerPanel() const;
  engine::ui::Button* trackerButton() const;
  CLastRoundPanel* lastRoundPanel() const;
  engine::ui::Button* lastRoundButton() const;
  engine::ui::Button* takeoverButton() const;
  engine::Node* takeoverMarker() const;
  engine::Node* muteMarker() const;
  bool settingsShown() const;
  engine::ui::Widget* settingsButton() const;
  CSettingsPanel* settingsPanel() const;
  // Whether a motion runs now.
  bool moving() const;
  // Server seat `seat`'s plate, name and count as shown; the partner's mark.
  engine::LayerColor* seatPlate(int seat) const;
  engine::Label* plateName(int seat) const;
  engine::Label* plateCount(int seat) const;
  bool countWarning(int seat) const;
  int partnerSeat() const;
  engine::Label* partnerMark() const;
  engine::Label* pointsCaption() const;

 protected:
  CDeskAssist();

 private:
  bool initWithTable(CDeskScene* table);
  // A touch on one of the helpers' buttons, ended, does what its key does.
  void onButton(engine::ui::Widget* button, KeyAction action);
  // The settings screen's changes that the table's helpers show.
  void onSettingChanged(const stSetting& setting, const std::string& value);

  CDeskScene* table_ = nullptr;
  std::unique_ptr<stAssistParts> parts_;
  int settingListener_ = -1;
};

}  // namespace scenes
