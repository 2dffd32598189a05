/*
 * Runs the numbered screen transitions on a virtual clock and checks their end state, their
 * duration and some of the frames shown on the way. The fixture puts a computed old picture in the
 * display surface and the window, and a computed new one in the screen surface; RunEffect then
 * carries the window from one to the other. A finished transition can leave the new picture in the
 * display surface too, so the loops that compare the window restore the old picture between runs,
 * or later checks would pass with nothing drawn. For mask fades the work surface holds the
 * weights, which two tests read or fill directly.
 */
#include "graphics/transitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/fatal.h"
#include "graphics/graphics.h"
#include "graphics_test_util.h"
#include "recording_platform.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

// The picture stores blue first, so the bytes are put together as 0xRRGGBB, the form that OldColor
// and NewColor are compared in.
uint32_t WindowAt(WindowPicture& pic, int x, int y) {
  const uint8_t* p = pic.PixelAt(x, y);
  return static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
}

class TransitionTest : public ::testing::Test {
 protected:
  // Tests also call this again between transitions, so it has to rebuild both pictures in full.
  // The copy to the window comes after the fill, since the window must start out showing the old
  // picture.
  void SetUp() override {
    CreateScreenSurfaces(e());
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        SetPixel(e().graphics.display, x, y, OldColor(x, y));
        SetPixel(e().graphics.screen, x, y, NewColor(x, y));
      }
    CopyDisplayToWindow(e(), kScreenRect);
    // The mask: black on the left half, white on the right.
    BmpLayout mask;
    mask.width = 64, mask.height = 8;
    mask.color = [](int x, int) { return x < 32 ? 0u : 0xFFFFFFu; };
    game_.WriteBytes("mask.bmp", MakeBmp(mask));
  }
  Engine& e() { return r_.engine; }
  // Counts pixels of the window that differ from `expected`.
  int WindowDiffers(uint32_t (*expected)(int, int), const PixelRect& a = kScreenRect) {
    // The right and bottom edges are exclusive, so an empty area gives 0.
    int n = 0;
    for (int y = a.top; y < a.bottom; ++y)
      for (int x = a.left; x < a.right; ++x) n += WindowAt(r_.platform.Picture(), x, y) != expected(x, y);
    return n;
  }
  TempGame game_;
  RecordingEngine r_;
};

struct TimedCase {
  int number;
  int duration_ms;
  uint32_t expected_ms;  // virtual time the transition takes, effect blank included
  int frames;            // presents during the transition, the last one included
};

TEST_F(TransitionTest, EveryTransitionEndsOnTheNewPictureInItsTime) {
  // The expected times follow whole steps, not the requested duration. Effect 2 takes 16 steps of
  // 1000 / 16 = 62 ms, which is 992, plus the 30 ms blank; its 17 presents are the 16 steps and
  // the final picture. Effect 6 runs 49 steps of 20 ms and so outlasts the 960 ms asked for.
  // Effect 1 has neither steps nor blank. Effect 16 is absent because it does not end on the new
  // picture.
  const TimedCase cases[] = {
      {1, 0, 0, 1},
      {2, 1000, 992 + 30, 17},
      {3, 1000, 1022, 17},
      {4, 1000, 1022, 17},
      {5, 1000, 1022, 17},
      {6, 960, 49 * 20 + 30, 50},
      {7, 960, 1010, 50},
      {8, 840, 43 * 20 + 30, 44},
      {9, 840, 890, 44},
      {10, 1000, 1000 + 30, 256},
      {11, 800, 800 + 30, 81},
      {12, 800, 830, 81},
      {13, 800, 830, 81},
      {14, 800, 830, 81},
      {15, 1000, 1030, 255},
      {17, 1000, 600 + 30, 7},
      {18, 2048, 2048 + 30, 512},
  };
  ScopedChdir in(game_.dir());
  for (const TimedCase& c : cases) {
    SetUp();
    r_.platform.presents = 0;
    // An area that is not empty, so that the check for an empty one below proves the transition
    // cleared it.
    e().graphics.dirty = PixelRect{1, 2, 4, 5};
    const uint32_t start = r_.platform.NowMs();
    RunEffect(e(), c.number, c.duration_ms, "mask.bmp", nullptr);
    const uint32_t took = r_.platform.NowMs() - start;
    EXPECT_NEAR(took, c.expected_ms, 3) << "effect " << c.number;
    EXPECT_EQ(r_.platform.presents, c.frames) << "effect " << c.number;
    EXPECT_EQ(WindowDiffers(NewColor), 0) << "effect " << c.number;
    // Compares the surfaces themselves, as a correct window alone would not show that the display
    // surface took over the new picture.
    EXPECT_EQ(std::memcmp(e().graphics.display.Pixels().data(), e().graphics.screen.Pixels().data(), 640 * 480 * 3), 0);
    EXPECT_TRUE(e().graphics.dirty.Empty());
  }
}

