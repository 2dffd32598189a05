// The cursor file reader: static and animated cursors of our own making,
// and broken files, which are refused without reading outside the bytes.
#include "platform/cursor_file.h"

#include <gtest/gtest.h>

#include "support/cursor_files.h"

namespace velq::test {
namespace {

// Builds cursor files in memory with MakeCur and MakeAni and passes them to ReadCursorFile through
// this helper, which views the string's bytes without copying them. Good files are checked for
// pixels, hot spot, chosen size and animation steps. Broken ones are made by overwriting single
// fields of a good file and must give no images and a reason in `why`. The last test cuts a good
// animation at every length.
std::optional<CursorImages> Read(const std::string& bytes, std::string* why = nullptr) {
  return ReadCursorFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), why);
}

// Red with a hidden (mask) top-left pixel; the 32-bit picture carries its
// own alpha instead, half transparent on the top row.
uint32_t Masked(int x, int y) {
  return x == 0 && y == 0 ? 0x00000000u : 0xFFFF0000u;
}

TEST(CursorFile, StaticCursorKeepsPixelsMaskAndHotSpot) {
  struct Case {
    int bits;
    std::function<uint32_t(int, int)> argb;
    uint32_t top_left, inside;
  };
  const Case cases[] = {
      {24, Masked, 0x00000000u, 0xFFFF0000u},
      {1, [](int x, int y) { return x == 0 && y == 0 ? 0u : 0xFFFFFFFFu; }, 0x00000000u, 0xFFFFFFFFu},
      {32, [](int, int y) { return y == 0 ? 0x80112233u : 0xFF445566u; }, 0x80112233u, 0xFF445566u},
  };
  for (const Case& c : cases) {
    CurLayout layout;
    // A width of 5 makes the rows need padding: bitmap rows are filled up to four bytes, so 24-bit
    // rows of 15 bytes take 16.
    layout.width = 5, layout.height = 3, layout.bits = c.bits, layout.argb = c.argb;
    const auto images = Read(MakeCur(layout));
    ASSERT_TRUE(images) << c.bits;
    ASSERT_EQ(images->frames.size(), 1u);
    EXPECT_FALSE(images->Animated());
    const CursorFrame& f = images->frames[0];
    EXPECT_EQ(f.width, 5);
    EXPECT_EQ(f.height, 3);
    EXPECT_EQ(f.hot_x, 1);
    EXPECT_EQ(f.hot_y, 2);
    EXPECT_EQ(f.argb[0], c.top_left) << c.bits;
    // Index 14 is the last pixel, row 2 and column 4. Bitmaps store the bottom row first, so the
    // 32-bit case, whose top row differs, would show rows left upside down.
    EXPECT_EQ(f.argb[2 * 5 + 4], c.inside) << c.bits;
  }
}

TEST(CursorFile, MaskedPixelOverColourBecomesBlackAndHotSpotIsClamped) {
  CurLayout layout;
  layout.hot_x = 200, layout.hot_y = 9;                                         // outside the 4x4 picture
  layout.argb = [](int x, int) { return x == 0 ? 0x00FFFFFFu : 0xFF00FF00u; };  // mask over white: inverts
  const auto images = Read(MakeCur(layout));
  ASSERT_TRUE(images);
  // Alpha 0 over white asks to invert the screen, which an ARGB pixel cannot express, so opaque
  // black is expected.
  EXPECT_EQ(images->frames[0].argb[0], 0xFF000000u);
  // 200 and 9 are both held to 3, the last column and row of a 4x4 picture.
  EXPECT_EQ(images->frames[0].hot_x, 3);
  EXPECT_EQ(images->frames[0].hot_y, 3);
}

TEST(CursorFile, OfSeveralSizesThePictureNearest32IsTaken) {
  CurLayout small, large;
  small.width = small.height = 16;
  large.width = large.height = 32;
  large.argb = [](int, int) { return 0xFF0000FFu; };
  // The 16-pixel picture comes first, so simply taking the first one would fail.
  const auto images = Read(MakeCur({small, large}));
  ASSERT_TRUE(images);
  EXPECT_EQ(images->frames[0].width, 32);
  EXPECT_EQ(images->frames[0].argb[0], 0xFF0000FFu);
}

