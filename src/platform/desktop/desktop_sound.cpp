// The desktop's sound card, opened when the game is seen to need it.
#include "platform/desktop/desktop_sound.h"

#include <glib.h>

#include <chrono>

#include "platform/audio/lazy_device_libraries.h"
#include "platform/settings.h"

namespace velq {

void DesktopSound::StartOpening() {
  if (audio_ || opening_.valid()) return;
  // The setting is read here, on the main thread, like every other.
  opening_ = std::async(std::launch::async,
                        [soundfont = FindSoundFont(ReadRegistryString("Software\\Velquorin", "SoundFont"))] {
                          auto audio = std::make_unique<SdlAudio>(soundfont, [] { g_main_context_wakeup(nullptr); });
                          // What SDL keeps for this thread (its error text) goes with it.
                          if (const LibSdl* sdl = LoadLibSdl()) sdl->SDL_TLSCleanup();
                          // Parts waiting to start SDL themselves may go on.
                          g_main_context_wakeup(nullptr);
                          return audio;
                        });
}

SdlAudio& DesktopSound::Device() {
  StartOpening();
  if (!audio_) audio_ = opening_.get();
  return *audio_;
}

SdlAudio* DesktopSound::IfOpen() {
  if (!audio_ && opening_.valid() && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    audio_ = opening_.get();
  return audio_.get();
}

bool DesktopSound::OpeningDone() {
  return !opening_.valid() || IfOpen() != nullptr;
}

void DesktopSound::Serve(uint32_t now_ms, MessageQueue& queue) {
  // Nothing can have played before the device is open.
  if (!IfOpen()) return;
  audio_->Follow(now_ms);
  if (audio_->Mixer().TakeTrackFinished()) queue.Push(Message{MessageKind::kCdNotify, 0, 0, 1});
}

std::optional<uint32_t> DesktopSound::DueMs(uint32_t now_ms) {
  SdlAudio* audio = IfOpen();
  return audio ? audio->FollowDueMs(now_ms) : std::nullopt;
}

}  // namespace velq
