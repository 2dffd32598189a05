// What a standard MIDI file does on each of its 16 channels, read before
// it plays: which channels sound a note before any program change of
// their own (they play the preset a reset selects), which it never
// addresses at all, and which programs, banks, keys and velocities each
// channel can reach. The synthesizer then selects presets, and so loads
// their samples, only where the piece will hear them, and is given only
// the parts of the SoundFont the piece can sound.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

namespace velq {

struct MidiChannelUse {
  // A note-on comes at or before the channel's first program change (or
  // it has none): its reset preset is heard.
  bool needs_reset_preset = false;
  // Some event of the piece is addressed to the channel.
  bool addressed = false;
};

// Everything a channel's events can select or play, at any time of the
// piece (a superset of what is current at each note).
struct MidiChannelReach {
  std::bitset<128> programs;            // every program change
  std::bitset<128> bank_msb, bank_lsb;  // every bank select (controllers 0 and 32)
  std::bitset<128 * 128> notes;         // key * 128 + velocity of every sounding note-on
  // Those that may come before the channel's first program change (at its
  // tick or earlier): the only ones its reset preset can sound.
  std::bitset<128 * 128> reset_notes;
  // A note or a program can sound on the channel.
  bool Sounds() const { return notes.any() || programs.any(); }
};

struct MidiPieceReach {
  std::array<MidiChannelUse, 16> channels;
  std::array<MidiChannelReach, 16> reach;
  // The piece holds system exclusive messages: a synthesizer may then make
  // any channel a drum channel.
  bool system_exclusive = false;
  // Every controller number it sends on any channel.
  std::bitset<128> controllers;
};

// Every channel as needing its reset preset when the file cannot be read
// whole (the player may still play part of it): nothing is then left out.
std::array<MidiChannelUse, 16> ScanMidiChannels(const std::vector<uint8_t>& file);

// Nothing when the file cannot be read whole, or holds a channel message
// whose data is not 7-bit: what it sounds is then not known.
std::unique_ptr<MidiPieceReach> ScanMidiPiece(const std::vector<uint8_t>& file);

}  // namespace velq
