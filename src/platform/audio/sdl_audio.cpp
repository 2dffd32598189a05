#include "platform/audio/sdl_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/audio/lazy_device_libraries.h"
#include "platform/audio/wave_reader.h"
#include "platform/diagnostics.h"

namespace velq {

std::string FindSoundFont(const std::string& configured) {
  if (!configured.empty() && IsRegularFile(configured)) return configured;
  for (const char* path : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                           "/usr/share/soundfonts/default.sf2"})
    if (IsRegularFile(path)) return path;
  return "";
}

namespace {

// ALSA writes a dozen lines of its own to standard error when there is no
// sound card; we say it once, in our words. Standard error is quiet only
// while the device opens, at start, before any other thread runs.
class QuietStderr {
 public:
  QuietStderr() : hold_(StandardErrorLock()), saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  std::lock_guard<std::mutex> hold_;  // no Diagnostic goes to /dev/null meanwhile
  int saved_;
};

}  // namespace

SdlAudio::SdlAudio(const std::string& soundfont, std::function<void()> wake,
                   std::function<void(const float*, size_t)> watch)
    : sdl_(LoadLibSdl()), watch_(std::move(watch)) {
  if (soundfont.empty())
    std::fputs("velquorin: no SoundFont found (install fluid-soundfont-gm); MIDI plays silently\n", stderr);
  mixer_ = std::make_unique<MixerAudio>(MixerOptions{soundfont, std::move(wake), [this] { Reopen(); }});
  has_device_ = OpenDevice();
  if (has_device_) {
    mixer_->SetDeviceListening(true);
    sdl_->SDL_PauseAudioDevice(device_, 0);
    return;
  }
  if (sdl_) sdl_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
  std::fprintf(stderr, "velquorin: no audio device (%s); the game plays silently\n", error_.c_str());
}

void SdlAudio::Reopen() {
  silent_ = false;
  if (!has_device_ || device_ != 0) return;
  if (!OpenDevice()) {
    has_device_ = false;  // gone since: the game goes on silently
    return;
  }
  mixer_->SetDeviceListening(true);
  sdl_->SDL_PauseAudioDevice(device_, 0);
}

bool SdlAudio::OpenDevice() {
  if (!sdl_) {
    error_ = "no SDL";
    return false;
  }
  QuietStderr quiet;
  if (!sdl_->SDL_WasInit(SDL_INIT_AUDIO) && sdl_->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = sdl_->SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = MixerAudio::kRateHz;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudio::Pull;
  want.userdata = this;
  device_ = sdl_->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    error_ = sdl_->SDL_GetError();
    return false;
  }
  buffer_frames_ = have.samples;
  return true;
}

SdlAudio::~SdlAudio() {
  if (device_ != 0) sdl_->SDL_CloseAudioDevice(device_);
  if (has_device_) sdl_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Pull(void* self, uint8_t* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  const size_t frames = static_cast<size_t>(bytes) / (2 * sizeof(float));
  audio->mixer_->Render(reinterpret_cast<float*>(stream), frames);
  if (audio->watch_) audio->watch_(reinterpret_cast<const float*>(stream), frames);
}

std::optional<uint32_t> SdlAudio::FollowDueMs(uint32_t now_ms) {
  if (!mixer_->Silent()) return now_ms + kFollowWhileSoundingMs;
  if (device_ == 0) return std::nullopt;
  if (!silent_) return now_ms + kFollowWhileSoundingMs;  // Follow starts counting the silence
  return silent_since_ms_ + kCloseAfterSilenceMs;
}

void SdlAudio::Follow(uint32_t now_ms) {
  if (device_ == 0) {
    mixer_->AdvanceToMs(now_ms);
    return;
  }
  if (!mixer_->Silent()) {
    silent_ = false;
    return;
  }
  if (!silent_) {
    silent_ = true;
    silent_since_ms_ = now_ms;
    return;
  }
  if (now_ms - silent_since_ms_ < kCloseAfterSilenceMs) return;
  // The device thread is gone after this; only then does the mixer follow
  // the clock (a MIDI piece that ended keeps its place).
  sdl_->SDL_CloseAudioDevice(device_);
  device_ = 0;
  mixer_->SetDeviceListening(false);
  mixer_->RestartClock(now_ms);
}

}  // namespace velq
