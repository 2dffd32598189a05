#include <gtest/gtest.h>

#include "core/fatal.h"
#include "graphics/bmp_reader.h"
#include "graphics/graphics.h"
#include "graphics/image_tag.h"
#include "graphics_test_util.h"
#include "support/huge_picture.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

// Copies by iterator range, so the zero bytes that fill BMP headers don't cut the data short.
std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// file_start is the index just past the tag's semicolon: in ":c;a.bmp" that is 3, and 0 for a name
// without a tag. A time of -1 means the times are per cell and stand in the list, as in
// "<100,200>".
TEST(ImageTag, ParsesModesAndAnimation) {
  struct Case {
    const char* name;
    TransparencyMode mode;
    bool has_mode;
    int cells, time, anim;
    std::vector<int32_t> list;
    size_t file_start;
  } cases[] = {
      {"a.bmp", TransparencyMode::kCopy, false, 1, 0, 0, {}, 0},
      {":c;a.bmp", TransparencyMode::kCopy, true, 1, 0, 0, {}, 3},
      {": \ta;x", TransparencyMode::kAlpha, true, 1, 0, 0, {}, 5},
      {":l/3,160,2;cursor0.bmp", TransparencyMode::kLeftUp, true, 3, 160, 2, {}, 11},
      {":/3,100,0;s.bmp", TransparencyMode::kCopy, false, 3, 100, 0, {}, 10},
      {":c/2,<100,200>,1;s.bmp", TransparencyMode::kCopy, true, 2, -1, 1, {100, 200}, 17},
      {":c/3 cells,50 ms,0;s.bmp", TransparencyMode::kCopy, true, 3, 50, 0, {}, 19},
  };
  for (const Case& c : cases) {
    ImageTag tag;
    // Starts at a value no case expects, so the untagged name passes only if the parser itself
    // writes 0.
    size_t start = 99;
    ASSERT_EQ(ParseImageTag(c.name, &tag, &start), TagParse::kOk) << c.name;
    EXPECT_EQ(tag.has_mode, c.has_mode) << c.name;
    // Without a mode letter the mode is left to the loader's default, so the mode column of those
    // rows is not compared.
    if (c.has_mode) {
      EXPECT_EQ(tag.mode, c.mode) << c.name;
    }
    EXPECT_EQ(tag.cell_count, c.cells) << c.name;
    EXPECT_EQ(tag.cell_time_ms, c.time) << c.name;
    EXPECT_EQ(tag.animation_mode, c.anim) << c.name;
    EXPECT_EQ(tag.cell_time_list, c.list) << c.name;
    EXPECT_EQ(start, c.file_start) << c.name;
  }
  ImageTag tag;
  size_t start = 0;
  ASSERT_EQ(ParseImageTag(":#ff8000;k.bmp", &tag, &start), TagParse::kOk);
  EXPECT_EQ(tag.mode, TransparencyMode::kColorKey);
  EXPECT_EQ(tag.key_red, 255);
  EXPECT_EQ(tag.key_green, 128);
  EXPECT_FALSE(tag.has_key_index);
  // Reuses the tag of the colour parse above, so the has_key_color check below also catches a flag
  // left over from it.
  ASSERT_EQ(ParseImageTag(":!17;k.bmp", &tag, &start), TagParse::kOk);
  EXPECT_EQ(tag.key_index, 17);
  EXPECT_FALSE(tag.has_key_color);
  EXPECT_FALSE(tag.stamped);
}

TEST(ImageTag, MalformedTagsAreErrors) {
  // All but the last lack the closing semicolon, even ":/3,100,0", whose fields are complete. The
  // last is well formed but asks for zero cells.
  for (const char* name : {":c", ":c/3,100", ":/2,<100,200", ":/2,<100", ":/3,100,0", ":/0,100,0;a.bmp"}) {
    ImageTag tag;
    size_t start = 0;
    EXPECT_EQ(ParseImageTag(name, &tag, &start), TagParse::kTagError) << name;
  }
  ImageTag tag;
  size_t start = 0;
  // Bad hex digits and too few digits have a result of their own, because the loader reports them
  // with a different message.
  EXPECT_EQ(ParseImageTag(":#12zz56;a.bmp", &tag, &start), TagParse::kColorError);
  EXPECT_EQ(ParseImageTag(":#12", &tag, &start), TagParse::kColorError);
}

