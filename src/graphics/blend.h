// The blend arithmetic shared by the drawing loops.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velq {

// T[a][b] for bytes a and b. A sixteen-bit division by the constant
// becomes a high multiply and a shift, which vectorises well.
inline uint8_t MulByte(uint8_t a, uint8_t b) {
  return static_cast<uint8_t>(static_cast<uint16_t>(a * b) / uint16_t{255});
}

// d = T[s][a] + T[d][255 - a] over a run of bytes.
inline void BlendRun(uint8_t* __restrict d, const uint8_t* __restrict s, size_t bytes, uint8_t a) {
  const uint8_t rest = static_cast<uint8_t>(255 - a);
  for (size_t i = 0; i < bytes; ++i) d[i] = static_cast<uint8_t>(MulByte(s[i], a) + MulByte(d[i], rest));
}

// d = source + T[d][rest] for every byte: a blend whose picture share was
// worked out beforehand.
inline void BlendShares(uint8_t* __restrict d, const uint8_t* __restrict source, const uint8_t* __restrict rest,
                        size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) d[i] = static_cast<uint8_t>(source[i] + MulByte(d[i], rest[i]));
}

}  // namespace velq
