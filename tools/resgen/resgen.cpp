// Draws every image the client loads by name: the card sheets, interface plates,
// buttons, the countdown digit map and the felt, into one output folder.
// Sheets are just large enough for the frames of the frame table cut from
// them, and each frame is drawn where the table places it.
// Usage: quartet_resgen <output folder>
//        quartet_resgen --icon <size> <file.png>
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/frame_table.h"
#include "icon.h"
#include "resources/resource_names.h"
#include "texts/catalogue.h"

namespace {

// [SECTION] Basics: colours, paths, fonts, text

struct stRgb {
  double r, g, b;
};

// A positive f blends toward white by that fraction, a negative one scales toward black: kRed's
// red 0.80 becomes 0.85 at f 0.25 and 0.48 at f -0.4. The clamp keeps each channel in 0 to 1 for f
// beyond plus or minus 1.
stRgb shade(stRgb c, double f) {
  auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
  if (f >= 0)
    return {clamp(c.r + (1 - c.r) * f), clamp(c.g + (1 - c.g) * f), clamp(c.b + (1 - c.b) * f)};
  return {clamp(c.r * (1 + f)), clamp(c.g * (1 + f)), clamp(c.b * (1 + f))};
}

void setRgb(cairo_t* cr, stRgb c, double a = 1.0) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

constexpr stRgb kRed{0.80, 0.07, 0.10};
constexpr stRgb kBlack{0.07, 0.07, 0.09};
constexpr stRgb kGold{0.96, 0.78, 0.30};

// The radius is cut to half the shorter side, so an oversized radius makes round ends instead of
// crossing arcs.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A font face matched through fontconfig, so the build uses whatever the
// installed Liberation and WenQuanYi packages provide.
class CFontFace {
 public:
  // Parses a fontconfig name such as "Liberation Sans:bold" and applies the config and default
  // substitutions before matching. When nothing matches it falls back to cairo's bold sans-serif
  // toy face, so face_ is set on both paths.
  explicit CFontFace(const char* pattern) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (match != nullptr) {
      face_ = cairo_ft_font_face_create_for_pattern(match);
      FcPatternDestroy(match);
    } else {
      std::fprintf(stderr, "resgen: no font for '%s', using cairo's default\n", pattern);
      face_ =
          cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    }
  }
  ~CFontFace() { cairo_font_face_destroy(face_); }
  // Not copyable: the destructor releases face_, and two owners would release it twice.
  CFontFace(const CFontFace&) = delete;
  CFontFace& operator=(const CFontFace&) = delete;
  cairo_font_face_t* get() const { return face_; }

 private:
  cairo_font_face_t* face_ = nullptr;
};

// Built once in main and passed by reference: rank for card ranks, sans for the joker letters and
// digit map, cjk for every caption in any language.
struct stFonts {
  CFontFace rank{"Liberation Serif:bold"};
  CFontFace sans{"Liberation Sans:bold"};
  CFontFace cjk{"WenQuanYi Micro Hei"};
};

// The words drawn into images in one language. Latin words are sized by a
// sizer's ink, so that every caption of a language stands at one height; the
// Chinese captions keep their own ink, as they always were.
struct stWords {
  // kOriginal, the default, gives the base folder's wording.
  texts::Language language = texts::Language::kOriginal;
  std::string operator()(texts::TextId id) const {
    return std::string(texts::textIn(language, id));
  }
  // English captions are sized by the ink of "Hg", which reaches from a capital's top to a
  // descender's foot, giving every English caption one scale. Other languages get an empty sizer,
  // and each caption sizes by its own ink.
  std::string_view sizer() const { return language == texts::Language::kEn ? "Hg" : ""; }
};

// Adds the path of `text` with its ink box centred on (cx, cy), at most
// maxWidth wide and inkHeight tall (narrowed, never stretched, to fit). With a
// sizer, the sizer's ink is inkHeight tall instead, so that words of Latin
// letters, with and without descenders, stand at one size.
void textPath(cairo_t* cr, cairo_font_face_t* face, const std::string& text, double cx, double cy,
              double inkHeight, double maxWidth, std::string_view sizer = {}) {
  cairo_save(cr);
  cairo_set_font_face(cr, face);
  // Measured at size 100 and scaled afterwards, so the scale factors below come straight from the
  // ink box.
  cairo_set_font_size(cr, 100);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  // Text with no ink, such as an empty or all-space string, adds nothing to the path.
  if (ext.height <= 0 || ext.width <= 0) {
    cairo_restore(cr);
    return;
  }
  double sizerHeight = ext.height;
  if (!sizer.empty()) {
    cairo_text_extents_t sized;
    cairo_text_extents(cr, std::string(sizer).c_str(), &sized);
    if (sized.height > 0) sizerHeight = sized.height;
  }
  // s fits the height and sx narrows the width only when needed: ink 60 tall and 120 wide, with
  // inkHeight 31 and maxWidth 35, gives s about 0.52 but sx about 0.29.
  double s = inkHeight / sizerHeight;
  double sx = std::min(s, maxWidth / ext.width);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, sx, s);
  // Offsets by the ink box's own centre, so the glyphs' ink, not their origin, lands on (cx, cy).
  cairo_move_to(cr, -(ext.x_bearing + ext.width / 2), -(ext.y_bearing + ext.height / 2));
  cairo_text_path(cr, text.c_str());
  // The path keeps the shape it was built with under the scale after the restore; callers clear
  // the path first, since this appends to it.
  cairo_restore(cr);
}