TEST(BmpReader, ReadsEveryDepthTheRightWayUp) {
  // Varies with both x and y, so a flipped picture shows: (2, 1) is 0x801020, while the same
  // column of the other row is 0x800020.
  auto color = [](int x, int y) { return static_cast<uint32_t>(x * 0x10 + y * 0x1000 + 0x800000); };
  for (int bits : {24, 32}) {
    for (bool top_down : {false, true}) {
      BmpLayout layout;
      layout.width = 3, layout.height = 2, layout.bits = bits, layout.top_down = top_down, layout.color = color;
      Surface s;
      ASSERT_TRUE(ReadBmp(Bytes(MakeBmp(layout)), s)) << bits << top_down;
      EXPECT_EQ(s.bits_per_pixel, 24);
      EXPECT_EQ(s.palette_size, 0);
      EXPECT_EQ(PixelOf(s, 2, 1), color(2, 1)) << bits << top_down;
      EXPECT_EQ(PixelOf(s, 0, 0), color(0, 0)) << bits << top_down;
    }
  }
  BmpLayout layout16;
  layout16.width = 2, layout16.height = 2, layout16.bits = 16;
  // Channels are only 0 or 255, since five bits per channel hold those exactly once 31 is widened
  // to 255.
  layout16.color = [](int x, int) { return x ? 0xFF0000u : 0x00FF00u; };
  Surface s16;
  ASSERT_TRUE(ReadBmp(Bytes(MakeBmp(layout16)), s16));
  EXPECT_EQ(PixelOf(s16, 1, 0), 0xFF0000u);
  EXPECT_EQ(PixelOf(s16, 0, 1), 0x00FF00u);
}

TEST(BmpReader, BitFieldLayoutsOf16And32Bits) {
  // 16-bit 5-6-5: pure red, and a mid green (32 of 63).
  BmpLayout layout16;
  layout16.width = 2, layout16.height = 1, layout16.bits = 16;
  std::string file16 = MakeBmp(layout16);
  // Compression 3 means three 4-byte channel masks follow the 40-byte header. They go in at 54,
  // which moves the pixels to 54 + 12 = 66. The masks' explicit length of 12 keeps their zero
  // bytes.
  PutU32(file16, 30, 3);
  file16.insert(54, std::string("\x00\xF8\x00\x00\xE0\x07\x00\x00\x1F\x00\x00\x00", 12));
  PutU32(file16, 10, 66);
  file16[66] = '\x00', file16[67] = '\xF8';  // 0xF800
  file16[68] = '\x00', file16[69] = '\x04';  // 0x0400: green field 32
  Surface s;
  ASSERT_TRUE(ReadBmp(Bytes(file16), s));
  EXPECT_EQ(PixelOf(s, 0, 0), 0xFF0000u);
  // 129.5 rounds up to 130, which is 0x82; rounding down would give 0x81.
  EXPECT_EQ(PixelOf(s, 1, 0), 0x008200u);  // 32 * 255 / 63 rounded
  // 32-bit with red in the top byte: 0xRRGGBBAA.
  BmpLayout layout32;
  layout32.width = 1, layout32.height = 1, layout32.bits = 32;
  std::string file32 = MakeBmp(layout32);
  PutU32(file32, 30, 3);
  file32.insert(54, std::string("\x00\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00", 12));
  PutU32(file32, 10, 66);
  PutU32(file32, 66, 0x12345678);
  ASSERT_TRUE(ReadBmp(Bytes(file32), s));
  EXPECT_EQ(PixelOf(s, 0, 0), 0x123456u);
  // Offset 54 holds the red mask, the first of the three.
  PutU32(file32, 54, 0);  // a channel without bits
  EXPECT_FALSE(ReadBmp(Bytes(file32), s));
}

