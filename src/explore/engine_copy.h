// A copy of everything in an Engine the game can observe, taken at a
// decision and put back before each of its branches. Pictures share their
// pixels with the live engine until one side writes (graphics/surface.h), so
// a copy costs the variables, the tables and the window picture.
#pragma once

#include "core/engine.h"
#include "platform/headless/headless_platform.h"

namespace velq {

struct EngineCopy {
  CoreState core;  // the script text and labels stay with the engine: they never change in a play
  ShellState shell;
  GraphicsState graphics;
  TextState text;
  SoundLoopFlags sound_loops;
  SoundPieces sound_pieces;
  SoundStartDefaults sound_defaults;
  PersistState persist;
  HeadlessPlatform::BranchState platform;
};

// `pos`: where the copy resumes (the decision's statement).
void CopyEngine(Engine& e, HeadlessPlatform& platform, uint32_t pos, EngineCopy* out);
void RestoreEngine(const EngineCopy& copy, Engine& e, HeadlessPlatform& platform);

}  // namespace velq