// Filled text with a soft dark shadow, for captions on buttons and plates.
void shadowedText(cairo_t* cr, cairo_font_face_t* face, const std::string& text, double cx,
                  double cy, double inkHeight, double maxWidth, stRgb colour, double weight,
                  std::string_view sizer = {}) {
  cairo_new_path(cr);
  // The shadow is offset 1 right and 1.5 down, stroked one unit wider than the text and filled at
  // 45% black.
  textPath(cr, face, text, cx + 1, cy + 1.5, inkHeight, maxWidth, sizer);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_set_line_width(cr, weight + 1);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  textPath(cr, face, text, cx, cy, inkHeight, maxWidth, sizer);
  setRgb(cr, colour);
  cairo_set_line_width(cr, weight);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // A weight of 0 fills the text without an outline; the shadow is stroked regardless.
  if (weight > 0) cairo_stroke_preserve(cr);
  cairo_fill(cr);
}

// [SECTION] The frame table: where each frame lies in its sheet

const app::stFrameSpec& frame(std::string_view name) {
  // An unknown name ends the program with status 1, so a caller only ever receives a found spec.
  const app::stFrameSpec* spec = app::findFrameSpec(name);
  if (spec == nullptr) {
    std::fprintf(stderr, "resgen: no frame named %.*s\n", static_cast<int>(name.size()),
                 name.data());
    std::exit(1);
  }
  return *spec;
}

struct stSheetSize {
  int width = 0, height = 0;
};

// A sheet is just large enough for the frames cut from it.
stSheetSize sheetSize(std::string_view file) {
  // The sheet reaches the furthest right and bottom edges of its frames: frames at x 0 and 98,
  // each 98 wide, give width 196; a file with no frames gives 0 by 0.
  stSheetSize size;
  for (const app::stFrameSpec& spec : app::spriteFrameTable()) {
    if (spec.file != file) continue;
    size.width = std::max(size.width, static_cast<int>(spec.x + spec.width));
    size.height = std::max(size.height, static_cast<int>(spec.y + spec.height));
  }
  return size;
}

// Every image file drawn, to hold against the list the build expects; a
// language's images are named with its folder.
std::set<std::string>& writtenImages() {
  // Filled by CCanvas::save as each file is written, and read by drewTheListedImages at the end.
  static std::set<std::string> names;
  return names;
}

// Set by main to "<code>/" while a language folder is drawn and cleared after, so those images are
// recorded under their folder.
std::string& writtenPrefix() {
  static std::string prefix;
  return prefix;
}

// Each listed image drawn, and nothing the list does not name.
bool drewTheListedImages() {
  bool ok = true;
  // Expected names: every base image, plus "<code>/<name>" for each worded image in each language
  // other than kOriginal.
  std::set<std::string> listed(resources::kImageFiles.begin(), resources::kImageFiles.end());
  for (texts::Language language : texts::kLanguages) {
    if (language == texts::Language::kOriginal) continue;
    const std::string_view code = texts::languageCode(language);
    for (std::string_view name : resources::kWordedImageFiles) {
      listed.insert(std::string(code) + "/" + std::string(name));
    }
  }
  // Checked both ways; every mismatch is reported before false is returned, rather than stopping
  // at the first.
  for (const std::string& name : listed)
    if (!writtenImages().count(name)) {
      std::fprintf(stderr, "resgen: %s is listed but not drawn\n", name.c_str());
      ok = false;
    }
  for (const std::string& name : writtenImages())
    if (!listed.count(name)) {
      std::fprintf(stderr, "resgen: %s is drawn but not listed in resources/CMakeLists.txt\n",
                   name.c_str());
      ok = false;
    }
  return ok;
}

// Owns one ARGB image surface and its context, of the given size, until destruction; copying is
// deleted since the destructor releases both.
class CCanvas {
 public:
  explicit CCanvas(stSheetSize size) : CCanvas(size.width, size.height) {}
  CCanvas(int w, int h) : w_(w), h_(h) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr_ = cairo_create(surface_);
  }
  ~CCanvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  CCanvas(const CCanvas&) = delete;
  CCanvas& operator=(const CCanvas&) = delete;
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return w_; }
  int height() const { return h_; }
  bool save(const std::filesystem::path& path) {
    // The name is recorded before the write, so a failed write still counts as drawn for the list
    // check; the failure reaches the caller through the return value. Only the file name is kept,
    // after writtenPrefix.
    writtenImages().insert(writtenPrefix() + path.filename().string());
    // Pending drawing is flushed to the surface before it is encoded.
    cairo_surface_flush(surface_);
    cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "resgen: cannot write %s: %s\n", path.c_str(),
                   cairo_status_to_string(status));
      return false;
    }
    return true;
  }

 private:
  int w_, h_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// [SECTION] Suit pips
// Suit indexes 0 and 1 are the black suits (spades, clubs), 2 and 3 the red
// ones (hearts, diamonds). Shapes span [-1, 1] on both axes, y downward.

void heartPath(cairo_t* cr) {
  cairo_move_to(cr, 0, 0.95);
  cairo_curve_to(cr, -0.6, 0.45, -1.0, 0.05, -1.0, -0.4);
  cairo_curve_to(cr, -1.0, -0.78, -0.75, -0.98, -0.48, -0.98);
  cairo_curve_to(cr, -0.24, -0.98, -0.06, -0.82, 0, -0.58);
  cairo_curve_to(cr, 0.06, -0.82, 0.24, -0.98, 0.48, -0.98);
  cairo_curve_to(cr, 0.75, -0.98, 1.0, -0.78, 1.0, -0.4);
  cairo_curve_to(cr, 1.0, 0.05, 0.6, 0.45, 0, 0.95);
  cairo_close_path(cr);
}

