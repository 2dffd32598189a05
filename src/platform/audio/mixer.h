// Our own mixer behind AudioOutput: the four channels render into one
// 44,100 Hz stereo stream, each through its own gain. A device (SDL) pulls
// from Render on its own thread; without one, AdvanceToMs renders and drops
// the stream as a clock moves, so pieces still end and loops still come
// round at the right time (the headless runs work this way).
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace velq {

class MidiSynth;
class MixerSource;
class Mp3Stream;

struct MixerOptions {
  // The SoundFont for MIDI; empty: play MIDI in silence (timing intact).
  std::string soundfont;
  // Called on the rendering thread when a CD track has played to its end,
  // so the engine's thread can be woken to take the report.
  std::function<void()> wake;
  // Called on the engine's thread when a channel starts to sound (a device
  // closed for silence opens again).
  std::function<void()> sounding;
  // MIDI as the synthesizer plays it unaided: the whole SoundFont loaded
  // rather than the part a piece can sound, every channel keeping the
  // preset a reset selects, nothing rendered ahead (more memory and
  // processor time, the same sound): what a render is compared against.
  bool plain_midi = false;
};

class MixerAudio : public AudioOutput {
 public:
  static constexpr uint32_t kRateHz = 44100;
  // Gain changes glide over this many frames (5 ms).
  static constexpr uint32_t kGlideFrames = kRateHz / 200;

  explicit MixerAudio(MixerOptions options);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  bool PlayWave(const std::vector<uint8_t>& image, bool loop) override;
  void StopWave() override;
  uint32_t WaveRounds() override;
  bool OpenMidi(std::vector<uint8_t> file) override;
  bool RestartMidi() override;
  bool MidiPlaying() override;
  void CloseMidi() override;
  bool PlayTrack(const std::string& path) override;
  void StopTrack() override;
  bool TrackPlaying() override;
  bool TakeTrackFinished() override;
  void SetGain(AudioChannel channel, float gain) override;
  // Nothing starts for bytes that hold no MP3 frame.
  std::shared_ptr<Mp3Playback> PlayMp3(std::vector<uint8_t> file, bool loop) override;
  bool ConvertToWave(const std::string& source, const std::string& output) override;
  std::unique_ptr<MovieSound> PlayMovieSound(const std::string& path) override;
  // Ends the movie channel's track (its MovieSound going away).
  void StopMovieSound();

  // Renders `frames` interleaved stereo frames (-1 to 1) into `out`.
  void Render(float* out, size_t frames);
  // Without a device: renders and drops the stream up to `ms` on the
  // caller's clock (the first call sets where that clock starts).
  void AdvanceToMs(uint64_t ms);
  // Whether a device is listening (PcmQueue::Finish then lets buffers play).
  void SetDeviceListening(bool listening) { device_listening_ = listening; }
  bool DeviceListening() const { return device_listening_; }
  // AdvanceToMs counts on from `ms` (a device stopped pulling there).
  void RestartClock(uint64_t ms);
  // Nothing sounds: no channel has a source, or only a MIDI piece that has
  // ended.
  bool Silent();
  // Frames of output the mixer's clock has passed since it was made, all
  // channels silent or not: what a piece's length is measured against.
  uint64_t MixedFrames() const { return mixed_frames_; }

  // For the PCM queue: the mixer's lock and the MP3 channel's source.
  std::mutex& Lock() { return lock_; }
  void AttachStream(MixerSource* source);
  void DetachStream(MixerSource* source);

 private:
  struct Gain {
    float current = 1, target = 1, step = 0;
  };
  void RenderChannel(int channel, float* out, size_t frames);
  void Sounding() {
    if (options_.sounding) options_.sounding();
  }
  // A fresh piece's source on midi_synth_ (outside the lock: the synth is
  // the engine thread's until the source is put in place).
  std::unique_ptr<MixerSource> NewMidiSource();

  MixerOptions options_;
  std::vector<std::weak_ptr<Mp3Stream>> streams_;  // started here; stopped before the mixer goes
  std::mutex lock_;
  // MIDI, WAVE, CD, (the MP3 stream is not owned), movie.
  std::array<std::unique_ptr<MixerSource>, 5> owned_;
  MixerSource* stream_ = nullptr;  // MP3, owned by its queue
  std::array<Gain, 5> gains_;
  std::vector<float> scratch_;
  std::atomic<bool> track_finished_{false};
  std::atomic<bool> device_listening_{false};
  // The piece's synthesizer and file, made and changed on the engine's
  // thread only; the device's thread reaches the synth through the MIDI
  // source alone, which always goes first.
  std::unique_ptr<MidiSynth> midi_synth_;
  std::vector<uint8_t> midi_file_;
  bool clock_started_ = false;
  uint64_t clock_ms_ = 0, rendered_frames_ = 0;
  std::atomic<uint64_t> mixed_frames_{0};
  std::vector<float> dropped_;  // what AdvanceToMs renders, heard by no one
};

// One channel's sound. Render adds nothing itself: it writes `frames`
// stereo frames into `out` (silence past its end) and returns false once
// it has nothing more to play. Called with the mixer's lock held.
class MixerSource {
 public:
  virtual ~MixerSource() = default;
  virtual bool Render(float* out, size_t frames) = 0;
  // How many times a looping source has gone round to its start.
  virtual uint32_t Rounds() const { return 0; }
};

}  // namespace velq
