// The lookback's own arrows, drawn where a game ships no arrow pictures
// (the default files missing and no lookbackbutton), so that the viewer
// always shows where the mouse pages it.
#pragma once

#include <cstdint>

namespace velq {

class Surface;

inline constexpr int kBuiltinArrowWidth = 24;
inline constexpr int kBuiltinArrowHeight = 24;

// A triangle pointing up or down filling the w x h cell at (x, y) of
// `display` but for a small margin, in the colour given: whole when `lit`
// (the pointer is on it), at 60% when not. Clipped to the surface.
void DrawBuiltinArrow(Surface& display, int x, int y, int w, int h, bool up, bool lit, uint32_t rgb);

}  // namespace velq
