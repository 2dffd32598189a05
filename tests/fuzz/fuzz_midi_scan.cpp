// The scan of a game's MIDI file before it plays, on any bytes: it must
// never read outside them, and a file it cannot read to its end leaves
// every channel its reset preset, so nothing the piece plays goes silent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/audio/midi_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  const auto use = velq::ScanMidiChannels(file);
  // A file too short for its header cannot be a piece: every preset stays.
  if (size < 14)
    for (const velq::MidiChannelUse& channel : use)
      if (!channel.needs_reset_preset) std::abort();
  return 0;
}
