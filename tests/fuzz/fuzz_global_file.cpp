// "gloval.sav" as it may come from anywhere: whatever the parser accepts
// must write back to a file that reads as the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "persist/persist_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velq::GlobalFile file;
  std::string problem;
  if (!velq::ParseGlobalFile(std::span(data, size), &file, &problem)) return 0;
  // An accepted file is no larger than the area, so its values fit in it.
  const auto bytes = velq::BuildGlobalFile(file);
  if (!bytes) std::abort();
  velq::GlobalFile again;
  if (!velq::ParseGlobalFile(*bytes, &again, &problem) || again.num != file.num || again.str != file.str) std::abort();
  return 0;
}
