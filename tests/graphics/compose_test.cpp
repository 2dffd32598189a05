#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "graphics/compose_plan.h"
#include "graphics/draw_surface.h"
#include "graphics/graphics.h"
#include "graphics_test_util.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

class ComposeTest : public ::testing::Test {
 protected:
  Engine& e() { return fx_.engine(); }
  void SetUp() override { CreateScreenSurfaces(e()); }
  // A sprite needs both a surface and a record with a name, since an empty name marks an unused
  // slot. Copy mode matters here: under the left-up key a solid picture would consist of nothing
  // but its key colour and vanish.
  void PutSprite(int n, uint32_t rgb, int x, int y, int w = 10, int h = 10) {
    e().graphics.sprite_surfaces[n] = SolidSurface(w, h, rgb);
    e().graphics.sprite_surfaces[n].mode = TransparencyMode::kCopy;
    e().graphics.pictures.sprites[n] = SpriteInfo{"s.bmp", x, y, 1};
  }
  void PutStanding(int i, uint32_t rgb, int x, int y) {
    e().graphics.standing_surfaces[i] = SolidSurface(10, 10, rgb);
    e().graphics.standing_surfaces[i].mode = TransparencyMode::kCopy;
    e().graphics.pictures.standing[i] = StandingPicture{"t.bmp", x, y};
  }
  uint32_t At(int x, int y) { return PixelOf(e().graphics.screen, x, y); }
  EngineFixture fx_;
};

// Sprites numbered above humanz lie behind the standing pictures, the others in front, and higher
// numbers are painted first. Sprite 200 covers x 0 to 9, the standing picture 3 to 12 and sprite 5
// 5 to 14, so x = 1, 4 and 6 each show a different winner.
TEST_F(ComposeTest, HumanzSplitsSpritesAroundTheStandingPictures) {
  PutSprite(200, 0x0000FF, 0, 0);
  PutSprite(5, 0x00FF00, 5, 0);
  PutSprite(0, 0x111111, 20, 0);
  PutSprite(1, 0x222222, 20, 0);
  PutStanding(1, 0xFF0000, 3, 0);
  ComposeScreen(e());
  EXPECT_EQ(At(1, 1), 0x0000FFu);   // sprite 200 alone
  EXPECT_EQ(At(4, 1), 0xFF0000u);   // the standing picture covers sprite 200
  EXPECT_EQ(At(6, 1), 0x00FF00u);   // sprite 5 is in front of it
  EXPECT_EQ(At(20, 1), 0x111111u);  // a lower number is drawn later
  // At 255 no sprite is left behind, so sprite 200 now covers the standing picture. At 0 just
  // sprite 0 stays in front.
  e().graphics.pictures.humanz = 255;
  ComposeScreen(e());
  EXPECT_EQ(At(4, 1), 0x0000FFu);
  e().graphics.pictures.humanz = 0;
  ComposeScreen(e());
  EXPECT_EQ(At(6, 1), 0xFF0000u);
  EXPECT_EQ(At(20, 1), 0x111111u);  // sprite 0 stays in front
  // Hiding clears the flag but keeps the name and surface, and sprite 1 beneath shows through.
  e().graphics.pictures.sprites[0].visible = 0;
  ComposeScreen(e());
  EXPECT_EQ(At(20, 1), 0x222222u);
}

TEST_F(ComposeTest, OnlyTheAreaIsRebuilt) {
  PutSprite(3, 0xFFFFFF, 0, 0, 40, 40);
  // Right and bottom are exclusive: the area covers 10 to 19 both ways, and pixels beyond it keep
  // their old value.
  ComposeScreen(e(), PixelRect{10, 10, 20, 20});
  EXPECT_EQ(At(9, 9), 0u);
  EXPECT_EQ(At(10, 10), 0xFFFFFFu);
  EXPECT_EQ(At(19, 19), 0xFFFFFFu);
  EXPECT_EQ(At(20, 20), 0u);
}

