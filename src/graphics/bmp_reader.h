// The built-in reader of BMP files.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/surface.h"

namespace velq {

// Largest picture side and pixel buffer accepted.
inline constexpr int32_t kMaxBmpSide = 32767;
inline constexpr int64_t kMaxBmpBytes = 256LL * 1024 * 1024;

// Decodes an uncompressed BMP into `out`'s image fields (the tag fields are
// left alone). 1-, 4-, 8- and 24-bit pictures are kept as they are; 16- and
// 32-bit pictures (standard or bit-field channel layouts) become 24-bit, and
// top-down files are turned the right way up, so everything drawable is in
// the usual layout. Returns false, with `out` left without an image, for
// anything it cannot read whole: a short or damaged file, an absurd size,
// run-length or other compression, an unknown depth. Never reads outside
// `bytes`. A picture within the limits whose pixels need more than
// `memory_bytes` is not read: it fails as memory running out does, with
// std::bad_alloc (as it also does when memory runs out), `out` empty.
bool ReadBmp(const std::vector<uint8_t>& bytes, Surface& out, size_t memory_bytes = kMaxBmpBytes);

}  // namespace velq
