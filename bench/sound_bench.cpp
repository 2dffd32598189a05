// The sound path's costs: the mixer with all four channels playing (the
// process's CPU time, the MP3 stream's own threads included, per second of
// audio: that figure is the fraction of a core), and the latency from
// `wave` to its first sample in the device's buffer.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/engine.h"
#include "platform/audio/mixer.h"
#include "platform/audio/mp3_stream.h"
#include "platform/audio/sdl_audio.h"
#include "platform/headless/headless_platform.h"
#include "sound/sound.h"
#include "support/sound_fixtures.h"

namespace velq {
namespace {

namespace fs = std::filesystem;

struct Fixtures {
  Fixtures() {
    dir = fs::temp_directory_path() / ("velq_sound_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "se.wav", std::ios::binary) << test::ToneWave(2000);
    // Chords of four notes would be closer to music; one voice at a time
    // with its release tail is the floor of what a piece costs.
    std::ofstream(dir / "bgm.mid", std::ios::binary) << test::TinyMidi(400, 250);
    test::EncodeTone(dir / "track02.ogg", 10000);
    test::EncodeTone(dir / "m.mp3", 10000, 660);
  }
  ~Fixtures() { fs::remove_all(dir); }
  std::string Path(const char* name) const { return (dir / name).string(); }
  std::vector<uint8_t> Bytes(const char* name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir;
};

const Fixtures& Files() {
  static Fixtures fixtures;
  return fixtures;
}

void BM_MixerAllFourChannelsPerSecondOfAudio(benchmark::State& state) {
  const Fixtures& f = Files();
  MixerOptions options;
  options.soundfont = FindSoundFont("");
  MixerAudio mixer(options);
  mixer.PlayWave(f.Bytes("se.wav"), true);
  mixer.OpenMidi(f.Bytes("bgm.mid"));
  mixer.RestartMidi();
  mixer.PlayTrack(f.Path("track02.ogg"));
  mixer.SetGain(AudioChannel::kCd, 0.5f);
  auto mp3 = Mp3Stream::Start(mixer, f.Bytes("m.mp3"), true);
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    // One second in the device's steps; the pause after each lets the
    // stream's threads refill as they would at the device's pace.
    for (int chunk = 0; chunk < 43; ++chunk) {
      mixer.Render(out.data(), 1024);
      benchmark::DoNotOptimize(out.data());
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!mixer.TrackPlaying()) mixer.PlayTrack(f.Path("track02.ogg"));
  }
  mp3->Stop(4000);
}
BENCHMARK(BM_MixerAllFourChannelsPerSecondOfAudio)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The real device path (the dummy driver when there is no sound card),
// watched for the first sound to arrive in a buffer.
struct LatencyDevice {
  std::atomic<int64_t> first_sound_ns{0};
  SdlAudio audio{FindSoundFont(""), nullptr, [this](const float* out, size_t frames) {
                   for (size_t i = 0; i < 2 * frames; ++i)
                     if (out[i] != 0) {
                       if (first_sound_ns == 0)
                         first_sound_ns = std::chrono::steady_clock::now().time_since_epoch().count();
                       return;
                     }
                 }};
};

class LatencyPlatform : public HeadlessPlatform {
 public:
  LatencyPlatform(GlyphRenderer& glyphs, AudioOutput& audio) : HeadlessPlatform(Options(), {}, glyphs), audio_(audio) {}
  AudioOutput& Audio() override { return audio_; }

 private:
  static HeadlessOptions Options() {
    HeadlessOptions o;
    o.transcript = std::fopen("/dev/null", "w");
    return o;
  }
  AudioOutput& audio_;
};

// From the engine's PlayWave (the file read, parsed and handed over) to the
// first sample of it in a buffer the device has asked for.
void BM_WaveToFirstSampleInTheDeviceBuffer(benchmark::State& state) {
  const Fixtures& f = Files();
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
  LatencyDevice device;
  if (!device.audio.HasDevice()) {
    state.SkipWithError("no SDL audio device");
    return;
  }
  auto glyphs = CreateGlyphRenderer();
  LatencyPlatform platform(*glyphs, device.audio.Mixer());
  Engine e(platform);
  e.shell.wave_enabled = 1;
  fs::current_path(f.dir);
  double total_ms = 0;
  for (auto _ : state) {
    device.first_sound_ns = 0;
    const int64_t start = std::chrono::steady_clock::now().time_since_epoch().count();
    PlayWave(e, "se.wav", 0);
    while (device.first_sound_ns == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    const double ms = static_cast<double>(device.first_sound_ns - start) / 1e6;
    total_ms += ms;
    state.SetIterationTime(ms / 1000);
    StopWave(e);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  state.counters["latency_ms"] = total_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WaveToFirstSampleInTheDeviceBuffer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace velq
