// Pictures that the engine does not read itself: files packed into
// registered archives and formats decoded by image plug-ins.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "graphics/surface.h"

namespace velq {

struct Engine;

// Looks for `name` in the registered archives in order; on success `*name`
// becomes the full path of an extracted temporary copy, which the caller
// deletes. Returns false when no archive holds it (and while none is
// registered).
bool FetchFromArchive(Engine& e, std::string* name);

// The library registered for exactly `extension` (lower case), the first
// registration winning; nothing when none is.
std::optional<std::string> FindImagePlugin(const Engine& e, std::string_view extension);

// Decodes `file` with the image plug-in `library` into `surface`; leaves it
// without an image when the plug-in cannot be loaded or fails.
void DecodeWithPlugin(Engine& e, Surface& surface, std::string_view file, std::string_view library);

}  // namespace velq
