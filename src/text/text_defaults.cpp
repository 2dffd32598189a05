// The text subsystem's defaults: what every start of the engine and every
// play reset put back.
#include <algorithm>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "text/text.h"

namespace velq {

// Puts the text state in e.text back to its defaults at two levels and prepares the surfaces text
// is drawn on. The engine-start reset covers settings such as the speed table, window effect,
// click characters and menu looks. The play reset leaves those alone and restores the mode flags,
// wait cursors and window geometry, and empties the history. The surface functions allocate or
// blank the glyph buffer, the text layer and its coverage mask.
void ResetTextAtEngineStart(Engine& e) {
  TextState& t = e.text;
  t.reset_requested = false;
  t.game_loaded = false;
  t.system_menu_active = false;
  t.erase_on_picture_change = 1;
  t.speed_table = {40, 10, 0};
  t.window_effect = 1;
  t.window_effect_ms = 0;
  t.window_effect_mask.clear();
  t.click_chars.clear();
  t.click_lines = 0;
  t.right_click_mode = 0;
  t.default_face = Sjis("ＭＳ ゴシック");
  t.select_highlight_color = 0xFFFFFF;
  t.select_normal_color = 0xAAAAAA;
  t.menu = MenuLook{};
  t.script_menu.clear();
  t.lookback = LookbackLook{};
  t.save_names = SaveMenuNames{Sjis("＜セーブ＞"), Sjis("＜ロード＞"), Sjis("しおり")};
}

void CreateGlyphBuffer(Engine& e) {
  // White text is drawn onto an opaque black cell.
  e.text.glyph_buffer.Create(128, 128, 24);
  e.text.glyph_buffer.Fill(PixelRect{0, 0, 128, 128}, 0, 0, 0);
}

void CreateTextLayer(Engine& e) {
  e.text.text_layer.Create(kScreenWidth, kScreenHeight, 24);
  e.text.text_layer.Fill(kScreenRect, 0, 0, 0);
  // One byte for each screen pixel: 640 x 480 gives 307200. The mask must match the layer's size,
  // so both are set up together.
  e.text.coverage_mask.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
}

void ClearTextSurfaces(Engine& e) {
  TextState& t = e.text;
  // Takes the buffer's own bounds, not 128 x 128, because EnsureGlyphBuffer enlarges it for big
  // character cells.
  t.glyph_buffer.Fill(t.glyph_buffer.Bounds(), 0, 0, 0);
  t.text_layer.Fill(kScreenRect, 0, 0, 0);
  std::fill(t.coverage_mask.begin(), t.coverage_mask.end(), uint8_t{0});
}

namespace {

void ResetTextWindow(TextState& t) {
  TextWindow& w = t.window;
  w.text_x = 8;
  w.text_y = 16;
  w.columns = 23;
  w.rows = 16;
  w.char_width = w.char_height = 26;
  w.pitch_x = 26;
  // The pitch includes the gap between rows: 26 for the character plus 2.
  w.pitch_y = 28;
  w.speed_ms = 20;
  w.window_color = 0x999999;
  w.left = 0;
  w.top = 0;
  w.right = 640;
  w.bottom = 480;
  t.cursor = TextCursor{};
  t.text_window_shown = false;
}

void LoadDefaultCursors(Engine& e) {
  TextState& t = e.text;
  t.wait_kind = WaitKind::kNone;
  static const char* const kDefaultCursors[] = {":l/3,160,2;cursor0.bmp", ":l/3,160,2;cursor1.bmp"};
  // The caller's setting is kept and put back after both loads, so the tolerance covers only these
  // default cursors.
  const bool tolerate = e.graphics.tolerate_missing_images;
  e.graphics.tolerate_missing_images = true;
  for (size_t k = 0; k < t.wait_cursors.size(); ++k) {
    WaitCursor& c = t.wait_cursors[k];
    c.relative = 1;
    c.dx = c.dy = 0;
    // The name stays empty: it records only a cursor the script chose.
    c.file_name.clear();
    LoadTaggedImage(e, c.image, kDefaultCursors[k]);
  }
  e.graphics.tolerate_missing_images = tolerate;
}

}  // namespace

void ResetTextForPlay(Engine& e) {
  TextState& t = e.text;
  t.text_mode_on = 1;
  t.erase_on_picture_change = 1;
  t.window.window_image_name.clear();
  // Drawing returns to the face held in selected_face, which a play reset does not change.
  t.current_face = t.selected_face;
  t.right_click_enabled = 1;
  t.game_loaded = false;
  t.reset_requested = false;
  t.system_menu_active = false;
  t.autoclick_on = false;
  t.autoclick_ms = 0;
  t.window.bold = 1;
  t.window.shadow = 1;
  ClearHistory(e);
  t.color_red = t.color_green = t.color_blue = 255;
  LoadDefaultCursors(e);
  ResetTextWindow(t);
}

}  // namespace velq
