// The desktop backend's cost of showing a changed area: converting the
// window picture to the toolkit's surface and asking for the redraw. Needs
// a display (run it under xvfb-run); without one it reports an error.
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

void BM_PresentFullScreen(benchmark::State& state) {
  Present(state, {0, 0, 640, 480});
}
void BM_PresentTextCell(benchmark::State& state) {
  Present(state, {20, 20, 46, 46});
}

}  // namespace

BENCHMARK(BM_PresentFullScreen);
BENCHMARK(BM_PresentTextCell);
