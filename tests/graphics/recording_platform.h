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
    last_present_ms_ = NowMs();
    if (on_present) on_present(Picture(), area);
  }
  // Each frame is watched here, so none is held back.
  bool HoldFrame(HeldFrame*) override { return false; }
  int presents = 0;
  std::function<void(const WindowPicture&, const PixelRect&)> on_present;

  // A display that refreshes every `refresh_ms` of the virtual clock
  // (0: frames are not paced, as headless): a frame may be presented once
  // a refresh has come since the last present.
  uint32_t refresh_ms = 0;
  bool PacesFrames() const override { return refresh_ms > 0; }
  bool WaitFrame(uint32_t deadline_ms) override {
    if (refresh_ms == 0) return true;
    const uint32_t next_ms = (last_present_ms_ / refresh_ms + 1) * refresh_ms;
    const uint32_t now_ms = NowMs();
    if (static_cast<int32_t>(now_ms - next_ms) >= 0) return true;
    const uint32_t until_ms = static_cast<int32_t>(deadline_ms - next_ms) < 0 ? deadline_ms : next_ms;
    if (static_cast<int32_t>(until_ms - now_ms) > 0) SleepMs(until_ms - now_ms);
    return static_cast<int32_t>(NowMs() - next_ms) >= 0;
  }

 private:
  uint32_t last_present_ms_ = 0;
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
