// The application shell's operations used across the engine.
#pragma once

#include "core/fatal.h"
#include "platform/platform.h"
#include "platform/run_end.h"

namespace velq {

struct Engine;

// Takes one message from the queue and hands it to the window procedure.
// Returns false when the queue was empty.
bool PumpOneMessage(Engine& e);

// The main window procedure: turns one message into the input flags.
void WindowProc(Engine& e, const Message& message);

// Runs the engine: configuration, engine start, define block, the game;
// again after each definereset. Returns only through the destruction of
// the main window, with the reason the run ended.
ExitReason EngineRun(Engine& e);

// Puts the play back to its beginning and continues at *start.
void Reset(Engine& e);

// The shell's part of every start of the engine (ShellStartDefaults) and of
// every play reset (ShellPlayDefaults).
void ResetShellAtEngineStart(Engine& e);
void ResetShellForPlay(Engine& e);

}  // namespace velq
