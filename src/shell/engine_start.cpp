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
#include "sound/sound.h"
#include "text/text.h"

namespace velq {
namespace {

void ResetInputFlags(Engine& e) {
  e.core.restart_flag = 0;
  e.core.labels.count = 0;
  e.core.labels.entries.clear();
  e.shell.left_click = 0;
  e.shell.right_click = 0;
  e.text.reset_requested = 0;
  e.text.game_loaded = 0;
  e.text.system_menu_active = 0;
  e.shell.text_speed_setting = 1;
  e.shell.wave_enabled = 1;
  e.text.erase_on_picture_change = 1;
  e.persist.save_slot_count = 9;
}

// The values the define-block commands start from.
void SetDefineDefaults(Engine& e) {
  e.sound.cd_track = -1;
  e.sound.midi_name.clear();
  e.text.speed_table = {40, 10, 0};
  e.graphics.transparency_default = TransparencyMode::kLeftUp;
  e.text.window_effect = 1;
  e.text.window_effect_ms = 0;
  e.text.window_effect_mask.clear();
  e.sound.cd_fade_time_ms = 1000;
  ResetSoundAtEngineStart(e);
  e.text.default_face = Sjis("ＭＳ ゴシック");
  SetGraphicsEngineStartDefaults(e);
  ResetTextAtEngineStart(e);
}

void CreateWorkingSurfaces(Engine& e) {
  // Display, screen, background and the transitions' work surface.
  CreateScreenSurfaces(e);
  // White text is drawn onto an opaque black cell.
  e.text.glyph_buffer.Create(128, 128, 24);
  e.text.glyph_buffer.Fill(0, 0, 128, 128, 0, 0, 0);
}

// Plug-ins and effects are declared again by each define block.
void ClearPluginsAndEffects(Engine& e) {
  e.graphics.image_plugins.clear();
  e.graphics.effect_table = DefaultEffectTable();
}

void CreateTextLayer(Engine& e) {
  e.text.text_layer.Create(kScreenWidth, kScreenHeight, 24);
  e.text.text_layer.Fill(0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
  e.text.coverage_mask.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
}

void LoadScriptAndRunDefine(Engine& e) {
  LoadScript(e);
  ScanLabels(e);
  RunInterpreter(e, RunMode::kDefine);
}

}  // namespace

void StartEngine(Engine& e) {
  StopEverySound(e);
  // No bounds, no aliases, no labels, restart flag cleared.
  ResetCoreAtEngineStart(e);
  ResetInputFlags(e);
  SeedRandom(e, e.platform.NowMs());
  SetDefineDefaults(e);
  CreateWorkingSurfaces(e);
  ReadGlobalVariables(e);
  CreateTextLayer(e);
  ClearPluginsAndEffects(e);
  InstallMainMenu(e);
  e.platform.SetMenuVisible(true);
  e.shell.menu_hidden = 0;
  LoadScriptAndRunDefine(e);
  if (e.persist.file_log_on) ReadFileLog(e);
  ReadEnvironment(e);
  e.platform.StartTimer(kMainTimerId, kMainTimerPeriodMs);
  e.platform.ShowMainWindow();
}

}  // namespace velq
