// "envdata" as it may come from anywhere: an accepted file holds settings
// in their ranges and a face name within its limit, and writes back to the
// same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "persist/persist_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velq::EnvironmentFile env;
  std::string problem;
  if (!velq::ParseEnvironmentFile(std::span(data, size), &env, &problem)) return 0;
  const auto in_range = [](int32_t v, int32_t highest) { return v >= 0 && v <= highest; };
  if (!in_range(env.full_screen, 1) || !in_range(env.wave_on, 1) || !in_range(env.text_speed, 2) ||
      !in_range(env.page_mode, 1) || env.face.size() > velq::kFaceNameMaxBytes)
    std::abort();
  velq::EnvironmentFile again;
  if (!velq::ParseEnvironmentFile(velq::BuildEnvironmentFile(env), &again, &problem) ||
      again.full_screen != env.full_screen || again.wave_on != env.wave_on || again.text_speed != env.text_speed ||
      again.page_mode != env.page_mode || again.face != env.face)
    std::abort();
  return 0;
}
