// Putting the play back to its beginning: before the game starts, for the
// command `reset`, the right-click menu's reset and a pending request.
#include <algorithm>

#include "core/engine.h"
#include "core/script_image.h"
#include "core/variables.h"
#include "shell/shell.h"
#include "shell/window.h"
#include "sound/sound.h"
#include "text/text.h"

namespace velq {
namespace {

void ResetPlayNames(Engine& e) {
  e.text.text_mode_on = 1;
  e.text.erase_on_picture_change = 1;
  e.text.window.window_image_name.clear();
  e.sound.cd_track = -1;
  e.sound.mp3_name.clear();
  e.sound.wave_name.clear();
  e.sound.midi_name.clear();
}

void ClearPlayFlags(Engine& e) {
  e.text.game_loaded = 0;
  e.text.reset_requested = 0;
  e.text.system_menu_active = 0;
  e.shell.skip_to_choice = 0;
  e.text.autoclick_on = 0;
  e.text.autoclick_ms = 0;
}

void ResetTextWindow(Engine& e) {
  TextWindow& w = e.text.window;
  w.text_x = 8;
  w.text_y = 16;
  w.columns = 23;
  w.rows = 16;
  w.char_width = w.char_height = 26;
  w.pitch_x = 26;
  w.pitch_y = 28;
  w.speed_ms = 20;
  w.window_color = 0x999999;
  w.left = 0;
  w.top = 0;
  w.right = 640;
  w.bottom = 480;
  e.text.cursor = TextCursor{};
  e.text.text_window_shown = 0;
  e.graphics.dirty = DirtyRect{};
}

void BlackScreen(Engine& e) {
  e.graphics.display.Fill(0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
  PaintWindow(e);
  e.graphics.screen.Fill(0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
  e.graphics.background.Fill(0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
  e.text.glyph_buffer.Fill(0, 0, e.text.glyph_buffer.width, e.text.glyph_buffer.height, 0, 0, 0);
  e.text.text_layer.Fill(0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
  std::fill(e.text.coverage_mask.begin(), e.text.coverage_mask.end(), uint8_t{0});
}

void ResetPictures(PictureState& p) {
  p.background_name = "black";
  for (StandingPicture& s : p.standing) s.name.clear();
  for (SpriteInfo& s : p.sprites) {
    s.x = s.y = 0;
    s.name.clear();
  }
}

}  // namespace

void Reset(Engine& e) {
  StopEverySoundNow(e);  // no fade on a reset
  ResetPlayNames(e);
  e.text.current_face = e.text.selected_face;
  e.text.right_click_enabled = 1;
  ClearPlayFlags(e);
  e.text.window.bold = 1;
  e.text.window.shadow = 1;
  e.core.trap_label.clear();
  e.text.color_red = e.text.color_green = e.text.color_blue = 255;
  ResetTextWindow(e);
  ResetTextForPlay(e);
  BlackScreen(e);
  ResetPictures(e.graphics.pictures);
  // Local variables 0..199; globals keep their values.
  ResetCoreForPlay(e);
  JumpToLabel(e, "start");
  e.core.gosub.depth = 0;
  e.graphics.pictures.monochrome = 0;
  e.graphics.pictures.nega = 0;
}

}  // namespace velq
