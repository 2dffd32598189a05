/*
 * Drives animated sprites and the script's wait commands through a command harness whose clock is
 * virtual, so elapsed times can be checked to the millisecond. Animation tests load a three-colour
 * strip, move the clock and then read the current cell or the window pixel. Wait tests run a
 * command and compare the clock before and after it.
 */
#include <gtest/gtest.h>

#include "command_harness.h"

namespace velq::test {
namespace {

// A strip of three 4x4 cells: red, green, blue.
void WriteStrip(CommandHarness& h) {
  BmpLayout layout;
  layout.width = 12, layout.height = 4;
  layout.color = [](int x, int) { return x < 4 ? 0xFF0000u : x < 8 ? 0x00FF00u : 0x0000FFu; };
  h.game().WriteBytes("strip.bmp", MakeBmp(layout));
}

// The cells the sprite shows at each 101 ms step.
std::vector<int> CellsOverTime(CommandHarness& h, int steps) {
  std::vector<int> cells;
  // 101 ms is just past the 100 ms cell time used by the callers, so each pass moves a running
  // animation by one cell.
  for (int i = 0; i < steps; ++i) {
    h.platform().SleepMs(101);
    AnimatePictures(h.engine());
    cells.push_back(h.engine().graphics.sprite_surfaces[0].current_cell);
  }
  return cells;
}

TEST(Animation, LoopOnceAndPingPong) {
  // The last number in the tag picks what follows the final cell: 0 starts over, 1 stays there and
  // 2 runs back and forth. The lists start at the second cell because cell 0 is already showing.
  struct Case {
    const char* tag;
    std::vector<int> cells;
  } cases[] = {
      {":c/3,100,0;", {1, 2, 0, 1, 2, 0}},
      {":c/3,100,1;", {1, 2, 2, 2, 2, 2}},
      {":c/3,100,2;", {1, 2, 1, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    CommandHarness h;
    WriteStrip(h);
    ASSERT_EQ(h.Run("lsp", std::string("0,\"") + c.tag + "strip.bmp\",0,0"), "");
    ASSERT_EQ(h.Run("print", "1"), "");
    EXPECT_EQ(h.Window(1, 1), 0xFF0000u);
    EXPECT_EQ(CellsOverTime(h, 6), c.cells) << c.tag;
  }
}

TEST(Animation, ShownThroughTheInstantTransition) {
  CommandHarness h;
  WriteStrip(h);
  ASSERT_EQ(h.Run("lsp", "0,\":c/3,100,0;strip.bmp\",0,0"), "");
  ASSERT_EQ(h.Run("ld", "l,\":c/3,100,0;strip.bmp\",1"), "");
  CellsOverTime(h, 1);
  EXPECT_EQ(h.Window(1, 1), 0x00FF00u);
  EXPECT_EQ(h.engine().graphics.standing_surfaces[0].current_cell, 1);
  EXPECT_EQ(h.Window(158, 477), 0x00FF00u);
}

TEST(Animation, PerCellTimesAndHiddenSprites) {
  CommandHarness h;
  WriteStrip(h);
  ASSERT_EQ(h.Run("lsp", "0,\":c/2,<50,300>,0;strip.bmp\",0,0"), "");
  ASSERT_EQ(h.Run("lsph", "1,\":c/3,10,0;strip.bmp\",0,0"), "");
  auto& g = h.engine().graphics;
  h.platform().SleepMs(51);
  AnimatePictures(h.engine());
  EXPECT_EQ(g.sprite_surfaces[0].current_cell, 1);
  // Cell 1 has its own 300 ms: 250 ms is too early, and the next 51 ms bring it to 301, when the
  // two-cell loop returns to 0.
  h.platform().SleepMs(250);
  AnimatePictures(h.engine());
  EXPECT_EQ(g.sprite_surfaces[0].current_cell, 1);
  h.platform().SleepMs(51);
  AnimatePictures(h.engine());
  EXPECT_EQ(g.sprite_surfaces[0].current_cell, 0);
  EXPECT_EQ(g.sprite_surfaces[1].current_cell, 0);  // hidden: never animates
}

TEST(Waits, DelayEndsOnAClickAndWaitDoesNot) {
  CommandHarness h("200 click 10 10\n1500 click 10 10\n");
  const uint32_t start = h.platform().NowMs();
  ASSERT_EQ(h.Run("delay", "1000"), "");
  const uint32_t after_delay = h.platform().NowMs();
  // The click scripted at 200 ms cuts the 1000 ms delay short; the few extra milliseconds allow
  // for handling it.
  EXPECT_GE(after_delay - start, 200u);
  EXPECT_LE(after_delay - start, 205u);
  ASSERT_EQ(h.Run("wait", "1000"), "");
  EXPECT_EQ(h.platform().NowMs() - after_delay, 1000u);
  ASSERT_EQ(h.Run("delay", "-5"), "");  // a negative length does not wait
  EXPECT_EQ(h.platform().NowMs() - after_delay, 1000u);
}

TEST(Waits, TimerMeasuresFromItsReset) {
  CommandHarness h;
  h.platform().SleepMs(500);
  ASSERT_EQ(h.Run("waittimer", "300"), "");  // the base is still 0: at once
  EXPECT_LE(h.platform().NowMs(), 502u);
  ASSERT_EQ(h.Run("resettimer", ""), "");
  const uint32_t base = h.platform().NowMs();
  // Time spent before the command counts: after these 300 ms, waittimer 1000 has only 700 left to
  // wait.
  h.platform().SleepMs(300);
  ASSERT_EQ(h.Run("waittimer", "1000"), "");
  EXPECT_EQ(h.platform().NowMs() - base, 1000u);
}

TEST(Waits, AnimationRunsDuringAWait) {
  CommandHarness h;
  WriteStrip(h);
  ASSERT_EQ(h.Run("lsp", "0,\":c/3,100,1;strip.bmp\",0,0"), "");
  ASSERT_EQ(h.Run("print", "1"), "");
  // No AnimatePictures call is made here, so the wait itself has to advance the cells and repaint
  // the window.
  ASSERT_EQ(h.Run("wait", "450"), "");
  EXPECT_EQ(h.engine().graphics.sprite_surfaces[0].current_cell, 2);
  EXPECT_EQ(h.Window(1, 1), 0x0000FFu);
}

}  // namespace
}  // namespace velq::test
