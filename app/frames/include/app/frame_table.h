// The frame table: name, image file and rectangle (image pixels, origin at the
// top-left corner) of every sprite frame the scenes draw. Plain data, so that
// start-up, the image generator, tests and benchmarks read the same table.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace app {

struct stFrameSpec {
  std::string name;
  std::string file;
  float x, y, width, height;
};

// The three groups, registered in this order: cards (34 frames), interface
// (11) and table (4).
std::span<const stFrameSpec> cardFrameTable();
std::span<const stFrameSpec> interfaceFrameTable();
std::span<const stFrameSpec> tableFrameTable();

// All 49 frames, the groups in order.
std::span<const stFrameSpec> spriteFrameTable();

// The frame of that name, or null.
const stFrameSpec* findFrameSpec(std::string_view name);

}  // namespace app
