// Which sounds each table message calls for, engine-free.
#include "scenes/table_sounds.h"

#include <gtest/gtest.h>

namespace {

using desk::Sound;

stMsg game(int per, const std::string& cards, int now) {
  stMsg message;
  message.opt = "game";
  message.per = per;
  message.cards = cards;
  message.now = now;
  return message;
}

TEST(TableSoundsTest, EachMessageCallsForItsSounds) {
  stMsg start;
  start.opt = "start";
  stMsg won;
  won.opt = "over";
  won.info[2].result = 30;
  stMsg drawn;
  drawn.opt = "over";
  stMsg score;
  score.opt = "score";
  struct Case {
    const char* what;
    stMsg message;
    std::vector<Sound> sounds;
  };
  const Case cases[] = {
      {"deal", start, {Sound::kDeal}},
      {"a play, then another's turn", game(1, "8,", 3), {Sound::kPlay}},
      {"a pass, then the player's turn", game(1, "", 2), {Sound::kPass, Sound::kTurn}},
      {"a rank bomb in any order", game(3, "9,8,11,10,", 0), {Sound::kBomb}},
      {"a lead for the player", game(-1, "", 2), {Sound::kTurn}},
      {"the player's own play", game(2, "0,1,", 3), {Sound::kPlay}},
      {"won", won, {Sound::kWin}},
      {"a draw", drawn, {Sound::kLose}},
      {"scores", score, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(desk::soundsFor(c.message, 2), c.sounds) << c.what;
  }
  EXPECT_STREQ(desk::soundFile(Sound::kBomb), "sounds/bomb.wav");
}

}  // namespace
