/*
 * Fills the triangle as one horizontal run per row, widening linearly from point to base, written
 * straight into the surface's 24-bit rows.
 */
#include "text/lookback_arrows.h"

#include <algorithm>

#include "graphics/surface.h"

namespace velq {
namespace {

constexpr int kMarginPx = 3;

uint8_t Shade(uint32_t rgb, int shift, bool lit) {
  const auto channel = static_cast<uint8_t>(rgb >> shift);
  // The product is an int, so 255 gives 765 / 5 = 153 without wrapping.
  return lit ? channel : static_cast<uint8_t>(channel * 3 / 5);
}

}  // namespace

void DrawBuiltinArrow(Surface& display, int x, int y, int w, int h, bool up, bool lit, uint32_t rgb) {
  const int rows = h - 2 * kMarginPx, half = w / 2 - kMarginPx;
  if (rows <= 0 || half <= 0 || display.bits_per_pixel != 24) return;
  const uint8_t bgr[3] = {Shade(rgb, 0, lit), Shade(rgb, 8, lit), Shade(rgb, 16, lit)};
  const int centre = x + w / 2;
  for (int j = 0; j < rows; ++j) {
    // The row's distance from the point, 0 at the point.
    const int from_point = up ? j : rows - 1 - j;
    // A single row would divide by zero, so it takes the full half-width; a 24 x 24 cell has 18
    // rows, spreading 0 to 9.
    const int spread = rows == 1 ? half : from_point * half / (rows - 1);
    const int py = y + kMarginPx + j;
    if (py < 0 || py >= display.height) continue;
    // Wholly off either side, left exceeds right and nothing is written.
    const int left = std::max(centre - spread, 0), right = std::min(centre + spread, display.width - 1);
    uint8_t* row = display.Row(py);
    for (int px = left; px <= right; ++px) std::copy_n(bgr, 3, row + px * 3);
  }
}

}  // namespace velq
