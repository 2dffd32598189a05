// What a standard MIDI file does on each of its 16 channels, read before
// it plays: which channels sound a note before any program change of
// their own (they play the preset a reset selects), and which it never
// addresses at all. The synthesizer then selects presets, and so loads
// their samples, only where the piece will hear them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velq {

struct MidiChannelUse {
  // A note-on comes at or before the channel's first program change (or
  // it has none): its reset preset is heard.
  bool needs_reset_preset = false;
  // Some event of the piece is addressed to the channel.
  bool addressed = false;
};

// Every channel as needing its reset preset when the file cannot be read
// whole (the player may still play part of it): nothing is then left out.
std::array<MidiChannelUse, 16> ScanMidiChannels(const std::vector<uint8_t>& file);

}  // namespace velq
