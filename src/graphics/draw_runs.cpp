// Finding the runs of visible pixels of a keyed or masked picture.
#include "graphics/draw_runs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "graphics/blend.h"

namespace velq {
namespace {

// Finds key pixels eight at a time: the 24 bytes of eight pixels are
// compared with the key repeated in three phases, and a pixel is the key
// when all three of its bytes matched.
class KeyScanner {
 public:
  explicit KeyScanner(uint32_t key) {
    const uint8_t bytes[3] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8),
                              static_cast<uint8_t>(key >> 16)};
    for (int j = 0; j < 3; ++j) {
      pattern_[j] = 0;
      for (int b = 0; b < 8; ++b) pattern_[j] |= uint64_t{bytes[(8 * j + b) % 3]} << (8 * b);
    }
  }
  // Bit 3k is set when pixel k of the eight at `p` is the key.
  uint32_t KeyBits(const uint8_t* p) const {
    uint32_t m = 0;
    for (int j = 0; j < 3; ++j) {
      uint64_t w;
      std::memcpy(&w, p + 8 * j, 8);
      m |= ZeroBytes(w ^ pattern_[j]) << (8 * j);
    }
    return m & (m >> 1) & (m >> 2) & 0x249249u;
  }

 private:
  // One bit per byte of `x` that is zero.
  static uint32_t ZeroBytes(uint64_t x) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t high = ~(((x & kLow7) + kLow7) | x | kLow7);
    return static_cast<uint32_t>(((high >> 7) * 0x0102040810204080ULL) >> 56);
  }
  uint64_t pattern_[3];
};

// Collects the runs of one row from pixels classified one after another.
class RunBuilder {
 public:
  explicit RunBuilder(std::vector<DrawRun>* runs) : runs_(runs) {}
  // Adds [from, to) drawn whole.
  void AddWhole(int32_t from, int32_t to) {
    if (from >= to) return;
    if (!runs_->empty() && open_ && runs_->back().end == from && !runs_->back().partial)
      runs_->back().end = to;
    else
      runs_->push_back(DrawRun{from, to, false});
    open_ = true;
  }
  void EndRow() { open_ = false; }

 private:
  std::vector<DrawRun>* runs_;
  bool open_ = false;
};

void FindKeyed24(const Surface& s, uint32_t key, DrawRuns* r) {
  const KeyScanner scanner(key);
  RunBuilder b(&r->runs);
  for (int y = 0; y < s.height; ++y) {
    r->row_first[y] = static_cast<uint32_t>(r->runs.size());
    const uint8_t* p = s.Row(y);
    int start = 0, i = 0;
    for (; i + 8 <= s.width; i += 8) {
      const uint32_t bits = scanner.KeyBits(p + i * 3);
      if (bits == 0) continue;
      for (int k = 0; k < 8; ++k)
        if (bits & (1u << (3 * k))) b.AddWhole(start, i + k), start = i + k + 1;
    }
    for (; i < s.width; ++i)
      if (Pixel24(p + i * 3) == key) b.AddWhole(start, i), start = i + 1;
    b.AddWhole(start, s.width);
    b.EndRow();
  }
}

void FindKeyed8(const Surface& s, uint32_t key, DrawRuns* r) {
  RunBuilder b(&r->runs);
  for (int y = 0; y < s.height; ++y) {
    r->row_first[y] = static_cast<uint32_t>(r->runs.size());
    const uint8_t* p = s.Row(y);
    int start = 0;
    for (int x = 0; x < s.width; ++x)
      if (p[x] == key) b.AddWhole(start, x), start = x + 1;
    b.AddWhole(start, s.width);
    b.EndRow();
  }
}

// Pixels under a mask of 0 in a row this long or longer are copied rather
// than weighted byte by byte; a shorter stretch costs less to weight along
// with its neighbours than to draw as a run of its own.
constexpr int kMinWholeRun = 64;
// Weighted runs are made at least this long where they can be, taking
// pixels from a neighbouring clear run: the vector loops of the wide
// kernels (32 bytes a step at least, the last step overlapping the one
// before) then have no leftover bytes to do one at a time.
constexpr int kMinBlend = 11;
// A gap of fully clear pixels (mask 255) narrower than this inside a row is
// weighted along with the pixels around it: the weighted blend leaves such
// a pixel as it was, and one longer run is cheaper than two.
constexpr int kMinGap = 16;

int Widened(int n) {
  return std::max(n, kMinBlend);
}

