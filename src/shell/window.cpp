#include "shell/window.h"

#include "core/engine.h"
#include "core/fatal.h"
#include "graphics/graphics.h"
#include "persist/persist.h"
#include "shell/main_menu.h"
#include "sound/sound.h"

namespace velq {
namespace {

// Leaving full screen may fail while the display is busy; a few short
// retries, then the switch is abandoned. The retries sleep rather than wait
// in RunWait: they run inside the window procedure (a menu command), where
// handling messages would run the procedure inside itself.
constexpr int kRestoreTries = 10;
constexpr uint32_t kRestoreRetryPauseMs = 5;

// Moving the pointer to the top rows after a switch brings the menu bar
// back at once in full screen.
void PostMenuProbe(Engine& e) {
  e.platform.PostMessage(Message{MessageKind::kMouseMove, 0, 1, 0});
}

}  // namespace

void InvalidateWindow(Engine& e) {
  e.platform.PostMessage(Message{MessageKind::kPaint, 0, 0, 0});
}

void PaintWindow(Engine& e) {
  CopyDisplayToWindow(e, kScreenRect);
}

void EnterFullScreen(Engine& e) {
  ShellState& s = e.shell;
  if (s.full_screen) return;
  if (!e.platform.SetFullScreen(true)) FatalError(e, "error", "DISP_CHANGE_FAILED");
  e.platform.SetMenuVisible(false);
  s.full_screen = 1;
  s.menu_hidden = true;
  CheckMenuPair(e, kMenuFullScreen, kMenuWindow);
  InvalidateWindow(e);
  PostMenuProbe(e);
}

void LeaveFullScreen(Engine& e) {
  ShellState& s = e.shell;
  if (!s.full_screen) return;
  bool restored = false;
  for (int i = 0; i < kRestoreTries && !restored; ++i) {
    restored = e.platform.SetFullScreen(false);
    if (!restored) e.platform.SleepMs(kRestoreRetryPauseMs);
  }
  if (!restored) return;
  s.full_screen = 0;
  s.menu_hidden = false;
  e.platform.SetMenuVisible(true);
  CheckMenuPair(e, kMenuWindow, kMenuFullScreen);
  InvalidateWindow(e);
  PostMenuProbe(e);
}

void RunDestructionSequence(Engine& e) {
  // From here a signal ends the process at once instead of this sequence.
  EndSignalsEndAtOnce();
  CloseCdDevice(e);
  // A folder without a script is no game's: nothing is left in it.
  if (!e.core.no_script) {
    if (e.persist.global_save_on) WriteGlobalVariables(e);
    WriteEnvironment(e);
    if (e.persist.file_log_on) WriteFileLog(e);
  }
  e.platform.SetMenuBar(Platform::MenuBar{});
  e.platform.StopTimer(kMainTimerId);
  e.sound.cd_fade_time_ms = 0;
  StopEverySound(e);
  e.platform.SetFullScreen(false);
  if (!e.shell.temp_dir.empty()) RemoveTempDirectory(e.shell.temp_dir);
}

}  // namespace velq
