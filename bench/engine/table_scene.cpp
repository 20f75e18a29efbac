// The full-table scene: the same node kinds, sizes and counts as a table in
// the middle of a game, built from the engine's operations only.
#include "table_scene.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "app/frame_table.h"
#include "engine/engine.h"
#include "resources/resource_names.h"

namespace enginebench {
namespace {

constexpr const char* kFont = resources::kFontFile;

// Initialised once per process. The directory is named after the process id, created on the first
// call and not removed here.
std::string standInDir() {
  static std::string dir = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("quartet-engine-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return dir;
}

// The game's image if present, else a stand-in of the given size.
std::string image(const std::string& name, int w, int h, Uint32 argb) {
  // The game's file is used as it stands. Otherwise an image is generated under the same name,
  // written only if it is not already there, so later calls reuse it.
  if (engine::FileUtils::getInstance()->isFileExist(name)) return name;
  std::string path = standInDir() + "/" + name;
  if (!std::filesystem::exists(path)) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, argb);
    // Some structure, so the images are not one flat colour.
    for (int y = 0; y < h; y += 7) {
      SDL_Rect line{0, y, w, 1};
      SDL_FillRect(s, &line, argb ^ 0x00202020);
    }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
  }
  return path;
}

// The stand-in colour of each image the frames cut from.
Uint32 standInColour(const std::string& file) {
  static const std::map<std::string, Uint32> colours = {
      {"poker_flower.png", 0xFFC02020},  {"poker_num.png", 0xFF202020},
      {"poker_surface.png", 0xFFF4F0E6}, {"sucai.png", 0xFF806040},
      {"zhunbei.png", 0xFF40A040},       {"bj.png", 0xFF1E5A32},
  };
  auto it = colours.find(file);
  // Files not in the map share one default colour.
  return it == colours.end() ? 0xFF808080 : it->second;
}

// Every frame of the game's table, from the game's images or from stand-ins
// just large enough for the frames cut from them.
void registerFrames() {
  // First pass: each file's size is the furthest right and bottom edge of any frame cut from it.
  // For example, frames at x 0 width 100 and x 150 width 50 give a width of 200. operator[] starts
  // each entry at 0 by 0.
  std::map<std::string, std::pair<int, int>> sizes;
  for (const app::stFrameSpec& spec : app::spriteFrameTable()) {
    auto& [w, h] = sizes[spec.file];
    w = std::max(w, static_cast<int>(spec.x + spec.width));
    h = std::max(h, static_cast<int>(spec.y + spec.height));
  }
  auto* cache = engine::SpriteFrameCache::getInstance();
  // Second pass: registers every frame under its name. image writes each generated file only once,
  // however many frames share it.
  for (const app::stFrameSpec& spec : app::spriteFrameTable()) {
    const auto [w, h] = sizes[spec.file];
    const std::string file = image(spec.file, w, h, standInColour(spec.file));
    cache->addSpriteFrame(
        engine::SpriteFrame::create(file, engine::Rect(spec.x, spec.y, spec.width, spec.height)),
        spec.name);
  }
}

// Depends on registerFrames having run, because it looks frames up by name in the cache.
engine::Sprite* frameSprite(const std::string& name) {
  engine::Sprite* sprite = engine::Sprite::create();
  sprite->initWithSpriteFrame(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
  return sprite;
}

// A card face as the card sprite composes it: surface, rank and pip.
engine::Sprite* card(int code) {
  // Example: code 29 gives rank 7 and suit 1, so "b_num7" and "flower1". Suits 0 and 1 take b_num,
  // suits 2 and 3 take r_num.
  int rank = code / 4;
  int suit = code % 4;
  engine::Sprite* face = frameSprite("front");
  // The rank and pip are placed down from the face's top edge, so they follow the face's height.
  float h = face->getContentSize().height;
  engine::Sprite* number =
      frameSprite(std::string(suit < 2 ? "b_num" : "r_num") + std::to_string(rank));
  number->setScale(0.4f);
  number->setPosition(12, h - 20);
  face->addChild(number);
  engine::Sprite* pip = frameSprite("flower" + std::to_string(suit));
  pip->setScale(0.4f);
  pip->setPosition(12, h - 45);
  face->addChild(pip);
  return face;
}

// One generated 152 by 61 image per state. The pressed image also fills the third state.
engine::ui::Button* button(const std::string& name, float x, float y) {
  std::string normal = image(name + ".png", 152, 61, 0xFFD08020);
  std::string pressed = image(name + "_press.png", 152, 61, 0xFF905010);
  auto* b = engine::ui::Button::create(normal, pressed, pressed);
  b->setPosition(x, y);
  return b;
}

engine::Label* label(const std::string& text, float size, float x, float y, engine::Color3B color) {
  auto* l = engine::Label::createWithTTF(text, kFont, size, engine::Size::ZERO,
                                         engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  l->setPosition(x, y);
  l->setColor(color);
  return l;
}

}  // namespace

engine::Scene* buildTableScene() {
  // Must come first: every frameSprite call below looks up frames it registers. Each call
  // registers them again.
  registerFrames();
  const float W = 1024;
  const float H = 768;
  engine::Scene* scene = engine::Scene::create();
  engine::Layer* layer = engine::Layer::create();
  scene->addChild(layer);

  auto* background = frameSprite("beijing");
  background->setPosition(W / 2, H / 2);
  layer->addChild(background, -1);
  layer->addChild(button("return", W - 18, H - 18));
  layer->addChild(button("put", W / 2 - 100, 170), 2);
  layer->addChild(button("noput", W / 2 + 100, 170), 2);
  layer->addChild(button("ready", W / 2, 170), 2);
  auto* score = frameSprite("score");
  score->setPosition(100.5f, 750);
  layer->addChild(score);
  layer->addChild(label("0", 20, W / 2, H / 2, engine::Color3B::WHITE));
  layer->addChild(label("120", 25, 80, 750, engine::Color3B::BLACK));
  layer->addChild(label("85", 25, 170, 750, engine::Color3B::BLACK));
  layer->addChild(label("35", 40, W / 2, H / 2 + 30, engine::Color3B::WHITE));

  // Four seats: name, count, countdown, ready marker, "over", "pass".
  const float seatX[4] = {W / 2 - 35, W - 135, W / 2 - 35, 70};
  const float seatY[4] = {18, 636, 750, 636};
  const char* names[4] = {"player", "张三", "bob", "李四"};
  std::string digits = image("num.png", 140, 21, 0xFFF0D040);
  for (int s = 0; s < 4; ++s) {
    // The first seat's name sits at z-order 30, the others at 3. The background is at -1, the hand
    // at 1 and the action buttons at 2.
    layer->addChild(label(names[s], 15, seatX[s], seatY[s], engine::Color3B::RED), s ? 3 : 30);
    layer->addChild(label("27", 15, seatX[s], seatY[s] - 15, engine::Color3B::WHITE));
    // A 140-pixel-wide image in 14 by 21 cells starting at '0' holds ten glyphs.
    auto* clock = engine::LabelAtlas::create("30", digits, 14, 21, '0');
    clock->setPosition(W / 2 + 140, seatY[s] - 20);
    layer->addChild(clock);
    auto* ready = frameSprite("zhunbei");
    ready->setPosition(W / 2, H / 2 - 200);
    layer->addChild(ready);
    layer->addChild(label("over", 15, W / 2, H / 2 - 200, engine::Color3B::RED));
    layer->addChild(label("pass", 15, W / 2 + 350, H / 2, engine::Color3B::RED));
    // The seat's last play: six cards.
    for (int k = 0; k < 6; ++k) {
      // Example: seat 1, card 2 gives code (13 + 10) % 52 = 23.
      auto* played = card((s * 13 + k * 5) % 52);
      // x is 410 + 18k, moved 100 left on odd seats. y rises by 110 per seat.
      played->setPosition(static_cast<float>(312 - 100 * (s % 2) + 98 + 18 * k),
                          static_cast<float>(250 + 110 * s));
      layer->addChild(played);
    }
  }
  // The hand: 27 cards laid out as the table does.
  for (int k = 0; k < 27; ++k) {
    // 7 and 52 share no factor, so the 27 codes are all different.
    auto* c = card((k * 7) % 52);
    // x runs from 302.5 for k 0 to 770.5 for k 26. Every fifth card, k % 5 == 0, sits raised at
    // 70.
    c->setPosition(W / 2 - 9 * 26 + 18.0f * static_cast<float>(k) + 98 / 4.0f,
                   k % 5 == 0 ? 70.0f : 45.0f);
    layer->addChild(c, 1);
  }
  return scene;
}

// Counts the root and every descendant recursively, so a node without children counts 1. Recursion
// depth equals tree depth.
int countNodes(const engine::Node* root) {
  int n = 1;
  for (const engine::Node* child : root->getChildren()) n += countNodes(child);
  return n;
}

}  // namespace enginebench
