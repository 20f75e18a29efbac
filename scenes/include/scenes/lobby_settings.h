// The lobby's way to the settings: the 设置 button in the top right corner and
// the settings key, and the screen they open over the lobby.
#pragma once

#include <functional>

#include "engine/scene.h"
#include "engine/ui_text_button.h"
#include "scenes/settings_panel.h"

namespace scenes {

class CLobbySettings : public engine::Node {
 public:
  // Adds itself over everything on `lobby`.
  static CLobbySettings* attachTo(engine::Node* lobby);
  ~CLobbySettings() override;

  // What a language chosen on this screen does: the lobby opens again in it.
  void setReopen(std::function<void()> reopen) { reopen_ = std::move(reopen); }

  bool isOpen() const { return panel_ != nullptr && panel_->isOpen(); }
  CSettingsPanel* panel() const { return panel_; }
  engine::ui::TextButton* button() const { return button_; }

 protected:
  CLobbySettings() = default;

 private:
  bool initSettings();

  engine::ui::TextButton* button_ = nullptr;
  CSettingsPanel* panel_ = nullptr;
  std::function<void()> reopen_;
  int listener_ = 0;
};

}  // namespace scenes
