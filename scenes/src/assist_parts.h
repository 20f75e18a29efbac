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
#include "cards/seats.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/tween.h"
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

class AssistSeatPlates;

// The marker behind the name of the seat whose countdown runs: around its
// plate.
class AssistMarker {
 public:
  void build(CDeskScene* table);
  void sync(CDeskScene* table, const AssistSeatPlates& plates);
  int markedSeat() const { return markedSeat_; }
  engine::LayerColor* node() const { return marker_; }

 private:
  engine::LayerColor* marker_ = nullptr;
  int markedSeat_ = -1;
  int z_ = 0;
};

// Each seat's name and count on a plate, larger than the table's own labels,
// which it stands in for, so that they read in a small window; the player's
// own plate stands beside the hand, not on it. The partner's plate carries a
// mark, and a count down to the last cards turns to the warning colour. A
// caption names the points in the centre.
class AssistSeatPlates {
 public:
  static constexpr float kWidth = 176;
  static constexpr float kHeight = 58;

  void build(CDeskScene* table, CDeskAssist* layer);
  void sync(const CDeskModel& model);
  // By server seat, as the table shows it now.
  engine::LayerColor* plate(int seat) const;
  engine::Label* name(int seat) const;
  engine::Label* count(int seat) const;
  bool warning(int seat) const;
  // The partner's server seat, or -1 (a watcher has none).
  int partnerSeat() const { return partnerSeat_; }
  engine::Label* partnerMark() const;
  engine::Label* pointsCaption() const { return pointsCaption_; }

 private:
  struct stPlate {
    engine::LayerColor* plate = nullptr;
    engine::Label* name = nullptr;
    engine::Label* count = nullptr;
    engine::Label* mark = nullptr;
    bool warning = false;
    bool partner = false;
  };
  std::size_t position(int seat) const;

  // By screen position: 0 bottom, 1 right, 2 top, 3 left.
  std::array<stPlate, cards::kSeats> plates_{};
  engine::Label* pointsCaption_ = nullptr;
  int viewSeat_ = 0;
  int partnerSeat_ = -1;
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
  std::size_t heldSeen_ = 0;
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

// The cards' motions: the deal flies into the hand, a play slides in from its
// seat, a taken round slides off to its taker, a bomb flashes. The model is
// always the server's state and the table draws it at once; a motion only
// carries the nodes there, finishes at once when the table moves on, and
// never holds a message back.
class AssistMotion {
 public:
  // The longest motion, delay included: short of a quarter second by more
  // than one frame.
  static constexpr float kLongest = 0.22f;

  void build();
  // Off finishes what moves now: every card where it belongs.
  void setOn(bool on);
  void sync(CDeskScene* table);
  bool moving() const { return tweens_.running(); }

 private:
  struct stHandPlace {
    unsigned id = 0;
    int slot = 0;
    int slotCount = 0;
    bool selected = false;
    bool operator==(const stHandPlace&) const = default;
  };
  void dealHand(CDeskScene* table);
  void slidePlay(CDeskScene* table, int seat, bool bomb);
  void takeRound(CDeskScene* table, int taker,
                 const std::array<cards::CardList, cards::kSeats>& onTable);

  bool on_ = true;
  unsigned dealsSeen_ = 0;
  unsigned stepsSeen_ = 0;
  std::vector<stHandPlace> handSeen_;
  // Each seat's play as the table last drew it.
  std::array<cards::CardList, cards::kSeats> shown_{};
  engine::TweenSet tweens_;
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
