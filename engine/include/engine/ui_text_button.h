// A button drawn as a coloured plate with a title, for controls that need no
// picture of their own.
#pragma once

#include <string>

#include "engine/label.h"
#include "engine/ui_widget.h"

namespace engine::ui {

class TextButton : public Widget {
 public:
  static TextButton* create(const std::string& title, const Size& size, float fontSize = 20);

  void setTitle(const std::string& title);
  const std::string& getTitle() const { return title_->getString(); }
  // The plate's colour while enabled; pressed is lighter, disabled grey.
  void setPlateColor(const Color3B& color);

  void setEnabled(bool enabled) override;
  void draw(const RenderContext& context, const Transform2D& nodeToWindow) override;

 protected:
  TextButton() = default;
  void onPressStateChanged() override { markDirty(); }

 private:
  Label* title_ = nullptr;
  Color3B plate_{38, 94, 160};
};

}  // namespace engine::ui
