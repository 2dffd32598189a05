// The --input file of a headless run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/input_script.h"

// Aborts, which the fuzzer reports as a crash, if accepted events are out of time order or a
// refusal does not begin with "input line ". Events with equal times are allowed, and empty lists
// pass.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<velq::InputEvent> events;
  std::string error;
  if (velq::ParseInputScript(text, &events, &error)) {
    for (size_t i = 1; i < events.size(); ++i)
      if (events[i - 1].at_ms > events[i].at_ms) std::abort();  // delivered in order
  } else if (error.rfind("input line ", 0) != 0) {
    std::abort();
  }
  return 0;
}