TEST_F(ComposeTest, NegaBeforeAndAfterMonochrome) {
  e().graphics.background.Fill(kScreenRect, 30, 60, 90);  // grey 60
  auto& p = e().graphics.pictures;
  p.monochrome = 1;
  // The tint scales the grey and rounds down: 195 becomes 195 at 255, 97 at 128 and 0 at 0.
  p.mono_red = 255, p.mono_green = 128, p.mono_blue = 0;
  p.nega = 1;  // invert (225, 195, 165), grey 195, then tint
  ComposeScreen(e());
  EXPECT_EQ(At(0, 0), (195u << 16) | (97u << 8) | 0u);
  p.nega = 2;  // tint grey 60 to (60, 30, 0), then invert
  // The second pass starts from the background again, not from the previous result: 255 minus (60,
  // 30, 0) is (195, 225, 255).
  ComposeScreen(e());
  EXPECT_EQ(At(0, 0), (195u << 16) | (225u << 8) | 255u);
  p.monochrome = 0;
  // With monochrome off, nega 2 just inverts (30, 60, 90) to (225, 195, 165), which is 0xE1C3A5.
  ComposeScreen(e(), PixelRect{5, 5, 7, 7});  // row by row path
  EXPECT_EQ(At(5, 5), 0xE1C3A5u);
}

TEST_F(ComposeTest, BackgroundOffsetShowsAWindowOfTheBackground) {
  auto& p = e().graphics.pictures;
  // The 30 by 30 background is cut to 20 by 10 and placed at 100,50, so it shows on x 100 to 119
  // and y 50 to 59.
  p.bg_offset_x = 100, p.bg_offset_y = 50, p.bg_offset_width = 20, p.bg_offset_height = 10;
  e().graphics.background = SolidSurface(30, 30, 0xFFFFFF);
  // A grey start proves that pixels outside the offset window are painted black and not merely
  // left alone.
  e().graphics.screen.Fill(kScreenRect, 9, 9, 9);
  ComposeScreen(e());
  EXPECT_EQ(At(99, 50), 0u);
  EXPECT_EQ(At(100, 50), 0xFFFFFFu);
  EXPECT_EQ(At(119, 59), 0xFFFFFFu);
  EXPECT_EQ(At(120, 59), 0u);  // outside the offset width
  EXPECT_EQ(At(119, 60), 0u);
}

TEST_F(ComposeTest, TextLayerWithShadowAndWindowTint) {
  e().graphics.background.Fill(kScreenRect, 200, 200, 200);
  TextState& t = e().text;
  t.text_in_composition = 1;
  t.window = TextWindow{};
  // The right edge is inclusive here: the text pixel at x = 20 still belongs to the window, and
  // its shadow lands on 21.
  t.window.left = 10, t.window.top = 10, t.window.right = 20, t.window.bottom = 20;
  t.window.window_color = 0x808080;  // 200 -> 100
  t.text_layer = SolidSurface(640, 480, 0);
  SetPixel(t.text_layer, 12, 12, 0xFFFFFF);
  // The coverage mask is stored bottom row first, unlike the y passed to SetPixel, so row 12 is
  // found at 479 - 12 = 467. A pixel needs both its colour and its coverage.
  t.coverage_mask[(479 - 12) * 640 + 12] = 255;
  SetPixel(t.text_layer, 20, 15, 0xFFFFFF);
  t.coverage_mask[(479 - 15) * 640 + 20] = 255;
  ComposeScreen(e());
  EXPECT_EQ(At(9, 9), 0xC8C8C8u);  // outside the window
  EXPECT_EQ(At(11, 11), 0x646464u);
  EXPECT_EQ(At(12, 12), 0xFFFFFFu);  // the text pixel
  EXPECT_EQ(At(13, 12), 0u);         // its shadow
  EXPECT_EQ(At(21, 15), 0u);         // the shadow may fall just right of the window
  EXPECT_EQ(t.text_window_shown, 1);
  // The last column of the composed area casts no shadow.
  ComposeScreen(e(), PixelRect{10, 10, 13, 13});
  EXPECT_EQ(At(13, 12), 0u);  // kept from before: not recomposed
  // A marker other than black is needed, because a shadow drawn again would also be 0. The area
  // ends before x = 13, so the text pixel at 12 is in its last column.
  e().graphics.screen.Fill(PixelRect{13, 12, 14, 13}, 1, 1, 1);
  ComposeScreen(e(), PixelRect{10, 10, 13, 13});
  EXPECT_EQ(At(13, 12), 0x010101u);
}

