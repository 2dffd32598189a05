// Reading a WAVE file image (RIFF "WAVE" with "fmt " and "data" chunks):
// integer PCM of 8, 16, 24 or 32 bits or 32-bit float, one or two
// channels (more are folded to the first two). The image comes from a game
// folder, so every size in it is checked against the bytes there are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velq {

struct WaveSound {
  uint32_t rate_hz = 0;
  std::vector<float> stereo;  // interleaved left, right; -1 to 1
  size_t Frames() const { return stereo.size() / 2; }
};

// Nothing when the image is not a WAVE file we can play.
std::optional<WaveSound> ParseWave(const uint8_t* data, size_t size);

// A 16-bit PCM WAVE file image of interleaved stereo samples.
std::vector<uint8_t> EncodeWave16(const std::vector<int16_t>& stereo, uint32_t rate_hz);

bool IsRegularFile(const std::string& path);

}  // namespace velq
