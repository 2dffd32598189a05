// Small helpers the picture commands share on top of the core readers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/engine.h"
#include "core/readers.h"

namespace velq {

// Picture positions are held within +-2^30: far beyond anything that can
// reach the screen, yet no sum of a position and a picture size overflows.
inline constexpr int32_t kPositionLimit = int32_t{1} << 30;
inline int32_t ClampPosition(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -kPositionLimit, kPositionLimit));
}

// A sprite number read from the script; fatal outside 0..255.
int ReadSpriteNumber(Engine& e);
int CheckSpriteNumber(Engine& e, int32_t n);

// Reads the trailing effect parameter of a picture command, composes the
// dirty area and shows it through the transition.
void RunEffectParameter(Engine& e);

}  // namespace velq