TEST(CursorFile, AnimatedCursorFollowsSequenceAndRates) {
  CurLayout red, blue;
  blue.argb = [](int, int) { return 0xFF0000FFu; };
  AniLayout ani;
  ani.frames = {MakeCur(red), MakeCur(blue)};
  ani.sequence = {0, 1, 1};
  ani.rates = {6, 12, 0};  // 0 would spin: held at one jiffy
  const auto images = Read(MakeAni(ani));
  ASSERT_TRUE(images);
  EXPECT_TRUE(images->Animated());
  ASSERT_EQ(images->frames.size(), 2u);
  // Steps name frames by index, so blue, shown twice, is stored once: two frames, three steps.
  ASSERT_EQ(images->steps.size(), 3u);
  EXPECT_EQ(images->steps[0].frame, 0u);
  EXPECT_EQ(images->steps[1].frame, 1u);
  // A jiffy is 1/60 second: 6 give 100 ms, 12 give 200 ms, and the 0 held at 1 gives 16.7, rounded
  // to 17.
  EXPECT_EQ(images->steps[0].ms, 100u);
  EXPECT_EQ(images->steps[1].ms, 200u);
  EXPECT_EQ(images->steps[2].ms, 17u);
  EXPECT_EQ(images->frames[1].argb[0], 0xFF0000FFu);

  AniLayout plain;  // no sequence, no rates: frames in order at the header's rate
  plain.frames = {MakeCur(red), MakeCur(blue)};
  plain.jiffies = 3;
  const auto p = Read(MakeAni(plain));
  ASSERT_TRUE(p);
  ASSERT_EQ(p->steps.size(), 2u);
  EXPECT_EQ(p->steps[1].frame, 1u);
  EXPECT_EQ(p->steps[1].ms, 50u);
}

// Overwrites four bytes in place, lowest first, as these files store numbers: 300 becomes 2C 01 00
// 00. All four must already exist in the string.
void PutU32At(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST(CursorFile, BrokenFilesAreRefused) {
  const std::string cur = MakeCur();
  // Picture offsets: directory 6 + 16 bytes, then the bitmap header.
  constexpr size_t kEntry = 6, kPicture = 22;
  // Works on a copy, so each case has just its one broken field.
  auto edited = [&](size_t at, uint32_t v) {
    std::string s = cur;
    PutU32At(s, at, v);
    return s;
  };
  // Used for two-byte fields, where a four-byte write would also spoil the field after it.
  auto edited16 = [&](size_t at, uint32_t v) {
    std::string s = cur;
    s[at] = static_cast<char>(v & 0xFF), s[at + 1] = static_cast<char>(v >> 8);
    return s;
  };
  CurLayout blue;
  AniLayout no_icons{{MakeCur(blue)}, 6, {}, {}, 0};
  // One frame means only index 0 exists, so the step naming 3 must be refused.
  AniLayout bad_sequence{{MakeCur(blue)}, 6, {}, {0, 3}, 1};
  AniLayout no_frames{{}, 6, {}, {}, 1};
  std::string ani_chunk_too_long = MakeAni(AniLayout{{MakeCur(blue)}, 6, {}, {}, 1});
  PutU32At(ani_chunk_too_long, 16, 0x7FFFFFF0);          // the anih chunk's size
  std::string big_palette = edited16(kPicture + 14, 8);  // 8 bits with 300 colours used
  // Eight bits can index at most 256 colours, so 300 is more than the depth allows.
  PutU32At(big_palette, kPicture + 32, 300);
  std::string png = cur;
  png.replace(kPicture, 4, "\x89PNG");
  // Some values target arithmetic: 0xFFFFFFF0 plus the picture's size wraps in 32 bits, and
  // 0xFFFFFFF8 is -8 as a signed height. The RIFF case gives its length, 12, because the text
  // holds zero bytes.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header only", cur.substr(0, 6)},
      {"directory cut short", cur.substr(0, 12)},
      {"picture cut short", cur.substr(0, cur.size() - 3)},
      {"wrong type", edited16(2, 3)},
      {"no pictures", edited16(4, 0)},
      {"too many pictures", edited16(4, 5000)},
      {"offset outside the file", edited(kEntry + 12, 0xFFFFFFF0)},
      {"size outside the file", edited(kEntry + 8, 0x7FFFFFFF)},
      {"header size beyond the picture", edited(kPicture, 0x10000)},
      {"zero width", edited(kPicture + 4, 0)},
      {"negative height", edited(kPicture + 8, 0xFFFFFFF8)},
      {"too wide", edited(kPicture + 4, 100000)},
      {"unknown depth", edited16(kPicture + 14, 7)},
      {"compressed", edited(kPicture + 16, 1)},
      {"PNG picture", png},
      {"palette beyond the depth", big_palette},
      {"animation: raw frames", MakeAni(no_icons)},
      {"animation: step names a missing frame", MakeAni(bad_sequence)},
      {"animation: no frames", MakeAni(no_frames)},
      {"animation: chunk beyond the file", ani_chunk_too_long},
      {"animation: no header", std::string("RIFF\x04\x00\x00\x00"
                                           "ACON",
                                           12)},
      {"too big", std::string(kMaxCursorFileBytes + 1, '\0')},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a reason left by an earlier one cannot pass the check.
    std::string why;
    EXPECT_FALSE(Read(c.bytes, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

// Every prefix of a good file is read or refused, never read past.
TEST(CursorFile, EveryCutOfAGoodFileIsHandled) {
  AniLayout ani;
  ani.frames = {MakeCur(), MakeCur()};
  ani.sequence = {1, 0};
  const std::string full = MakeAni(ani);
  // Results are ignored, as a cut may be read or refused. substr gives each cut its own string, so
  // reading past its end does not just land in the rest of `full`.
  for (size_t n = 0; n < full.size(); ++n) Read(full.substr(0, n));
  EXPECT_TRUE(Read(full));
}

}  // namespace
}  // namespace velq::test
