#include "graphics/plugins.h"

#include "core/engine.h"

namespace velq {

// Archive providers are registered by `arc`; with none registered there is
// nothing to search, and a name not on disk is simply not found.
bool FetchFromArchive(Engine&, std::string*) {
  return false;
}

std::optional<std::string> FindImagePlugin(const Engine& e, std::string_view extension) {
  for (const std::string& entry : e.graphics.image_plugins) {
    const size_t bar = entry.find('|');
    if (bar == std::string::npos) continue;
    if (std::string_view(entry).substr(bar + 1) == extension) return entry.substr(0, bar);
  }
  return std::nullopt;
}

// No image provider is built into this version: the surface stays empty and
// the caller reports the failed load.
void DecodeWithPlugin(Engine&, Surface& surface, std::string_view, std::string_view) {
  surface.Release();
}

}  // namespace velq