// Splits the pixels [from, to) of a row (masks in `mask`, one per column
// from `from`) into weighted runs and long runs under a mask of 0. The
// weighted blend gives a mask of 0 the plain picture and leaves a mask of
// 255 the destination, so a weighted run may hold such pixels too.
void AddVisibleSpan(const uint8_t* mask, int from, int to, std::vector<DrawRun>* runs) {
  const size_t first = runs->size();
  int weighted_from = from;
  for (int x = from; x < to;) {
    if (mask[x - from] != 0) {
      ++x;
      continue;
    }
    int end = x;
    while (end < to && mask[end - from] == 0) ++end;
    int start = x;
    if (start > weighted_from) start = std::min(end, weighted_from + Widened(start - weighted_from));
    if (end - start >= kMinWholeRun - kMinBlend || (x == from && end == to)) {
      if (start > weighted_from) runs->push_back(DrawRun{weighted_from, start, true});
      runs->push_back(DrawRun{start, end, false});
      weighted_from = end;
    }
    x = end;
  }
  if (to <= weighted_from) return;
  // A weighted tail after a clear run borrows from the clear run's end.
  if (runs->size() > first && runs->back().end == weighted_from && !runs->back().partial) {
    const int start = to - Widened(to - weighted_from);
    if (start >= runs->back().start + kMinBlend) runs->back().end = weighted_from = start;
  }
  runs->push_back(DrawRun{weighted_from, to, true});
}

// Adds the runs of the picture columns [0, half) of one cell (masks in
// `mask`) at source column `left`. With an alpha every visible pixel is
// weighted, so a stretch between wide gaps is one weighted run. A short
// stretch is widened over clear pixels beside it where the cell allows, so
// the blend has no bytes left over to do one at a time.
void AddCellRuns(const uint8_t* mask, int half, int left, bool weigh_all, std::vector<DrawRun>* runs) {
  int taken = 0;  // columns before this belong to runs already added
  for (int i = 0; i < half;) {
    if (mask[i] == 255) {
      ++i;
      continue;
    }
    int end = i + 1, last = i + 1;  // `last`: one past the last visible pixel
    while (end < half && (mask[end] != 255 || end - last < kMinGap)) {
      if (mask[end] != 255) last = end + 1;
      ++end;
    }
    const int width = Widened(last - i);
    const int to = std::min(half, i + width), from = std::max(taken, std::min(i, to - width));
    const bool whole = std::all_of(mask + from, mask + to, [](uint8_t m) { return m == 0; });
    if (weigh_all && !whole)
      runs->push_back(DrawRun{left + from, left + to, true});
    else
      AddVisibleSpan(mask + from, left + from, left + to, runs);
    taken = to;
    i = std::max(end, to);
  }
}

// The mask of a picture column lies half a cell to its right; its blue
// byte is the weight of what is behind. The picture's share of every byte,
// T[s][o], and the weight left for what is behind, 255 - o, are worked out
// here once, so a draw does one product per byte.
void FindMasked(const Surface& s, int alpha, DrawRuns* r) {
  const int cells = std::max<int>(s.cell_count, 1);
  const int cw = s.width / cells, half = cw / 2;
  // Only the picture halves are kept, cell after cell: the draw reads no
  // line of a mask column.
  r->shares_width = cells * half;
  const size_t row_bytes = static_cast<size_t>(r->shares_width) * 3;
  r->source.assign(row_bytes * s.height, 0);
  r->rest.assign(row_bytes * s.height, 255);
  std::vector<uint8_t> mask(static_cast<size_t>(half));
  for (int y = 0; y < s.height; ++y) {
    r->row_first[y] = static_cast<uint32_t>(r->runs.size());
    const uint8_t* p = s.Row(y);
    const size_t stored_row = static_cast<size_t>(s.height - 1 - y);  // bottom-up, as the pixels
    uint8_t* source = r->source.data() + row_bytes * stored_row;
    uint8_t* rest = r->rest.data() + row_bytes * stored_row;
    for (int c = 0; c < cells; ++c) {  // runs never join across cells
      const int left = c * cw;
      for (int i = 0; i < half; ++i) {
        mask[i] = p[(left + half + i) * 3];
        const auto weight = static_cast<uint8_t>(255 - mask[i]);
        const uint8_t o = alpha < 0 ? weight : MulByte(weight, static_cast<uint8_t>(alpha));
        const uint8_t* picture = p + static_cast<size_t>(left + i) * 3;
        const size_t at = static_cast<size_t>(c * half + i);
        for (int k = 0; k < 3; ++k)
          source[at * 3 + k] = MulByte(picture[k], o), rest[at * 3 + k] = static_cast<uint8_t>(255 - o);
      }
      AddCellRuns(mask.data(), half, left, alpha >= 0, &r->runs);
    }
  }
}

