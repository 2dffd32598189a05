#include "platform/desktop/desktop_platform.h"

namespace velq {

std::unique_ptr<Platform> CreateDesktopPlatform(GlyphRenderer&) { return nullptr; }

}  // namespace velq
