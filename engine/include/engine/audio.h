// Short sounds by file name, at a volume, with a mute. Where there is no
// audio device (or no backend is linked) everything stays silent, without a
// word to the player.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class SoundBackend {
 public:
  virtual ~SoundBackend() = default;
  // `path` is a full path; `volume` 0..100. False when nothing could be played.
  virtual bool play(const std::string& path, int volume) = 0;
  // Lets the device go while nothing sounds: an open device wakes its
  // thread many times a second even in silence. The next sound reopens it.
  // True when no device is held afterwards.
  virtual bool releaseIfQuiet() { return true; }
};

// Backends register how they open the sound device; linking engine_sdl
// registers SDL_mixer's.
using SoundBackendFactory = std::function<std::unique_ptr<SoundBackend>()>;
void registerSoundBackend(SoundBackendFactory factory);

class Audio {
 public:
  static Audio* getInstance();

  // Seconds with no new sound after which the device is let go.
  static constexpr double kQuietRelease = 5;
  static constexpr int kDefaultVolume = 80;

  // `file` is found like every resource; the device opens at the first sound
  // and closes again once kQuietRelease seconds pass without one.
  void playEffect(const std::string& file);
  void setVolume(int percent);
  int volume() const { return volume_; }
  void setMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }
  // Closes the device now if no sound plays.
  void releaseIfQuiet();

  // Replaces the backend (null: the registered one, opened at the next sound).
  void setBackend(std::unique_ptr<SoundBackend> backend);

 private:
  // While a device may be held, a timer on the main loop lets it go after
  // the quiet time.
  void watchQuiet();

  std::unique_ptr<SoundBackend> backend_;
  bool opened_ = false;
  double lastSound_ = 0;
  int volume_ = kDefaultVolume;
  bool muted_ = false;
};

}  // namespace engine
