// Small helpers the picture commands share on top of the core readers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/engine.h"
#include "core/readers.h"
#include "core/saturate.h"

namespace velq {

// The byte at the read position (NUL at the end of the image).
inline char ByteAtPos(const Engine& e) {
  const auto& s = e.core.script;
  return s.pos < s.text.size() ? s.text[s.pos] : '\0';
}

// True (and the comma consumed) when the next non-blank byte is a comma.
inline bool TakeOptionalComma(Engine& e) {
  SkipBlanks(e);
  if (ByteAtPos(e) != ',') return false;
  ++e.core.script.pos;
  return true;
}

inline std::string ReadStringValue(Engine& e) {
  ReadBuffer buffer;
  return std::string(ReadString(e, buffer));
}

// A sprite number read from the script; fatal outside 0..255.
int ReadSpriteNumber(Engine& e);
int CheckSpriteNumber(Engine& e, int32_t n);

// Reads the trailing effect parameter of a picture command, composes the
// dirty area and shows it through the transition.
void RunEffectParameter(Engine& e);

}  // namespace velq
