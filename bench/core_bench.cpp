// Interpreter core speed: label scan and jumps, the main loop, the readers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/engine.h"
#include "core/interpreter.h"
#include "core/readers.h"
#include "core/script_image.h"
#include "core/variables.h"
#include "platform/encoding.h"
#include "platform/fonts.h"
#include "platform/headless/headless_platform.h"

namespace {

using namespace velq;

// The headless backend whose zero sleep really gives up the time slice, as
// the desktop backend's does (sched_yield), to price the per-statement yield.
class YieldingPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void SleepMs(uint32_t ms) override {
    if (ms == 0) std::this_thread::yield();
    HeadlessPlatform::SleepMs(ms);
  }
};

// An engine over the headless backend, its transcript thrown away.
struct BenchEngine {
  explicit BenchEngine(bool real_yield = false)
      : transcript(std::fopen("/dev/null", "w")), glyphs(CreateGlyphRenderer()) {
    HeadlessOptions options;
    options.transcript = transcript;
    if (real_yield)
      platform = std::make_unique<YieldingPlatform>(options, std::vector<InputEvent>{}, *glyphs);
    else
      platform = std::make_unique<HeadlessPlatform>(options, std::vector<InputEvent>{}, *glyphs);
    engine = std::make_unique<Engine>(*platform);
  }
  ~BenchEngine() {
    engine.reset();
    platform.reset();
    std::fclose(transcript);
  }
  void Image(const std::string& script) {
    engine->core.script.text.assign(script.begin(), script.end());
    engine->core.script.text.push_back('\0');
    engine->core.script.pos = 0;
  }
  FILE* transcript;
  std::unique_ptr<GlyphRenderer> glyphs;
  std::unique_ptr<HeadlessPlatform> platform;
  std::unique_ptr<Engine> engine;
};

// About 5 MiB: 5000 labels, each followed by ordinary lines of commands.
std::string BigScript(size_t total = kScriptCapacity - 4096) {
  std::string s;
  const std::string body = "mov %1, 12345 : add %2, %1 ; a comment that makes the line longer than most\n";
  for (int i = 0; i < kMaxLabels; ++i) {
    s += "*label" + std::to_string(i) + "\n";
    while (s.size() < static_cast<size_t>(i + 1) * total / kMaxLabels) s += body;
  }
  return s;
}

void BM_ScanLabels(benchmark::State& state) {
  BenchEngine b;
  b.Image(BigScript());
  for (auto _ : state) {
    ScanLabels(*b.engine);
    benchmark::DoNotOptimize(b.engine->core.labels.count);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.engine->core.script.text.size()));
  state.counters["labels"] = b.engine->core.labels.count;
}
BENCHMARK(BM_ScanLabels)->Unit(benchmark::kMillisecond);

// The whole start-up path of the script: reading 0.txt (CR LF lines) from
// disk through the files layer, then the label scan.
void BM_LoadAndScanFromDisk(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "velq-core-bench";
  fs::create_directories(dir);
  std::string script = BigScript(kScriptCapacity / 100 * 97);  // room for the CRs
  std::string crlf;
  crlf.reserve(script.size() + script.size() / 40);
  for (char c : script) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::ofstream(dir / "0.txt", std::ios::binary) << crlf;
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  BenchEngine b;
  for (auto _ : state) {
    LoadScript(*b.engine);
    ScanLabels(*b.engine);
    benchmark::DoNotOptimize(b.engine->core.labels.count);
  }
  state.counters["labels"] = b.engine->core.labels.count;
  fs::current_path(old);
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadAndScanFromDisk)->Unit(benchmark::kMillisecond);

// Loading a script of Japanese text lines from disk, stored as Shift-JIS
// (arg 0: the usual game, whose bytes are only checked) or as UTF-8 (arg 1:
// converted on load, its note said once). The UTF-8 file is just under
// 5 MiB.
void BM_LoadJapaneseScript(benchmark::State& state) {
  namespace fs = std::filesystem;
  const bool utf8 = state.range(0) == 1;
  const fs::path dir = fs::temp_directory_path() / "velq-core-bench-ja";
  fs::create_directories(dir);
  const std::string line = "彼女は窓の外を見て、「明日も晴れるといいね」と言った。\\\n";  // UTF-8
  std::string text = "*define\ngame\n*start\n";
  while (text.size() + line.size() < kScriptCapacity - 64) text += line;
  std::ofstream(dir / "0.txt", std::ios::binary) << (utf8 ? text : Sjis(text));
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  BenchEngine b;
  for (auto _ : state) {
    LoadScript(*b.engine);
    benchmark::DoNotOptimize(b.engine->core.script.text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(dir / "0.txt")));
  fs::current_path(old);
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadJapaneseScript)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A game's script of about 5 MiB: 5000 labels, each followed by lines of
// Japanese text and of commands, in Shift-JIS (arg 0) or UTF-8 (arg 1).
std::string BigJapaneseScript(bool utf8) {
  const std::string body =
      "彼女は窓の外を見て、「明日も晴れるといいね」と言った。@\n"
      "mov %1, 12345 : add %2, %1 ; 変数の計算\n"
      "ｶﾀｶﾅの混じった行、ＡＢＣと記号★も少し。\\\n";  // UTF-8 here
  const std::string sjis_body = utf8 ? body : Sjis(body);
  const size_t total = kScriptCapacity / 100 * (utf8 ? 95 : 97);
  std::string s;
  s.reserve(total + 4096);
  for (int i = 0; i < kMaxLabels; ++i) {
    s += "*label" + std::to_string(i) + "\r\n";
    while (s.size() < static_cast<size_t>(i + 1) * total / kMaxLabels) s += sjis_body;
  }
  return s;
}

