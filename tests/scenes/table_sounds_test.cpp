// Which sounds each step of the table calls for, engine-free: the table
// state fed by the server's messages, as the table feeds it.
#include "scenes/table_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "protocol/message_decoder.h"
#include "scenes/table_messages.h"

namespace {

using scenes::Sound;

std::vector<Sound> soundsAfter(const char* json, std::optional<int> ownSeat) {
  scenes::TableState table;
  table.setOwnSeat(ownSeat);
  const std::optional<protocol::stMsg> message = protocol::decodeMessage(json);
  EXPECT_TRUE(message.has_value()) << json;
  if (message) scenes::applyMessage(table, *message);
  return scenes::soundsFor(table);
}

TEST(TableSoundsTest, EachStepCallsForItsSounds) {
  struct Case {
    const char* what;
    const char* message;
    std::vector<Sound> sounds;
  };
  const Case cases[] = {
      {"deal", R"({"opt":"start","cards":"1,2,"})", {Sound::kDeal}},
      {"a play, then another's turn",
       R"({"opt":"game","per":"1","cards":"8,","now":"3"})",
       {Sound::kPlay}},
      {"a pass, then the player's turn",
       R"({"opt":"game","per":"1","cards":"","now":"2"})",
       {Sound::kPass, Sound::kTurn}},
      {"a rank bomb in any order",
       R"({"opt":"game","per":"3","cards":"9,8,11,10,","now":"0"})",
       {Sound::kBomb}},
      {"a lead for the player", R"({"opt":"game","now":"2","must":"1"})", {Sound::kTurn}},
      {"the player's own play",
       R"({"opt":"game","per":"2","cards":"0,1,","now":"3"})",
       {Sound::kPlay}},
      {"won",
       R"({"opt":"over","info":[{"result":"0"},{"result":"0"},{"result":"30"},{"result":"0"}]})",
       {Sound::kWin}},
      {"a draw", R"({"opt":"over","info":[{},{},{},{}]})", {Sound::kLose}},
      {"scores", R"({"opt":"score","p0":"5","p1":"0"})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(soundsAfter(c.message, 2), c.sounds);
  }
  EXPECT_STREQ(scenes::soundFile(Sound::kBomb), "sounds/bomb.wav");
}

// The play that brings another seat from more than ten cards to ten or fewer
// is heard once; the player's own hand and a seat going out are not called.
TEST(TableSoundsTest, AnotherSeatDownToItsLastCardsIsCalledOnce) {
  struct Case {
    const char* what;
    int seat;
    const char* cards;
    const char* left;
    bool called;
  };
  const Case cases[] = {
      {"eleven to ten", 1, "8,", "10", true},
      {"thirteen to nine", 3, "8,9,10,11,", "9", true},
      {"twelve to eleven", 1, "8,", "11", false},
      {"ten to nine", 1, "8,", "9", false},
      {"a pass at ten", 1, "", "10", false},
      {"twelve to out", 1, "8,9,10,11,12,13,14,15,16,17,18,19,", "0", false},
      {"the player's own eleven to ten", 2, "8,", "10", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string json = std::string(R"({"opt":"game","per":")") + std::to_string(c.seat) +
                             R"(","cards":")" + c.cards + R"(","surplus":")" + c.left +
                             R"(","now":"0"})";
    const std::vector<Sound> sounds = soundsAfter(json.c_str(), 2);
    const bool called = std::find(sounds.begin(), sounds.end(), Sound::kLastCards) != sounds.end();
    EXPECT_EQ(called, c.called);
  }
  EXPECT_STREQ(scenes::soundFile(Sound::kLastCards), "sounds/lastcards.wav");
}

// A watcher has no turn of its own and no result to win or lose.
TEST(TableSoundsTest, AWatcherHearsThePlaysOnly) {
  EXPECT_EQ(soundsAfter(R"({"opt":"game","per":"1","cards":"","now":"2"})", std::nullopt),
            std::vector<Sound>{Sound::kPass});
  EXPECT_TRUE(
      soundsAfter(R"({"opt":"over","info":[{"result":"1"},{},{},{}]})", std::nullopt).empty());
}

}  // namespace
