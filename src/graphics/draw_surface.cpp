// The blend table and the drawing of one picture onto another.
#include <algorithm>

#include "graphics/graphics.h"

namespace velq {

const MulTableType& MulTable() {
  static const MulTableType table = [] {
    MulTableType t{};
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) t[a][b] = static_cast<uint8_t>(a * b / 255);
    return t;
  }();
  return table;
}

namespace {

// What one DrawSurface call draws, after clipping: w x h pixels from source
// column `sx` and source row `sy` (counted from the top) to (x, y). In
// Alpha mode the mask pixel lies `mask_offset` columns right of its picture
// pixel (half a cell, whatever the clipping removed).
struct DrawSpan {
  int x, y, w, h, sx, sy, mask_offset;
};

bool ClipSpan(const Surface& src, const Surface& dst, const PixelRect& clip_in, int x, int y, DrawSpan* out) {
  const int cells = std::max<int>(src.cell_count, 1);
  const int cw = src.width / cells;
  if (src.current_cell < 0 || src.current_cell >= cells) return false;  // a strip stepped off its end
  int w = src.mode == TransparencyMode::kAlpha ? cw / 2 : cw;
  const int mask_offset = w;
  int h = src.height;
  // The destination's own bounds narrow the clip, so no caller can make a
  // draw reach outside the destination buffer.
  PixelRect clip{std::max(clip_in.left, 0), std::max(clip_in.top, 0), std::min<int>(clip_in.right, dst.width),
                 std::min<int>(clip_in.bottom, dst.height)};
  int sx = src.current_cell * cw, sy = 0;
  if (x < clip.left) {
    sx += clip.left - x;
    w -= clip.left - x;
    x = clip.left;
  }
  if (y < clip.top) {
    sy += clip.top - y;
    h -= clip.top - y;
    y = clip.top;
  }
  if (x + w - 1 >= clip.right) w = clip.right - x;
  if (y + h - 1 >= clip.bottom) h = clip.bottom - y;
  if (w <= 0 || h <= 0) return false;
  *out = DrawSpan{x, y, w, h, sx, sy, mask_offset};
  return true;
}

// Alpha values outside 0..255 (lsp stores what it is given) are held to the
// nearest end so the table is never indexed outside.
int BlendFactor(int alpha) {
  return alpha == -1 ? -1 : std::clamp(alpha, 0, 255);
}

inline void Put(uint8_t* d, const uint8_t* s, int a, const MulTableType& t) {
  if (a < 0) {
    d[0] = s[0], d[1] = s[1], d[2] = s[2];
  } else {
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(t[s[c]][a] + t[d[c]][255 - a]);
  }
}

void DrawAlphaMasked(const Surface& src, Surface& dst, const DrawSpan& sp, int alpha) {
  const auto& t = MulTable();
  for (int j = 0; j < sp.h; ++j) {
    const uint8_t* s = src.Row(sp.sy + j) + sp.sx * 3;
    const uint8_t* m = s + sp.mask_offset * 3;  // the mask half of the cell
    uint8_t* d = dst.Row(sp.y + j) + sp.x * 3;
    for (int i = 0; i < sp.w; ++i, s += 3, m += 3, d += 3) {
      const int mask = m[0];
      if (alpha < 0) {
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(t[s[c]][255 - mask] + t[d[c]][mask]);
      } else {
        const int o = t[255 - mask][alpha];
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(t[s[c]][o] + t[d[c]][255 - o]);
      }
    }
  }
}

void DrawTrueColor(const Surface& src, Surface& dst, const DrawSpan& sp, int alpha) {
  const auto& t = MulTable();
  const bool keyed = src.mode == TransparencyMode::kLeftUp || src.mode == TransparencyMode::kColorKey;
  uint8_t key[3];
  if (src.mode == TransparencyMode::kLeftUp) {
    const uint8_t* tl = src.Row(0);  // top-left pixel of the whole strip
    key[0] = tl[0], key[1] = tl[1], key[2] = tl[2];
  } else {
    key[0] = static_cast<uint8_t>(src.key_blue);
    key[1] = static_cast<uint8_t>(src.key_green);
    key[2] = static_cast<uint8_t>(src.key_red);
  }
  for (int j = 0; j < sp.h; ++j) {
    const uint8_t* s = src.Row(sp.sy + j) + sp.sx * 3;
    uint8_t* d = dst.Row(sp.y + j) + sp.x * 3;
    for (int i = 0; i < sp.w; ++i, s += 3, d += 3) {
      if (keyed && s[0] == key[0] && s[1] == key[1] && s[2] == key[2]) continue;
      Put(d, s, alpha, t);
    }
  }
}

void DrawPaletted(const Surface& src, Surface& dst, const DrawSpan& sp, int alpha) {
  const auto& t = MulTable();
  // Indices past the palette the file supplied show black rather than
  // reading beyond it.
  uint8_t colors[256][3] = {};
  for (size_t i = 0; i < src.palette.size() && i < 256; ++i) {
    colors[i][0] = src.palette[i].blue;
    colors[i][1] = src.palette[i].green;
    colors[i][2] = src.palette[i].red;
  }
  int key = -1;
  if (src.mode == TransparencyMode::kLeftUp) key = src.Row(0)[0];
  if (src.mode == TransparencyMode::kColorKey) key = src.key_index;
  for (int j = 0; j < sp.h; ++j) {
    const uint8_t* s = src.Row(sp.sy + j) + sp.sx;
    uint8_t* d = dst.Row(sp.y + j) + sp.x * 3;
    for (int i = 0; i < sp.w; ++i, ++s, d += 3) {
      if (*s == key) continue;
      Put(d, colors[*s], alpha, t);
    }
  }
}

}  // namespace

void DrawSurface(const Surface& src, Surface& dst, const PixelRect& clip, int x, int y) {
  if (!src.HasImage() || dst.bits_per_pixel != 24) return;
  const bool true_color = src.palette_size == 0 && src.bits_per_pixel == 24;
  const bool paletted = src.palette_size == 256 && src.bits_per_pixel == 8;
  if (!true_color && !paletted) return;
  if (paletted && src.mode == TransparencyMode::kAlpha) return;
  DrawSpan span{};
  if (!ClipSpan(src, dst, clip, x, y, &span)) return;
  const int alpha = BlendFactor(src.alpha);
  if (src.mode == TransparencyMode::kAlpha)
    DrawAlphaMasked(src, dst, span, alpha);
  else if (true_color)
    DrawTrueColor(src, dst, span, alpha);
  else
    DrawPaletted(src, dst, span, alpha);
}

}  // namespace velq
