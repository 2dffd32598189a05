#include "text/glyph_cell.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "text/text.h"

namespace velq {

void RenderGlyphCell(Engine& e, const char cell[2]) {
  EnsureTextSurfaces(e);
  const TextWindow& w = e.text.window;
  Surface& g = e.text.glyph_buffer;
  g.Fill(g.Bounds(), 0, 0, 0);
  GlyphRequest request;
  request.face = e.text.current_face;
  // Three times the cell, in 64 bits: a negative size passes the window
  // check (it reaches nowhere) and asks for nothing to be drawn.
  auto triple = [](int32_t size, int screen) {
    return static_cast<int>(std::clamp<int64_t>(3 * int64_t{size}, 0, 3 * int64_t{screen}));
  };
  request.height_px = triple(w.char_height, kScreenHeight);
  request.width_px = triple(w.char_width, kScreenWidth) / 2;
  request.bold = w.bold != 0;
  const GlyphTarget target{g.pixels.data(), g.width, g.height, g.Stride()};
  GlyphRenderer& glyphs = e.platform.Glyphs();
  glyphs.DrawCell(request, cell, 0, target);
  if (w.bold) glyphs.DrawCell(request, cell, 1, target);
}

void BlendGlyphCell(Engine& e, int x, int y) {
  const auto& mul = MulTable();
  TextState& t = e.text;
  const Surface& g = t.glyph_buffer;
  Surface& display = e.graphics.display;
  const int width = t.window.char_width, height = t.window.char_height;
  const bool shadow = t.window.shadow != 0;
  const uint8_t color[3] = {t.color_blue, t.color_green, t.color_red};
  for (int j = 0; j < height; ++j) {
    const uint8_t* r0 = g.Row(3 * j);
    const uint8_t* r1 = g.Row(3 * j + 1);
    const uint8_t* r2 = g.Row(3 * j + 2);
    const int sy = y + j;
    uint8_t* dst = display.Row(sy);
    uint8_t* layer = t.text_layer.Row(sy);
    uint8_t* mask = t.coverage_mask.data() + static_cast<size_t>(kScreenHeight - 1 - sy) * kScreenWidth;
    for (int i = 0; i < width; ++i) {
      const int b = 9 * i;  // three source pixels of three bytes each
      const int sum = r0[b] + 2 * r0[b + 3] + r0[b + 6] + 2 * r1[b] + 4 * r1[b + 3] + 2 * r1[b + 6] + r2[b] +
                      2 * r2[b + 3] + r2[b + 6];
      const uint8_t c = static_cast<uint8_t>(sum >> 4);
      const int sx = x + i;
      mask[sx] = c;
      uint8_t* p = dst + sx * 3;
      for (int k = 0; k < 3; ++k) {
        layer[sx * 3 + k] = mul[color[k]][c];
        p[k] = static_cast<uint8_t>(std::min(255, mul[p[k]][255 - c] + mul[color[k]][c]));
      }
      // The right neighbour is darkened before it receives its own text.
      if (shadow)
        for (int k = 0; k < 3; ++k) p[3 + k] = mul[p[3 + k]][255 - c];
    }
  }
}

}  // namespace velq
