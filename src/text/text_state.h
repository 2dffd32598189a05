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
  int32_t left = 0, top = 0, right = 640, bottom = 480;  // right, bottom inclusive
};

struct TextState {
  TextWindow window;
  TextCursor cursor;
  uint8_t color_red = 255, color_green = 255, color_blue = 255;
  int32_t text_mode_on = 1;
  int32_t erase_on_picture_change = 1;
  int32_t text_window_shown = 0;
  int32_t text_in_composition = 0;
  Surface text_layer;                 // 640x480x24, colour times coverage
  std::vector<uint8_t> coverage_mask = std::vector<uint8_t>(640 * 480, 0);  // row (479 - y)
  Surface glyph_buffer;
  std::array<int32_t, 3> speed_table = {40, 10, 0};
  // Window transition used to show and hide the text window.
  int32_t window_effect = 1;
  int32_t window_effect_ms = 0;
  std::string window_effect_mask;
  std::string default_face;   // Shift-JIS; "ＭＳ ゴシック" at engine start
  std::string selected_face;  // chosen in the font menu
  std::string current_face;   // used for drawing
  // Shared with the system menu and the interpreter.
  int32_t reset_requested = 0;
  int32_t game_loaded = 0;
  int32_t system_menu_active = 0;
  int32_t autoclick_on = 0;
  int32_t autoclick_ms = 0;
};

}  // namespace velq
