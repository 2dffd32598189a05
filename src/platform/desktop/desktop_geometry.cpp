// The window's start size and place, and what is remembered of them in the
// settings store for the next run.
//
// [Software\Velquorin] in the store (registry.ini):
//   Scale=N              the start factor, as --scale N (1 to 8)
//   WindowSize=WxH       the picture area the window had last (logical pixels)
//   WindowPosition=X,Y   where the window was last
// --scale wins over Scale, which wins over WindowSize; without any of them
// the default factor applies. A remembered size or place that no monitor
// can show is ignored.
#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "platform/desktop/desktop_window.h"
#include "platform/diagnostics.h"
#include "platform/encoding.h"
#include "platform/settings.h"

namespace velq {
namespace {

constexpr const char* kSettingsKey = "Software\\Velquorin";
// Room for a window manager's title bar and frame, which the work area of a
// monitor still has to hold when the default factor is chosen.
constexpr int kFrameAllowancePx = 40;

ScreenRect ToScreenRect(const GdkRectangle& r) {
  return ScreenRect{r.x, r.y, r.width, r.height};
}

std::vector<ScreenRect> MonitorAreas(GdkDisplay* display, bool work_area) {
  std::vector<ScreenRect> areas;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle r{0, 0, 0, 0};
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (work_area) {
      gdk_monitor_get_workarea(monitor, &r);
    } else {
      gdk_monitor_get_geometry(monitor, &r);
    }
    areas.push_back(ToScreenRect(r));
  }
  return areas;
}

std::string Setting(const char* name) {
  return Utf8FromSjis(ReadRegistryString(kSettingsKey, name));
}

// A setting that is there but unusable is named once, so that a typing
// mistake in the file does not go unnoticed.
void WarnIgnored(const char* name, const std::string& text) {
  Diagnostic("ignoring the setting " + std::string(name) + "=" + text);
}

// The logical size of a picture area `scale` device pixels per picture pixel.
WindowSize AreaForScale(int scale, int device_scale) {
  return WindowSize{(kScreenWidth * scale + device_scale - 1) / device_scale,
                    (kScreenHeight * scale + device_scale - 1) / device_scale};
}

}  // namespace

void DesktopWindow::PlaceAtStart() {
  GdkDisplay* display = gtk_widget_get_display(window_);
  const int device_scale = std::max(1, gtk_widget_get_scale_factor(window_));
  const int menu_px = menu_bar_.Visible() ? menu_bar_.Height() : 0;
  const std::vector<ScreenRect> monitors = MonitorAreas(display, false);
  const WindowSize minimum = AreaForScale(1, device_scale);
  int scale = start_scale_;
  const std::string scale_text = Setting("Scale");
  if (!scale && !scale_text.empty()) {
    scale = ParseWindowScale(scale_text).value_or(0);
    if (!scale) WarnIgnored("Scale", scale_text);
  }
  std::optional<WindowSize> size = scale ? std::nullopt : ParseWindowSize(Setting("WindowSize"));
  if (size && !SizeFitsMonitors(*size, minimum, menu_px, monitors)) size.reset();
  if (!scale && !size) {
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    if (!primary) primary = gdk_display_get_monitor(display, 0);
    GdkRectangle work{0, 0, kScreenWidth, kScreenHeight};
    if (primary) gdk_monitor_get_workarea(primary, &work);
    scale = DefaultWindowScale(ToScreenRect(work), device_scale, menu_px + kFrameAllowancePx);
  }
  windowed_size_ = size ? *size : AreaForScale(scale, device_scale);
  gtk_window_resize(GTK_WINDOW(window_), windowed_size_.width, windowed_size_.height + menu_px);
  auto position = ParseWindowPosition(Setting("WindowPosition"));
  if (position && PositionOnMonitors(*position, windowed_size_.width, monitors)) {
    windowed_position_ = position;
    gtk_window_move(GTK_WINDOW(window_), position->x, position->y);
  }
}

void DesktopWindow::OnAreaResized(int width, int height) {
  if (!shown_) return;
  if (full_screen_) {
    full_area_ = WindowSize{width, height};
    return;
  }
  if (settling_ && width == full_area_.width && height == full_area_.height) return;
  settling_ = false;
  windowed_size_ = WindowSize{width, height};
}

void DesktopWindow::OnWindowMoved() {
  if (!shown_ || full_screen_ || settling_) return;
  WindowPosition position;
  gtk_window_get_position(GTK_WINDOW(window_), &position.x, &position.y);
  windowed_position_ = position;
}

void DesktopWindow::RememberGeometry() {
  if (!shown_ || windowed_size_.width <= 0 || windowed_size_.height <= 0) return;
  const std::string size = FormatWindowSize(windowed_size_);
  const std::string position = windowed_position_ ? FormatWindowPosition(*windowed_position_) : std::string();
  std::vector<RegistryValue> values{{"WindowSize", size}};
  if (windowed_position_) values.push_back({"WindowPosition", position});
  if (!WriteRegistryStrings(kSettingsKey, values))
    Diagnostic("could not keep the window's size and place in the settings");
}

}  // namespace velq
