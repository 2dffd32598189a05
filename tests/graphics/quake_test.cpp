// Screen shake: the offset of every frame, when it is shown, the black
// strip it uncovers, and that input waits until the shake is over.
#include <gtest/gtest.h>

#include "core/interpreter.h"
#include "graphics/graphics.h"
#include "graphics_test_util.h"
#include "recording_platform.h"

namespace velq::test {
namespace {

struct Frame {
  uint32_t at_ms;
  int offset;        // how far the picture is shifted right (or down)
  bool strip_black;  // the uncovered edge strip is black
};

uint32_t At(const WindowPicture& pic, int x, int y) {
  const uint8_t* p = const_cast<WindowPicture&>(pic).PixelAt(x, y);
  return static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
}

// Each pixel of the display tells where it came from: the coordinate along
// the shaken axis in red and green, blue 0x80 so it is never black.
uint32_t Coded(int v) {
  return static_cast<uint32_t>((v & 0xFF) << 16 | (v >> 8) << 8 | 0x80);
}

class Quake : public ::testing::Test {
 protected:
  std::vector<Frame> Shake(const std::string& command, const std::string& params, bool vertical) {
    Engine& e = r_->engine;
    CreateScreenSurfaces(e);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) SetPixel(e.graphics.display, x, y, Coded(vertical ? y : x));
    std::vector<Frame> frames;
    r_->platform.on_present = [&](const WindowPicture& pic, const PixelRect&) {
      const uint32_t c = At(pic, 320, 240);
      const int from = static_cast<int>((c >> 16) | ((c >> 8) & 0xFF) << 8);
      const int offset = (vertical ? 240 : 320) - from;
      const uint32_t edge = offset > 0 ? At(pic, 0, 0) : offset < 0 ? At(pic, 639, 479) : 0;
      frames.push_back({r_->platform.NowMs(), offset, edge == 0});
    };
    const std::string bytes = params + "\n";
    e.core.script.text.assign(bytes.begin(), bytes.end());
    e.core.script.text.push_back('\0');
    e.core.script.pos = 0;
    ExecuteCommand(e, command, RunMode::kGame);
    return frames;
  }
  std::unique_ptr<RecordingEngine> r_ = std::make_unique<RecordingEngine>();
};

std::vector<int> Offsets(const std::vector<Frame>& frames) {
  std::vector<int> v;
  for (const Frame& f : frames) v.push_back(f.offset);
  return v;
}

TEST_F(Quake, OneHorizontalSwingInSixteenFramesThenTheRestingPicture) {
  const std::vector<Frame> frames = Shake("quakex", "1,160", false);
  ASSERT_EQ(frames.size(), 17u);
  EXPECT_EQ(Offsets(frames), (std::vector<int>{0, 4, 8, 12, 16, 12, 8, 4, 0, -4, -8, -12, -16, -12, -8, -4, 0}));
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].at_ms, i * 10) << i;
    EXPECT_TRUE(frames[i].strip_black) << i;
  }
}

TEST_F(Quake, VerticalSwingsOfTwelvePixelsACount) {
  // quakey 1, 160: 12 pixels down and up in 16 frames of 10 ms.
  const std::vector<Frame> frames = Shake("quakey", "1,160", true);
  ASSERT_EQ(frames.size(), 17u);
  EXPECT_EQ(Offsets(frames), (std::vector<int>{0, 3, 6, 9, 12, 9, 6, 3, 0, -3, -6, -9, -12, -9, -6, -3, 0}));
  EXPECT_EQ(frames[16].at_ms, 160u);
  EXPECT_TRUE(frames[4].strip_black);
  EXPECT_TRUE(frames[12].strip_black);
}

TEST_F(Quake, LaterSwingsAreSmaller) {
  const std::vector<Frame> frames = Shake("quakex", "3,480", false);
  ASSERT_EQ(frames.size(), 49u);
  EXPECT_EQ(frames[4].offset, 48);
  EXPECT_EQ(frames[16 + 4].offset, 32);
  EXPECT_EQ(frames[32 + 12].offset, -16);
  EXPECT_EQ(frames[1].offset, 12);
  EXPECT_EQ(frames[48].at_ms, 480u);
}

TEST_F(Quake, NoSwingsOnlyRedrawsOnce) {
  for (const char* params : {"0,1000", "-2,1000"}) {
    const std::vector<Frame> frames = Shake("quakex", params, false);
    ASSERT_EQ(frames.size(), 1u) << params;
    EXPECT_EQ(frames[0].offset, 0);
    EXPECT_EQ(frames[0].at_ms, 0u);
  }
}

TEST_F(Quake, InputDuringTheShakeWaitsUntilAfter) {
  InputEvent click;
  click.at_ms = 50, click.kind = InputKind::kClick, click.x = click.y = 10;
  r_ = std::make_unique<RecordingEngine>(std::vector<InputEvent>{click});
  Shake("quakey", "1,160", true);
  Message pending;
  EXPECT_TRUE(r_->platform.PeekMessage(&pending));
  EXPECT_FALSE(r_->engine.shell.left_click);
}

}  // namespace
}  // namespace velq::test
