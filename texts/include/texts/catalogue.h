// Every text the program shows, in each language: one table, one row a text.
// A row also gives the font size and the width the text has on the screen,
// so that a test can measure each language's words against their place.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "texts/language.h"
#include "texts/text_id.h"

namespace texts {

struct stText {
  TextId id;
  // Font size in points, and the widest line the place holds in pixels
  // at 1024 x 768; 0 for a text that wraps inside a box or panel.
  int size;
  int room;
  std::string_view original;
  std::string_view zh;
  std::string_view en;
};

// The whole table, in the order of TextId.
std::span<const stText> catalogue();

// The text of `id` in `language`.
std::string_view textIn(Language language, TextId id);
// The text of `id` in the current language.
std::string_view text(TextId id);
// The text of `id` in the current language with {0}, {1}, ... replaced by `args`.
std::string text(TextId id, std::initializer_list<std::string_view> args);

}  // namespace texts
