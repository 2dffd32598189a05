// Operations on the window picture (the 640x480 picture the platform shows).
// Rectangles are clipped to the window; nothing is shown until Present.
#pragma once

#include "graphics/surface.h"
#include "platform/platform.h"

namespace velq {

struct Engine;

// Copies w x h pixels at (sx, sy) of a 24-bit Surface to (dx, dy) of the
// window picture, without presenting.
void CopyToWindow(Engine& e, const Surface& src, int sx, int sy, int w, int h, int dx, int dy);
// Fills [left, right) x [top, bottom) of the window picture.
void FillWindow(Engine& e, const PixelRect& rect, uint8_t red, uint8_t green, uint8_t blue);
// Moves the whole window picture by (dx, dy); what scrolls in keeps its old
// pixels until the caller draws over it.
void ScrollWindow(Engine& e, int dx, int dy);
// Shows an area of the window picture (clipped).
void PresentWindow(Engine& e, const PixelRect& area);

}  // namespace velq
