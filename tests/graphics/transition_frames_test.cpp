// The first frames of the stepped transitions: which strips of the new
// picture each step brings, in which order, and what the cross-fade's
// first frame blends.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/graphics.h"
#include "graphics/transitions.h"
#include "graphics_test_util.h"
#include "recording_platform.h"

namespace velq::test {
namespace {

constexpr PixelRect kOddArea{101, 40, 358, 300};

class TransitionFrames : public ::testing::Test {
 protected:
  void Prepare() {
    CreateScreenSurfaces(r_.engine);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        SetPixel(r_.engine.graphics.display, x, y, OldColor(x, y));
        SetPixel(r_.engine.graphics.screen, x, y, NewColor(x, y));
      }
    CopyDisplayToWindow(r_.engine, kScreenRect);
  }
  // The window picture after each of the first `count` presents.
  std::vector<WindowPicture> Frames(int number, int count) {
    Prepare();
    std::vector<WindowPicture> frames;
    r_.platform.on_present = [&](const WindowPicture& pic, const PixelRect&) {
      if (static_cast<int>(frames.size()) < count) frames.push_back(pic);
    };
    RunEffect(r_.engine, number, 1600, "", nullptr);
    r_.platform.on_present = nullptr;
    return frames;
  }
  RecordingEngine r_;
};

uint32_t At(WindowPicture& pic, int x, int y) {
  const uint8_t* p = pic.PixelAt(x, y);
  return static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
}

// A pixel of a frame: shows the new picture at (x, y), the old one at
// (ox, oy), as the strip rules say.
struct Expect {
  int frame, x, y;
  bool is_new;
  int ox = -1, oy = -1;  // for the scrolls: where the shown pixel came from
};

TEST_F(TransitionFrames, StripsArriveInTheirOrder) {
  struct Case {
    int number;
    std::vector<Expect> pixels;
  } cases[] = {
      {2, {{0, 0, 9, true}, {0, 1, 9, false}, {0, 16, 9, true}, {1, 1, 9, true}, {1, 2, 9, false}}},
      {3, {{0, 15, 9, true}, {0, 14, 9, false}, {0, 0, 9, false}, {1, 14, 9, true}}},
      {4, {{0, 9, 0, true}, {0, 9, 1, false}, {0, 9, 16, true}, {1, 9, 1, true}}},
      {5, {{0, 9, 15, true}, {0, 9, 14, false}, {1, 9, 14, true}}},
      // Comb: step s copies columns s - 23k; the first step only column 0,
      // the second 24 and 1.
      {6, {{0, 0, 9, true}, {0, 1, 9, false}, {1, 24, 9, true}, {1, 1, 9, true}, {1, 2, 9, false}}},
      // From the right the first step lies wholly past the screen (1169 down
      // to 640); the second brings columns 639 and 616.
      {7, {{0, 639, 9, false}, {1, 639, 9, true}, {1, 616, 9, true}, {1, 638, 9, false}}},
      {8, {{0, 9, 0, true}, {0, 9, 1, false}, {1, 9, 24, true}, {1, 9, 1, true}}},
      {9, {{0, 9, 479, false}, {1, 9, 479, true}, {1, 9, 456, true}, {1, 9, 478, false}}},
  };
  for (const Case& c : cases) {
    std::vector<WindowPicture> frames = Frames(c.number, 2);
    ASSERT_EQ(frames.size(), 2u) << c.number;
    for (const Expect& p : c.pixels)
      EXPECT_EQ(At(frames[p.frame], p.x, p.y), p.is_new ? NewColor(p.x, p.y) : OldColor(p.x, p.y))
          << "effect " << c.number << " frame " << p.frame << " at " << p.x << "," << p.y;
  }
}

TEST_F(TransitionFrames, ScrollsPushTheOldPictureAndBringTheNewStrip) {
  struct Case {
    int number;
    std::vector<Expect> pixels;  // is_new: NewColor(ox, oy), else OldColor(ox, oy)
  } cases[] = {
      {11, {{0, 0, 9, true, 632, 9}, {0, 7, 9, true, 639, 9}, {0, 8, 9, false, 0, 9}, {1, 8, 9, true, 632, 9}}},
      {12, {{0, 632, 9, true, 0, 9}, {0, 631, 9, false, 639, 9}, {0, 0, 9, false, 8, 9}, {1, 624, 9, true, 0, 9}}},
      {13, {{0, 9, 0, true, 9, 474}, {0, 9, 6, false, 9, 0}, {1, 9, 6, true, 9, 474}}},
      {14, {{0, 9, 474, true, 9, 0}, {0, 9, 0, false, 9, 6}, {1, 9, 468, true, 9, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<WindowPicture> frames = Frames(c.number, 2);
    ASSERT_EQ(frames.size(), 2u) << c.number;
    for (const Expect& p : c.pixels)
      EXPECT_EQ(At(frames[p.frame], p.x, p.y), p.is_new ? NewColor(p.ox, p.oy) : OldColor(p.ox, p.oy))
          << "effect " << c.number << " frame " << p.frame << " at " << p.x << "," << p.y;
  }
}

TEST_F(TransitionFrames, CrossFadeFirstFrameBlendsTheOddBytesAtLevelOne) {
  std::vector<WindowPicture> frames = Frames(10, 2);
  ASSERT_EQ(frames.size(), 2u);
  const auto& t = MulTable();
  for (int x : {0, 1, 100, 639}) {
    const int y = 200;
    const uint8_t* f1 = frames[0].PixelAt(x, y);
    const uint8_t* f2 = frames[1].PixelAt(x, y);
    const uint32_t o = OldColor(x, y), n = NewColor(x, y);
    const uint8_t ob[3] = {uint8_t(o), uint8_t(o >> 8), uint8_t(o >> 16)};
    const uint8_t nb[3] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16)};
    for (int k = 0; k < 3; ++k) {
      // Byte parity across the whole picture: row starts are 1920 bytes
      // apart, so a pixel's byte k is odd when x * 3 + k is.
      const bool odd = (x * 3 + k) % 2 == 1;
      const uint8_t level1 = static_cast<uint8_t>(t[254][ob[k]] + t[1][nb[k]]);
      EXPECT_EQ(f1[k], odd ? level1 : ob[k]) << x << " byte " << k;
      // The second frame blends the even bytes; the odd ones keep level 1.
      if (odd) {
        EXPECT_EQ(f2[k], level1) << x << " byte " << k;
      }
    }
  }
}

// A part of the screen: each row is its own run of byte pairs, the pair's
// byte of the frame's parity blended; with an odd count of bytes in a row
// its last byte stays, and nothing outside the area changes.
TEST_F(TransitionFrames, CrossFadeFrameOfAnAreaBlendsEachRowsPairs) {
  Prepare();
  auto& g = r_.engine.graphics;
  const auto& t = MulTable();
  for (const PixelRect a : {PixelRect{3, 5, 8, 9}, PixelRect{0, 0, 640, 1}, PixelRect{101, 40, 357, 41}}) {
    for (int parity : {0, 1}) {
      g.work.CopyPixels(g.display);
      const int level = 77 + parity;
      CrossFadeFrame(r_.engine, a, level, parity);
      const int bytes = a.Width() * 3 / 2 * 2;
      for (int y = a.top - 1; y <= a.bottom; ++y) {
        if (y < 0 || y >= 480) continue;
        for (int i = 0; i < 640 * 3; ++i) {
          const int at = i - a.left * 3;
          const bool blended = y >= a.top && y < a.bottom && at >= 0 && at < bytes && at % 2 == parity;
          const uint8_t o = g.display.Row(y)[i], n = g.screen.Row(y)[i];
          const uint8_t want = blended ? static_cast<uint8_t>(t[255 - level][o] + t[level][n]) : o;
          ASSERT_EQ(g.work.Row(y)[i], want) << "area " << a.left << "," << a.top << " row " << y << " byte " << i;
        }
      }
    }
  }
}

// Two cross-fade frames in one pass: the bytes of each parity at their own
// level, exactly as the two frames one after the other leave the work
// Surface and the window, on the whole screen and on areas with odd rows.
TEST_F(TransitionFrames, CrossFadeBothIsTheTwoFramesInTurn) {
  Prepare();
  auto& g = r_.engine.graphics;
  for (const PixelRect a : {kScreenRect, PixelRect{3, 5, 8, 9}, PixelRect{101, 40, 357, 41}}) {
    for (const auto& [level0, level1] : {std::pair{0, 1}, {200, 37}, {254, 255}, {255, 0}}) {
      g.work.CopyPixels(g.display);
      CopyDisplayToWindow(r_.engine, kScreenRect);
      CrossFadeFrame(r_.engine, a, level1, 1);
      CrossFadeFrame(r_.engine, a, level0, 0);
      const PixelBuffer work = g.work.Pixels();
      const std::vector<uint8_t> window = r_.platform.Picture().pixels;
      g.work.CopyPixels(g.display);
      CopyDisplayToWindow(r_.engine, kScreenRect);
      CrossFadeBoth(r_.engine, a, level0, level1);
      EXPECT_TRUE(g.work.Pixels() == work) << a.left << "," << a.top << " at " << level0 << "/" << level1;
      EXPECT_TRUE(r_.platform.Picture().pixels == window)
          << a.left << "," << a.top << " at " << level0 << "/" << level1;
    }
  }
}

// The engine's state after each transition is the same whether its frames
// were drawn as they came or held by a headless run, with the pointer
// moving (each move makes the held frame be drawn) at moments inside it:
// the window picture and every screen Surface, the work one included.
TEST(HeldFrames, EveryTransitionEndsAsIfEachFrameWasDrawn) {
  struct Run {
    explicit Run(bool every_frame)
        : glyphs(CreateGlyphRenderer()), platform(Options(every_frame), Moves(), *glyphs), engine(platform) {}
    static HeadlessOptions Options(bool every_frame) {
      HeadlessOptions o;
      o.transcript = stderr;
      o.draw_every_frame = every_frame;
      return o;
    }
    static std::vector<InputEvent> Moves() {
      std::vector<InputEvent> moves;
      for (uint32_t at : {29u, 77u, 78u, 150u, 311u, 400u, 1000u, 1501u}) {
        InputEvent move;
        move.at_ms = at;
        move.kind = InputKind::kMove;
        move.x = static_cast<int32_t>(at % 640);
        moves.push_back(move);
      }
      return moves;
    }
    std::unique_ptr<GlyphRenderer> glyphs;
    HeadlessPlatform platform;
    Engine engine;
  };
  for (int number : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17}) {
    for (const PixelRect* area : {static_cast<const PixelRect*>(nullptr), &kOddArea}) {
      Run held(false), drawn(true);
      for (Run* r : {&held, &drawn}) {
        CreateScreenSurfaces(r->engine);
        for (int y = 0; y < 480; ++y)
          for (int x = 0; x < 640; ++x) {
            SetPixel(r->engine.graphics.display, x, y, OldColor(x, y));
            SetPixel(r->engine.graphics.screen, x, y, NewColor(x, y));
          }
        CopyDisplayToWindow(r->engine, kScreenRect);
        RunEffect(r->engine, number, 1600, "", area);
      }
      SCOPED_TRACE("effect " + std::to_string(number) + (area ? " on an area" : ""));
      EXPECT_EQ(held.platform.NowMs(), drawn.platform.NowMs());
      EXPECT_TRUE(held.platform.Picture().pixels == drawn.platform.Picture().pixels);
      EXPECT_TRUE(held.engine.graphics.work.Pixels() == drawn.engine.graphics.work.Pixels());
      EXPECT_TRUE(held.engine.graphics.display.Pixels() == drawn.engine.graphics.display.Pixels());
      EXPECT_TRUE(held.engine.graphics.screen.Pixels() == drawn.engine.graphics.screen.Pixels());
    }
  }
}

// On a display that refreshes every 16 ms, a one-second fade from black to
// white shows one frame a refresh, each at the level of its moment, and
// its last level exactly at the nominal end.
TEST_F(TransitionFrames, CrossFadeOnAPacedDisplayShowsOneFrameARefresh) {
  CreateScreenSurfaces(r_.engine);
  auto& g = r_.engine.graphics;
  std::fill(g.display.MutablePixels().begin(), g.display.MutablePixels().end(), uint8_t{0});
  std::fill(g.screen.MutablePixels().begin(), g.screen.MutablePixels().end(), uint8_t{255});
  CopyDisplayToWindow(r_.engine, kScreenRect);
  r_.platform.refresh_ms = 16;
  struct Shown {
    uint32_t at_ms;
    int level;
  };
  std::vector<Shown> shown;
  r_.platform.on_present = [&](const WindowPicture& pic, const PixelRect&) {
    const uint8_t* p = const_cast<WindowPicture&>(pic).PixelAt(320, 240);
    shown.push_back({r_.platform.NowMs(), std::max({p[0], p[1], p[2]})});
  };
  const uint32_t start_ms = r_.platform.NowMs();
  RunCrossFade(r_.engine, kScreenRect, 1000);
  r_.platform.on_present = nullptr;
  ASSERT_GE(shown.size(), 60u);
  EXPECT_LE(shown.size(), 1000u / 16 + 2);
  EXPECT_EQ(shown.back().level, 255);
  EXPECT_EQ(shown.back().at_ms - start_ms, 1000u);
  for (size_t i = 1; i < shown.size() && shown[i].at_ms - start_ms < 1000; ++i) {
    EXPECT_NE(shown[i].at_ms / 16, shown[i - 1].at_ms / 16) << "two frames in one refresh, frame " << i;
    EXPECT_GT(shown[i].level, shown[i - 1].level) << i;
    // The level of the frame's own moment (a level every 1000/254 ms).
    EXPECT_EQ(shown[i].level, 1 + static_cast<int>((shown[i].at_ms - start_ms) * 254 / 1000)) << i;
  }
}

}  // namespace
}  // namespace velq::test
