// A glyph renderer made on a thread of its own. Reading fontconfig's
// configuration and opening the default face take about as long as the
// toolkit's start and the window's first showing, and the first text needs
// both: made side by side, neither waits for the other.
#pragma once

#include <functional>
#include <memory>

#include "platform/fonts.h"

namespace velq {

// Starts `make` on a thread now; the first call on the result (from one
// thread, the engine's) waits until it has finished and then forwards.
std::unique_ptr<GlyphRenderer> MakeGlyphsInBackground(std::function<std::unique_ptr<GlyphRenderer>()> make);

}  // namespace velq
