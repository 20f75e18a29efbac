// The sound front: volume and mute here, the device behind a backend.
#include "engine/audio.h"

#include <algorithm>
#include <mutex>

#include "engine/director.h"
#include "engine/file_utils.h"

namespace engine {
namespace {

// Keeps the volume and mute state and plays effects through a sound backend. The backend is made
// from a registered factory when the first audible effect plays. Each effect stamps its time and
// starts a one-second timer that asks the backend to release itself once kQuietRelease has passed
// without a sound.
constexpr const char* kQuietTimer = "audio.quiet";

// The mutex guards the factory between registration and playEffect's copy of it.
struct Registry {
  std::mutex mutex;
  SoundBackendFactory factory;
};

Registry& registry() {
  // Allocated on first use and never freed, so it exists whenever any static initialiser registers
  // a backend.
  static Registry* instance = new Registry;
  return *instance;
}

}  // namespace

void registerSoundBackend(SoundBackendFactory factory) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // A later registration replaces the earlier factory.
  r.factory = std::move(factory);
}

Audio* Audio::getInstance() {
  static Audio instance;
  return &instance;
}

void Audio::setVolume(int percent) {
  // For example, 150 becomes 100 and -5 becomes 0.
  volume_ = std::clamp(percent, 0, 100);
}

void Audio::setBackend(std::unique_ptr<SoundBackend> backend) {
  backend_ = std::move(backend);
  // A null backend leaves opened_ false, so the next audible effect tries the factory again.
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
    // The factory is called after the lock is released.
    if (factory) backend_ = factory();
  }
  if (!backend_) return;
  backend_->play(FileUtils::getInstance()->fullPathForFilename(file), volume_);
  watchQuiet();
}

void Audio::watchQuiet() {
  Director* director = Director::getInstance();
  lastSound_ = director->currentTime();
  Scheduler* scheduler = director->getScheduler();
  if (scheduler->isScheduled(kQuietTimer, this)) return;
  scheduler->schedule(
      [this, director, scheduler](float) {
        if (director->currentTime() - lastSound_ < kQuietRelease) return;
        // The timer ends once the backend is gone or reports that it released itself; until then
        // it checks again every second.
        if (!backend_ || backend_->releaseIfQuiet()) scheduler->unschedule(kQuietTimer, this);
      },
      this, 1.0f, false, kQuietTimer);
}

}  // namespace engine
