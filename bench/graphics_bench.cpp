// Costs of the picture pipeline: one full composition with the usual
// layers (as a multiple of copying the same 921,600 bytes), and single
// frames of the cross-fade and the mask fade.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/engine.h"
#include "graphics/draw_surface.h"
#include "graphics/graphics.h"
#include "graphics/transitions.h"
#include "platform/headless/headless_platform.h"

namespace velq {
namespace {

constexpr size_t kScreenBytes = 640 * 480 * 3;

struct BenchEngine {
  BenchEngine() : glyphs(CreateGlyphRenderer()), platform(Options(), {}, *glyphs), engine(platform) {
    CreateScreenSurfaces(engine);
  }
  static HeadlessOptions Options() {
    HeadlessOptions o;
    o.transcript = stderr;
    return o;
  }
  std::unique_ptr<GlyphRenderer> glyphs;
  HeadlessPlatform platform;
  Engine engine;
};

void Pattern(Surface& s, int seed) {
  for (size_t i = 0; i < s.Pixels().size(); ++i) s.MutablePixels()[i] = static_cast<uint8_t>((i * 7 + seed) & 0xFF);
}

// Background, three 300x450 standing pictures with a left-up key and 50
// alpha-masked 64x64 sprites spread over the screen. The standing pictures
// are the pattern throughout, its key colour coming back every 256th pixel
// (one or two key pixels a row, each a hole of its own), or with
// `silhouettes` a figure as drawn for a game: the pattern inside an
// ellipse, the key colour around it.
void SetUpScene(Engine& e, bool silhouettes = false) {
  auto& g = e.graphics;
  Pattern(g.background, 1);
  for (int i = 0; i < 3; ++i) {
    Surface& s = g.standing_surfaces[i];
    s.Create(300, 450, 24);
    Pattern(s, 10 + i);
    if (silhouettes) {
      // No pixel of the pattern is pure green: consecutive bytes differ by 7.
      for (int y = 0; y < 450; ++y)
        for (int x = 0; x < 300; ++x)
          if (std::hypot((x - 149.5) / 140.0, (y - 224.5) / 220.0) > 1.0 || (x == 0 && y == 0)) {
            uint8_t* p = s.Row(y) + x * 3;
            p[0] = 0, p[1] = 255, p[2] = 0;
          }
    }
    s.mode = TransparencyMode::kLeftUp;
    g.pictures.standing[i] = StandingPicture{"stand.bmp", 160 * (i + 1) - 150, 30};
  }
  for (int n = 0; n < 50; ++n) {
    Surface& s = g.sprite_surfaces[n];
    s.Create(128, 64, 24);
    Pattern(s, n);
    // The mask half: an opaque disc with a soft four-pixel rim, clear corners.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const double r = std::hypot(x - 31.5, y - 31.5);
        const int m = r < 26 ? 0 : r > 30 ? 255 : static_cast<int>((r - 26) * 63.75);
        std::memset(s.Row(y) + (64 + x) * 3, m, 3);
      }
    s.mode = TransparencyMode::kAlpha;
    s.alpha = n % 2 ? -1 : 180;
    g.pictures.sprites[n] = SpriteInfo{"spr.bmp", (n % 10) * 60, (n / 10) * 90, 1};
  }
}

// Nanoseconds per copy of one screen, measured in the same run.
double MemcpyNs() {
  std::vector<uint8_t> a(kScreenBytes, 1), b(kScreenBytes, 2);
  const int rounds = 400;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    std::memcpy(b.data(), a.data(), kScreenBytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    a[i % kScreenBytes] ^= 1;
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_MemcpyScreen(benchmark::State& state) {
  std::vector<uint8_t> a(kScreenBytes, 1), b(kScreenBytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), kScreenBytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kScreenBytes);
}
BENCHMARK(BM_MemcpyScreen);

// Composes the whole screen once a benchmark step, after `before_frame`,
// and reports the time as a multiple of copying the screen.
template <typename BeforeFrame>
void ComposeFrames(benchmark::State& state, Engine& e, const DrawKernels& kernels, BeforeFrame before_frame) {
  const double memcpy_ns = MemcpyNs();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    before_frame();
    ComposeScreenWith(e, kScreenRect, kernels);
    benchmark::DoNotOptimize(e.graphics.screen.Pixels().data());
  }
  const double compose_ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / state.iterations();
  state.counters["memcpy_ns"] = memcpy_ns;
  state.counters["x_memcpy"] = compose_ns / memcpy_ns;
}

// One background pixel changed: the lower layers cannot be kept, so every
// layer is drawn (from the kept plan).
void TouchBackground(Engine& e) {
  e.graphics.background.Row(240)[960] ^= 1;
}

// The scene composed again and again, as while small pictures animate over
// it or a text page is drawn: from the third frame on, the background and
// standing pictures come from the kept lower layers and the 50 sprites are
// drawn over them. Argument 0: the kernels this processor runs best; 1 and
// up: each kind it runs, from the portable ones (as on a processor without
// wide vectors).
void BM_ComposeScreen(benchmark::State& state) {
  const auto& available = AvailableKernels();
  if (state.range(0) > static_cast<int64_t>(available.size())) {
    state.SkipWithError("this processor lacks these kernels");
    return;
  }
  BenchEngine b;
  SetUpScene(b.engine);
  const DrawKernels& kernels = state.range(0) == 0 ? BestKernels() : *available[state.range(0) - 1];
  state.SetLabel(kernels.name);
  ComposeFrames(state, b.engine, kernels, [] {});
}
BENCHMARK(BM_ComposeScreen)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The same with the background changed before every frame: every layer
// drawn.
void BM_ComposeScreenLowerChanged(benchmark::State& state) {
  BenchEngine b;
  SetUpScene(b.engine);
  ComposeFrames(state, b.engine, BestKernels(), [&] { TouchBackground(b.engine); });
}
BENCHMARK(BM_ComposeScreenLowerChanged)->Unit(benchmark::kMicrosecond);

// The same with standing pictures shaped as a game draws them (see
// SetUpScene): every layer drawn.
void BM_ComposeScreenSilhouettes(benchmark::State& state) {
  BenchEngine b;
  SetUpScene(b.engine, true);
  ComposeFrames(state, b.engine, BestKernels(), [&] { TouchBackground(b.engine); });
}
BENCHMARK(BM_ComposeScreenSilhouettes)->Unit(benchmark::kMicrosecond);

// The same scene with a standing picture moved a pixel before every frame:
// what is hidden is worked out afresh each time, as while a picture moves.
void BM_ComposeScreenMoving(benchmark::State& state) {
  BenchEngine b;
  SetUpScene(b.engine);
  auto& standing = b.engine.graphics.pictures.standing[1];
  int step = 0;
  ComposeFrames(state, b.engine, BestKernels(), [&] { standing.x += (++step & 1) ? 1 : -1; });
}
BENCHMARK(BM_ComposeScreenMoving)->Unit(benchmark::kMicrosecond);

// The same scene split by layer, to see where the time goes (with the
// standing pictures, the lower layers are kept).
void BM_ComposeLayer(benchmark::State& state) {
  BenchEngine b;
  SetUpScene(b.engine);
  auto& p = b.engine.graphics.pictures;
  if (state.range(0) != 1)
    for (auto& s : p.standing) s.name.clear();
  if (state.range(0) != 2)
    for (auto& s : p.sprites) s.name.clear();
  for (auto _ : state) {
    ComposeScreen(b.engine);
    benchmark::DoNotOptimize(b.engine.graphics.screen.Pixels().data());
  }
  state.SetLabel(state.range(0) == 0 ? "background" : state.range(0) == 1 ? "+standing" : "+sprites");
}
BENCHMARK(BM_ComposeLayer)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Single draws, to compare the drawing paths: one 64x64 soft-masked sprite
// (opaque, then with alpha 180) and one left-up keyed standing picture.
void BM_DrawOne(benchmark::State& state) {
  BenchEngine b;
  SetUpScene(b.engine);
  auto& g = b.engine.graphics;
  const Surface& src = state.range(0) == 2 ? g.standing_surfaces[0] : g.sprite_surfaces[state.range(0)];
  const PixelRect clip{0, 0, 640, 480};
  for (auto _ : state) {
    DrawSurface(src, g.screen, clip, 100, 10);
    benchmark::DoNotOptimize(g.screen.Pixels().data());
  }
  state.SetLabel(state.range(0) == 0 ? "sprite alpha 180" : state.range(0) == 1 ? "sprite opaque" : "standing");
}
BENCHMARK(BM_DrawOne)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_CrossFadeFrame(benchmark::State& state) {
  BenchEngine b;
  Pattern(b.engine.graphics.display, 3);
  Pattern(b.engine.graphics.screen, 4);
  const PixelRect whole = kScreenRect;
  int level = 1, parity = 0;
  for (auto _ : state) {
    parity ^= 1;
    CrossFadeFrame(b.engine, whole, level, parity);
    level = level % 254 + 1;
    benchmark::DoNotOptimize(b.engine.graphics.work.Pixels().data());
  }
}
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMicrosecond);

void BM_MaskFadeFrame(benchmark::State& state) {
  BenchEngine b;
  auto& g = b.engine.graphics;
  Pattern(g.display, 3);
  Pattern(g.screen, 4);
  Pattern(g.work, 5);  // mask values all over 0..255, in all three bytes as tiled
  const std::span<uint8_t> w = g.work.MutablePixels();
  for (size_t i = 0; i + 2 < w.size(); i += 3) w[i + 1] = w[i + 2] = w[i];
  const PixelBuffer old_picture = g.display.Pixels();
  const PixelRect whole = kScreenRect;
  // A level in the middle of the fade: most pixels are blending.
  for (auto _ : state) {
    MaskFadeFrame(b.engine, whole, 200, old_picture);
    benchmark::DoNotOptimize(g.display.Pixels().data());
  }
}
BENCHMARK(BM_MaskFadeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velq
