// The fast drawing paths against a plain pixel-by-pixel drawing, over
// random pictures, modes, alphas, clips, cells and depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "graphics/blend.h"
#include "graphics/draw_surface.h"
#include "graphics/graphics.h"
#include "graphics_test_util.h"

namespace velq::test {
namespace {

TEST(Blend, SixteenBitDivisionMatchesTheTableForEveryPair) {
  const auto& t = MulTable();
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      ASSERT_EQ(MulByte(static_cast<uint8_t>(a), static_cast<uint8_t>(b)), t[a][b]) << a << " " << b;
    }
}

// Blue, green, red of source pixel (x, y), and whether it is drawn at all.
bool SourcePixel(const Surface& s, int x, int y, uint8_t* bgr) {
  const uint8_t* row = s.Row(y);
  if (s.bits_per_pixel == 24) {
    std::memcpy(bgr, row + x * 3, 3);
    if (s.mode == TransparencyMode::kLeftUp) return std::memcmp(bgr, s.Row(0), 3) != 0;
    const uint8_t key[3] = {static_cast<uint8_t>(s.key_blue), static_cast<uint8_t>(s.key_green),
                            static_cast<uint8_t>(s.key_red)};
    return s.mode != TransparencyMode::kColorKey || std::memcmp(bgr, key, 3) != 0;
  }
  const int index = row[x];
  bgr[0] = bgr[1] = bgr[2] = 0;
  if (index < static_cast<int>(s.Palette().size()))
    bgr[0] = s.Palette()[index].blue, bgr[1] = s.Palette()[index].green, bgr[2] = s.Palette()[index].red;
  if (s.mode == TransparencyMode::kLeftUp) return index != s.Row(0)[0];
  return s.mode != TransparencyMode::kColorKey || index != s.key_index;
}

// Every destination pixel on its own: d = T[s][o] + T[d][255 - o], with o
// the alpha (or the mask's weight scaled by it), or a plain copy.
void ReferenceDraw(const Surface& src, Surface& dst, const PixelRect& clip, int x, int y) {
  const auto& t = MulTable();
  const int cells = std::max<int>(src.cell_count, 1), cw = src.width / cells;
  if (src.current_cell < 0 || src.current_cell >= cells) return;
  const bool masked = src.mode == TransparencyMode::kAlpha;
  const int w = masked ? cw / 2 : cw;
  const int alpha = src.alpha == -1 ? -1 : std::clamp<int>(src.alpha, 0, 255);
  for (int j = 0; j < src.height; ++j)
    for (int i = 0; i < w; ++i) {
      const int dx = x + i, dy = y + j;
      if (dx < std::max(clip.left, 0) || dx >= std::min<int>(clip.right, dst.width)) continue;
      if (dy < std::max(clip.top, 0) || dy >= std::min<int>(clip.bottom, dst.height)) continue;
      const int sx = src.current_cell * cw + i;
      uint8_t s[3];
      if (!SourcePixel(src, sx, j, s)) continue;
      int o = alpha < 0 ? 255 : alpha;
      if (masked) {
        const int weight = 255 - src.Row(j)[(sx + w) * 3];
        o = alpha < 0 ? weight : t[weight][alpha];
      }
      uint8_t* d = dst.Row(dy) + dx * 3;
      for (int c = 0; c < 3; ++c)
        d[c] = o == 255 && alpha < 0 ? s[c] : static_cast<uint8_t>(t[s[c]][o] + t[d[c]][255 - o]);
    }
}

// Pictures of few colours and few mask levels, so keys, runs and the
// mask's 0 and 255 come up often.
Surface RandomPicture(std::mt19937& rng, int bits, TransparencyMode mode) {
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const int cells = 1 + pick(3), cell_w = 1 + pick(mode == TransparencyMode::kAlpha ? 120 : 40);
  Surface s;
  s.Create(cells * cell_w * (mode == TransparencyMode::kAlpha ? 2 : 1), 1 + pick(12), bits);
  const uint8_t levels[] = {0, 0, 0, 255, 255, 1, 128, 254};
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      if (bits == 8) {
        s.Row(y)[x] = static_cast<uint8_t>(pick(4) == 0 ? pick(256) : pick(3));
        continue;
      }
      const uint8_t v[3] = {static_cast<uint8_t>(pick(2) * 0x30), static_cast<uint8_t>(pick(2) * 0x20),
                            static_cast<uint8_t>(pick(8) == 0 ? pick(256) : 0x10)};
      std::memcpy(s.Row(y) + x * 3, v, 3);
    }
  if (mode == TransparencyMode::kAlpha) {  // the right half of every cell is its mask
    const int cw = s.width / cells;
    for (int y = 0; y < s.height; ++y)
      for (int c = 0; c < cells; ++c) {
        // Runs of one level, long ones too, so long clear runs come up.
        uint8_t m = 0;
        for (int x = c * cw + cw / 2, run = 0; x < (c + 1) * cw; ++x, --run) {
          if (run <= 0) m = levels[pick(8)], run = pick(4) == 0 ? pick(60) : 1;
          std::memset(s.Row(y) + x * 3, m, 3);
          if (pick(6) == 0) s.Row(y)[x * 3 + 1] = static_cast<uint8_t>(pick(256));  // only blue counts
        }
      }
  }
  if (bits == 8) {
    s.MutablePalette().resize(static_cast<size_t>(pick(2) ? 256 : 8));  // indices past the palette show black
    for (auto& p : s.MutablePalette()) p = PaletteEntry{uint8_t(pick(256)), uint8_t(pick(256)), uint8_t(pick(256)), 0};
  }
  s.mode = mode;
  s.cell_count = cells;
  s.current_cell = pick(cells);
  s.key_red = 0x10, s.key_green = 0x20 * pick(2), s.key_blue = 0x30 * pick(2), s.key_index = pick(3);
  const int alphas[] = {-1, -1, 0, 1, 128, 254, 255, 300, -7};
  s.alpha = alphas[pick(9)];
  return s;
}

