// Cursor files from game folders: any bytes are read or refused, never
// read past their end, and a cursor that is read has the pixels, hot spot
// and steps it claims. Cursors the reader takes are then set by a game,
// as a file of its folder, with `mousecursor`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "harness.h"
#include "platform/cursor_file.h"

namespace {

constexpr std::string_view kCursorScript =
    "*define\n"
    "mousecursor \"x.cur\"\n"
    "game\n"
    "*start\n"
    "mousecursor off\n"
    "mousecursor \"x.cur\"\n"
    "end\n";

void CheckImages(const velq::CursorImages& images) {
  for (const velq::CursorFrame& f : images.frames) {
    if (f.width <= 0 || f.height <= 0 || f.argb.size() != static_cast<size_t>(f.width) * f.height) std::abort();
    if (f.hot_x < 0 || f.hot_x >= f.width || f.hot_y < 0 || f.hot_y >= f.height) std::abort();
  }
  if (images.frames.empty() || images.steps.empty()) std::abort();
  for (const velq::CursorImages::Step& s : images.steps)
    if (s.frame >= images.frames.size() || s.ms == 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velq::fuzz;
  const auto images = velq::ReadCursorFile(std::span(data, size));
  if (!images) return 0;
  CheckImages(*images);
  ClearScratchFolder();
  WriteScratchFile("x.cur", std::string_view(reinterpret_cast<const char*>(data), size));
  WriteScratchFile("0.txt", kCursorScript);
  PlayScratchGame(100, 50);
  return 0;
}
