// The branch explorer on generated games: ten two-way choices in a row
// (1,024 paths of 50 lines each) and 200 choices whose branches rejoin
// (the merge on explored states keeps it to 201 paths).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "explore/explorer.h"
#include "platform/encoding.h"

namespace {

namespace fs = std::filesystem;

// Each choice's two branches show five lines (two pages) and, every third
// choice, fade to a new background. `distinct`: each branch sets a
// variable of its own, so no two paths meet in the same state.
std::string ChoiceGame(int choices, bool distinct) {
  std::string s = "*define\neffect 2,10,300\ngame\n*start\n";
  s += "setwindow 24,300,23,6,26,26,0,2,-1,1,1,#303060,12,290,627,467\n";
  for (int k = 0; k < choices; ++k) {
    const std::string n = std::to_string(k);
    s += "select \"" + n + "番目の右\",*c" + n + "a,\"" + n + "番目の左\",*c" + n + "b\n";
    for (const char* side : {"a", "b"}) {
      s += "*c" + n + side + "\n";
      if (distinct) s += "mov %" + n + "," + (side[0] == 'a' ? "1" : "2") + "\n";
      if (k % 3 == 0) s += side[0] == 'a' ? "bg #6080c0,2\n" : "bg #406040,2\n";
      for (int i = 0; i < 5; ++i)
        s += n + "の" + side + "、" + std::to_string(i) + "行目の文です。本文が続きます。" +
             (i == 0 || i == 2 ? "@" : "\\") + "\n";
      s += "goto *n" + n + "\n";
    }
    s += "*n" + n + "\n";
  }
  return s + "おしまい。\\\nend\n";
}

void RunExplore(benchmark::State& state, int choices, bool distinct) {
  const fs::path dir = fs::temp_directory_path() / ("velq_explore_bench_" + std::to_string(choices));
  fs::create_directories(dir);
  std::ofstream(dir / "0.txt", std::ios::binary) << velq::Sjis(ChoiceGame(choices, distinct));
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  velq::ExploreOptions options;
  uint64_t paths = 0;
  for (auto _ : state) {
    velq::ExploreResult r = velq::Explore(options);
    if (!r.fatals.empty() || !r.limit.empty() || !r.start_error.empty()) state.SkipWithError("exploration incomplete");
    paths = r.paths;
  }
  fs::current_path(old);
  fs::remove_all(dir);
  state.counters["paths"] = static_cast<double>(paths);
  state.counters["paths/s"] = benchmark::Counter(static_cast<double>(paths) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

void BM_ExploreTenChoicesInARow(benchmark::State& state) {
  RunExplore(state, 10, true);
}
void BM_ExploreTwoHundredRejoiningChoices(benchmark::State& state) {
  RunExplore(state, 200, false);
}
BENCHMARK(BM_ExploreTenChoicesInARow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExploreTwoHundredRejoiningChoices)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
