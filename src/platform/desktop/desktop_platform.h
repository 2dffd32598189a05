// The desktop backend: a GTK 3 window with the menu bar, native message
// boxes and the window picture shown at 640x480 (scaled in full screen).
#pragma once

#include <memory>

#include "platform/platform.h"

namespace velq {

// Opens the display; nothing when there is none.
std::unique_ptr<Platform> CreateDesktopPlatform(GlyphRenderer& glyphs);

}  // namespace velq
