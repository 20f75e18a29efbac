// Sprite frames and their cache.
#include "engine/sprite_frame.h"

#include "engine/texture_cache.h"

namespace engine {

SpriteFrame::SpriteFrame(std::string filename, const Rect& rect)
    : filename_(std::move(filename)), rect_(rect) {}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
  // There is no init step and the file is not checked; the frame is always created and
  // autoreleased.
  auto* frame = new SpriteFrame(filename, rect);
  frame->autorelease();
  return frame;
}

std::shared_ptr<Texture> SpriteFrame::getTexture() const {
  TextureCache* cache = TextureCache::getInstance();
  // Fetched lazily and cached, and fetched again when the cache's generation changes. A failed
  // lookup is retried on every call, since texture_ stays null.
  if (textureGeneration_ != cache->generation() || !texture_) {
    texture_ = cache->addImage(filename_);
    textureGeneration_ = cache->generation();
  }
  return texture_;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
  // Created on first use and never deleted.
  static SpriteFrameCache* cache = new SpriteFrameCache;
  return cache;
}

SpriteFrameCache::~SpriteFrameCache() {
  removeSpriteFrames();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (!frame) return;
  // Retained before insertion. On a duplicate name, the old frame is released and replaced;
  // re-adding the same frame leaves its count unchanged.
  frame->retain();
  auto [it, inserted] = frames_.try_emplace(name, frame);
  if (!inserted) {
    it->second->release();
    it->second = frame;
  }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto it = frames_.find(name);
  // Not retained for the caller.
  return it == frames_.end() ? nullptr : it->second;
}

bool SpriteFrameCache::isSpriteFrameAvailable(const std::string& name) const {
  return frames_.count(name) != 0;
}

void SpriteFrameCache::removeSpriteFrames() {
  std::map<std::string, SpriteFrame*> frames;
  // Swapped out first, so the cache is already empty while the releases run.
  frames.swap(frames_);
  for (auto& [name, frame] : frames) frame->release();
}

}  // namespace engine
