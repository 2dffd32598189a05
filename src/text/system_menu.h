// The right-click request and the script's system calls.
#pragma once

#include <cstdint>

namespace velq {

struct Engine;

// Request -1 is a right click inside a wait; 0..5 are the system-call kinds
// (lookback, window erase, load, save, reset, skip). Never nested: a
// request made while one runs is ignored. Callers test `reset_requested`
// and `game_loaded` afterwards.
void SystemMenu(Engine& e, int32_t request);

// Takes the text window off the screen until the next left or right click
// (or Space or Enter), then puts it back; both through the window
// transition. Nothing happens while the window is hidden.
void EraseWindowUntilClick(Engine& e);

}  // namespace velq
