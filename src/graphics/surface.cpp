/*
 * Holds the pixel work behind a picture: making, freeing, filling, reading and copying its rows.
 * Pixels live in a reference-counted store that several pictures may hold, so writes go through
 * Row or OwnPixels, which first give the writer a store of its own when another picture holds it
 * too. Those paths also move the version on and drop the known-zero flag, so code that sets the
 * flag does so after its last write.
 */
#include "graphics/surface.h"

#include <algorithm>
#include <cstring>

namespace velq {
namespace {

int32_t PaletteSizeFor(int32_t bits) {
  return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : (bits == 16 || bits == 24 || bits == 32) ? 0 : 2;
}

}  // namespace

void Surface::Create(int32_t w, int32_t h, int32_t bits) {
  // The pixel buffer keeps its capacity: an engine start re-creates the
  // same screen surfaces every time, and a reset loop must stay cheap. A
  // store other pictures hold, or one the cache may hand out, is theirs:
  // this picture then starts one of its own.
  const int32_t stride = ((bits * w + 31) / 32) * 4;
  // Rows are rounded up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, so 4 words or 16
  // bytes.
  const auto bytes = static_cast<size_t>(stride) * static_cast<size_t>(h);
  std::shared_ptr<PixelStore> store;
  // This second reference keeps the buffer alive through Release below, so the holder count has to
  // be tested before it is taken.
  if (store_ && store_.use_count() == 1 && !store_->as_decoded && store_->bytes.capacity() >= bytes) store = store_;
  // When memory runs out the picture is left without an image, never with
  // a size its pixels do not have.
  Release();
  if (store) {
    store->run_memos.clear();
    store->bytes.assign(bytes, 0);
  } else {
    store = std::make_shared<PixelStore>();
    store->bytes.resize(bytes);  // zero already: see ZeroedAllocator
  }
  palette_.assign(static_cast<size_t>(PaletteSizeFor(bits)), PaletteEntry{});
  store_ = std::move(store);
  width = w;
  height = h;
  bits_per_pixel = bits;
  palette_size = PaletteSizeFor(bits);
  image_size = stride * h;
  // Must come after Release, which clears the flag.
  known_zero_ = true;
}

void Surface::Release() {
  draw_runs.reset();
  PixelsChanged();
  store_.reset();
  palette_.clear();
  known_zero_ = false;
  bits_per_pixel = 0;
  width = height = image_size = palette_size = 0;
}

void Surface::Fill(const PixelRect& area, uint8_t red, uint8_t green, uint8_t blue) {
  if (bits_per_pixel != 24) return;
  const PixelRect a = Intersect(area, Bounds());
  if (a.left >= a.right) return;
  const bool black = red == 0 && green == 0 && blue == 0;
  if (black && known_zero_) return;
  // A grey (black and white above all) is one byte repeated.
  const bool grey = red == green && green == blue;
  for (int y = a.top; y < a.bottom; ++y) {
    // The non-const Row clears known_zero_ on each call, which is why the flag is set again only
    // after the loop.
    uint8_t* p = Row(y) + a.left * 3;
    if (grey) {
      std::memset(p, red, static_cast<size_t>(a.right - a.left) * 3);
      continue;
    }
    for (int x = a.left; x < a.right; ++x, p += 3) {
      p[0] = blue;
      p[1] = green;
      p[2] = red;
    }
  }
  // Row padding is not written here, so the flag needs rows without any: 640 pixels give 1920
  // bytes either way, but 5 pixels use 15 of 16.
  if (black && a == Bounds() && Stride() == width * 3) known_zero_ = true;
}

int Surface::CellWidth() const {
  int cw = width / std::max(cell_count, 1);
  return mode == TransparencyMode::kAlpha ? cw / 2 : cw;
}

void Surface::ColorAt(int x, int y, uint8_t* bgr) const {
  bgr[0] = bgr[1] = bgr[2] = 0;
  if (!HasImage() || x < 0 || y < 0 || x >= width || y >= height) return;
  const uint8_t* row = Row(y);
  if (bits_per_pixel == 24) {
    std::memcpy(bgr, row + x * 3, 3);
    return;
  }
  int index = -1;
  if (bits_per_pixel == 8) index = row[x];
  // The left pixel of a pair is in the high four bits: x = 3 reads the low half of byte 1.
  if (bits_per_pixel == 4) index = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
  if (bits_per_pixel == 1) index = (row[x / 8] >> (7 - x % 8)) & 1;
  if (index < 0 || index >= static_cast<int>(palette_.size())) return;
  bgr[0] = palette_[index].blue, bgr[1] = palette_[index].green, bgr[2] = palette_[index].red;
}

void Surface::CopyPixels(const Surface& src) {
  if (width != src.width || height != src.height || bits_per_pixel != src.bits_per_pixel)
    Create(src.width, src.height, src.bits_per_pixel);
  PixelsChanged();
  const PixelBuffer& from = src.Pixels();
  std::copy(from.begin(), from.end(), OwnPixels().begin());
}

// Needs a store. The new one starts with no memos and not marked as decoded, while the other
// holders keep the old one.
void Surface::Unshare() {
  auto copy = std::make_shared<PixelStore>();
  copy->bytes.resize(store_->bytes.size());
  std::copy(store_->bytes.begin(), store_->bytes.end(), copy->bytes.begin());
  store_ = std::move(copy);
}

std::shared_ptr<PixelStore> Surface::ShareDecoded() {
  if (!store_ || !HasImage()) return nullptr;
  store_->as_decoded = true;
  return store_;
}

void Surface::AdoptDecoded(std::shared_ptr<PixelStore> store, int32_t w, int32_t h, int32_t bits,
                           std::vector<PaletteEntry> palette) {
  draw_runs.reset();
  PixelsChanged();
  store_ = std::move(store);
  width = w;
  height = h;
  bits_per_pixel = bits;
  palette_size = PaletteSizeFor(bits);
  // Stride reads width and bits_per_pixel, so both are set before this.
  image_size = Stride() * h;
  palette_ = std::move(palette);
}

void Surface::CopyRect(int x, int y, int w, int h, const Surface& src, int sx, int sy) {
  if (bits_per_pixel != 24 || src.bits_per_pixel != 24) return;
  // A negative start moves the other side along and shortens the copy: sx = -5, x = 10, w = 20
  // becomes sx = 0, x = 15, w = 15.
  if (sx < 0) x -= sx, w += sx, sx = 0;
  if (sy < 0) y -= sy, h += sy, sy = 0;
  if (x < 0) sx -= x, w += x, x = 0;
  if (y < 0) sy -= y, h += y, y = 0;
  w = std::min({w, static_cast<int>(width) - x, static_cast<int>(src.width) - sx});
  h = std::min({h, static_cast<int>(height) - y, static_cast<int>(src.height) - sy});
  if (w <= 0 || h <= 0) return;
  for (int j = 0; j < h; ++j) std::memmove(Row(y + j) + x * 3, src.Row(sy + j) + sx * 3, static_cast<size_t>(w) * 3);
}

}  // namespace velq