TEST_F(TransitionTest, AreaTransitionsLeaveTheRestAlone) {
  const PixelRect area{100, 50, 300, 150};
  for (int n : {2, 4, 6, 8, 10}) {
    SetUp();
    RunEffect(e(), n, 200, "", &area);
    EXPECT_EQ(WindowDiffers(NewColor, area), 0) << n;
    EXPECT_EQ(WindowDiffers(OldColor, PixelRect{0, 0, 100, 480}), 0) << n;
    EXPECT_EQ(WindowDiffers(OldColor, PixelRect{300, 150, 640, 480}), 0) << n;
  }
}

TEST_F(TransitionTest, ScrollsMoveTheWholeScreenButUpdateOnlyTheArea) {
  const PixelRect area{10, 10, 20, 20};
  // The window and the display surface differ afterwards: the window shows the new picture
  // everywhere, while the surface has it only inside the area, at (15, 15) but not at (300, 300).
  RunEffect(e(), 12, 80, "", &area);
  EXPECT_EQ(WindowDiffers(NewColor), 0);
  EXPECT_EQ(PixelOf(e().graphics.display, 300, 300), OldColor(300, 300));
  EXPECT_EQ(PixelOf(e().graphics.display, 15, 15), NewColor(15, 15));
}

TEST_F(TransitionTest, MaskWipeShowsBlackMaskPixelsInTheFirstFrame) {
  ScopedChdir in(game_.dir());
  int frame = 0;
  r_.platform.on_present = [&](const WindowPicture& pic, const PixelRect&) {
    // Later frames bring in the white half as well, so only the first can tell the two halves
    // apart.
    if (++frame != 1) return;
    auto& w = const_cast<WindowPicture&>(pic);
    EXPECT_EQ(WindowAt(w, 10, 10), NewColor(10, 10));        // mask 0
    EXPECT_EQ(WindowAt(w, 40, 10), OldColor(40, 10));        // mask 255
    EXPECT_EQ(WindowAt(w, 64 + 5, 100), NewColor(69, 100));  // the mask repeats
  };
  RunEffect(e(), 15, 500, "mask.bmp", nullptr);
  EXPECT_EQ(WindowDiffers(NewColor), 0);
}

TEST_F(TransitionTest, MaskFadeStartsWithBlackAndFinishesWithWhite) {
  ScopedChdir in(game_.dir());
  // Only the mask's blue byte counts: yellow fades first, blue last.
  BmpLayout coloured;
  coloured.width = 64, coloured.height = 8;
  // Yellow has blue 0 and pure blue has 255, the same weights as the black and white halves of
  // mask.bmp, so the same checks hold for both masks.
  coloured.color = [](int x, int) { return x < 32 ? 0xFFFF00u : 0x0000FFu; };
  game_.WriteBytes("coloured.bmp", MakeBmp(coloured));
  for (const char* mask : {"mask.bmp", "coloured.bmp"}) {
    CopyDisplayToWindow(e(), kScreenRect);
    bool black_done = false, white_begun_before = false;
    r_.platform.on_present = [&](const WindowPicture& pic, const PixelRect&) {
      auto& w = const_cast<WindowPicture&>(pic);
      // Taken once, at the first frame where the black half is fully new. At that moment the white
      // half must still be untouched; looking at it later would prove nothing, since it fades
      // next.
      if (!black_done && WindowAt(w, 10, 10) == NewColor(10, 10)) {
        black_done = true;
        white_begun_before = WindowAt(w, 40, 10) != OldColor(40, 10);
      }
    };
    const PixelRect area{0, 0, 64, 16};
    RunEffect(e(), 18, 1024, mask, &area);
    EXPECT_TRUE(black_done) << mask;
    EXPECT_FALSE(white_begun_before) << mask;
    EXPECT_EQ(WindowDiffers(NewColor, area), 0) << mask;
    // The callback refers to locals of this pass, so it is dropped before they go out of scope.
    r_.platform.on_present = nullptr;
    for (int y = 0; y < 480; ++y)  // the old picture again for the next mask
      for (int x = 0; x < 640; ++x) SetPixel(e().graphics.display, x, y, OldColor(x, y));
  }
}

// The mask fade's weights are the mask's first cell repeated over the
// screen from its top left, across and down, the blue byte in all three.
TEST_F(TransitionTest, MaskIsTiledFromItsFirstCell) {
  ScopedChdir in(game_.dir());
  struct TileCase {
    const char* name;
    int width, height;
    int cell_width;  // the width that repeats
  };
  // In the last case the tag splits the 21 pixels into 3 cells, so only the first 7 columns
  // repeat. Masks larger than the screen are simply cut off at its edges.
  const TileCase cases[] = {
      {"tile.bmp", 7, 5, 7},   {"tile.bmp", 1, 1, 1},     {"tile.bmp", 640, 480, 640},      {"tile.bmp", 700, 500, 700},
      {"tile.bmp", 3, 481, 3}, {"tile.bmp", 641, 2, 641}, {":c/3,10,0;tile.bmp", 21, 9, 7},
  };
  for (const TileCase& c : cases) {
    BmpLayout mask;
    mask.width = c.width, mask.height = c.height;
    // Red and green differ from blue so that a byte taken from them shows.
    mask.color = [](int x, int y) {
      return static_cast<uint32_t>(((x * 11) % 256) << 16 | ((y * 13) % 256) << 8 | (x * 37 + y * 71 + 5) % 256);
    };
    game_.WriteBytes("tile.bmp", MakeBmp(mask));
    RunEffect(e(), 18, 20, c.name, nullptr);
    // The weights are still in the work surface after the fade has ended, so they can be read
    // there directly.
    const Surface& work = e().graphics.work;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const uint8_t* w = work.Row(y) + x * 3;
        // For the 7x5 mask, pixel (8, 6) falls on mask column 1, row 1, and expects 37 + 71 + 5 =
        // 113.
        const int expected = ((x % c.cell_width) * 37 + (y % c.height) * 71 + 5) % 256;
        ASSERT_TRUE(w[0] == expected && w[1] == expected && w[2] == expected)
            << c.name << " " << c.width << "x" << c.height << " at " << x << "," << y << ": " << int{w[0]};
      }
  }
}

