// Moving a button wait's highlight with the arrow keys: by where the
// buttons stand on the screen, and only ever onto a button the mouse could
// light, so a key picks nothing a click could not.
#pragma once

#include <vector>

#include "graphics/button_table.h"
#include "platform/controls.h"
#include "platform/pixel_rect.h"

namespace velq {

// What the arrows need of a ButtonTable, worked out once per wait: each
// button's rectangle on the screen and whether the pointer can light it
// (somewhere on the screen it is the button found under the pointer: the
// last defined where buttons overlap).
struct ButtonLayout {
  std::vector<PixelRect> area;  // clipped to the screen
  std::vector<bool> pointable;
};

ButtonLayout LayOutButtons(const ButtonTable& table);

// The button an arrow lights next, from `lit` (-1 for none). From none,
// Down and Right light the first button in reading order (top to bottom,
// then left to right) and Up and Left the last. From a button, the nearest
// pointable button whose middle lies in the arrow's direction (within 45
// degrees either side of it), distances across the direction counting
// double; `lit` again when there is none, so the highlight stops at the
// edges.
int NextButton(const ButtonLayout& layout, int lit, Control arrow);

}  // namespace velq
