// "Velqflog.dat" as it may come from anywhere: an accepted log holds at
// most 4,000 names of at most 511 bytes, and writes back to the same names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "persist/persist_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<std::vector<std::string>> names;
  std::string problem;
  if (!velq::ParseFileLog(std::span(data, size), &names, &problem) || !names) return 0;
  if (names->size() > velq::kFileLogCapacity) std::abort();
  for (const std::string& name : *names)
    if (name.size() > velq::kFileLogNameMaxBytes) std::abort();
  std::optional<std::vector<std::string>> again;
  if (!velq::ParseFileLog(velq::BuildFileLog(*names), &again, &problem) || again != names) std::abort();
  return 0;
}
