// The script loader and the main loop: the input is a game's 0.txt, played
// headless for a short virtual time with clicks, beside two small pictures
// so that the picture commands find something to load.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velq::fuzz;
  ClearScratchFolder();
  WriteScratchFile("0.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  static const std::string a = SeedFile("picture/rgb24.bmp"), b = SeedFile("picture/pal8.bmp");
  WriteScratchFile("a.bmp", a);
  WriteScratchFile("b.bmp", b);
  PlayScratchGame(200, 20);
  return 0;
}
