// Script pauses: delay, wait and the timer pair.
#include <algorithm>

#include "core/commands.h"
#include "core/wait.h"
#include "graphics/command_support.h"
#include "graphics/graphics.h"
#include "shell/shell_state.h"

namespace velq {
namespace {

// A negative length waits not at all rather than for 49 days.
uint32_t ReadLength(Engine& e) {
  return static_cast<uint32_t>(std::max(ReadNumber(e), 0));
}

}  // namespace

void TimedWait(Engine& e, uint32_t ms, bool click_ends) {
  // A click made before the wait does not end it.
  e.platform.RemoveMessages({MessageKind::kLButtonUp, MessageKind::kChar});
  WaitRules rules;
  rules.deadline_ms = e.platform.NowMs() + ms;
  rules.at_least_one_round = true;
  rules.ends = [&](bool handled) { return handled && click_ends && e.shell.last_message == MessageKind::kLButtonUp; };
  if (ms > 0) rules.player_wait = PlayerWaitKind::kTimer;
  RunWait(e, rules);
}

void WaitForTimer(Engine& e, uint32_t target_ms) {
  PumpPending(e);
  WaitRules rules;
  rules.deadline_ms = target_ms;
  // A target already passed is no wait at all.
  if (!ClockReached(e.platform.NowMs(), target_ms)) rules.player_wait = PlayerWaitKind::kTimer;
  RunWait(e, rules);
}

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
