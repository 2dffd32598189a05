// The audio of a real run: SDL's audio subsystem (nothing else of SDL),
// loaded by the first SdlAudio made, opens one output stream that pulls
// from our mixer. A run without a
// device plays silently: the mixer then follows the wall clock, so pieces
// still end and loops still come round.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/mixer.h"

namespace velq {

struct LibSdl;

// The SoundFont for MIDI: `configured` when it names a file, else the
// first usual Debian location that exists; empty when there is none.
std::string FindSoundFont(const std::string& configured);

class SdlAudio {
 public:
  // `wake` is called from the device's thread when the engine must look at
  // the audio (a CD track ended). Writes one line to standard error when
  // there is no device or no SoundFont.
  // `watch`, when given, sees every buffer the device is handed, on the
  // device's thread, after the mixer filled it (for measuring).
  SdlAudio(const std::string& soundfont, std::function<void()> wake,
           std::function<void(const float* stereo, size_t frames)> watch = nullptr);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  MixerAudio& Mixer() { return *mixer_; }
  bool HasDevice() const { return has_device_; }
  // Called often on the engine's thread with the wall clock. Without a
  // device (none at all, or ours closed after a stretch of silence, so an
  // idle game wakes no audio thread) the mixer follows that clock.
  void Follow(uint32_t now_ms);
  // When Follow has work of its own next, so that a wait can sleep until
  // then: soon while something sounds (a mixer without a device follows
  // the clock; a device's sound may fall silent), the close of a device
  // that has been silent, none when nothing is left to follow.
  std::optional<uint32_t> FollowDueMs(uint32_t now_ms);
  // How often Follow is wanted while something sounds.
  static constexpr uint32_t kFollowWhileSoundingMs = 100;
  // Silence this long closes our device; the next sound opens it again.
  static constexpr uint32_t kCloseAfterSilenceMs = 3000;
  // The device's buffer, in frames (0 without a device).
  uint32_t BufferFrames() const { return buffer_frames_; }

 private:
  static void Pull(void* self, uint8_t* stream, int bytes);
  bool OpenDevice();   // false with `error_` set
  void Reopen();       // a channel starts to sound while ours is closed
  const LibSdl* sdl_;  // loaded at the first opening; null when it cannot be
  std::string error_;
  bool has_device_ = false;
  uint32_t silent_since_ms_ = 0;
  bool silent_ = false;
  std::unique_ptr<MixerAudio> mixer_;
  std::function<void(const float*, size_t)> watch_;
  uint32_t device_ = 0;
  uint32_t buffer_frames_ = 0;
};

}  // namespace velq
