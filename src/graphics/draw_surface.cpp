// The blend table and the drawing of one picture onto another.
#include "graphics/draw_surface.h"

#include <algorithm>
#include <cstring>

#include "graphics/blend.h"
#include "graphics/graphics.h"

// The blend loops are built twice where the compiler can: for the processors
// with 256-bit integer vectors and for the baseline every x86-64 has, the
// loader picking one at start. The arithmetic (and so every pixel) is the
// same in both.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define VELQ_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef VELQ_WIDE_VECTORS
#define VELQ_WIDE_VECTORS
#endif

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

// Alpha values outside 0..255 (lsp stores what it is given) are held to the
// nearest end so the table is never indexed outside.
int BlendFactor(int alpha) {
  return alpha == -1 ? -1 : std::clamp(alpha, 0, 255);
}

[[gnu::always_inline]] inline void Put(uint8_t* d, const uint8_t* s, int a, const MulTableType& t) {
  if (a < 0) {
    d[0] = s[0], d[1] = s[1], d[2] = s[2];
  } else {
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(t[s[c]][a] + t[d[c]][255 - a]);
  }
}

[[gnu::always_inline]] inline void PutRun(uint8_t* d, const uint8_t* s, size_t pixels, int a) {
  if (a < 0)
    std::memcpy(d, s, pixels * 3);
  else
    BlendRun(d, s, pixels * 3, static_cast<uint8_t>(a));
}

// Calls fn(from, to, partial) for the parts of row `row`'s runs that fall
// in source columns [from, to).
template <typename Fn>
[[gnu::always_inline]] inline void ForRunsInRow(const DrawRuns& r, int row, int from, int to, Fn fn) {
  const DrawRun* b = r.runs.data() + r.row_first[row];
  const DrawRun* e = r.runs.data() + r.row_first[row + 1];
  b = std::partition_point(b, e, [from](const DrawRun& run) { return run.end <= from; });
  for (; b != e && b->start < to; ++b) fn(std::max(b->start, from), std::min(b->end, to), b->partial);
}

bool Keyed(const Surface& s) {
  return s.mode == TransparencyMode::kLeftUp || s.mode == TransparencyMode::kColorKey;
}

// The clipping of one draw: fills the rectangle fields of `out`.
bool ClipPlacement(const Surface& src, const Surface& dst, const PixelRect& clip_in, int x, int y, PlacedPicture* out) {
  const int cells = std::max<int>(src.cell_count, 1);
  const int cw = src.width / cells;
  if (src.current_cell < 0 || src.current_cell >= cells) return false;  // a strip stepped off its end
  const int w = src.mode == TransparencyMode::kAlpha ? cw / 2 : cw;
  // The destination's own bounds narrow the clip, so no caller can make a
  // draw reach outside the destination buffer.
  const PixelRect clip{std::max(clip_in.left, 0), std::max(clip_in.top, 0), std::min<int>(clip_in.right, dst.width),
                       std::min<int>(clip_in.bottom, dst.height)};
  // Positions come from scripts (and save files), so the clipping runs in
  // 64 bits: a picture far off screen is skipped, never wrapped around.
  int64_t sx = int64_t{src.current_cell} * cw, sy = 0, px = x, py = y, pw = w, ph = src.height;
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
  out->x = static_cast<int>(px), out->y = static_cast<int>(py);
  out->w = static_cast<int>(pw), out->h = static_cast<int>(ph);
  out->sx = static_cast<int>(sx), out->sy = static_cast<int>(sy);
  return true;
}

void FillColors(const Surface& src, PaletteColors* colors) {
  *colors = {};
  for (size_t i = 0; i < src.palette.size() && i < 256; ++i)
    (*colors)[i] = {src.palette[i].blue, src.palette[i].green, src.palette[i].red};
}

}  // namespace

bool PlacePicture(const Surface& src, const Surface& dst, const PixelRect& clip, int x, int y, PaletteColors* colors,
                  PlacedPicture* out) {
  if (!src.HasImage() || dst.bits_per_pixel != 24) return false;
  const bool true_color = src.palette_size == 0 && src.bits_per_pixel == 24;
  const bool paletted = src.palette_size == 256 && src.bits_per_pixel == 8;
  if (!true_color && !paletted) return false;
  if (paletted && src.mode == TransparencyMode::kAlpha) return false;
  if (!ClipPlacement(src, dst, clip, x, y, out)) return false;
  out->src = &src;
  out->alpha = BlendFactor(src.alpha);
  out->kind = paletted                               ? DrawKind::kPaletted
              : src.mode == TransparencyMode::kAlpha ? DrawKind::kMasked
              : Keyed(src)                           ? DrawKind::kKeyed
                                                     : DrawKind::kCopy;
  out->runs = out->kind == DrawKind::kCopy || (paletted && !Keyed(src)) ? nullptr : &RunsFor(src);
  out->colors = paletted ? colors : nullptr;
  if (paletted) FillColors(src, colors);
  return true;
}

