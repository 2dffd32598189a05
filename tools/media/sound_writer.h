// Writers of the sound files the demo game and the media test game play:
// PCM WAVE images and standard MIDI files, both built byte by byte (the
// formats are small and fixed, so no library is needed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velq::media {

// A 16-bit PCM WAVE file image; `samples` interleaved when `channels` > 1.
std::string EncodeWave(const std::vector<int16_t>& samples, int rate_hz, int channels = 1);

// One note of a MIDI track, in ticks of the file's division.
struct MidiNote {
  uint32_t start_ticks = 0;
  uint32_t length_ticks = 0;
  uint8_t key = 60;  // middle C
  uint8_t velocity = 80;
};

// One MIDI track: its channel (0 to 15), the General MIDI program it plays
// with, its notes in any order.
struct MidiTrack {
  uint8_t channel = 0;
  uint8_t program = 0;
  uint8_t volume = 100;  // controller 7
  std::vector<MidiNote> notes;
  // The track lasts at least this long, so that a piece made to loop comes
  // round on its bar line and not when its last note ends.
  uint32_t end_ticks = 0;
};

// A format 1 standard MIDI file: a tempo track, then one track a part.
// `ticks_per_beat` is the division, `beats_per_minute` the one tempo.
std::string EncodeMidi(const std::vector<MidiTrack>& tracks, int ticks_per_beat, int beats_per_minute);

}  // namespace velq::media
