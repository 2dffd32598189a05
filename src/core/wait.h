// The engine's one way of waiting.
//
// Every pause of the engine is a RunWait: `delay`, `wait`, `waittimer`, the
// speed wait of the text display, the click wait, the right-click window
// erase, the pacing of transitions, and whatever else must wait while the
// window stays alive (menus, choices, button waits, screen shake, movies,
// sound fades). A wait handles window messages one at a time, so the
// window repaints, the menu works and the window procedure sets the input
// flags; it keeps animated pictures moving; and it ends when its deadline
// passes or when the caller's test says so.
//
// One round of a wait, in this order:
//   1. the deadline: when it has passed, the wait ends (kTimeUp); with
//      `at_least_one_round` this test moves to the end of the round, so a
//      wait that is already due still handles one message and animates once;
//   2. one pending message is dispatched to the window procedure, if any;
//   3. `ends(handled)` (handled: a message was dispatched in step 2): true
//      ends the wait (kEnded);
//   4. AnimatePictures, when `animate`;
//   5. `tick(handled)`, the caller's own work each round (a cursor frame):
//      true ends the wait (kEnded);
//   6. when no message was dispatched, the wait blocks in
//      Platform::WaitMessage until a message arrives, the deadline passes,
//      the next animation step falls due or `next_wake()` comes. It never
//      spins and never sleeps past anything it must react to.
//
// With `handle_messages` off, step 2 is skipped and step 6 sleeps
// (Platform::SleepMs) instead of waiting for a message: the screen shake,
// which the window does not answer. Input that arrives meanwhile stays
// queued for whatever comes after.
//
// The hooks may move or drop `deadline_ms` between rounds (autoclick
// switched off in the middle of a click wait).
//
// A wait with `player_wait` is announced to the platform before its first
// round and its end is reported however it ends (the run's end included).
//
// The wait reads and takes no input itself: what ends a wait is the
// caller's business, written in `ends` and `tick` with the takers of
// shell/input.h. It returns early only through the exception that ends the
// run.
//
// What else lets time pass, and why it is not a RunWait, is said where it
// is written: AwaitFrame below (it blocks on the display, not on the
// queue); the level pacer of the fades (graphics/blend_transitions.cpp),
// whose frames are worked out between its waits; the rounds a posted menu
// command is given (text/system_commands.cpp), counted rather than timed;
// the retries of leaving full screen (shell/window.cpp), which run inside
// the window procedure; and the main loop's yield before each statement.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/player_wait.h"

namespace velq {

struct Engine;

// Clock values are the platform's 32-bit millisecond tick count, which
// wraps every 49.7 days. Compare them only through these two, so that a
// wait spanning the wrap lasts as long as any other.
constexpr bool ClockReached(uint32_t now_ms, uint32_t deadline_ms) {
  return static_cast<int32_t>(now_ms - deadline_ms) >= 0;
}
// The sooner of two clock values that lie ahead of (or at) `now_ms`.
constexpr uint32_t ClockSooner(uint32_t now_ms, uint32_t a_ms, uint32_t b_ms) {
  return a_ms - now_ms <= b_ms - now_ms ? a_ms : b_ms;
}

struct WaitRules {
  std::optional<uint32_t> deadline_ms;  // a clock value; none: only `ends` or `tick` end it
  bool at_least_one_round = false;
  bool animate = true;
  bool handle_messages = true;
  std::function<bool(bool handled)> ends;
  std::function<bool(bool handled)> tick;
  // The clock value of the caller's next timed work in `tick`, if any.
  std::function<std::optional<uint32_t>()> next_wake;
  // A wait for the player: the platform is told for the whole of the wait
  // (the transcript's `wait:` line) and, for the kinds a click goes on
  // from, where a scripted advance clicks. None: a pause of the engine's own.
  std::optional<PlayerWaitKind> player_wait;
  AdvancePoint advance_point;
  PlayerWaitItems items;  // choices and button waits: what they offer
};

enum class WaitEnd { kTimeUp, kEnded };

WaitEnd RunWait(Engine& e, WaitRules& rules);

// Where the window procedure last saw the pointer: a scripted advance at a
// wait with no better place clicks there.
WindowPoint PointerPoint(const Engine& e);

// Dispatches one pending message, if there is one; true when one was. The
// look before the take keeps an empty take from moving the headless clock.
bool PumpPending(Engine& e);

// Handles messages, without animating, until the clock reaches `deadline_ms`
// (the pacing of transitions).
void PauseUntil(Engine& e, uint32_t deadline_ms);
// The same for a length of time; nothing for zero or less.
void PauseFor(Engine& e, int32_t ms);
// Handles messages until the display can take a new frame or the clock
// reaches `deadline_ms` (Platform::WaitFrame); at once where frames are not
// paced by a display. Not a RunWait: it blocks in WaitFrame rather than on
// the queue, and it ends the moment a frame can go out even with input
// still queued, so a frame of a fade never waits behind a burst of pointer
// moves; a RunWait handles the whole queue before it blocks again.
void AwaitFrame(Engine& e, uint32_t deadline_ms);
// The end of one step of a stepped transition begun at `start_ms`: one
// message is handled, then the rest of the step time `step_ms` is waited.
// The message is taken with PumpOneMessage, as the level pacer of the fades
// takes its own (graphics/blend_transitions.cpp), for the same reason.
void EndStep(Engine& e, uint32_t start_ms, int32_t step_ms);

}  // namespace velq