// The composition drawn the plain way: every layer whole, in order, with
// DrawSurface (itself checked pixel by pixel in draw_reference_test).
void ReferenceCompose(Engine& e, const PixelRect& area, Surface* out) {
  auto& g = e.graphics;
  const PictureState& p = g.pictures;
  const PixelRect a = Intersect(area, kScreenRect);
  if (a.Empty()) return;
  // bg_offset_x alone switches the offset on, and -1 means none. With an offset, the area is
  // blackened first and the background is cut to the smaller of its own size and the offset size.
  const bool offset = p.bg_offset_x != -1;
  const int ox = offset ? p.bg_offset_x : 0, oy = offset ? p.bg_offset_y : 0;
  const int w = offset ? std::min(g.background.width, p.bg_offset_width) : g.background.width;
  const int h = offset ? std::min(g.background.height, p.bg_offset_height) : g.background.height;
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) {
      if (offset) SetPixel(*out, x, y, 0);
      if (x - ox >= 0 && x - ox < w && y - oy >= 0 && y - oy < h)
        SetPixel(*out, x, y, PixelOf(g.background, x - ox, y - oy));
    }
  // The clamp keeps both passes within the table. At -1 the first pass draws 255 down to 0 and the
  // second nothing, and at 255 it is the other way round.
  const int humanz = std::clamp(p.humanz, -1, 255);
  auto sprites = [&](int from, int to) {
    for (int n = from; n >= to; --n)
      if (!p.sprites[n].name.empty() && p.sprites[n].visible)
        DrawSurface(g.sprite_surfaces[n], *out, a, p.sprites[n].x, p.sprites[n].y);
  };
  sprites(255, humanz + 1);
  for (int i = 0; i < 3; ++i)
    if (!p.standing[i].name.empty()) DrawSurface(g.standing_surfaces[i], *out, a, p.standing[i].x, p.standing[i].y);
  sprites(humanz, 0);
}

// A picture of runs of a few colours, the key colour (black) among them, so
// that pictures above leave holes of every width; masked pictures get runs
// of clear, opaque and half masks.
Surface RunsPicture(std::mt19937& rng, int w, int h, TransparencyMode mode, int alpha) {
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const bool masked = mode == TransparencyMode::kAlpha;
  Surface s;
  // A masked picture is twice as wide: colours in the left half, masks in the right.
  s.Create(masked ? 2 * w : w, h, 24);
  const uint32_t colors[] = {0x000000, 0x204080, 0xF0E0D0};
  const uint8_t masks[] = {0, 0, 255, 128, 1};
  for (int y = 0; y < h; ++y)
    for (int x = 0, run = 0, k = 0; x < w; ++x, --run) {
      // One run in three is 1 to 3 pixels long, the others up to 90, giving both slivers and wide
      // gaps. k picks colour and mask together: k = 4 gives 0x204080 with mask 1, k = 2 gives
      // 0xF0E0D0 fully opaque.
      if (run <= 0) k = pick(5), run = pick(3) == 0 ? 1 + pick(3) : 1 + pick(90);
      SetPixel(s, x, y, colors[k % 3]);
      if (masked) std::memset(s.Row(y) + (w + x) * 3, masks[k], 3);
    }
  // The top left pixel sets the key, so making it black turns the black runs into holes in left-up
  // mode.
  SetPixel(s, 0, 0, 0);  // the left-up key
  s.mode = mode;
  s.alpha = alpha;
  return s;
}

