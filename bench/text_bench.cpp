// The cost of putting text on the screen: one character cell (render at
// three times its size, reduce, blend, present) and one full 23x16 page at
// speed 0, on the headless backend.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "headless_engine.h"
#include "platform/encoding.h"
#include "platform/headless/headless_platform.h"
#include "text/glyph_cell.h"
#include "text/text.h"

namespace velq {
namespace {

struct TextBench : HeadlessEngine {
  TextBench() {
    EnsureScreenSurfaces(*engine);
    engine->text.current_face = engine->text.selected_face = Sjis("ＭＳ ゴシック");
    engine->text.window.speed_ms = 0;
    EnsureTextSurfaces(*engine);
  }
};

void BM_CharacterCell(benchmark::State& state) {
  TextBench b;
  Engine& e = *b.engine;
  const std::string text = Sjis("漢字かなカナ");
  size_t k = 0;
  for (auto _ : state) {
    RenderGlyphCell(e, text.data() + k);
    BlendGlyphCell(e, 100, 100);
    CopyDisplayToWindow(e, PixelRect::At(100, 100, 27, 26));
    k = (k + 2) % text.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CharacterCell);

// 15 full rows and 22 cells of the last one: a page holds no more, since
// filling the last row is an error.
void BM_FullPageAtSpeedZero(benchmark::State& state) {
  TextBench b;
  Engine& e = *b.engine;
  const std::string row = Sjis("いろはにほへとちりぬるをわかよたれそつねならむ");
  const std::string last = Sjis("うゐのおくやまけふこえてあさきゆめみしゑひもせ").substr(0, 44) + "/";
  for (auto _ : state) {
    ClearTextPage(e);
    for (int r = 0; r < 15; ++r) DisplayText(e, row);
    DisplayText(e, last);
  }
  state.SetItemsProcessed(state.iterations() * (15 * 23 + 22));
}
BENCHMARK(BM_FullPageAtSpeedZero)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velq