void diamondPath(cairo_t* cr) {
  cairo_move_to(cr, 0, -1);
  cairo_curve_to(cr, 0.26, -0.55, 0.5, -0.26, 0.78, 0);
  cairo_curve_to(cr, 0.5, 0.26, 0.26, 0.55, 0, 1);
  cairo_curve_to(cr, -0.26, 0.55, -0.5, 0.26, -0.78, 0);
  cairo_curve_to(cr, -0.5, -0.26, -0.26, -0.55, 0, -1);
  cairo_close_path(cr);
}

void spadePath(cairo_t* cr) {
  cairo_move_to(cr, 0, -1);
  cairo_curve_to(cr, 0.5, -0.5, 1.0, -0.18, 1.0, 0.22);
  cairo_curve_to(cr, 1.0, 0.56, 0.76, 0.74, 0.5, 0.74);
  cairo_curve_to(cr, 0.3, 0.74, 0.14, 0.64, 0.07, 0.48);
  cairo_curve_to(cr, 0.1, 0.74, 0.24, 0.9, 0.42, 1.0);
  cairo_line_to(cr, -0.42, 1.0);
  cairo_curve_to(cr, -0.24, 0.9, -0.1, 0.74, -0.07, 0.48);
  cairo_curve_to(cr, -0.14, 0.64, -0.3, 0.74, -0.5, 0.74);
  cairo_curve_to(cr, -0.76, 0.74, -1.0, 0.56, -1.0, 0.22);
  cairo_curve_to(cr, -1.0, -0.18, -0.5, -0.5, 0, -1);
  cairo_close_path(cr);
}

void clubPath(cairo_t* cr) {
  const double r = 0.43;
  // Three lobes and a centre disc are separate sub-paths turning the same way, so under cairo's
  // default winding rule their overlaps fill as one shape with the stem.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, -0.53, r, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, -0.54, 0.16, r, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0.54, 0.16, r, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, -0.02, 0.3, 0, 2 * M_PI);
  cairo_move_to(cr, -0.08, 0.1);
  cairo_curve_to(cr, -0.1, 0.6, -0.22, 0.86, -0.42, 1.0);
  cairo_line_to(cr, 0.42, 1.0);
  cairo_curve_to(cr, 0.22, 0.86, 0.1, 0.6, 0.08, 0.1);
  cairo_close_path(cr);
}

stRgb suitColour(int suit) {
  // Indexes 2 and above are red, matching drawPip, which draws any index from 3 up as a diamond.
  return suit >= 2 ? kRed : kBlack;
}

// The pip of `suit` centred on (cx, cy) with half-extent `r`.
void drawPip(cairo_t* cr, int suit, double cx, double cy, double r) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, r, r);
  cairo_new_path(cr);
  switch (suit) {
    case 0:
      spadePath(cr);
      break;
    case 1:
      clubPath(cr);
      break;
    case 2:
      heartPath(cr);
      break;
    default:
      diamondPath(cr);
      break;
  }
  // The transform is restored before filling, so the gradient runs in unscaled units from cy - r
  // to cy + r: 25% lighter at the top, the suit colour at the bottom.
  cairo_restore(cr);
  stRgb c = suitColour(suit);
  cairo_pattern_t* grad = cairo_pattern_create_linear(cx, cy - r, cx, cy + r);
  stRgb top = shade(c, 0.25);
  cairo_pattern_add_color_stop_rgb(grad, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(grad, 1, c.r, c.g, c.b);
  cairo_set_source(cr, grad);
  cairo_fill(cr);
  cairo_pattern_destroy(grad);
}

// [SECTION] Card sheets

const char* const kRankText[13] = {"A", "2", "3",  "4", "5", "6", "7",
                                   "8", "9", "10", "J", "Q", "K"};

bool drawFlowerSheet(const std::filesystem::path& dir) {
  CCanvas c(sheetSize("poker_flower.png"));
  for (int suit = 0; suit < 4; ++suit) {
    // Frames "flower0" to "flower3" take suit indexes in order, each pip centred in its frame with
    // half-extent 19.
    const app::stFrameSpec& f = frame("flower" + std::to_string(suit));
    drawPip(c.cr(), suit, f.x + f.width / 2, f.y + f.height / 2, 19);
  }
  return c.save(dir / "poker_flower.png");
}

bool drawNumberSheet(const std::filesystem::path& dir, const stFonts& fonts) {
  CCanvas c(sheetSize("poker_num.png"));
  cairo_t* cr = c.cr();
  for (const char* row : {"b_num", "r_num"}) {
    // The row name's first letter picks the colour: 'b' black, otherwise red.
    stRgb colour = row[0] == 'b' ? kBlack : kRed;
    // i indexes kRankText, so "b_num0" is the ace and "b_num12" the king; each rank's ink is 31
    // tall.
    for (int i = 0; i < 13; ++i) {
      const app::stFrameSpec& f = frame(row + std::to_string(i));
      cairo_new_path(cr);
      // "10" is two glyphs wide: narrow it, and the serif face keeps it legible.
      textPath(cr, fonts.rank.get(), kRankText[i], f.x + f.width / 2, f.y + f.height / 2, 31, 35);
      setRgb(cr, colour);
      cairo_set_line_width(cr, 1.6);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      // Stroking 1.6 wide before the fill thickens each glyph by 0.8 on every side.
      cairo_stroke_preserve(cr);
      cairo_fill(cr);
    }
  }
  return c.save(dir / "poker_num.png");
}

