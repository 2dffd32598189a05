// The blend table and the drawing of one picture onto another.
#include <algorithm>
#include <cstring>

#include "graphics/blend.h"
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

// floor(x / 255) for any product of two bytes: the same value MulTable
// holds, in a form the compiler can vectorise for whole runs of bytes.
inline uint32_t Div255(uint32_t x) {
  return (x + 1 + (x >> 8)) >> 8;
}

// d = T[s][a] + T[d][255 - a] over a run of bytes.
void BlendRun(uint8_t* __restrict d, const uint8_t* __restrict s, size_t bytes, uint32_t a) {
  for (size_t i = 0; i < bytes; ++i) d[i] = static_cast<uint8_t>(Div255(s[i] * a) + Div255(d[i] * (255 - a)));
}

inline void PutRun(uint8_t* d, const uint8_t* s, size_t pixels, int a) {
  if (a < 0)
    std::memcpy(d, s, pixels * 3);
  else
    BlendRun(d, s, pixels * 3, static_cast<uint32_t>(a));
}

void DrawAlphaMasked(const Surface& src, Surface& dst, const DrawSpan& sp, int alpha) {
  const auto& t = MulTable();
  for (int j = 0; j < sp.h; ++j) {
    const uint8_t* s = src.Row(sp.sy + j) + sp.sx * 3;
    const uint8_t* m = s + sp.mask_offset * 3;  // the mask half of the cell
    uint8_t* d = dst.Row(sp.y + j) + sp.x * 3;
    for (int i = 0; i < sp.w;) {
      const int mask = m[i * 3];
      if (mask == 255) {  // the picture's weight is 0: d stays as it is
        ++i;
        continue;
      }
      if (mask == 0) {  // full weight: a run of plain copies, or of one blend
        const int start = i;
        while (i < sp.w && m[i * 3] == 0) ++i;
        PutRun(d + start * 3, s + start * 3, static_cast<size_t>(i - start), alpha);
        continue;
      }
      // The weight of the picture: 255 - mask, scaled by the alpha if any.
      const int o = alpha < 0 ? 255 - mask : t[255 - mask][alpha];
      const auto& ts = t[o];
      const auto& td = t[255 - o];
      for (int c = 0; c < 3; ++c) d[i * 3 + c] = static_cast<uint8_t>(ts[s[i * 3 + c]] + td[d[i * 3 + c]]);
      ++i;
    }
  }
}

inline uint32_t Pixel24(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16);
}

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

void DrawTrueColor(const Surface& src, Surface& dst, const DrawSpan& sp, int alpha) {
  const bool keyed = src.mode == TransparencyMode::kLeftUp || src.mode == TransparencyMode::kColorKey;
  const uint32_t key = src.mode == TransparencyMode::kLeftUp
                           ? Pixel24(src.Row(0))  // top-left pixel of the whole strip
                           : (src.key_blue & 0xFF) | (src.key_green & 0xFF) << 8 | (src.key_red & 0xFF) << 16;
  const KeyScanner scanner(key);
  for (int j = 0; j < sp.h; ++j) {
    const uint8_t* s = src.Row(sp.sy + j) + sp.sx * 3;
    uint8_t* d = dst.Row(sp.y + j) + sp.x * 3;
    if (!keyed) {
      PutRun(d, s, static_cast<size_t>(sp.w), alpha);
      continue;
    }
    // Runs of pixels that are not the key are drawn together.
    int start = 0;
    auto end_run = [&](int at) {
      if (at > start) PutRun(d + start * 3, s + start * 3, static_cast<size_t>(at - start), alpha);
      start = at + 1;
    };
    int i = 0;
    for (; i + 8 <= sp.w; i += 8) {
      const uint32_t bits = scanner.KeyBits(s + i * 3);
      if (bits == 0) continue;
      for (int k = 0; k < 8; ++k)
        if (bits & (1u << (3 * k))) end_run(i + k);
    }
    for (; i < sp.w; ++i)
      if (Pixel24(s + i * 3) == key) end_run(i);
    end_run(sp.w);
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
