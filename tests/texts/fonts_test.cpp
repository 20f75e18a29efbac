// The fonts shipped beside the program draw every text of every language,
// and each text, drawn as the table draws it, fits the width of its place.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/sdl/sdl_canvas.h"
#include "resources/resource_names.h"
#include "test_support/code_points.h"
#include "texts/catalogue.h"
#include "texts/text_format.h"

namespace {

using test_support::codePoints;

using texts::Language;

// Fonts are looked up beside the test executable, not in the working folder, so the tests find
// them wherever ctest runs them from.
std::string resource(const char* name) {
  return (std::filesystem::path(engine::FileUtils::getExecutableDirectory()) / name).string();
}

// A text as shown, its places holding a name or a number of four figures.
std::string shown(std::string_view words) {
  // Four eights stand for the widest likely name or number, so a text that fits with them fits in
  // play. Places from {2} on stay written as "{2}" and are measured that way.
  return texts::fillPlaces(words, {"8888", "8888"});
}

class FontsTest : public testing::Test {
 protected:
  // An ASSERT failing here ends SetUp early and can leave either font null, which is why TearDown
  // closes only the fonts that opened.
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    latin_ = TTF_OpenFont(resource(resources::kFontFile).c_str(), 16);
    cjk_ = TTF_OpenFontIndex(resource(resources::kCjkFontFile).c_str(), 16, 0);
    ASSERT_NE(latin_, nullptr) << TTF_GetError();
    ASSERT_NE(cjk_, nullptr) << TTF_GetError();
  }
  void TearDown() override {
    if (latin_) TTF_CloseFont(latin_);
    if (cjk_) TTF_CloseFont(cjk_);
  }

  // A glyph counts as present when either font has it, matching drawing with the CJK font as the
  // fallback for the Latin one.
  bool provided(std::uint32_t cp) const {
    return TTF_GlyphIsProvided32(latin_, cp) || TTF_GlyphIsProvided32(cjk_, cp);
  }

  TTF_Font* latin_ = nullptr;
  TTF_Font* cjk_ = nullptr;
};

TEST_F(FontsTest, TheBundledFontsHaveEveryGlyphOfEveryLanguage) {
  for (Language language : texts::kLanguages) {
    SCOPED_TRACE(std::string(texts::languageCode(language)));
    for (const texts::stText& row : texts::catalogue()) {
      const std::string words = shown(texts::textIn(language, row.id));
      for (std::uint32_t cp : codePoints(words)) {
        EXPECT_TRUE(provided(cp)) << "U+" << std::hex << cp << " of " << words;
      }
    }
  }
}

TEST_F(FontsTest, EveryTextFitsItsPlace) {
  // With the CJK font as fallback, Chinese glyphs are drawn and measured as the table draws them,
  // not left out of the width.
  engine::sdl::setBundledFallbackFont(resource(resources::kCjkFontFile));
  for (Language language : texts::kLanguages) {
    SCOPED_TRACE(std::string(texts::languageCode(language)));
    for (const texts::stText& row : texts::catalogue()) {
      // Room 0 marks a text that wraps inside a box or panel, so it has no fixed width to check
      // against.
      if (row.room == 0) continue;
      const std::string words = shown(texts::textIn(language, row.id));
      engine::TextStyle style;
      style.fontFile = resource(resources::kFontFile);
      style.fontSize = static_cast<float>(row.size);
      SDL_Surface* surface = engine::sdl::renderTextSurface(words, style);
      ASSERT_NE(surface, nullptr) << words;
      // The surface's pixel width is the drawn line's width at the row's font size, compared with
      // the room its place has on the 1024 x 768 table.
      EXPECT_LE(surface->w, row.room) << words << " at " << row.size;
      SDL_FreeSurface(surface);
    }
  }
}

}  // namespace
