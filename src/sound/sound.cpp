#include "sound/sound.h"

#include "core/engine.h"

namespace velq {
namespace {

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

void ResetSoundAtEngineStart(Engine& e) {
  for (std::string& voice : e.sound.click_voice) voice.clear();
  for (std::string& voice : e.sound.lookback_voice) voice.clear();
  for (std::string& voice : e.sound.select_voice) voice.clear();
  for (std::string& voice : e.sound.menu_select_voice) voice.clear();
  e.sound.sound_plugins.clear();
}

}  // namespace velq
