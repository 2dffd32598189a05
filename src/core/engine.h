// The one engine object: every piece of engine state lives here, grouped by
// subsystem, and every command handler receives it. There are no mutable
// globals, so a test can build as many engines as it likes.
#pragma once

#include "core/core_state.h"
#include "graphics/graphics_state.h"
#include "persist/persist_state.h"
#include "platform/platform.h"
#include "shell/shell_state.h"
#include "sound/sound_state.h"
#include "text/text_state.h"

namespace velq {

struct Engine {
  explicit Engine(Platform& p) : platform(p) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Platform& platform;
  CoreState core;          // script image, labels, variables, flow control
  ShellState shell;        // window procedure flags, menu, configuration
  GraphicsState graphics;  // surfaces, picture bookkeeping, effects
  TextState text;          // text window, click wait, menus
  SoundState sound;        // CD, MIDI, WAVE, MP3 and movie channels
  PersistState persist;    // save slots, global variables, file log
};

}  // namespace velq
