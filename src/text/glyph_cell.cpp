#include "text/glyph_cell.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "text/text.h"

namespace velq {

CellLook TextWindowLook(const Engine& e) {
  const TextWindow& w = e.text.window;
  return CellLook{w.char_width,     w.char_height,      w.bold != 0,      w.shadow != 0,
                  e.text.color_red, e.text.color_green, e.text.color_blue};
}

void RenderGlyphCell(Engine& e, const char cell[2]) {
  RenderGlyphCell(e, cell, TextWindowLook(e));
}

void RenderGlyphCell(Engine& e, const char cell[2], const CellLook& look) {
  EnsureTextSurfaces(e);
  EnsureGlyphBuffer(e, look.char_width, look.char_height);
  Surface& g = e.text.glyph_buffer;
  GlyphRequest request;
  request.face = e.text.current_face;
  // Three times the cell, in 64 bits: a negative size passes the window
  // check (it reaches nowhere) and asks for nothing to be drawn.
  auto triple = [](int32_t size, int screen) {
    return static_cast<int>(std::clamp<int64_t>(3 * int64_t{size}, 0, 3 * int64_t{screen}));
  };
  request.height_px = triple(look.char_height, kScreenHeight);
  request.width_px = triple(look.char_width, kScreenWidth) / 2;
  request.bold = look.bold;
  GlyphCellCache& cache = *e.text.glyph_cells;
  GlyphCellCache::Key key{request.face, {cell[0], cell[1]}, request.width_px, request.height_px, request.bold, g.width,
                          g.height};
  if (auto it = cache.cells.find(key); it != cache.cells.end()) {
    g = it->second;
    return;
  }
  g.Fill(g.Bounds(), 0, 0, 0);
  const GlyphTarget target{g.MutablePixels().data(), g.width, g.height, g.Stride()};
  GlyphRenderer& glyphs = e.platform.Glyphs();
  glyphs.DrawCell(request, cell, 0, target);
  if (look.bold) glyphs.DrawCell(request, cell, 1, target);
  // Start over rather than grow without bound when the text keeps changing.
  const size_t bytes = g.Pixels().size();
  if (cache.bytes + bytes > GlyphCellCache::kMaxBytes) {
    cache.cells.clear();
    cache.bytes = 0;
  }
  cache.cells.emplace(std::move(key), g);
  cache.bytes += bytes;
}

void BlendGlyphCell(Engine& e, int x, int y) {
  BlendGlyphCell(e, x, y, TextWindowLook(e), PixelRect{0, 0, kScreenWidth, kScreenHeight});
}

void BlendGlyphCell(Engine& e, int x, int y, const CellLook& look, const PixelRect& clip) {
  const auto& mul = MulTable();
  TextState& t = e.text;
  const Surface& g = t.glyph_buffer;
  Surface& display = e.graphics.display;
  // The glyph buffer holds at most three screens of cells, so the cell
  // reaches no further than the buffer does.
  const int width = std::min(look.char_width, g.width / 3), height = std::min(look.char_height, g.height / 3);
  const int left = std::max({clip.left, 0, x}), right = std::min({clip.right, kScreenWidth, x + width});
  const int top = std::max({clip.top, 0, y}), bottom = std::min({clip.bottom, kScreenHeight, y + height});
  const uint8_t color[3] = {look.blue, look.green, look.red};
  for (int sy = top; sy < bottom; ++sy) {
    const int j = sy - y;
    const uint8_t* r0 = g.Row(3 * j);
    const uint8_t* r1 = g.Row(3 * j + 1);
    const uint8_t* r2 = g.Row(3 * j + 2);
    uint8_t* dst = display.Row(sy);
    uint8_t* layer = t.text_layer.Row(sy);
    uint8_t* mask = t.coverage_mask.data() + static_cast<size_t>(kScreenHeight - 1 - sy) * kScreenWidth;
    for (int sx = left; sx < right; ++sx) {
      const int b = 9 * (sx - x);  // three source pixels of three bytes each
      const int sum = r0[b] + 2 * r0[b + 3] + r0[b + 6] + 2 * r1[b] + 4 * r1[b + 3] + 2 * r1[b + 6] + r2[b] +
                      2 * r2[b + 3] + r2[b + 6];
      const uint8_t c = static_cast<uint8_t>(sum >> 4);
      if (!look.display_only) mask[sx] = c;
      uint8_t* p = dst + sx * 3;
      for (int k = 0; k < 3; ++k) {
        if (!look.display_only) layer[sx * 3 + k] = mul[color[k]][c];
        p[k] = static_cast<uint8_t>(std::min(255, mul[p[k]][255 - c] + mul[color[k]][c]));
      }
      // The right neighbour is darkened before it receives its own text.
      if (look.shadow && sx + 1 < kScreenWidth)
        for (int k = 0; k < 3; ++k) p[3 + k] = mul[p[3 + k]][255 - c];
    }
  }
}

}  // namespace velq
