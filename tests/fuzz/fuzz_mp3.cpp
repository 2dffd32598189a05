// An MP3 file as `mp3` and `mp3loop` hand it over: the scan for its
// length, then the stream on its threads, rendered on a clock for a
// moment and stopped (an empty file among the seeds).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/mp3_stream.h"
#include "platform/audio/sources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  const auto length = velq::ScanMp3(file.data(), file.size());
  velq::MixerAudio mixer({});
  mixer.AdvanceToMs(0);
  auto stream = velq::Mp3Stream::Start(mixer, file, true, length ? length->MixerFrames() : 0);
  for (uint64_t ms = 10; ms <= 100; ms += 10) mixer.AdvanceToMs(ms);
  (void)stream->Rounds();
  stream->Stop(4000);
  return 0;
}
