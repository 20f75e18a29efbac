// The settings at the table: the button beside the corner row and the screen.
#include "assist_parts.h"
#include "engine/ui_text_button.h"
#include "scenes/desk_assist.h"
#include "scenes/desk_scene.h"
#include "scenes/settings_panel.h"
#include "texts/catalogue.h"

namespace scenes {

namespace {
// As the picture buttons of the row, with its key as theirs.
const engine::Size kButtonSize(84, 44);
const engine::Color3B kSlate(84, 96, 112);
// Above the friends' controls (45) and the help layer (40).
constexpr int kPanelZOrder = 60;
}  // namespace

void AssistSettings::buildButton(CDeskAssist* layer, CDeskScene* table, engine::Node* neighbour) {
  table_ = table;
  const std::string title(texts::text(texts::TextId::kSettingsTableButton));
  auto* button = engine::ui::TextButton::create(title, kButtonSize, 20);
  button->setPlateColor(kSlate);
  const float left = neighbour->getPositionX() - neighbour->getContentSize().width / 2;
  button->setPosition(left - 8 - kButtonSize.width / 2, neighbour->getPositionY());
  layer->addChild(button);
  button_ = button;
}

void AssistSettings::open() {
  if (panel_ == nullptr) {
    panel_ = CSettingsPanel::create();
    if (panel_ == nullptr) return;
    table_->addChild(panel_, kPanelZOrder);
  }
  panel_->open();
}

bool AssistSettings::shown() const {
  return panel_ != nullptr && panel_->isOpen();
}

}  // namespace scenes
