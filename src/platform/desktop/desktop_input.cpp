// The main window's input: close box, pointer, wheel and keys to messages.
#include "platform/desktop/desktop_input.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "platform/encoding.h"

namespace velq {
namespace {

DesktopInput* Owner(gpointer data) {
  return static_cast<DesktopInput*>(data);
}

gboolean OnDeleteSignal(GtkWidget*, GdkEvent*, gpointer data) {
  Owner(data)->OnCloseBox();
  return TRUE;
}

gboolean OnPointerSignal(GtkWidget*, GdkEvent* event, gpointer data) {
  return Owner(data)->OnPointerEvent(event);
}

gboolean OnKeySignal(GtkWidget*, GdkEvent* event, gpointer data) {
  return Owner(data)->OnKeyPress(event);
}

gboolean OnKeyReleaseSignal(GtkWidget*, GdkEvent* event, gpointer data) {
  return Owner(data)->OnKeyRelease(event);
}

gboolean OnFocusOutSignal(GtkWidget*, GdkEvent*, gpointer data) {
  Owner(data)->OnFocusOut();
  return FALSE;
}

gboolean OnFocusInSignal(GtkWidget*, GdkEvent*, gpointer data) {
  Owner(data)->OnFocusIn();
  return FALSE;
}

// A menu or a modal box that takes the keyboard: the keys' releases go to it.
void OnGrabSignal(GtkWidget*, gboolean was_grabbed, gpointer data) {
  Owner(data)->OnShadowed(!was_grabbed);
}

bool IsCtrlKey(unsigned keyval) {
  return keyval == GDK_KEY_Control_L || keyval == GDK_KEY_Control_R;
}

bool IsEnterKey(unsigned keyval) {
  return keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter;
}

}  // namespace

DesktopInput::DesktopInput(GtkWidget* window, GtkWidget* area, const PictureMap& map, DesktopLoop& loop)
    : window_(window), area_(area), map_(map), loop_(loop) {
  gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                   GDK_ENTER_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteSignal), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeySignal), this);
  g_signal_connect(window_, "key-release-event", G_CALLBACK(OnKeyReleaseSignal), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(OnFocusOutSignal), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(OnFocusInSignal), this);
  g_signal_connect(window_, "grab-notify", G_CALLBACK(OnGrabSignal), this);
  g_signal_connect(area_, "scroll-event", G_CALLBACK(OnPointerSignal), this);
  g_signal_connect(area_, "button-press-event", G_CALLBACK(OnPointerSignal), this);
  g_signal_connect(area_, "button-release-event", G_CALLBACK(OnPointerSignal), this);
  g_signal_connect(area_, "motion-notify-event", G_CALLBACK(OnPointerSignal), this);
  g_signal_connect(area_, "enter-notify-event", G_CALLBACK(OnPointerSignal), this);
}

// The close box only asks; the engine decides whether the window goes.
void DesktopInput::OnCloseBox() {
  loop_.Push({MessageKind::kClose, 0, 0, 0});
}

// --- pointer --------------------------------------------------------------------------

void DesktopInput::PushPointer(MessageKind kind, int x, int y) {
  loop_.Push({kind, x, y, 0});
}

