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

// The pixel rows of a picture. Pictures loaded from the same file hold one
// store between them (graphics/picture_cache.h) instead of a copy each; the
// first write to a store held by more than one picture gives the writer a
// copy of its own, so a write never shows in another picture.
struct PixelStore {
  PixelBuffer bytes;
  // The store is the picture as decoded, and the cache may hand it to
  // later loads; the first write clears it.
  bool as_decoded = false;
  // Run memos found for these pixels (graphics/draw_runs.h), shared by the
  // pictures holding them; emptied by the first write.
  std::vector<std::shared_ptr<const DrawRuns>> run_memos;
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
  const PixelBuffer& Pixels() const { return store_ ? store_->bytes : NoPixels(); }
  // palette_size entries.
  const std::vector<PaletteEntry>& Palette() const { return palette_; }
  // Every way to write the pixels or the palette goes through one of the
  // non-const accessors, which move the version on: a write cannot go by
  // unseen. A pointer taken from one is good for the writes that follow at
  // once, not across a composition.
  std::span<uint8_t> MutablePixels() {
    PixelsChanged();
    return OwnPixels();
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
    return OwnPixels().data() + static_cast<size_t>(height - 1 - y) * Stride();
  }
  const uint8_t* Row(int y) const { return Pixels().data() + static_cast<size_t>(height - 1 - y) * Stride(); }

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

  // The store of a loaded picture, for the cache to hand to later loads;
  // nothing when there is no image. Marks it as the picture as decoded.
  std::shared_ptr<PixelStore> ShareDecoded();
  // Takes a store another load decoded, with the size, depth and palette it
  // was decoded with; the tag fields stay. The pixels are not copied.
  void AdoptDecoded(std::shared_ptr<PixelStore> store, int32_t w, int32_t h, int32_t bits,
                    std::vector<PaletteEntry> palette);
  // The store, when other pictures may hold it too or the cache may hand it
  // out: its run memos may then be shared. Nothing otherwise.
  PixelStore* SharedStore() const {
    return store_ && (store_->as_decoded || store_.use_count() > 1) ? store_.get() : nullptr;
  }

  // Drawing remembers where a keyed or masked picture's visible pixels lie
  // (draw_runs.h), so later draws copy whole runs without looking at every
  // pixel. The memo checks the version, buffer, size, depth, mode, key,
  // alpha and cells.
  mutable std::shared_ptr<const DrawRuns> draw_runs;
  mutable uint64_t draw_runs_version = 0;  // Version() when draw_runs was found or taken

 private:
  void PixelsChanged() {
    version_.Bump();
    known_zero_ = false;
  }
  static const PixelBuffer& NoPixels() {
    static const PixelBuffer none;
    return none;
  }
  // The buffer to write: a copy of its own first when the store is held by
  // another picture too; a store only this picture holds stops being the
  // picture as decoded.
  PixelBuffer& OwnPixels() {
    if (!store_) {
      store_ = std::make_shared<PixelStore>();
    } else if (store_.use_count() > 1) {
      Unshare();
    } else if (store_->as_decoded || !store_->run_memos.empty()) {
      store_->as_decoded = false;
      store_->run_memos.clear();
    }
    return store_->bytes;
  }
  void Unshare();

  std::shared_ptr<PixelStore> store_;
  std::vector<PaletteEntry> palette_;
  PixelVersion version_;
  bool known_zero_ = false;  // every byte of `pixels_` is 0
};

}  // namespace velq
