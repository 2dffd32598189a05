// The BMP reader alone, then the same bytes as a picture shown through
// every transparency mode, as animation cells, as an effect mask and
// through transitions, on the background, the standing positions and
// sprites.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/bmp_reader.h"
#include "graphics/surface.h"
#include "harness.h"

namespace {

// Transitions are short (their frames are whole-screen blends, the slow
// part of a run) but each kind runs once: a cross-fade, a fade through
// the picture as a mask and a wipe along it.
constexpr std::string_view kShowScript =
    "*define\n"
    "effect 2,10,1\n"
    "effect 3,15,1,\"x.bmp\"\n"
    "effect 4,18,1,\":c;x.bmp\"\n"
    "game\n"
    "*start\n"
    "bg \"x.bmp\",1\n"
    "ld l,\":l;x.bmp\",1\n"
    "ld c,\":a;x.bmp\",1\n"
    "ld r,\":#ff00ff;x.bmp\",2\n"
    "lsp 1,\":!1/3,10,0;x.bmp\",10,10\n"
    "lsp 2,\":c/2,10,2;x.bmp\",-5,300\n"
    "lsph 3,\":a/4,<10,20,30,40>,1;x.bmp\",600,400\n"
    "vsp 3,1\n"
    "msp 1,7,-3,-40\n"
    "print 3\n"
    "wait 50\n"
    "cl a,4\n"
    "end\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velq::fuzz;
  std::vector<uint8_t> bytes(data, data + size);
  velq::Surface surface;
  if (!velq::ReadBmp(bytes, surface)) return 0;
  // Only pictures the reader accepts go on to be shown; small ones, so a
  // run stays short (the reader's own limits are checked above).
  if (static_cast<int64_t>(surface.width) * surface.height > 256 * 256) return 0;
  ClearScratchFolder();
  WriteScratchFile("x.bmp", std::string_view(reinterpret_cast<const char*>(data), size));
  WriteScratchFile("0.txt", kShowScript);
  PlayScratchGame(400, 100);
  return 0;
}
