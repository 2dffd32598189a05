// Small generated sounds for the sound tests: WAVE tones, a tiny MIDI
// file, and tones encoded by libav into the formats CD tracks and packed
// sounds come in. Nothing is taken from anywhere else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velq::test {

// A 16-bit PCM WAVE file image: a sine of `hz` at `amplitude` (0 to 1).
std::string ToneWave(int ms, double hz = 440, double amplitude = 0.5, int rate_hz = 44100, int channels = 2);

// A standard MIDI file (format 0, 480 ticks a beat at 120 beats a minute)
// holding `notes` notes of `note_ms` each, one after another.
std::string TinyMidi(int notes, int note_ms);

// A tone encoded with libav into `path`: the encoder is chosen by the
// extension (mp3, flac, ogg). False when that encoder is missing.
bool EncodeTone(const std::filesystem::path& path, int ms, double hz = 440, double amplitude = 0.5);

// The sounds most tests play, in `dir`: cd/track02.wav (3 s), bgm.mid
// (two notes of 150 ms), se.wav (100 ms) and m.mp3 (300 ms). False when
// the MP3 could not be made.
bool WriteSoundFiles(const std::filesystem::path& dir);

// The payloads of a transcript's `sound:` lines, in order.
std::vector<std::string> SoundPayloads(const std::string& transcript);

}  // namespace velq::test