// The encoding check alone, on such a script (arg 0: Shift-JIS, 1: UTF-8),
// and on the all-ASCII one (arg 2).
void BM_IsUtf8Script(benchmark::State& state) {
  const std::string script = state.range(0) == 2 ? BigScript() : BigJapaneseScript(state.range(0) == 1);
  for (auto _ : state) benchmark::DoNotOptimize(IsUtf8Script(script));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_IsUtf8Script)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Loading that script from disk and scanning its labels: what it adds to
// the time to the first text.
void BM_LoadAndScanJapaneseLabels(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "velq-core-bench-labels";
  fs::create_directories(dir);
  std::ofstream(dir / "0.txt", std::ios::binary) << BigJapaneseScript(state.range(0) == 1);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  BenchEngine b;
  for (auto _ : state) {
    LoadScript(*b.engine);
    ScanLabels(*b.engine);
    benchmark::DoNotOptimize(b.engine->core.labels.count);
  }
  state.counters["labels"] = b.engine->core.labels.count;
  fs::current_path(old);
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadAndScanJapaneseLabels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_JumpToLastOf5000Labels(benchmark::State& state) {
  BenchEngine b;
  b.Image(BigScript());
  ScanLabels(*b.engine);
  for (auto _ : state) {
    JumpToLabel(*b.engine, "LABEL4999");
    benchmark::DoNotOptimize(b.engine->core.script.pos);
  }
}
BENCHMARK(BM_JumpToLastOf5000Labels);

// mov/add/if/goto in a loop; `labels_before` labels precede the loop's so a
// jump searches past them.
void RunLoop(benchmark::State& state, int labels_before, bool real_yield = false) {
  BenchEngine b(real_yield);
  constexpr int kRounds = 100000;
  constexpr int kStatementsPerRound = 6;
  std::string script = "*define\ngame\n";
  for (int i = 0; i < labels_before; ++i) script += "*pad" + std::to_string(i) + "\n";
  script +=
      "*start\nmov %3, 0\n*loop\ninc %3\nmov %1, 5 : add %2, %1\nif %2 > 1000000 mov %2, 0\n"
      "if %3 >= " +
      std::to_string(kRounds) + " definereset\ngoto *loop\n";
  b.Image(script);
  ScanLabels(*b.engine);
  for (auto _ : state) {
    b.engine->core.restart_flag = 0;
    JumpToLabel(*b.engine, "start");
    RunInterpreter(*b.engine, RunMode::kGame);
  }
  state.counters["statements/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kRounds * kStatementsPerRound, benchmark::Counter::kIsRate);
}
void BM_MainLoop(benchmark::State& state) {
  RunLoop(state, 0);
}
void BM_MainLoopAfter5000Labels(benchmark::State& state) {
  RunLoop(state, kMaxLabels - 3);
}
void BM_MainLoopWithRealYield(benchmark::State& state) {
  RunLoop(state, 0, true);
}
BENCHMARK(BM_MainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainLoopWithRealYield)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainLoopAfter5000Labels)->Unit(benchmark::kMillisecond);

void BM_ReadNumber(benchmark::State& state) {
  BenchEngine b;
  b.engine->core.vars.num[7] = 3;
  b.Image("1234567 %7 -42 %%7 0 ");
  for (auto _ : state) {
    b.engine->core.script.pos = 0;
    for (int i = 0; i < 5; ++i) benchmark::DoNotOptimize(ReadNumber(*b.engine));
  }
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_ReadNumber);

void BM_ReadString(benchmark::State& state) {
  BenchEngine b;
  b.engine->core.vars.str[3] = "a string variable of moderate length";
  b.Image("\"a quoted literal of about forty bytes..\" $3 ");
  ReadBuffer buffer;
  for (auto _ : state) {
    b.engine->core.script.pos = 0;
    benchmark::DoNotOptimize(ReadString(*b.engine, buffer).size());
    benchmark::DoNotOptimize(ReadString(*b.engine, buffer).size());
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ReadString);

}  // namespace
