// Registration of the frame table in the engine's sprite-frame cache.
#include "app/sprite_frames.h"

#include <span>

#include "app/frame_table.h"
#include "engine/file_utils.h"
#include "engine/sprite_frame.h"

namespace app {

namespace {

std::string registerFrames(std::span<const stFrameSpec> specs) {
  std::string missing;
  auto* cache = engine::SpriteFrameCache::getInstance();
  for (const stFrameSpec& spec : specs) {
    // Frames load their image when first drawn, so look for the file now.
    if (missing.empty() && !engine::FileUtils::getInstance()->isFileExist(spec.file)) {
      missing = spec.file;
    }
    cache->addSpriteFrame(engine::SpriteFrame::create(
                              spec.file, engine::Rect(spec.x, spec.y, spec.width, spec.height)),
                          spec.name);
  }
  return missing;
}

std::string firstOf(const std::string& a, const std::string& b) {
  return a.empty() ? b : a;
}

}  // namespace

std::string registerCardFrames() {
  return registerFrames(cardFrameTable());
}

std::string registerInterfaceFrames() {
  return registerFrames(interfaceFrameTable());
}

std::string registerTableFrames() {
  return registerFrames(tableFrameTable());
}

std::string registerSpriteFrames() {
  std::string missing = registerCardFrames();
  missing = firstOf(missing, registerInterfaceFrames());
  return firstOf(missing, registerTableFrames());
}

}  // namespace app
