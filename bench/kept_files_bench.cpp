// The files that outlive a run: reading a full file log and the global
// variables at engine start, and asking the log a question (`fchk`, and
// every picture load while `filelog` is on).
#include <benchmark/benchmark.h>

#include <string>

#include "core/engine.h"
#include "persist/persist.h"
#include "persist/persist_files.h"
#include "platform/headless/headless_platform.h"

namespace velq {
namespace {

std::vector<std::string> FullLog() {
  std::vector<std::string> names;
  for (size_t i = 0; i < kFileLogCapacity; ++i) names.push_back("CG/EVENT_" + std::to_string(i) + ".BMP");
  return names;
}

void BM_ParseFullFileLog(benchmark::State& state) {
  const std::vector<uint8_t> bytes = BuildFileLog(FullLog());
  std::optional<std::vector<std::string>> names;
  std::string problem;
  for (auto _ : state) benchmark::DoNotOptimize(ParseFileLog(bytes, &names, &problem));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseFullFileLog);

class NoGlyphs : public GlyphRenderer {
 public:
  void DrawCell(const GlyphRequest&, const char[2], int, const GlyphTarget&) override {}
  std::vector<std::string> FixedPitchFamilies() override { return {}; }
  bool Usable() override { return true; }
};

// A name not in a full log: the whole list is compared.
void BM_FileLogMissOnAFullLog(benchmark::State& state) {
  NoGlyphs glyphs;
  HeadlessPlatform platform({}, {}, glyphs);
  Engine e(platform);
  e.persist.file_log = FullLog();
  for (auto _ : state) benchmark::DoNotOptimize(FileLogContains(e, "cg/never_shown.bmp"));
}
BENCHMARK(BM_FileLogMissOnAFullLog);

void BM_ParseGlobalFile(benchmark::State& state) {
  GlobalFile file;
  for (int i = 0; i < kGlobalRecordCount; i += 4) file.str[i] = "flag";
  const std::vector<uint8_t> bytes = *BuildGlobalFile(file);
  std::string problem;
  for (auto _ : state) benchmark::DoNotOptimize(ParseGlobalFile(bytes, &file, &problem));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseGlobalFile);

}  // namespace
}  // namespace velq
