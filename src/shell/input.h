// The player's input as the waits take it.
//
// The window procedure (window_proc.cpp) only ever raises the input flags
// of ShellState; a wait that acts on one takes it here, which lowers it, so
// that one click is acted on once and by one wait. Nothing else writes the
// flags. A flag may be looked at without taking it where a click must stay
// for whatever comes next (a clickable movie ends on it and leaves it).
//
// Each input the window procedure records gets a flag in ShellState and a
// taker here, and is lowered by no other means: the keys and buttons of
// the player's controls join the same way.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/controls.h"

namespace velq {

struct Engine;

// The left click (a left button release, Space or Enter): true when one
// was recorded since the last take, which it lowers.
bool TakeLeftClick(Engine& e);
// The right click (a right button release outside the skip mode): the same.
bool TakeRightClick(Engine& e);
// Both clicks at once: true when either was recorded; both are lowered.
bool TakeAnyClick(Engine& e);

// The requests of the player's keys, wheel and gamepad (ControlRequests),
// each taken the same way.
bool TakeLookbackBack(Engine& e);
bool TakeLookbackForward(Engine& e);
bool TakeWheelClick(Engine& e);
bool TakeHideWindow(Engine& e);
// Forgets them all: a screen that opens starts from none.
void DropControlRequests(Engine& e);

// The arrow pressed (Up, Down, Left or Right) since the last take, which
// it lowers; none when there was none. Only the screens with a highlight
// to move take it: choices, the system menu, the save and load lists, the
// yes/no question and the button wait.
std::optional<Control> TakeArrow(Engine& e);

// Forgets the clicks and the arrow recorded so far (the start of the
// engine).
void DropClicks(Engine& e);

// The start of a wait for the player: the left button releases and the
// characters still queued are removed and the clicks, the arrow and the
// control requests recorded are forgotten, so that input given before the
// wait does not count.
void DiscardEarlierInput(Engine& e);

// Where an arrow moves the highlight of a list of `count` items shown one
// after the other (from `highlighted`, -1 for none): Down and Right to the
// next item, Up and Left to the one before, stopping at the ends; from
// none, Down and Right to the first item and Up and Left to the last.
// Items `reachable` refuses (ones the mouse could never point at) are
// passed over. Returns `highlighted` when there is nowhere to go.
template <typename Reachable>
int32_t StepHighlight(int32_t highlighted, int32_t count, Control arrow, Reachable reachable) {
  const bool forward = arrow == Control::kDown || arrow == Control::kRight;
  const int32_t step = forward ? 1 : -1;
  int32_t i = highlighted < 0 ? (forward ? 0 : count - 1) : highlighted + step;
  for (; i >= 0 && i < count; i += step)
    if (reachable(i)) return i;
  return highlighted;
}

}  // namespace velq
