// Frame pacing on the window's frame clock: a picture presented goes out
// with the next refresh of the display, and the engine waits for that
// refresh before it presents the next one.
#pragma once

#include <cstdint>

#include "platform/desktop/desktop_loop.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkFrameClock GdkFrameClock;

namespace velq {

class FrameClock {
 public:
  // Follows the frame clock of `area`'s window.
  FrameClock(GtkWidget* area, DesktopLoop& loop) : area_(area), loop_(loop) {}
  ~FrameClock() { Stop(); }
  FrameClock(const FrameClock&) = delete;
  FrameClock& operator=(const FrameClock&) = delete;

  // A picture was presented now.
  void Presented();
  // Keeps a tick callback on the frame clock while frames are asked for;
  // it counts the refreshes and goes by itself once none is asked for.
  void Watch();
  // A picture presented now goes out with the next refresh without taking
  // the place of one still waiting for it: the frame clock has ticked since
  // the last Present (or, with no tick coming, as while the window is
  // hidden, a fallback frame time has passed).
  bool Ready() const;
  // When the fallback frame time passes (monotonic).
  int64_t FallbackUs() const;
  // Takes the tick callback off, while the area is still there.
  void Stop();

 private:
  static int OnTick(GtkWidget* widget, GdkFrameClock* clock, void* data);

  GtkWidget* area_;
  DesktopLoop& loop_;
  unsigned tick_id_ = 0;       // tick callback of the frame clock, 0: none
  bool asked_ = false;         // Watch was called since the last tick
  uint64_t ticks_ = 0;         // refreshes counted by the tick callback
  uint64_t present_tick_ = 0;  // ticks_ at the last Present
  int64_t present_us_ = 0;     // monotonic time of the last Present
};

}  // namespace velq
