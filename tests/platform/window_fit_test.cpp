// The desktop window's arithmetic: the picture's place in an area of any
// size, the pointer mapped back, the start factor and the remembered
// geometry read back bounded.
#include "platform/common/window_fit.h"

#include <gtest/gtest.h>

#include <vector>

namespace velq {
namespace {

TEST(WindowFitTest, PictureFillsTheLimitingSideWithItsShapeKept) {
  struct Case {
    int width, height;
    PictureFit fit;  // left, top, width, height, sharp factor
  } cases[] = {
      {640, 480, {0, 0, 640, 480, 1}},
      {1280, 960, {0, 0, 1280, 960, 2}},
      {1920, 1080, {240, 0, 1440, 1080, 2}},  // 2.25: two sharp, the rest smooth
      {1280, 1024, {0, 32, 1280, 960, 2}},    // 5:4: bars above and below
      {1280, 800, {106, 0, 1067, 800, 1}},    // 800 * 4 / 3 to the nearest pixel
      {1000, 481, {179, 0, 641, 481, 1}},     // one pixel over 1x is no longer whole
      {3840, 2160, {480, 0, 2880, 2160, 4}},  // 4.5
      {300, 200, {16, 0, 267, 200, 1}},       // below 1x: smoothed down
      {0, -5, {0, 0, 4, 3, 1}},               // no area at all: one tiny picture
  };
  for (const Case& c : cases) {
    const PictureFit f = FitPicture(c.width, c.height);
    EXPECT_EQ(f.left_px, c.fit.left_px) << c.width << "x" << c.height;
    EXPECT_EQ(f.top_px, c.fit.top_px) << c.width << "x" << c.height;
    EXPECT_EQ(f.width_px, c.fit.width_px) << c.width << "x" << c.height;
    EXPECT_EQ(f.height_px, c.fit.height_px) << c.width << "x" << c.height;
    EXPECT_EQ(f.sharp_factor, c.fit.sharp_factor) << c.width << "x" << c.height;
  }
  EXPECT_TRUE(FitPicture(1280, 1024).Whole());
  EXPECT_FALSE(FitPicture(1920, 1080).Whole());
  EXPECT_FALSE(FitPicture(1000, 481).Whole());
}

// Every screen pixel of the picture maps to the picture pixel drawn there:
// at a whole factor each block of k x k pixels is one picture pixel, and at
// a fraction the mapping is monotonic, reaches every pixel once and ends at
// the far edge.
TEST(WindowFitTest, PointerMapsBackExactly) {
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{640, 480}, {1280, 1024}, {1920, 1080}}) {
    const PictureFit fit = FitPicture(width, height);
    int last_x = -1, last_y = -1;
    for (int sx = fit.left_px; sx < fit.left_px + fit.width_px; ++sx) {
      int x = 0, y = 0;
      ASSERT_TRUE(PicturePixelAt(fit, sx, fit.top_px, &x, &y)) << width << " at " << sx;
      ASSERT_TRUE(x == last_x || x == last_x + 1) << width << " at " << sx;
      if (fit.Whole()) {
        EXPECT_EQ(x, (sx - fit.left_px) / fit.sharp_factor);
      }
      last_x = x;
    }
    for (int sy = fit.top_px; sy < fit.top_px + fit.height_px; ++sy) {
      int x = 0, y = 0;
      ASSERT_TRUE(PicturePixelAt(fit, fit.left_px, sy, &x, &y)) << height << " at " << sy;
      ASSERT_TRUE(y == last_y || y == last_y + 1) << height << " at " << sy;
      last_y = y;
    }
    EXPECT_EQ(last_x, 639) << width;
    EXPECT_EQ(last_y, 479) << height;
  }
  // 2.25: screen 240 + 9 * 100 / 4 lands on picture column 100, the pixel
  // before it on 99.
  const PictureFit fit = FitPicture(1920, 1080);
  int x = 0, y = 0;
  EXPECT_TRUE(PicturePixelAt(fit, 465, 225, &x, &y));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
  EXPECT_TRUE(PicturePixelAt(fit, 464.99, 224.5, &x, &y));
  EXPECT_EQ(x, 99);
  EXPECT_EQ(y, 99);
}

