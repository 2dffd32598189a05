// A headless engine whose window presents can be watched: each Present
// hands the window picture to a callback, so tests can look at the frames
// a transition shows.
#pragma once

#include <functional>
#include <memory>

#include "core/engine.h"
#include "platform/headless/headless_platform.h"

namespace velq::test {

class RecordingPlatform : public HeadlessPlatform {
 public:
  explicit RecordingPlatform(GlyphRenderer& glyphs, std::vector<InputEvent> events = {})
      : HeadlessPlatform(Options(), std::move(events), glyphs) {}
  void Present(const PixelRect& area) override {
    ++presents;
    if (on_present) on_present(Picture(), area);
  }
  int presents = 0;
  std::function<void(const WindowPicture&, const PixelRect&)> on_present;

 private:
  static HeadlessOptions Options() {
    HeadlessOptions o;
    o.transcript = stderr;  // fatal lines of a failing test show up in its log
    return o;
  }
};

struct RecordingEngine {
  explicit RecordingEngine(std::vector<InputEvent> events = {})
      : glyphs(CreateGlyphRenderer()), platform(*glyphs, std::move(events)), engine(platform) {}
  std::unique_ptr<GlyphRenderer> glyphs;
  RecordingPlatform platform;
  Engine engine;
};

}  // namespace velq::test
