// The desktop's sound output while the sound card is still being opened
// on a thread of its own (it takes about a tenth of a second, which the
// launch does not wait for). Stopping a channel or asking whether one
// sounds needs no card while nothing can have played yet; whatever starts
// a sound, or sets a gain that must hold, waits for the card.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace velq {

class AudioWhileOpening : public AudioOutput {
 public:
  // `ready`: the mixer once the card is open, null before; `wait`: waits
  // for it to open and returns it.
  AudioWhileOpening(std::function<AudioOutput*()> ready, std::function<AudioOutput&()> wait)
      : ready_(std::move(ready)), wait_(std::move(wait)) {}

  bool PlayWave(const std::vector<uint8_t>& image, bool loop) override { return wait_().PlayWave(image, loop); }
  void StopWave() override {
    if (AudioOutput* a = ready_()) a->StopWave();
  }
  uint32_t WaveRounds() override {
    AudioOutput* a = ready_();
    return a ? a->WaveRounds() : 0;
  }
  bool OpenMidi(std::vector<uint8_t> file) override { return wait_().OpenMidi(std::move(file)); }
  bool RestartMidi() override { return wait_().RestartMidi(); }
  bool MidiPlaying() override {
    AudioOutput* a = ready_();
    return a && a->MidiPlaying();
  }
  void CloseMidi() override {
    if (AudioOutput* a = ready_()) a->CloseMidi();
  }
  bool PlayTrack(const std::string& path) override { return wait_().PlayTrack(path); }
  void StopTrack() override {
    if (AudioOutput* a = ready_()) a->StopTrack();
  }
  bool TrackPlaying() override {
    AudioOutput* a = ready_();
    return a && a->TrackPlaying();
  }
  bool TakeTrackFinished() override {
    AudioOutput* a = ready_();
    return a && a->TakeTrackFinished();
  }
  void SetGain(AudioChannel channel, float gain) override { wait_().SetGain(channel, gain); }
  std::shared_ptr<Mp3Playback> PlayMp3(std::vector<uint8_t> file, bool loop) override {
    return wait_().PlayMp3(std::move(file), loop);
  }
  std::unique_ptr<MovieSound> PlayMovieSound(const std::string& path) override { return wait_().PlayMovieSound(path); }
  bool ConvertToWave(const std::string& source, const std::string& output) override {
    return wait_().ConvertToWave(source, output);
  }

 private:
  std::function<AudioOutput*()> ready_;
  std::function<AudioOutput&()> wait_;
};

}  // namespace velq
