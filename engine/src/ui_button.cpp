// Buttons: three faces, chosen by the enabled and pressed state.
#include "engine/ui_button.h"

#include "engine/sprite_frame.h"
#include "engine/texture_cache.h"
#include "internal.h"

namespace engine::ui {

// On success the button is autoreleased before it is returned. If init fails, the button is
// deleted and the caller gets nullptr.
Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
  auto* button = new Button();
  if (button->init(normalImage, selectedImage, disableImage, texType)) {
    button->autorelease();
    return button;
  }
  delete button;
  return nullptr;
}

// With three empty names, faceSize gives Size::ZERO and drawFace returns at once, so the button
// has no size and draws nothing until faces are loaded.
Button* Button::create() {
  return create("", "", "");
}

bool Button::init(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disableImage, TextureResType texType) {
  if (!Widget::init()) return false;
  loadTextures(normalImage, selectedImage, disableImage, texType);
  return true;
}

// Only the normal face sets the content size. The pressed and disabled faces are only recorded, so
// they are loaded in the same way whatever their order.
void Button::loadTextures(const std::string& normal, const std::string& selected,
                          const std::string& disabled, TextureResType texType) {
  loadTextureNormal(normal, texType);
  loadTexturePressed(selected, texType);
  loadTextureDisabled(disabled, texType);
}

namespace {
// Gives Size::ZERO for an empty name, an unknown sprite frame or an image the cache cannot load. A
// PLIST face uses the frame's original size, and any other face uses the pixel size of the cached
// texture.
Size faceSize(const std::string& name, Widget::TextureResType type) {
  if (name.empty()) return Size::ZERO;
  if (type == Widget::TextureResType::PLIST) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    return frame ? frame->getOriginalSize() : Size::ZERO;
  }
  auto texture = TextureCache::getInstance()->addImage(name);
  return texture ? Size(static_cast<float>(texture->width()), static_cast<float>(texture->height()))
                 : Size::ZERO;
}
}  // namespace

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
  normal_ = {normal, texType};
  // The normal face fixes the box used for hit tests and for centring the other faces: a 120x40
  // image gives a 120x40 button.
  setContentSize(faceSize(normal, texType));
  markDirty();
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
  pressed_ = {selected, texType};
  markDirty();
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
  disabled_ = {disabled, texType};
  markDirty();
}

Button::State Button::getShownState() const {
  // Disabled outranks pressed. Widget::setEnabled(false) also clears the highlight, so a disabled
  // button is never shown pressed.
  if (!isEnabled()) return State::DISABLED;
  if (isHighlighted()) return State::PRESSED;
  return State::NORMAL;
}

const Button::Face& Button::shownFace() const {
  switch (getShownState()) {
    case State::DISABLED:
      // A state whose face has no name falls back to the normal face.
      return disabled_.name.empty() ? normal_ : disabled_;
    case State::PRESSED:
      return pressed_.name.empty() ? normal_ : pressed_;
    case State::NORMAL:
      break;
  }
  return normal_;
}

const std::string& Button::getShownImage() const {
  return shownFace().name;
}

void Button::onPressStateChanged() {
  // Only marks the node dirty, so the next draw picks the face for the new state through
  // shownFace.
  markDirty();
}

void Button::draw(const RenderContext& context, const Transform2D& nodeToWindow) {
  drawFace(shownFace(), context, nodeToWindow);
  drawFocusFrame(*this, context, nodeToWindow);
}

void Button::drawFace(const Face& face, const RenderContext& context,
                      const Transform2D& nodeToWindow) {
  // With no platform or an empty face name there is nothing to draw.
  if (!context.platform || face.name.empty()) return;
  std::shared_ptr<Texture> texture;
  Rect source;
  if (face.type == TextureResType::PLIST) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(face.name);
    if (!frame) return;
    texture = frame->getTexture();
    source = frame->getRect();
  } else {
    texture = TextureCache::getInstance()->addImage(face.name);
    if (texture) {
      source =
          Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    }
  }
  if (!texture) return;
  // A face of another size than the normal one is drawn centred at its own size.
  const Size& box = getContentSize();
  // Centres the face in the content box. With a 100x40 box and a 110x44 pressed face, the target
  // is (-5, -2, 110, 44), so the face spills 5 past each side and 2 above and below.
  Rect target((box.width - source.size.width) / 2, (box.height - source.size.height) / 2,
              source.size.width, source.size.height);
  auto quad = detail::toWindow(nodeToWindow, target);
  // The face is tinted by the node's colour and opacity, and toWindow supplies the flips for the
  // transform.
  context.platform->drawTexture(*texture, source, quad.rect, Color4B(getColor(), getOpacity()),
                                quad.flipX, quad.flipY);
}

}  // namespace engine::ui
