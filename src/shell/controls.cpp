/*
 * Turns the player's control messages into effects in two ways. OnControl raises a flag in the
 * shell's requests for a later wait to take, or acts at once for full screen, screenshot, quit,
 * help and automatic forwarding. OnHold and KeepHeldSkip share skip_held, which tells a skip mode
 * the key started from one the menu started. ShowNotice and EndNotice share notice_shown and one
 * timer to borrow the title bar and give it back.
 */
#include "shell/controls.h"

#include <string>

#include "core/engine.h"
#include "platform/diagnostics.h"
#include "platform/screenshots.h"
#include "shell/main_menu.h"
#include "shell/window.h"
#include "text/auto_forward.h"

namespace velq {
namespace {

constexpr std::string_view kHelpText =
    "Enter・Space・左クリック：進む\n"
    "Esc・右クリック：右クリックメニュー／取り消し\n"
    "↑↓←→：選択肢・メニュー・ボタンの選択（Enterで決定）\n"
    "PageUp・ホイール上：バックログを開く／前のページ\n"
    "PageDown・ホイール下：次のページ（最新の先で閉じる）／進む\n"
    "Ctrl（押している間）：選択肢まで進む\n"
    "A：自動送り オン／オフ\n"
    "H・中クリック：テキストウィンドウを隠す\n"
    "F11・Alt+Enter：フルスクリーン／ウィンドウ\n"
    "F12：スクリーンショット（ピクチャ/Velquorin）\n"
    "Ctrl+Q：終了\n"
    "F1：この一覧\n"
    "ゲームパッド：A 決定、B 取り消し、十字キー・左スティック 選択、Y・LB バックログ、"
    "RB（押している間）選択肢まで進む、Start メニュー、Back フルスクリーン";

// F11, Alt+Enter, the pad's Back: the menu's own two commands, while the
// bar still offers them.
void ToggleFullScreen(Engine& e) {
  // A nonzero full_screen picks the command that leaves it. Once the script has removed that popup
  // from the bar, the key does nothing.
  const uint32_t id = e.shell.full_screen ? kMenuWindow : kMenuFullScreen;
  if (MenuOffers(e, id)) MenuCommand(e, id);
}

// F12: the picture as the window shows it, said in the title bar and the
// transcript.
void TakeScreenshot(Engine& e) {
  std::string error;
  const std::optional<std::string> path = SaveScreenshot(e.platform.Picture(), &error);
  if (!path) {
    Diagnostic("cannot write the screenshot: " + error);
    e.platform.Trace("screenshot", Sjis("failed: " + error));
    ShowNotice(e, Sjis("スクリーンショットを保存できませんでした"));
    return;
  }
  e.platform.Trace("screenshot", Sjis(*path));
  ShowNotice(e, Sjis("スクリーンショットを保存しました"));
}

}  // namespace

std::string_view ControlsHelpText() {
  return kHelpText;
}

void OnControl(Engine& e, const Message& m) {
  ControlRequests& r = e.shell.requests;
  switch (static_cast<Control>(m.param)) {
    case Control::kPageUp:
    case Control::kWheelUp:
      r.lookback_back = true;
      break;
    case Control::kPageDown:
      r.lookback_forward = true;
      break;
    case Control::kWheelDown:
      r.lookback_forward = true;
      // The wheel raises two requests where PageDown raises one, so a turn can also count as a
      // click to go on; each has its own taker.
      r.wheel_click = true;
      break;
    case Control::kMiddleClick:
    case Control::kHideWindow:
      r.hide_window = true;
      break;
    case Control::kAutoForward:
      ToggleAutoForward(e);
      break;
    case Control::kFullScreen:
      ToggleFullScreen(e);
      break;
    case Control::kScreenshot:
      TakeScreenshot(e);
      break;
    case Control::kQuit:
      ConfirmQuit(e);
      break;
    case Control::kHelp:
      e.platform.MessageBoxOk(Sjis("操作方法"), Sjis(kHelpText));
      break;
    case Control::kEscape:
    case Control::kUp:
    case Control::kDown:
    case Control::kLeft:
    case Control::kRight:
      // The window procedure's own (the right click, the highlight).
      break;
  }
}

void OnHold(Engine& e, const Message& m) {
  ShellState& s = e.shell;
  if (static_cast<HeldControl>(m.param) != HeldControl::kSkip) return;
  if (m.x != 0) {
    // A refused press leaves skip_held false, so the release that follows changes nothing either.
    if (!MenuOffers(e, kMenuSkipToChoice)) return;
    s.skip_held = true;
    s.skip_to_choice = true;
  } else if (s.skip_held) {
    // Only a skip this key began ends here: a release with skip_held false leaves a skip mode
    // chosen from the menu running.
    s.skip_held = false;
    s.skip_to_choice = false;
  }
}

void KeepHeldSkip(Engine& e) {
  if (e.shell.skip_held) e.shell.skip_to_choice = true;
}

void ShowNotice(Engine& e, std::string_view sjis_text) {
  ShellState& s = e.shell;
  // Built from s.title, which stays unchanged, so a second notice replaces the first instead of
  // being added to it. With no title the notice stands alone, without the dash.
  e.platform.SetTitle(s.title.empty() ? std::string(sjis_text) : s.title + " - " + std::string(sjis_text));
  s.notice_shown = true;
  e.platform.StartTimer(kNoticeTimerId, kNoticeMs);
}

void EndNotice(Engine& e) {
  ShellState& s = e.shell;
  e.platform.StopTimer(kNoticeTimerId);
  // With no notice up, the window's title is left untouched.
  if (!s.notice_shown) return;
  s.notice_shown = false;
  e.platform.SetTitle(s.title);
}

}  // namespace velq
