// MIDI music and WAVE sounds, and the voices played through the WAVE
// channel.
#include "core/engine.h"
#include "sound/sound.h"
#include "sound/sound_files.h"

namespace velq {
namespace {

// A WAVE file is played from memory; one far beyond any sound effect or
// voice is refused rather than held. A standard MIDI file is small.
constexpr size_t kMaxWaveBytes = 256u << 20;
constexpr size_t kMaxMidiBytes = 16u << 20;

int RestartMidi(Engine& e) {
  return e.platform.Audio().RestartMidi() ? 1 : 0;
}

}  // namespace

// The main timer's ticks have work only while a MIDI piece loops (see
// MidiLoopPoll): then they must come on time; otherwise they may wait for
// the next wake the game has anyway.
void TellMainTimerWork(Engine& e) {
  e.platform.SetTimerWakes(kMainTimerId, e.sound.loop_midi != 0 && e.sound.midi_open);
}

int StopMidi(Engine& e) {
  if (e.sound.midi_open) {
    e.platform.Audio().CloseMidi();
    ReleaseTempFile(e.sound.midi_temp);
    TraceSound(e, "midi", "stop", e.sound.midi_name);
  }
  e.sound.midi_temp = SoundTempFile{};
  e.sound.midi_open = false;
  e.sound.midi_name.clear();
  TellMainTimerWork(e);
  return 1;
}

int PlayMidi(Engine& e, std::string_view name, int32_t loop) {
  StopMidi(e);
  e.sound.loop_midi = 0;
  if (name.empty()) return 1;
  e.sound.midi_name = std::string(name);
  std::string path = FindSoundFile(e, name, e.sound.midi_temp);
  if (const std::string ext = SoundExtension(name); ext != "mid") {
    auto converted = ConvertWithPlugin(e, path, ext, name, NativeSound::kMidi, e.sound.midi_temp);
    if (!converted) return 0;
    path = *converted;
  }
  auto file = ReadBoundedFile(path, kMaxMidiBytes);
  if (!file || !e.platform.Audio().OpenMidi(std::move(*file))) return 0;
  e.sound.midi_open = true;
  e.sound.loop_midi = loop;
  TellMainTimerWork(e);
  if (!RestartMidi(e)) return 0;
  TraceSound(e, "midi", loop ? "loop" : "play", name);
  return 1;
}

void MidiLoopPoll(Engine& e) {
  if (!e.sound.loop_midi || !e.sound.midi_open || e.platform.Audio().MidiPlaying()) return;
  if (RestartMidi(e)) TraceSound(e, "midi", "loop", e.sound.midi_name);
}

void StopWave(Engine& e) {
  ReleaseTempFile(e.sound.wave_temp);
  if (e.sound.wave_started) TraceSound(e, "wave", "stop", e.sound.wave_name);
  e.sound.wave_started = false;
  e.sound.wave_name.clear();
  e.platform.Audio().StopWave();
}

int PlayWave(Engine& e, std::string_view name, int32_t loop) {
  StopWave(e);
  if (name.empty() || !e.shell.wave_enabled || e.shell.skip_to_choice) return 1;
  std::string path = FindSoundFile(e, name, e.sound.wave_temp);
  if (const std::string ext = SoundExtension(name); ext != "wav") {
    auto converted = ConvertWithPlugin(e, path, ext, name, NativeSound::kWave, e.sound.wave_temp);
    if (!converted) return 0;
    path = *converted;
  }
  AudioOutput& audio = e.platform.Audio();
  audio.StopWave();
  // The mixer keeps the sound itself; the file image is not needed after.
  auto image = ReadBoundedFile(path, kMaxWaveBytes);
  if (!image) return 0;
  e.sound.loop_wave = loop;
  e.sound.wave_name = std::string(name);
  if (!audio.PlayWave(*image, loop != 0)) return 0;
  e.sound.wave_started = true;
  e.sound.wave_rounds_shown = 0;
  TraceSound(e, "wave", loop ? "loop" : "play", name);
  return 1;
}

// The mixer loops the sound itself; this only says so, once a tick
// however often a very short sound went round in it.
void WaveLoopPoll(Engine& e) {
  if (!e.sound.wave_started || !e.sound.loop_wave) return;
  const uint32_t rounds = e.platform.Audio().WaveRounds();
  if (rounds <= e.sound.wave_rounds_shown) return;
  e.sound.wave_rounds_shown = rounds;
  TraceSound(e, "wave", "loop", e.sound.wave_name);
}

void PlayVoice(Engine& e, std::string_view name) {
  if (!name.empty()) PlayWave(e, name, 0);
}

}  // namespace velq
