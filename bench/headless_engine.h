// An engine over the headless backend for benchmarks, its transcript
// thrown away.
#pragma once

#include <cstdio>
#include <memory>

#include "core/engine.h"
#include "platform/headless/headless_platform.h"

namespace velq {

struct HeadlessEngine {
  HeadlessEngine() {
    sink = std::fopen("/dev/null", "w");
    glyphs = CreateGlyphRenderer();
    HeadlessOptions options;
    options.transcript = sink;
    platform = std::make_unique<HeadlessPlatform>(options, std::vector<InputEvent>{}, *glyphs);
    engine = std::make_unique<Engine>(*platform);
  }
  ~HeadlessEngine() {
    // The engine is built on the platform, and the platform on the stream, so they go in reverse
    // order. Left to the members' own destruction, both would still be alive when fclose runs, as
    // members die after this body.
    engine.reset();
    platform.reset();
    std::fclose(sink);
  }
  FILE* sink;
  std::unique_ptr<GlyphRenderer> glyphs;
  std::unique_ptr<HeadlessPlatform> platform;
  std::unique_ptr<Engine> engine;
};

}  // namespace velq
