// The main window's own operations, used by the window procedure and the
// engine run.
#pragma once

#include <cstdint>

namespace velq {

struct Engine;

// Asks for the whole client area to be repainted (a paint message).
void InvalidateWindow(Engine& e);

// Copies the 640x480 DisplaySurface into the window picture and shows it.
void PaintWindow(Engine& e);

// The close box or "終了": stops the timer and asks "終了しますか？". Yes
// clears the skip-to-choice flag and auto-click and destroys the window
// (does not return); No starts the timer again.
void ConfirmQuit(Engine& e);

// One main-menu command by identifier.
void MenuCommand(Engine& e, uint32_t id);

// Full screen on (40002) and back to a window (40003).
void EnterFullScreen(Engine& e);
void LeaveFullScreen(Engine& e);

// The end of the program after the window is destroyed: CD device closed,
// global variables, environment and file log written, menu destroyed,
// every sound stopped, display mode restored, temporary directory removed.
void RunDestructionSequence(Engine& e);

}  // namespace velq
