// The player's input in the main window: the close box, the pointer over
// the drawing area and the keys, translated into the engine's `Message`
// values on the loop's queue. Only translation: what an input means is the
// engine's business. Where the pointer is in the picture comes from a
// PictureMap, so new kinds of input need nothing of the presenter.
#pragma once

#include <cstdint>

#include "platform/desktop/desktop_loop.h"
#include "platform/desktop/picture_map.h"

typedef struct _GtkWidget GtkWidget;
typedef union _GdkEvent GdkEvent;

namespace velq {

class DesktopInput {
 public:
  // Listens to `window` (the close box, keys) and `area` (the pointer);
  // call before the area is realized, so that it gets the pointer events.
  DesktopInput(GtkWidget* window, GtkWidget* area, const PictureMap& map, DesktopLoop& loop);
  DesktopInput(const DesktopInput&) = delete;
  DesktopInput& operator=(const DesktopInput&) = delete;

  // The pointer's picture pixel now; false off the picture or while the
  // window is not shown.
  bool PointerPosition(int* x, int* y);

  // --- called from the toolkit's signals -------------------------------------
  bool OnPointerEvent(const GdkEvent* event);
  bool OnKeyPress(const GdkEvent* event);
  void OnCloseBox();

 private:
  void PushPointer(MessageKind kind, int x, int y);
  // One kChar message, or one a byte for a character beyond ASCII.
  void PushChar(uint32_t unicode);

  GtkWidget* window_;
  GtkWidget* area_;
  const PictureMap& map_;
  DesktopLoop& loop_;
};

}  // namespace velq