TEST_F(ComposeTest, LeavingOutHiddenPartsDrawsWhatPaintingEveryLayerDraws) {
  std::mt19937 rng(1618);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto& g = e().graphics;
  const TransparencyMode modes[] = {TransparencyMode::kLeftUp, TransparencyMode::kCopy, TransparencyMode::kAlpha,
                                    TransparencyMode::kLeftUp};
  const int alphas[] = {-1, -1, -1, 255, 128};
  auto random_picture = [&](bool large) {
    const int w = large ? 128 + pick(300) : 5 + pick(60), h = large ? 128 + pick(360) : 5 + pick(60);
    return RunsPicture(rng, w, h, modes[pick(4)], alphas[pick(5)]);
  };
  for (int round = 0; round < 12; ++round) {
    for (auto& b : g.background.MutablePixels()) b = static_cast<uint8_t>(rng());
    auto& p = g.pictures;
    p.bg_offset_x = round % 6 == 5 ? pick(40) : -1;
    p.bg_offset_y = pick(40), p.bg_offset_width = 300 + pick(400), p.bg_offset_height = 200 + pick(300);
    p.humanz = round % 3 == 0 ? 255 : 1 + pick(6);
    for (int i = 0; i < 3; ++i) {
      g.standing_surfaces[i] = random_picture(true);
      p.standing[i] = StandingPicture{"t.bmp", pick(700) - 150, pick(500) - 150};
    }
    for (auto& sp : p.sprites) sp.name.clear();
    for (int n = 0; n < 8; ++n) {
      g.sprite_surfaces[n] = random_picture(n % 3 == 0);
      p.sprites[n] = SpriteInfo{"s.bmp", pick(700) - 60, pick(540) - 60, 1};
    }
    PixelRect area = kScreenRect;
    if (round % 4 == 1) area = PixelRect{pick(300) - 20, pick(200) - 20, 300 + pick(361), 250 + pick(251)};
    // Composed afresh, again from the kept plan, then after each kind of
    // change the plan must notice.
    for (int change = 0; change < 6; ++change) {
      Surface& st = g.standing_surfaces[pick(3)];
      if (change == 2) p.standing[pick(3)].x += pick(41) - 20;
      if (change == 3) st.alpha = st.alpha == -1 ? 128 : -1;
      if (change == 4)
        for (int k = 0; k < 200; ++k) st.MutablePixels()[rng() % st.Pixels().size()] = 0;
      if (change == 5) st = random_picture(true);
      Surface expected = g.screen;
      ReferenceCompose(e(), area, &expected);
      for (const DrawKernels* kernels : AvailableKernels()) {
        ComposeScreenWith(e(), area, *kernels);
        ASSERT_EQ(g.screen.Pixels(), expected.Pixels())
            << "round " << round << " change " << change << " " << kernels->name;
      }
    }
  }
}

// A standing picture drawn as plain copies merges runs across narrow key
// gaps and puts back what lies under them. Rows with gaps of every width
// around the widest merged one, more gaps than a merged copy may hold,
// gaps at the picture's edges and gaps over each other (three deep, down to
// the background), over rows where the bands meet, must show exactly what
// painting every layer shows; so must the same with a small picture behind
// the standing ones, or the background offset.
TEST_F(ComposeTest, KeyGapsInsideCopiedStandingPicturesShowWhatLiesBelow) {
  auto& g = e().graphics;
  for (size_t i = 0; i < g.background.Pixels().size(); ++i)
    g.background.MutablePixels()[i] = static_cast<uint8_t>(i * 13 + 5);
  struct Row {
    std::vector<std::pair<int, int>> gaps;  // key columns [from, to)
  };
  const std::vector<Row> rows = {
      {{{10, 11}}},
      {{{10, 12}, {20, 23}, {30, 34}, {40, 45}}},
      {{{4, 5}, {8, 9}, {12, 13}, {16, 17}, {20, 21}, {24, 25}, {28, 29}}},  // more than one copy holds
      {{{1, 4}, {196, 200}}},                                                // at both edges
      {{{0, 200}}},                                                          // all key
      {{{50, 54}, {55, 59}, {60, 61}, {62, 66}, {67, 68}}},
      {},
  };
  auto keyed = [&](uint32_t base, int shift) {
    Surface s;
    s.Create(200, static_cast<int>(rows.size()) * 20, 24);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) SetPixel(s, x, y, base + static_cast<uint32_t>(x * 3 + y * 7));
    SetPixel(s, 0, 0, 0x000000);  // the left-up key
    for (int y = 1; y < s.height; ++y)
      for (const auto& [from, to] : rows[static_cast<size_t>(y) % rows.size()].gaps)
        for (int x = from; x < to; ++x) SetPixel(s, (x + shift) % 200, y, 0x000000);
    s.mode = TransparencyMode::kLeftUp;
    return s;
  };
  g.standing_surfaces[0] = keyed(0x102030, 3);
  g.standing_surfaces[1] = keyed(0x405060, 0);
  g.standing_surfaces[2] = keyed(0x708090, 1);
  g.pictures.standing[0] = StandingPicture{"a.bmp", 100, 50};
  g.pictures.standing[1] = StandingPicture{"b.bmp", 150, 60};
  g.pictures.standing[2] = StandingPicture{"c.bmp", 150, 61};
  enum Around { kAlone, kSpriteBehind, kBackgroundOffset };
  for (const Around around : {kAlone, kSpriteBehind, kBackgroundOffset}) {
    auto& p = g.pictures;
    p.sprites[200].name.clear();
    if (around == kSpriteBehind) PutSprite(200, 0xC0FFEE, 140, 55, 40, 40);  // behind: above humanz
    p.bg_offset_x = around == kBackgroundOffset ? 3 : -1;
    p.bg_offset_y = 2, p.bg_offset_width = 600, p.bg_offset_height = 400;
    for (const DrawKernels* kernels : AvailableKernels()) {
      for (int pass = 0; pass < 2; ++pass) {  // afresh, then from the kept plan
        g.screen.Fill(kScreenRect, 1, 2, 3);
        Surface expected = g.screen;
        ReferenceCompose(e(), kScreenRect, &expected);
        ComposeScreenWith(e(), kScreenRect, *kernels);
        ASSERT_EQ(g.screen.Pixels(), expected.Pixels()) << kernels->name << " around " << around << " pass " << pass;
      }
    }
  }
}