TEST(BmpReader, PaletteFollowsColoursUsed) {
  BmpLayout layout;
  layout.width = 2, layout.height = 1, layout.bits = 8;
  layout.palette.assign(16, 0);
  layout.palette[3] = 0x123456;
  layout.colors_used = 16;
  layout.color = [](int, int) { return 3u; };
  Surface s;
  ASSERT_TRUE(ReadBmp(Bytes(MakeBmp(layout)), s));
  EXPECT_EQ(s.palette_size, 256);
  EXPECT_EQ(s.Palette().size(), 16u);
  EXPECT_EQ(PixelOf(s, 1, 0), 0x123456u);
  // A colours-used count above 256 is held to the depth's palette.
  layout.palette.assign(256, 0x0000FF);
  layout.colors_used = 5000;
  ASSERT_TRUE(ReadBmp(Bytes(MakeBmp(layout)), s));
  EXPECT_EQ(s.Palette().size(), 256u);
}

TEST(BmpReader, DamagedFilesAreRefusedWithoutReadingPastTheEnd) {
  BmpLayout good;
  good.width = 4, good.height = 4;
  const std::string ok = MakeBmp(good);
  std::vector<std::string> bad;
  bad.push_back(ok.substr(0, 30));             // shorter than the headers
  bad.push_back(ok.substr(0, ok.size() - 1));  // one byte of pixels missing
  std::string huge = ok;
  // 90000 bytes a row times 30000 rows is 2.7 billion, more than a signed 32-bit size can hold.
  PutU32(huge, 18, 30000), PutU32(huge, 22, 30000);  // claims far more than the file holds
  bad.push_back(huge);
  std::string absurd = ok;
  PutU32(absurd, 18, 0x7FFFFFFF);
  bad.push_back(absurd);
  std::string negative = ok;
  // A negative height means top-down rows, but a negative width has no meaning.
  PutU32(negative, 18, static_cast<uint32_t>(-4));
  bad.push_back(negative);
  std::string zero = ok;
  PutU32(zero, 22, 0);
  bad.push_back(zero);
  std::string compressed = ok;
  PutU32(compressed, 30, 1);
  bad.push_back(compressed);
  std::string core_header = ok;
  PutU32(core_header, 14, 12);
  bad.push_back(core_header);
  std::string long_header = ok;
  PutU32(long_header, 14, 0xFFFFFF00);
  bad.push_back(long_header);
  std::string odd_depth = ok;
  odd_depth[28] = 2;
  bad.push_back(odd_depth);
  BmpLayout paletted;
  paletted.bits = 8, paletted.colors_used = 256;  // claims a palette the file lacks
  bad.push_back(MakeBmp(paletted));
  for (size_t i = 0; i < bad.size(); ++i) {
    Surface s;
    EXPECT_FALSE(ReadBmp(Bytes(bad[i]), s)) << i;
    EXPECT_FALSE(s.HasImage()) << i;
  }
  Surface s;
  // The untouched file still loads, so each refusal of a patched copy comes from its one change.
  EXPECT_TRUE(ReadBmp(Bytes(ok), s));
}

TEST(BmpReader, HonoursAPixelOffsetBeyondThePalette) {
  BmpLayout layout;
  layout.width = 1, layout.height = 1;
  layout.color = [](int, int) { return 0xABCDEFu; };
  std::string file = MakeBmp(layout);
  file.insert(54, 8, '\x77');  // extra bytes between header and pixels
  // 54 + 8 = 62. A reader that took the pixels straight after the header would return 0x777777.
  PutU32(file, 10, 62);
  Surface s;
  ASSERT_TRUE(ReadBmp(Bytes(file), s));
  EXPECT_EQ(PixelOf(s, 0, 0), 0xABCDEFu);
}

class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override { game_.WriteBytes("red.bmp", MakeBmp(RedSpec())); }
  static BmpLayout RedSpec() {
    BmpLayout layout;
    layout.width = 6, layout.height = 2;
    layout.color = [](int, int) { return 0xFF0000u; };
    return layout;
  }
  // Runs a load and returns the fatal transcript line, empty when none.
  std::string Load(Surface& s, const std::string& name) {
    ScopedChdir in(game_.dir());
    return fx_.FatalOf([&] { LoadTaggedImage(fx_.engine(), s, name); });
  }
  TempGame game_;
  EngineFixture fx_;
};

