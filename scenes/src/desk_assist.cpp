// The table's help layer: its parts built in drawing order, the keys and
// buttons handed to them, and each change of the table passed on.
#include "scenes/desk_assist.h"

#include <new>

#include "assist_parts.h"
#include "engine/configuration.h"
#include "engine/director.h"
#include "scenes/desk_scene.h"
#include "scenes/last_round_panel.h"
#include "scenes/rules_overlay.h"
#include "scenes/settings.h"
#include "scenes/settings_panel.h"

namespace scenes {

using TouchType = engine::ui::Widget::TouchEventType;

// Only a stored "0" turns the help off; any other value leaves it on.
bool assistEnabled() {
  return engine::Configuration::getInstance()->getValue(kAssistKey).asString() != "0";
}

// Likewise, only "0" turns motion off.
bool motionEnabled() {
  return engine::Configuration::getInstance()->getValue(kMotionKey).asString() != "0";
}

// The help parts, held by value and brought up to date together by CDeskAssist::sync.
struct stAssistParts {
  AssistSeatPlates plates;
  AssistMarker marker;
  AssistHint hint;
  AssistRules rules;
  AssistTracker tracker;
  AssistLastRound lastRound;
  AssistHandOrder handOrder;
  AssistSounds sounds;
  AssistTakeover takeover;
  AssistSettings settings;
  AssistMotion motion;
};

CDeskAssist::CDeskAssist() : parts_(std::make_unique<stAssistParts>()) {}

// Only an id of zero or more is removed; the listener's lambda holds this.
CDeskAssist::~CDeskAssist() {
  if (settingListener_ >= 0) removeSettingListener(settingListener_);
}

// Allocated without throwing; a failed init deletes the object and returns null, and a good one is
// autoreleased and added to the table at kZOrder.
CDeskAssist* CDeskAssist::attachTo(CDeskScene* table) {
  auto* assist = new (std::nothrow) CDeskAssist();
  if (assist == nullptr) return nullptr;
  if (!assist->init() || !assist->initWithTable(table)) {
    delete assist;
    return nullptr;
  }
  assist->autorelease();
  table->addChild(assist, kZOrder);
  return assist;
}

// The build order is needed: the tracker, last round and settings buttons each place themselves
// beside the button built just before them, and the mute marker sits beside the settings button.
// Each button goes through onButton to the same action as its key.
bool CDeskAssist::initWithTable(CDeskScene* table) {
  table_ = table;
  stAssistParts& parts = *parts_;
  parts.marker.build(table);
  parts.plates.build(table, this);
  parts.hint.build(this);
  onButton(parts.hint.button(), KeyAction::kHint);
  parts.rules.buildButton(this, table);
  onButton(parts.rules.button(), KeyAction::kRules);
  parts.tracker.build(this, parts.rules.button());
  onButton(parts.tracker.button(), KeyAction::kTracker);
  parts.sounds.build(table->model());
  parts.lastRound.build(this, parts.tracker.button());
  onButton(parts.lastRound.button(), KeyAction::kLastRound);
  parts.takeover.build(this);
  onButton(parts.takeover.button(), KeyAction::kTakeover);
  parts.settings.buildButton(this, table, parts.lastRound.button());
  onButton(parts.settings.button(), KeyAction::kSettings);
  parts.sounds.buildMarker(this, parts.settings.button());
  parts.rules.buildOverlay(this);
  parts.handOrder.build();
  // Setting changes come in through onSettingChanged; the id is kept for the destructor.
  settingListener_ = addSettingListener([this](const stSetting& setting, const std::string& value) {
    onSettingChanged(setting, value);
  });
  parts.motion.build();

  // Keys reach onKey while this layer is in the scene graph, by its scene graph priority.
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](engine::Key key, engine::Event*) { onKey(key); };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      keys, this);

  // Follows the model: the table draws each change first, then the marker
  // takes its place beside the name as drawn.
  table->model().addObserver([this] { sync(); });
  // Brings every part up to the model's state before any change arrives.
  sync();
  return true;
}

// Acts only when a touch ends, through the same act() that a key uses.
void CDeskAssist::onButton(engine::ui::Widget* button, KeyAction action) {
  button->addTouchEventListener([this, action](engine::Ref*, TouchType type) {
    if (type == TouchType::ENDED) act(action);
  });
}

// Plates go before the marker, which reads them to place itself beside the name as drawn.
void CDeskAssist::sync() {
  stAssistParts& parts = *parts_;
  CDeskModel& model = table_->model();
  parts.plates.sync(model);
  parts.marker.sync(table_, parts.plates);
  parts.sounds.sync(model);
  parts.hint.sync(model);
  parts.takeover.sync(model);
  parts.tracker.sync(model);
  // Putting a new deal in order is itself a change of the table, whose own
  // sync starts the deal's motion with the hand in its order.
  parts.handOrder.sync(model);
  parts.motion.sync(table_);
}

// An open rules overlay takes any key only to close. An open last round panel closes on any other
// key; the lower key stops there, while other keys still act. sync follows every key, even one
// with no action.
void CDeskAssist::onKey(engine::Key key) {
  stAssistParts& parts = *parts_;
  if (parts.rules.shown()) {
    parts.rules.hide();
    return;
  }
  const stTableKey* entry = findTableKey(key);
  if (parts.lastRound.open() && (entry == nullptr || entry->action != KeyAction::kLastRound)) {
    parts.lastRound.close();
    if (entry != nullptr && entry->action == KeyAction::kLower) return;
  }
  if (entry != nullptr) act(entry->action);
  sync();
}

