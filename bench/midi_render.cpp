// Plays a MIDI file through the mixer with the installed SoundFont, as the
// game does, and writes what it renders to a file of raw 32-bit floats
// (interleaved stereo, 44,100 Hz), so that two builds' sound can be
// compared sample for sample. Prints the resident memory and the heap in
// use before the piece, while it plays and after it.
//
//   midi_render FILE.mid OUT.f32 SECONDS [plain]
//
// With `plain` the piece plays as the synthesizer plays it unaided (the
// whole SoundFont, every channel's reset preset, nothing rendered ahead):
// the reference the program's own render is compared against.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/sdl_audio.h"

namespace {

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

void Say(const char* when) {
  const struct mallinfo2 heap = mallinfo2();
  std::printf("%s: resident %ld KiB, heap in use %zu KiB\n", when, ResidentKiB(), (heap.uordblks + heap.hblkhd) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "plain")) {
    std::fprintf(stderr, "usage: midi_render FILE.mid OUT.f32 SECONDS [plain]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> midi((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  velq::MixerOptions options;
  options.soundfont = velq::FindSoundFont("");
  if (options.soundfont.empty()) {
    std::fprintf(stderr, "midi_render: no SoundFont installed\n");
    return 1;
  }
  const size_t frames = static_cast<size_t>(std::atof(argv[3]) * velq::MixerAudio::kRateHz);
  std::vector<float> out(2 * frames);  // made (and touched) before the first figure
  options.plain_midi = argc == 5;
  velq::MixerAudio mixer(options);
  mixer.SetDeviceListening(true);  // as a device pulls it
  Say("before");
  if (!mixer.OpenMidi(midi) || !mixer.RestartMidi()) {
    std::fprintf(stderr, "midi_render: %s does not play\n", argv[1]);
    return 1;
  }
  constexpr size_t kBlock = 512;
  for (size_t at = 0; at < frames; at += kBlock) {
    mixer.Render(out.data() + 2 * at, std::min(kBlock, frames - at));
    if (at == frames / 2 / kBlock * kBlock) Say("playing");
  }
  Say("after");
  FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(out.data(), sizeof(float), out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "midi_render: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
