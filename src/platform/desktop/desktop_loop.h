// The desktop backend's main loop: the message queue, the clock, the
// window timers and the passes of the GLib main context that feed them.
//
// There is no gtk_main: the engine pumps, one pass of the GLib main context
// at a time (prepare, query, poll, check, dispatch only what is ready).
// The waits block in that poll() until a descriptor is ready, a GLib
// source comes due, the deadline passes or a window timer ticks. The
// window timers are our own bookkeeping, not GLib sources; a timer the
// engine has said has no work wakes nobody (its ticks come with the next
// wake for something else), so an idle wait sleeps until the player acts or
// an animation steps, and while GLib has nothing to do a wake is one bare
// poll(), not a pass. Taking and peeking run a non-blocking pass only when
// one could do something (see Quiet). GTK callbacks only translate events
// into `Message` values on this queue; nothing here runs engine code.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/common/message_queue.h"

typedef struct _GPollFD GPollFD;

namespace velq {

// Work besides the timers that needs the loop's wakes: the sound's, and
// any input that is polled rather than delivered by the toolkit.
class LoopWork {
 public:
  virtual ~LoopWork() = default;
  // At every wake, with the clock's time; may queue messages.
  virtual void Serve(uint32_t now_ms, MessageQueue& queue) = 0;
  // When it next has work of its own, on the clock; nothing: none.
  virtual std::optional<uint32_t> DueMs(uint32_t now_ms) = 0;
};

class DesktopLoop {
 public:
  static constexpr int64_t kNever = INT64_MAX;

  // The clock starts now.
  DesktopLoop();
  DesktopLoop(const DesktopLoop&) = delete;
  DesktopLoop& operator=(const DesktopLoop&) = delete;

  MessageQueue& Queue() { return queue_; }
  void Push(const Message& message) { queue_.Push(message); }
  // A non-blocking pass, unless one would find nothing to do.
  void Pump();
  // Passes until none finds anything: input the X server has delivered is
  // all on the queue. Bounded, in case a source keeps itself due.
  void CatchUp();

  // Serves `work` at every wake from now on, after the work added before
  // it; it must outlive the loop's passes.
  void AddWork(LoopWork& work) { works_.push_back(&work); }

  // Milliseconds since the loop began.
  uint32_t NowMs() const;
  // The monotonic time of the clock value `deadline_ms`, read relative to
  // the clock as it is now, the way the engine compares clock values, so a
  // deadline across the 32-bit wrap of the count (after 49.7 days) is near,
  // not long past; the largest value means kNever.
  int64_t DeadlineUs(uint32_t deadline_ms) const;

  void StartTimer(uint32_t id, uint32_t period_ms);
  void StopTimer(uint32_t id);
  void SetTimerWakes(uint32_t id, bool wakes);

  // A toolkit call may have added sources or read X events: the next
  // Pump runs a pass.
  void Touch() { settled_ = false; }
  // One pass of the main context that sleeps in poll() until `wake_us`
  // (monotonic; kNever: no limit) at the latest, sooner when a descriptor
  // is ready or a GLib source comes due; then the due timer ticks are queued.
  void Pass(int64_t wake_us);
  // True when a pass now would find nothing to do: the last one ran no
  // source, no toolkit call came since, no GLib source is due yet and no
  // descriptor of the last pass is ready (as a poll found less than
  // kPollStillHoldsUs ago, or now when `fresh`).
  bool Quiet(bool fresh = false);
  // When Quiet: sleeps on the last pass's descriptors until `wake_us` or
  // the GLib timeouts, whichever is first. False when a descriptor became
  // ready (or poll failed): then a pass must follow.
  bool SleepQuietly(int64_t wake_us);
  // Serves the loop's works and queues one tick of every window timer that
  // is due at `now_us`.
  void PushDueTicks(int64_t now_us);
  // The next wake the timers and the works need: the next tick of a timer
  // whose ticks wake, and when a work has something to do.
  int64_t NextTimedWorkUs();

 private:
  static constexpr int64_t kPollStillHoldsUs = 1000;
  struct WindowTimer {
    int64_t period_us = 0;
    int64_t due_us = 0;  // monotonic time of the next tick
  };

  std::vector<LoopWork*> works_;
  int64_t start_us_ = 0;
  MessageQueue queue_;
  std::map<uint32_t, WindowTimer> timers_;
  std::set<uint32_t> quiet_timers_;  // ids whose ticks wake nobody (SetTimerWakes)
  std::vector<GPollFD> poll_fds_;    // the descriptors of the last pass
  int poll_count_ = 0;
  int64_t glib_due_us_ = 0;                   // when the last pass's GLib timeouts come due
  int64_t nothing_ready_us_ = INT64_MIN / 2;  // when a poll last found no descriptor ready
  bool settled_ = false;
};

}  // namespace velq
