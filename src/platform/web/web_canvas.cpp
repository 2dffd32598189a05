/*
 * Keeps one screen-sized RGBA buffer between calls: Present converts an area of the engine's
 * picture into it and passes the page the buffer with the clipped rectangle, Rgba returns it
 * whole, and Overlay writes pixels into it. What Overlay wrote lasts until a later conversion
 * covers the same pixels.
 */
#include "platform/web/web_canvas.h"

#include <algorithm>

#include "platform/web/web_page.h"

namespace velq {

void WebCanvas::Convert(const WindowPicture& picture, const PixelRect& area) {
  ConvertToRgba(picture, area, rgba_.data());
}

void WebCanvas::Present(const WindowPicture& picture, const PixelRect& area) {
  const int x0 = std::max(0, area.left), y0 = std::max(0, area.top);
  const int x1 = std::min(kScreenWidth, area.right), y1 = std::min(kScreenHeight, area.bottom);
  if (x1 <= x0 || y1 <= y0) return;
  Convert(picture, area);
  velq_web_present(rgba_.data(), x0, y0, x1 - x0, y1 - y0);
}

const uint8_t* WebCanvas::Rgba(const WindowPicture* picture) {
  if (picture) Convert(*picture, kScreenRect);
  return rgba_.data();
}

void WebCanvas::Overlay(const PixelRect& area, const std::vector<uint8_t>& bgr) {
  const int width = area.Width();
  for (int j = 0; j < area.Height(); ++j) {
    const int y = area.top + j;
    if (y < 0 || y >= kScreenHeight) continue;
    for (int i = 0; i < width; ++i) {
      const int x = area.left + i;
      // Counts from the area's own corner, off-screen columns included: width 10, j 2, i 3 gives
      // byte 69. Pixels past the end of a short `bgr` keep their old colour.
      const size_t from = (static_cast<size_t>(j) * width + i) * 3;
      if (x < 0 || x >= kScreenWidth || from + 2 >= bgr.size()) continue;
      uint8_t* to = rgba_.data() + (static_cast<size_t>(y) * kScreenWidth + x) * 4;
      to[0] = bgr[from + 2];
      to[1] = bgr[from + 1];
      to[2] = bgr[from];
      to[3] = 255;
    }
  }
}

}  // namespace velq
