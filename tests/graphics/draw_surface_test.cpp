#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "graphics/graphics.h"
#include "graphics_test_util.h"

namespace velq::test {
namespace {

uint32_t Grey(int v) {
  return static_cast<uint32_t>(v) * 0x010101u;
}

TEST(MulTable, RoundsEachProductDown) {
  const auto& t = MulTable();
  EXPECT_EQ(t[255][77], 77);
  EXPECT_EQ(t[0][200], 0);
  EXPECT_EQ(t[128][128], 64);  // 16384 / 255 = 64.25
  EXPECT_EQ(t[200][128], 100);
  EXPECT_EQ(t[254][254], 253);
}

// One grey pixel drawn over one grey pixel, checked against values worked
// out by hand from floor(a * b / 255) per product.
struct BlendCase {
  TransparencyMode mode;
  int alpha;
  int src, mask, dst;
  int expected;
};

TEST(DrawSurface, BlendsMatchHandComputedValues) {
  const BlendCase cases[] = {
      {TransparencyMode::kCopy, -1, 200, 0, 100, 200},
      {TransparencyMode::kCopy, 128, 200, 0, 100, 149},  // 100 + 49: the exact blend is 150.2
      {TransparencyMode::kCopy, 255, 10, 0, 250, 10},    // 255 goes through the blend and looks opaque
      {TransparencyMode::kCopy, 0, 10, 0, 250, 250},     // invisible
      {TransparencyMode::kAlpha, -1, 200, 0, 50, 200},   // black mask shows the picture
      {TransparencyMode::kAlpha, -1, 200, 255, 50, 50},  // white mask shows what is behind
      {TransparencyMode::kAlpha, -1, 200, 100, 50, 140},
      {TransparencyMode::kAlpha, 128, 200, 100, 50, 94},  // o = T[155][128] = 77
      {TransparencyMode::kAlpha, 0, 90, 0, 40, 40},
  };
  for (const BlendCase& c : cases) {
    const bool alpha_mode = c.mode == TransparencyMode::kAlpha;
    Surface src = SolidSurface(alpha_mode ? 2 : 1, 1, Grey(c.src));
    if (alpha_mode) SetPixel(src, 1, 0, Grey(c.mask));
    src.mode = c.mode;
    src.alpha = c.alpha;
    Surface dst = SolidSurface(1, 1, Grey(c.dst));
    DrawSurface(src, dst, PixelRect{0, 0, 1, 1}, 0, 0);
    EXPECT_EQ(PixelOf(dst, 0, 0), Grey(c.expected))
        << "mode " << static_cast<int>(c.mode) << " alpha " << c.alpha << " mask " << c.mask;
  }
}

// The run blend computes the products without the table; every alpha and
// byte pair must still match it.
TEST(DrawSurface, RunBlendMatchesTheTableEverywhere) {
  const auto& t = MulTable();
  for (int a = 0; a < 256; ++a) {
    Surface src, dst;
    src.Create(256, 1, 24);
    dst.Create(256, 1, 24);
    for (int i = 0; i < 256; ++i) SetPixel(src, i, 0, Grey(i)), SetPixel(dst, i, 0, Grey((i * 37 + a) & 0xFF));
    src.mode = TransparencyMode::kCopy;
    src.alpha = a;
    DrawSurface(src, dst, PixelRect{0, 0, 256, 1}, 0, 0);
    for (int i = 0; i < 256; ++i) {
      const int d = (i * 37 + a) & 0xFF;
      ASSERT_EQ(PixelOf(dst, i, 0), Grey(t[i][a] + t[d][255 - a])) << "alpha " << a << " src " << i;
    }
  }
}

// A 3x1 source: key, other, key, drawn over blue; keyed pixels stay blue.
TEST(DrawSurface, KeyedModesOnTrueColourAndPalette) {
  const uint32_t kBlue = 0x0000FF, kRed = 0xFF0000, kGreen = 0x00FF00;
  struct Case {
    int bits;
    TransparencyMode mode;
  } cases[] = {{24, TransparencyMode::kLeftUp},
               {24, TransparencyMode::kColorKey},
               {8, TransparencyMode::kLeftUp},
               {8, TransparencyMode::kColorKey}};
  for (const Case& c : cases) {
    Surface src;
    src.Create(3, 1, c.bits);
    if (c.bits == 24) {
      SetPixel(src, 0, 0, kRed), SetPixel(src, 1, 0, kGreen), SetPixel(src, 2, 0, kRed);
      src.key_red = 255;  // the key colour: red
    } else {
      src.MutablePalette()[1] = PaletteEntry{0, 0, 255, 0};  // red
      src.MutablePalette()[2] = PaletteEntry{0, 255, 0, 0};  // green
      src.Row(0)[0] = 1, src.Row(0)[1] = 2, src.Row(0)[2] = 1;
      src.key_index = 1;
    }
    src.mode = c.mode;
    Surface dst = SolidSurface(3, 1, kBlue);
    DrawSurface(src, dst, PixelRect{0, 0, 3, 1}, 0, 0);
    EXPECT_EQ(PixelOf(dst, 0, 0), kBlue) << c.bits;
    EXPECT_EQ(PixelOf(dst, 1, 0), kGreen) << c.bits;
    EXPECT_EQ(PixelOf(dst, 2, 0), kBlue) << c.bits;
    // Copy mode draws every pixel; an alpha blends the ones not keyed.
    src.mode = TransparencyMode::kCopy;
    DrawSurface(src, dst, PixelRect{0, 0, 3, 1}, 0, 0);
    EXPECT_EQ(PixelOf(dst, 0, 0), kRed) << c.bits;
  }
}

// Long rows with keys at every kind of position, including colours that
// share one or two bytes with the key, against a pixel-by-pixel reference.
TEST(DrawSurface, KeyedRowsMatchAPixelByPixelReference) {
  const uint32_t colors[] = {0x102030, 0x102031, 0x112030, 0x302010, 0x201030, 0x000000};
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int width : {1, 7, 8, 9, 17, 333}) {
    Surface src;
    src.Create(width, 3, 24);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x) SetPixel(src, x, y, colors[next() % 6]);
    src.mode = TransparencyMode::kColorKey;
    src.key_red = 0x10, src.key_green = 0x20, src.key_blue = 0x30;
    Surface dst = SolidSurface(width, 3, 0xABCDEF);
    DrawSurface(src, dst, PixelRect{0, 0, width, 3}, 0, 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t c = PixelOf(src, x, y);
        ASSERT_EQ(PixelOf(dst, x, y), c == 0x102030u ? 0xABCDEFu : c) << width << " " << x << "," << y;
      }
  }
}

