// State of the application shell: what the window procedure records for the
// waiting commands, the menu and the configuration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace velq {

// Menu command identifiers of "IDR_MENU".
enum MenuId : uint32_t {
  kMenuQuit = 40001,
  kMenuFullScreen = 40002,
  kMenuWindow = 40003,
  kMenuFontDefault = 40004,
  kMenuVersion = 40005,
  kMenuSkipToChoice = 40006,
  kMenuPageMode = 40007,
  kMenuDisplayDefault = 40008,
  kMenuSpeedSlow = 40014,
  kMenuSpeedNormal = 40015,
  kMenuSpeedFast = 40016,
  kMenuWaveOn = 40017,
  kMenuWaveOff = 40018,
};

struct ShellState {
  MessageKind last_message = MessageKind::kPaint;
  bool has_last_message = false;
  int32_t mouse_x = 0, mouse_y = 0;  // last mouse position
  int32_t click_x = 0, click_y = 0;  // last button press or release
  int32_t left_click = 0;
  int32_t right_click = 0;
  int32_t skip_to_choice = 0;
  int32_t page_mode = 0;
  int32_t text_speed_setting = 1;  // 0 slow, 1 normal, 2 fast
  int32_t wave_enabled = 1;
  std::vector<std::string> font_table = std::vector<std::string>(256);  // Shift-JIS names
  uint32_t checked_font_id = kMenuFontDefault;
  int32_t font_enum_count = 0;
  int32_t full_screen = 0;
  int32_t menu_hidden = 0;
  int32_t cd_fade_off = 0;  // "cdfadeoff" in config.txt
};

}  // namespace velq
