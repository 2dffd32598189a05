#include "core/wait.h"

#include "core/engine.h"
#include "graphics/graphics.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace velq {
namespace {

// What WaitMessage is given when nothing but a message can end the block.
constexpr uint32_t kNoDeadline = UINT32_MAX;

// The clock value the block of a round may last until. Timed work that is
// overdue already (an animation step held back by pending input) is put a
// millisecond ahead, so the wait handles the input first and cannot turn
// into a spin; a deadline that has passed during the round ends the block
// at once.
uint32_t NextWake(Engine& e, const WaitRules& rules, uint32_t now_ms) {
  std::optional<uint32_t> wake;
  if (rules.deadline_ms) wake = ClockReached(now_ms, *rules.deadline_ms) ? now_ms : *rules.deadline_ms;
  auto take = [&](std::optional<uint32_t> at_ms) {
    if (!at_ms) return;
    const uint32_t ahead_ms = ClockReached(now_ms, *at_ms) ? now_ms + 1 : *at_ms;
    wake = wake ? ClockSooner(now_ms, *wake, ahead_ms) : ahead_ms;
  };
  if (rules.animate) take(NextAnimationDue(e, now_ms));
  if (rules.next_wake) take(rules.next_wake());
  return wake.value_or(kNoDeadline);
}

bool DeadlinePassed(Engine& e, const WaitRules& rules) {
  return rules.deadline_ms && ClockReached(e.platform.NowMs(), *rules.deadline_ms);
}

// Lets time pass without looking at the queue. A wait with nothing to
// end it but its hooks sleeps a millisecond at a time.
void SleepUntil(Engine& e, uint32_t wake_ms) {
  const uint32_t now_ms = e.platform.NowMs();
  e.platform.SleepMs(wake_ms == kNoDeadline || ClockReached(now_ms, wake_ms) ? 1 : wake_ms - now_ms);
}

// Brackets a wait for the player, so the platform knows when one runs.
class PlayerWaitMark {
 public:
  PlayerWaitMark(Engine& e, const WaitRules& rules) : platform_(rules.player_wait ? &e.platform : nullptr) {
    if (!platform_) return;
    // While the player reads, the script ahead is looked through, so an
    // output opens before a sound further on needs it.
    LookAheadForSound(e, e.core.script.pos, kSoundLookAheadBytes);
    platform_->BeginPlayerWait(*rules.player_wait, rules.advance_point);
    if (rules.items) platform_->OfferPlayerWaitItems(rules.items);
  }
  ~PlayerWaitMark() {
    if (platform_) platform_->EndPlayerWait();
  }
  PlayerWaitMark(const PlayerWaitMark&) = delete;
  PlayerWaitMark& operator=(const PlayerWaitMark&) = delete;

 private:
  Platform* platform_;
};

}  // namespace

WindowPoint PointerPoint(const Engine& e) {
  return WindowPoint{e.shell.mouse_x, e.shell.mouse_y};
}

bool PumpPending(Engine& e) {
  Message pending;
  return e.platform.PeekMessage(&pending) && PumpOneMessage(e);
}

WaitEnd RunWait(Engine& e, WaitRules& rules) {
  const PlayerWaitMark mark(e, rules);
  for (;;) {
    if (!rules.at_least_one_round && DeadlinePassed(e, rules)) return WaitEnd::kTimeUp;
    const bool handled = rules.handle_messages && PumpPending(e);
    if (rules.ends && rules.ends(handled)) return WaitEnd::kEnded;
    if (rules.animate) AnimatePictures(e);
    if (rules.tick && rules.tick(handled)) return WaitEnd::kEnded;
    if (rules.at_least_one_round && DeadlinePassed(e, rules)) return WaitEnd::kTimeUp;
    if (!rules.handle_messages) {
      SleepUntil(e, NextWake(e, rules, e.platform.NowMs()));
    } else if (!handled) {
      e.platform.WaitMessage(NextWake(e, rules, e.platform.NowMs()));
    }
  }
}

void PauseUntil(Engine& e, uint32_t deadline_ms) {
  WaitRules rules;
  rules.deadline_ms = deadline_ms;
  rules.animate = false;
  RunWait(e, rules);
}

void PauseFor(Engine& e, int32_t ms) {
  if (ms > 0) PauseUntil(e, e.platform.NowMs() + static_cast<uint32_t>(ms));
}

void AwaitFrame(Engine& e, uint32_t deadline_ms) {
  while (!e.platform.WaitFrame(deadline_ms)) {
    if (ClockReached(e.platform.NowMs(), deadline_ms)) return;
    PumpPending(e);
  }
}

void EndStep(Engine& e, uint32_t start_ms, int32_t step_ms) {
  PumpOneMessage(e);
  if (step_ms > 0 && !ClockReached(e.platform.NowMs(), start_ms + static_cast<uint32_t>(step_ms)))
    PauseUntil(e, start_ms + static_cast<uint32_t>(step_ms));
}

}  // namespace velq
