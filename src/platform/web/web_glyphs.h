// The glyphs in the browser: FreeType as on the desktop, with the one
// Japanese font the page ships (IPAGothic, fonts/ipag.ttf, the file the
// desktop's fontconfig picks for the faces games name), so both draw the
// same pixels.
#pragma once

#include <memory>

#include "platform/fonts.h"

namespace velq {

// Where the page puts the font file before the game starts.
inline constexpr const char* kWebFontFile = "/fonts/ipag.ttf";

std::unique_ptr<GlyphRenderer> CreateWebGlyphs();

}  // namespace velq
