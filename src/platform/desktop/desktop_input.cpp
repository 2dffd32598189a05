// The main window's input: close box, pointer and keys to messages.
#include "platform/desktop/desktop_input.h"

#include <gtk/gtk.h>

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

}  // namespace

DesktopInput::DesktopInput(GtkWidget* window, GtkWidget* area, const PictureMap& map, DesktopLoop& loop)
    : window_(window), area_(area), map_(map), loop_(loop) {
  gtk_widget_add_events(
      area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteSignal), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeySignal), this);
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
      return TRUE;
    }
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

bool DesktopInput::OnKeyPress(const GdkEvent* event) {
  const GdkEventKey& key = event->key;
  // F5: the author's reload of the script in place.
  if (key.keyval == GDK_KEY_F5) {
    loop_.Push({MessageKind::kControl, 0, 0, static_cast<uint32_t>(Control::kReload)});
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
