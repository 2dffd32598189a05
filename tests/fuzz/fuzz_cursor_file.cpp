// Cursor files from game folders: any bytes are read or refused, never
// read past their end, and a picture that is read has the pixels it claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/cursors/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto images = velq::ReadCursorFile(std::span(data, size));
  if (!images) return 0;
  for (const velq::CursorFrame& f : images->frames) {
    if (f.width <= 0 || f.height <= 0 || f.argb.size() != static_cast<size_t>(f.width) * f.height) std::abort();
    if (f.hot_x < 0 || f.hot_x >= f.width || f.hot_y < 0 || f.hot_y >= f.height) std::abort();
  }
  for (const velq::CursorImages::Step& s : images->steps)
    if (s.frame >= images->frames.size() || s.ms == 0) std::abort();
  return 0;
}
