// The settings screen: rows made from the settings' table.
#include "scenes/settings_panel.h"

#include <new>

#include "engine/director.h"
#include "resources/resource_names.h"
#include "scenes/settings.h"
#include "scenes/table_keys.h"
#include "texts/catalogue.h"

namespace scenes {

namespace {

// Colours and sizes in the box's own coordinates; the highlight is 6 shorter than a row, leaving a
// gap of 3 above and below it.
const engine::Color4B kShade(0, 0, 0, 170);
const engine::Color4B kBoxColour(18, 40, 32, 245);
const engine::Color4B kHighlightColour(60, 110, 90, 255);
constexpr float kBoxWidth = 620;
constexpr float kRowHeight = 50;
constexpr float kTopMargin = 80;
constexpr float kBottomMargin = 110;
constexpr float kLabelX = 30;
constexpr float kValueX = 440;
constexpr float kValueWidth = 170;
constexpr float kArrowWidth = 44;
constexpr float kButtonHeight = 38;
constexpr float kHighlightHeight = kRowHeight - 6;

// Labels are left-aligned and vertically centred; callers set the anchor themselves where the left
// edge matters.
engine::Label* makeText(const std::string& text, float size) {
  return engine::Label::createWithTTF(text, resources::kFontFile, size, engine::Size::ZERO,
                                      engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
}

// The action runs only when a touch ends on the button, not when it begins or moves.
engine::ui::TextButton* makeButton(const std::string& title, float width,
                                   std::function<void()> action) {
  auto* button = engine::ui::TextButton::create(title, engine::Size(width, kButtonHeight), 20);
  button->addTouchEventListener(
      [action = std::move(action)](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        if (type == engine::ui::Widget::TouchEventType::ENDED) action();
      });
  return button;
}

}  // namespace

// Any failure, of the allocation or of initPanel, returns null and deletes the half-built panel;
// only a fully built panel is autoreleased.
CSettingsPanel* CSettingsPanel::create() {
  auto* panel = new (std::nothrow) CSettingsPanel();
  if (panel == nullptr) return nullptr;
  if (!panel->initPanel()) {
    delete panel;
    return nullptr;
  }
  panel->autorelease();
  return panel;
}

bool CSettingsPanel::initPanel() {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  if (!initWithColor(kShade, visible.width, visible.height)) return false;

  const std::span<const stSetting> settings = settingsTable();
  // The box grows with the table: with its nine rows it is 80 + 110 + 50 * 9 = 640 high. height_
  // must be set here, before rowY is first called.
  height_ = kTopMargin + kBottomMargin + kRowHeight * static_cast<float>(settings.size());
  const float height = height_;
  auto* box = engine::LayerColor::create(kBoxColour, kBoxWidth, height);
  box->setPosition((visible.width - kBoxWidth) / 2, (visible.height - height) / 2);
  addChild(box);

  engine::Label* title = makeText(std::string(texts::text(texts::TextId::kSettingsTitle)), 28);
  title->setPosition(kBoxWidth / 2, height - kTopMargin / 2);
  box->addChild(title);

  highlight_ = engine::LayerColor::create(kHighlightColour, kBoxWidth - 20, kHighlightHeight);
  box->addChild(highlight_);

  // rows_ and values_ follow the table's order, so row i always edits settingsTable()[i].
  values_.resize(settings.size());
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const stSetting& setting = settings[i];
    const float y = rowY(i);
    stRow row;
    std::string label(texts::text(setting.label));
    // Rows marked afterRestart carry the extra note in their label.
    if (setting.afterRestart) label += texts::text(texts::TextId::kAfterRestart);
    row.label = makeText(label, 22);
    row.label->setAnchorPoint(engine::Vec2(0, 0.5f));
    row.label->setPosition(kLabelX, y);
    // The arrows sit 6 beside the value button: the left one centred at 440 - 85 - 22 - 6 = 327,
    // the right one at 553. The value button steps forward like the right arrow.
    row.less = makeButton("<", kArrowWidth, [this, i] { step(i, -1); });
    row.less->setPosition(kValueX - kValueWidth / 2 - kArrowWidth / 2 - 6, y);
    row.value = makeButton("", kValueWidth, [this, i] { step(i, 1); });
    row.value->setPosition(kValueX, y);
    row.more = makeButton(">", kArrowWidth, [this, i] { step(i, 1); });
    row.more->setPosition(kValueX + kValueWidth / 2 + kArrowWidth / 2 + 6, y);
    for (engine::Node* node :
         {static_cast<engine::Node*>(row.label), static_cast<engine::Node*>(row.less),
          static_cast<engine::Node*>(row.value), static_cast<engine::Node*>(row.more)}) {
      box->addChild(node);
    }
    rows_.push_back(row);
  }

