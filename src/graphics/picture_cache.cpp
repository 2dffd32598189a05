/*
 * Recognises a picture file seen before by its decoder, its size and a digest of its bytes, and
 * hands the pixels already decoded to another Surface. A loader calls Take first, decodes within
 * Room when that finds nothing, and then passes the result to Remember. Entries refer to the
 * pixels weakly, so the cache never keeps a picture alive, and Take and Room drop stale entries
 * before they look.
 */
#include "graphics/picture_cache.h"

#include <algorithm>
#include <functional>

namespace velq {
namespace {

// std::hash promises equal results only within one run of the program, so this value must not be
// written to a file.
uint64_t DigestOf(std::span<const uint8_t> file) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}

}  // namespace

void PictureCache::Prune() {
  std::erase_if(entries_, [](const Entry& entry) {
    const std::shared_ptr<PixelStore> store = entry.store.lock();
    return !store || !store->as_decoded;
  });
}

bool PictureCache::Take(std::string_view decoder, std::span<const uint8_t> file, Surface& surface) {
  Prune();
  const uint64_t digest = DigestOf(file);
  for (const Entry& entry : entries_) {
    if (entry.digest != digest || entry.file_bytes != file.size() || entry.decoder != decoder) continue;
    std::shared_ptr<PixelStore> store = entry.store.lock();
    if (!store) continue;
    surface.AdoptDecoded(std::move(store), entry.width, entry.height, entry.bits, entry.palette);
    return true;
  }
  return false;
}

void PictureCache::Remember(std::string_view decoder, std::span<const uint8_t> file, Surface& surface) {
  std::shared_ptr<PixelStore> store = surface.ShareDecoded();
  if (!store) return;
  Entry entry;
  entry.decoder = decoder;
  entry.file_bytes = file.size();
  entry.digest = DigestOf(file);
  entry.width = surface.width;
  entry.height = surface.height;
  entry.bits = surface.bits_per_pixel;
  entry.palette = surface.Palette();
  entry.pixel_bytes = store->bytes.size();
  entry.store = store;
  entries_.push_back(std::move(entry));
}

size_t PictureCache::Room() {
  Prune();
  size_t held = 0;
  for (const Entry& entry : entries_) held += entry.pixel_bytes;
  // The subtraction is unsigned: without the test, a total above the budget would wrap round to an
  // enormous room instead of 0.
  return held >= budget_bytes_ ? 0 : budget_bytes_ - held;
}

}  // namespace velq
