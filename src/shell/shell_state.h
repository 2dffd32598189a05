// State of the application shell: what the window procedure records for the
// waiting commands, the menu and the configuration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace velq {

// Menu command identifiers of "IDR_MENU". The installed fonts take the
// identifiers 0 to kMaxFonts - 1.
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

inline constexpr int kMaxFonts = 256;
// The one window timer: polls a looping MIDI piece.
inline constexpr uint32_t kMainTimerId = 1;
inline constexpr uint32_t kMainTimerPeriodMs = 100;
// In full screen the menu bar shows while the pointer is above this row.
inline constexpr int kMenuRevealRows = 20;
// The timer that puts the title back after a short notice in it.
inline constexpr uint32_t kNoticeTimerId = 2;
inline constexpr uint32_t kNoticeMs = 3000;

// What the player's keys, wheel and gamepad asked of a wait and no wait has
// taken yet (shell/input.h). Each wait drops what came before it.
struct ControlRequests {
  bool lookback_back = false;     // Page Up, wheel up, pad Y and LB: open the lookback, page back
  bool lookback_forward = false;  // Page Down, wheel down: page forward, close past the newest
  bool wheel_click = false;       // wheel down: the left click of a click wait
  bool hide_window = false;       // H, the middle button: the window erase
};

// Put back by every start of the engine: no click or arrow pending, the
// menu's normal text speed and WAVE switched on.
struct ShellStartDefaults {
  bool left_click = false;
  bool right_click = false;
  // The arrow key (or pad direction) pressed last and not yet taken: it
  // moves a highlight wherever one can be moved.
  std::optional<Control> arrow;
  int32_t text_speed_setting = 1;  // 0 slow, 1 normal, 2 fast
  int32_t wave_enabled = 1;
};

// Put back by every play reset.
struct ShellPlayDefaults {
  bool skip_to_choice = false;
};

// The parts above are bases, so every field keeps its one name.
struct ShellState : ShellStartDefaults, ShellPlayDefaults {
  MessageKind last_message = MessageKind::kPaint;
  bool has_last_message = false;
  int32_t mouse_x = 0, mouse_y = 0;  // last mouse position
  int32_t click_x = 0, click_y = 0;  // last button press or release
  int32_t page_mode = 0;
  std::vector<std::string> font_table = std::vector<std::string>(kMaxFonts);  // Shift-JIS names
  uint32_t checked_font_id = kMenuFontDefault;
  int32_t font_enum_count = 0;  // every family reported, listed or not
  int32_t full_screen = 0;
  bool menu_hidden = false;  // full screen: while the menu bar is removed
  bool cd_fade_off = false;  // "cdfadeoff" in config.txt
  bool config_read = false;
  ControlRequests requests;
  // Ctrl or the pad's RB held: the skip mode stays on until released.
  bool skip_held = false;
  // Auto-forward (A): each click wait ends by itself after a pause; the
  // player's own setting, kept in the settings store.
  bool auto_forward = false;
  uint32_t auto_forward_since_ms = 0;  // when it was last turned on
  // The title the game gave the window, put back after a notice.
  std::string title;
  bool notice_shown = false;
  // The top-level entries of the menu bar, by position, each with the
  // identifiers of its items (the entry's own for a command); killmenu
  // removes them as it removes the bar's.
  std::vector<std::vector<uint32_t>> menu_bar_ids;
  // The private temporary directory made at start-up (ends in temp/Velq/);
  // empty when there is none. Removed, when empty, at the end of the run.
  std::string temp_dir;
};

}  // namespace velq
