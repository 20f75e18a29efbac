// The settings at the table: the button beside the corner row and the screen.
#include "assist_parts.h"
#include "engine/ui_text_button.h"
#include "scenes/desk_assist.h"
#include "scenes/settings_panel.h"
#include "scenes/settings_texts.h"

namespace scenes {

namespace {
// As high as the picture buttons of the row.
const engine::Size kButtonSize(72, 44);
}  // namespace

void AssistSettings::buildButton(CDeskAssist* layer, engine::Node* neighbour) {
  auto* button = engine::ui::TextButton::create(kSettingsButtonText, kButtonSize, 20);
  const float left = neighbour->getPositionX() - neighbour->getContentSize().width / 2;
  button->setPosition(left - 8 - kButtonSize.width / 2, neighbour->getPositionY());
  layer->addChild(button);
  button_ = button;
}

void AssistSettings::buildPanel(CDeskAssist* layer) {
  panel_ = CSettingsPanel::create();
  if (panel_ != nullptr) layer->addChild(panel_);
}

void AssistSettings::open() {
  if (panel_ != nullptr) panel_->open();
}

bool AssistSettings::onKey(engine::Key key) {
  return panel_ != nullptr && panel_->onKey(key);
}

bool AssistSettings::shown() const {
  return panel_ != nullptr && panel_->isOpen();
}

}  // namespace scenes