void cardBlank(cairo_t* cr, double x) {
  // One 98 by 138 card face at the top of the sheet; the 0.75 inset keeps the 1.5 outline inside
  // it. Only x comes from a frame, so the surface sheet's frames are taken to lie at y 0.
  roundedRect(cr, x + 0.75, 0.75, 96.5, 136.5, 8);
  cairo_pattern_t* grad = cairo_pattern_create_linear(x, 0, x + 98, 138);
  cairo_pattern_add_color_stop_rgb(grad, 0, 1.0, 1.0, 1.0);
  cairo_pattern_add_color_stop_rgb(grad, 1, 0.94, 0.93, 0.89);
  cairo_set_source(cr, grad);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(grad);
  cairo_set_source_rgb(cr, 0.55, 0.55, 0.58);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// Ten vertices alternating outer and inner radius, 36 degrees apart and starting straight up, make
// a five-pointed star.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner) {
  for (int k = 0; k < 10; ++k) {
    double a = -M_PI / 2 + k * M_PI / 5;
    double r = (k % 2 == 0) ? outer : inner;
    double px = cx + r * std::cos(a), py = cy + r * std::sin(a);
    if (k == 0)
      cairo_move_to(cr, px, py);
    else
      cairo_line_to(cr, px, py);
  }
  cairo_close_path(cr);
}

// A jester's cap with three bells over a star: reads as a joker even at the
// small scale of a played card.
void drawJoker(cairo_t* cr, double x, bool red, const stFonts& fonts, const std::string& word) {
  cardBlank(cr, x);
  stRgb ink = red ? kRed : kBlack;
  stRgb second = red ? kGold : stRgb{0.45, 0.45, 0.5};
  const char* letters = "JOKER";
  // The letters stack down the left edge at y 14, 27, 40, 53 and 66, each 10 tall.
  for (int k = 0; k < 5; ++k) {
    cairo_new_path(cr);
    std::string letter(1, letters[k]);
    textPath(cr, fonts.sans.get(), letter, x + 12, 14 + 13 * k, 10, 11);
    setRgb(cr, ink);
    cairo_fill(cr);
  }
  double cx = x + 54, cy = 74;
  // Cap: three lobes hanging from a band.
  const double tips[3][2] = {{-30, -30}, {0, -44}, {30, -30}};
  // Lobe k rises from a base centred at cx - 22 + 22k to its tip; the middle lobe takes the second
  // colour.
  for (int k = 0; k < 3; ++k) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 22 + 22 * k - 12, cy - 6);
    cairo_curve_to(cr, cx - 22 + 22 * k - 8, cy - 26, cx + tips[k][0] - 6, cy + tips[k][1] + 6,
                   cx + tips[k][0], cy + tips[k][1]);
    cairo_curve_to(cr, cx + tips[k][0] + 2, cy + tips[k][1] + 12, cx - 22 + 22 * k + 10, cy - 22,
                   cx - 22 + 22 * k + 12, cy - 6);
    cairo_close_path(cr);
    setRgb(cr, k == 1 ? second : ink);
    cairo_fill_preserve(cr);
    setRgb(cr, shade(ink, -0.4));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_new_path(cr);
    // A gold bell at each tip.
    cairo_arc(cr, cx + tips[k][0], cy + tips[k][1], 4, 0, 2 * M_PI);
    setRgb(cr, kGold);
    cairo_fill_preserve(cr);
    setRgb(cr, shade(kGold, -0.5));
    cairo_stroke(cr);
  }
  roundedRect(cr, cx - 36, cy - 8, 72, 9, 4);
  setRgb(cr, second);
  cairo_fill_preserve(cr);
  setRgb(cr, shade(ink, -0.4));
  cairo_stroke(cr);
  // Star face under the cap.
  cairo_new_path(cr);
  starPath(cr, cx, cy + 22, 21, 9);
  setRgb(cr, ink);
  cairo_fill_preserve(cr);
  setRgb(cr, shade(ink, -0.4));
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy + 23, 5, 0, 2 * M_PI);
  setRgb(cr, second);
  cairo_fill(cr);
  // Chinese players call the red joker the big king, the black one the small.
  cairo_new_path(cr);
  // The word uses the cjk face whatever the language, 13 tall and at most 40 wide.
  textPath(cr, fonts.cjk.get(), word, cx, 124, 13, 40);
  setRgb(cr, ink);
  cairo_fill(cr);
}

