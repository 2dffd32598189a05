// The SoundFont reduction on any bytes: a MIDI piece (its length in the
// first two bytes, little-endian) and then a SoundFont's preset data, or a
// whole SoundFont file. It must never read outside them, and what it makes
// must be preset data it reads back as well formed and reduces to itself:
// a second reduction for the same piece keeps everything the first kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/audio/midi_scan.h"
#include "platform/audio/soundfont_reduce.h"

namespace {

void Reduce(const std::vector<uint8_t>& pdta, const velq::MidiPieceReach& piece) {
  const auto once = velq::ReducePresetData(pdta, piece);
  if (!once) return;
  const auto twice = velq::ReducePresetData(*once, piece);
  if (!twice || *twice != *once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t midi_size = std::min<size_t>(data[0] | data[1] << 8, size - 2);
  const std::vector<uint8_t> midi(data + 2, data + 2 + midi_size);
  const std::vector<uint8_t> rest(data + 2 + midi_size, data + size);
  auto piece = velq::ScanMidiPiece(midi);
  if (!piece) {
    // A piece that cannot be read is never reduced for; the font still is,
    // for a piece that plays every note on every channel.
    piece = std::make_unique<velq::MidiPieceReach>();
    for (auto& channel : piece->reach) {
      channel.notes.set();
      channel.programs.set();
    }
  }
  Reduce(rest, *piece);
  const velq::ReadAtFunction read = [&rest](uint64_t offset, void* out, size_t n) {
    if (offset > rest.size() || n > rest.size() - offset) return false;
    std::memcpy(out, rest.data() + offset, n);
    return true;
  };
  if (const auto layout = velq::FindSoundFontLayout(read, rest.size())) {
    const size_t at = static_cast<size_t>(layout->pdta_at) + 12;
    if (at > rest.size() || layout->pdta_size > rest.size() - at) std::abort();  // beyond the file
    Reduce(std::vector<uint8_t>(rest.begin() + static_cast<long>(at),
                                rest.begin() + static_cast<long>(at + layout->pdta_size)),
           *piece);
  }
  return 0;
}
