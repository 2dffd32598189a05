// State of the text subsystem: the text window, the click wait and the
// flags the system menu shares with the interpreter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/surface.h"

namespace velq {

struct TextCursor {
  int32_t column = 0;
  int32_t row = 0;
};

// Geometry and look of the text window (reset defaults shown).
struct TextWindow {
  int32_t text_x = 8, text_y = 16;
  int32_t columns = 23, rows = 16;
  int32_t char_width = 26, char_height = 26;
  int32_t pitch_x = 26, pitch_y = 28;
  int32_t speed_ms = 20;  // -1: the SpeedTable entry of the menu setting
  int32_t bold = 1;
  int32_t shadow = 1;
  int32_t window_color = 0x999999;  // 0xRRGGBB tint, or -1: window image
  std::string window_image_name;
  Surface window_image;
  // Kept with the right and bottom edge inside, as setwindow and save files
  // give them; Rect() is the same area as every other rectangle.
  int32_t left = 0, top = 0, right = 640, bottom = 480;
  PixelRect Rect() const { return PixelRect::FromInclusive(left, top, right, bottom); }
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
  std::string save_caption, load_caption, slot_word;  // Shift-JIS
};

// The text page put aside while a system menu screen covers it.
struct PageBackup {
  Surface layer;
  std::vector<uint8_t> mask;
};

struct TextState {
  TextWindow window;
  TextCursor cursor;
  uint8_t color_red = 255, color_green = 255, color_blue = 255;
  int32_t text_mode_on = 1;
  int32_t erase_on_picture_change = 1;
  bool text_window_shown = false;
  bool text_in_composition = false;
  Surface text_layer;                                                       // 640x480x24, colour times coverage
  std::vector<uint8_t> coverage_mask = std::vector<uint8_t>(640 * 480, 0);  // row (479 - y)
  Surface glyph_buffer;
  std::array<int32_t, 3> speed_table = {40, 10, 0};
  // Characters after which an automatic click wait follows, and the number
  // of last rows on which that wait ends the page instead.
  std::string click_chars;  // Shift-JIS double-byte characters, at most 255 bytes
  int32_t click_lines = 0;
  TextHistory history;
  // Window transition used to show and hide the text window.
  int32_t window_effect = 1;
  int32_t window_effect_ms = 0;
  std::string window_effect_mask;
  std::string default_face;   // Shift-JIS; "ＭＳ ゴシック" at engine start
  std::string selected_face;  // chosen in the font menu
  std::string current_face;   // used for drawing
  // Click wait.
  std::array<WaitCursor, 2> wait_cursors;
  WaitKind wait_kind = WaitKind::kNone;
  int32_t wait_cursor_x = 0, wait_cursor_y = 0;  // where the next ClickWait shows its cursor
  int32_t right_click_mode = 0;                  // 0 erase window, 1 script menu, -1 lookback, -2 off
  int32_t right_click_enabled = 1;
  // Choices.
  std::array<ChoiceEntry, kChoiceCapacity> choices;
  uint32_t select_highlight_color = 0xFFFFFF, select_normal_color = 0xAAAAAA;  // 0xRRGGBB
  MenuLook menu;
  std::vector<ScriptMenuEntry> script_menu;
  LookbackLook lookback;
  SaveMenuNames save_names;
  PageBackup page_backup;
  // Shared with the system menu and the interpreter.
  bool reset_requested = false;
  bool game_loaded = false;
  bool system_menu_active = false;
  bool autoclick_on = false;
  int32_t autoclick_ms = 0;
};

}  // namespace velq
