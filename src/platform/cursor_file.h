// Windows cursor files (.cur, and animated .ani) read into our own cursor
// images. The reader takes the file's bytes and nothing else, so it runs
// the same in both backends and under the fuzzer: every count, size and
// offset is checked against the bytes at hand before it is used.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velq {

// One picture of a cursor: straight (not premultiplied) 0xAARRGGBB
// pixels, rows top-down, and the hot spot inside it.
struct CursorFrame {
  int width = 0, height = 0;
  int hot_x = 0, hot_y = 0;
  std::vector<uint32_t> argb;
};

// What a cursor shows over time: a static cursor has one frame and one
// step; an animated one shows its steps in order, each for `ms`, and then
// starts again.
struct CursorImages {
  struct Step {
    uint32_t frame = 0;  // index into frames
    uint32_t ms = 0;     // at least 1
  };
  std::vector<CursorFrame> frames;
  std::vector<Step> steps;
  bool Animated() const { return steps.size() > 1; }
};

// Bounds on what a cursor file may ask for. Real cursors are at most 256
// pixels square and animations a few dozen frames.
inline constexpr size_t kMaxCursorFileBytes = size_t{4} << 20;
inline constexpr int kMaxCursorSide = 256;
inline constexpr size_t kMaxCursorFrames = 256;
inline constexpr size_t kMaxCursorSteps = 1024;

// Reads a .cur (or .ico) or .ani file. On failure returns nothing and, when
// `why` is given, a short English reason for the diagnostic line.
std::optional<CursorImages> ReadCursorFile(std::span<const uint8_t> bytes, std::string* why = nullptr);

// Reads the cursor file at `path` (a path on disk, through the bounded
// reader of outside input). A file that cannot be read or is no cursor we
// know gives nothing, and a line on standard error naming `shown_name`
// (Shift-JIS, as the script gave it) and the reason.
std::optional<CursorImages> LoadCursorFile(const std::string& path, std::string_view shown_name);

}  // namespace velq
