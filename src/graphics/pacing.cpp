/*
 * Waits by handling one message at a time and blocking on the queue only when none is pending.
 */
#include "graphics/pacing.h"

#include "core/engine.h"
#include "shell/shell.h"

namespace velq {

void PauseUntil(Engine& e, uint32_t deadline_ms) {
  // The signed difference survives a wrap of the clock: deadline 5 at clock 0xFFFFFFFB leaves 10
  // ms.
  while (static_cast<int32_t>(deadline_ms - e.platform.NowMs()) > 0) {
    if (!PumpOneMessage(e)) e.platform.WaitMessage(deadline_ms);
  }
}

void PauseFor(Engine& e, int32_t ms) {
  if (ms > 0) PauseUntil(e, e.platform.NowMs() + static_cast<uint32_t>(ms));
}

void EndStep(Engine& e, uint32_t start_ms, int32_t step_ms) {
  PumpOneMessage(e);
  if (step_ms > 0 && e.platform.NowMs() - start_ms < static_cast<uint32_t>(step_ms))
    PauseUntil(e, start_ms + static_cast<uint32_t>(step_ms));
}

}  // namespace velq
