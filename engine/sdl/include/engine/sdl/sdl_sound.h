// Sounds through SDL_mixer: the device opened once, each file loaded once.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>

#include "engine/audio.h"

namespace engine::sdl {

class SdlSound : public SoundBackend {
 public:
  // Null when no audio device can be opened.
  static std::unique_ptr<SdlSound> open();
  ~SdlSound() override;
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  bool play(const std::string& path, int volume) override;
  bool releaseIfQuiet() override;
  // Sounds the mixer has started, and those still sounding.
  unsigned long started() const { return started_; }
  int sounding() const { return deviceOpen_ ? Mix_Playing(-1) : 0; }
  bool deviceOpen() const { return deviceOpen_; }

 private:
  SdlSound() = default;
  static bool openDevice();
  struct FreeChunk {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
  };
  std::map<std::string, std::unique_ptr<Mix_Chunk, FreeChunk>> chunks_;
  unsigned long started_ = 0;
  bool deviceOpen_ = false;
};

// Makes SdlSound the engine's sound backend; the window backend does this.
void registerSdlSound();

}  // namespace engine::sdl
