#include "text/wait_support.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "shell/shell.h"

namespace velq {

bool PumpWithDeadline(Engine& e, uint32_t deadline_ms) {
  Platform& p = e.platform;
  // WaitMessage returns at once when something is already pending; the
  // look before taking keeps an empty take from moving the headless clock.
  p.WaitMessage(deadline_ms);
  Message pending;
  if (!p.PeekMessage(&pending)) return false;
  return PumpOneMessage(e);
}

uint32_t NextAnimationDeadline(Engine& e, uint32_t limit_ms) {
  const uint32_t now_ms = e.platform.NowMs();
  // Never the present moment: an overdue step is taken by the caller's
  // AnimatePictures, and the wait must not turn into a spin meanwhile.
  return std::max(NextAnimationDue(e, now_ms, limit_ms), now_ms + 1);
}

}  // namespace velq
