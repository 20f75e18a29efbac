// The icon is drawn in a 256-unit square and scaled, so every size shows the
// same picture: a rounded felt tile with three cards fanned out, the front one
// a red diamond, the two behind it backs.
#include "icon.h"

#include <cairo.h>

#include <cmath>

namespace {

void roundedSquare(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void felt(cairo_t* cr) {
  roundedSquare(cr, 8, 8, 240, 240, 44);
  cairo_pattern_t* light = cairo_pattern_create_radial(128, 110, 10, 128, 128, 170);
  cairo_pattern_add_color_stop_rgb(light, 0, 0.16, 0.58, 0.30);
  cairo_pattern_add_color_stop_rgb(light, 1, 0.04, 0.30, 0.15);
  cairo_set_source(cr, light);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(light);
  cairo_set_source_rgb(cr, 0.02, 0.18, 0.09);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
}

// One card turned by `angle` about the bottom centre of the fan.
void card(cairo_t* cr, double angle, bool face) {
  cairo_save(cr);
  cairo_translate(cr, 128, 214);
  cairo_rotate(cr, angle);
  constexpr double kW = 104, kH = 146;
  roundedSquare(cr, -kW / 2, -kH - 18, kW, kH, 12);
  cairo_set_source_rgb(cr, 0.99, 0.98, 0.95);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.25, 0.25, 0.28);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  if (face) {
    const double cx = 0, cy = -18 - kH / 2;
    cairo_move_to(cr, cx, cy - 46);
    cairo_line_to(cr, cx + 32, cy);
    cairo_line_to(cr, cx, cy + 46);
    cairo_line_to(cr, cx - 32, cy);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.80, 0.07, 0.10);
    cairo_fill(cr);
  } else {
    roundedSquare(cr, -kW / 2 + 10, -kH - 8, kW - 20, kH - 20, 7);
    cairo_set_source_rgb(cr, 0.12, 0.27, 0.62);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

}  // namespace

bool drawIcon(const std::filesystem::path& file, int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, size / 256.0, size / 256.0);
  felt(cr);
  card(cr, -0.42, false);
  card(cr, -0.14, false);
  card(cr, 0.16, true);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}
