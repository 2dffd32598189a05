// One character cell of the text window: rendered at three times its size,
// reduced to coverage, and blended into the layer, the mask and the
// DisplaySurface.
#pragma once

#include <cstdint>

namespace velq {

struct Engine;

// Renders `cell` (two Shift-JIS bytes) with the current face, size and
// weight into the GlyphBuffer and returns nothing; the buffer then holds
// white-on-black pixels of (3 x char width) by (3 x char height).
void RenderGlyphCell(Engine& e, const char cell[2]);

// Reduces the GlyphBuffer with the 3x3 weights 1 2 1 / 2 4 2 / 1 2 1 and
// writes the cell at screen (x, y): coverage into the mask, colour times
// coverage into the text layer, the blend (and the shadow on the pixel to
// the right when shadows are on) into the DisplaySurface. The caller has
// checked that the cell and its shadow column lie on the screen.
void BlendGlyphCell(Engine& e, int x, int y);

}  // namespace velq
