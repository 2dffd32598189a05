// The custom mouse cursor over the picture, from our own cursor images.
#include <gtk/gtk.h>

#include "platform/desktop/desktop_platform.h"

namespace velq {
namespace {

// GdkPixbuf wants straight RGBA bytes; ours are 0xAARRGGBB words.
GdkCursor* NewCursor(GdkDisplay* display, const CursorFrame& frame) {
  const size_t count = static_cast<size_t>(frame.width) * frame.height;
  auto* rgba = static_cast<guchar*>(g_malloc(count * 4));
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = frame.argb[i];
    rgba[i * 4] = static_cast<guchar>(c >> 16);
    rgba[i * 4 + 1] = static_cast<guchar>(c >> 8);
    rgba[i * 4 + 2] = static_cast<guchar>(c);
    rgba[i * 4 + 3] = static_cast<guchar>(c >> 24);
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
      rgba, GDK_COLORSPACE_RGB, TRUE, 8, frame.width, frame.height, frame.width * 4,
      [](guchar* pixels, gpointer) { g_free(pixels); }, nullptr);
  GdkCursor* cursor = gdk_cursor_new_from_pixbuf(display, pixbuf, frame.hot_x, frame.hot_y);
  g_object_unref(pixbuf);
  return cursor;
}

}  // namespace

void DesktopPlatform::ClearCursor() {
  if (cursor_timer_) g_source_remove(cursor_timer_);
  cursor_timer_ = 0;
  for (GdkCursor* c : cursor_frames_)
    if (c) g_object_unref(c);
  cursor_frames_.clear();
  cursor_steps_.clear();
  cursor_step_ = 0;
}

void DesktopPlatform::SetCursor(std::string_view, const CursorImages* images) {
  Touch();
  ClearCursor();
  if (!gtk_widget_get_realized(area_)) gtk_widget_realize(area_);
  GdkWindow* window = gtk_widget_get_window(area_);
  if (!window) return;
  if (!images || images->frames.empty() || images->steps.empty()) {
    gdk_window_set_cursor(window, nullptr);  // the window's own arrow shows through
    return;
  }
  GdkDisplay* display = gdk_window_get_display(window);
  for (const CursorFrame& frame : images->frames) cursor_frames_.push_back(NewCursor(display, frame));
  for (const CursorImages::Step& step : images->steps) cursor_steps_.push_back({step.frame, step.ms});
  ShowCursorStep();
}

// Shows the current step and arms the timeout for the next one. The wait
// loops see GLib's timeouts, so the cursor moves on while the game waits.
void DesktopPlatform::ShowCursorStep() {
  GdkWindow* window = gtk_widget_get_window(area_);
  if (!window || cursor_steps_.empty()) return;
  const CursorStep& step = cursor_steps_[cursor_step_];
  gdk_window_set_cursor(window, cursor_frames_[step.frame]);
  cursor_timer_ = 0;
  if (cursor_steps_.size() > 1) cursor_timer_ = g_timeout_add(step.ms, &DesktopPlatform::OnCursorTimer, this);
}

int DesktopPlatform::OnCursorTimer(void* data) {
  auto* self = static_cast<DesktopPlatform*>(data);
  self->cursor_step_ = (self->cursor_step_ + 1) % self->cursor_steps_.size();
  self->ShowCursorStep();  // arms a fresh timeout for this step's own time
  return G_SOURCE_REMOVE;
}

}  // namespace velq
