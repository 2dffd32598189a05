// An off-screen picture: 24-bit (or 8-bit palette) pixels, rows bottom-up,
// blue-green-red, each row padded to a multiple of 4 bytes, plus what is
// needed to draw it onto another picture (transparency, alpha, the cells of
// an animation strip).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/pixel_rect.h"
#include "platform/zeroed_memory.h"

namespace velq {

enum class TransparencyMode : int32_t { kLeftUp = 0, kAlpha = 1, kColorKey = 2, kCopy = 3 };
enum class AnimationMode : int32_t { kLoop = 0, kOnce = 1, kPingPong = 2 };

struct PaletteEntry {
  uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};

struct DrawRuns;

// Memory for pixels, zeroed by the system, whose elements a resize leaves
// as they are: a fresh buffer is already zero, and its pages stay out of
// resident memory until something is drawn on them (a work picture no
// transition has used yet costs nothing). Only Surface resizes one, and it
// clears memory it reuses itself.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateZeroed(n * sizeof(T))); }
  void deallocate(T* p, size_t) { FreeZeroed(p); }
  // Called for elements made without a value (resize): left as they are.
  // Elements made from a value are built the usual way.
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  bool operator==(const ZeroedAllocator&) const = default;
};
using PixelBuffer = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

// A number that changes with every change of a picture's pixels, palette or
// size: kept layers and run memos compare it to know they still hold. It
// only ever grows, also when one picture is assigned over another, so a
// picture never shows a number it has shown before with other pixels.
class PixelVersion {
 public:
  PixelVersion() = default;
  PixelVersion(const PixelVersion& other) : value_(other.value_) {}
  PixelVersion& operator=(const PixelVersion& other) {
    value_ = std::max(value_, other.value_) + 1;
    return *this;
  }
  uint64_t Value() const { return value_; }
  void Bump() { ++value_; }

 private:
  uint64_t value_ = 0;
};

class Surface {
 public:
  // Animation and tag fields, kept across Release.
  uint32_t animation_timestamp_ms = 0;
  int32_t animation_step = 1;
  int32_t key_red = 0, key_green = 0, key_blue = 0;  // ColorKey on 24-bit images
  int32_t key_index = 0;                             // ColorKey on 8-bit images
  int32_t width = 0, height = 0;
  int32_t bits_per_pixel = 0;  // 8 or 24 for drawable images; 0 when empty
  int32_t image_size = 0;      // bytes of pixel data
  int32_t palette_size = 0;    // 2, 16, 256 for 1-, 4-, 8-bit; 0 for 16/24/32
  TransparencyMode mode = TransparencyMode::kCopy;
  int32_t alpha = -1;  // -1 opaque, 0..255 blend factor
  int32_t current_cell = 0;
  int32_t cell_count = 1;
  int32_t cell_time_ms = 0;             // -1: per-cell list in use
  std::vector<int32_t> cell_time_list;  // cell_count entries when cell_time_ms is -1
  AnimationMode animation_mode = AnimationMode::kLoop;

  // image_size bytes; empty when no image.
  const PixelBuffer& Pixels() const { return pixels_; }
  // palette_size entries.
  const std::vector<PaletteEntry>& Palette() const { return palette_; }
  // Every way to write the pixels or the palette goes through one of the
  // non-const accessors, which move the version on: a write cannot go by
  // unseen. A pointer taken from one is good for the writes that follow at
  // once, not across a composition.
  std::span<uint8_t> MutablePixels() {
    PixelsChanged();
    return pixels_;
  }
  std::vector<PaletteEntry>& MutablePalette() {
    PixelsChanged();
    return palette_;
  }
  uint64_t Version() const { return version_.Value(); }

  bool HasImage() const { return bits_per_pixel != 0; }
  int Stride() const { return ((bits_per_pixel * width + 31) / 32) * 4; }
  // Byte address of pixel (x, y), y counted from the top. The non-const
  // one is for writing.
  uint8_t* Row(int y) {
    PixelsChanged();
    return pixels_.data() + static_cast<size_t>(height - 1 - y) * Stride();
  }
  const uint8_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(height - 1 - y) * Stride(); }

  // Releases any image and makes a blank one of the given size and depth.
  void Create(int32_t w, int32_t h, int32_t bits);
  // Frees the image; the tag fields stay as they are.
  void Release();
  // Fills an area with a solid colour (clipped to the picture). Black over
  // a picture known to be all black already writes nothing, so clearing a
  // fresh picture leaves its pages untouched.
  void Fill(const PixelRect& area, uint8_t red, uint8_t green, uint8_t blue);
  PixelRect Bounds() const { return PixelRect{0, 0, width, height}; }
  int CellWidth() const;
  // Blue, green, red of pixel (x, y) (y from the top) for any depth with a
  // palette or 24 bits; black outside the picture or the palette.
  void ColorAt(int x, int y, uint8_t* bgr) const;
  // Copies w x h pixels at (sx, sy) of a 24-bit `src` to (x, y) of this
  // 24-bit Surface, clipped to both.
  void CopyRect(int x, int y, int w, int h, const Surface& src, int sx, int sy);
  // Makes this picture's pixels a copy of `src`'s, created at its size
  // first when the two differ; the tag fields stay.
  void CopyPixels(const Surface& src);

  // Drawing remembers where a keyed or masked picture's visible pixels lie
  // (draw_runs.h), so later draws copy whole runs without looking at every
  // pixel. The memo checks the version, buffer, size, depth, mode, key,
  // alpha and cells.
  mutable std::shared_ptr<const DrawRuns> draw_runs;

 private:
  void PixelsChanged() {
    version_.Bump();
    known_zero_ = false;
  }

  PixelBuffer pixels_;
  std::vector<PaletteEntry> palette_;
  PixelVersion version_;
  bool known_zero_ = false;  // every byte of `pixels_` is 0
};

}  // namespace velq
