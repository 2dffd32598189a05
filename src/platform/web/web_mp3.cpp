// MP3 in the browser build: not yet. The desktop decodes it with mpg123 on
// a thread of its own, and this build has neither, so an MP3 is not
// played: the player reads so on the page's console, once, and the game
// goes on as on a machine without a sound device.
#include <cstdio>

#include "platform/audio/mp3_stream.h"
#include "platform/audio/sources.h"
#include "platform/diagnostics.h"

namespace velq {

uint64_t Mp3Length::MixerFrames() const {
  if (rate_hz == 0) return 0;
  return (frames * MixerAudio::kRateHz + rate_hz - 1) / rate_hz;
}

// No length: the mixer plays nothing and the sound command goes on.
std::optional<Mp3Length> ScanMp3(const uint8_t*, size_t) {
  static bool said = false;
  if (!said) Diagnostic("MP3 sound does not play in the browser yet; the game goes on without it");
  said = true;
  return std::nullopt;
}

std::shared_ptr<Mp3Stream> Mp3Stream::Start(MixerAudio&, std::vector<uint8_t>, bool, uint64_t) {
  return nullptr;
}

}  // namespace velq
