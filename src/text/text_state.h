// State of the text subsystem: the text window, the click wait and the
// flags the system menu shares with the interpreter.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/surface.h"
#include "platform/encoding.h"

namespace velq {

struct TextCursor {
  int32_t column = 0;
  int32_t row = 0;
};

// Geometry and look of the text window: the values every play reset puts
// back.
struct TextWindowLayout {
  int32_t text_x = 8, text_y = 16;
  int32_t columns = 23, rows = 16;
  int32_t char_width = 26, char_height = 26;
  int32_t pitch_x = 26, pitch_y = 28;
  int32_t speed_ms = 20;  // -1: the SpeedTable entry of the menu setting
  int32_t bold = 1;
  int32_t shadow = 1;
  int32_t window_color = 0x999999;  // 0xRRGGBB tint, or -1: window image
  std::string window_image_name;
  // Kept with the right and bottom edge inside, as setwindow and save files
  // give them; Rect() is the same area as every other rectangle.
  int32_t left = 0, top = 0, right = 640, bottom = 480;
  PixelRect Rect() const { return PixelRect::FromInclusive(left, top, right, bottom); }
};

// The picture a window image last loaded outlives the reset: a loaded game
// that names no image still draws it.
struct TextWindow : TextWindowLayout {
  Surface window_image;
};

// Everything the text display drew, for the lookback: two bytes a cell,
// 0x0A a line break, 0x5C a completed page. Keeps the last ten pages.
inline constexpr int32_t kTextHistoryCapacity = 90'000;
inline constexpr int32_t kTextHistoryPages = 10;
struct TextHistory {
  std::string bytes;  // at most kTextHistoryCapacity
  int32_t page_count = 0;
};

// One of the two click-wait cursors: index 0 for waits inside a page,
// 1 for waits that end a page.
// Their defaults are the images of kDefaultWaitCursorTags, loaded afresh
// by every play reset.
inline constexpr std::array<std::string_view, 2> kDefaultWaitCursorTags = {":l/3,160,2;cursor0.bmp",
                                                                           ":l/3,160,2;cursor1.bmp"};
struct WaitCursor {
  Surface image;
  std::string file_name;
  int32_t relative = 1;  // 1: offsets from the next cell; 0: screen position
  int32_t dx = 0, dy = 0;
};

enum class WaitKind : int32_t { kNone = 0, kAt = 1, kPage = 2 };

// One entry of the choice table: what the player sees and, for select and
// selgosub, where the choice leads. Entries are overwritten in place by the
// next choice command.
inline constexpr int kChoiceCapacity = 50;
struct ChoiceEntry {
  std::string label;   // Shift-JIS, at most 255 bytes
  std::string target;  // label name without '*'
};

// The centred layout of the system menus (menusetwindow, menuselectcolor).
struct MenuLook {
  int32_t char_width = 26, char_height = 26;
  int32_t pitch_x = 26, pitch_y = 28;
  int32_t bold = 0, shadow = 0;
  uint32_t tint = 0x999999;
  uint32_t highlight_color = 0xFFFFFF, normal_color = 0xAAAAAA, empty_slot_color = 0x555599;
  int32_t first_item_drawn = 0;  // the tinted background is already laid down
};

// One entry of the script's right-click menu (rmenu).
inline constexpr int kScriptMenuCapacity = 50;
struct ScriptMenuEntry {
  std::string label;  // Shift-JIS, at most 255 bytes
  int32_t kind = 0;   // 0 lookback, 1 window erase, 2 load, 3 save, 4 reset, 5 skip
};

// The lookback viewer's colour and its four arrow images: up highlighted,
// up normal, down highlighted, down normal.
struct LookbackLook {
  uint8_t red = 255, green = 255, blue = 64;
  std::array<Surface, 4> buttons;
  bool buttons_loaded = false;  // lookbackbutton ran; the defaults are not loaded
};

// The captions of the save and load slot lists (savename).
struct SaveMenuNames {
  std::string save_caption = Sjis("＜セーブ＞");
  std::string load_caption = Sjis("＜ロード＞");
  std::string slot_word = Sjis("しおり");
};

// The text page put aside while a system menu screen covers it.
struct PageBackup {
  Surface layer;
  std::vector<uint8_t> mask;
};

// The settings of the define-block commands: every start of the engine
// puts back a fresh value of this part, before the define block.
struct TextStartDefaults {
  std::array<int32_t, 3> speed_table = {40, 10, 0};
  // Characters after which an automatic click wait follows, and the number
  // of last rows on which that wait ends the page instead.
  std::string click_chars;  // Shift-JIS double-byte characters, at most 255 bytes
  int32_t click_lines = 0;
  // Window transition used to show and hide the text window.
  int32_t window_effect = 1;
  int32_t window_effect_ms = 0;
  std::string window_effect_mask;
  std::string default_face = Sjis("ＭＳ ゴシック");
  int32_t right_click_mode = 0;  // 0 erase window, 1 script menu, -1 lookback, -2 off
  uint32_t select_highlight_color = 0xFFFFFF, select_normal_color = 0xAAAAAA;  // 0xRRGGBB
  MenuLook menu;
  std::vector<ScriptMenuEntry> script_menu;
  LookbackLook lookback;
  SaveMenuNames save_names;
};

// The play's own state: every play reset puts back a fresh value of this
// part (and then loads the default wait cursors' images).
struct TextPlayDefaults {
  TextCursor cursor;
  uint8_t color_red = 255, color_green = 255, color_blue = 255;
  int32_t text_mode_on = 1;
  bool text_window_shown = false;
  TextHistory history;
  std::array<WaitCursor, 2> wait_cursors;
  WaitKind wait_kind = WaitKind::kNone;
  int32_t right_click_enabled = 1;
  bool autoclick_on = false;
  int32_t autoclick_ms = 0;
  // Characters drawn since the last click wait ended: auto-forward's pause.
  int64_t chars_since_wait = 0;
};

// Put back by both the engine start and the play reset. The three requests
// are shared with the system menu and the interpreter.
struct TextResetFlags {
  int32_t erase_on_picture_change = 1;
  bool reset_requested = false;
  bool game_loaded = false;
  bool system_menu_active = false;
};

// Cells as the glyph renderer drew them into the glyph buffer, by all that
// decides the drawing: text repeats, and drawing a cell at three times its
// size is most of what showing text costs. Copies of the state share it:
// it only holds what the renderer would draw again.
struct GlyphCellCache {
  struct Key {
    std::string face;
    std::array<char, 2> cell;
    int width_px, height_px;
    bool bold;
    int buffer_width, buffer_height;
    // Spelled out: the C++ library of the browser build has no three-way
    // comparison of strings.
    bool operator<(const Key& o) const {
      if (face != o.face) return face < o.face;
      if (cell != o.cell) return cell < o.cell;
      if (width_px != o.width_px) return width_px < o.width_px;
      if (height_px != o.height_px) return height_px < o.height_px;
      if (bold != o.bold) return bold < o.bold;
      if (buffer_width != o.buffer_width) return buffer_width < o.buffer_width;
      return buffer_height < o.buffer_height;
    }
  };
  static constexpr size_t kMaxBytes = 32u << 20;
  std::map<Key, Surface> cells;  // each shares its pixels until one side writes
  size_t bytes = 0;
};

// The parts above are bases, so every field keeps its one name; what no
// reset puts back is declared here.
struct TextState : TextStartDefaults, TextPlayDefaults, TextResetFlags {
  TextWindow window;  // its layout is put back by the play reset
  bool text_in_composition = false;
  Surface text_layer;                                                       // 640x480x24, colour times coverage
  std::vector<uint8_t> coverage_mask = std::vector<uint8_t>(640 * 480, 0);  // row (479 - y)
  Surface glyph_buffer;
  std::shared_ptr<GlyphCellCache> glyph_cells = std::make_shared<GlyphCellCache>();
  std::string selected_face;                     // chosen in the font menu
  std::string current_face;                      // used for drawing; the selected face at every play reset
  int32_t wait_cursor_x = 0, wait_cursor_y = 0;  // where the next ClickWait shows its cursor
  std::string text_out_pending;                  // UTF-8: a continued line not yet handed out
  // Choices.
  std::array<ChoiceEntry, kChoiceCapacity> choices;
  PageBackup page_backup;
};

}  // namespace velq
