// The custom mouse cursor over the picture, from our own cursor images.
#include "platform/desktop/desktop_cursor.h"

#include <gtk/gtk.h>

namespace velq {
namespace {

// X servers without a cursor theme show a cross on windows that set none.
void OnRealizeSignal(GtkWidget* widget, gpointer) {
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkCursor* arrow = gdk_cursor_new_from_name(gdk_window_get_display(window), "default");
  if (!arrow) arrow = gdk_cursor_new_for_display(gdk_window_get_display(window), GDK_LEFT_PTR);
  gdk_window_set_cursor(window, arrow);
  g_object_unref(arrow);
}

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

DesktopCursor::DesktopCursor(GtkWidget* window, GtkWidget* area, DesktopLoop& loop) : area_(area), loop_(loop) {
  g_signal_connect(window, "realize", G_CALLBACK(OnRealizeSignal), nullptr);
}

void DesktopCursor::Clear() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  for (GdkCursor* c : frames_)
    if (c) g_object_unref(c);
  frames_.clear();
  steps_.clear();
  step_ = 0;
}

void DesktopCursor::Set(const CursorImages* images) {
  loop_.Touch();
  Clear();
  if (!gtk_widget_get_realized(area_)) gtk_widget_realize(area_);
  GdkWindow* window = gtk_widget_get_window(area_);
  if (!window) return;
  if (!images || images->frames.empty() || images->steps.empty()) {
    gdk_window_set_cursor(window, nullptr);  // the window's own arrow shows through
    return;
  }
  GdkDisplay* display = gdk_window_get_display(window);
  for (const CursorFrame& frame : images->frames) frames_.push_back(NewCursor(display, frame));
  for (const CursorImages::Step& step : images->steps) steps_.push_back({step.frame, step.ms});
  ShowStep();
}

// Shows the current step and arms the timeout for the next one.
void DesktopCursor::ShowStep() {
  GdkWindow* window = gtk_widget_get_window(area_);
  if (!window || steps_.empty()) return;
  const Step& step = steps_[step_];
  gdk_window_set_cursor(window, frames_[step.frame]);
  timer_ = 0;
  if (steps_.size() > 1) timer_ = g_timeout_add(step.ms, &DesktopCursor::OnTimer, this);
}

int DesktopCursor::OnTimer(void* data) {
  auto* self = static_cast<DesktopCursor*>(data);
  self->step_ = (self->step_ + 1) % self->steps_.size();
  self->ShowStep();  // arms a fresh timeout for this step's own time
  return G_SOURCE_REMOVE;
}

}  // namespace velq
