// Putting the play back to its beginning: before the game starts, for the
// command `reset`, the right-click menu's reset and a pending request; and
// the shell's own defaults.
#include "core/engine.h"
#include "core/script_image.h"
#include "core/variables.h"
#include "graphics/graphics.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "text/text.h"

namespace velq {

void ResetShellAtEngineStart(Engine& e) {
  ShellStartDefaults& settings = e.shell;
  settings = ShellStartDefaults{};
}

void ResetShellForPlay(Engine& e) {
  ShellPlayDefaults& play = e.shell;
  play = ShellPlayDefaults{};
}

// Each subsystem puts back its own part, in the order of the reset's steps
// where one can be seen: the sound stops first, the window goes black before
// the play's variables are cleared and the script jumps to *start.
void Reset(Engine& e) {
  e.platform.CountWork(1);  // see StartEngine
  StopEverySoundNow(e);
  ResetSoundForPlay(e);
  ResetTextForPlay(e);
  ResetShellForPlay(e);
  ResetGraphicsForPlay(e);
  ClearTextSurfaces(e);
  ResetPicturesForPlay(e);
  // Local variables 0..199 (globals keep their values), the gosub depth
  // and the trap.
  ResetCoreForPlay(e);
  JumpToLabel(e, "start");
}

}  // namespace velq
