// demo_sounds: writes the demo game's music and voice into the folder given
// as the only argument, composed and synthesised here so that the
// repository holds only their recipe:
//   theme.mid  an eight-bar tune for piano, strings and bass (96 beats a
//              minute, about 20 s, made to loop);
//   ohayo.wav  a short sung "o-ha-yo" greeting, 22,050 Hz mono, made by
//              adding the harmonics of a gliding pitch shaped by three
//              vowel formants.
//
//   demo_sounds DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "media/media_writer.h"
#include "media/sound_writer.h"

namespace {

using velq::media::MidiNote;
using velq::media::MidiTrack;

constexpr int kTicksPerBeat = 480;

// Notes given as (key, beats), laid one after another from `start_beat`; key
// 0 is a rest.
struct Step {
  int key;
  double beats;
};

void Lay(MidiTrack& track, double start_beat, const std::vector<Step>& steps, int velocity) {
  double beat = start_beat;
  for (const Step& s : steps) {
    if (s.key > 0) {
      const auto start = static_cast<uint32_t>(beat * kTicksPerBeat);
      const auto length = static_cast<uint32_t>(s.beats * kTicksPerBeat * 0.95);
      track.notes.push_back({start, length, static_cast<uint8_t>(s.key), static_cast<uint8_t>(velocity)});
    }
    beat += s.beats;
  }
}

// C, Am, F, G, C, Am, Dm G, C: one chord a bar (two in bar 7).
std::string Theme() {
  enum : int {
    C3 = 48,
    D3 = 50,
    F2 = 41,
    G2 = 43,
    A2 = 45,
    A3 = 57,
    B3 = 59,
    C4 = 60,
    D4 = 62,
    E4 = 64,
    F3 = 53,
    F4 = 65,
    G3 = 55,
    G4 = 67,
    B4 = 71,
    C5 = 72,
    D5 = 74,
    E5 = 76,
    F5 = 77,
    G5 = 79,
    A5 = 81,
    B5 = 83,
    C6 = 84
  };
  MidiTrack melody{0, 0, 110, {}};  // acoustic grand piano
  Lay(melody, 0, {{E5, 1},  {D5, .5}, {C5, .5}, {D5, 1}, {E5, 1}, {E5, 1}, {G5, 1}, {A5, 2}, {A5, 1}, {G5, .5},
                  {F5, .5}, {E5, 1},  {F5, 1},  {D5, 2}, {G4, 1}, {B4, 1}, {C5, 1}, {E5, 1}, {G5, 1}, {C6, 1},
                  {B5, 1},  {A5, 1},  {E5, 2},  {F5, 1}, {E5, 1}, {D5, 1}, {B4, 1}, {C5, 3}, {0, 1}},
      88);
  MidiTrack strings{1, 48, 70, {}};  // string ensemble, one chord held a bar
  const std::vector<std::vector<int>> chords = {{C4, E4, G4}, {A3, C4, E4}, {F3, A3, C4}, {G3, B3, D4}, {C4, E4, G4},
                                                {A3, C4, E4}, {D4, F4, A3}, {G3, B3, D4}, {C4, E4, G4}};
  const double chord_beats[] = {0, 4, 8, 12, 16, 20, 24, 26, 28};
  const double chord_lengths[] = {4, 4, 4, 4, 4, 4, 2, 2, 4};
  for (size_t i = 0; i < chords.size(); ++i)
    for (int key : chords[i]) Lay(strings, chord_beats[i], {{key, chord_lengths[i]}}, 56);
  MidiTrack bass{2, 32, 96, {}};  // acoustic bass, the root on beats 1 and 3
  const int roots[] = {C3, A2, F2, G2, C3, A2, D3, G2, C3};
  for (size_t i = 0; i < chords.size(); ++i)
    for (double b = 0; b < chord_lengths[i]; b += 2) Lay(bass, chord_beats[i] + b, {{roots[i], 2}}, 80);
  for (MidiTrack* t : {&melody, &strings, &bass}) t->end_ticks = 32 * kTicksPerBeat;  // eight bars
  return velq::media::EncodeMidi({melody, strings, bass}, kTicksPerBeat, 96);
}

// One stretch of the greeting: where the formants and the pitch are at its
// end, how long it takes to get there, how loud it is and how much breath.
struct Segment {
  double ms, f1, f2, f3, pitch_hz, loudness, breath;
};

double Resonance(double hz, double centre_hz, double width_hz) {
  const double d = (hz - centre_hz) / (width_hz / 2);
  return 1 / (1 + d * d);
}

std::string Greeting() {
  constexpr int kRate = 22050;
  // o, h, a, y-glide, o; the pitch rises on "ha" and falls away on "yo".
  const Segment path[] = {
      {0, 450, 800, 2600, 250, 0, 0},       {40, 450, 800, 2600, 262, .8, 0},   {140, 480, 850, 2600, 270, 1, 0},
      {190, 700, 1200, 2600, 300, .15, .9}, {230, 800, 1250, 2600, 330, 1, .1}, {380, 780, 1200, 2600, 320, 1, 0},
      {440, 300, 2100, 2900, 300, .8, 0},   {520, 460, 820, 2600, 280, 1, 0},   {760, 450, 800, 2600, 240, .8, 0},
      {860, 450, 800, 2600, 230, 0, 0},
  };
  std::vector<int16_t> samples;
  double phase = 0;
  uint32_t noise = 1;
  size_t seg = 1;
  const int total = static_cast<int>(path[std::size(path) - 1].ms * kRate / 1000);
  for (int i = 0; i < total; ++i) {
    const double ms = i * 1000.0 / kRate;
    while (seg + 1 < std::size(path) && ms > path[seg].ms) ++seg;
    const Segment &a = path[seg - 1], &b = path[seg];
    const double t = std::clamp((ms - a.ms) / (b.ms - a.ms), 0.0, 1.0);
    auto at = [t](double x, double y) { return x + (y - x) * t; };
    const double f1 = at(a.f1, b.f1), f2 = at(a.f2, b.f2), f3 = at(a.f3, b.f3);
    const double pitch = at(a.pitch_hz, b.pitch_hz) * (1 + 0.01 * std::sin(2 * M_PI * 5.5 * ms / 1000));
    phase += 2 * M_PI * pitch / kRate;
    double voiced = 0;
    for (int k = 1; k * pitch < 5000; ++k) {
      const double hz = k * pitch;
      const double gain = Resonance(hz, f1, 90) + 0.6 * Resonance(hz, f2, 120) + 0.3 * Resonance(hz, f3, 200);
      voiced += gain / k * std::sin(k * phase);
    }
    noise = noise * 1664525u + 1013904223u;
    const double hiss = ((noise >> 9) / 4194304.0 - 1) * 0.25;
    const double breath = at(a.breath, b.breath);
    const double v = at(a.loudness, b.loudness) * ((1 - breath) * voiced + breath * hiss);
    samples.push_back(static_cast<int16_t>(std::clamp(v * 16000, -32000.0, 32000.0)));
  }
  return velq::media::EncodeWave(samples, kRate);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: demo_sounds DIR\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok =
      velq::media::WriteFile(dir + "/theme.mid", Theme()) && velq::media::WriteFile(dir + "/ohayo.wav", Greeting());
  if (!ok) {
    std::fprintf(stderr, "demo_sounds: could not write the files into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
