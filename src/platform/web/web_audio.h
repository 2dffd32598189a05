// The browser's sound: our mixer (the desktop's own, so WAVE sounds mix the
// same) pulled by a Web Audio ScriptProcessorNode on the page's one thread.
//
// Why that node: an AudioWorklet renders on a thread of its own, so it
// would need the mixer there (threads, SharedArrayBuffer, the isolation
// headers plain static hosts do not send) or buffers posted to it from this
// thread, which renders them just the same, only later. It also exists
// only on secure pages (https or localhost), and a game on a plain http
// host would go silent. The ScriptProcessorNode calls us here, between the
// engine's waits, and takes what the mixer renders at once.
//
// Browsers let sound start only after a gesture of the player's; until
// then (and whenever the page's sound is suspended) no device listens and
// the mixer follows the clock, so pieces still end and loops still come
// round, as on a machine without a sound device.
//
// The node pulls every few milliseconds whether anything sounds or not, so
// after a stretch of silence the page's sound is suspended (an idle game
// then costs the page nothing), and the next sound resumes it, as the
// desktop closes its device and opens it again.
//
// What the browser build does not play yet (MIDI, MP3, CD tracks, a
// movie's sound track) plays silently, and the game says so once for each.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/mixer.h"

namespace velq {

class WebAudio : public AudioOutput {
 public:
  // `notice` shows one line to the player (UTF-8); it is called once for
  // each kind of sound that stays silent. Hands the page its pull.
  explicit WebAudio(std::function<void(std::string_view utf8)> notice);
  ~WebAudio() override;
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  bool PlayWave(const std::vector<uint8_t>& image, bool loop) override;
  void StopWave() override { mixer_.StopWave(); }
  uint32_t WaveRounds() override { return mixer_.WaveRounds(); }
  bool OpenMidi(std::vector<uint8_t> file) override;
  bool RestartMidi() override { return mixer_.RestartMidi(); }
  bool MidiPlaying() override { return mixer_.MidiPlaying(); }
  void CloseMidi() override { mixer_.CloseMidi(); }
  bool PlayTrack(const std::string& path) override;
  void StopTrack() override { mixer_.StopTrack(); }
  bool TrackPlaying() override { return mixer_.TrackPlaying(); }
  bool TakeTrackFinished() override { return mixer_.TakeTrackFinished(); }
  void SetGain(AudioChannel channel, float gain) override { mixer_.SetGain(channel, gain); }
  std::shared_ptr<Mp3Playback> PlayMp3(std::vector<uint8_t> file, bool loop) override;
  std::unique_ptr<MovieSound> PlayMovieSound(const std::string& path) override;
  bool ConvertToWave(const std::string& source, const std::string& output) override;

  // Called on every wake of the loop with the clock: while no device
  // listens the mixer follows it.
  void Follow(uint32_t now_ms);
  // When Follow next has work: soon while something sounds and no device
  // listens, else never.
  std::optional<uint32_t> FollowDueMs(uint32_t now_ms);
  // Silence this long suspends the page's sound.
  static constexpr uint32_t kRestAfterSilenceMs = 3000;

  // The page's side (the exported pull and state calls land here).
  float* RenderForPage(size_t frames);
  void SetListening(bool listening);

 private:
  void SayOnce(bool& said, std::string_view utf8);
  void Sounding();  // a channel starts: the page's sound resumes if it rests

  std::function<void(std::string_view)> notice_;
  MixerAudio mixer_;
  std::vector<float> out_;
  uint32_t last_now_ms_ = 0;
  bool silent_ = false;  // since silent_since_ms_, while the page listens
  uint32_t silent_since_ms_ = 0;
  bool resting_ = false;  // suspended by us for the silence
  bool said_midi_ = false, said_mp3_ = false, said_track_ = false, said_movie_ = false;
};

}  // namespace velq
