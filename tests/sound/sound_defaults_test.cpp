// What the engine start and the play reset put back of the sound state:
// every field they restore ends as a freshly made SoundState has it, and
// the fields that outlive them keep their values.
#include <gtest/gtest.h>

#include "core/engine.h"
#include "sound/sound.h"
#include "support/reset_fields.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

#define FIELD(path, value) VELQ_RESET_FIELD(SoundState, path, value)

// Cleared by the stop of every channel that starts both resets, then what
// each reset itself puts back.
std::vector<ResetField<SoundState>> Pieces() {
  return {
      FIELD(loop_cd, 1),  FIELD(loop_midi, 1),       FIELD(loop_wave, 1),       FIELD(loop_mp3, 1),
      FIELD(cd_track, 3), FIELD(midi_name, "a.mid"), FIELD(wave_name, "b.wav"), FIELD(mp3_name, "c.mp3"),
  };
}

std::vector<ResetField<SoundState>> StartRestores() {
  std::vector<ResetField<SoundState>> fields = Pieces();
  for (auto f : {
           FIELD(cd_fade_time_ms, 300),
           FIELD(click_voice[0], "v.wav"),
           FIELD(click_voice[1], "v.wav"),
           FIELD(select_voice[0], "v.wav"),
           FIELD(select_voice[2], "v.wav"),
           FIELD(menu_select_voice[0], "v.wav"),
           FIELD(menu_select_voice[6], "v.wav"),
           FIELD(lookback_voice[0], "v.wav"),
           FIELD(sound_plugins, std::vector<std::string>{"a.dll|ogg"}),
       })
    fields.push_back(f);
  return fields;
}

// The CD device, open until the program ends, and how often the looping
// pieces were seen coming round.
std::vector<ResetField<SoundState>> DeviceState() {
  return {
      FIELD(cd_track_count, 4),
      FIELD(cd_open, true),
      FIELD(wave_rounds_shown, 2u),
      FIELD(mp3_rounds_shown, 2u),
  };
}

std::vector<ResetField<SoundState>> PlayKeeps() {
  std::vector<ResetField<SoundState>> fields = DeviceState();
  for (auto f : {
           FIELD(cd_fade_time_ms, 300),
           FIELD(click_voice[0], "v.wav"),
           FIELD(menu_select_voice[3], "v.wav"),
           FIELD(sound_plugins, std::vector<std::string>{"a.dll|ogg"}),
       })
    fields.push_back(f);
  return fields;
}

TEST(SoundDefaults, TheEngineStartPutsBackWhatAFreshStateHolds) {
  EngineFixture f;
  Engine& e = f.engine();
  ExpectResetRestores<SoundState>(
      e.sound,
      [&] {
        StopEverySound(e);
        ResetSoundAtEngineStart(e);
      },
      StartRestores(), DeviceState(), "the engine start");
}

TEST(SoundDefaults, ThePlayResetPutsBackWhatAFreshStateHolds) {
  EngineFixture f;
  Engine& e = f.engine();
  ExpectResetRestores<SoundState>(
      e.sound,
      [&] {
        StopEverySoundNow(e);
        ResetSoundForPlay(e);
      },
      Pieces(), PlayKeeps(), "the play reset");
}

}  // namespace
}  // namespace velq::test
