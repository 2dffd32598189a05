// The picture buttons of `btn`: screen rectangles that light up under the
// mouse with a block cut from the ButtonSurface.
#pragma once

#include <array>
#include <cstdint>

namespace velq {

struct Button {
  int32_t number = 0;  // what btnwait returns for it
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t source_x = 0, source_y = 0;  // the lit picture's place in the ButtonSurface
  int32_t right = 0, bottom = 0;       // inside: x + width - 1, y + height - 1
};

inline constexpr int kButtonCount = 256;

// In definition order; where buttons overlap the one defined last wins.
struct ButtonTable {
  std::array<Button, kButtonCount> buttons{};
  int count = 0;
};

}  // namespace velq
