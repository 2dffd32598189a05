#include "graphics/surface.h"

#include <algorithm>

namespace velq {

void Surface::Create(int32_t w, int32_t h, int32_t bits) {
  Release();
  width = w;
  height = h;
  bits_per_pixel = bits;
  palette_size = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : (bits == 16 || bits == 24 || bits == 32) ? 0 : 2;
  image_size = Stride() * h;
  pixels.assign(static_cast<size_t>(image_size), 0);
  palette.assign(static_cast<size_t>(palette_size), PaletteEntry{});
}

void Surface::Release() {
  pixels.clear();
  pixels.shrink_to_fit();
  palette.clear();
  bits_per_pixel = 0;
  width = height = image_size = palette_size = 0;
}

void Surface::Fill(int left, int top, int right, int bottom, uint8_t red, uint8_t green, uint8_t blue) {
  if (bits_per_pixel != 24) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, static_cast<int>(width));
  bottom = std::min(bottom, static_cast<int>(height));
  for (int y = top; y < bottom; ++y) {
    uint8_t* p = Row(y) + left * 3;
    for (int x = left; x < right; ++x, p += 3) {
      p[0] = blue;
      p[1] = green;
      p[2] = red;
    }
  }
}

int Surface::CellWidth() const {
  int cw = width / std::max(cell_count, 1);
  return mode == TransparencyMode::kAlpha ? cw / 2 : cw;
}

}  // namespace velq
