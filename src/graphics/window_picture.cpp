#include "graphics/window_picture.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "graphics/graphics.h"

namespace velq {
namespace {

// Clips a w x h copy from (sx, sy) in a src_w x src_h picture to (dx, dy) in
// the window; false when nothing is left.
bool ClipCopy(int src_w, int src_h, int* sx, int* sy, int* w, int* h, int* dx, int* dy) {
  auto clip_axis = [](int limit_src, int limit_dst, int* s, int* d, int* len) {
    // Cutting the front moves both starts together: s = -10, d = 4, len = 50 becomes s = 0, d =
    // 14, len = 40. The next step can only raise s, so s stays non-negative.
    if (*s < 0) *d -= *s, *len += *s, *s = 0;
    if (*d < 0) *s -= *d, *len += *d, *d = 0;
    *len = std::min({*len, limit_src - *s, limit_dst - *d});
    return *len > 0;
  };
  return clip_axis(src_w, kScreenWidth, sx, dx, w) && clip_axis(src_h, kScreenHeight, sy, dy, h);
}

}  // namespace

void CopyToWindow(Engine& e, const Surface& src, int sx, int sy, int w, int h, int dx, int dy) {
  // The row copies below count three bytes a pixel, so a surface of another depth is ignored.
  if (src.bits_per_pixel != 24) return;
  if (!ClipCopy(src.width, src.height, &sx, &sy, &w, &h, &dx, &dy)) return;
  WindowPicture& pic = e.platform.Picture();
  for (int j = 0; j < h; ++j)
    std::memcpy(pic.PixelAt(dx, dy + j), src.Row(sy + j) + sx * 3, static_cast<size_t>(w) * 3);
}

void FillWindow(Engine& e, const PixelRect& rect, uint8_t red, uint8_t green, uint8_t blue) {
  const PixelRect a = Intersect(rect, kScreenRect);
  WindowPicture& pic = e.platform.Picture();
  for (int y = a.top; y < a.bottom; ++y) {
    uint8_t* p = pic.PixelAt(0, y);
    for (int x = a.left; x < a.right; ++x) p[x * 3] = blue, p[x * 3 + 1] = green, p[x * 3 + 2] = red;
  }
}

void ScrollWindow(Engine& e, int dx, int dy) {
  if (dx <= -kScreenWidth || dx >= kScreenWidth || dy <= -kScreenHeight || dy >= kScreenHeight) return;
  WindowPicture& pic = e.platform.Picture();
  const int w = kScreenWidth - std::abs(dx);
  // With dx = -8, 632 pixels of each row move from column 8 to column 0. Source and target overlap
  // within a row when dy is 0, hence memmove.
  const int src_x = dx < 0 ? -dx : 0, dst_x = dx < 0 ? 0 : dx;
  // Rows are walked away from the direction of travel so none is read after
  // it was overwritten.
  if (dy >= 0) {
    for (int y = kScreenHeight - 1; y >= dy; --y)
      std::memmove(pic.PixelAt(dst_x, y), pic.PixelAt(src_x, y - dy), static_cast<size_t>(w) * 3);
  } else {
    for (int y = 0; y < kScreenHeight + dy; ++y)
      std::memmove(pic.PixelAt(dst_x, y), pic.PixelAt(src_x, y - dy), static_cast<size_t>(w) * 3);
  }
}

void PresentWindow(Engine& e, const PixelRect& area) {
  const PixelRect a = Intersect(area, kScreenRect);
  if (!a.Empty()) e.platform.Present(a);
}

void CopyDisplayToWindow(Engine& e, const PixelRect& area) {
  EnsureScreenSurfaces(e);
  const PixelRect a = Intersect(area, kScreenRect);
  if (a.Empty()) return;
  // The display Surface has the window picture's layout: the platform
  // takes the area from it as it is.
  e.platform.PresentCopy(e.graphics.display.Pixels().data(), a);
}

}  // namespace velq