TEST_F(LoadTest, TagFieldsAndDefaults) {
  Surface s;
  // Both fields are set beforehand to tell them apart: a load resets alpha to -1 but leaves the
  // key colour alone unless the tag names one.
  s.key_red = 7;
  s.alpha = 100;
  game_.WriteBytes("UP.BMP", MakeBmp(RedSpec()));
  EXPECT_EQ(Load(s, "UP.BMP"), "");              // an upper-case extension is still a BMP
  EXPECT_EQ(s.mode, TransparencyMode::kLeftUp);  // the transmode default
  EXPECT_EQ(s.alpha, -1);
  EXPECT_EQ(s.key_red, 7);
  fx_.engine().graphics.transparency_default = TransparencyMode::kAlpha;
  // Moves the clock on, so the 0 stamp of a single-cell picture differs from the current time an
  // animated one gets.
  fx_.platform().SleepMs(40);
  EXPECT_EQ(Load(s, ":c;red.bmp"), "");
  EXPECT_EQ(s.mode, TransparencyMode::kCopy);
  EXPECT_EQ(s.animation_timestamp_ms, 0u);
  EXPECT_EQ(Load(s, ":/3,100,0;red.bmp"), "");
  EXPECT_EQ(s.mode, TransparencyMode::kAlpha);
  EXPECT_EQ(s.cell_count, 3);
  EXPECT_EQ(s.animation_timestamp_ms, fx_.platform().NowMs());
  // A key index tag keeps the key colour of an earlier load, and back.
  EXPECT_EQ(Load(s, ":#010203;red.bmp"), "");
  EXPECT_EQ(Load(s, ":!9;red.bmp"), "");
  EXPECT_EQ(s.key_red, 1);
  EXPECT_EQ(s.key_index, 9);
  // Unlike the keys, the cell count does not carry over from the earlier three-cell load.
  EXPECT_EQ(s.cell_count, 1);
}

