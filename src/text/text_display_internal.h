// Inside the text subsystem: the text display without its transcript line,
// for commands that draw something other than a script text line.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/pixel_rect.h"

namespace velq {

struct Engine;

void DrawTextLine(Engine& e, std::string_view line);

// A DisplaySurface area put aside under something drawn over it (a wait
// cursor, the lookback's arrows), clipped to the screen.
struct SavedArea {
  PixelRect area;               // on the display, possibly empty
  std::vector<uint8_t> pixels;  // rows top-down, 3 bytes a pixel
};
class Surface;
SavedArea SaveArea(Surface& display, const PixelRect& area);
void RestoreArea(Engine& e, const SavedArea& s);
// Shows the area in the window.
void PresentArea(Engine& e, const SavedArea& a);

}  // namespace velq
