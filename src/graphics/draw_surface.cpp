// The blend table and the drawing of one picture onto another.
#include "graphics/draw_surface.h"

#include <algorithm>
#include <cstring>

#include "graphics/blend.h"
#include "graphics/graphics.h"

// The drawing loops are built twice where the compiler can: for the
// processors with 256-bit integer vectors and for the baseline every x86-64
// has, one of the two chosen once at start (BestKernels). The arithmetic
// (and so every pixel) is the same in both.
#if defined(__x86_64__) && defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector) && __has_builtin(__builtin_cpu_supports)
#define VELQ_WIDE_VECTORS 1
#endif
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

#ifdef VELQ_WIDE_VECTORS
using Bytes32 = uint8_t __attribute__((vector_size(32)));
using Words16 = uint16_t __attribute__((vector_size(32)));
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Words8 = uint16_t __attribute__((vector_size(16)));

// BlendShares 32 bytes at a time. The bytes are widened to words and
// narrowed back within each 128-bit half, which costs the 256-bit
// instructions no lane crossing; the quotient by 255 is the same integer
// division as everywhere else.
__attribute__((target("avx2"))) void WideBlendShares(uint8_t* d, const uint8_t* source, const uint8_t* rest,
                                                     size_t bytes) {
#define VELQ_LOW_BYTES \
  0, 32, 1, 33, 2, 34, 3, 35, 4, 36, 5, 37, 6, 38, 7, 39, 16, 48, 17, 49, 18, 50, 19, 51, 20, 52, 21, 53, 22, 54, 23, 55
#define VELQ_HIGH_BYTES                                                                                             \
  8, 40, 9, 41, 10, 42, 11, 43, 12, 44, 13, 45, 14, 46, 15, 47, 24, 56, 25, 57, 26, 58, 27, 59, 28, 60, 29, 61, 30, \
      62, 31, 63
  const Bytes32 zero = {};
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    Bytes32 dv, rv, sv;
    std::memcpy(&dv, d + i, 32);
    std::memcpy(&rv, rest + i, 32);
    std::memcpy(&sv, source + i, 32);
    const auto low_d = reinterpret_cast<Words16>(__builtin_shufflevector(dv, zero, VELQ_LOW_BYTES));
    const auto high_d = reinterpret_cast<Words16>(__builtin_shufflevector(dv, zero, VELQ_HIGH_BYTES));
    const auto low_r = reinterpret_cast<Words16>(__builtin_shufflevector(rv, zero, VELQ_LOW_BYTES));
    const auto high_r = reinterpret_cast<Words16>(__builtin_shufflevector(rv, zero, VELQ_HIGH_BYTES));
    const auto low = reinterpret_cast<Bytes32>(static_cast<Words16>(low_d * low_r) / uint16_t{255});
    const auto high = reinterpret_cast<Bytes32>(static_cast<Words16>(high_d * high_r) / uint16_t{255});
    Bytes32 out = __builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14, 32, 34, 36, 38, 40, 42, 44, 46, 16, 18,
                                          20, 22, 24, 26, 28, 30, 48, 50, 52, 54, 56, 58, 60, 62);
    out += sv;
    std::memcpy(d + i, &out, 32);
  }
