// Small helpers shared by the graphics tests: pictures built in memory,
// BMP files written byte by byte, and a working directory held for a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "support/test_game.h"

namespace velq::test {

// A 24-bit Surface whose every pixel is `rgb` (0xRRGGBB).
inline Surface SolidSurface(int w, int h, uint32_t rgb) {
  Surface s;
  s.Create(w, h, 24);
  s.Fill(s.Bounds(), (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return s;
}

inline uint32_t PixelOf(const Surface& s, int x, int y) {
  uint8_t bgr[3];
  s.ColorAt(x, y, bgr);
  return (uint32_t{bgr[2]} << 16) | (uint32_t{bgr[1]} << 8) | bgr[0];
}

inline void SetPixel(Surface& s, int x, int y, uint32_t rgb) {
  uint8_t* p = s.Row(y) + x * 3;
  p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF;
}

// The bytes of a BMP file. `color(x, y)` gives 0xRRGGBB for 24/32/16-bit
// pictures and the palette index for 8-bit ones (y from the top).
struct BmpLayout {
  int width = 1, height = 1;
  int bits = 24;
  bool top_down = false;
  uint32_t compression = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB entries written after the header
  uint32_t colors_used = 0;
  std::function<uint32_t(int, int)> color = [](int, int) { return 0u; };
};

inline void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string MakeBmp(const BmpLayout& layout) {
  const size_t stride = (static_cast<size_t>(layout.bits) * layout.width + 31) / 32 * 4;
  const size_t palette_bytes = layout.palette.size() * 4;
  const size_t offset = 54 + palette_bytes;
  std::string s(offset + stride * layout.height, '\0');
  s[0] = 'B', s[1] = 'M';
  PutU32(s, 2, static_cast<uint32_t>(s.size()));
  PutU32(s, 10, static_cast<uint32_t>(offset));
  PutU32(s, 14, 40);
  PutU32(s, 18, static_cast<uint32_t>(layout.width));
  PutU32(s, 22, static_cast<uint32_t>(layout.top_down ? -layout.height : layout.height));
  s[26] = 1;
  s[28] = static_cast<char>(layout.bits);
  PutU32(s, 30, layout.compression);
  PutU32(s, 34, static_cast<uint32_t>(stride * layout.height));
  PutU32(s, 46, layout.colors_used);
  for (size_t i = 0; i < layout.palette.size(); ++i) {
    const uint32_t c = layout.palette[i];
    s[54 + i * 4] = static_cast<char>(c & 0xFF);
    s[54 + i * 4 + 1] = static_cast<char>((c >> 8) & 0xFF);
    s[54 + i * 4 + 2] = static_cast<char>((c >> 16) & 0xFF);
  }
  for (int y = 0; y < layout.height; ++y) {
    const int file_row = layout.top_down ? y : layout.height - 1 - y;
    char* row = s.data() + offset + file_row * stride;
    for (int x = 0; x < layout.width; ++x) {
      const uint32_t c = layout.color(x, y);
      switch (layout.bits) {
        case 8:
          row[x] = static_cast<char>(c);
          break;
        case 24:
          row[x * 3] = static_cast<char>(c & 0xFF);
          row[x * 3 + 1] = static_cast<char>((c >> 8) & 0xFF);
          row[x * 3 + 2] = static_cast<char>((c >> 16) & 0xFF);
          break;
        case 32:
          row[x * 4] = static_cast<char>(c & 0xFF);
          row[x * 4 + 1] = static_cast<char>((c >> 8) & 0xFF);
          row[x * 4 + 2] = static_cast<char>((c >> 16) & 0xFF);
          break;
        case 16: {
          const uint32_t v = ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31);
          row[x * 2] = static_cast<char>(v & 0xFF);
          row[x * 2 + 1] = static_cast<char>(v >> 8);
          break;
        }
        default:
          break;
      }
    }
  }
  return s;
}

// The pictures before and after a transition in the transition tests: two
// gradients that differ at every pixel.
inline uint32_t OldColor(int x, int y) {
  return static_cast<uint32_t>((x / 3) << 16 | (y / 2) << 8 | 0x20);
}
inline uint32_t NewColor(int x, int y) {
  return static_cast<uint32_t>(0x40 << 16 | (x / 4) << 8 | (y / 3));
}

}  // namespace velq::test
