// The blend table and the drawing of one picture onto another.
#include "graphics/draw_surface.h"

#include <algorithm>
#include <cstring>

#include "graphics/blend.h"
#include "graphics/graphics.h"

// The drawing loops are built three times where the compiler can: for the
// processors with 512-bit and with 256-bit integer vectors and for the
// baseline every x86-64 has, one of them chosen once at start
// (BestKernels). The arithmetic (and so every pixel) is the same in all.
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
using Bytes64 = uint8_t __attribute__((vector_size(64)));
using Words32 = uint16_t __attribute__((vector_size(64)));

// The helpers below take and give 256- and 512-bit vectors by value. They
// are only ever inlined into the kernels built for such processors (never
// called), so the warning that their calling convention differs without
// those instructions does not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

template <typename V>
[[gnu::always_inline]] inline V Load(const uint8_t* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename V>
[[gnu::always_inline]] inline void Store(uint8_t* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// The byte and word vectors of one step of kStep bytes.
template <int kStep>
struct StepTypes;
template <>
struct StepTypes<32> {
  using B = Bytes32;
  using W = Words16;
};
template <>
struct StepTypes<64> {
  using B = Bytes64;
  using W = Words32;
};

// d = source + T[d][rest] for a vector of bytes, the weights given as
// words for the even bytes and for the odd ones. Each byte is multiplied
// in the word it already sits in, so nothing is unpacked or packed; the
// quotient by 255 is the same integer division as everywhere else.
template <typename B, typename W>
[[gnu::always_inline]] inline B BlendVector(B d, B source, B rest_even, B rest_odd) {
  const W dw = reinterpret_cast<W>(d);
  const W low = static_cast<W>((dw & 0xFF) * reinterpret_cast<W>(rest_even)) / uint16_t{255};
  const W high = static_cast<W>((dw >> 8) * reinterpret_cast<W>(rest_odd)) / uint16_t{255};
  return reinterpret_cast<B>(static_cast<W>(low | static_cast<W>(high << 8))) + source;
}

template <int kStep>
[[gnu::always_inline]] inline typename StepTypes<kStep>::B BlendStep(const uint8_t* d, const uint8_t* source,
                                                                     const uint8_t* rest) {
  using B = typename StepTypes<kStep>::B;
  using W = typename StepTypes<kStep>::W;
  const W r = reinterpret_cast<W>(Load<B>(rest));
  return BlendVector<B, W>(Load<B>(d), Load<B>(source), reinterpret_cast<B>(r & 0xFF), reinterpret_cast<B>(r >> 8));
}

// BlendShares kStep bytes a step. A run that is not a whole number of
// steps ends with a step that overlaps the one before: it is worked out
// from the destination as it was, before any step is stored, so the bytes
// it shares with that step get the same value twice. A run shorter than a
// step takes the next narrower one. Always inlined, into kernels built for
// vectors of that width only.
template <int kStep>
[[gnu::always_inline]] inline void WideBlendShares(uint8_t* d, const uint8_t* source, const uint8_t* rest,
                                                   size_t bytes) {
  if (bytes < kStep) {
    if constexpr (kStep > 32)
      WideBlendShares<kStep / 2>(d, source, rest, bytes);
    else
      BlendShares(d, source, rest, bytes);
    return;
  }
  const size_t tail_at = bytes - kStep;
  const bool ragged = bytes % kStep != 0;
  typename StepTypes<kStep>::B tail;
  if (ragged) tail = BlendStep<kStep>(d + tail_at, source + tail_at, rest + tail_at);
  for (size_t i = 0; i + kStep <= bytes; i += kStep) Store(d + i, BlendStep<kStep>(d + i, source + i, rest + i));
  if (ragged) Store(d + tail_at, tail);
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

// A copy of at least `V` bytes as moves of one vector each, the last one
// overlapping the one before: no call, and no bytes left over. Past a few
// kilobytes the library copy, with its own tricks for long copies, wins.
template <typename V>
[[gnu::always_inline]] inline void CopyVectors(uint8_t* d, const uint8_t* s, size_t bytes) {
  constexpr size_t kSize = sizeof(V), kLong = 4096;
  if (bytes > kLong) {
    std::memcpy(d, s, bytes);
    return;
  }
  V v;
  for (size_t i = 0; i + kSize < bytes; i += kSize) {
    std::memcpy(&v, s + i, kSize);
    std::memcpy(d + i, &v, kSize);
  }
  std::memcpy(&v, s + bytes - kSize, kSize);
  std::memcpy(d + bytes - kSize, &v, kSize);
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
  for (size_t i = 0; i < src.Palette().size() && i < 256; ++i)
    (*colors)[i] = {src.Palette()[i].blue, src.Palette()[i].green, src.Palette()[i].red};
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

using Chunk16 = uint8_t __attribute__((vector_size(16)));

template <int kStep>
[[gnu::always_inline]] inline void CopySpanBytes(uint8_t* d, const uint8_t* s, size_t pixels) {
  const size_t bytes = pixels * 3;
#ifdef VELQ_WIDE_VECTORS
  if constexpr (kStep >= 64) {
    if (bytes >= 64) return CopyVectors<Bytes64>(d, s, bytes);
  }
  if constexpr (kStep >= 32) {
    if (bytes >= 32) return CopyVectors<Bytes32>(d, s, bytes);
  }
#endif
  if (bytes >= 16) return CopyVectors<Chunk16>(d, s, bytes);
  CopyFewPixels(d, s, pixels);
}

// The runs of row `row` that reach into source columns [from, to): the
// first may start before `from`, the last end after `to`.
[[gnu::always_inline]] inline const DrawRun* FirstRunFrom(const DrawRuns& r, int row, int from, const DrawRun** end) {
  const DrawRun* b = r.runs.data() + r.row_first[row];
  const DrawRun* e = r.runs.data() + r.row_first[row + 1];
  *end = e;
  if (e - b > 8) return std::partition_point(b, e, [from](const DrawRun& run) { return run.end <= from; });
  while (b != e && b->end <= from) ++b;
  return b;
}

// One run of a masked row, `a` and `b` counted from the first column
// drawn.
template <int kStep>
[[gnu::always_inline]] inline void DrawMaskedRun(uint8_t* d, const uint8_t* s, const uint8_t* source,
                                                 const uint8_t* rest, int a, int b, bool copy) {
  const size_t at = static_cast<size_t>(a) * 3, pixels = static_cast<size_t>(b - a);
  if (copy) {
    CopySpanBytes<kStep>(d + at, s + at, pixels);
    return;
  }
#ifdef VELQ_WIDE_VECTORS
  if constexpr (kStep > 0) {
    WideBlendShares<kStep>(d + at, source + at, rest + at, pixels * 3);
    return;
  }
#endif
  BlendShares(d + at, source + at, rest + at, pixels * 3);
}

// Where row `row` (from the top), source column `column`, lies in a masked
// picture's shares, in bytes. Everything drawn lies in the current cell,
// whose picture columns start at c * half among the shares and at
// c * cell_width in the picture.
inline size_t SharesAt(const Surface& src, const DrawRuns& runs, int row, int column) {
  const int cells = std::max<int>(src.cell_count, 1), cell_width = src.width / cells;
  const int shift = src.current_cell * (cell_width - cell_width / 2);
  return (static_cast<size_t>(src.height - 1 - row) * runs.shares_width + static_cast<size_t>(column - shift)) * 3;
}

// Source columns [first, last) of row `row` of a masked picture, to `d` (at
// column `first`).
template <int kStep>
[[gnu::always_inline]] inline void DrawMaskedRow(const PlacedPicture& p, int row, int first, int last, uint8_t* d) {
  const Surface& src = *p.src;
  const DrawRuns& runs = *p.runs;
  const uint8_t* s = src.Row(row) + static_cast<size_t>(first) * 3;
  const size_t shares_at = SharesAt(src, runs, row, first);
  const uint8_t* source = runs.source.data() + shares_at;
  const uint8_t* rest = runs.rest.data() + shares_at;
  const bool copy_whole = p.alpha < 0;
  const DrawRun* e;
  for (const DrawRun* r = FirstRunFrom(runs, row, first, &e); r != e && r->start < last; ++r)
    DrawMaskedRun<kStep>(d, s, source, rest, std::max(r->start, first) - first, std::min(r->end, last) - first,
                         !r->partial && copy_whole);
}

// Always inlined, so the blend loops in it are built for the processor of
// the kernel drawing; kStep (the widest vector in bytes, 0 for none)
// only in kernels built for vectors that wide.
template <int kStep>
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
    case DrawKind::kMasked:
      DrawMaskedRow<kStep>(p, row, first, last, d);
      return;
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
  const size_t at = shares ? SharesAt(*p.src, *p.runs, row, column) : 0;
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

// Rows [top, bottom) of a masked picture, bottom row first. What stays the
// same from row to row is worked out once: a small picture's rows are
// short, and the work around each would cost as much as its pixels. Rows
// are stored bottom-up, so each row's bytes follow the last one's.
template <int kStep>
[[gnu::always_inline]] inline void DrawMaskedRows(const PlacedPicture& p, Surface& dst, int top, int bottom) {
  const Surface& src = *p.src;
  const DrawRuns& runs = *p.runs;
  const int cells = std::max<int>(src.cell_count, 1), cell_width = src.width / cells;
  const int first = p.sx, last = p.sx + p.w;  // source columns drawn
  // A single cell drawn uncut: every run of a row lies inside [first, last).
  const bool cut = cells > 1 || first != 0 || p.w != cell_width / 2;
  const bool copy_whole = p.alpha < 0;
  int row = p.sy + (bottom - 1 - p.y);
  const size_t share_row = static_cast<size_t>(runs.shares_width) * 3;
  uint8_t* d = dst.Row(bottom - 1) + static_cast<size_t>(p.x) * 3;
  const uint8_t* s = src.Row(row) + static_cast<size_t>(first) * 3;
  const size_t shares_at = SharesAt(src, runs, row, first);
  const uint8_t* source = runs.source.data() + shares_at;
  const uint8_t* rest = runs.rest.data() + shares_at;
  const size_t dst_stride = static_cast<size_t>(dst.Stride()), src_stride = static_cast<size_t>(src.Stride());
  const DrawRun* all = runs.runs.data();
  for (int y = bottom - 1; y >= top; --y, --row) {
    const DrawRun* r = all + runs.row_first[row];
    const DrawRun* e = all + runs.row_first[row + 1];
    if (!cut) {
      for (; r != e; ++r)
        DrawMaskedRun<kStep>(d, s, source, rest, r->start - first, r->end - first, !r->partial && copy_whole);
    } else {
      for (r = FirstRunFrom(runs, row, first, &e); r != e && r->start < last; ++r)
        DrawMaskedRun<kStep>(d, s, source, rest, std::max(r->start, first) - first, std::min(r->end, last) - first,
                             !r->partial && copy_whole);
    }
    d += dst_stride, s += src_stride, source += share_row, rest += share_row;
  }
}

template <int kStep>
[[gnu::always_inline]] inline void DrawRowsOf(const PlacedPicture& p, Surface& dst, int top, int bottom) {
  top = std::max(top, p.y), bottom = std::min(bottom, p.y + p.h);
  if (top >= bottom) return;
  if (p.kind == DrawKind::kMasked) {
    DrawMaskedRows<kStep>(p, dst, top, bottom);
    return;
  }
  PrefetchRuns(p, top, bottom);
  // Bottom row first: rows are stored bottom-up, so this walks memory forward.
  for (int y = bottom - 1; y >= top; --y) {
    if (kStep == 0 && y - kRowsAhead >= top) PrefetchRow(p, dst, y - kRowsAhead, p.x, p.x + p.w);
    DrawRow<kStep>(p, dst, y, p.x, p.x + p.w);
  }
}

constexpr int kMostKept = 4, kWidestKept = 4;  // key pixels a copy span may hold

// The spans of rows `top` and below from `first` on (up to `last`); the
// next span to draw is returned.
template <int kStep>
[[gnu::always_inline]] inline const CopySpan* DrawCopySpansOf(const PlacedPicture& p, Surface& dst,
                                                              const CopySpan* first, const CopySpan* last, int top,
                                                              const ColumnSpan** kept) {
  const Surface& src = *p.src;
  const int shift = p.x - p.sx;
  uint8_t saved[kMostKept][kWidestKept * 3];
  const ColumnSpan* k = *kept;
  const CopySpan* c = first;
  for (; c != last && c->y >= top; ++c) {
    uint8_t* d = dst.Row(c->y);
    const uint8_t* s = src.Row(p.sy + (c->y - p.y)) + static_cast<ptrdiff_t>(c->start - shift) * 3;
    for (int i = 0; i < c->kept; ++i)
      CopyFewPixels(saved[i], d + k[i].start * 3, static_cast<size_t>(k[i].end - k[i].start));
    CopySpanBytes<kStep>(d + c->start * 3, s, static_cast<size_t>(c->end - c->start));
    for (int i = 0; i < c->kept; ++i)
      CopyFewPixels(d + k[i].start * 3, saved[i], static_cast<size_t>(k[i].end - k[i].start));
    k += c->kept;
  }
  *kept = k;
  return c;
}

template <int kStep>
[[gnu::always_inline]] inline void DrawPiecesOf(const PlacedPicture& p, Surface& dst, const RowPiece* first,
                                                const RowPiece* last) {
  for (const RowPiece* r = first; r != last; ++r) {
    if (last - r > kRowsAhead) PrefetchRow(p, dst, r[kRowsAhead].y, r[kRowsAhead].start, r[kRowsAhead].end);
    DrawRow<kStep>(p, dst, r->y, r->start, r->end);
  }
}

// Flattened: every helper is built into the kernel, for its processor.
void PortableRows(const PlacedPicture& p, Surface& dst, int top, int bottom) {
  DrawRowsOf<0>(p, dst, top, bottom);
}
void PortablePieces(const PlacedPicture& p, Surface& dst, const RowPiece* first, const RowPiece* last) {
  DrawPiecesOf<0>(p, dst, first, last);
}
const CopySpan* PortableCopies(const PlacedPicture& p, Surface& dst, const CopySpan* first, const CopySpan* last,
                               int top, const ColumnSpan** kept) {
  return DrawCopySpansOf<0>(p, dst, first, last, top, kept);
}
constexpr DrawKernels kPortableKernels{"portable", PortableRows, PortablePieces, PortableCopies};

#ifdef VELQ_WIDE_VECTORS
__attribute__((target("avx2"))) void WideRows(const PlacedPicture& p, Surface& dst, int top, int bottom) {
  DrawRowsOf<32>(p, dst, top, bottom);
}
__attribute__((target("avx2"))) void WidePieces(const PlacedPicture& p, Surface& dst, const RowPiece* first,
                                                const RowPiece* last) {
  DrawPiecesOf<32>(p, dst, first, last);
}
__attribute__((target("avx2"))) const CopySpan* WideCopies(const PlacedPicture& p, Surface& dst, const CopySpan* first,
                                                           const CopySpan* last, int top, const ColumnSpan** kept) {
  return DrawCopySpansOf<32>(p, dst, first, last, top, kept);
}
constexpr DrawKernels kWideKernels{"avx2", WideRows, WidePieces, WideCopies};

#define VELQ_AVX512 "avx512f,avx512bw,avx512vl,avx512vbmi"
__attribute__((target(VELQ_AVX512))) void WidestRows(const PlacedPicture& p, Surface& dst, int top, int bottom) {
  DrawRowsOf<64>(p, dst, top, bottom);
}
__attribute__((target(VELQ_AVX512))) void WidestPieces(const PlacedPicture& p, Surface& dst, const RowPiece* first,
                                                       const RowPiece* last) {
  DrawPiecesOf<64>(p, dst, first, last);
}
__attribute__((target(VELQ_AVX512))) const CopySpan* WidestCopies(const PlacedPicture& p, Surface& dst,
                                                                  const CopySpan* first, const CopySpan* last,
                                                                  int top, const ColumnSpan** kept) {
  return DrawCopySpansOf<64>(p, dst, first, last, top, kept);
}
#undef VELQ_AVX512
constexpr DrawKernels kWidestKernels{"avx512", WidestRows, WidestPieces, WidestCopies};
#endif

}  // namespace

const DrawKernels& PortableKernels() {
  return kPortableKernels;
}

const std::vector<const DrawKernels*>& AvailableKernels() {
  static const std::vector<const DrawKernels*> kernels = [] {
    std::vector<const DrawKernels*> k{&kPortableKernels};
#ifdef VELQ_WIDE_VECTORS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) k.push_back(&kWideKernels);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi"))
      k.push_back(&kWidestKernels);
#endif
    return k;
  }();
  return kernels;
}

const DrawKernels& BestKernels() {
  static const DrawKernels& best = *AvailableKernels().back();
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

bool CopiedAsIs(const PlacedPicture& p) {
  // T[s][255] + T[d][0] is s: alpha 255 copies too.
  return (p.kind == DrawKind::kCopy || p.kind == DrawKind::kKeyed) && (p.alpha == -1 || p.alpha == 255);
}

void AppendCopySpans(const PlacedPicture& p, const RowPiece& piece, std::vector<CopySpan>* spans,
                     std::vector<ColumnSpan>* kept) {
  if (!p.runs) {
    spans->push_back(CopySpan{piece.y, piece.start, piece.end, 0});
    return;
  }
  const int shift = p.x - p.sx;  // destination column of source column 0
  const int row = p.sy + (piece.y - p.y);
  CopySpan* open = nullptr;
  ForRunsInRow(*p.runs, row, piece.start - shift, piece.end - shift, [&](int a, int b, bool) {
    a += shift, b += shift;
    if (open && a - open->end <= kWidestKept && open->kept < kMostKept) {
      kept->push_back(ColumnSpan{open->end, a});
      ++open->kept, open->end = b;
      return;
    }
    spans->push_back(CopySpan{piece.y, a, b, 0});
    open = &spans->back();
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
