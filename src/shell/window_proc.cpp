// The main window procedure: turns mouse, keyboard and menu messages into
// the input flags the waiting commands read, and runs the menu. The player's
// controls beyond the mouse go on to shell/controls.cpp.
#include "core/engine.h"
#include "shell/controls.h"
#include "shell/main_menu.h"
#include "shell/shell.h"
#include "shell/window.h"
#include "sound/sound.h"

namespace velq {
namespace {

void RecordPosition(ShellState& s, const Message& m) {
  s.mouse_x = s.click_x = m.x;
  s.mouse_y = s.click_y = m.y;
}

void OnLeftButtonUp(ShellState& s, const Message& m) {
  s.left_click = true;
  // A skip key still held goes on skipping: the click is an ordinary one.
  if (s.skip_to_choice && !s.skip_held) {
    s.skip_to_choice = false;
    return;
  }
  RecordPosition(s, m);
}

void OnRightButtonUp(ShellState& s, const Message& m) {
  if (s.skip_to_choice) {
    s.skip_to_choice = false;
    return;
  }
  s.right_click = true;
  RecordPosition(s, m);
}

// Escape (and the pad's B and Start) is the right click, released where the
// pointer is: the waits and the menus that look at the last message see one.
void OnEscape(ShellState& s) {
  s.last_message = MessageKind::kRButtonUp;
  OnRightButtonUp(s, Message{MessageKind::kRButtonUp, s.mouse_x, s.mouse_y, 0});
}

bool IsArrow(uint32_t control) {
  for (Control arrow : {Control::kUp, Control::kDown, Control::kLeft, Control::kRight})
    if (control == static_cast<uint32_t>(arrow)) return true;
  return false;
}

// An arrow is kept for whichever list or button wait takes it.
void OnArrow(ShellState& s, uint32_t control) {
  s.arrow = static_cast<Control>(control);
}

// In full screen the menu bar appears while the pointer is in the top rows.
void OnMouseMove(Engine& e, const Message& m) {
  ShellState& s = e.shell;
  s.mouse_x = m.x;
  s.mouse_y = m.y;
  if (!s.full_screen) return;
  if (m.y < kMenuRevealRows && s.menu_hidden) {
    e.platform.SetMenuVisible(true);
    s.menu_hidden = false;
    InvalidateWindow(e);
  } else if (m.y >= kMenuRevealRows && !s.menu_hidden) {
    e.platform.SetMenuVisible(false);
    s.menu_hidden = true;
    InvalidateWindow(e);
  }
}

}  // namespace

bool PumpOneMessage(Engine& e) {
  Message m;
  if (!e.platform.TakeMessage(&m)) return false;
  WindowProc(e, m);
  return true;
}

void WindowProc(Engine& e, const Message& m) {
  ShellState& s = e.shell;
  s.last_message = m.kind;
  s.has_last_message = true;
  switch (m.kind) {
    case MessageKind::kPaint:
      if (!e.sound.movie_playing) PaintWindow(e);
      break;
    case MessageKind::kClose:
      ConfirmQuit(e);
      break;
    case MessageKind::kChar:
      if (m.param == ' ' || m.param == '\r') s.left_click = true;
      break;
    case MessageKind::kLButtonDown:
    case MessageKind::kRButtonDown:
      RecordPosition(s, m);
      break;
    case MessageKind::kLButtonUp:
      OnLeftButtonUp(s, m);
      break;
    case MessageKind::kRButtonUp:
      OnRightButtonUp(s, m);
      break;
    case MessageKind::kMouseMove:
      OnMouseMove(e, m);
      break;
    case MessageKind::kTimer:
      // Ten ticks a second for the whole run: only looping sound has
      // anything to check.
      if (m.param == kMainTimerId) PollLoopingSound(e);
      if (m.param == kNoticeTimerId) EndNotice(e);
      break;
    case MessageKind::kCdNotify:
      if (m.param == 1) CdPlayFinished(e);
      break;
    case MessageKind::kCommand:
      MenuCommand(e, m.param);
      break;
    case MessageKind::kControl:
      if (static_cast<Control>(m.param) == Control::kEscape)
        OnEscape(s);
      else if (IsArrow(m.param))
        OnArrow(s, m.param);
      else
        OnControl(e, m);
      break;
    case MessageKind::kHold:
      OnHold(e, m);
      break;
  }
  KeepHeldSkip(e);
}

}  // namespace velq
