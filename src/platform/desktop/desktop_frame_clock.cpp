// The frame clock's ticks, counted while frames are asked for.
#include "platform/desktop/desktop_frame_clock.h"

#include <gtk/gtk.h>

namespace velq {
namespace {

// Where the frame clock does not tick (the window not shown yet, or
// hidden), frames still go out at this pace rather than as fast as they
// can be computed.
constexpr int64_t kFrameFallbackUs = 40'000;

}  // namespace

void FrameClock::Presented() {
  present_tick_ = ticks_;
  present_us_ = g_get_monotonic_time();
}

bool FrameClock::Ready() const {
  return ticks_ != present_tick_ || g_get_monotonic_time() >= FallbackUs();
}

int64_t FrameClock::FallbackUs() const {
  return present_us_ + kFrameFallbackUs;
}

int FrameClock::OnTick(GtkWidget*, GdkFrameClock*, void* data) {
  auto* self = static_cast<FrameClock*>(data);
  ++self->ticks_;
  if (self->asked_) {
    self->asked_ = false;
    return G_SOURCE_CONTINUE;
  }
  // No transition asked for a frame since the last refresh: let the frame
  // clock rest (it ticks only while some callback wants it to).
  self->tick_id_ = 0;
  return G_SOURCE_REMOVE;
}

void FrameClock::Watch() {
  asked_ = true;
  if (tick_id_) return;
  loop_.Touch();
  tick_id_ = gtk_widget_add_tick_callback(area_, OnTick, this, nullptr);
}

void FrameClock::Stop() {
  if (tick_id_) gtk_widget_remove_tick_callback(area_, tick_id_);
  tick_id_ = 0;
}

}  // namespace velq