// One frame in the middle of a mask fade, against the blend worked out for
// every byte from the mask value and MulTable.
TEST_F(TransitionTest, MaskFadeFrameBlendsEachByteExactly) {
  auto& g = e().graphics;
  // Gives each pixel one weight in all three bytes, the form in which the fade expects its mask,
  // without loading a file.
  for (size_t i = 0; i < g.work.Pixels().size(); i += 3)
    std::memset(&g.work.MutablePixels()[i], static_cast<int>((i / 3 * 37) % 256), 3);
  // A copy, because MaskFadeFrame writes into the display surface and each level has to blend from
  // the untouched old picture.
  const PixelBuffer old_picture = g.display.Pixels();
  const auto& t = MulTable();
  const PixelRect area{5, 7, 301, 201};
  for (int level : {1, 100, 255, 300, 511}) {
    MaskFadeFrame(e(), area, level, old_picture);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        // Rows are stored bottom up, 1920 bytes each: y = 479 starts at offset 0 and y = 0 at 479
        // * 1920.
        const size_t at = static_cast<size_t>(479 - y) * 1920 + x * 3;
        const bool inside = x >= 5 && x <= 300 && y >= 7 && y <= 200;
        // A pixel's share of the new picture is the level less its weight, held to 0..255. At
        // level 300 a weight of 100 gives 200, and a weight of 20 gives 280, held to 255. Level
        // 511 makes even weight 255 fully new.
        const int f = std::clamp(level - g.work.Pixels()[at], 0, 255);
        for (int c = 0; c < 3; ++c) {
          const int expected =
              inside ? t[255 - f][old_picture[at + c]] + t[f][g.screen.Pixels()[at + c]] : old_picture[at + c];
          ASSERT_EQ(g.display.Pixels()[at + c], expected) << level << " " << x << "," << y;
        }
      }
  }
}

TEST_F(TransitionTest, MosaicOutLeavesCoarseBlocksOfTheOldPicture) {
  RunEffect(e(), 16, 100, "", nullptr);
  WindowPicture& w = r_.platform.Picture();
  // Each 160-pixel block has the old colour of its bottom-left pixel.
  EXPECT_EQ(WindowAt(w, 0, 0), OldColor(0, 159));
  EXPECT_EQ(WindowAt(w, 159, 159), OldColor(0, 159));
  // Blocks are 160 pixels square, so (170, 400) lies in columns 160 to 319 and rows 320 to 479,
  // whose bottom-left pixel is (160, 479).
  EXPECT_EQ(WindowAt(w, 170, 400), OldColor(160, 479));
  EXPECT_EQ(PixelOf(e().graphics.display, 639, 479), OldColor(480, 479));
  // Unlike the transitions that end on the new picture, this one leaves the whole screen marked
  // dirty, as the display surface now holds blocks.
  const PixelRect& d = e().graphics.dirty;
  EXPECT_EQ(d, kScreenRect);
  RunEffect(e(), 17, 100, "", nullptr);
  EXPECT_EQ(WindowDiffers(NewColor), 0);
}

TEST_F(TransitionTest, EffectZeroKeepsTheDirtyAreaAndUnknownNumbersAreFatal) {
  e().graphics.dirty = PixelRect{5, 6, 8, 9};
  RunEffect(e(), 0, 0, "", nullptr);
  EXPECT_EQ(e().graphics.dirty.right, 8);
  EXPECT_EQ(WindowDiffers(OldColor), 0);
  // 19 and -1 lie just outside 0 to 18, the numbers run by the tests here.
  EXPECT_THROW(RunEffect(e(), 19, 0, "", nullptr), EngineExit);
  EXPECT_THROW(RunEffect(e(), -1, 0, "", nullptr), EngineExit);
}

TEST_F(TransitionTest, CrossFadeWithoutDurationIsInstant) {
  // A zero duration must neither divide by zero nor skip the blank, so exactly 30 ms pass.
  const uint32_t start = r_.platform.NowMs();
  RunEffect(e(), 10, 0, "", nullptr);
  EXPECT_EQ(r_.platform.NowMs() - start, 30u);  // only the effect blank
  EXPECT_EQ(WindowDiffers(NewColor), 0);
}

}  // namespace
}  // namespace velq::test