TEST(DrawSurface, LeftUpKeyComesFromTheWholeStrip) {
  // Two cells of 2x1: cell 0 = (key, A), cell 1 = (key, B). Cell 1 drawn.
  Surface src;
  src.Create(4, 1, 24);
  SetPixel(src, 0, 0, 0x112233), SetPixel(src, 1, 0, 0xAAAAAA);
  SetPixel(src, 2, 0, 0x112233), SetPixel(src, 3, 0, 0xBBBBBB);
  src.mode = TransparencyMode::kLeftUp;
  src.cell_count = 2;
  src.current_cell = 1;
  Surface dst = SolidSurface(2, 1, 0);
  DrawSurface(src, dst, PixelRect{0, 0, 2, 1}, 0, 0);
  EXPECT_EQ(PixelOf(dst, 0, 0), 0u);
  EXPECT_EQ(PixelOf(dst, 1, 0), 0xBBBBBBu);
}

TEST(DrawSurface, ClipsToTheRectangleAndDrawsExactFitsWhole) {
  Surface src = SolidSurface(4, 4, 0xFFFFFF);
  src.mode = TransparencyMode::kCopy;
  Surface dst = SolidSurface(10, 10, 0);
  DrawSurface(src, dst, PixelRect{2, 2, 8, 8}, 0, 0);  // partly outside the clip on the left and top
  EXPECT_EQ(PixelOf(dst, 1, 1), 0u);
  EXPECT_EQ(PixelOf(dst, 2, 2), 0xFFFFFFu);
  EXPECT_EQ(PixelOf(dst, 3, 3), 0xFFFFFFu);
  EXPECT_EQ(PixelOf(dst, 4, 4), 0u);
  Surface dst2 = SolidSurface(10, 10, 0);
  DrawSurface(src, dst2, PixelRect{0, 0, 8, 8}, 4, 4);  // x + width - 1 = 7, the last column inside
  EXPECT_EQ(PixelOf(dst2, 7, 7), 0xFFFFFFu);
  EXPECT_EQ(PixelOf(dst2, 8, 8), 0u);
  // A clip larger than the destination, and a picture far outside, are safe.
  DrawSurface(src, dst2, PixelRect{-100, -100, 1000, 1000}, 8, -2);
  EXPECT_EQ(PixelOf(dst2, 9, 0), 0xFFFFFFu);
  DrawSurface(src, dst2, PixelRect{0, 0, 10, 10}, 5000, 5000);
  // Positions at the ends of the int range (a script or a save file can
  // hold them) draw nothing and wrap nowhere.
  Surface dst3 = SolidSurface(10, 10, 0);
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  for (auto [x, y] : {std::pair{kMax, 0}, {0, kMax}, {kMin, 0}, {0, kMin}, {kMax - 2, kMax - 2}, {kMin, kMin}})
    DrawSurface(src, dst3, PixelRect{0, 0, 10, 10}, x, y);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(PixelOf(dst3, x, y), 0u) << x << "," << y;
}

