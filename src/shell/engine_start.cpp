// One start of the engine. The order matters: the define block must see
// the defaults and the fresh font menu, and the environment file posts
// menu commands that must find the fonts of this start.
#include "shell/engine_start.h"

#include "core/engine.h"
#include "core/interpreter.h"
#include "core/script_image.h"
#include "core/variables.h"
#include "graphics/graphics.h"
#include "persist/persist.h"
#include "shell/main_menu.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "text/auto_forward.h"
#include "text/system_menu.h"
#include "text/text.h"

namespace velq {
namespace {

void LoadScriptAndRunDefine(Engine& e) {
  LoadScript(e);
  ScanLabels(e);
  RunInterpreter(e, RunMode::kDefine);
}

}  // namespace

void StartEngine(Engine& e) {
  StopEverySound(e);
  // Each subsystem's defaults for the define block to work from: no
  // variable bounds, aliases or labels, the restart flag cleared, and so on.
  ResetCoreAtEngineStart(e);
  ResetShellAtEngineStart(e);
  ResetTextAtEngineStart(e);
  ResetPersistAtEngineStart(e);
  SeedRandom(e, e.platform.NowMs());
  ResetSoundAtEngineStart(e);
  SetGraphicsEngineStartDefaults(e);
  // Display, screen, background and the transitions' work surface.
  CreateScreenSurfaces(e);
  CreateGlyphBuffer(e);
  ChooseGameWriteFolder(e);
  ReadGlobalVariables(e);
  CreateTextLayer(e);
  InstallMainMenu(e);
  e.platform.SetMenuVisible(true);
  e.shell.menu_hidden = false;
  LoadScriptAndRunDefine(e);
  // A game with sound near its start has its output opening meanwhile.
  e.sound.ahead = {};
  LookAheadForSound(e, 0, kSoundLookAtStartBytes);
  if (e.persist.file_log_on) ReadFileLog(e);
  LoadDefaultLookbackButtons(e);
  ReadEnvironment(e);
  LoadAutoForwardSetting(e);
  e.platform.StartTimer(kMainTimerId, kMainTimerPeriodMs);
  e.platform.ShowMainWindow();
  // A start costs real time however short the script; counted (last, so
  // the clock that seeds the generator is the start's own), a game that
  // restarts forever still ends a bounded headless run.
  e.platform.CountWork(1);
}

}  // namespace velq
