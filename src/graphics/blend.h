// The blend arithmetic shared by the drawing loops.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velq {

// floor(x / 255) for any product of two bytes: exactly the value MulTable
// holds for the pair, in a form the compiler can vectorise over runs of
// bytes (tested against the table for every pair).
inline uint32_t Div255(uint32_t x) {
  return (x + 1 + (x >> 8)) >> 8;
}

// The same in 16 bits: x + 1 + (x >> 8) stays below 65,536 for any product
// of two bytes, so sixteen-bit lanes suffice and twice as many fit in a
// vector register.
inline uint16_t Div255Narrow(uint16_t x) {
  return static_cast<uint16_t>(static_cast<uint16_t>(x + 1 + (x >> 8)) >> 8);
}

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

// d = T[s][o] + T[d][255 - o] with o = w, or T[w][a] when `a` is 0..255,
// for every byte.
inline void BlendWeighted(uint8_t* __restrict d, const uint8_t* __restrict s, const uint8_t* __restrict w, size_t bytes,
                          int a) {
  if (a < 0) {
    for (size_t i = 0; i < bytes; ++i)
      d[i] = static_cast<uint8_t>(MulByte(s[i], w[i]) + MulByte(d[i], static_cast<uint8_t>(255 - w[i])));
    return;
  }
  const auto scale = static_cast<uint8_t>(a);
  for (size_t i = 0; i < bytes; ++i) {
    const uint8_t o = MulByte(w[i], scale);
    d[i] = static_cast<uint8_t>(MulByte(s[i], o) + MulByte(d[i], static_cast<uint8_t>(255 - o)));
  }
}

}  // namespace velq
