/*
 * Paints the icon into an offscreen cairo image and copies that into a pixbuf. Shapes go down back
 * to front, so later fills cover earlier ones. Every fill or stroke also empties the path for the
 * next shape.
 */
#include "platform/desktop/app_icon.h"

#include <gtk/gtk.h>

#include <cmath>

namespace velq {
namespace {

// DrawIcon's coordinates assume this size and do not scale with it.
constexpr int kIconSize = 128;

// Only adds a path; cairo joins the four corner arcs with the straight sides.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void SetColor(cairo_t* cr, unsigned rgb, double alpha = 1.0) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

// Night-blue tile, a crescent moon, a "V", and a text window with two
// lines and the click-wait mark: a visual novel waiting for a click.
void DrawIcon(cairo_t* cr) {
  constexpr unsigned kNight = 0x23265E;
  RoundedRect(cr, 4, 4, 120, 120, 20);
  SetColor(cr, kNight);
  cairo_fill(cr);
  cairo_arc(cr, 94, 32, 14, 0, 2 * M_PI);
  SetColor(cr, 0xF4D77A);
  cairo_fill(cr);
  // Tile colour over the moon's upper right leaves a crescent, about 9.8 pixels at its thickest
  // (14 + 7.8 - 12).
  cairo_arc(cr, 100, 27, 12, 0, 2 * M_PI);
  SetColor(cr, kNight);
  cairo_fill(cr);
  cairo_move_to(cr, 22, 22);
  cairo_line_to(cr, 42, 66);
  cairo_line_to(cr, 62, 22);
  cairo_set_line_width(cr, 9);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColor(cr, 0xFFFFFF);
  cairo_stroke(cr);
  RoundedRect(cr, 14, 76, 100, 38, 8);
  SetColor(cr, 0xFFFFFF, 0.9);
  cairo_fill(cr);
  RoundedRect(cr, 24, 86, 62, 6, 3);
  // Joins the first bar's path, so one fill paints both.
  RoundedRect(cr, 24, 99, 44, 6, 3);
  SetColor(cr, kNight);
  cairo_fill(cr);
  cairo_move_to(cr, 96, 95);
  cairo_line_to(cr, 106, 95);
  cairo_line_to(cr, 101, 103);
  cairo_close_path(cr);
  SetColor(cr, 0xD9484C);
  cairo_fill(cr);
}

}  // namespace

GdkPixbuf* LoadAppIcon() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconSize, kIconSize);
  cairo_t* cr = cairo_create(surface);
  DrawIcon(cr);
  cairo_destroy(cr);
  // Copies the pixels, so the surface can go afterwards.
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, kIconSize, kIconSize);
  cairo_surface_destroy(surface);
  return pixbuf;
}

}  // namespace velq
