// The catalogue: one row a text, every text in every language, the same
// numbered places in each, and each language in its own script.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_support/code_points.h"
#include "texts/catalogue.h"
#include "texts/text_format.h"

namespace {

using test_support::codePoints;
using test_support::isChinese;

using texts::Language;
using texts::TextId;

// Only the ASCII letters a to z and A to Z count, so accented Latin letters, digits and full-width
// Latin forms never start or extend a run.
bool isLatinLetter(std::uint32_t cp) {
  return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
}

// Names written alike in every language.
constexpr std::string_view kNames[] = {"OpenGL"};

// A word of two or more Latin letters: English in a Chinese text (a key's
// single letter, as in "提示 H", and a name are not).
bool hasLatinWord(std::string_view text) {
  // A copy is needed because the names are cut out of it in place. Removing them first lets a
  // Chinese row such as kRendererGl's "OpenGL" pass: it becomes empty, and no run of letters is
  // left.
  std::string rest(text);
  for (std::string_view name : kNames) {
    // Each search starts again from the front after an erase, so every occurrence goes. The
    // characters on either side of a removed name close up and are then counted as neighbours.
    for (std::size_t at = rest.find(name); at != std::string::npos; at = rest.find(name))
      rest.erase(at, name.size());
  }
  // `run` is the length of the current stretch of consecutive Latin letters, and any other code
  // point, a space included, sets it back to 0. "提示 H" only ever reaches 1, so it is allowed,
  // while "Hint" reaches 2 at the 'i' and returns true at once.
  int run = 0;
  for (std::uint32_t cp : codePoints(rest)) {
    run = isLatinLetter(cp) ? run + 1 : 0;
    if (run >= 2) return true;
  }
  return false;
}

// textIn finds a row by using the id as an index, so row i must carry id i. The static_assert in
// catalogue.cpp checks only the count, and this test checks the order.
TEST(CatalogueTest, EveryTextHasOneRowInTheOrderOfItsName) {
  const auto rows = texts::catalogue();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(TextId::kCount));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(rows[i].id), i) << "row " << i << ": " << rows[i].original;
  }
}

// The place count of the original text is the reference. A language with fewer or more places
// would get the same arguments as the others and show a "{n}" as written or drop a value. Every
// row must also have a positive font size.
TEST(CatalogueTest, EveryTextIsInEveryLanguageWithTheSamePlaces) {
  for (const texts::stText& row : texts::catalogue()) {
    SCOPED_TRACE(std::string(row.original));
    const int places = texts::placeCount(row.original);
    for (Language language : texts::kLanguages) {
      const std::string_view words = texts::textIn(language, row.id);
      EXPECT_FALSE(words.empty()) << "language " << texts::languageCode(language);
      EXPECT_EQ(texts::placeCount(words), places) << words;
    }
    EXPECT_GT(row.size, 0);
  }
}

// English rows may hold no Chinese code point, and Chinese rows may hold no Latin word as
// hasLatinWord defines it. The original column is a mix of both scripts, so it is not checked.
TEST(CatalogueTest, EachLanguageIsWrittenInItsOwnScript) {
  for (const texts::stText& row : texts::catalogue()) {
    SCOPED_TRACE(std::string(row.original));
    for (std::uint32_t cp : codePoints(row.en)) {
      EXPECT_FALSE(isChinese(cp)) << "Chinese in English: " << row.en;
    }
    EXPECT_FALSE(hasLatinWord(row.zh)) << "English in Chinese: " << row.zh;
  }
}

// setLanguage changes state shared by every later call to text, so each case sets the language
// before it reads. kSeatPassed shows the difference: "pass" in the original and in English, "不出"
// in Chinese. The test ends with the original language set.
TEST(CatalogueTest, TheChosenLanguageGivesItsWords) {
  struct Case {
    Language language;
    std::string_view pass;
  };
  const Case cases[] = {
      {Language::kOriginal, "pass"}, {Language::kZh, "不出"}, {Language::kEn, "pass"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(texts::languageCode(c.language)));
    texts::setLanguage(c.language);
    EXPECT_EQ(texts::text(TextId::kSeatPassed), c.pass);
  }
  texts::setLanguage(Language::kZh);
  EXPECT_EQ(texts::text(TextId::kTakesPoints, {"bot1", "70"}), "bot1 得 70 分");
  texts::setLanguage(Language::kOriginal);
  EXPECT_EQ(texts::text(TextId::kTakesPoints, {"bot1", "70"}), "bot1 takes 70 points");
}

// Parsing matches exactly. It ignores no case ("EN") and trims nothing ("zh "), and only "" and
// "default" give the original. Every named value must come back from languageCode unchanged. The
// "" case is skipped there because the original's code is "default".
TEST(CatalogueTest, ConfigurationValuesNameTheLanguages) {
  struct Case {
    std::string_view value;
    std::optional<Language> language;
  };
  const Case cases[] = {{"", Language::kOriginal}, {"default", Language::kOriginal},
                        {"zh", Language::kZh},     {"en", Language::kEn},
                        {"EN", std::nullopt},      {"fr", std::nullopt},
                        {"zh ", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value));
    EXPECT_EQ(texts::parseLanguage(c.value), c.language);
    if (c.language && !c.value.empty()) {
      EXPECT_EQ(texts::languageCode(*c.language), c.value);
    }
  }
}

// These cases cover places filled out of order, arguments beyond the places ignored, a place with
// no argument kept as "{1}", malformed braces left as written, and a repeated place filled each
// time but counted once.
TEST(CatalogueTest, PlacesAreFilledInTheirOrderAndOthersKeptAsWritten) {
  struct Case {
    std::string_view pattern;
    std::initializer_list<std::string_view> args;
    std::string_view filled;
    int places;
  };
  const Case cases[] = {
      {"{0} takes {1} points", {"a", "70"}, "a takes 70 points", 2},
      {"{1} before {0}", {"x", "y"}, "y before x", 2},
      {"no places", {"x"}, "no places", 0},
      {"{0} and {1}", {"only"}, "only and {1}", 2},
      {"{x} {0", {"a"}, "{x} {0", 0},
      {"{0}{0}", {"ab"}, "abab", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern));
    EXPECT_EQ(texts::fillPlaces(c.pattern, c.args), c.filled);
    EXPECT_EQ(texts::placeCount(c.pattern), c.places);
  }
}

}  // namespace
