// The settings button and key in the lobby.
#include "scenes/lobby_settings.h"

#include <new>
#include <string_view>

#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener_touch.h"
#include "scenes/language.h"
#include "scenes/settings.h"
#include "scenes/table_keys.h"
#include "texts/catalogue.h"

namespace scenes {

namespace {
// Over the lobby's own controls and the friends' tables.
constexpr int kZOrder = 50;
// The button is this size, and it is inset 8 from the top-right corner.
const engine::Size kButtonSize(96, 40);
}  // namespace

// Runs the layer's init and then initSettings, and attaches the node to the lobby only if both
// succeed; on failure it deletes the node and returns null.
CLobbySettings* CLobbySettings::attachTo(engine::Node* lobby) {
  auto* settings = new (std::nothrow) CLobbySettings();
  if (settings == nullptr) return nullptr;
  if (!settings->init() || !settings->initSettings()) {
    delete settings;
    return nullptr;
  }
  settings->autorelease();
  lobby->addChild(settings, kZOrder);
  return settings;
}

CLobbySettings::~CLobbySettings() {
  // The setting listener is removed here, so its callback cannot reach a destroyed object.
  removeSettingListener(listener_);
}

bool CLobbySettings::initSettings() {
  // When the language setting changes while the panel is open, reopen_ runs if it is set, so the
  // panel is rebuilt in the new language.
  listener_ = addSettingListener([this](const stSetting& setting, const std::string&) {
    if (std::string_view(setting.key) == kLanguageKey && panel_->isOpen() && reopen_) reopen_();
  });
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  button_ = engine::ui::TextButton::create(std::string(texts::text(texts::TextId::kSettingsButton)),
                                           kButtonSize, 20);
  button_->setPosition(visible.width - kButtonSize.width / 2 - 8,
                       visible.height - kButtonSize.height / 2 - 8);
  button_->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type == engine::ui::Widget::TouchEventType::ENDED) panel_->open();
  });
  addChild(button_);
  panel_ = CSettingsPanel::create();
  // If the panel cannot be made, init fails and attachTo deletes this node.
  if (panel_ == nullptr) return false;
  addChild(panel_);

  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](engine::Key key, engine::Event*) {
    // The key bound to the settings action opens the same panel as the button.
    if (key == keyFor(KeyAction::kSettings)) panel_->open();
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      keys, this);
  return true;
}

}  // namespace scenes
