// The built-in picture providers (PNG, JPEG, GIF, chosen by content) on
// any bytes: a picture or nothing, never a crash, a hang or an allocation
// beyond the size limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/plugins.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<velq::DecodedPicture> picture = velq::DecodePicture({data, size});
  if (!picture) return 0;
  // What the engine relies on: the pixel rows of the size it was told.
  const size_t stride = ((static_cast<size_t>(picture->bits_per_pixel) * picture->width + 31) / 32) * 4;
  if (picture->pixels.size() != stride * static_cast<size_t>(picture->height)) std::abort();
  if (picture->bits_per_pixel == 8 && picture->palette.size() != 256) std::abort();
  return 0;
}