TEST(DrawSurface, UndrawableSourcesDrawNothing) {
  Surface dst = SolidSurface(2, 1, 0x123456);
  Surface one_bit;
  one_bit.Create(2, 1, 1);
  Surface four_bit;
  four_bit.Create(2, 1, 4);
  Surface alpha8;
  alpha8.Create(2, 1, 8);
  alpha8.MutablePalette()[0] = PaletteEntry{255, 255, 255, 0};
  alpha8.mode = TransparencyMode::kAlpha;
  Surface off_strip = SolidSurface(2, 1, 0xFFFFFF);
  off_strip.current_cell = 3;  // a strip stepped past its end
  for (Surface* s : {&one_bit, &four_bit, &alpha8, &off_strip}) {
    s->mode = s == &alpha8 ? TransparencyMode::kAlpha : TransparencyMode::kCopy;
    DrawSurface(*s, dst, PixelRect{0, 0, 2, 1}, 0, 0);
    EXPECT_EQ(PixelOf(dst, 0, 0), 0x123456u);
  }
}

TEST(DrawSurface, PaletteIndexBeyondTheFilesPaletteIsBlack) {
  Surface src;
  src.Create(1, 1, 8);
  src.MutablePalette().resize(16);
  src.Row(0)[0] = 200;
  src.mode = TransparencyMode::kCopy;
  Surface dst = SolidSurface(1, 1, 0xFFFFFF);
  DrawSurface(src, dst, PixelRect{0, 0, 1, 1}, 0, 0);
  EXPECT_EQ(PixelOf(dst, 0, 0), 0u);
}

// Ways to write a picture's pixels, each leaving at least one byte not
// black, the last two from the white 8x8 `other`.
struct PictureWrite {
  const char* what;
  void (*make)(Surface&, const Surface& other);
};
const PictureWrite kPixelWrites[] = {
    {"Row", [](Surface& s, const Surface&) { s.Row(3)[5] = 1; }},
    {"MutablePixels", [](Surface& s, const Surface&) { s.MutablePixels()[7] = 1; }},
    {"Fill",
     [](Surface& s, const Surface&) {
       s.Fill(PixelRect{1, 1, 2, 2}, 0, 0, 1);
     }},
    {"CopyRect", [](Surface& s, const Surface& o) { s.CopyRect(2, 2, 3, 3, o, 0, 0); }},
    {"CopyPixels", [](Surface& s, const Surface& o) { s.CopyPixels(o); }},
    {"copied over", [](Surface& s, const Surface& o) { s = o; }},
};

// Kept compositions and run memos trust a picture's version: every way to
// change its pixels, palette or size must move it on, an assignment too,
// even from a picture that happens to show the same number.
TEST(Surface, EveryWriteMovesTheVersionOn) {
  const Surface other = SolidSurface(8, 8, 0xFFFFFF);
  std::vector<PictureWrite> writes(std::begin(kPixelWrites), std::end(kPixelWrites));
  writes.insert(writes.end(), {
                                  {"MutablePalette", [](Surface& s, const Surface&) { s.MutablePalette(); }},
                                  {"Create", [](Surface& s, const Surface&) { s.Create(4, 4, 24); }},
                                  {"Release", [](Surface& s, const Surface&) { s.Release(); }},
                                  {"moved over", [](Surface& s, const Surface& o) { s = Surface(o); }},
                              });
  for (const PictureWrite& w : writes) {
    Surface s = other;  // the same version as `other`
    const uint64_t before = s.Version();
    w.make(s, other);
    EXPECT_GT(s.Version(), before) << w.what;
  }
}

// A fresh picture's pages are left untouched and clearing one known to be
// black writes nothing; neither may leave a byte of what was there before.
TEST(Surface, CreatedAndClearedPicturesAreBlackWhateverTheyHeld) {
  const Surface white = SolidSurface(8, 8, 0xFFFFFF);
  auto all_zero = [](const Surface& s) {
    for (uint8_t b : s.Pixels())
      if (b != 0) return false;
    return true;
  };
  for (const PictureWrite& w : kPixelWrites) {
    Surface s;
    s.Create(8, 8, 24);
    s.Fill(s.Bounds(), 0, 0, 0);  // known black: writes nothing
    w.make(s, white);
    s.Fill(s.Bounds(), 0, 0, 0);
    EXPECT_TRUE(all_zero(s)) << w.what << ", then cleared";
    w.make(s, white);
    s.Create(8, 8, 24);  // the same buffer again
    EXPECT_TRUE(all_zero(s)) << w.what << ", then created again";
  }
  Surface s = white;
  s.Create(4, 4, 24);  // smaller, then larger again within the old buffer
  s.Create(8, 8, 24);
  EXPECT_TRUE(all_zero(s));
  s.Create(64, 64, 24);  // a new, larger buffer
  EXPECT_TRUE(all_zero(s));
  EXPECT_EQ(s.Pixels().size(), 64u * 64 * 3);
}

}  // namespace
}  // namespace velq::test
