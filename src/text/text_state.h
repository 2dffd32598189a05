// State of the text subsystem: the text window, the click wait and the
// flags the system menu shares with the interpreter.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/surface.h"

namespace velq {

struct TextCursor {
  int32_t column = 0;
  int32_t row = 0;
};

struct TextState {
  TextCursor cursor;
  int32_t text_mode_on = 1;
  int32_t erase_on_picture_change = 1;
  int32_t text_window_shown = 0;
  int32_t text_in_composition = 0;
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
