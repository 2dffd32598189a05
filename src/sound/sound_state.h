// Sound state kept in the engine: loop flags, current pieces, fade time.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace velq {

struct SoundState {
  int32_t loop_cd = 0, loop_midi = 0, loop_wave = 0, loop_mp3 = 0;
  int32_t cd_track = -1;
  std::string midi_name, wave_name, mp3_name;
  int32_t cd_fade_time_ms = 1000;
  std::string click_voice[2];
  std::string select_voice[3];
  // Opening, cancel, mouse-over, decision, refusal, yes, no.
  std::array<std::string, 7> menu_select_voice;
  std::string lookback_voice[2];
  bool movie_temp_file = false;
  bool movie_playing = false;  // a movie owns the window: paint leaves it alone
};

}  // namespace velq