bool DesktopInput::OnPointerEvent(const GdkEvent* event) {
  int x = 0, y = 0;
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE: {
      const GdkEventButton& b = event->button;
      const bool press = event->type == GDK_BUTTON_PRESS;
      // A click on the bars around the picture is no click on the game.
      if (!map_.ToPicture(b.x, b.y, &x, &y)) return TRUE;
      if (b.button == GDK_BUTTON_PRIMARY)
        PushPointer(press ? MessageKind::kLButtonDown : MessageKind::kLButtonUp, x, y);
      if (b.button == GDK_BUTTON_SECONDARY) {
        PushPointer(press ? MessageKind::kRButtonDown : MessageKind::kRButtonUp, x, y);
      }
      // The middle button is a control, and acts as a click does, on the
      // release.
      if (b.button == GDK_BUTTON_MIDDLE && !press) PushControl(Control::kMiddleClick);
      return TRUE;
    }
    case GDK_SCROLL:
      OnScroll(event);
      return TRUE;
    case GDK_MOTION_NOTIFY:
    case GDK_ENTER_NOTIFY: {
      // Moves are reported over the whole area, bars included, as over a
      // client area: a pointer in the bar above the picture is above the
      // picture's top row, and in full screen brings the menu bar back. A
      // drag that leaves the area is not followed. Coming in from the
      // floating menu bar is a move too: X reports no motion for that step.
      const bool entered = event->type == GDK_ENTER_NOTIFY;
      const double mx = entered ? event->crossing.x : event->motion.x;
      const double my = entered ? event->crossing.y : event->motion.y;
      const bool in_area = mx >= 0 && my >= 0 && mx < gtk_widget_get_allocated_width(area_) &&
                           my < gtk_widget_get_allocated_height(area_);
      if (map_.ToPicture(mx, my, &x, &y) || in_area) PushPointer(MessageKind::kMouseMove, x, y);
      return TRUE;
    }
    default:
      return FALSE;  // double and triple clicks: their single presses came already
  }
}

int WheelSteps::Add(double delta) {
  if (!(delta == delta)) return 0;  // not a number
  if ((delta < 0 && pending_ > 0) || (delta > 0 && pending_ < 0)) pending_ = 0;
  pending_ = std::clamp(pending_ + delta, -double{kMaxAtOnce}, double{kMaxAtOnce});
  const int steps = static_cast<int>(pending_);  // toward zero: what is left keeps its sign
  pending_ -= steps;
  return steps;
}

// A wheel's notch is one step; smooth deltas (touchpads, high-resolution
// wheels) add up to steps. A notch the toolkit also reports smoothly comes
// flagged as emulated and counts only once.
void DesktopInput::OnScroll(const GdkEvent* event) {
  const GdkEventScroll& s = event->scroll;
  int steps = 0;
  switch (s.direction) {
    case GDK_SCROLL_UP:
    case GDK_SCROLL_DOWN:
      if (gdk_event_get_pointer_emulated(const_cast<GdkEvent*>(event))) return;
      wheel_.Reset();
      steps = s.direction == GDK_SCROLL_UP ? -1 : 1;
      break;
    case GDK_SCROLL_SMOOTH:
      steps = wheel_.Add(s.delta_y);
      if (s.is_stop) wheel_.Reset();
      break;
    default:
      return;  // sideways
  }
  for (; steps > 0; --steps) PushControl(Control::kWheelDown);
  for (; steps < 0; ++steps) PushControl(Control::kWheelUp);
}

bool DesktopInput::PointerPosition(int* x, int* y) {
  loop_.Touch();  // the round trip may read events into Xlib's queue
  GdkWindow* window = gtk_widget_get_window(area_);
  if (!window || !gtk_widget_get_visible(window_)) return false;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  double wx = 0, wy = 0;
  gdk_window_get_device_position_double(window, gdk_seat_get_pointer(seat), &wx, &wy, nullptr);
  return map_.ToPicture(wx, wy, x, y);
}

// --- keys -----------------------------------------------------------------------------------

void DesktopInput::PushChar(uint32_t unicode) {
  if (unicode < 0x80) {
    loop_.Push({MessageKind::kChar, 0, 0, unicode});
    return;
  }
  // Beyond ASCII the engine speaks Shift-JIS: one message a byte, lead
  // byte first, the way a code-page window receives a double-byte character.
  char utf8[8] = {};
  g_unichar_to_utf8(unicode, utf8);
  const std::string sjis = Sjis(utf8);
  if (sjis == "?") return;  // no Shift-JIS form
  for (unsigned char byte : sjis) loop_.Push({MessageKind::kChar, 0, 0, byte});
}

