// Whole games played headless: a text page on the screen at chosen pixels.
#include <gtest/gtest.h>

#include "support/test_game.h"

namespace velq::test {
namespace {

// An uncompressed 24-bit BMP of one colour.
std::string SolidBmp(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
  const int stride = (width * 3 + 3) / 4 * 4;
  std::string out(54 + static_cast<size_t>(stride) * height, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<char>(v >> (8 * k));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  out[26] = 1;
  out[28] = 24;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at = 54 + static_cast<size_t>(y) * stride + x * 3;
      out[at] = static_cast<char>(blue);
      out[at + 1] = static_cast<char>(green);
      out[at + 2] = static_cast<char>(red);
    }
  return out;
}

TEST(TextPage, HeadlessScreenshotShowsColouredCellsOnTheirRows) {
  TempGame game;
  game.WriteScript("0.txt",
                   "*define\n"
                   "game\n"
                   "*start\n"
                   "setwindow 8,16,23,16,26,26,0,2,0,1,1,#999999,0,0,639,479\n"
                   "#ff0000■■\n"
                   "#00ff00　■@\n"
                   "end\n");
  const std::string shot = (game.dir() / "page.png").string();
  const RunResult r = RunHeadless(game, {}, "500 shot " + shot + "\n1000 click 5 5\n");
  ASSERT_EQ(r.status, 0) << r.errors << r.transcript;
  EXPECT_EQ(r.Lines("text"), (std::vector<std::string>{"#ff0000■■", "#00ff00　■@"}));
  PngImage image;
  ASSERT_TRUE(image.Load(shot));
  // Cell centres: row 0 columns 0 and 1 red, row 1 column 1 green, row 1
  // column 0 (a full-width blank) and the rest of the screen black.
  EXPECT_EQ(image.At(8 + 13, 16 + 13), 0xFF0000u);
  EXPECT_EQ(image.At(34 + 13, 16 + 13), 0xFF0000u);
  EXPECT_EQ(image.At(34 + 13, 44 + 13), 0x00FF00u);
  EXPECT_EQ(image.At(8 + 13, 44 + 13), 0x000000u);
  EXPECT_EQ(image.At(320, 300), 0x000000u);
}

TEST(TextPage, WithoutAClickTheWaitHoldsAndAClickEndsIt) {
  TempGame game;
  game.WriteScript("0.txt",
                   "*define\n"
                   "clickstr \"。\", 1\n"
                   "game\n"
                   "*start\n"
                   "こんにちは。さようなら\n"
                   "puttext \"終わり\"\n"
                   "end\n");
  const RunResult waiting = RunHeadless(game, {"--until", "3000"});
  EXPECT_EQ(waiting.Lines("text"), (std::vector<std::string>{"こんにちは。さようなら"}));
  const RunResult clicked = RunHeadless(game, {"--until", "3000"}, "1000 click 5 5\n");
  EXPECT_EQ(clicked.status, 0);
  EXPECT_EQ(clicked.Lines("text"), (std::vector<std::string>{"こんにちは。さようなら", "終わり"}));
}

// A window image sets the window's size: 100x60 at (0, 0) holds three
// cells of 26 from x 8 (the fourth would end at x 112, past x 99).
TEST(TextPage, WindowImageGivesTheWindowItsSizeAndIsDrawnBehindTheText) {
  struct Case {
    std::string text;
    int status;
  };
  for (const Case& c : {Case{"あいう", 0}, Case{"あいうえ", 1}}) {
    TempGame game;
    game.WriteBytes("win.bmp", SolidBmp(100, 60, 0, 0, 200));
    game.WriteScript("0.txt",
                     "*define\ngame\n*start\n"
                     "setwindow 8,16,23,16,26,26,0,2,0,1,1,\":c;win.bmp\",0,0\n" +
                         c.text + "@\nend\n");
    const std::string shot = (game.dir() / "w.png").string();
    const RunResult r = RunHeadless(game, {}, "500 shot " + shot + "\n1000 click 5 5\n");
    EXPECT_EQ(r.status, c.status) << c.text << r.transcript;
    if (c.status == 1) {
      EXPECT_EQ(r.Lines("fatal"), (std::vector<std::string>{"エラー！: 文字がウィンドウからはみ出ました"}));
      continue;
    }
    PngImage image;
    ASSERT_TRUE(image.Load(shot));
    EXPECT_EQ(image.At(2, 2), 0x0000C8u);     // the window image
    EXPECT_EQ(image.At(99, 59), 0x0000C8u);   // its last pixel
    EXPECT_EQ(image.At(100, 30), 0x000000u);  // beyond it, the black background
    EXPECT_EQ(image.At(0, 60), 0x000000u);
  }
}

}  // namespace
}  // namespace velq::test
