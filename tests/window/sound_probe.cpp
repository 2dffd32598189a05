// A helper of the sound window test: writes the test game's sounds, and
// checks a recording of the mixer's output (raw 32-bit float stereo at
// 44,100 Hz, as SDL's disk driver writes it) for what a player would hear.
//
//   sound_probe write DIR    the game's sound files
//   sound_probe check FILE   exit 0 when the recording sounds right
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/sound_fixtures.h"

namespace {

using velq::test::EncodeTone;
using velq::test::TinyMidi;
using velq::test::ToneWave;

constexpr int kRate = 44100;
constexpr int kWindow = kRate / 20;  // 50 ms

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

int WriteGame(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "cd");
  Write(dir / "bgm.mid", TinyMidi(4, 200));
  Write(dir / "cd/track02.wav", ToneWave(1200, 440));
  Write(dir / "click.wav", ToneWave(200, 880));
  return EncodeTone(dir / "m.mp3", 400, 660) ? 0 : 1;
}

// One 50 ms window: its level and the tone it carries (from the rate at
// which the signal crosses zero).
struct Window {
  double rms = 0;
  double hz = 0;
};

std::vector<Window> Analyse(const std::vector<float>& stereo) {
  std::vector<Window> out;
  for (size_t at = 0; (at + kWindow) * 2 <= stereo.size(); at += kWindow) {
    double sum = 0;
    int crossings = 0;
    for (size_t i = at; i < at + kWindow; ++i) {
      sum += double{stereo[2 * i]} * stereo[2 * i];
      if (i > at && (stereo[2 * i] >= 0) != (stereo[2 * i - 2] >= 0)) ++crossings;
    }
    out.push_back({std::sqrt(sum / kWindow), crossings * 10.0});
  }
  return out;
}

bool Near(double hz, double want) {
  return std::fabs(hz - want) < want * 0.08;
}

int Check(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> stereo(bytes.size() / sizeof(float));
  std::memcpy(stereo.data(), bytes.data(), stereo.size() * sizeof(float));
  const auto windows = Analyse(stereo);
  int midi = 0, cd_full = 0, cd_fading = 0, mp3 = 0, voice = 0;
  size_t first_cd = 0, last_fade = 0, first_mp3 = 0, first_voice = 0;
  for (size_t i = 0; i < windows.size(); ++i) {
    const Window& w = windows[i];
    if (w.rms < 0.01) continue;
    // A window where one sound gives way to another mixes their levels and
    // crossings: only windows at a tone's full level (0.354) name it.
    if (Near(w.hz, 440)) {
      if (w.rms > 0.33 && w.rms < 0.37) {
        if (!cd_full++) first_cd = i;
      } else if (w.rms < 0.3 && cd_full && !mp3) {
        // (After the MP3 has started, a window where a tone stops part of
        // the way through has fewer crossings and can pass for 440 Hz.)
        ++cd_fading;
        last_fade = i;
      }
    } else if (Near(w.hz, 660) && w.rms > 0.33) {
      if (!mp3++) first_mp3 = i;
    } else if (Near(w.hz, 880) && w.rms > 0.33) {
      if (!voice++) first_voice = i;
    } else if (!cd_full) {
      ++midi;  // the piano before the CD starts
    }
  }
  std::printf(
      "windows %zu: midi %d, cd %d, fading %d, mp3 %d, voice %d; first cd %zu, last fade %zu, first mp3 %zu, "
      "first voice %zu\n",
      windows.size(), midi, cd_full, cd_fading, mp3, voice, first_cd, last_fade, first_mp3, first_voice);
  // MIDI for most of its 800 ms; the looping CD track for about a second
  // without a gap; a fade of about a second; then the MP3, then the voice.
  const bool ok = midi >= 8 && cd_full >= 16 && cd_fading >= 12 && mp3 >= 5 && voice >= 2 && first_cd < last_fade &&
                  last_fade < first_mp3 && first_mp3 < first_voice;
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "write") return WriteGame(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "check") return Check(argv[2]);
  std::fputs("usage: sound_probe write DIR | check FILE\n", stderr);
  return 2;
}
