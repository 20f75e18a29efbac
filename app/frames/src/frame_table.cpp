// The 49 frames of the card and interface images.
#include "app/frame_table.h"

#include <vector>

namespace app {

namespace {

// Builds the 49 specs in the order the group spans rely on: the 34 card frames (4 suit frames, 26
// rank glyphs, 4 card faces), then the 11 interface frames, then the 4 table frames.
std::vector<stFrameSpec> buildTable() {
  std::vector<stFrameSpec> specs = {
      {"flower2", "poker_flower.png", 0, 0, 44, 42},
      {"flower0", "poker_flower.png", 44, 0, 44, 42},
      {"flower3", "poker_flower.png", 88, 0, 44, 42},
      {"flower1", "poker_flower.png", 132, 0, 44, 42},
  };
  // The red row of rank glyphs lies under the black one.
  for (int i = 0; i < 13; ++i) {
    // Glyphs are 39 pixels square and sit side by side, so glyph i starts at 39·i (glyph 12 at x
    // 468); each rank adds a red and a black frame.
    const float x = 39.0f * static_cast<float>(i);
    specs.push_back({"r_num" + std::to_string(i), "poker_num.png", x, 39, 39, 39});
    specs.push_back({"b_num" + std::to_string(i), "poker_num.png", x, 0, 39, 39});
  }
  const std::vector<stFrameSpec> rest = {
      {"front", "poker_surface.png", 0, 0, 98, 138},
      {"r_joker", "poker_surface.png", 99, 0, 98, 138},
      {"b_joker", "poker_surface.png", 197, 0, 98, 138},
      {"back", "poker_surface.png", 295, 0, 98, 138},
      // interface
      {"login", "login.png", 0, 0, 350, 60},
      {"nick", "nick.png", 0, 0, 350, 60},
      {"pass", "pass.png", 0, 0, 350, 60},
      {"rpass", "rpass.png", 0, 0, 350, 60},
      {"sep", "sep.png", 0, 0, 10, 768},
      {"add_desk_bg", "add_desk_bg.png", 0, 0, 323, 60},
      {"return", "sucai.png", 0, 0, 36, 36},
      {"score", "sucai.png", 0, 37, 201, 36},
      {"nickname", "sucai.png", 0, 74, 201, 36},
      {"win", "sucai.png", 0, 111, 201, 36},
      {"surplus", "sucai.png", 0, 148, 201, 36},
      // table
      {"noputbtn", "poker_play_card.png", 0, 0, 152, 61},
      {"putbtn", "poker_play_card.png", 152, 0, 152, 61},
      {"zhunbei", "zhunbei.png", 0, 0, 70, 35},
      {"beijing", "bj.png", 0, 0, 1024, 768},
  };
  // Appended after the rank rows so that the card group stays the first 34 entries.
  specs.insert(specs.end(), rest.begin(), rest.end());
  return specs;
}

// These counts must match the layout above: the interface group starts at index 34, and the table
// group at 45 and runs to the end.
constexpr std::size_t kCardFrames = 34;
constexpr std::size_t kInterfaceFrames = 11;

const std::vector<stFrameSpec>& table() {
  // Built once, on the first call; every span and pointer handed out points into it and stays
  // valid for the rest of the run.
  static const std::vector<stFrameSpec> specs = buildTable();
  return specs;
}

}  // namespace

std::span<const stFrameSpec> cardFrameTable() {
  return spriteFrameTable().first(kCardFrames);
}

std::span<const stFrameSpec> interfaceFrameTable() {
  return spriteFrameTable().subspan(kCardFrames, kInterfaceFrames);
}

std::span<const stFrameSpec> tableFrameTable() {
  return spriteFrameTable().subspan(kCardFrames + kInterfaceFrames);
}

std::span<const stFrameSpec> spriteFrameTable() {
  return table();
}

const stFrameSpec* findFrameSpec(std::string_view name) {
  for (const stFrameSpec& spec : table()) {
    // A linear scan that returns the first frame with that name.
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

}  // namespace app