void drawBack(cairo_t* cr, double x) {
  cardBlank(cr, x);
  const stRgb blue{0.11, 0.25, 0.55};
  roundedRect(cr, x + 6, 6, 86, 126, 5);
  setRgb(cr, blue);
  cairo_fill_preserve(cr);
  cairo_save(cr);
  // The lattice is clipped to the inner panel; the save and restore drop the clip again before the
  // medallion.
  cairo_clip(cr);
  setRgb(cr, shade(blue, 0.3), 0.8);
  cairo_set_line_width(cr, 1.2);
  // Lines start every 9 units from 144 left of the card to 261 right and run diagonally both ways
  // past the panel, so the clip leaves no gaps.
  for (int k = -16; k < 30; ++k) {
    cairo_move_to(cr, x + k * 9, 0);
    cairo_line_to(cr, x + k * 9 + 138, 138);
    cairo_move_to(cr, x + k * 9, 0);
    cairo_line_to(cr, x + k * 9 - 138, 138);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_save(cr);
  cairo_translate(cr, x + 49, 69);
  cairo_scale(cr, 26, 34);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // The ellipse is built under the 26 by 34 scale but stroked after the restore, so its 2-unit
  // outline is not stretched.
  cairo_restore(cr);
  setRgb(cr, shade(blue, -0.3));
  cairo_fill_preserve(cr);
  setRgb(cr, kGold);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  for (int suit = 0; suit < 4; ++suit) {
    // Gold pips sit 13 or 14 units from the medallion's centre: spade above, heart right, club
    // below, diamond left, an order of its own rather than drawPip's suit indexes.
    const double dx[4] = {0, 13, 0, -13}, dy[4] = {-14, 0, 14, 0};
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x + 49 + dx[suit], 69 + dy[suit]);
    cairo_scale(cr, 7, 7);
    switch (suit) {
      case 0:
        spadePath(cr);
        break;
      case 1:
        heartPath(cr);
        break;
      case 2:
        clubPath(cr);
        break;
      default:
        diamondPath(cr);
        break;
    }
    cairo_restore(cr);
    setRgb(cr, kGold);
    cairo_fill(cr);
  }
  // The gold border is stroked last, so it lies over the lattice's clipped ends.
  roundedRect(cr, x + 6, 6, 86, 126, 5);
  setRgb(cr, kGold);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

bool drawSurfaceSheet(const std::filesystem::path& dir, const stFonts& fonts,
                      const stWords& words) {
  CCanvas c(sheetSize("poker_surface.png"));
  // Each card takes its frame's x; the joker captions come from the language's words.
  cardBlank(c.cr(), frame("front").x);
  drawJoker(c.cr(), frame("r_joker").x, true, fonts, words(texts::TextId::kRedJokerFace));
  drawJoker(c.cr(), frame("b_joker").x, false, fonts, words(texts::TextId::kBlackJokerFace));
  drawBack(c.cr(), frame("back").x);
  return c.save(dir / "poker_surface.png");
}

// [SECTION] Felt, plates and buttons

// Small deterministic grain, so the felt is the same on every build.
void addGrain(CCanvas& c, int amplitude) {
  // Pixel data is edited directly, so cairo flushes before and is told of the change after through
  // mark_dirty.
  cairo_surface_flush(c.surface());
  unsigned char* data = cairo_image_surface_get_data(c.surface());
  int stride = cairo_image_surface_get_stride(c.surface());
  // A fixed-seed xorshift generator, so each build adds identical grain.
  std::uint32_t state = 0x9e3779b9u;
  for (int y = 0; y < c.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < c.width(); ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      // d spans -amplitude to +amplitude: amplitude 5 takes state mod 11 minus 5, from -5 to 5.
      int d = static_cast<int>(state % (2 * amplitude + 1)) - amplitude;
      std::uint32_t p = row[x];
      auto channel = [&](int shift) {
        int v = static_cast<int>((p >> shift) & 0xff) + d;
        return static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << shift;
      };
      // The same d shifts red, green and blue, each clamped to 0 to 255; alpha in the top byte is
      // kept.
      row[x] = (p & 0xff000000u) | channel(16) | channel(8) | channel(0);
    }
  }
  cairo_surface_mark_dirty(c.surface());
}

bool drawFelt(const std::filesystem::path& dir) {
  CCanvas c(1024, 768);
  cairo_t* cr = c.cr();
  // The gradient darkens from the centre outward; its radius of 700 reaches past the corners,
  // which lie 640 from the centre.
  cairo_pattern_t* grad = cairo_pattern_create_radial(512, 384, 60, 512, 384, 700);
  cairo_pattern_add_color_stop_rgb(grad, 0, 0.16, 0.52, 0.26);
  cairo_pattern_add_color_stop_rgb(grad, 0.6, 0.09, 0.38, 0.18);
  cairo_pattern_add_color_stop_rgb(grad, 1, 0.03, 0.18, 0.08);
  cairo_set_source(cr, grad);
  cairo_paint(cr);
  cairo_pattern_destroy(grad);
  // The painted edge of the playing area.
  cairo_save(cr);
  cairo_translate(cr, 512, 400);
  cairo_scale(cr, 430, 250);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // Both ellipses are stroked after the restore, so their widths of 3 and 1.5 are not scaled with
  // them.
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 1, 0.95, 0.7, 0.12);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, 512, 400);
  cairo_scale(cr, 418, 238);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 1, 0.95, 0.7, 0.06);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  addGrain(c, 5);
  return c.save(dir / "bj.png");
}

// A button face's gradient, top to bottom; the lip and outline are darker shades of bottom.
struct stButtonStyle {
  stRgb top;
  stRgb bottom;
};

constexpr stButtonStyle kOrange{{1.0, 0.70, 0.22}, {0.88, 0.38, 0.05}};
constexpr stButtonStyle kBlue{{0.35, 0.62, 0.95}, {0.10, 0.32, 0.70}};
constexpr stButtonStyle kGreen{{0.38, 0.82, 0.36}, {0.10, 0.52, 0.14}};
constexpr stButtonStyle kSlate{{0.55, 0.60, 0.70}, {0.28, 0.32, 0.42}};
constexpr stButtonStyle kViolet{{0.72, 0.52, 0.95}, {0.42, 0.20, 0.70}};

