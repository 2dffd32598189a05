// The desktop backend's message queue, clock and window timers.
#include "platform/desktop/desktop_loop.h"

#include <glib.h>

#include <algorithm>

namespace velq {

DesktopLoop::DesktopLoop() : start_us_(g_get_monotonic_time()) {}

void DesktopLoop::Pump() {
  if (!Quiet()) Pass(0);
}

void DesktopLoop::CatchUp() {
  for (int i = 0; i < 64 && !Quiet(true); ++i) Pass(0);
}

uint32_t DesktopLoop::NowMs() const {
  return static_cast<uint32_t>((g_get_monotonic_time() - start_us_) / 1000);
}

int64_t DesktopLoop::DeadlineUs(uint32_t deadline_ms) const {
  const int64_t now_us = g_get_monotonic_time();
  const int64_t ahead_ms = static_cast<int32_t>(deadline_ms - static_cast<uint32_t>((now_us - start_us_) / 1000));
  return deadline_ms == UINT32_MAX ? kNever : now_us - (now_us - start_us_) % 1000 + ahead_ms * 1000;
}

void DesktopLoop::Pass(int64_t wake_us) {
  GMainContext* context = g_main_context_default();
  if (!g_main_context_acquire(context)) {  // some other thread runs it: let GLib wait its turn
    g_main_context_iteration(context, FALSE);
    settled_ = false;
    return;
  }
  int priority = 0;
  g_main_context_prepare(context, &priority);
  int glib_timeout_ms = -1;
  int count = 0;
  while ((count = g_main_context_query(context, priority, &glib_timeout_ms, poll_fds_.data(),
                                       static_cast<int>(poll_fds_.size()))) > static_cast<int>(poll_fds_.size())) {
    poll_fds_.resize(count);
  }
  poll_count_ = count;
  const int64_t now_us = g_get_monotonic_time();
  glib_due_us_ = glib_timeout_ms < 0 ? kNever : now_us + int64_t{glib_timeout_ms} * 1000;
  int timeout_ms = glib_timeout_ms;
  if (wake_us != kNever && timeout_ms != 0) {
    // Rounded up: waking a little early would only cost a second pass.
    const int64_t ours_ms = std::clamp<int64_t>((wake_us - now_us + 999) / 1000, 0, INT32_MAX);
    timeout_ms = timeout_ms < 0 ? static_cast<int>(ours_ms) : std::min(timeout_ms, static_cast<int>(ours_ms));
  }
  g_main_context_get_poll_func(context)(poll_fds_.data(), count, timeout_ms);
  const bool ready = g_main_context_check(context, priority, poll_fds_.data(), count);
  if (ready) g_main_context_dispatch(context);
  g_main_context_release(context);
  settled_ = !ready;
  const int64_t after_us = g_get_monotonic_time();
  if (!ready) nothing_ready_us_ = after_us;
  PushDueTicks(after_us);
}

bool DesktopLoop::Quiet(bool fresh) {
  const int64_t now_us = g_get_monotonic_time();
  PushDueTicks(now_us);
  if (!settled_ || now_us >= glib_due_us_) return false;
  // A poll that found nothing ready a moment ago still holds: what arrives
  // since is seen at once by the next poll that blocks, and a round of the
  // engine's wait asks several times within microseconds.
  if (!fresh && now_us - nothing_ready_us_ < kPollStillHoldsUs) return true;
  for (int i = 0; i < poll_count_; ++i) poll_fds_[i].revents = 0;
  // A descriptor closed since reads as ready (POLLNVAL): the pass that
  // follows asks GLib afresh.
  if (g_poll(poll_fds_.data(), poll_count_, 0) != 0) return false;
  nothing_ready_us_ = now_us;
  return true;
}

// Nothing GLib knows of can change until a descriptor of the last pass is
// ready or its timeouts come due, so the wake for a timer tick needs no
// pass: one poll() on those descriptors, as a bare loop would do.
bool DesktopLoop::SleepQuietly(int64_t wake_us) {
  const int64_t until_us = std::min(wake_us, glib_due_us_);
  const int64_t now_us = g_get_monotonic_time();
  const int timeout_ms =
      until_us == kNever ? -1 : static_cast<int>(std::clamp<int64_t>((until_us - now_us + 999) / 1000, 0, INT32_MAX));
  for (int i = 0; i < poll_count_; ++i) poll_fds_[i].revents = 0;
  if (g_poll(poll_fds_.data(), poll_count_, timeout_ms) != 0) return false;
  nothing_ready_us_ = g_get_monotonic_time();
  PushDueTicks(nothing_ready_us_);
  return true;
}

// --- window timers ------------------------------------------------------------------

void DesktopLoop::StartTimer(uint32_t id, uint32_t period_ms) {
  StopTimer(id);
  const int64_t period_us = int64_t{std::max<uint32_t>(period_ms, 1)} * 1000;
  timers_[id] = {period_us, g_get_monotonic_time() + period_us};
}

void DesktopLoop::StopTimer(uint32_t id) {
  timers_.erase(id);
  queue_.DropTimerTicks(id);
}

void DesktopLoop::SetTimerWakes(uint32_t id, bool wakes) {
  if (wakes)
    quiet_timers_.erase(id);
  else
    quiet_timers_.insert(id);
}

// At most one tick of a timer waits in the queue: a slow reader sees one
// tick, not a burst of stale ones. The ticks keep their phase.
void DesktopLoop::PushDueTicks(int64_t now_us) {
  for (LoopWork* work : works_) work->Serve(NowMs(), queue_);
  for (auto& [id, timer] : timers_) {
    if (timer.due_us > now_us) continue;
    queue_.PushTimerTick(id);
    timer.due_us += ((now_us - timer.due_us) / timer.period_us + 1) * timer.period_us;
  }
}

int64_t DesktopLoop::NextTimedWorkUs() {
  int64_t next_us = kNever;
  for (const auto& [id, timer] : timers_)
    if (!quiet_timers_.contains(id)) next_us = std::min(next_us, timer.due_us);
  const uint32_t now_ms = NowMs();
  for (LoopWork* work : works_) {
    if (const std::optional<uint32_t> due_ms = work->DueMs(now_ms)) {
      // In microseconds of the monotonic clock, never in the past.
      const int64_t ahead_ms = std::max<int32_t>(static_cast<int32_t>(*due_ms - now_ms), 0);
      next_us = std::min(next_us, start_us_ + (int64_t{now_ms} + ahead_ms) * 1000);
    }
  }
  return next_us;
}

}  // namespace velq
