// Positions a script gives (pictures, the text cursor) are held within
// +-2^30: far beyond anything that can reach the screen, yet the sum of two
// of them never overflows a 32-bit int. Arithmetic on them is done in 64
// bits and then brought back with ClampPosition, so every result that can
// matter on the screen stays as it is.
#pragma once

#include <algorithm>
#include <cstdint>

namespace velq {

inline constexpr int32_t kPositionLimit = int32_t{1} << 30;

inline int32_t ClampPosition(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -kPositionLimit, kPositionLimit));
}

}  // namespace velq
