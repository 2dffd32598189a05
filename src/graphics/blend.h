// The blend arithmetic shared by the drawing loops.
#pragma once

#include <cstdint>

namespace velq {

// floor(x / 255) for any product of two bytes: exactly the value MulTable
// holds for the pair, in a form the compiler can vectorise over runs of
// bytes (tested against the table for every pair).
inline uint32_t Div255(uint32_t x) {
  return (x + 1 + (x >> 8)) >> 8;
}

}  // namespace velq
