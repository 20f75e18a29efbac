// Help at the table, drawn over it and kept apart from it: a marker behind the
// name of the seat whose countdown runs, a hint that raises a legal play, the
// keyboard, the rules one key away, and the computer playing the player's
// turns ("托管", the A key) with its marker on the table, and a marker while
// the sounds are muted. The configuration key "assist" set to
// "0" leaves it out, and the table is then exactly as without it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cards/card.h"
#include "engine/label.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/ui_button.h"
#include "protocol/message.h"
#include "scenes/card_tracker.h"
#include "scenes/hand_order.h"
#include "scenes/round_history.h"

namespace scenes {

class CDeskScene;
class CRulesOverlay;
class CTrackerPanel;
class CLastRoundPanel;

// Configuration key; the value "0" switches every addition off.
inline constexpr const char* kAssistKey = "assist";
bool assistEnabled();

// Configuration key of the card tracker: "1" shows it.
inline constexpr const char* kTrackerKey = "tracker";

// Shown near the hand when the hint finds nothing that may follow.
inline constexpr const char* kNoLegalPlay = "No legal play";
// On the table while the computer plays the player's turns.
inline constexpr const char* kTakeoverMarker = "托管中";
// On the table while its sounds are silenced.
inline constexpr const char* kMuteMarker = "静音";

class CDeskAssist : public engine::Node {
 public:
  // Above every node of the table, the player's name included.
  static constexpr int kZOrder = 40;
  // Behind the player's own name (30) but over the hand (1), which it shares
  // its place with; at the other seats just above the background (-1), so
  // that the card counts and clocks beside the names stay on top.
  static constexpr int kOwnMarkerZOrder = 2;
  static constexpr int kMarkerZOrder = -1;

  // Adds itself and its marker to `table`.
  static CDeskAssist* attachTo(CDeskScene* table);

  void onKey(engine::Key key);
  // Raises the cards of the next legal play, cheapest first, wrapping.
  void hint();
  // Lowers every raised card.
  void lowerAll();
  void showRules();
  void hideRules();
  bool rulesShown() const;
  // Shows or hides the card tracker, and remembers the choice.
  void toggleTracker();
  bool trackerShown() const;
  // Opens the previous round's plays, or closes them when open.
  void toggleLastRound();
  // Switches the hand between the two orders, and remembers the choice.
  void toggleHandOrder();
  HandOrder handOrder() const;
  // Puts the hand in the chosen order, keeping each card's selection.
  void arrangeHand();
  // Silences the table's sounds or lets them play again, and remembers it.
  void toggleMute();
  // Hands the player's turns to the computer, or takes them back.
  void toggleTakeover();

  // Brings the marker, the hint button and the short text in line with the
  // table; runs with the table's own tick.
  void sync(float dt = 0);

  // Server seat the marker stands at, or -1 when hidden.
  int markedSeat() const { return markedSeat_; }
  engine::LayerColor* marker() const { return marker_; }
  engine::ui::Button* hintButton() const { return hintButton_; }
  engine::ui::Button* rulesButton() const { return rulesButton_; }
  engine::Label* noPlayLabel() const { return noPlayLabel_; }
  CRulesOverlay* rulesOverlay() const { return rules_; }
  const CardTracker& tracker() const { return tracker_; }
  CTrackerPanel* trackerPanel() const { return trackerPanel_; }
  engine::ui::Button* trackerButton() const { return trackerButton_; }
  const RoundHistory& rounds() const { return rounds_; }
  CLastRoundPanel* lastRoundPanel() const { return lastRoundPanel_; }
  engine::ui::Button* lastRoundButton() const { return lastRoundButton_; }
  engine::ui::Button* takeoverButton() const { return takeoverButton_; }
  engine::Node* takeoverMarker() const { return takeoverMarker_; }
  engine::Node* muteMarker() const { return muteMarker_; }

 protected:
  CDeskAssist() = default;

 private:
  bool initWithTable(CDeskScene* table);
  bool playOffered() const;
  void onHintTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void onRulesTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void onTrackerTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void onLastRoundTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void onTakeoverTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // Every server message the table took, after the table.
  void observe(const protocol::stMsg& message);
  // A small button in the row along the top right, left of `neighbour`.
  engine::ui::Button* cornerButton(const std::string& image, engine::Node* neighbour);

  CDeskScene* table_ = nullptr;
  engine::LayerColor* marker_ = nullptr;
  engine::ui::Button* hintButton_ = nullptr;
  engine::ui::Button* rulesButton_ = nullptr;
  engine::Label* noPlayLabel_ = nullptr;
  CRulesOverlay* rules_ = nullptr;
  int markedSeat_ = -1;

  CardTracker tracker_;
  CTrackerPanel* trackerPanel_ = nullptr;
  engine::ui::Button* trackerButton_ = nullptr;
  RoundHistory rounds_;
  CLastRoundPanel* lastRoundPanel_ = nullptr;
  engine::ui::Button* lastRoundButton_ = nullptr;
  engine::ui::Button* takeoverButton_ = nullptr;
  engine::LayerColor* takeoverMarker_ = nullptr;
  engine::LayerColor* muteMarker_ = nullptr;

  // The plays the hint steps through, for the hand and play to beat they were
  // found for; a change of either starts again at the cheapest.
  cards::CardList hintHand_;
  cards::CardList hintPrevious_;
  std::vector<cards::CardList> hintPlays_;
  std::size_t nextHint_ = 0;
  bool hintValid_ = false;
};

}  // namespace scenes
