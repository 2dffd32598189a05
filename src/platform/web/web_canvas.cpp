#include "platform/web/web_canvas.h"

#include <algorithm>

#include "platform/web/web_page.h"

namespace velq {

void ConvertToRgba(const WindowPicture& picture, const PixelRect& area, uint8_t* rgba) {
  const int x0 = std::max(0, area.left), y0 = std::max(0, area.top);
  const int x1 = std::min(kScreenWidth, area.right), y1 = std::min(kScreenHeight, area.bottom);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* src = picture.pixels.data() + (kScreenHeight - 1 - y) * kScreenStride + x0 * 3;
    uint8_t* dst = rgba + (static_cast<size_t>(y) * kScreenWidth + x0) * 4;
    for (int x = x0; x < x1; ++x, src += 3, dst += 4) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = 255;
    }
  }
}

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

}  // namespace velq
