// Small helpers the picture commands share on top of the core readers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/engine.h"
#include "core/readers.h"
#include "core/saturate.h"

namespace velq {

// A sprite number read from the script; fatal outside 0..255.
int ReadSpriteNumber(Engine& e);
int CheckSpriteNumber(Engine& e, int32_t n);

// Reads the trailing effect parameter of a picture command, composes the
// dirty area and shows it through the transition.
void RunEffectParameter(Engine& e);

}  // namespace velq
