// Script pauses: delay, wait and the timer pair.
#include <algorithm>

#include "core/commands.h"
#include "graphics/command_support.h"
#include "graphics/graphics.h"

namespace velq {
namespace {

// A negative length waits not at all rather than for 49 days.
uint32_t ReadLength(Engine& e) {
  return static_cast<uint32_t>(std::max(ReadNumber(e), 0));
}

}  // namespace

void cmd_delay(Engine& e) {
  TimedWait(e, ReadLength(e), true);
}
void cmd_wait(Engine& e) {
  TimedWait(e, ReadLength(e), false);
}
void cmd_resettimer(Engine& e) {
  e.graphics.timer_base_ms = e.platform.NowMs();
}

void cmd_waittimer(Engine& e) {
  const int32_t ms = ReadNumber(e);
  WaitForTimer(e, e.graphics.timer_base_ms + static_cast<uint32_t>(ms));
}

}  // namespace velq
