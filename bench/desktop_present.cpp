// The desktop backend's cost of showing a changed area: converting the
// window picture to the toolkit's surface and asking for the redraw. Needs
// a display (run it under scripts/with-xvfb.sh); without one it reports an error.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/desktop/desktop_platform.h"

namespace {

class NoGlyphs : public velq::GlyphRenderer {
 public:
  void DrawCell(const velq::GlyphRequest&, const char[2], int, const velq::GlyphTarget&) override {}
  std::vector<std::string> FixedPitchFamilies() override { return {}; }
  bool Usable() override { return false; }
};

velq::Platform* SharedPlatform() {
  static NoGlyphs glyphs;
  static std::unique_ptr<velq::Platform> platform = [] {
    auto p = velq::CreateDesktopPlatform(glyphs);
    if (p) p->ShowMainWindow();
    return p;
  }();
  return platform.get();
}

void Present(benchmark::State& state, velq::PixelRect area) {
  velq::Platform* platform = SharedPlatform();
  if (!platform) {
    state.SkipWithError("no display");
    return;
  }
  uint8_t shade = 0;
  velq::Message m;
  for (auto _ : state) {
    platform->Picture().PixelAt(area.left, area.top)[0] = ++shade;
    platform->Present(area);
    while (platform->TakeMessage(&m)) {
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// Converting and asking for the redraw only.
void BM_PresentFullScreen(benchmark::State& state) {
  Present(state, {0, 0, 640, 480});
}
void BM_PresentTextCell(benchmark::State& state) {
  Present(state, {20, 20, 46, 46});
}

// The whole cost of one present that reaches the screen: the conversion,
// the toolkit's paint at the next refresh of the frame clock and the upload
// to the X server (the main thread's processor time; the wall time is one
// refresh an iteration).
void PresentShown(benchmark::State& state, velq::PixelRect area) {
  velq::Platform* platform = SharedPlatform();
  if (!platform) {
    state.SkipWithError("no display");
    return;
  }
  uint8_t shade = 0;
  for (auto _ : state) {
    platform->Picture().PixelAt(area.left, area.top)[0] = ++shade;
    platform->Present(area);
    platform->WaitFrame(platform->NowMs() + 100);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ShownFullScreen(benchmark::State& state) {
  PresentShown(state, {0, 0, 640, 480});
}
void BM_ShownSpriteFrame(benchmark::State& state) {
  PresentShown(state, {200, 100, 300, 300});  // a 100x200 cell of a sprite
}
void BM_ShownTextCell(benchmark::State& state) {
  PresentShown(state, {20, 20, 47, 46});  // 26x26 and the shadow's column
}
void BM_ShownCursorCell(benchmark::State& state) {
  PresentShown(state, {300, 400, 317, 417});  // a 16x16 cursor cell and its margin
}

}  // namespace

BENCHMARK(BM_PresentFullScreen);
BENCHMARK(BM_PresentTextCell);
BENCHMARK(BM_ShownFullScreen);
BENCHMARK(BM_ShownSpriteFrame);
BENCHMARK(BM_ShownTextCell);
BENCHMARK(BM_ShownCursorCell);
