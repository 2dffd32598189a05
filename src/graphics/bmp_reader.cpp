#include "graphics/bmp_reader.h"

#include <cstring>

namespace velq {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

struct BmpHeader {
  int32_t width = 0, height = 0;  // height positive; top_down tells the order
  bool top_down = false;
  int32_t bits = 0;
  uint32_t compression = 0;
  uint32_t colors_used = 0;
  uint32_t info_size = 0;
  uint32_t data_offset = 0;
};

bool ReadHeader(const std::vector<uint8_t>& b, BmpHeader* h) {
  if (b.size() < kFileHeaderBytes + kInfoHeaderBytes) return false;
  h->data_offset = U32(b, 10);
  h->info_size = U32(b, 14);
  h->width = static_cast<int32_t>(U32(b, 18));
  const int64_t height = static_cast<int32_t>(U32(b, 22));
  h->bits = U16(b, 28);
  h->compression = U32(b, 30);
  h->colors_used = U32(b, 46);
  h->top_down = height < 0;
  const int64_t abs_height = height < 0 ? -height : height;
  if (h->width < 1 || abs_height < 1 || h->width > kMaxBmpSide || abs_height > kMaxBmpSide) return false;
  h->height = static_cast<int32_t>(abs_height);
  if (h->compression != 0) return false;
  const int64_t stride = (static_cast<int64_t>(h->bits) * h->width + 31) / 32 * 4;
  return stride * h->height <= kMaxBmpBytes;
}

int PaletteSizeFor(int bits) {
  return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
}

// Where the pixel rows start: the header's offset when it points past the
// palette and inside the file (editors that add data in between rely on
// it) and the rows fit behind it, else directly after the palette.
size_t PixelStart(const BmpHeader& h, size_t palette_end, size_t image_bytes, size_t file_size) {
  if (h.data_offset >= palette_end && h.data_offset <= file_size && image_bytes <= file_size - h.data_offset)
    return h.data_offset;
  return palette_end;
}

void ConvertToTrueColor(const BmpHeader& h, const uint8_t* src, size_t src_stride, Surface& out) {
  out.Create(h.width, h.height, 24);
  for (int32_t r = 0; r < h.height; ++r) {
    const uint8_t* s = src + static_cast<size_t>(r) * src_stride;
    const int32_t y = h.top_down ? r : h.height - 1 - r;  // y counted from the top
    uint8_t* d = out.Row(y);
    for (int32_t x = 0; x < h.width; ++x, d += 3) {
      if (h.bits == 32) {
        d[0] = s[x * 4], d[1] = s[x * 4 + 1], d[2] = s[x * 4 + 2];
      } else {
        const unsigned v = s[x * 2] | (s[x * 2 + 1] << 8);  // x rrrrr ggggg bbbbb
        const unsigned b5 = v & 31, g5 = (v >> 5) & 31, r5 = (v >> 10) & 31;
        d[0] = static_cast<uint8_t>(b5 << 3 | b5 >> 2);
        d[1] = static_cast<uint8_t>(g5 << 3 | g5 >> 2);
        d[2] = static_cast<uint8_t>(r5 << 3 | r5 >> 2);
      }
    }
  }
}

}  // namespace

bool ReadBmp(const std::vector<uint8_t>& b, Surface& out) {
  out.Release();
  BmpHeader h;
  if (!ReadHeader(b, &h)) return false;
  if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) return false;
  const size_t header_end =
      kFileHeaderBytes + (h.info_size >= kInfoHeaderBytes && h.info_size <= b.size() ? h.info_size : kInfoHeaderBytes);
  const int palette_size = PaletteSizeFor(h.bits);
  // A colours-used count beyond what the depth can index is held to the
  // depth's palette; true-colour files may carry an optional table that is
  // skipped.
  size_t entries = palette_size == 0 ? h.colors_used : (h.colors_used == 0 ? palette_size : h.colors_used);
  if (palette_size != 0 && entries > static_cast<size_t>(palette_size)) entries = palette_size;
  if (header_end > b.size() || entries > (b.size() - header_end) / 4) return false;
  const size_t palette_end = header_end + entries * 4;
  const size_t stride = (static_cast<size_t>(h.bits) * h.width + 31) / 32 * 4;
  const size_t image_bytes = stride * h.height;
  const size_t start = PixelStart(h, palette_end, image_bytes, b.size());
  if (start > b.size() || image_bytes > b.size() - start) return false;
  if (h.bits == 16 || h.bits == 32) {
    ConvertToTrueColor(h, b.data() + start, stride, out);
    return true;
  }
  out.Create(h.width, h.height, h.bits);
  if (palette_size != 0) {
    out.palette.resize(entries);
    for (size_t i = 0; i < entries; ++i) {
      const uint8_t* p = b.data() + header_end + i * 4;
      out.palette[i] = PaletteEntry{p[0], p[1], p[2], p[3]};
    }
  }
  if (!h.top_down) {
    std::memcpy(out.pixels.data(), b.data() + start, image_bytes);
  } else {
    for (int32_t r = 0; r < h.height; ++r)
      std::memcpy(out.Row(r), b.data() + start + static_cast<size_t>(r) * stride, stride);
  }
  return true;
}

}  // namespace velq
