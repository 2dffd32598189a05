// Glyph rasterising for the text window: one Shift-JIS cell (two bytes)
// drawn white on black into a caller's 24-bit buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velq {

struct GlyphRequest {
  std::string face;    // Shift-JIS face name, e.g. "ＭＳ ゴシック"
  int height_px = 78;  // cell height at three times the cell size
  int width_px = 39;   // width of a half-width character (height / 2 for square cells)
  bool bold = false;   // weight 700
};

// A bottom-up 24-bit buffer in the engine's pixel layout.
struct GlyphTarget {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row
};

class GlyphRenderer {
 public:
  virtual ~GlyphRenderer() = default;
  // Draws the two bytes (one double-byte character, or two single-byte
  // characters side by side) in white at (x, 0) of `target`, adding to
  // what is there (the caller fills it black first).
  virtual void DrawCell(const GlyphRequest& request, const char cell[2], int x, const GlyphTarget& target) = 0;
  // Fixed-pitch families with Japanese coverage, in the order the system
  // reports them (Shift-JIS names), for the font menu.
  virtual std::vector<std::string> FixedPitchFamilies() = 0;
  // False when no Japanese font at all could be found.
  virtual bool Usable() = 0;
};

}  // namespace velq

#include <memory>

namespace velq {

// The fontconfig and FreeType renderer.
std::unique_ptr<GlyphRenderer> CreateGlyphRenderer();

}  // namespace velq