// A glossy pill; the pressed face is darker and sits 2 units lower on a
// thinner lip, so it reads as pushed in.
void drawButtonFace(cairo_t* cr, double x, double y, double w, double h, const std::string& text,
                    const stButtonStyle& style, bool pressed, const stFonts& fonts,
                    std::string_view sizer = {}) {
  const double lip = 4, radius = h * 0.32;
  const double drop = pressed ? 2 : 0;
  stRgb top = pressed ? shade(style.top, -0.22) : style.top;
  stRgb bottom = pressed ? shade(style.bottom, -0.22) : style.bottom;
  // The lip: a dark copy of the face shape, lip units lower, which shows below the face.
  roundedRect(cr, x + 1, y + 1 + lip, w - 2, h - 2 - lip, radius);
  setRgb(cr, shade(style.bottom, -0.55));
  cairo_fill(cr);
  // For h 64 the face spans y 1 to 59 raised or 3 to 61 pressed, over a lip that ends at 63,
  // leaving 4 or 2 units of lip in view.
  double fy = y + 1 + drop, fh = h - 2 - lip;
  roundedRect(cr, x + 1, fy, w - 2, fh, radius);
  cairo_pattern_t* grad = cairo_pattern_create_linear(0, fy, 0, fy + fh);
  cairo_pattern_add_color_stop_rgb(grad, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(grad, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, grad);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(grad);
  setRgb(cr, shade(style.bottom, -0.45));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  if (!pressed) {
    roundedRect(cr, x + 5, fy + 3, w - 10, fh * 0.42, radius * 0.8);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.28);
    cairo_fill(cr);
  }
  // Caption ink is half the face height, at most 30: 29 for a 64-high button, 19 for a 44-high
  // one; its width stops one radius short of each rounded end.
  double inkHeight = std::min(fh * 0.5, 30.0);
  shadowedText(cr, fonts.cjk.get(), text, x + w / 2, fy + fh / 2, inkHeight, w - 2 * radius,
               {1, 1, 1}, 0.8, sizer);
}

bool drawButton(const std::filesystem::path& dir, const std::string& stem, int w, int h,
                const std::string& text, const stButtonStyle& style, const stFonts& fonts,
                std::string_view sizer = {}) {
  bool ok = true;
  for (bool pressed : {false, true}) {
    CCanvas c(w, h);
    drawButtonFace(c.cr(), 0, 0, w, h, text, style, pressed, fonts, sizer);
    // ok comes after the call so a failed write of one state still lets the other be drawn; the
    // files are stem.png and stem_press.png.
    ok = c.save(dir / (stem + (pressed ? "_press.png" : ".png"))) && ok;
  }
  return ok;
}

bool drawPlayCardSheet(const std::filesystem::path& dir, const stFonts& fonts,
                       const stWords& words) {
  CCanvas c(sheetSize("poker_play_card.png"));
  for (const auto& [name, text, style] : {std::tuple{"noputbtn", texts::TextId::kPass, kBlue},
                                          std::tuple{"putbtn", texts::TextId::kPlay, kOrange}}) {
    // Only the raised faces are drawn into this sheet, each filling its frame.
    const app::stFrameSpec& f = frame(name);
    drawButtonFace(c.cr(), f.x, f.y, f.width, f.height, words(text), style, false, fonts,
                   words.sizer());
  }
  return c.save(dir / "poker_play_card.png");
}

bool drawReadyMarker(const std::filesystem::path& dir, const stFonts& fonts, const stWords& words) {
  CCanvas c(70, 35);
  cairo_t* cr = c.cr();
  roundedRect(cr, 1.5, 1.5, 67, 32, 9);
  cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 0, 35);
  cairo_pattern_add_color_stop_rgb(grad, 0, 1.0, 0.86, 0.35);
  cairo_pattern_add_color_stop_rgb(grad, 1, 0.93, 0.58, 0.08);
  cairo_set_source(cr, grad);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(grad);
  cairo_set_source_rgb(cr, 0.55, 0.25, 0.02);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_new_path(cr);
  // Caption 17 tall, at most 58 wide, centred in the 70 by 35 badge.
  textPath(cr, fonts.cjk.get(), words(texts::TextId::kReadyMarker), 35, 17.5, 17, 58,
           words.sizer());
  cairo_set_source_rgb(cr, 0.55, 0.12, 0.02);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  return c.save(dir / "zhunbei.png");
}

