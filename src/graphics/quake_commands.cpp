// Screen shake: quakex and quakey draw the DisplaySurface into the window
// shifted by a swinging offset, frame by frame, and then unshifted again.
// The window does not answer during a shake: input waits until after it.
#include <algorithm>
#include <array>

#include "core/commands.h"
#include "core/wait.h"
#include "graphics/command_support.h"
#include "graphics/graphics.h"
#include "graphics/window_picture.h"

namespace velq {
namespace {

// One swing: 16 offsets from 0 out to +amplitude, back through 0 to
// -amplitude and most of the way back.
std::array<int, 16> SwingOffsets(int amplitude, int step) {
  const int a = amplitude, s = step;
  return {0, s,  2 * s,  3 * s,  a,  a - s,  a - 2 * s,  a - 3 * s,
          0, -s, -2 * s, -3 * s, -a, -a + s, -a + 2 * s, -a + 3 * s};
}

// The picture shifted by `offset`, the strip it uncovers black.
void DrawShifted(Engine& e, bool vertical, int offset) {
  const Surface& display = e.graphics.display;
  if (vertical) {
    CopyToWindow(e, display, 0, 0, kScreenWidth, kScreenHeight, 0, offset);
    FillWindow(e,
               offset >= 0 ? PixelRect{0, 0, kScreenWidth, offset}
                           : PixelRect{0, kScreenHeight + offset, kScreenWidth, kScreenHeight},
               0, 0, 0);
  } else {
    CopyToWindow(e, display, 0, 0, kScreenWidth, kScreenHeight, offset, 0);
    FillWindow(e,
               offset >= 0 ? PixelRect{0, 0, offset, kScreenHeight}
                           : PixelRect{kScreenWidth + offset, 0, kScreenWidth, kScreenHeight},
               0, 0, 0);
  }
  PresentWindow(e, kScreenRect);
}

// Sleeps out what is left of a frame of `frame_ms` begun at `start_ms`,
// without handling any message.
void EndFrame(Engine& e, uint32_t start_ms, int32_t frame_ms) {
  if (frame_ms <= 0) return;
  WaitRules rules;
  rules.deadline_ms = start_ms + static_cast<uint32_t>(frame_ms);
  rules.animate = false;
  rules.handle_messages = false;
  RunWait(e, rules);
}

constexpr int64_t kMaxAmplitude = int64_t{1} << 24;

// Horizontal swings reach 16 pixels a count, vertical ones 12, each in 16
// frames; the duration is shared out over all frames.
void Quake(Engine& e, bool vertical, int32_t swings, int32_t duration_ms) {
  const int per_count = vertical ? 12 : 16;
  if (swings > 0) {
    const int32_t frame_ms = duration_ms / (16 * swings);
    for (int32_t k = 0; k < swings; ++k) {
      // Swings wider than the screen look alike (all black at the far
      // ends), so the amplitude is held where no offset can overflow.
      const int64_t left = int64_t{swings} - k;
      const int amplitude = static_cast<int>(std::min<int64_t>(left * per_count, kMaxAmplitude));
      for (int offset : SwingOffsets(amplitude, amplitude / 4)) {
        const uint32_t start_ms = e.platform.NowMs();
        DrawShifted(e, vertical, offset);
        EndFrame(e, start_ms, frame_ms);
      }
    }
  }
  CopyDisplayToWindow(e, kScreenRect);
}

void ReadQuake(Engine& e, bool vertical) {
  const int32_t swings = ReadNumber(e);
  ExpectComma(e);
  const int32_t duration_ms = ReadNumber(e);
  Quake(e, vertical, swings, duration_ms);
}

}  // namespace

void cmd_quakex(Engine& e) {
  ReadQuake(e, false);
}
void cmd_quakey(Engine& e) {
  ReadQuake(e, true);
}

}  // namespace velq
