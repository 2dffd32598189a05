// The script checker: the input is a game's 0.txt, checked beside a
// picture, a sound and an archive so that the file lookups find something.
// Whatever the script holds, the check returns a report.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "check/check_platform.h"
#include "check/script_check.h"
#include "core/engine.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velq::fuzz;
  ClearScratchFolder();
  WriteScratchFile("0.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  static const std::string picture = SeedFile("picture/rgb24.bmp");
  WriteScratchFile("a.bmp", picture);
  WriteScratchFile("b.wav", "RIFF");
  // One engine for many checks, as a caller checking many games keeps: a
  // fresh one per input cost more than most checks. Every 64th input it
  // is made afresh, so that making an engine and destroying one after a
  // check stay under test too.
  struct CheckEngine {
    velq::CheckPlatform platform;
    velq::Engine engine{platform};
  };
  static std::unique_ptr<CheckEngine> held;
  static uint32_t inputs = 0;
  if (!held || ++inputs % 64 == 0) {
    held.reset();
    held = std::make_unique<CheckEngine>();
  }
  const velq::CheckReport report = velq::CheckGameScript(held->engine);
  (void)report;
  return 0;
}
