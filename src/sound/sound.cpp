#include "sound/sound.h"

#include "core/engine.h"

namespace velq {
namespace {

// Each channel's stop. No channel can be playing in this build (the play
// commands report themselves unavailable), so stopping leaves only the
// bookkeeping to clear.
void StopCd(Engine& e) {
  e.sound.cd_track = -1;
}
void StopMidi(Engine& e) {
  e.sound.midi_name.clear();
}
void StopWave(Engine& e) {
  e.sound.wave_name.clear();
}
void StopMp3(Engine& e) {
  e.sound.mp3_name.clear();
}
void StopMovie(Engine& e) {
  e.sound.movie_temp_file = false;
}

}  // namespace

void StopEverySound(Engine& e) {
  e.sound.loop_cd = e.sound.loop_midi = e.sound.loop_wave = e.sound.loop_mp3 = 0;
  StopCd(e);
  StopMidi(e);
  StopWave(e);
  StopMp3(e);
  StopMovie(e);
}

void StopEverySoundNow(Engine& e) {
  const int32_t fade_ms = e.sound.cd_fade_time_ms;
  e.sound.cd_fade_time_ms = 0;
  StopEverySound(e);
  e.sound.cd_fade_time_ms = fade_ms;
}

void ResetSoundAtEngineStart(Engine& e) {
  SoundState& s = e.sound;
  s.cd_track = -1;
  s.midi_name.clear();
  s.cd_fade_time_ms = 1000;
  for (auto* voices : {&s.click_voice[0], &s.click_voice[1], &s.lookback_voice[0], &s.lookback_voice[1]})
    voices->clear();
  for (std::string& voice : s.select_voice) voice.clear();
  for (std::string& voice : s.menu_select_voice) voice.clear();
}

void ResetSoundForPlay(Engine& e) {
  SoundState& s = e.sound;
  s.cd_track = -1;
  s.mp3_name.clear();
  s.wave_name.clear();
  s.midi_name.clear();
}

// No MIDI or CD device is opened in this build, so there is never a
// stopped piece to restart or a device to close.
void MidiLoopPoll(Engine&) {}
void CdPlayFinished(Engine&) {}
void CloseCdDevice(Engine&) {}

// No channel can play in this build: the restored names and flags stay as
// the record of what the page was playing, for the next save.
void RestartSavedSound(Engine&) {}

void PlayWave(Engine& e, std::string_view name) {
  if (name.empty() || !e.shell.wave_enabled) return;
  e.platform.Trace("sound", "wave play " + std::string(name));
}

}  // namespace velq
