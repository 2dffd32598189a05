// The desktop's sound: the card opens on a thread of its own while the
// window is built (finding and opening it takes about a tenth of a second)
// and is waited for at the first use that needs it. Each wake of the loop
// moves it on and turns a CD track that ended into a kCdNotify message.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>

#include "platform/audio/sdl_audio.h"
#include "platform/desktop/audio_while_opening.h"
#include "platform/desktop/desktop_loop.h"

namespace velq {

class DesktopSound : public LoopWork {
 public:
  // Starts the opening. The device thread only wakes the main context.
  DesktopSound();
  DesktopSound(const DesktopSound&) = delete;
  DesktopSound& operator=(const DesktopSound&) = delete;

  // The sound track plays through the mixer, and its clock paces the pictures.
  AudioOutput& Output() { return while_opening_; }

  // Whether the opening has ended (SDL is free to be started for other
  // parts then); the loop is woken when it does.
  bool OpeningDone() { return IfOpen() != nullptr; }

  // Without a device the mixer is moved on to the wall clock first.
  void Serve(uint32_t now_ms, MessageQueue& queue) override;
  std::optional<uint32_t> DueMs(uint32_t now_ms) override;

 private:
  SdlAudio& Device();  // waits for the opening
  SdlAudio* IfOpen();  // null while it goes on

  // audio_ holds the card from its first use on.
  std::future<std::unique_ptr<SdlAudio>> opening_;
  std::unique_ptr<SdlAudio> audio_;
  AudioWhileOpening while_opening_{[this]() -> AudioOutput* { return IfOpen() ? &audio_->Mixer() : nullptr; },
                                   [this]() -> AudioOutput& { return Device().Mixer(); }};
};

}  // namespace velq