#undef VELQ_LOW_BYTES
#undef VELQ_HIGH_BYTES
  // Runs are whole sixteen-pixel blocks (48 bytes) where they can be: the
  // sixteen bytes past the last 32 take one 128-bit step, not a byte loop.
  if (i + 16 <= bytes) {
    const Bytes16 zero16 = {};
    Bytes16 dv, rv, sv;
    std::memcpy(&dv, d + i, 16);
    std::memcpy(&rv, rest + i, 16);
    std::memcpy(&sv, source + i, 16);
    auto widen = [&](Bytes16 v, bool high) {
      return high ? reinterpret_cast<Words8>(__builtin_shufflevector(v, zero16, 8, 16, 9, 17, 10, 18, 11, 19, 12, 20,
                                                                     13, 21, 14, 22, 15, 23))
                  : reinterpret_cast<Words8>(
                        __builtin_shufflevector(v, zero16, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
    };
    const auto low =
        reinterpret_cast<Bytes16>(static_cast<Words8>(widen(dv, false) * widen(rv, false)) / uint16_t{255});
    const auto high = reinterpret_cast<Bytes16>(static_cast<Words8>(widen(dv, true) * widen(rv, true)) / uint16_t{255});
    Bytes16 out = __builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    out += sv;
    std::memcpy(d + i, &out, 16);
    i += 16;
  }
  BlendShares(d + i, source + i, rest + i, bytes - i);
}

#endif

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

// A copy of one to four pixels (3 to 12 bytes) as two fixed-size moves
// that may overlap: no call and no loop, where a call would cost more than
// the copy.
[[gnu::always_inline]] inline void CopyFewPixels(uint8_t* d, const uint8_t* s, size_t pixels) {
  const size_t bytes = pixels * 3;
  if (bytes >= 8) {
    std::memcpy(d, s, 8);
    std::memcpy(d + bytes - 8, s + bytes - 8, 8);
  } else if (bytes >= 4) {
    std::memcpy(d, s, 4);
    std::memcpy(d + bytes - 4, s + bytes - 4, 4);
  } else if (bytes == 3) {
    std::memcpy(d, s, 2);
    d[2] = s[2];
  }
}

[[gnu::always_inline]] inline void CopyPixels(uint8_t* d, const uint8_t* s, size_t pixels) {
  if (pixels > 4)
    std::memcpy(d, s, pixels * 3);
  else
    CopyFewPixels(d, s, pixels);
}

[[gnu::always_inline]] inline void PutRun(uint8_t* d, const uint8_t* s, size_t pixels, int a) {
  if (a < 0)
    CopyPixels(d, s, pixels);
  else
    BlendRun(d, s, pixels * 3, static_cast<uint8_t>(a));
}

// Calls fn(from, to, partial) for the parts of row `row`'s runs that fall
// in source columns [from, to).
template <typename Fn>
[[gnu::always_inline]] inline void ForRunsInRow(const DrawRuns& r, int row, int from, int to, Fn fn) {
  const DrawRun* b = r.runs.data() + r.row_first[row];
  const DrawRun* e = r.runs.data() + r.row_first[row + 1];
  // Most rows hold a run or two: a scan costs less than a search there.
  if (e - b > 8)
    b = std::partition_point(b, e, [from](const DrawRun& run) { return run.end <= from; });
  else
    while (b != e && b->end <= from) ++b;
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

// Copies the runs of an opaque keyed row that fall in source columns
// [first, last) to `d` (at source column `first`). Runs with only a few key
// pixels between them are copied as one, the destination under those key
// pixels kept aside and put back: one long copy costs less than many short.
[[gnu::always_inline]] inline void CopyKeyedRow(const DrawRuns& runs, int row, int first, int last, uint8_t* d,
                                                const uint8_t* s) {
  constexpr int kMostGaps = 4, kWidestGap = 4;
  struct Gap {
    int from, to;
    uint8_t kept[kWidestGap * 3];
  } gaps[kMostGaps];
  int gap_count = 0, from = 0, to = -1;
  auto flush = [&] {
    if (to < 0) return;
    for (int k = 0; k < gap_count; ++k)
      CopyFewPixels(gaps[k].kept, d + (gaps[k].from - first) * 3, static_cast<size_t>(gaps[k].to - gaps[k].from));
    CopyPixels(d + (from - first) * 3, s + from * 3, static_cast<size_t>(to - from));
    for (int k = 0; k < gap_count; ++k)
      CopyFewPixels(d + (gaps[k].from - first) * 3, gaps[k].kept, static_cast<size_t>(gaps[k].to - gaps[k].from));
  };
  ForRunsInRow(runs, row, first, last, [&](int a, int b, bool) {
    if (to >= 0 && a - to <= kWidestGap && gap_count < kMostGaps) {
      gaps[gap_count].from = to, gaps[gap_count].to = a;
      ++gap_count, to = b;
      return;
    }
    flush();
    from = a, to = b, gap_count = 0;
  });
  flush();
}

// Always inlined, so the blend loops in it are built for the processor of
// the kernel drawing; kWide only in kernels built for 256-bit vectors.
template <bool kWide>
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
      if (alpha < 0) {
        CopyKeyedRow(*p.runs, row, first, last, d, s);
        return;
      }
      ForRunsInRow(*p.runs, row, first, last,
                   [&](int a, int b, bool) { PutRun(d + at(a), s + a * 3, static_cast<size_t>(b - a), alpha); });
      return;
    case DrawKind::kMasked: {
      const size_t row_at = static_cast<size_t>(src.height - 1 - row) * src.width * 3;
      const uint8_t* source = p.runs->source.data() + row_at;
      const uint8_t* rest = p.runs->rest.data() + row_at;
      ForRunsInRow(*p.runs, row, first, last, [&](int a, int b, bool partial) {
        const size_t from_byte = static_cast<size_t>(a) * 3, bytes = static_cast<size_t>(b - a) * 3;
        if (!partial && alpha < 0)
          std::memcpy(d + at(a), s + from_byte, bytes);
        else if constexpr (kWide)
          WideBlendShares(d + at(a), source + from_byte, rest + from_byte, bytes);
        else
          BlendShares(d + at(a), source + from_byte, rest + from_byte, bytes);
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

// Asks for the lines of destination columns [from, to) of row y, and of
// what the picture draws there, ahead of their draw: a small picture's rows
// are too few, and a piece of a row too short, for the processor to find
// the pattern on its own.
void PrefetchRow(const PlacedPicture& p, const Surface& dst, int y, int from, int to) {
  const size_t bytes = static_cast<size_t>(to - from) * 3;
  const int row = p.sy + (y - p.y), column = p.sx + (from - p.x);
  const uint8_t* d = dst.Row(y) + from * 3;
  const uint8_t* s = p.src->Row(row) + column * (p.kind == DrawKind::kPaletted ? 1 : 3);
  const bool shares = p.kind == DrawKind::kMasked;
  const size_t at = shares ? static_cast<size_t>(p.src->height - 1 - row) * p.src->width * 3 + column * 3 : 0;
  for (size_t k = 0; k < bytes; k += 64) {
    __builtin_prefetch(d + k, 1);
    if (!shares) {
      __builtin_prefetch(s + k);
      continue;
    }
    __builtin_prefetch(p.runs->source.data() + at + k);
    __builtin_prefetch(p.runs->rest.data() + at + k);
  }
}

constexpr int kRowsAhead = 3;

// Asks for the run lists of destination rows [top, bottom), which every
// row reads first.
void PrefetchRuns(const PlacedPicture& p, int top, int bottom) {
  if (!p.runs) return;
  const DrawRuns& r = *p.runs;
  const int row_from = p.sy + (top - p.y), row_to = p.sy + (bottom - p.y);
  const auto* first = reinterpret_cast<const uint8_t*>(r.row_first.data() + row_from);
  const auto* runs_from = reinterpret_cast<const uint8_t*>(r.runs.data() + r.row_first[row_from]);
  const auto* runs_to = reinterpret_cast<const uint8_t*>(r.runs.data() + r.row_first[row_to]);
  constexpr ptrdiff_t kMostBytes = 4096;  // beyond this the processor's own look-ahead serves
  for (ptrdiff_t k = 0; k < std::min<ptrdiff_t>(ptrdiff_t{row_to - row_from} * 4, kMostBytes); k += 64)
    __builtin_prefetch(first + k);
  for (ptrdiff_t k = 0; k < std::min<ptrdiff_t>(runs_to - runs_from, kMostBytes); k += 64)
    __builtin_prefetch(runs_from + k);
}

template <bool kWide>
[[gnu::always_inline]] inline void DrawRowsOf(const PlacedPicture& p, Surface& dst, int top, int bottom) {
  top = std::max(top, p.y), bottom = std::min(bottom, p.y + p.h);
  if (top >= bottom) return;
  PrefetchRuns(p, top, bottom);
  // Bottom row first: rows are stored bottom-up, so this walks memory forward.
  for (int y = bottom - 1; y >= top; --y) {
    if (y - kRowsAhead >= top) PrefetchRow(p, dst, y - kRowsAhead, p.x, p.x + p.w);
    DrawRow<kWide>(p, dst, y, p.x, p.x + p.w);
  }
}

template <bool kWide>
[[gnu::always_inline]] inline void DrawPiecesOf(const PlacedPicture& p, Surface& dst, const RowPiece* first,
                                                const RowPiece* last) {
  for (const RowPiece* r = first; r != last; ++r) {
    if (last - r > kRowsAhead) PrefetchRow(p, dst, r[kRowsAhead].y, r[kRowsAhead].start, r[kRowsAhead].end);
    DrawRow<kWide>(p, dst, r->y, r->start, r->end);
  }
}

// Flattened: every helper is built into the kernel, for its processor.
void PortableRows(const PlacedPicture& p, Surface& dst, int top, int bottom) {
  DrawRowsOf<false>(p, dst, top, bottom);
}
void PortablePieces(const PlacedPicture& p, Surface& dst, const RowPiece* first, const RowPiece* last) {
  DrawPiecesOf<false>(p, dst, first, last);
}
constexpr DrawKernels kPortableKernels{"portable", PortableRows, PortablePieces};

#ifdef VELQ_WIDE_VECTORS
__attribute__((target("avx2"))) void WideRows(const PlacedPicture& p, Surface& dst, int top, int bottom) {
  DrawRowsOf<true>(p, dst, top, bottom);
}
__attribute__((target("avx2"))) void WidePieces(const PlacedPicture& p, Surface& dst, const RowPiece* first,
                                                const RowPiece* last) {
  DrawPiecesOf<true>(p, dst, first, last);
}
constexpr DrawKernels kWideKernels{"avx2", WideRows, WidePieces};
#endif

}  // namespace

const DrawKernels& PortableKernels() {
  return kPortableKernels;
}

const DrawKernels* WideKernels() {
#ifdef VELQ_WIDE_VECTORS
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return supported ? &kWideKernels : nullptr;
#else
  return nullptr;
#endif
}

const DrawKernels& BestKernels() {
  static const DrawKernels& best = WideKernels() ? *WideKernels() : PortableKernels();
  return best;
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
  DrawSurfaceWith(BestKernels(), src, dst, clip, x, y);
}

void DrawSurfaceWith(const DrawKernels& k, const Surface& src, Surface& dst, const PixelRect& clip, int x, int y) {
  PlacedPicture p;
  PaletteColors colors;
  if (!PlacePicture(src, dst, clip, x, y, &colors, &p)) return;
  k.rows(p, dst, p.y, p.y + p.h);
}

}  // namespace velq
