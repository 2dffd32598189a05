// The MP3 channel: `mp3` and `mp3loop` start a stream on its own thread.
#include "core/engine.h"
#include "sound/sound.h"
#include "sound/sound_files.h"

namespace velq {
namespace {

// How long a stop waits for the stream's thread before going on.
constexpr uint32_t kStopWaitMs = 4000;
// The file is held whole while it plays; far larger is not music.
constexpr size_t kMaxMp3Bytes = 256u << 20;

}  // namespace

SoundState::Mp3Channel::~Mp3Channel() {
  if (playback) playback->Stop(kStopWaitMs);
}

int StopMp3(Engine& e) {
  if (e.sound.mp3_name.empty()) return 1;
  // Only a piece that started shows its stop: one that could not be read
  // or holds no sound never played.
  if (e.sound.mp3.playback) {
    e.sound.mp3.playback->Stop(kStopWaitMs);
    TraceSound(e, "mp3", "stop", e.sound.mp3_name);
  }
  e.sound.mp3.playback.reset();
  ReleaseTempFile(e.sound.mp3_temp);
  e.sound.mp3_name.clear();
  return 1;
}

int PlayMp3(Engine& e, std::string_view name, int32_t loop) {
  StopMp3(e);
  e.sound.loop_mp3 = 0;
  if (name.empty()) return 1;
  e.sound.mp3_name = std::string(name);
  std::string path = FindSoundFile(e, name, e.sound.mp3_temp);
  e.sound.loop_mp3 = loop;
  // A file that cannot be read, or holds no sound, plays nothing; the name
  // stays, as for a piece that has ended.
  auto file = ReadBoundedFile(path, kMaxMp3Bytes);
  if (file) e.sound.mp3.playback = e.platform.Audio().PlayMp3(std::move(*file), loop != 0);
  if (!e.sound.mp3.playback) return 1;
  e.sound.mp3_rounds_shown = 0;
  TraceSound(e, "mp3", loop ? "loop" : "play", name);
  return 1;
}

// As for the WAVE: the stream loops by itself; this says so.
void Mp3LoopPoll(Engine& e) {
  if (!e.sound.mp3.playback || !e.sound.loop_mp3) return;
  const uint32_t rounds = e.sound.mp3.playback->Rounds();
  if (rounds <= e.sound.mp3_rounds_shown) return;
  e.sound.mp3_rounds_shown = rounds;
  TraceSound(e, "mp3", "loop", e.sound.mp3_name);
}

}  // namespace velq
