#include "platform/web/web_audio.h"

#include <emscripten.h>

namespace velq {
namespace {

// The page's audio script (page/web_audio.js) is handed the object and the
// two calls it makes back; it owns the AudioContext and its node.
EM_JS(void, VelqAudioAttach, (void* self), {
  if (!Module.velqAudio) return;
  Module.velqAudio.attach({
    render : function(frames) {
      var at = Module._velq_audio_render(self, frames) >> 2;
      return HEAPF32.subarray(at, at + 2 * frames);
    },
    // The engine's wait is woken to count the silence from now.
    listening : function(on) {
      Module._velq_audio_listening(self, on ? 1 : 0);
      if (Module.velqPage) Module.velqPage.wake();
    }
  });
});
EM_JS(void, VelqAudioRest, (int rest), {
  if (Module.velqAudio) Module.velqAudio.rest(rest != 0);
});
EM_JS(void, VelqAudioDetach, (), {
  if (Module.velqAudio) Module.velqAudio.detach();
});

}  // namespace

WebAudio::WebAudio(std::function<void(std::string_view)> notice)
    : notice_(std::move(notice)), mixer_(MixerOptions{{}, nullptr, [this] { Sounding(); }}) {
  VelqAudioAttach(this);
}

WebAudio::~WebAudio() {
  VelqAudioDetach();
}

void WebAudio::SayOnce(bool& said, std::string_view utf8) {
  if (said) return;
  said = true;
  if (notice_) notice_(utf8);
}

bool WebAudio::PlayWave(const std::vector<uint8_t>& image, bool loop) {
  return mixer_.PlayWave(image, loop);
}

bool WebAudio::OpenMidi(std::vector<uint8_t> file) {
  SayOnce(said_midi_, "MIDI does not play in the browser yet; the game goes on without it");
  return mixer_.OpenMidi(std::move(file));
}

bool WebAudio::PlayTrack(const std::string& path) {
  const bool ok = mixer_.PlayTrack(path);
  if (!ok) SayOnce(said_track_, "CD tracks do not play in the browser yet; the game goes on without them");
  return ok;
}

// The MP3 decoder runs on a thread of its own, and the browser build has
// none: nothing plays.
std::shared_ptr<Mp3Playback> WebAudio::PlayMp3(std::vector<uint8_t>, bool) {
  SayOnce(said_mp3_, "MP3 does not play in the browser yet; the game goes on without it");
  return nullptr;
}

std::unique_ptr<MovieSound> WebAudio::PlayMovieSound(const std::string& path) {
  std::unique_ptr<MovieSound> sound = mixer_.PlayMovieSound(path);
  if (!sound) SayOnce(said_movie_, "movie sound does not play in the browser yet; the movie plays silently");
  return sound;
}

bool WebAudio::ConvertToWave(const std::string& source, const std::string& output) {
  return mixer_.ConvertToWave(source, output);
}

void WebAudio::Follow(uint32_t now_ms) {
  last_now_ms_ = now_ms;
  if (!mixer_.DeviceListening()) {
    mixer_.AdvanceToMs(now_ms);
    return;
  }
  if (!mixer_.Silent()) {
    silent_ = false;
    return;
  }
  if (!silent_) {
    silent_ = true;
    silent_since_ms_ = now_ms;
    return;
  }
  if (now_ms - silent_since_ms_ < kRestAfterSilenceMs || resting_) return;
  resting_ = true;
  VelqAudioRest(1);
}

std::optional<uint32_t> WebAudio::FollowDueMs(uint32_t now_ms) {
  if (!mixer_.DeviceListening()) {
    if (mixer_.Silent()) return std::nullopt;
    return now_ms + 100;
  }
  if (resting_) return std::nullopt;
  if (!mixer_.Silent() || !silent_) return now_ms + 100;  // Follow starts counting the silence
  return silent_since_ms_ + kRestAfterSilenceMs;
}

void WebAudio::Sounding() {
  silent_ = false;
  if (!resting_) return;
  resting_ = false;
  VelqAudioRest(0);
}

float* WebAudio::RenderForPage(size_t frames) {
  out_.resize(2 * frames);
  mixer_.Render(out_.data(), frames);
  return out_.data();
}

// Where the page's sound stops (suspended, closed), the mixer goes on by
// the clock from the last wake, so nothing that plays jumps ahead or halts.
void WebAudio::SetListening(bool listening) {
  if (listening == mixer_.DeviceListening()) return;
  mixer_.SetDeviceListening(listening);
  if (!listening) mixer_.RestartClock(last_now_ms_);
}

}  // namespace velq

extern "C" {

EMSCRIPTEN_KEEPALIVE float* velq_audio_render(void* self, int frames) {
  return static_cast<velq::WebAudio*>(self)->RenderForPage(frames > 0 ? static_cast<size_t>(frames) : 0);
}

EMSCRIPTEN_KEEPALIVE void velq_audio_listening(void* self, int listening) {
  static_cast<velq::WebAudio*>(self)->SetListening(listening != 0);
}

}  // extern "C"
