// Sprites: one frame, drawn over the node's content rectangle.
#include "engine/sprite.h"

#include "engine/texture_cache.h"
#include "internal.h"

namespace engine {

Sprite::Sprite() {
  // The default anchor is the middle, so the position is the sprite's center.
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

Sprite::~Sprite() {
  // Balances the retain in setSpriteFrame.
  if (frame_) frame_->release();
}

namespace {
// The same two-phase pattern as Node::create: autorelease on success, delete on failure.
template <class Init>
Sprite* makeSprite(Sprite* sprite, Init init) {
  if (init(sprite)) {
    sprite->autorelease();
    return sprite;
  }
  delete sprite;
  return nullptr;
}
}  // namespace

Sprite* Sprite::create() {
  return makeSprite(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
  return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
  return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

bool Sprite::init() {
  return Node::init();
}

bool Sprite::initWithFile(const std::string& filename) {
  // The texture is loaded here only to learn its pixel size, so the frame covers the whole image.
  auto texture = TextureCache::getInstance()->addImage(filename);
  if (!texture) return false;
  return initWithSpriteFrame(SpriteFrame::create(
      filename,
      Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()))));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
  if (filename.empty()) return false;
  // The file is not loaded here, so init succeeds even if it is missing; draw then finds no
  // texture and draws nothing.
  return initWithSpriteFrame(SpriteFrame::create(filename, rect));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (!frame) return false;
  setSpriteFrame(frame);
  return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
  // Fails when no frame is registered under that name.
  return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  // Null or the current frame does nothing, so the current frame is never released here.
  if (!frame || frame == frame_) return;
  frame->retain();
  if (frame_) frame_->release();
  frame_ = frame;
  // The content size follows the frame's original size, replacing any size set earlier.
  setContentSize(frame->getOriginalSize());
  markDirty();
}

void Sprite::setSpriteFrame(const std::string& name) {
  // An unknown name leaves the current frame in place.
  setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

std::string Sprite::getTextureFilename() const {
  return frame_ ? frame_->getTextureFilename() : std::string();
}

void Sprite::setFlippedX(bool flipped) {
  if (flipped == flipX_) return;
  flipX_ = flipped;
  markDirty();
}

void Sprite::setFlippedY(bool flipped) {
  if (flipped == flipY_) return;
  flipY_ = flipped;
  markDirty();
}

void Sprite::draw(const RenderContext& context, const Transform2D& nodeToWindow) {
  if (!frame_ || !context.platform) return;
  auto texture = frame_->getTexture();
  if (!texture) return;
  const Size& size = getContentSize();
  // The content rectangle in window space, plus the flips implied by the transform.
  auto quad = detail::toWindow(nodeToWindow, Rect(0, 0, size.width, size.height));
  // The sprite's own flip is combined by inequality (XOR) with the transform's, so a flipped
  // sprite under a mirroring transform draws unflipped.
  context.platform->drawTexture(*texture, frame_->getRect(), quad.rect,
                                Color4B(getColor(), getOpacity()), quad.flipX != flipX_,
                                quad.flipY != flipY_);
}

}  // namespace engine
