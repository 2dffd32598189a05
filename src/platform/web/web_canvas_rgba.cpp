// The picture's conversion for the canvas, apart from the page's calls so
// that it builds and is tested on any machine.
#include <algorithm>

#include "platform/web/web_canvas.h"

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

}  // namespace velq
