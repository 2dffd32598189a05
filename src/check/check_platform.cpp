/*
 * Sets up a headless platform whose glyph renderer draws nothing.
 */
#include "check/check_platform.h"

namespace velq {

// `glyphs` exists here only while NoGlyphsHolder stays the first base.
CheckPlatform::CheckPlatform() : HeadlessPlatform(HeadlessOptions{"", std::nullopt, "", nullptr}, {}, glyphs) {}

}  // namespace velq