// A light wooden plate with a caption at its left; the score plate's labels
// sit at x 80 and x 170, so it carries a divider between them.
void drawPlate(cairo_t* cr, double y, const std::string& caption, bool divider,
               const stFonts& fonts, std::string_view sizer) {
  // A 199 by 34 plate from x 1 at the given y; only a frame's y is used, so these plates sit at
  // the sheet's left edge.
  roundedRect(cr, 1, y + 1, 199, 34, 7);
  cairo_pattern_t* grad = cairo_pattern_create_linear(0, y, 0, y + 36);
  cairo_pattern_add_color_stop_rgb(grad, 0, 0.98, 0.92, 0.72);
  cairo_pattern_add_color_stop_rgb(grad, 1, 0.86, 0.72, 0.42);
  cairo_set_source(cr, grad);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(grad);
  cairo_set_source_rgb(cr, 0.45, 0.28, 0.08);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  roundedRect(cr, 4, y + 4, 46, 28, 5);
  cairo_set_source_rgb(cr, 0.50, 0.30, 0.10);
  cairo_fill(cr);
  cairo_new_path(cr);
  // Caption centred on the 46-wide box at the left, at x 27, 15 tall and at most 40 wide.
  textPath(cr, fonts.cjk.get(), caption, 27, y + 18, 15, 40, sizer);
  cairo_set_source_rgb(cr, 1, 0.93, 0.75);
  cairo_fill(cr);
  if (divider) {
    cairo_move_to(cr, 125, y + 8);
    cairo_line_to(cr, 125, y + 28);
    cairo_set_source_rgba(cr, 0.45, 0.28, 0.08, 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
}

bool drawSucai(const std::filesystem::path& dir, const stFonts& fonts, const stWords& words) {
  CCanvas c(sheetSize("sucai.png"));
  cairo_t* cr = c.cr();
  // Return icon: a round badge with a turning-back arrow.
  cairo_arc(cr, 18, 18, 16.5, 0, 2 * M_PI);
  cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 0, 36);
  cairo_pattern_add_color_stop_rgb(grad, 0, kSlate.top.r, kSlate.top.g, kSlate.top.b);
  cairo_pattern_add_color_stop_rgb(grad, 1, kSlate.bottom.r, kSlate.bottom.g, kSlate.bottom.b);
  cairo_set_source(cr, grad);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(grad);
  cairo_set_source_rgb(cr, 0.15, 0.17, 0.22);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_new_path(cr);
  // The arrow's shaft is an arc drawn with decreasing angles and round caps; the filled triangle
  // after it is the head at its right end.
  cairo_arc_negative(cr, 18, 19, 9, -0.2, M_PI + 0.9);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_move_to(cr, 27.5, 10);
  cairo_line_to(cr, 29, 19);
  cairo_line_to(cr, 20.5, 16.5);
  cairo_close_path(cr);
  cairo_fill(cr);
  using texts::TextId;
  // Each plate takes its frame's y; only the score plate gets the divider.
  drawPlate(cr, frame("score").y, words(TextId::kScorePlate), true, fonts, words.sizer());
  drawPlate(cr, frame("nickname").y, words(TextId::kPlayerPlate), false, fonts, words.sizer());
  drawPlate(cr, frame("win").y, words(TextId::kWinsPlate), false, fonts, words.sizer());
  drawPlate(cr, frame("surplus").y, words(TextId::kCardsLeftPlate), false, fonts, words.sizer());
  return c.save(dir / "sucai.png");
}

// Sign-in plates: a caption box and a white field, the width of the sign-in form.
bool drawFieldPlate(const std::filesystem::path& dir, const std::string& file,
                    const std::string& caption, const stFonts& fonts) {
  CCanvas c(350, 60);
  cairo_t* cr = c.cr();
  roundedRect(cr, 1, 1, 348, 58, 10);
  cairo_set_source_rgba(cr, 0.05, 0.15, 0.08, 0.75);
  cairo_fill_preserve(cr);
  setRgb(cr, kGold);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Caption centred at x 55, in the dark part left of the white input field, which spans x 110 to
  // 338.
  shadowedText(cr, fonts.cjk.get(), caption, 55, 30, 20, 90, {1, 0.93, 0.75}, 0.5);
  roundedRect(cr, 110, 10, 228, 40, 6);
  cairo_set_source_rgb(cr, 0.98, 0.98, 0.96);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  return c.save(dir / file);
}

bool drawLoginPlate(const std::filesystem::path& dir, const stFonts& fonts) {
  CCanvas c(350, 60);
  // The caption is fixed text, not taken from the catalogue, and no language folder gets this
  // image.
  drawButtonFace(c.cr(), 0, 0, 350, 60, "登 录", kOrange, false, fonts);
  return c.save(dir / "login.png");
}

bool drawSeparator(const std::filesystem::path& dir) {
  CCanvas c(10, 768);
  cairo_t* cr = c.cr();
  cairo_pattern_t* across = cairo_pattern_create_linear(0, 0, 10, 0);
  cairo_pattern_add_color_stop_rgba(across, 0, kGold.r, kGold.g, kGold.b, 0);
  cairo_pattern_add_color_stop_rgba(across, 0.5, 1, 0.95, 0.75, 1);
  cairo_pattern_add_color_stop_rgba(across, 1, kGold.r, kGold.g, kGold.b, 0);
  cairo_set_source(cr, across);
  cairo_pattern_t* along = cairo_pattern_create_linear(0, 0, 0, 768);
  cairo_pattern_add_color_stop_rgba(along, 0, 0, 0, 0, 0.1);
  cairo_pattern_add_color_stop_rgba(along, 0.5, 0, 0, 0, 0.9);
  cairo_pattern_add_color_stop_rgba(along, 1, 0, 0, 0, 0.1);
  // Gold across the width fades to clear at both edges; the mask's alpha rises from 0.1 at the
  // ends to 0.9 at mid-height, so the line is brightest in its middle.
  cairo_mask(cr, along);
  cairo_pattern_destroy(along);
  cairo_pattern_destroy(across);
  return c.save(dir / "sep.png");
}

bool drawAddDeskPlate(const std::filesystem::path& dir) {
  CCanvas c(323, 60);
  cairo_t* cr = c.cr();
  roundedRect(cr, 1, 1, 321, 58, 14);
  cairo_set_source_rgba(cr, 0.02, 0.12, 0.05, 0.7);
  cairo_fill_preserve(cr);
  setRgb(cr, kGold);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  roundedRect(cr, 6, 6, 311, 48, 10);
  setRgb(cr, kGold, 0.35);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  return c.save(dir / "add_desk_bg.png");
}

bool drawDigitMap(const std::filesystem::path& dir, const stFonts& fonts) {
  CCanvas c(140, 21);
  cairo_t* cr = c.cr();
  // One 14-wide cell per digit: digit d is centred at 14d + 7, so 3 sits at 49, with ink 16 tall
  // and at most 10 wide.
  for (int d = 0; d < 10; ++d) {
    std::string text(1, static_cast<char>('0' + d));
    cairo_new_path(cr);
    textPath(cr, fonts.sans.get(), text, 14 * d + 7, 10.5, 16, 10);
    cairo_set_source_rgb(cr, 0.25, 0.10, 0.0);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The dark outline is stroked before the gradient fill, which covers its inner half.
    cairo_stroke_preserve(cr);
    // One vertical gradient from y 2 to 19 serves every digit, since all share the row.
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 2, 0, 19);
    cairo_pattern_add_color_stop_rgb(grad, 0, 1.0, 0.96, 0.6);
    cairo_pattern_add_color_stop_rgb(grad, 1, 1.0, 0.68, 0.0);
    cairo_set_source(cr, grad);
    cairo_fill(cr);
    cairo_pattern_destroy(grad);
  }
  return c.save(dir / "num.png");
}

}  // namespace