namespace {

// Always inlined, so the blend loops in it are built for the processor of
// the function drawing.
[[gnu::always_inline]] inline void DrawRow(const PlacedPicture& p, Surface& dst, int y, int from, int to) {
  const Surface& src = *p.src;
  const int row = p.sy + (y - p.y);
  const int first = p.sx + (from - p.x), last = first + (to - from);  // source columns
  const uint8_t* s = src.Row(row);
  uint8_t* d = dst.Row(y) + from * 3;  // at source column `first`
  auto at = [first](int column) { return static_cast<size_t>(column - first) * 3; };
  const int alpha = p.alpha;
  switch (p.kind) {
    case DrawKind::kCopy:
      PutRun(d, s + first * 3, static_cast<size_t>(last - first), alpha);
      return;
    case DrawKind::kKeyed:
      ForRunsInRow(*p.runs, row, first, last,
                   [&](int a, int b, bool) { PutRun(d + at(a), s + a * 3, static_cast<size_t>(b - a), alpha); });
      return;
    case DrawKind::kMasked: {
      const size_t row_at = static_cast<size_t>(row) * src.width * 3;
      const uint8_t* source = p.runs->source.data() + row_at;
      const uint8_t* rest = p.runs->rest.data() + row_at;
      ForRunsInRow(*p.runs, row, first, last, [&](int a, int b, bool partial) {
        const size_t from_byte = static_cast<size_t>(a) * 3, bytes = static_cast<size_t>(b - a) * 3;
        if (partial || alpha >= 0)
          BlendShares(d + at(a), source + from_byte, rest + from_byte, bytes);
        else
          std::memcpy(d + at(a), s + from_byte, bytes);
      });
      return;
    }
    case DrawKind::kPaletted: {
      const auto& t = MulTable();
      const PaletteColors& colors = *p.colors;
      auto draw = [&](int a, int b, bool) {
        for (int i = a; i < b; ++i) Put(d + at(i), colors[s[i]].data(), alpha, t);
      };
      if (p.runs)
        ForRunsInRow(*p.runs, row, first, last, draw);
      else
        draw(first, last, false);
      return;
    }
  }
}

}  // namespace

VELQ_WIDE_VECTORS void DrawPlaced(const PlacedPicture& p, Surface& dst) {
  // Bottom row first: rows are stored bottom-up, so this walks memory forward.
  for (int y = p.y + p.h - 1; y >= p.y; --y) DrawRow(p, dst, y, p.x, p.x + p.w);
}

VELQ_WIDE_VECTORS void DrawPlacedPieces(const PlacedPicture& p, Surface& dst, const std::vector<RowPiece>& pieces) {
  for (const RowPiece& r : pieces) DrawRow(p, dst, r.y, r.start, r.end);
}

void AppendOpaqueColumns(const PlacedPicture& p, int y, std::vector<ColumnSpan>* out) {
  if (p.alpha != -1 && p.alpha != 255) return;  // T[s][255] + T[d][0] is s: 255 hides too
  const int shift = p.x - p.sx;                 // destination column of source column 0
  if (!p.runs) {
    out->push_back(ColumnSpan{p.x, p.x + p.w});
    return;
  }
  const int row = p.sy + (y - p.y);
  ForRunsInRow(*p.runs, row, p.sx, p.sx + p.w, [&](int a, int b, bool partial) {
    if (partial) return;  // some of it shows what is behind
    if (!out->empty() && out->back().end == a + shift)
      out->back().end = b + shift;
    else
      out->push_back(ColumnSpan{a + shift, b + shift});
  });
}

void DrawSurface(const Surface& src, Surface& dst, const PixelRect& clip, int x, int y) {
  PlacedPicture p;
  PaletteColors colors;
  if (!PlacePicture(src, dst, clip, x, y, &colors, &p)) return;
  DrawPlaced(p, dst);
}

}  // namespace velq