std::optional<KeyControl> KeyControlOf(unsigned keyval, unsigned modifiers) {
  const bool ctrl = modifiers & GDK_CONTROL_MASK;
  const bool alt = modifiers & GDK_MOD1_MASK;
  if (alt && !ctrl && IsEnterKey(keyval)) return KeyControl{Control::kFullScreen, false};
  const unsigned lower = gdk_keyval_to_lower(keyval);
  if (ctrl && !alt && lower == GDK_KEY_q) return KeyControl{Control::kQuit, false};
  // Other Control and Alt combinations stay with the toolkit (menu keys).
  if (ctrl || alt) return std::nullopt;
  switch (lower) {
    case GDK_KEY_Escape:
      return KeyControl{Control::kEscape, false};
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return KeyControl{Control::kUp, true};
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return KeyControl{Control::kDown, true};
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return KeyControl{Control::kLeft, true};
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return KeyControl{Control::kRight, true};
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      return KeyControl{Control::kPageUp, true};
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      return KeyControl{Control::kPageDown, true};
    case GDK_KEY_F1:
      return KeyControl{Control::kHelp, false};
    case GDK_KEY_F5:  // the author's reload of the script in place
      return KeyControl{Control::kReload, false};
    case GDK_KEY_F11:
      return KeyControl{Control::kFullScreen, false};
    case GDK_KEY_F12:
      return KeyControl{Control::kScreenshot, false};
    case GDK_KEY_a:
      return KeyControl{Control::kAutoForward, false};
    case GDK_KEY_h:
      return KeyControl{Control::kHideWindow, false};
    default:
      return std::nullopt;
  }
}

void DesktopInput::PushSkipHold(bool pressed) {
  loop_.Push({MessageKind::kHold, pressed ? 1 : 0, 0, static_cast<uint32_t>(HeldControl::kSkip)});
}

bool DesktopInput::OnKeyRelease(const GdkEvent* event) {
  const GdkEventKey& key = event->key;
  keys_down_.erase(key.hardware_keycode);
  if (IsCtrlKey(key.keyval) && ctrl_keys_down_.erase(key.keyval) && ctrl_keys_down_.empty()) PushSkipHold(false);
  return FALSE;
}

// The releases of the keys held now go to the window that took the focus.
void DesktopInput::OnFocusOut() {
  focused_ = false;
  ++focus_losses_;
  ReleaseHeldKeys();
}

void DesktopInput::OnShadowed(bool shadowed) {
  shadowed_ = shadowed;
  if (!shadowed) return;
  ++focus_losses_;
  ReleaseHeldKeys();
}

void DesktopInput::ReleaseHeldKeys() {
  keys_down_.clear();
  if (!ctrl_keys_down_.empty()) {
    ctrl_keys_down_.clear();
    PushSkipHold(false);
  }
}

bool DesktopInput::OnKeyPress(const GdkEvent* event) {
  const GdkEventKey& key = event->key;
  focused_ = true;  // a key comes only to the window with the focus
  const bool repeated = !keys_down_.insert(key.hardware_keycode).second;
  if (IsCtrlKey(key.keyval)) {
    const bool first = ctrl_keys_down_.empty();
    if (ctrl_keys_down_.insert(key.keyval).second && first) PushSkipHold(true);
    return FALSE;  // the toolkit still sees the modifier
  }
  if (const std::optional<KeyControl> control = KeyControlOf(key.keyval, key.state)) {
    if (repeated && !control->repeats) return TRUE;
    // A and H are still the characters they were as well, as the headless
    // input's `key a` is: whatever read them before reads them still.
    const uint32_t unicode = gdk_keyval_to_unicode(key.keyval);
    if (g_unichar_isalpha(unicode) && !(key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) PushChar(unicode);
    PushControl(control->control);
    return TRUE;
  }
  switch (key.keyval) {
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      PushChar(0x20);
      return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      PushChar(0x0D);
      return TRUE;
    default:
      break;
  }
  // Control and Alt combinations stay with the toolkit (menu keys).
  if (key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
  const uint32_t unicode = gdk_keyval_to_unicode(key.keyval);
  if (unicode < 0x20 || unicode == 0x7F || !g_unichar_isprint(unicode)) return FALSE;
  PushChar(unicode);
  return TRUE;
}

}  // namespace velq