// Play, pass and ready reach the model only while it offers them, so their keys do nothing out of
// turn.
void CDeskAssist::act(KeyAction action) {
  stAssistParts& parts = *parts_;
  CDeskModel& model = table_->model();
  switch (action) {
    case KeyAction::kHint:
      parts.hint.hint(model);
      break;
    case KeyAction::kPlay:
      if (model.playAction().offered()) model.play();
      break;
    case KeyAction::kPass:
      if (model.passAction().offered()) model.pass();
      break;
    case KeyAction::kLower:
      // Lowering goes through the hint part, not the model directly.
      parts.hint.lowerAll(model);
      break;
    case KeyAction::kReady:
      if (model.readyAction().offered()) model.getReady();
      break;
    case KeyAction::kRules:
      parts.rules.show();
      break;
    case KeyAction::kTracker:
      parts.tracker.toggle();
      break;
    case KeyAction::kLastRound:
      parts.lastRound.toggle(model);
      break;
    case KeyAction::kHandOrder:
      parts.handOrder.toggle(model);
      break;
    case KeyAction::kMute:
      parts.sounds.toggleMute();
      break;
    case KeyAction::kTakeover:
      // The model ignores this for a watcher, or when no game is running and takeover is off.
      model.toggleTakeover();
      break;
    case KeyAction::kSettings:
      parts.settings.open();
      break;
    case KeyAction::kFullScreen:
      // The window takes its key first; this is the way from elsewhere.
      if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView())
        view->toggleFullscreen();
      break;
  }
}

// Brings the parts into line with a changed setting: the tracker shows only on "1", motion stops
// only on "0", and any other key just leads to a sync.
void CDeskAssist::onSettingChanged(const stSetting& setting, const std::string& value) {
  stAssistParts& parts = *parts_;
  const std::string_view key = setting.key;
  if (key == kTrackerKey) {
    parts.tracker.setShown(value == "1");
  } else if (key == kMotionKey) {
    parts.motion.setOn(value != "0");
  } else if (key == kHandOrderKey) {
    // setOrder does nothing when that order is already in use.
    parts.handOrder.setOrder(value == kByStrengthText ? HandOrder::kByStrength : HandOrder::kByCode,
                             table_->model());
  }
  sync();
}

bool CDeskAssist::settingsShown() const {
  return parts_->settings.shown();
}

engine::ui::Widget* CDeskAssist::settingsButton() const {
  return parts_->settings.button();
}

CSettingsPanel* CDeskAssist::settingsPanel() const {
  return parts_->settings.panel();
}

bool CDeskAssist::rulesShown() const {
  return parts_->rules.shown();
}

bool CDeskAssist::trackerShown() const {
  return parts_->tracker.shown();
}

HandOrder CDeskAssist::handOrder() const {
  return parts_->handOrder.order();
}

int CDeskAssist::markedSeat() const {
  return parts_->marker.markedSeat();
}

engine::LayerColor* CDeskAssist::marker() const {
  return parts_->marker.node();
}

engine::ui::Button* CDeskAssist::hintButton() const {
  return parts_->hint.button();
}

engine::ui::Button* CDeskAssist::rulesButton() const {
  return parts_->rules.button();
}

engine::Label* CDeskAssist::noPlayLabel() const {
  return parts_->hint.noPlayLabel();
}

CRulesOverlay* CDeskAssist::rulesOverlay() const {
  return parts_->rules.overlay();
}

// Counted afresh from the model's table on every call, not read from the tracker part.
CardTracker CDeskAssist::tracker() const {
  return CardTracker::of(table_->model().table());
}

CTrackerPanel* CDeskAssist::trackerPanel() const {
  return parts_->tracker.panel();
}

engine::ui::Button* CDeskAssist::trackerButton() const {
  return parts_->tracker.button();
}

CLastRoundPanel* CDeskAssist::lastRoundPanel() const {
  return parts_->lastRound.panel();
}

engine::ui::Button* CDeskAssist::lastRoundButton() const {
  return parts_->lastRound.button();
}

// Visible and enabled only while a game runs and the player is not watching.
engine::ui::Button* CDeskAssist::takeoverButton() const {
  return parts_->takeover.button();
}

// Shown while the model's takeover is on.
engine::Node* CDeskAssist::takeoverMarker() const {
  return parts_->takeover.marker();
}

// Shown by the sounds part while the audio is muted.
engine::Node* CDeskAssist::muteMarker() const {
  return parts_->sounds.marker();
}

bool CDeskAssist::moving() const {
  return parts_->motion.moving();
}

// These pass through to the plates, giving null or false for a seat off the table.
engine::LayerColor* CDeskAssist::seatPlate(int seat) const {
  return parts_->plates.plate(seat);
}

engine::Label* CDeskAssist::plateName(int seat) const {
  return parts_->plates.name(seat);
}

engine::Label* CDeskAssist::plateCount(int seat) const {
  return parts_->plates.count(seat);
}

bool CDeskAssist::countWarning(int seat) const {
  return parts_->plates.warning(seat);
}

int CDeskAssist::partnerSeat() const {
  return parts_->plates.partnerSeat();
}

engine::Label* CDeskAssist::partnerMark() const {
  return parts_->plates.partnerMark();
}

// The caption that the plates placed above the table's score label.
engine::Label* CDeskAssist::pointsCaption() const {
  return parts_->plates.pointsCaption();
}

}  // namespace scenes