void DrawRandomScenes(const DrawKernels& kernels) {
  SCOPED_TRACE(kernels.name);
  std::mt19937 rng(20240611);
  const TransparencyMode modes[] = {TransparencyMode::kLeftUp, TransparencyMode::kAlpha, TransparencyMode::kColorKey,
                                    TransparencyMode::kCopy};
  for (int round = 0; round < 3000; ++round) {
    const TransparencyMode mode = modes[round % 4];
    const int bits = mode != TransparencyMode::kAlpha && rng() % 3 == 0 ? 8 : 24;
    Surface src = RandomPicture(rng, bits, mode);
    Surface dst;
    dst.Create(1 + static_cast<int>(rng() % 90), 1 + static_cast<int>(rng() % 14), 24);
    for (auto& b : dst.MutablePixels()) b = static_cast<uint8_t>(rng());
    Surface expected = dst;
    auto coord = [&rng](int span) { return static_cast<int>(rng() % static_cast<unsigned>(span + 20)) - 10; };
    const int l = coord(dst.width), t = coord(dst.height);
    const PixelRect clip{l, t, l + static_cast<int>(rng() % 100), t + static_cast<int>(rng() % 20)};
    const int x = coord(dst.width), y = coord(dst.height);
    // Drawn twice, the second time from what the first draw remembered,
    // then with another alpha, and once more after the picture changed in
    // place.
    for (int pass = 0; pass < 4; ++pass) {
      if (pass == 2) src.alpha = src.alpha == -1 ? 90 : -1;
      if (pass == 3)
        for (int k = 0; k < 5; ++k) src.MutablePixels()[rng() % src.Pixels().size()] ^= 0x10;
      ReferenceDraw(src, expected, clip, x, y);
      DrawSurfaceWith(kernels, src, dst, clip, x, y);
      ASSERT_EQ(dst.Pixels(), expected.Pixels())
          << "round " << round << " pass " << pass << " mode " << static_cast<int>(mode) << " bits " << bits
          << " alpha " << src.alpha;
    }
    // Another cell of the same strip uses the same memo.
    src.current_cell = (src.current_cell + 1) % src.cell_count;
    ReferenceDraw(src, expected, clip, x, y);
    DrawSurfaceWith(kernels, src, dst, clip, x, y);
    ASSERT_EQ(dst.Pixels(), expected.Pixels()) << "round " << round << " next cell";
  }
}

// Masked strips whose rows are single weighted runs of every width around
// the vector step (so a run's last step overlaps the one before), in a cell
// beside other cells, drawn whole and cut by the clip on either side. The
// mask's green and red bytes differ from its blue one, which alone counts.
TEST(DrawSurface, MaskedRunsOfEveryWidthMatchTheReference) {
  const int alphas[] = {-1, 0, 1, 180, 255};
  for (const DrawKernels* kernels : AvailableKernels()) {
    SCOPED_TRACE(kernels->name);
    for (int width = 1; width <= 40; ++width)
      for (int cells = 1; cells <= 2; ++cells)
        for (int alpha : alphas) {
          Surface src;
          src.Create(cells * width * 2, 3, 24);
          for (int y = 0; y < src.height; ++y)
            for (int c = 0; c < cells; ++c)
              for (int x = 0; x < width; ++x) {
                uint8_t* picture = src.Row(y) + (c * width * 2 + x) * 3;
                uint8_t* mask = picture + width * 3;
                for (int k = 0; k < 3; ++k) picture[k] = static_cast<uint8_t>(x * 37 + y * 11 + k * 5 + c * 90);
                mask[0] = static_cast<uint8_t>(y == 1 ? 0 : 1 + (x * 29 + y) % 254);  // row 1: opaque
                mask[1] = 0, mask[2] = 255;
              }
          src.mode = TransparencyMode::kAlpha;
          src.cell_count = cells;
          src.current_cell = cells - 1;
          src.alpha = alpha;
          const PixelRect clips[] = {{0, 0, 64, 8}, {5, 0, 64, 8}, {0, 0, 4 + width - 1, 8}};
          for (const PixelRect& clip : clips) {
            Surface dst, expected;
            dst.Create(64, 8, 24);
            for (size_t i = 0; i < dst.Pixels().size(); ++i) dst.MutablePixels()[i] = static_cast<uint8_t>(i * 7 + 3);
            expected = dst;
            ReferenceDraw(src, expected, clip, 4, 2);
            DrawSurfaceWith(*kernels, src, dst, clip, 4, 2);
            ASSERT_EQ(dst.Pixels(), expected.Pixels())
                << "width " << width << " cells " << cells << " alpha " << alpha << " clip left " << clip.left;
          }
        }
  }
}

// Every kind of drawing kernel this processor runs, each drawing the same
// random scenes.
TEST(DrawSurface, FastPathsMatchAPixelByPixelReference) {
  if (AvailableKernels().size() == 1)
    std::printf("no vector kernels on this processor: only the portable ones are compared\n");
  for (const DrawKernels* kernels : AvailableKernels()) {
    DrawRandomScenes(*kernels);
  }
}

}  // namespace
}  // namespace velq::test
