// The sound front: volume and mute here, the device behind a backend.
#include "engine/audio.h"

#include <algorithm>
#include <mutex>

#include "engine/file_utils.h"

namespace engine {
namespace {

struct Registry {
  std::mutex mutex;
  SoundBackendFactory factory;
};

Registry& registry() {
  static Registry* instance = new Registry;
  return *instance;
}

}  // namespace

void registerSoundBackend(SoundBackendFactory factory) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.factory = std::move(factory);
}

Audio* Audio::getInstance() {
  static Audio instance;
  return &instance;
}

void Audio::setVolume(int percent) {
  volume_ = std::clamp(percent, 0, 100);
}

void Audio::setBackend(std::unique_ptr<SoundBackend> backend) {
  backend_ = std::move(backend);
  opened_ = backend_ != nullptr;
}

void Audio::releaseIfQuiet() {
  if (backend_) backend_->releaseIfQuiet();
}

void Audio::playEffect(const std::string& file) {
  if (muted_ || volume_ == 0) return;
  if (!opened_) {
    // Tried once: a machine without sound stays silent from then on.
    opened_ = true;
    SoundBackendFactory factory;
    {
      Registry& r = registry();
      std::lock_guard lock(r.mutex);
      factory = r.factory;
    }
    if (factory) backend_ = factory();
  }
  if (!backend_) return;
  backend_->play(FileUtils::getInstance()->fullPathForFilename(file), volume_);
}

}  // namespace engine
