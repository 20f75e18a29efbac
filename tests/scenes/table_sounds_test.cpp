// Which sounds each table message calls for, engine-free.
#include "scenes/table_sounds.h"

#include <gtest/gtest.h>

namespace {

using scenes::Sound;

protocol::stMsg game(int per, const std::string& cards, int now) {
  protocol::stMsg message;
  message.opt = "game";
  message.per = per;
  message.cards = cards;
  message.now = now;
  return message;
}

TEST(TableSoundsTest, EachMessageCallsForItsSounds) {
  protocol::stMsg start;
  start.opt = "start";
  protocol::stMsg won;
  won.opt = "over";
  won.info[2].result = 30;
  protocol::stMsg drawn;
  drawn.opt = "over";
  protocol::stMsg score;
  score.opt = "score";
  struct Case {
    const char* what;
    protocol::stMsg message;
    std::vector<scenes::Sound> sounds;
  };
  const Case cases[] = {
      {"deal", start, {scenes::Sound::kDeal}},
      {"a play, then another's turn", game(1, "8,", 3), {scenes::Sound::kPlay}},
      {"a pass, then the player's turn",
       game(1, "", 2),
       {scenes::Sound::kPass, scenes::Sound::kTurn}},
      {"a rank bomb in any order", game(3, "9,8,11,10,", 0), {scenes::Sound::kBomb}},
      {"a lead for the player", game(-1, "", 2), {scenes::Sound::kTurn}},
      {"the player's own play", game(2, "0,1,", 3), {scenes::Sound::kPlay}},
      {"won", won, {scenes::Sound::kWin}},
      {"a draw", drawn, {scenes::Sound::kLose}},
      {"scores", score, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scenes::soundsFor(c.message, 2), c.sounds) << c.what;
  }
  EXPECT_STREQ(scenes::soundFile(scenes::Sound::kBomb), "sounds/bomb.wav");
}

}  // namespace
