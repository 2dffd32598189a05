// One character cell of the text window: rendered at three times its size,
// reduced to coverage, and blended into the layer, the mask and the
// DisplaySurface.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace velq {

struct Engine;

// Size, weight, shadow and colour of one drawn cell. The text display
// takes them from the text window; the choice lists of the system menus
// bring their own.
struct CellLook {
  int32_t char_width = 0, char_height = 0;
  bool bold = false, shadow = false;
  uint8_t red = 255, green = 255, blue = 255;
  // The lookback draws straight onto the screen and leaves the page's
  // layer and coverage mask as they are.
  bool display_only = false;
};

// The look of the text window with the current text colour.
CellLook TextWindowLook(const Engine& e);

// Renders `cell` (two Shift-JIS bytes) with the current face, size and
// weight into the GlyphBuffer and returns nothing; the buffer then holds
// white-on-black pixels of (3 x char width) by (3 x char height).
void RenderGlyphCell(Engine& e, const char cell[2]);
void RenderGlyphCell(Engine& e, const char cell[2], const CellLook& look);

// Reduces the GlyphBuffer with the 3x3 weights 1 2 1 / 2 4 2 / 1 2 1 and
// writes the cell at screen (x, y): coverage into the mask, colour times
// coverage into the text layer, the blend (and the shadow on the pixel to
// the right when shadows are on) into the DisplaySurface. The caller has
// checked that the cell and its shadow column lie on the screen.
void BlendGlyphCell(Engine& e, int x, int y);
// The same, writing only the pixels inside `clip` (and on the screen), so
// a cell may lie partly or wholly outside it.
void BlendGlyphCell(Engine& e, int x, int y, const CellLook& look, const PixelRect& clip);

}  // namespace velq
