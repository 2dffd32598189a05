// Glyph rendering and the reduction of a cell into the text layer.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/graphics.h"
#include "text/glyph_cell.h"
#include "text_fixture.h"

namespace velq::test {
namespace {

struct Ink {
  int full = 0, empty = 0, partial = 0;
  int min_x = 1 << 30, max_x = -1;
};

// Renders a cell at (x, y) on a black screen and counts its coverage.
Ink DrawAndCount(TextFixture& f, const std::string& utf8, int x = 100, int y = 100) {
  Engine& e = f.engine();
  const std::string cell = Sjis(utf8);
  RenderGlyphCell(e, cell.data());
  BlendGlyphCell(e, x, y);
  Ink ink;
  for (int j = 0; j < e.text.window.char_height; ++j)
    for (int i = 0; i < e.text.window.char_width; ++i) {
      const uint8_t c = f.Coverage(x + i, y + j);
      if (c == 255) ++ink.full;
      if (c == 0) ++ink.empty;
      if (c > 0 && c < 255) ++ink.partial;
      if (c > 0) {
        ink.min_x = std::min(ink.min_x, i);
        ink.max_x = std::max(ink.max_x, i);
      }
    }
  return ink;
}

TEST(Glyphs, RendererFindsAJapaneseFixedPitchFont) {
  auto glyphs = CreateGlyphRenderer();
  ASSERT_TRUE(glyphs->Usable()) << "no Japanese font installed";
  const auto families = glyphs->FixedPitchFamilies();
  EXPECT_NE(std::find(families.begin(), families.end(), std::string("IPAGothic")), families.end());
  for (const auto& f : families) EXPECT_NE(f.substr(0, 1), "@");
}

TEST(Glyphs, CellOfAHiraganaCoversSomePixelsFullyAndLeavesOthersEmpty) {
  TextFixture f;
  const Ink ink = DrawAndCount(f, "あ");
  EXPECT_GT(ink.full, 10);
  EXPECT_GT(ink.empty, 200);
  EXPECT_GT(ink.partial, 0);  // anti-aliased edges
  // A full-width character spans most of the cell.
  EXPECT_LT(ink.min_x, 8);
  EXPECT_GT(ink.max_x, 18);
}

TEST(Glyphs, WindowsFaceNamesAndUnknownNamesFallBackToAnInstalledFont) {
  for (const char* face :
       {"ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐゴシック", "MS Gothic", "NoSuchFaceAnywhere", "IPAGothic"}) {
    TextFixture f;
    f.engine().text.current_face = Sjis(face);
    EXPECT_GT(DrawAndCount(f, "漢").full, 10) << face;
  }
}

TEST(Glyphs, TwoHalfWidthCharactersShareOneCell) {
  TextFixture f;
  const Ink left = DrawAndCount(f, "I ", 100, 100);
  const Ink right = DrawAndCount(f, " I", 200, 100);
  const Ink both = DrawAndCount(f, "MM", 300, 100);
  // Each half-width character sits in its own half of the cell.
  EXPECT_LT(left.max_x, 13);
  EXPECT_GE(right.min_x, 13);
  EXPECT_LT(both.min_x, 6);
  EXPECT_GT(both.max_x, 19);
}

TEST(Glyphs, BoldThickensTheStrokes) {
  TextFixture plain, bold;
  plain.engine().text.window.bold = 0;
  bold.engine().text.window.bold = 1;
  const Ink p = DrawAndCount(plain, "一");
  const Ink b = DrawAndCount(bold, "一");
  EXPECT_GT(b.full + b.partial, p.full + p.partial);
}

// Bold is the weight-700 character drawn a second time one pixel to the
// right: white painted over the first pass by its coverage, so where two
// anti-aliased edges overlap the pixel is brighter than either.
TEST(Glyphs, BoldDrawsTheCharacterAgainOnePixelToTheRight) {
  TextFixture f;
  Engine& e = f.engine();
  e.text.window.bold = 1;
  const std::string cell = Sjis("国");
  RenderGlyphCell(e, cell.data());
  Surface& g = e.text.glyph_buffer;
  const PixelBuffer twice = g.Pixels();
  g.Fill(g.Bounds(), 0, 0, 0);
  GlyphRequest request;
  request.face = e.text.current_face;
  request.height_px = 3 * 26;
  request.width_px = 3 * 26 / 2;
  request.bold = true;
  e.platform.Glyphs().DrawCell(request, cell.data(), 0,
                               GlyphTarget{g.MutablePixels().data(), g.width, g.height, g.Stride()});
  const PixelBuffer& once = g.Pixels();
  int overlaps = 0;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      const size_t at = static_cast<size_t>(y) * g.Stride() + x * 3;
      const int own = once[at], left = x > 0 ? once[at - 3] : 0;
      ASSERT_EQ(twice[at], own + (255 - own) * left / 255) << x << "," << y;
      overlaps += own > 0 && own < 255 && left > 0 && left < 255;
    }
  EXPECT_GT(overlaps, 0);
}

// Every pixel of a cell drawn over grey: its own blend over the shadow of
// its left neighbour, exactly as the coverage says.
// A cell kept from an earlier drawing is the cell a first drawing makes,
// whatever came between: other text, bold, another face, another size.
TEST(Glyphs, ACellDrawnAgainIsTheCellDrawnFirst) {
  auto draw = [](Engine& e, const char* utf8) {
    const std::string cell = Sjis(utf8);
    RenderGlyphCell(e, cell.data());
    return e.text.glyph_buffer.Pixels();
  };
  struct Look {
    bool bold;
    const char* face;
    int size;
  };
  for (const Look look : {Look{false, "ＭＳ ゴシック", 26}, Look{true, "ＭＳ ゴシック", 26},
                          Look{false, "ＭＳ 明朝", 26}, Look{false, "ＭＳ ゴシック", 40}}) {
    auto set = [&](Engine& e) {
      e.text.window.bold = look.bold;
      e.text.current_face = Sjis(look.face);
      e.text.window.char_width = e.text.window.char_height = look.size;
    };
    TextFixture fresh;
    set(fresh.engine());
    const auto first = draw(fresh.engine(), "字");
    TextFixture f;
    Engine& e = f.engine();
    draw(e, "字");  // the standard look first
    set(e);
    draw(e, "あ");
    EXPECT_EQ(draw(e, "字"), first) << look.face << " " << look.bold << " " << look.size;
    EXPECT_EQ(draw(e, "字"), first) << "again";
  }
}

TEST(Glyphs, BlendAndShadowFollowTheCoverage) {
  TextFixture f;
  Engine& e = f.engine();
  e.text.window.shadow = 1;
  e.text.color_red = 255, e.text.color_green = 0, e.text.color_blue = 64;
  e.graphics.display.Fill(kScreenRect, 200, 100, 50);  // red, green, blue
  const int x0 = 50, y0 = 60;
  DrawAndCount(f, "国", x0, y0);
  const auto& mul = MulTable();
  const uint8_t grey[3] = {50, 100, 200};  // blue, green, red
  const uint8_t color[3] = {64, 0, 255};
  int checked_shadow = 0;
  for (int j = 0; j < 26; ++j) {
    for (int i = 0; i <= 26; ++i) {
      const int cl = i > 0 ? f.Coverage(x0 + i - 1, y0 + j) : 0;
      const int c = i < 26 ? f.Coverage(x0 + i, y0 + j) : 0;
      const uint8_t* p = e.graphics.display.Row(y0 + j) + (x0 + i) * 3;
      const uint8_t* layer = e.text.text_layer.Row(y0 + j) + (x0 + i) * 3;
      for (int k = 0; k < 3; ++k) {
        const int shadowed = mul[grey[k]][255 - cl];
        const int expected = std::min(255, mul[shadowed][255 - c] + mul[color[k]][c]);
        ASSERT_EQ(p[k], expected) << "pixel " << i << "," << j << " channel " << k;
        if (i < 26) {
          ASSERT_EQ(layer[k], mul[color[k]][c]);
        }
      }
      if (cl > 0 && c == 0) ++checked_shadow;
    }
  }
  EXPECT_GT(checked_shadow, 0);
}

}  // namespace
}  // namespace velq::test

namespace velq::test {
namespace {

class NoFonts : public GlyphRenderer {
 public:
  void DrawCell(const GlyphRequest&, const char[2], int, const GlyphTarget&) override {}
  std::vector<std::string> FixedPitchFamilies() override { return {}; }
  bool Usable() override { return false; }
};

TEST(Glyphs, WithoutAUsableFontTextIsAClearError) {
  FILE* sink = std::tmpfile();
  NoFonts glyphs;
  HeadlessOptions options;
  options.transcript = sink;
  HeadlessPlatform platform(options, {}, glyphs);
  Engine e(platform);
  EXPECT_THROW(DisplayText(e, Sjis("あ")), EngineExit);
  std::fflush(sink);
  std::rewind(sink);
  char buffer[1024] = {};
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, sink);
  std::fclose(sink);
  EXPECT_NE(std::string(buffer, n).find("fatal: エラー: 文字を表示できる日本語フォントが見つかりません。"),
            std::string::npos);
}

}  // namespace
}  // namespace velq::test
