// The main menu's commands and the quit confirmation.
#include "core/engine.h"
#include "core/fatal.h"
#include "shell/main_menu.h"
#include "shell/window.h"

namespace velq {
namespace {

void SelectFont(Engine& e, uint32_t id, const std::string& face) {
  e.text.selected_face = face;
  e.platform.SetMenuChecked(e.shell.checked_font_id, false);
  e.platform.SetMenuChecked(id, true);
  e.shell.checked_font_id = id;
}

void ShowVersion(Engine& e) {
  e.platform.MessageBoxOk(Sjis("バージョン情報"), e.core.version_line1 + "\n" + e.core.version_line2);
}

void SetTextSpeed(Engine& e, uint32_t id) {
  for (uint32_t other : {kMenuSpeedSlow, kMenuSpeedNormal, kMenuSpeedFast})
    e.platform.SetMenuChecked(other, other == id);
  e.shell.text_speed_setting = static_cast<int32_t>(id - kMenuSpeedSlow);
}

// The installed fonts: an identifier names a slot of the font table. A slot
// that lists no font (beyond the table, or a family that was left out) is
// ignored rather than read.
void InstalledFontCommand(Engine& e, uint32_t id) {
  if (id >= static_cast<uint32_t>(kMaxFonts) || e.shell.font_table[id].empty()) return;
  SelectFont(e, id, e.shell.font_table[id]);
}

}  // namespace

void MenuCommand(Engine& e, uint32_t id) {
  ShellState& s = e.shell;
  switch (id) {
    case kMenuQuit:
      e.platform.PostMessage(Message{MessageKind::kClose, 0, 0, 0});
      break;
    case kMenuFullScreen:
      EnterFullScreen(e);
      break;
    case kMenuWindow:
      LeaveFullScreen(e);
      break;
    case kMenuFontDefault:
      SelectFont(e, kMenuFontDefault, e.text.default_face);
      break;
    case kMenuVersion:
      ShowVersion(e);
      break;
    case kMenuSkipToChoice:
      s.skip_to_choice = true;
      break;
    case kMenuPageMode:
      if (e.text.autoclick_on) break;
      CheckMenuPair(e, kMenuPageMode, kMenuDisplayDefault);
      s.page_mode = 1;
      break;
    case kMenuDisplayDefault:
      CheckMenuPair(e, kMenuDisplayDefault, kMenuPageMode);
      s.page_mode = 0;
      break;
    case kMenuSpeedSlow:
    case kMenuSpeedNormal:
    case kMenuSpeedFast:
      SetTextSpeed(e, id);
      break;
    case kMenuWaveOn:
    case kMenuWaveOff:
      CheckMenuPair(e, id, id == kMenuWaveOn ? kMenuWaveOff : kMenuWaveOn);
      s.wave_enabled = id == kMenuWaveOn ? 1 : 0;
      break;
    default:
      InstalledFontCommand(e, id);
      break;
  }
}

void ConfirmQuit(Engine& e) {
  // The timer stays quiet while the box is open.
  e.platform.StopTimer(kMainTimerId);
  if (e.platform.MessageBoxYesNo(Sjis("終了確認"), Sjis("終了しますか？"))) {
    e.shell.skip_to_choice = false;
    e.text.autoclick_on = false;
    e.text.autoclick_ms = 0;
    DestroyMainWindow(e, ExitReason::kClose);
  }
  e.platform.StartTimer(kMainTimerId, kMainTimerPeriodMs);
}

}  // namespace velq
