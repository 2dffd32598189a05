/*
 * Turns one input into one bounded game run for the fuzz targets. Callers empty the scratch
 * folder, write the files of a game into it and then call PlayScratchGame, which builds the clicks
 * in advance and gives them to a new platform and engine. The folder, the glyph renderer and the
 * null transcript are function statics shared between runs, while platform and engine are rebuilt.
 */
#include "harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/engine.h"
#include "platform/fonts.h"
#include "platform/headless/headless_platform.h"
#include "shell/shell.h"

namespace velq::fuzz {
namespace {

namespace fs = std::filesystem;

struct Scratch {
  std::string path;
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over because the process changes into the new folder, after
    // which a relative path would no longer lead there.
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/velq-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
    fs::current_path(path);
  }
  ~Scratch() {
    std::error_code ec;
    // The process steps out of the folder before removing it, and the error codes keep the
    // destructor from throwing.
    fs::current_path("/", ec);
    fs::remove_all(path, ec);
  }
};

// Fonts are found once: fontconfig's start-up would dominate every run.
GlyphRenderer& Glyphs() {
  static std::unique_ptr<GlyphRenderer> glyphs = CreateGlyphRenderer();
  return *glyphs;
}

FILE* NullTranscript() {
  static FILE* null = std::fopen("/dev/null", "w");
  return null;
}

}  // namespace

const std::string& ScratchFolder() {
  static Scratch scratch;
  return scratch.path;
}

void ClearScratchFolder() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(ScratchFolder(), ec)) fs::remove_all(entry.path(), ec);
}

void WriteScratchFile(const std::string& name, std::string_view bytes) {
  FILE* f = std::fopen((fs::path(ScratchFolder()) / name).c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string SeedFile(const std::string& relative) {
  FILE* f = std::fopen((std::string(VELQ_FUZZ_CORPUS_DIR) + "/" + relative).c_str(), "rb");
  if (!f) std::abort();
  std::string bytes;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, f)) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

void PlayScratchGame(uint32_t until_ms, uint32_t click_every_ms) {
  std::vector<InputEvent> events;
  // The interval must not be zero, or the loop would not advance. With 200 and 20 the clicks fall
  // at 20 to 180 ms, and the seventh, n = 6 at 140 ms, is a right click at 222,318.
  for (uint32_t ms = click_every_ms, n = 0; ms < until_ms; ms += click_every_ms, ++n) {
    InputEvent click;
    click.at_ms = ms;
    click.kind = n % 7 == 6 ? InputKind::kRClick : InputKind::kClick;
    click.x = static_cast<int32_t>(n * 37 % 640);
    click.y = static_cast<int32_t>(n * 53 % 480);
    events.push_back(click);
  }
  HeadlessOptions options;
  options.until_ms = until_ms;
  options.transcript = NullTranscript();
  HeadlessPlatform platform(options, std::move(events), Glyphs());
  auto engine = std::make_unique<Engine>(platform);
  EngineRun(*engine);
}

}  // namespace velq::fuzz
