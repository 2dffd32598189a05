#include "platform/audio/sdl_audio.h"

#include <SDL.h>

#include <cstdio>

#include "platform/audio/wave_reader.h"

namespace velq {

std::string FindSoundFont(const std::string& configured) {
  if (!configured.empty() && IsRegularFile(configured)) return configured;
  for (const char* path : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                           "/usr/share/soundfonts/default.sf2"})
    if (IsRegularFile(path)) return path;
  return "";
}

SdlAudio::SdlAudio(const std::string& soundfont, std::function<void()> wake,
                   std::function<void(const float*, size_t)> watch)
    : watch_(std::move(watch)) {
  if (soundfont.empty())
    std::fputs("velquorin: no SoundFont found (install fluid-soundfont-gm); MIDI plays silently\n", stderr);
  mixer_ = std::make_unique<MixerAudio>(MixerOptions{soundfont, std::move(wake)});
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "velquorin: no audio device (%s); the game plays silently\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = MixerAudio::kRateHz;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudio::Pull;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    std::fprintf(stderr, "velquorin: no audio device (%s); the game plays silently\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  buffer_frames_ = have.samples;
  mixer_->SetDeviceListening(true);
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudio::Pull(void* self, uint8_t* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  const size_t frames = static_cast<size_t>(bytes) / (2 * sizeof(float));
  audio->mixer_->Render(reinterpret_cast<float*>(stream), frames);
  if (audio->watch_) audio->watch_(reinterpret_cast<const float*>(stream), frames);
}

void SdlAudio::Follow(uint32_t now_ms) {
  if (device_ == 0) mixer_->AdvanceToMs(now_ms);
}

}  // namespace velq
