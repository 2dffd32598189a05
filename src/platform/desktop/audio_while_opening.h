// The desktop's sound output before and while the sound card is opened.
// The card (and SDL, ALSA, PulseAudio with it) is opened only for a game
// that plays sound: in the background once the output is told to expect
// sound (it takes about a tenth of a second, which the game does not wait
// for), or at the first sound at the latest. Stopping a channel or asking
// whether one sounds needs no card while nothing can have played yet; a
// gain is kept until the card is there; whatever starts a sound waits for
// the card.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace velq {

class AudioWhileOpening : public AudioOutput {
 public:
  // `ready`: the mixer once the card is open, null before; `wait`: opens the
  // card if that has not begun, waits for it and returns its mixer;
  // `expect`: begins opening it in the background.
  AudioWhileOpening(std::function<AudioOutput*()> ready, std::function<AudioOutput&()> wait,
                    std::function<void()> expect)
      : ready_(std::move(ready)), wait_(std::move(wait)), expect_(std::move(expect)) {}

  bool PlayWave(const std::vector<uint8_t>& image, bool loop) override { return Card().PlayWave(image, loop); }
  void StopWave() override {
    if (AudioOutput* a = Ready()) a->StopWave();
  }
  uint32_t WaveRounds() override {
    AudioOutput* a = Ready();
    return a ? a->WaveRounds() : 0;
  }
  bool OpenMidi(std::vector<uint8_t> file) override { return Card().OpenMidi(std::move(file)); }
  bool RestartMidi() override { return Card().RestartMidi(); }
  bool MidiPlaying() override {
    AudioOutput* a = Ready();
    return a && a->MidiPlaying();
  }
  void CloseMidi() override {
    if (AudioOutput* a = Ready()) a->CloseMidi();
  }
  bool PlayTrack(const std::string& path) override { return Card().PlayTrack(path); }
  void StopTrack() override {
    if (AudioOutput* a = Ready()) a->StopTrack();
  }
  bool TrackPlaying() override {
    AudioOutput* a = Ready();
    return a && a->TrackPlaying();
  }
  bool TakeTrackFinished() override {
    AudioOutput* a = Ready();
    return a && a->TakeTrackFinished();
  }
  void SetGain(AudioChannel channel, float gain) override {
    if (AudioOutput* a = Ready())
      a->SetGain(channel, gain);
    else
      gains_[static_cast<size_t>(channel)] = gain;
  }
  std::shared_ptr<Mp3Playback> PlayMp3(std::vector<uint8_t> file, bool loop) override {
    return Card().PlayMp3(std::move(file), loop);
  }
  std::unique_ptr<MovieSound> PlayMovieSound(const std::string& path) override { return Card().PlayMovieSound(path); }
  bool ConvertToWave(const std::string& source, const std::string& output) override {
    return Card().ConvertToWave(source, output);
  }
  void ExpectSound() override { expect_(); }

 private:
  // The gains set before the card was there go to it first.
  AudioOutput* Ready() {
    AudioOutput* a = ready_();
    if (a) PassGains(*a);
    return a;
  }
  AudioOutput& Card() {
    AudioOutput& a = wait_();
    PassGains(a);
    return a;
  }
  void PassGains(AudioOutput& a) {
    for (size_t c = 0; c < gains_.size(); ++c)
      if (gains_[c]) {
        a.SetGain(static_cast<AudioChannel>(c), *gains_[c]);
        gains_[c].reset();
      }
  }

  std::function<AudioOutput*()> ready_;
  std::function<AudioOutput&()> wait_;
  std::function<void()> expect_;
  std::array<std::optional<float>, static_cast<size_t>(AudioChannel::kMovie) + 1> gains_;
};

}  // namespace velq