// Once the same lower layers (the background, the large pictures and what
// lies behind them) have been composed twice, later compositions start from
// what they made. Every kind of change to them must be seen, however it is
// made, and the small pictures above must still be drawn each time.
TEST_F(ComposeTest, KeptLowerLayersFollowEveryChangeToThem) {
  auto& g = e().graphics;
  auto& p = g.pictures;
  std::mt19937 rng(2718);
  for (auto& b : g.background.MutablePixels()) b = static_cast<uint8_t>(rng());
  // A two-cell keyed strip, a paletted picture, a sprite behind them and
  // two small ones in front.
  g.standing_surfaces[0] = RunsPicture(rng, 400, 200, TransparencyMode::kLeftUp, -1);
  g.standing_surfaces[0].cell_count = 2;
  p.standing[0] = StandingPicture{"a.bmp", 50, 40};
  Surface& paletted = g.standing_surfaces[1];
  paletted.Create(180, 150, 8);
  for (auto& b : paletted.MutablePixels()) b = static_cast<uint8_t>(rng() % 8);
  for (auto& c : paletted.MutablePalette()) c = PaletteEntry{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
  paletted.mode = TransparencyMode::kLeftUp;
  p.standing[1] = StandingPicture{"b.bmp", 300, 200};
  PutSprite(200, 0x336699, 100, 100, 60, 60);
  PutSprite(1, 0xAA5500, 120, 150, 30, 30);
  g.sprite_surfaces[0] = RunsPicture(rng, 40, 40, TransparencyMode::kAlpha, 180);
  p.sprites[0] = SpriteInfo{"c.bmp", 310, 210, 1};

  auto check = [&](const char* what) {
    // Composed three times: the first sees the change, the second keeps
    // what the lower layers make, the third starts from it; then a small
    // area of it.
    for (const PixelRect area : {kScreenRect, kScreenRect, kScreenRect, PixelRect{305, 205, 345, 230}}) {
      Surface expected = g.screen;
      ReferenceCompose(e(), area, &expected);
      ComposeScreen(e(), area);
      ASSERT_EQ(g.screen.Pixels(), expected.Pixels()) << what;
    }
    ASSERT_TRUE(g.kept_layers) << what;
  };
  check("the first scene");
  EXPECT_EQ(g.kept_layers->valid, kScreenRect);
  EXPECT_EQ(g.kept_layers->kept.layers.size(), 3u);  // the sprite behind and both standing pictures

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"a small sprite in front moved", [&] { p.sprites[0].x += 7; }},
      {"a background pixel written in place", [&] { g.background.Row(300)[330] ^= 0xFF; }},
      {"the whole background written at once", [&] { g.background.MutablePixels()[1920 * 300 + 900] ^= 0x0F; }},
      {"the background filled",
       [&] {
         g.background.Fill(PixelRect{0, 0, 640, 10}, 9, 8, 7);
       }},
      {"the background assigned anew", [&] { g.background = SolidSurface(640, 480, 0x123456); }},
      {"the background offset",
       [&] { p.bg_offset_x = 5, p.bg_offset_y = 6, p.bg_offset_width = 500, p.bg_offset_height = 400; }},
      {"the offset's size", [&] { p.bg_offset_width = 300; }},
      {"a background smaller than the screen, not offset",
       [&] {
         p.bg_offset_x = -1;
         g.background = SolidSurface(300, 200, 0x654321);
         g.screen.Fill(kScreenRect, 40, 50, 60);
       }},
      {"... and what the screen held around it", [&] { g.screen.Fill(kScreenRect, 70, 80, 90); }},
      {"the background as large as the screen again", [&] { g.background = SolidSurface(640, 480, 0x0A0B0C); }},
      {"a standing picture moved", [&] { p.standing[0].x += 3; }},
      {"its next cell", [&] { g.standing_surfaces[0].current_cell = 1; }},
      {"its pixels written in place",
       [&] {
         for (int k = 0; k < 50; ++k) g.standing_surfaces[0].MutablePixels()[rng() % 240000] ^= 0x55;
       }},
      {"its key",
       [&] {
         g.standing_surfaces[0].mode = TransparencyMode::kColorKey;
         g.standing_surfaces[0].key_red = 0xF0, g.standing_surfaces[0].key_green = 0xE0,
         g.standing_surfaces[0].key_blue = 0xD0;
       }},
      {"its alpha", [&] { g.standing_surfaces[0].alpha = 128; }},
      {"a palette entry",
       [&] {
         paletted.MutablePalette()[3] = PaletteEntry{1, 2, 3, 0};
       }},
      {"a paletted pixel", [&] { paletted.Row(20)[20] = 5; }},
      {"the sprite behind moved", [&] { p.sprites[200].y -= 4; }},
      {"the sprite behind written into",
       [&] {
         g.sprite_surfaces[200].Fill(PixelRect{0, 0, 5, 5}, 1, 2, 3);
       }},
      {"the sprite behind hidden", [&] { p.sprites[200].visible = 0; }},
      {"humanz moves the small sprites behind", [&] { p.humanz = 0; }},
      {"a standing picture taken away", [&] { p.standing[1].name.clear(); }},
      {"the last large picture taken away", [&] { p.standing[0].name.clear(); }},
  };
  for (const Change& c : changes) {
    c.make();
    check(c.what);
  }
}