TEST_F(LoadTest, FailuresEndTheRunWithTheirMessages) {
  Surface s;
  EXPECT_EQ(Load(s, "missing.bmp"), "ロードエラー: ファイルmissing.bmpを開けません。");
  EXPECT_EQ(Load(s, ":c/2,<1;red.bmp"), "タグエラー: タグの指定がおかしいです。");
  EXPECT_EQ(Load(s, ":#zz0000;red.bmp"),
            "構文エラー: カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
  game_.WriteBytes("pic.png", "x");
  // The file exists, but with no plug-in registered for its extension it counts as one that can't
  // be opened.
  EXPECT_EQ(Load(s, "pic.png"), "ロードエラー: ファイルpic.pngを開けません。");
  // A registered plug-in that yields nothing is the failed-load error.
  fx_.engine().graphics.image_plugins.push_back("ifpng.spi|png");
  EXPECT_EQ(Load(s, "pic.png"), "エラー: ロード失敗!");
  // Keeps the 54 header bytes and only 6 of the 40 pixel bytes.
  game_.WriteBytes("broken.bmp", MakeBmp(RedSpec()).substr(0, 60));
  EXPECT_EQ(Load(s, "broken.bmp"), "ロードエラー: ファイルbroken.bmpの形式が正しくありません。");
  EXPECT_FALSE(s.HasImage());
}

TEST_F(LoadTest, MissingImagesAreToleratedWhenAllowedAndNamesAreLogged) {
  Engine& e = fx_.engine();
  e.graphics.tolerate_missing_images = 1;
  e.persist.file_log_on = 1;
  Surface s;
  // The missing file is replaced by a small 24-bit picture instead of ending the run.
  EXPECT_EQ(Load(s, ":l/2,10,0;gone.bmp"), "");
  EXPECT_EQ(s.width, 1);
  EXPECT_EQ(s.bits_per_pixel, 24);
  EXPECT_EQ(Load(s, "red.bmp"), "");
  EXPECT_EQ(Load(s, "Red.bmp"), "");
  // Three loads leave two entries: names are logged in upper case without their tag, missing files
  // included, and Red.bmp repeats RED.BMP.
  EXPECT_EQ(e.persist.file_log, (std::vector<std::string>{"GONE.BMP", "RED.BMP"}));
}

// Every use of one file holds one copy of its pixels, whatever its tag; a
// write to one use changes that use alone, and a later load still gets
// the file's own pixels.
TEST_F(LoadTest, UsesOfOneFileShareItsPixelsUntilOneIsWritten) {
  Engine& e = fx_.engine();
  Surface& a = e.graphics.sprite_surfaces[0];
  Surface& b = e.graphics.sprite_surfaces[1];
  EXPECT_EQ(Load(a, "red.bmp"), "");
  EXPECT_EQ(Load(b, ":c;red.bmp"), "");
  EXPECT_EQ(a.Pixels().data(), b.Pixels().data());
  EXPECT_EQ(a.mode, TransparencyMode::kLeftUp);
  EXPECT_EQ(b.mode, TransparencyMode::kCopy);
  const uint64_t version = a.Version();
  SetPixel(a, 1, 0, 0x00FF00);
  EXPECT_NE(a.Version(), version);
  EXPECT_NE(a.Pixels().data(), b.Pixels().data());
  EXPECT_EQ(PixelOf(a, 1, 0), 0x00FF00u);
  EXPECT_EQ(PixelOf(b, 1, 0), 0xFF0000u);
  Surface c;
  EXPECT_EQ(Load(c, "red.bmp"), "");
  EXPECT_EQ(c.Pixels().data(), b.Pixels().data());
  EXPECT_EQ(PixelOf(c, 1, 0), 0xFF0000u);
  // The one holder left of a store writes in place, and the cache forgets
  // it: the next load decodes the file again.
  b.Release();
  SetPixel(c, 2, 0, 0x0000FF);
  Surface d;
  EXPECT_EQ(Load(d, "red.bmp"), "");
  EXPECT_NE(d.Pixels().data(), c.Pixels().data());
  EXPECT_EQ(PixelOf(d, 2, 0), 0xFF0000u);
  // Another file with other bytes is a picture of its own.
  BmpLayout blue = RedSpec();
  blue.color = [](int, int) { return 0x0000FFu; };
  game_.WriteBytes("blue.bmp", MakeBmp(blue));
  EXPECT_EQ(Load(a, "blue.bmp"), "");
  EXPECT_EQ(PixelOf(a, 0, 0), 0x0000FFu);
}

// Memory running out while a picture is loaded, or the pictures held
// passing their bound, is the load error of that picture: never an end
// the run did not choose. Whatever else is held stays as it was.
TEST_F(LoadTest, APictureMemoryCannotHoldIsTheLoadError) {
  Engine& e = fx_.engine();
  // Room for one picture of 7 x 2 (rows of 21 bytes padded to 24), or for
  // the red one of 6 x 2 (rows of 18 bytes padded to 20), not both.
  e.graphics.picture_cache = PictureCache(24 * 2);
  BmpLayout wide = RedSpec();
  wide.width = 7;
  game_.WriteBytes("wide.bmp", MakeBmp(wide));
  game_.WriteBytes("wide.png", test::UniformPng(7, 2, 0x00FF00));
  e.graphics.image_plugins.push_back("ifpng.spi|png");
  Surface held, s;
  EXPECT_EQ(Load(held, "red.bmp"), "");
  EXPECT_EQ(Load(s, ":c;red.bmp"), "");  // shared: takes nothing more
  struct Case {
    const char* name;
    const char* fatal;
  } cases[] = {
      {"wide.bmp", "ロードエラー: ファイルwide.bmpを開けません。"},
      {":a;wide.png", "ロードエラー: ファイルwide.pngを開けません。"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(s, c.name), c.fatal);
    EXPECT_FALSE(s.HasImage()) << c.name;
    std::string title, message;
    EXPECT_FALSE(TryLoadTaggedImage(e, s, c.name, &title, &message));
    EXPECT_EQ(title + ": " + message, Sjis(c.fatal));
  }
  EXPECT_EQ(PixelOf(held, 5, 1), 0xFF0000u);
  // Once the held picture is let go, there is room again.
  held.Release();
  EXPECT_EQ(Load(s, "wide.bmp"), "");
  EXPECT_EQ(s.width, 7);
}

}  // namespace
}  // namespace velq::test
