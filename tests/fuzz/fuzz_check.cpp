// The script checker: the input is a game's 0.txt, checked beside a
// picture, a sound and an archive so that the file lookups find something.
// Whatever the script holds, the check returns a report.
#include <cstddef>
#include <cstdint>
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
  // One engine for every check, as a caller checking many games keeps:
  // a fresh one per input cost more than most checks.
  static velq::CheckPlatform platform;
  static velq::Engine engine(platform);
  const velq::CheckReport report = velq::CheckGameScript(engine);
  (void)report;
  return 0;
}
