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

}  // namespace velq