// Whether runs found for these very pixels fit the way `s` draws them.
bool FitsPixels(const DrawRuns& r, const Surface& s, uint32_t key, int alpha) {
  return r.pixels == s.Pixels().data() && r.bytes == s.Pixels().size() && r.width == s.width && r.height == s.height &&
         r.bits == s.bits_per_pixel && r.cells == s.cell_count && r.mode == s.mode && r.key == key && r.alpha == alpha;
}

bool Fits(const DrawRuns& r, const Surface& s, uint32_t key, int alpha) {
  return s.draw_runs_version == s.Version() && FitsPixels(r, s, key, alpha);
}

// A store keeps this many memos for the pictures that hold it (one per way
// of drawing it; the same picture in many sprites needs one).
constexpr size_t kStoreMemos = 4;

void Remember(const Surface& s, std::shared_ptr<const DrawRuns> runs) {
  s.draw_runs = std::move(runs);
  s.draw_runs_version = s.Version();
}

// What runs are found for, without any runs yet.
DrawRuns DrawRunsHead(const Surface& s, uint32_t key, int alpha) {
  DrawRuns r;
  r.pixels = s.Pixels().data();
  r.bytes = s.Pixels().size();
  r.width = s.width, r.height = s.height, r.bits = s.bits_per_pixel, r.cells = s.cell_count;
  r.mode = s.mode, r.key = key, r.alpha = alpha;
  return r;
}

std::shared_ptr<DrawRuns> FindRuns(const Surface& s, uint32_t key, int alpha) {
  auto r = std::make_shared<DrawRuns>(DrawRunsHead(s, key, alpha));
  r->row_first.assign(static_cast<size_t>(s.height) + 1, 0);
  if (s.mode == TransparencyMode::kAlpha)
    FindMasked(s, alpha, r.get());
  else if (s.bits_per_pixel == 8)
    FindKeyed8(s, key, r.get());
  else
    FindKeyed24(s, key, r.get());
  r->row_first[s.height] = static_cast<uint32_t>(r->runs.size());
  return r;
}

}  // namespace

uint32_t DrawKey(const Surface& s) {
  if (s.mode == TransparencyMode::kLeftUp)  // the top-left pixel of the whole strip
    return s.bits_per_pixel == 8 ? s.Row(0)[0] : Pixel24(s.Row(0));
  if (s.bits_per_pixel == 8) return static_cast<uint32_t>(s.key_index);
  return (s.key_blue & 0xFF) | (s.key_green & 0xFF) << 8 | (s.key_red & 0xFF) << 16;
}

const DrawRuns& RunsFor(const Surface& s) {
  const bool masked = s.mode == TransparencyMode::kAlpha;
  const uint32_t key = masked ? 0 : DrawKey(s);
  // Only an alpha picture's runs depend on its alpha.
  const int alpha = masked && s.alpha != -1 ? std::clamp<int>(s.alpha, 0, 255) : -1;
  if (s.draw_runs && Fits(*s.draw_runs, s, key, alpha)) return *s.draw_runs;
  // Pictures holding the same store share its memos: a store is never
  // written while it keeps any.
  PixelStore* store = s.SharedStore();
  if (store)
    for (const auto& memo : store->run_memos)
      if (FitsPixels(*memo, s, key, alpha)) {
        Remember(s, memo);
        return *s.draw_runs;
      }
  // The stale memo goes first: its memory may be wanted for the new one.
  s.draw_runs.reset();
  std::shared_ptr<DrawRuns> r;
  try {
    r = FindRuns(s, key, alpha);
  } catch (const std::bad_alloc&) {
    // No memory is left for the runs of a huge picture (many alphas of
    // one, say): it is drawn as nothing this time rather than ending the
    // run, and its runs are looked for again at its next draw.
    auto none = std::make_shared<DrawRuns>();
    *none = DrawRunsHead(s, key, alpha);
    none->row_first.assign(static_cast<size_t>(s.height) + 1, 0);
    s.draw_runs = std::move(none);
    s.draw_runs_version = 0;  // never the version of a picture with an image
    return *s.draw_runs;
  }
  if (store) {
    if (store->run_memos.size() >= kStoreMemos) store->run_memos.erase(store->run_memos.begin());
    store->run_memos.push_back(r);
  }
  Remember(s, std::move(r));
  return *s.draw_runs;
}

}  // namespace velq
