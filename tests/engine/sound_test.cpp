// The sounds through SDL_mixer on SDL's dummy audio driver: every sound the
// project synthesises loads and reaches the mixer, volume and mute hold it
// back, a file that is missing stays silent, and the device goes when quiet.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "engine/audio.h"
#include "engine/headless.h"
#include "engine/sdl/sdl_sound.h"

namespace {

const char* const kSounds[] = {"sounds/play.wav", "sounds/pass.wav", "sounds/bomb.wav",
                               "sounds/deal.wav", "sounds/turn.wav", "sounds/win.wav",
                               "sounds/lose.wav"};

class SoundTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_STREQ(SDL_getenv("SDL_AUDIODRIVER"), "dummy");
    auto opened = engine::sdl::SdlSound::open();
    ASSERT_NE(opened, nullptr) << SDL_GetError();
    sound = opened.get();
    audio->setBackend(std::move(opened));
    audio->setMuted(false);
    audio->setVolume(80);
  }
  void TearDown() override { audio->setBackend(nullptr); }

  engine::Audio* audio = engine::Audio::getInstance();
  engine::sdl::SdlSound* sound = nullptr;
};

TEST_F(SoundTest, EverySoundReachesTheMixer) {
  for (const char* file : kSounds) {
    SCOPED_TRACE(file);
    const unsigned long before = sound->started();
    audio->playEffect(file);
    EXPECT_EQ(sound->started(), before + 1);
  }
  EXPECT_GT(sound->sounding(), 0);
  EXPECT_FALSE(sound->play("sounds/none.wav", 80));

  // The device stays while a sound plays, goes once all are done, and comes
  // back for the next one.
  audio->releaseIfQuiet();
  EXPECT_TRUE(sound->deviceOpen());
  for (int i = 0; i < 300 && sound->sounding() > 0; ++i) SDL_Delay(10);
  audio->releaseIfQuiet();
  EXPECT_FALSE(sound->deviceOpen());
  audio->playEffect(kSounds[0]);
  EXPECT_TRUE(sound->deviceOpen());
  EXPECT_GT(sound->sounding(), 0);
}

// The main loop lets the device go once no sound has started for the quiet
// time, whoever plays: nothing has to ask for it.
TEST_F(SoundTest, TheDeviceGoesAfterAQuietWhile) {
  engine::HeadlessApp app;
  audio->playEffect(kSounds[0]);
  ASSERT_TRUE(sound->deviceOpen());
  for (int i = 0; i < 300 && sound->sounding() > 0; ++i) SDL_Delay(10);
  app.advance(engine::Audio::kQuietRelease - 1.5);
  EXPECT_TRUE(sound->deviceOpen());
  audio->playEffect(kSounds[1]);  // a new sound starts the quiet time again
  for (int i = 0; i < 300 && sound->sounding() > 0; ++i) SDL_Delay(10);
  app.advance(engine::Audio::kQuietRelease - 1.5);
  EXPECT_TRUE(sound->deviceOpen());
  app.advance(2.5);
  EXPECT_FALSE(sound->deviceOpen());
}

TEST_F(SoundTest, MuteAndNoVolumeKeepItSilent) {
  audio->setMuted(true);
  audio->playEffect(kSounds[0]);
  EXPECT_EQ(sound->started(), 0u);
  audio->setMuted(false);
  audio->setVolume(-5);
  EXPECT_EQ(audio->volume(), 0);
  audio->playEffect(kSounds[0]);
  EXPECT_EQ(sound->started(), 0u);
  audio->setVolume(250);
  EXPECT_EQ(audio->volume(), 100);
  audio->playEffect(kSounds[0]);
  EXPECT_EQ(sound->started(), 1u);
}

TEST(NoSoundDeviceTest, TheTableStaysSilentWithoutAWord) {
  const std::string driver = SDL_getenv("SDL_AUDIODRIVER");
  SDL_setenv("SDL_AUDIODRIVER", "no-such-device", 1);
  EXPECT_EQ(engine::sdl::SdlSound::open(), nullptr);
  // Through the front, as the table plays: nothing, and nothing to show.
  engine::sdl::registerSdlSound();
  engine::Audio* audio = engine::Audio::getInstance();
  audio->setBackend(nullptr);
  audio->playEffect(kSounds[0]);
  audio->playEffect(kSounds[1]);
  audio->releaseIfQuiet();
  SDL_setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
}

}  // namespace
