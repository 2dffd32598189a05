// Pictures decoded once however often they are shown. A game that shows
// one picture in many sprites, or a save that names it many times, holds
// one copy of its pixels (each Surface keeps its own tag fields, and a
// write gives the writer a copy of its own: graphics/surface.h). The cache
// only remembers pictures some Surface still holds, and it bounds the
// pixels of all the pictures held, so a hostile game fails with a load
// error instead of running out of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/surface.h"

namespace velq {

// The most pixel bytes the pictures held from files may take together:
// some fifty times what a game of 640x480 pictures ever holds at once
// (every sprite and a background filled with full-screen animation strips
// stays far below it), and well inside the memory of any machine that
// plays such games.
inline constexpr size_t kDecodedPictureBudget = size_t{1} << 30;

class PictureCache {
 public:
  PictureCache() = default;
  explicit PictureCache(size_t budget_bytes) : budget_bytes_(budget_bytes) {}
  // Gives `surface` (already released) the pixels of a held picture decoded
  // by `decoder` (the extension's reader: "bmp" or a plug-in library) from
  // exactly these file bytes. False when none is held.
  bool Take(std::string_view decoder, std::span<const uint8_t> file, Surface& surface);
  // Remembers the picture `surface` has just decoded from `file`.
  void Remember(std::string_view decoder, std::span<const uint8_t> file, Surface& surface);
  // The pixel bytes a new picture may still take within the budget.
  size_t Room();

 private:
  struct Entry {
    std::string decoder;
    size_t file_bytes = 0;
    uint64_t digest = 0;
    int32_t width = 0, height = 0, bits = 0;
    std::vector<PaletteEntry> palette;
    size_t pixel_bytes = 0;
    std::weak_ptr<PixelStore> store;
  };
  // Forgets pictures nobody holds any longer, or that were written to.
  void Prune();
  size_t budget_bytes_ = kDecodedPictureBudget;
  std::vector<Entry> entries_;
};

}  // namespace velq
