// The main window: building it, its title, and full screen.
#include "platform/desktop/desktop_window.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>

#include "platform/desktop/app_icon.h"
#include "platform/encoding.h"
#include "platform/platform.h"

namespace velq {
namespace {

// Builds the window as a vertical box, with the menu bar above an overlay that holds the drawing
// area, and moves the bar from box to overlay and back as full screen starts and ends. GTK's
// signals come in through small functions that turn the pointer given at connect time back into
// the object. Close clears the widget pointers, so SetTitle, Show and SetFullScreen belong before
// it.
DesktopWindow* Owner(gpointer data) {
  return static_cast<DesktopWindow*>(data);
}

void OnAreaAllocateSignal(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  Owner(data)->OnAreaResized(allocation->width, allocation->height);
}

gboolean OnConfigureSignal(GtkWidget*, GdkEvent*, gpointer data) {
  Owner(data)->OnWindowMoved();
  return FALSE;  // the toolkit lays the window out as usual
}

// True when a window manager will act on a full-screen request. Without
// one (a bare X server) the window is placed over the monitor by hand.
bool WindowManagerDoesFullScreen(GtkWidget* window) {
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gtk_widget_get_screen(window);
  // A build with X11 support can still run on another GDK backend, so the screen is checked at run
  // time. Other backends fall through to true and get the plain full-screen request.
  if (GDK_IS_X11_SCREEN(screen)) {
    return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
  }
#endif
  (void)window;
  return true;
}

}  // namespace

DesktopWindow::DesktopWindow(DesktopMenuBar& menu_bar, DesktopLoop& loop, int start_scale)
    : menu_bar_(menu_bar), loop_(loop), start_scale_(start_scale) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), "");
  // Any size: the picture is scaled to fit it.
  gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);
  if (GdkPixbuf* icon = LoadAppIcon()) {
    gtk_window_set_icon(GTK_WINDOW(window_), icon);
    // The window holds its own reference to the icon, so the one from loading is dropped.
    g_object_unref(icon);
  }
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  overlay_ = gtk_overlay_new();
  area_ = gtk_drawing_area_new();
  // No smaller than the picture's own pixels, one to one on the screen.
  const int device_scale = std::max(1, gtk_widget_get_scale_factor(window_));
  // The division rounds up so that the area never falls short of the picture: 640 pixels at scale
  // 3 give 642 / 3 = 214 logical pixels, where 213 would cover only 639.
  gtk_widget_set_size_request(area_, (kScreenWidth + device_scale - 1) / device_scale,
                              (kScreenHeight + device_scale - 1) / device_scale);
  gtk_widget_set_hexpand(area_, TRUE);
  gtk_widget_set_vexpand(area_, TRUE);
  gtk_container_add(GTK_CONTAINER(overlay_), area_);
  gtk_box_pack_start(GTK_BOX(box_), menu_bar_.Widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box_), overlay_, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box_);

  g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigureSignal), this);
  g_signal_connect(area_, "size-allocate", G_CALLBACK(OnAreaAllocateSignal), this);
  // Shows only the box and its contents; the window itself stays hidden until Show presents it.
  gtk_widget_show_all(box_);
}

void DesktopWindow::Close() {
  RememberGeometry();
  // Destroying the window destroys its children too, so all four pointers are cleared together.
  if (window_) gtk_widget_destroy(window_);
  window_ = box_ = overlay_ = area_ = nullptr;
  // Let the toolkit finish the destruction before the picture's surface
  // goes; a bound, in case some source stays ready.
  for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

void DesktopWindow::SetTitle(std::string_view title) {
  loop_.Touch();
  gtk_window_set_title(GTK_WINDOW(window_), Utf8FromSjis(title).c_str());
}

void DesktopWindow::Show() {
  loop_.Touch();
  menu_bar_.ShowAsSet();
  if (!shown_) PlaceAtStart();
  shown_ = true;
  gtk_window_present(GTK_WINDOW(window_));
}

void DesktopWindow::SetFullScreen(bool on) {
  // Entering twice would take the menu bar out of a box that no longer holds it.
  if (on == full_screen_) return;
  if (on) {
    EnterFullScreen();
  } else {
    LeaveFullScreen();
  }
  gtk_widget_queue_draw(area_);
}

void DesktopWindow::EnterFullScreen() {
  GtkWindow* window = GTK_WINDOW(window_);
  GtkWidget* bar = menu_bar_.Widget();
  // Removing the bar drops its container's reference, which may be the last one; this extra one
  // keeps the widget alive until the overlay has it.
  g_object_ref(bar);
  gtk_container_remove(GTK_CONTAINER(box_), bar);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), bar);
  // With the default fill alignment the overlay would stretch the bar over the whole picture.
  gtk_widget_set_valign(bar, GTK_ALIGN_START);
  g_object_unref(bar);
  // Set before the window changes, so that sizes reported from here on do not pass for the
  // windowed size.
  full_screen_ = true;
  emulated_full_screen_ = !WindowManagerDoesFullScreen(window_);
  if (!emulated_full_screen_) {
    gtk_window_fullscreen(window);
    return;
  }
  GdkRectangle monitor{0, 0, 0, 0};
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  GdkMonitor* m =
      gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window) : gdk_display_get_primary_monitor(display);
  // A display need not have a primary monitor, so the first one stands in.
  if (!m) m = gdk_display_get_monitor(display, 0);
  if (m) gdk_monitor_get_geometry(m, &monitor);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_move(window, monitor.x, monitor.y);
  // If no monitor was found, the zero rectangle makes this a picture-sized window at 0,0.
  gtk_window_resize(window, std::max(monitor.width, kScreenWidth), std::max(monitor.height, kScreenHeight));
}

void DesktopWindow::LeaveFullScreen() {
  GtkWindow* window = GTK_WINDOW(window_);
  if (emulated_full_screen_) {
    gtk_window_set_keep_above(window, FALSE);
    gtk_window_set_decorated(window, TRUE);
  } else {
    gtk_window_unfullscreen(window);
  }
  GtkWidget* bar = menu_bar_.Widget();
  g_object_ref(bar);
  gtk_container_remove(GTK_CONTAINER(overlay_), bar);
  gtk_box_pack_start(GTK_BOX(box_), bar, FALSE, FALSE, 0);
  // Packing appends the bar below the overlay; index 0 puts it back on top.
  gtk_box_reorder_child(GTK_BOX(box_), bar, 0);
  gtk_widget_set_valign(bar, GTK_ALIGN_FILL);
  g_object_unref(bar);
  menu_bar_.ShowAsSet();
  full_screen_ = false;
  emulated_full_screen_ = false;
  // The resize that follows adds the bar's height, because windowed_size_ covers the picture area
  // alone: 640x480 under a bar 25 high asks for 640x505.
  settling_ = true;
  // Back to the size and place the window had.
  gtk_window_resize(window, windowed_size_.width, windowed_size_.height + menu_bar_.Height());
  if (windowed_position_) gtk_window_move(window, windowed_position_->x, windowed_position_->y);
}

}  // namespace velq
