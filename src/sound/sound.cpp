#include "sound/sound.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/engine.h"
#include "sound/movie.h"

namespace velq {
namespace {

void StopMovie(Engine& e) {
  CloseMovie(e);
}

}  // namespace

void StopEverySound(Engine& e, CdStop how) {
  SoundLoopFlags& loops = e.sound;
  loops = SoundLoopFlags{};
  StopCd(e, how);
  StopMidi(e);
  StopWave(e);
  StopMp3(e);
  StopMovie(e);
}

void PollLoopingSound(Engine& e) {
  if (e.sound.loop_midi) MidiLoopPoll(e);
  WaveLoopPoll(e);
  Mp3LoopPoll(e);
}

void StopEverySoundNow(Engine& e) {
  StopEverySound(e, CdStop::kAtOnce);
}

void RestartSavedSound(Engine& e) {
  SoundState& s = e.sound;
  // Taken out first: each play operation starts by stopping its channel,
  // which clears the name it would play.
  const int32_t track = s.cd_track, loop_cd = s.loop_cd, loop_midi = s.loop_midi, loop_wave = s.loop_wave;
  const std::string midi = s.midi_name, wave = s.wave_name, mp3 = s.mp3_name;
  s.cd_track = -1;
  s.midi_name.clear();
  s.wave_name.clear();
  s.mp3_name.clear();
  if (track != -1) PlayCd(e, track, loop_cd, CdStop::kAtOnce);
  if (!midi.empty()) PlayMidi(e, midi, loop_midi);
  if (!wave.empty() && loop_wave)
    PlayWave(e, wave, 1);
  else
    s.wave_name = wave;
  if (!mp3.empty()) PlayMp3(e, mp3, 1);
}

// The WAVE and MP3 names are empty already when the engine starts (the
// stop of every channel comes first), so the whole part can be put back.
void ResetSoundAtEngineStart(Engine& e) {
  SoundPieces& pieces = e.sound;
  pieces = SoundPieces{};
  SoundStartDefaults& settings = e.sound;
  settings = SoundStartDefaults{};
  TellMainTimerWork(e);
}

void LookAheadForSound(Engine& e, uint32_t from, uint32_t bytes) {
  SoundState::SoundAhead& ahead = e.sound.ahead;
  if (ahead.found) return;
  const std::vector<char>& text = e.core.script.text;
  const size_t size = text.size();
  if (from >= size) return;
  const uint32_t to = static_cast<uint32_t>(std::min<size_t>(size, size_t{from} + bytes));
  // Only the ground not covered yet; a window far from the last one
  // replaces it (a jump), so the cost stays that of the text passed.
  uint32_t begin = from;
  if (from >= ahead.begin && from <= ahead.end) {
    if (to <= ahead.end) return;
    begin = ahead.end;
    ahead.end = to;
  } else {
    ahead.begin = from;
    ahead.end = to;
  }
  // wave, waveloop; play, playonce; mp3, mp3loop; avi (a movie's sound
  // track); the voices of clicks, choices, menus and the lookback. A name
  // may straddle the window's start, hence the overlap.
  const size_t start = begin >= 4 ? begin - 4 : 0;
  const std::string_view window(text.data() + start, to - start);
  for (std::string_view name : {"wave", "play", "mp3", "avi", "voice"}) {
    if (window.find(name) != std::string_view::npos) {
      ahead.found = true;
      e.platform.Audio().ExpectSound();
      return;
    }
  }
}

void ResetSoundForPlay(Engine& e) {
  SoundPieces& pieces = e.sound;
  pieces = SoundPieces{};
}

}  // namespace velq
