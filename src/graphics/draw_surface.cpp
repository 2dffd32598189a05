// The blend table and the drawing of one picture onto another.
#include <algorithm>
#include <cstring>

#include "graphics/blend.h"
#include "graphics/draw_runs.h"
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
  // Positions come from scripts (and save files), so the clipping runs in
  // 64 bits: a picture far off screen is skipped, never wrapped around.
  int64_t sx = int64_t{src.current_cell} * cw, sy = 0, px = x, py = y, pw = w, ph = h;
  if (px < clip.left) {
    sx += clip.left - px;
    pw -= clip.left - px;
    px = clip.left;
  }
  if (py < clip.top) {
    sy += clip.top - py;
    ph -= clip.top - py;
    py = clip.top;
  }
  if (px + pw - 1 >= clip.right) pw = clip.right - px;
  if (py + ph - 1 >= clip.bottom) ph = clip.bottom - py;
  if (pw <= 0 || ph <= 0) return false;
  // Everything left lies inside both pictures, so it fits in an int.
  x = static_cast<int>(px);
  y = static_cast<int>(py);
  w = static_cast<int>(pw);
  h = static_cast<int>(ph);
  *out = DrawSpan{x, y, w, h, static_cast<int>(sx), static_cast<int>(sy), mask_offset};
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

inline void PutRun(uint8_t* d, const uint8_t* s, size_t pixels, int a) {
  if (a < 0)
    std::memcpy(d, s, pixels * 3);
  else
    BlendRun(d, s, pixels * 3, static_cast<uint8_t>(a));
}

// Calls fn(from, to, partial) for the parts of row `row`'s runs that fall
// in source columns [from, to).
template <typename Fn>
void ForRunsInRow(const DrawRuns& r, int row, int from, int to, Fn fn) {
  const DrawRun* b = r.runs.data() + r.row_first[row];
  const DrawRun* e = r.runs.data() + r.row_first[row + 1];
  b = std::partition_point(b, e, [from](const DrawRun& run) { return run.end <= from; });
  for (; b != e && b->start < to; ++b) fn(std::max(b->start, from), std::min(b->end, to), b->partial);
}

void DrawAlphaMasked(const Surface& src, Surface& dst, const DrawSpan& sp, int alpha) {
  const DrawRuns& runs = RunsFor(src);
  for (int j = 0; j < sp.h; ++j) {
    const uint8_t* s = src.Row(sp.sy + j);
    const size_t row_at = static_cast<size_t>(sp.sy + j) * src.width * 3;
    const uint8_t* source = runs.source.data() + row_at;
    const uint8_t* rest = runs.rest.data() + row_at;
    uint8_t* d = dst.Row(sp.y + j) + sp.x * 3;  // at source column sp.sx
    ForRunsInRow(runs, sp.sy + j, sp.sx, sp.sx + sp.w, [&](int from, int to, bool partial) {
      const size_t at = static_cast<size_t>(from) * 3, bytes = static_cast<size_t>(to - from) * 3;
      uint8_t* out = d + (from - sp.sx) * 3;
      if (partial || alpha >= 0)
        BlendShares(out, source + at, rest + at, bytes);
      else
        std::memcpy(out, s + at, bytes);
    });
  }
}

void DrawTrueColor(const Surface& src, Surface& dst, const DrawSpan& sp, int alpha) {
  const bool keyed = src.mode == TransparencyMode::kLeftUp || src.mode == TransparencyMode::kColorKey;
  if (!keyed) {
    for (int j = 0; j < sp.h; ++j)
      PutRun(dst.Row(sp.y + j) + sp.x * 3, src.Row(sp.sy + j) + sp.sx * 3, static_cast<size_t>(sp.w), alpha);
    return;
  }
  const DrawRuns& runs = RunsFor(src);
  for (int j = 0; j < sp.h; ++j) {
    const uint8_t* s = src.Row(sp.sy + j);
    uint8_t* d = dst.Row(sp.y + j) + sp.x * 3;  // at source column sp.sx
    ForRunsInRow(runs, sp.sy + j, sp.sx, sp.sx + sp.w, [&](int from, int to, bool) {
      PutRun(d + (from - sp.sx) * 3, s + from * 3, static_cast<size_t>(to - from), alpha);
    });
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
  auto draw = [&](uint8_t* d, const uint8_t* s, int pixels) {
    for (int i = 0; i < pixels; ++i, ++s, d += 3) Put(d, colors[*s], alpha, t);
  };
  const bool keyed = src.mode == TransparencyMode::kLeftUp || src.mode == TransparencyMode::kColorKey;
  const DrawRuns* runs = keyed ? &RunsFor(src) : nullptr;
  for (int j = 0; j < sp.h; ++j) {
    const uint8_t* s = src.Row(sp.sy + j);
    uint8_t* d = dst.Row(sp.y + j) + sp.x * 3;  // at source column sp.sx
    if (!runs) {
      draw(d, s + sp.sx, sp.w);
      continue;
    }
    ForRunsInRow(*runs, sp.sy + j, sp.sx, sp.sx + sp.w,
                 [&](int from, int to, bool) { draw(d + (from - sp.sx) * 3, s + from, to - from); });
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