// The images with words in them, in the language of `words`.
bool drawWordedImages(const std::filesystem::path& dir, const stFonts& fonts,
                      const stWords& words) {
  using texts::TextId;
  const std::string_view sizer = words.sizer();
  // Each drawing runs even after an earlier one fails, and ok gathers the results; called once for
  // the base folder and once for each other language.
  bool ok = drawSucai(dir, fonts, words);
  ok = drawSurfaceSheet(dir, fonts, words) && ok;
  ok = drawPlayCardSheet(dir, fonts, words) && ok;
  ok = drawReadyMarker(dir, fonts, words) && ok;
  ok =
      drawButton(dir, "add_desk_fast", 240, 76, words(TextId::kQuickJoin), kOrange, fonts, sizer) &&
      ok;
  ok = drawButton(dir, "return", 96, 44, words(TextId::kBack), kSlate, fonts, sizer) && ok;
  ok = drawButton(dir, "put", 160, 64, words(TextId::kPlay), kOrange, fonts, sizer) && ok;
  ok = drawButton(dir, "noput", 160, 64, words(TextId::kPass), kBlue, fonts, sizer) && ok;
  ok = drawButton(dir, "ready", 160, 64, words(TextId::kReady), kGreen, fonts, sizer) && ok;
  ok = drawButton(dir, "hint", 120, 64, words(TextId::kHint), kViolet, fonts, sizer) && ok;
  ok = drawButton(dir, "tracker", 84, 44, words(TextId::kTracker), kSlate, fonts, sizer) && ok;
  ok = drawButton(dir, "lastround", 84, 44, words(TextId::kLastRound), kSlate, fonts, sizer) && ok;
  ok = drawButton(dir, "takeover", 84, 44, words(TextId::kTakeover), kSlate, fonts, sizer) && ok;
  ok =
      drawButton(dir, "records", 240, 60, words(TextId::kRecordsButton), kBlue, fonts, sizer) && ok;
  ok = drawButton(dir, "history", 120, 44, words(TextId::kHistoryButton), kViolet, fonts, sizer) &&
       ok;
  ok = drawButton(dir, "export", 120, 44, words(TextId::kExportButton), kSlate, fonts, sizer) && ok;
  ok = drawButton(dir, "pageup", 96, 44, words(TextId::kPageUpButton), kSlate, fonts, sizer) && ok;
  ok = drawButton(dir, "pagedown", 96, 44, words(TextId::kPageDownButton), kSlate, fonts, sizer) &&
       ok;
  return ok;
}

int main(int argc, char** argv) {
  // A size that atoi reads as 0 or less, including text that is not a number, exits with 1 without
  // drawing.
  if (argc == 4 && std::strcmp(argv[1], "--icon") == 0) {
    const int size = std::atoi(argv[2]);
    return size > 0 && drawIcon(argv[3], size) ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: %s <output folder>\n"
                 "       %s --icon <size> <file.png>\n",
                 argv[0], argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // A failure to create the folder is not reported here; it shows up as write errors from each
  // save.
  std::filesystem::create_directories(dir, ec);
  bool ok = true;
  {
    // The fonts live only in this block, so every face is released before the cairo and fontconfig
    // caches are reset below.
    const stFonts fonts;
    ok = drawFlowerSheet(dir) && ok;
    ok = drawNumberSheet(dir, fonts) && ok;
    ok = drawFelt(dir) && ok;
    ok = drawLoginPlate(dir, fonts) && ok;
    // The sign-in plates carry fixed captions and are drawn only into the base folder.
    ok = drawFieldPlate(dir, "nick.png", "昵称", fonts) && ok;
    ok = drawFieldPlate(dir, "pass.png", "密码", fonts) && ok;
    ok = drawFieldPlate(dir, "rpass.png", "确认密码", fonts) && ok;
    ok = drawSeparator(dir) && ok;
    ok = drawAddDeskPlate(dir) && ok;
    ok = drawDigitMap(dir, fonts) && ok;
    ok = drawButton(dir, "rules", 44, 44, "?", kSlate, fonts) && ok;
    // The base folder: stWords{} is kOriginal and writtenPrefix is empty.
    ok = drawWordedImages(dir, fonts, stWords{}) && ok;
    for (texts::Language language : texts::kLanguages) {
      if (language == texts::Language::kOriginal) continue;
      const std::string_view code = texts::languageCode(language);
      const std::filesystem::path folder = dir / code;
      std::filesystem::create_directories(folder, ec);
      // Names recorded in this pass get the "<code>/" folder that the list check expects.
      writtenPrefix() = std::string(code) + "/";
      ok = drawWordedImages(folder, fonts, stWords{language}) && ok;
      writtenPrefix().clear();
    }
  }
  // Runs after all drawing so the check sees the full set; a mismatch alone makes the exit status
  // 1.
  ok = drewTheListedImages() && ok;
  // Release the font caches so leak checkers see a clean exit.
  cairo_debug_reset_static_data();
  FcFini();
  return ok ? 0 : 1;
}