TEST(WindowFitTest, PositionsOnTheBarsAreOutsideThePicture) {
  const PictureFit fit = FitPicture(1280, 1024);  // bars of 32 rows above and below
  int x = 0, y = 0;
  EXPECT_FALSE(PicturePixelAt(fit, 640, 0, &x, &y));
  EXPECT_EQ(y, -16);  // above the top row: the menu bar's rows
  EXPECT_FALSE(PicturePixelAt(fit, 640, 1023, &x, &y));
  EXPECT_EQ(y, 495);
  EXPECT_FALSE(PicturePixelAt(fit, -1e9, 1e9, &x, &y));
  EXPECT_EQ(x, -32768);  // bounded to what a pointer message holds
  EXPECT_EQ(y, 32767);
}

TEST(WindowFitTest, DefaultFactorIsTheLargestThatFitsOnHiDpiOnly) {
  struct Case {
    ScreenRect work;
    int device_scale, chrome, expected;
  } cases[] = {
      {{0, 0, 3840, 2100}, 1, 60, 1},  // no hi-DPI scale: the picture's own size
      {{0, 0, 1920, 1000}, 2, 60, 3},  // 3840 x 2000 device pixels: 4x would need 1920 + 120 rows
      {{0, 0, 1920, 1080}, 2, 60, 4},  // 4x: 1920 + 120 rows is exactly 2040 <= 2160
      {{0, 0, 683, 384}, 2, 60, 1},    // a small hi-DPI screen still gets 1x
      {{0, 0, 20000, 20000}, 3, 0, kMaxWindowScale},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DefaultWindowScale(c.work, c.device_scale, c.chrome), c.expected)
        << c.work.width << "x" << c.work.height << " at " << c.device_scale;
}

TEST(WindowFitTest, ScaleAndGeometryTextsAreReadStrictly) {
  EXPECT_EQ(ParseWindowScale("1"), 1);
  EXPECT_EQ(ParseWindowScale("8"), 8);
  for (const char* bad : {"", "0", "9", "-1", "+2", " 2", "2 ", "2x", "1.5", "99999999999999999999"})
    EXPECT_FALSE(ParseWindowScale(bad)) << bad;
  auto size = ParseWindowSize("1280x960");
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 1280);
  EXPECT_EQ(size->height, 960);
  auto position = ParseWindowPosition("-10,20");
  ASSERT_TRUE(position);
  EXPECT_EQ(position->x, -10);
  EXPECT_EQ(position->y, 20);
  EXPECT_EQ(FormatWindowSize({1280, 960}), "1280x960");
  EXPECT_EQ(FormatWindowPosition({-10, 20}), "-10,20");
  for (const char* bad : {"", "x", "1280x", "x960", "0x960", "-5x960", "1280x960x3", "1280*960", "99999999x9"})
    EXPECT_FALSE(ParseWindowSize(bad)) << bad;
  for (const char* bad : {"", ",", "1,", "1 ,2", "1,2,3", "--1,2", "70000,0"})
    EXPECT_FALSE(ParseWindowPosition(bad)) << bad;
}

TEST(WindowFitTest, RememberedGeometryOffEveryMonitorIsRefused) {
  const std::vector<ScreenRect> monitors{{0, 0, 1920, 1080}, {1920, 200, 1280, 1024}};
  const WindowSize minimum{640, 480};
  EXPECT_TRUE(SizeFitsMonitors({1280, 960}, minimum, 30, monitors));  // fits the right monitor only
  EXPECT_FALSE(SizeFitsMonitors({1300, 1060}, minimum, 30, monitors));
  EXPECT_FALSE(SizeFitsMonitors({2000, 600}, minimum, 30, monitors));
  EXPECT_FALSE(SizeFitsMonitors({639, 480}, minimum, 30, monitors));
  EXPECT_FALSE(SizeFitsMonitors({640, 480}, minimum, 30, {}));
  struct Case {
    WindowPosition position;
    bool on;
  } cases[] = {
      {{100, 100}, true},    {{-576, 0}, true},     // 64 of its columns on the screen are enough to take it
      {{-577, 0}, false},                           // 63 are not
      {{1200, 1048}, true},                         // its top strip just fits the left monitor
      {{1200, 1049}, false}, {{1800, 1049}, true},  // ... but lies on the right one here
      {{2500, 100}, false},                         // above the right monitor, beside the left one
      {{2500, 300}, true},   {{5000, 5000}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PositionOnMonitors(c.position, 640, monitors), c.on) << c.position.x << "," << c.position.y;
}

}  // namespace
}  // namespace velq