// The dirty area is kept as one unclipped rectangle around what was added, and clipping waits
// until it is used. Empty areas are skipped: joining an empty one at 0,0 with 3,4 to 5,6 would
// otherwise stretch it back to the origin.
TEST(AddDirty, GrowsByEveryAreaAddedAndIsClippedWhereUsed) {
  struct Case {
    std::vector<PixelRect> added;
    PixelRect dirty;     // as kept
    PixelRect composed;  // the part on the screen
  };
  const Case cases[] = {
      {{}, PixelRect{}, PixelRect{}},
      // The pixel at the origin is an area of its own, not "nothing".
      {{PixelRect::FromInclusive(0, 0, 0, 0)}, PixelRect{0, 0, 1, 1}, PixelRect{0, 0, 1, 1}},
      {{PixelRect{}, PixelRect{3, 4, 5, 6}}, PixelRect{3, 4, 5, 6}, PixelRect{3, 4, 5, 6}},
      {{PixelRect{10, 20, 31, 41}, PixelRect{-5, 25, 701, 501}},
       PixelRect{-5, 20, 701, 501},
       PixelRect{0, 20, 640, 480}},
      // Off the screen to the right, it still reaches back to what is added later.
      {{PixelRect{700, 10, 801, 21}, PixelRect{10, 10, 21, 21}},
       PixelRect{10, 10, 801, 21},
       PixelRect{10, 10, 640, 21}},
  };
  for (const Case& c : cases) {
    // A new engine for each case, since dirty areas accumulate.
    EngineFixture fx;
    Engine& e = fx.engine();
    for (const PixelRect& r : c.added) AddDirty(e, r);
    EXPECT_EQ(e.graphics.dirty, c.dirty);
    EXPECT_EQ(Intersect(e.graphics.dirty, kScreenRect), c.composed);
  }
}

TEST_F(ComposeTest, APictureAtTheOriginIsShownByTheNextTransition) {
  CreateScreenSurfaces(e());
  e().graphics.background.Fill(PixelRect{0, 0, 1, 1}, 255, 255, 255);
  AddDirty(e(), PixelRect::FromInclusive(0, 0, 0, 0));
  ComposeScreen(e(), e().graphics.dirty);
  // The area is copied first because RunEffect leaves the engine's own dirty rectangle empty.
  const PixelRect area = e().graphics.dirty;
  RunEffect(e(), 1, 0, "", &area);
  EXPECT_EQ(PixelOf(e().graphics.display, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(PixelOf(e().graphics.display, 1, 0), 0u);
  EXPECT_TRUE(e().graphics.dirty.Empty());
}

}  // namespace
}  // namespace velq::test
