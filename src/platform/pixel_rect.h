// The one rectangle of pixels the engine and the seam pass around.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace velq {

// Left and top are the first column and row inside; right and bottom the
// first ones outside. A rectangle with no width or no height is empty, so
// the default {0, 0, 0, 0} is empty while {0, 0, 1, 1} is the pixel at the
// origin. Edges may lie off the screen; users clip with Intersect.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;

  bool Empty() const { return right <= left || bottom <= top; }
  // Only meaningful for a clipped (or otherwise small) rectangle.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const PixelRect&) const = default;

  // A width x height rectangle at (x, y); far edges saturate at the int range.
  static PixelRect At(int x, int y, int width, int height) {
    return PixelRect{x, y, Saturate(int64_t{x} + width), Saturate(int64_t{y} + height)};
  }
  // Script parameters, the text window and save files give areas with the
  // right and bottom edge inside; this is the one conversion from them.
  static PixelRect FromInclusive(int left, int top, int right, int bottom) {
    return PixelRect{left, top, Saturate(int64_t{right} + 1), Saturate(int64_t{bottom} + 1)};
  }

  static int Saturate(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
};

// The smallest rectangle holding both; an empty one adds nothing.
inline PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

// The part both share; empty when they do not meet.
inline PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  return PixelRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

}  // namespace velq
