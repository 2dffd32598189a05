// The tag in front of a picture name (":a/3,100,0;name.bmp").
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "graphics/image_tag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  velq::ImageTag tag;
  size_t file_start = 0;
  if (velq::ParseImageTag(name, &tag, &file_start) == velq::TagParse::kOk) {
    // The file name starts inside the name (or just past its end).
    if (file_start > name.size() + 1) std::abort();
    if (tag.animated && tag.cell_time_ms == -1 && tag.cell_time_list.empty() && tag.cell_count > 0) std::abort();
  }
  return 0;
}
