// SDL_mixer behind the engine's sound front.
#include "engine/sdl/sdl_sound.h"

#include <SDL.h>

namespace engine::sdl {

bool SdlSound::openDevice() {
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return false;
  Mix_AllocateChannels(8);
  return true;
}

std::unique_ptr<SdlSound> SdlSound::open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  if (!openDevice()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  auto sound = std::unique_ptr<SdlSound>(new SdlSound());
  sound->deviceOpen_ = true;
  return sound;
}

SdlSound::~SdlSound() {
  if (deviceOpen_) Mix_HaltChannel(-1);
  // Chunks go before the device closes for the last time.
  chunks_.clear();
  if (deviceOpen_) Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSound::releaseIfQuiet() {
  if (!deviceOpen_) return true;
  if (Mix_Playing(-1) > 0) return false;
  Mix_CloseAudio();
  deviceOpen_ = false;
  return true;
}

bool SdlSound::play(const std::string& path, int volume) {
  // The chunks keep the format they were loaded in, which the device opens
  // with again.
  if (!deviceOpen_) {
    if (!openDevice()) return false;
    deviceOpen_ = true;
  }
  auto it = chunks_.find(path);
  if (it == chunks_.end()) {
    // A file that can not be read is remembered as such, and stays silent.
    it = chunks_.emplace(path, std::unique_ptr<Mix_Chunk, FreeChunk>(Mix_LoadWAV(path.c_str())))
             .first;
  }
  Mix_Chunk* chunk = it->second.get();
  if (chunk == nullptr) return false;
  Mix_VolumeChunk(chunk, volume * MIX_MAX_VOLUME / 100);
  if (Mix_PlayChannel(-1, chunk, 0) == -1) return false;
  ++started_;
  return true;
}

void registerSdlSound() {
  registerSoundBackend([]() -> std::unique_ptr<SoundBackend> { return SdlSound::open(); });
}

}  // namespace engine::sdl
