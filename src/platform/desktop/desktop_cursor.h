// The mouse cursor over the picture: the system's arrow, or the game's own
// cursor images, an animated one stepped on a GLib timeout (the waits see
// GLib's timeouts, so it moves on while the game waits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/desktop/desktop_loop.h"
#include "platform/platform.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkCursor GdkCursor;

namespace velq {

class DesktopCursor {
 public:
  // The arrow on `window`, and the game's cursors over `area`.
  DesktopCursor(GtkWidget* window, GtkWidget* area, DesktopLoop& loop);
  ~DesktopCursor() { Clear(); }
  DesktopCursor(const DesktopCursor&) = delete;
  DesktopCursor& operator=(const DesktopCursor&) = delete;

  // The game's cursor; none or an empty one: the window's own arrow.
  void Set(const CursorImages* images);
  // Lets go of the cursors and the timeout.
  void Clear();

 private:
  struct Step {
    size_t frame = 0;
    uint32_t ms = 0;
  };
  // One GdkCursor a frame, shown step by step.
  void ShowStep();
  static int OnTimer(void* data);

  GtkWidget* area_;
  DesktopLoop& loop_;
  std::vector<GdkCursor*> frames_;
  std::vector<Step> steps_;
  size_t step_ = 0;
  unsigned timer_ = 0;  // GLib source id, 0: none
};

}  // namespace velq