  // Escape has an entry in the key table, so this lookup finds it and its shown name fills the
  // help text.
  engine::Label* help = makeText(
      texts::text(texts::TextId::kSettingsHelp, {findTableKey(engine::Key::kEscape)->name}), 16);
  help->setPosition(kBoxWidth / 2, kBottomMargin - 30);
  box->addChild(help);
  closeButton_ =
      makeButton(std::string(texts::text(texts::TextId::kSettingsClose)), 140, [this] { close(); });
  closeButton_->setPosition(kBoxWidth / 2, 40);
  box->addChild(closeButton_);

  // While open every click is the panel's: nothing beneath is pressed.
  listener_ = engine::EventListenerTouchOneByOne::create();
  listener_->setSwallowTouches(true);
  // Returning true claims each touch at its start, which is what lets the swallow flag keep the
  // rest of that touch from what lies beneath.
  listener_->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener_, this);
  // And every key: nothing beneath hears one.
  keys_ = engine::EventListenerKeyboard::create();
  keys_->onKeyPressed = [this](engine::Key key, engine::Event* event) {
    if (onKey(key)) event->stopPropagation();
  };
  // Text input is stopped too while open, so typed characters do not reach anything below.
  keys_->onTextInput = [this](const std::string&, engine::Event* event) {
    if (open_) event->stopPropagation();
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      keys_, this);
  // The panel starts hidden with both listeners off; only open() turns them on.
  setVisible(false);
  listener_->setEnabled(false);
  keys_->setEnabled(false);
  return true;
}

void CSettingsPanel::open() {
  // The keys of the table may have changed some since the last time.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // Values are re-read from the settings on every open, then the first row is selected before
    // the panel is shown.
    values_[i] = settingValue(settingsTable()[i]);
    show(i);
  }
  select(0);
  open_ = true;
  setVisible(true);
  listener_->setEnabled(true);
  keys_->setEnabled(true);
}

// Closing only hides and disables; values and selection stay until the next open() refreshes them.
void CSettingsPanel::close() {
  open_ = false;
  setVisible(false);
  listener_->setEnabled(false);
  keys_->setEnabled(false);
}

bool CSettingsPanel::onKey(engine::Key key) {
  // Closed, it returns false so the key passes on; open, it returns true for every key, even
  // unhandled ones, so none reaches the scene beneath. The settings key closes the panel as Escape
  // does.
  if (!open_) return false;
  const std::size_t count = rows_.size();
  if (key == keyFor(KeyAction::kSettings)) {
    close();
    return true;
  }
  switch (key) {
    case engine::Key::kUp:
      // Wraps: from row 0, Up goes to the last row, (0 + count - 1) % count.
      select((selected_ + count - 1) % count);
      break;
    case engine::Key::kDown:
    case engine::Key::kTab:
      select((selected_ + 1) % count);
      break;
    case engine::Key::kLeft:
      step(selected_, -1);
      break;
    case engine::Key::kRight:
    case engine::Key::kEnter:
    case engine::Key::kSpace:
      step(selected_, 1);
      break;
    case engine::Key::kEscape:
      close();
      break;
    default:
      break;
  }
  return true;
}

void CSettingsPanel::step(std::size_t row, int steps) {
  const stSetting& setting = settingsTable()[row];
  const std::string next = steppedValue(setting, values_[row], steps);
  // The row is selected first so a click moves the highlight even when nothing changes; a step
  // that leaves the value as it was, such as up at 100 percent, saves nothing and tells no
  // listener.
  select(row);
  if (next == values_[row]) return;
  // values_ is updated before changeSetting and show runs after, so the button shows the new
  // value's label.
  values_[row] = next;
  changeSetting(setting, next);
  show(row);
}

void CSettingsPanel::select(std::size_t row) {
  selected_ = row;
  highlight_->setPosition(10, rowY(row) - kHighlightHeight / 2);
}

float CSettingsPanel::rowY(std::size_t row) const {
  // Rows run downward from below the title: with a 640-high box, row 0 is centred at 640 - 80 - 25
  // = 535 and row 1 at 485.
  return height_ - kTopMargin - kRowHeight * (static_cast<float>(row) + 0.5f);
}

void CSettingsPanel::show(std::size_t row) {
  rows_[row].value->setTitle(valueLabel(settingsTable()[row], values_[row]));
}

}  // namespace scenes
