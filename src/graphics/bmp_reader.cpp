#include "graphics/bmp_reader.h"

#include <bit>
#include <cstring>
#include <new>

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
  uint32_t masks[3] = {0, 0, 0};  // red, green, blue bits of a 16- or 32-bit pixel
};

constexpr uint32_t kBitFields = 3;
constexpr size_t kMaskBytes = 12;

// The channel masks of a 16- or 32-bit picture: the header's own for a
// bit-field file (they follow the 40-byte header, or sit inside a longer
// one at the same place), else the standard 5-5-5 and 8-8-8 layouts.
bool ReadMasks(const std::vector<uint8_t>& b, BmpHeader* h) {
  if (h->compression == kBitFields) {
    if (b.size() < kFileHeaderBytes + kInfoHeaderBytes + kMaskBytes) return false;
    for (int i = 0; i < 3; ++i) h->masks[i] = U32(b, kFileHeaderBytes + kInfoHeaderBytes + 4 * i);
    return h->masks[0] && h->masks[1] && h->masks[2];
  }
  if (h->bits == 16) h->masks[0] = 0x7C00, h->masks[1] = 0x03E0, h->masks[2] = 0x001F;
  if (h->bits == 32) h->masks[0] = 0xFF0000, h->masks[1] = 0xFF00, h->masks[2] = 0xFF;
  return true;
}

bool ReadHeader(const std::vector<uint8_t>& b, BmpHeader* h) {
  if (b.size() < kFileHeaderBytes + kInfoHeaderBytes) return false;
  h->data_offset = U32(b, 10);
  h->info_size = U32(b, 14);
  h->width = static_cast<int32_t>(U32(b, 18));
  const int64_t height = static_cast<int32_t>(U32(b, 22));
  h->bits = U16(b, 28);
  h->compression = U32(b, 30);
  h->colors_used = U32(b, 46);
  // Older 12-byte core headers lay the fields out differently.
  if (h->info_size < kInfoHeaderBytes) return false;
  h->top_down = height < 0;
  const int64_t abs_height = height < 0 ? -height : height;
  if (h->width < 1 || abs_height < 1 || h->width > kMaxBmpSide || abs_height > kMaxBmpSide) return false;
  h->height = static_cast<int32_t>(abs_height);
  const bool bit_fields = h->compression == kBitFields && (h->bits == 16 || h->bits == 32);
  if (h->compression != 0 && !bit_fields) return false;
  if ((h->bits == 16 || h->bits == 32) && !ReadMasks(b, h)) return false;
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

// One channel of a packed pixel scaled to 0..255.
uint8_t Channel(uint32_t v, uint32_t mask) {
  const int shift = std::countr_zero(mask);
  const uint32_t field = mask >> shift;
  const uint32_t value = (v & mask) >> shift;
  const int bits = std::bit_width(field);
  if (bits >= 8) return static_cast<uint8_t>(value >> (bits - 8));
  return static_cast<uint8_t>((value * 255 + field / 2) / field);
}

void ConvertToTrueColor(const BmpHeader& h, const uint8_t* src, size_t src_stride, Surface& out) {
  out.Create(h.width, h.height, 24);
  const int bytes = h.bits / 8;
  for (int32_t r = 0; r < h.height; ++r) {
    const uint8_t* s = src + static_cast<size_t>(r) * src_stride;
    const int32_t y = h.top_down ? r : h.height - 1 - r;  // y counted from the top
    uint8_t* d = out.Row(y);
    for (int32_t x = 0; x < h.width; ++x, d += 3, s += bytes) {
      const uint32_t v = bytes == 4 ? (s[0] | s[1] << 8 | s[2] << 16 | static_cast<uint32_t>(s[3]) << 24)
                                    : static_cast<uint32_t>(s[0] | s[1] << 8);
      d[0] = Channel(v, h.masks[2]);
      d[1] = Channel(v, h.masks[1]);
      d[2] = Channel(v, h.masks[0]);
    }
  }
}

}  // namespace

bool ReadBmp(const std::vector<uint8_t>& b, Surface& out, size_t memory_bytes) {
  out.Release();
  BmpHeader h;
  if (!ReadHeader(b, &h)) return false;
  if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) return false;
  // Later header versions are longer; their palette follows the whole header.
  if (h.info_size > b.size() - kFileHeaderBytes) return false;
  const size_t header_end = kFileHeaderBytes + h.info_size;
  const int palette_size = PaletteSizeFor(h.bits);
  // A colours-used count beyond what the depth can index is held to the
  // depth's palette; true-colour files may carry an optional table that is
  // skipped.
  size_t entries = palette_size == 0 ? h.colors_used : (h.colors_used == 0 ? palette_size : h.colors_used);
  if (palette_size != 0 && entries > static_cast<size_t>(palette_size)) entries = palette_size;
  if (header_end > b.size() || entries > (b.size() - header_end) / 4) return false;
  // A bit-field file with the short header keeps its masks before the rows.
  const size_t masks_after_header = h.compression == kBitFields && h.info_size == kInfoHeaderBytes ? kMaskBytes : 0;
  const size_t palette_end = header_end + masks_after_header + entries * 4;
  const size_t stride = (static_cast<size_t>(h.bits) * h.width + 31) / 32 * 4;
  const size_t image_bytes = stride * h.height;
  const size_t start = PixelStart(h, palette_end, image_bytes, b.size());
  if (start > b.size() || image_bytes > b.size() - start) return false;
  // 16- and 32-bit pictures are kept at 24 bits.
  const bool converted = h.bits == 16 || h.bits == 32;
  const size_t kept_bytes = converted ? (size_t{24} * h.width + 31) / 32 * 4 * h.height : image_bytes;
  if (kept_bytes > memory_bytes) throw std::bad_alloc();
  if (converted) {
    ConvertToTrueColor(h, b.data() + start, stride, out);
    return true;
  }
  out.Create(h.width, h.height, h.bits);
  if (palette_size != 0) {
    std::vector<PaletteEntry>& palette = out.MutablePalette();
    palette.resize(entries);
    for (size_t i = 0; i < entries; ++i) {
      const uint8_t* p = b.data() + header_end + i * 4;
      palette[i] = PaletteEntry{p[0], p[1], p[2], p[3]};
    }
  }
  if (!h.top_down) {
    std::memcpy(out.MutablePixels().data(), b.data() + start, image_bytes);
  } else {
    for (int32_t r = 0; r < h.height; ++r)
      std::memcpy(out.Row(r), b.data() + start + static_cast<size_t>(r) * stride, stride);
  }
  return true;
}

}  // namespace velq
