// The desktop's sound card. Nothing of it exists for a game that plays no
// sound: no library of SDL's is loaded, no device opened, no thread
// started. It opens on a thread of its own (finding and opening it takes
// about a tenth of a second) once the output is told to expect sound, or
// at the first sound, which then waits for it. Each wake of the loop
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
  // Opens nothing yet. The device thread only wakes the main context.
  DesktopSound() = default;
  DesktopSound(const DesktopSound&) = delete;
  DesktopSound& operator=(const DesktopSound&) = delete;

  // The sound track plays through the mixer, and its clock paces the pictures.
  AudioOutput& Output() { return while_opening_; }

  // Whether no opening goes on (SDL is free to be started for other parts
  // then); the loop is woken when one ends.
  bool OpeningDone();

  // Without a device the mixer is moved on to the wall clock first.
  void Serve(uint32_t now_ms, MessageQueue& queue) override;
  std::optional<uint32_t> DueMs(uint32_t now_ms) override;

 private:
  void StartOpening();  // on the main thread; once
  SdlAudio& Device();   // starts the opening if need be, and waits for it
  SdlAudio* IfOpen();   // null before and while it goes on

  // audio_ holds the card from its first use on.
  std::future<std::unique_ptr<SdlAudio>> opening_;
  std::unique_ptr<SdlAudio> audio_;
  AudioWhileOpening while_opening_{[this]() -> AudioOutput* { return IfOpen() ? &audio_->Mixer() : nullptr; },
                                   [this]() -> AudioOutput& { return Device().Mixer(); }, [this] { StartOpening(); }};
};

}  // namespace velq
