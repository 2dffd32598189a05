// Whole games played headless: a text page on the screen at chosen pixels.
#include <gtest/gtest.h>

#include "support/test_game.h"

namespace velq::test {
namespace {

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

}  // namespace
}  // namespace velq::test
