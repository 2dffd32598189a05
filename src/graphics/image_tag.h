// The optional prefix of a picture name, ":" ... ";", that says how the
// picture is drawn and whether it is an animation strip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/surface.h"

namespace velq {

struct ImageTag {
  bool has_mode = false;  // false: the transmode default applies
  TransparencyMode mode = TransparencyMode::kCopy;
  bool has_key_color = false;
  int32_t key_red = 0, key_green = 0, key_blue = 0;
  bool has_key_index = false;
  int32_t key_index = 0;
  bool stamped = false;  // characters followed the mode: the load time is noted
  bool animated = false;
  int32_t cell_count = 1;
  int32_t cell_time_ms = 0;  // -1: cell_time_list
  std::vector<int32_t> cell_time_list;
  int32_t animation_mode = 0;
};

enum class TagParse { kOk, kTagError, kColorError };

// Parses the tag at the start of `name` (a name not starting with ':' has
// none). On success `*file_start` is the index where the file name begins.
TagParse ParseImageTag(std::string_view name, ImageTag* tag, size_t* file_start);

}  // namespace velq
