// The table's helpers, one part each, every part holding its own state: what
// it shows is what it last decided, never read back from its nodes. The help
// layer CDeskAssist owns them, builds them onto itself and brings each in line
// with the table after every change.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "cards/card.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/ui_button.h"
#include "scenes/card_tracker.h"
#include "scenes/hand_order.h"

namespace scenes {

class CDeskAssist;
class CDeskModel;
class CDeskScene;
class CRulesOverlay;
class CTrackerPanel;
class CLastRoundPanel;
class CSettingsPanel;
struct stSetting;

// A small button in the row along the top right, left of `neighbour`.
engine::ui::Button* cornerButton(CDeskAssist* layer, const std::string& image,
                                 engine::Node* neighbour);

// The marker behind the name of the seat whose countdown runs.
class AssistMarker {
 public:
  void build(CDeskScene* table);
  void sync(CDeskScene* table);
  int markedSeat() const { return markedSeat_; }
  engine::LayerColor* node() const { return marker_; }

 private:
  engine::LayerColor* marker_ = nullptr;
  int markedSeat_ = -1;
  int z_ = 0;
};

// The hint button and its short text when nothing may follow; each press
// raises the next legal play, cheapest first, wrapping.
class AssistHint {
 public:
  void build(CDeskAssist* layer);
  void sync(const CDeskModel& model);
  void hint(CDeskModel& model);
  // Lowers every card; the next hint starts again at the cheapest play.
  void lowerAll(CDeskModel& model);
  engine::ui::Button* button() const { return button_; }
  engine::Label* noPlayLabel() const { return noPlayLabel_; }

 private:
  void showNoPlay(bool shown);

  engine::ui::Button* button_ = nullptr;
  engine::Label* noPlayLabel_ = nullptr;
  bool buttonShown_ = false;
  bool noPlayShown_ = false;
  // The plays the hint steps through, for the hand and play to beat they were
  // found for; a change of either starts again at the cheapest.
  cards::CardList hand_;
  cards::CardList previous_;
  std::vector<cards::CardList> plays_;
  std::size_t next_ = 0;
  bool valid_ = false;
};

// The rules over the whole window, and the button that opens them.
class AssistRules {
 public:
  void buildButton(CDeskAssist* layer, CDeskScene* table);
  // Last, so that the rules cover every other helper.
  void buildOverlay(CDeskAssist* layer);
  void show();
  void hide();
  bool shown() const;
  engine::ui::Button* button() const { return button_; }
  CRulesOverlay* overlay() const { return overlay_; }

 private:
  engine::ui::Button* button_ = nullptr;
  CRulesOverlay* overlay_ = nullptr;
};

// The card tracker's panel, shown or hidden by choice, the choice kept in the
// configuration.
class AssistTracker {
 public:
  void build(CDeskAssist* layer, engine::Node* neighbour);
  void sync(const CDeskModel& model);
  void toggle();
  // As the settings screen chose it (and kept it).
  void setShown(bool shown);
  bool shown() const { return shown_; }
  engine::ui::Button* button() const { return button_; }
  CTrackerPanel* panel() const { return panel_; }

 private:
  engine::ui::Button* button_ = nullptr;
  CTrackerPanel* panel_ = nullptr;
  bool shown_ = false;
  // What the panel shows.
  bool active_ = false;
  std::array<int, CardTracker::kRows> outs_{};
};

// The previous round's plays, opened and closed.
class AssistLastRound {
 public:
  void build(CDeskAssist* layer, engine::Node* neighbour);
  void toggle(const CDeskModel& model);
  void close();
  bool open() const;
  engine::ui::Button* button() const { return button_; }
  CLastRoundPanel* panel() const { return panel_; }

 private:
  engine::ui::Button* button_ = nullptr;
  CLastRoundPanel* panel_ = nullptr;
};

// The order the hand is shown in, kept in the configuration; a new deal is
// put in it.
class AssistHandOrder {
 public:
  void build();
  void sync(CDeskModel& model);
  void toggle(CDeskModel& model);
  // As the settings screen chose it (and kept it).
  void setOrder(HandOrder order, CDeskModel& model);
  HandOrder order() const { return order_; }
  void arrange(CDeskModel& model) const;

 private:
  HandOrder order_ = HandOrder::kByCode;
  unsigned dealsSeen_ = 0;
};

// The table's sounds, one set for each step of the game, and the mute, kept
// in the configuration.
class AssistSounds {
 public:
  void build(const CDeskModel& model);
  // In the row of corner buttons, left of `neighbour`.
  void buildMarker(CDeskAssist* layer, engine::Node* neighbour);
  void sync(const CDeskModel& model);
  void toggleMute();
  engine::Node* marker() const { return marker_; }

 private:
  unsigned stepsHeard_ = 0;
  engine::LayerColor* marker_ = nullptr;
  bool markerShown_ = false;
};

// The settings: the 设置 button in the row of corner buttons and the screen
// it opens over everything; the table's own helpers follow each change.
class AssistSettings {
 public:
  void buildButton(CDeskAssist* layer, CDeskScene* table, engine::Node* neighbour);
  // The screen is made at its first opening, over everything on the table,
  // the friends' controls too: until then the table holds nothing of it.
  void open();
  bool shown() const;
  engine::ui::Widget* button() const { return button_; }
  CSettingsPanel* panel() const { return panel_; }

 private:
  engine::ui::Widget* button_ = nullptr;
  CDeskScene* table_ = nullptr;
  CSettingsPanel* panel_ = nullptr;
};

// The computer playing the player's turns: its button during a game and its
// marker while it plays.
class AssistTakeover {
 public:
  void build(CDeskAssist* layer);
  void sync(const CDeskModel& model);
  engine::ui::Button* button() const { return button_; }
  engine::Node* marker() const { return marker_; }

 private:
  engine::ui::Button* button_ = nullptr;
  engine::LayerColor* marker_ = nullptr;
  bool buttonShown_ = false;
  bool markerShown_ = false;
};

}  // namespace scenes
