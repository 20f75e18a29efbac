// The frame atlas: every name, its image and rectangle, and rectangles that
// stay inside the images the build draws.
#include "app/sprite_frames.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/headless.h"
#include "engine/sprite_frame.h"

namespace {

// The tests assert the result is not null before dereferencing it, for names that were never
// registered.
engine::SpriteFrame* frame(const std::string& name) {
  return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

// GroupsRegisterOnlyTheirOwnFrames counts from zero, so each test relies on a fresh HeadlessApp
// with an empty frame cache.
class SpriteFramesTest : public testing::Test {
 protected:
  engine::HeadlessApp app;
};

TEST_F(SpriteFramesTest, RegistersAllFortyNineNamesWithTheirImages) {
  // An empty string is the success value checked here.
  ASSERT_EQ(app::registerSpriteFrames(), "");
  std::map<std::string, std::string> expected;
  for (int i = 0; i < 4; ++i) expected["flower" + std::to_string(i)] = "poker_flower.png";
  for (int i = 0; i <= 12; ++i) {
    expected["r_num" + std::to_string(i)] = "poker_num.png";
    expected["b_num" + std::to_string(i)] = "poker_num.png";
  }
  for (const char* name : {"front", "r_joker", "b_joker", "back"}) {
    expected[name] = "poker_surface.png";
  }
  for (const char* name : {"login", "nick", "pass", "rpass", "sep", "add_desk_bg"}) {
    expected[name] = std::string(name) + ".png";
  }
  for (const char* name : {"return", "score", "nickname", "win", "surplus"}) {
    expected[name] = "sucai.png";
  }
  expected["noputbtn"] = expected["putbtn"] = "poker_play_card.png";
  expected["zhunbei"] = "zhunbei.png";
  expected["beijing"] = "bj.png";
  // 4 flowers, 26 numbers, 4 card faces, 6 images named after themselves, 5 sucai frames, 2 play
  // buttons, zhunbei and beijing: 4+26+4+6+5+2+1+1 = 49.
  ASSERT_EQ(expected.size(), 49u);

  // A cache size equal to the map's 49 means nothing beyond the expected names was registered.
  EXPECT_EQ(engine::SpriteFrameCache::getInstance()->size(), 49u);
  for (const auto& [name, file] : expected) {
    SCOPED_TRACE(name);
    ASSERT_NE(frame(name), nullptr);
    EXPECT_EQ(frame(name)->getTextureFilename(), file);
  }
}

TEST_F(SpriteFramesTest, Rectangles) {
  ASSERT_EQ(app::registerSpriteFrames(), "");
  struct Case {
    const char* name;
    engine::Rect rect;
  };
  // Flowers sit 44 px apart in the order 2, 0, 3, 1; numbers are 39 px cells, black on row y=0 and
  // red on row y=39, so r_num12 starts at 12×39 = 468; sucai frames step down 37 px: 0, 37, 74,
  // 111, 148.
  const Case cases[] = {
      {"flower2", {0, 0, 44, 42}},    {"flower0", {44, 0, 44, 42}},
      {"flower3", {88, 0, 44, 42}},   {"flower1", {132, 0, 44, 42}},
      {"r_num12", {468, 39, 39, 39}}, {"b_num0", {0, 0, 39, 39}},
      {"r_num0", {0, 39, 39, 39}},    {"b_num7", {273, 0, 39, 39}},
      {"front", {0, 0, 98, 138}},     {"r_joker", {99, 0, 98, 138}},
      {"b_joker", {197, 0, 98, 138}}, {"back", {295, 0, 98, 138}},
      {"sep", {0, 0, 10, 768}},       {"add_desk_bg", {0, 0, 323, 60}},
      {"return", {0, 0, 36, 36}},     {"score", {0, 37, 201, 36}},
      {"nickname", {0, 74, 201, 36}}, {"win", {0, 111, 201, 36}},
      {"surplus", {0, 148, 201, 36}}, {"noputbtn", {0, 0, 152, 61}},
      {"putbtn", {152, 0, 152, 61}},  {"zhunbei", {0, 0, 70, 35}},
      {"beijing", {0, 0, 1024, 768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(frame(c.name), nullptr);
    EXPECT_EQ(frame(c.name)->getRect(), c.rect);
  }
}

// A rectangle reaching past its image would draw a clipped or empty frame.
TEST_F(SpriteFramesTest, EveryRectangleLiesInsideItsImage) {
  ASSERT_EQ(app::registerSpriteFrames(), "");
  const char* names[] = {"flower1", "r_num12", "b_num12", "back",   "login",
                         "nick",    "pass",    "rpass",   "sep",    "add_desk_bg",
                         "surplus", "putbtn",  "zhunbei", "beijing"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    engine::SpriteFrame* f = frame(name);
    ASSERT_NE(f, nullptr);
    const std::shared_ptr<engine::Texture> texture = f->getTexture();
    ASSERT_NE(texture, nullptr);
    // getMaxX is x plus width, e.g. r_num12 reaches 468+39 = 507, compared against the loaded
    // texture, so the image files must be present.
    EXPECT_LE(f->getRect().getMaxX(), static_cast<float>(texture->width()));
    EXPECT_LE(f->getRect().getMaxY(), static_cast<float>(texture->height()));
  }
}

TEST_F(SpriteFramesTest, GroupsRegisterOnlyTheirOwnFrames) {
  ASSERT_EQ(app::registerCardFrames(), "");
  // 34 matches 4 flowers, 26 numbers and 4 card faces; each later group adds to the count, showing
  // earlier frames are kept, until the full 49 is reached.
  EXPECT_EQ(engine::SpriteFrameCache::getInstance()->size(), 34u);
  ASSERT_EQ(app::registerInterfaceFrames(), "");
  EXPECT_EQ(engine::SpriteFrameCache::getInstance()->size(), 45u);
  ASSERT_EQ(app::registerTableFrames(), "");
  EXPECT_EQ(engine::SpriteFrameCache::getInstance()->size(), 49u);
  EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFrameAvailable("beijing"));
}

}  // namespace
