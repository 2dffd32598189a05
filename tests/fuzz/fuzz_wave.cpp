// The WAVE reader alone, then the same bytes played through the mixer
// once and looping, as the `wave` command hands a file to it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/wave_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velq::ParseWave(data, size);
  const std::vector<uint8_t> image(data, data + size);
  velq::MixerAudio mixer({});
  std::vector<float> out(2 * 4096);
  for (bool loop : {false, true}) {
    if (!mixer.PlayWave(image, loop)) break;
    mixer.Render(out.data(), 4096);
  }
  return 0;
}
