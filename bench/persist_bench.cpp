// Saving a full state: the snapshot the main loop takes at every page
// start (256 named sprites, ten pages of history, every local variable
// set), writing it to a slot (with the flush to disk), and loading it back
// (reading, checking, loading 256 pictures, composing the screen).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/engine.h"
#include "core/script_image.h"
#include "graphics/graphics.h"
#include "headless_engine.h"
#include "persist/persist.h"
#include "platform/encoding.h"
#include "platform/headless/headless_platform.h"
#include "text/text.h"

namespace velq {
namespace {

namespace fs = std::filesystem;

// A 32x32 24-bit BMP of one grey.
std::string SmallBmp(uint8_t grey) {
  std::string s(54 + 32 * 32 * 3, static_cast<char>(grey));
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  };
  std::fill(s.begin(), s.begin() + 54, '\0');
  s[0] = 'B', s[1] = 'M';
  put(2, static_cast<uint32_t>(s.size()));
  put(10, 54);
  put(14, 40);
  put(18, 32);
  put(22, 32);
  s[26] = 1;
  s[28] = 24;
  return s;
}

// The game folder comes first: the engine is made inside it.
struct GameFolder {
  GameFolder() : dir(fs::temp_directory_path() / ("velq-persist-bench-" + std::to_string(getpid()))) {
    fs::create_directories(dir);
    old = fs::current_path();
    fs::current_path(dir);
  }
  ~GameFolder() {
    fs::current_path(old);
    fs::remove_all(dir);
  }
  fs::path dir, old;
};

struct PersistBench : GameFolder, HeadlessEngine {
  PersistBench() {
    std::ofstream("0.txt") << "*define\ngame\n*start\nend\n";
    for (int i = 0; i < kSpriteCount; ++i)
      std::ofstream(Name(i), std::ios::binary) << SmallBmp(static_cast<uint8_t>(i));
    Fill(*engine);
  }
  static std::string Name(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "sp%03d.bmp", i);
    return name;
  }
  // Every field the layout holds, filled as a long game would fill it.
  static void Fill(Engine& e) {
    LoadScript(e);
    EnsureScreenSurfaces(e);
    EnsureTextSurfaces(e);
    for (int i = 0; i < kSpriteCount; ++i) {
      SpriteInfo& s = e.graphics.pictures.sprites[static_cast<size_t>(i)];
      s.name = Name(i);
      s.x = i, s.y = i, s.visible = 1;
    }
    std::string page;
    for (int row = 0; row < 16; ++row) {
      for (int cell = 0; cell < 23; ++cell) page += Sjis("あ");
      page += '\n';
    }
    e.text.history.bytes.clear();
    for (int p = 0; p < 10; ++p) e.text.history.bytes += page + "\\";
    e.text.history.page_count = 10;
    for (int i = 0; i < kLocalVariableCount; ++i) {
      e.core.vars.num[static_cast<size_t>(i)] = i * 1000;
      e.core.vars.str[static_cast<size_t>(i)] = Sjis("名前の文字列") + std::to_string(i);
    }
    e.core.gosub.depth = 10;
  }
};

// What the main loop pays at every step of an empty page.
void BM_TakeSnapshot(benchmark::State& state) {
  PersistBench b;
  for (auto _ : state) {
    TakeSnapshot(*b.engine);
    benchmark::DoNotOptimize(b.engine->persist.snapshot_pending);
  }
}
BENCHMARK(BM_TakeSnapshot);

// Making the bytes: once a page, when its first text is drawn.
void BM_CommitSnapshot(benchmark::State& state) {
  PersistBench b;
  for (auto _ : state) {
    TakeSnapshot(*b.engine);
    CommitSnapshot(*b.engine);
    benchmark::DoNotOptimize(b.engine->persist.snapshot.data());
  }
  state.counters["bytes"] = static_cast<double>(b.engine->persist.snapshot_size);
}
BENCHMARK(BM_CommitSnapshot);

void BM_SaveGame(benchmark::State& state) {
  PersistBench b;
  TakeSnapshot(*b.engine);
  for (auto _ : state) benchmark::DoNotOptimize(SaveGame(*b.engine, 1));
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
  PersistBench b;
  TakeSnapshot(*b.engine);
  SaveGame(*b.engine, 1);
  for (auto _ : state) {
    if (!LoadGame(*b.engine, 1)) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velq
