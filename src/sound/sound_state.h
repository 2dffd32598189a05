// Sound state kept in the engine: loop flags, current pieces, fade time,
// the CD device, temporary files, sound plug-ins and voices.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/movie.h"

namespace velq {

class Mp3Playback;

// A file a channel plays from, and whether the channel made it (unpacked
// from an archive or converted) and must delete it when it stops.
struct SoundTempFile {
  std::string path;
  bool owned = false;
};

// The loop flags, cleared before every stop of everything so that no
// piece comes round again.
struct SoundLoopFlags {
  int32_t loop_cd = 0, loop_midi = 0, loop_wave = 0, loop_mp3 = 0;
};

// What the channels were last given to play (a save keeps it): every play
// reset and every start of the engine put back a fresh value.
struct SoundPieces {
  int32_t cd_track = -1;  // -1: none
  std::string midi_name, wave_name, mp3_name;
};

// The settings of the define-block commands: every start of the engine
// puts back a fresh value.
struct SoundStartDefaults {
  int32_t cd_fade_time_ms = 1000;
  // "library|extension" entries of soundpressplgin, lower-cased.
  static constexpr size_t kMaxSoundPlugins = 50;
  std::vector<std::string> sound_plugins;
  std::array<std::string, 2> click_voice;        // inside a page, end of a page
  std::array<std::string, 3> select_voice;       // shown, pointer moved, chosen
  std::array<std::string, 7> menu_select_voice;  // open, cancel, moved, chosen, refused, yes, no
  std::array<std::string, 1> lookback_voice;     // page turned
};

// The parts above are bases, so every field keeps its one name; what the
// channels' own operations keep is declared here.
struct SoundState : SoundLoopFlags, SoundPieces, SoundStartDefaults {
  // The CD "device": the game's track files under cd/.
  bool cd_open = false, cd_playing = false;
  int32_t cd_track_count = 0;
  int32_t cd_sounding_track = 0;  // what the device plays, for the transcript

  bool midi_open = false;
  SoundTempFile midi_temp, wave_temp, mp3_temp;

  // The WAVE channel has sounded since its last stop (its `play` or `loop`
  // line was written), so its stop shows. A load keeps the name of a WAVE
  // played once without playing it; a file the mixer refuses keeps it too.
  bool wave_started = false;
  // How often the looping WAVE and MP3 had come round when last looked at.
  uint32_t wave_rounds_shown = 0, mp3_rounds_shown = 0;

  // The running MP3 piece (its thread), when one plays; none when its file
  // could not be read or holds no sound. It is stopped when the engine
  // goes, however the run ended.
  struct Mp3Channel {
    std::shared_ptr<Mp3Playback> playback;
    Mp3Channel() = default;
    Mp3Channel(const Mp3Channel&) = delete;
    Mp3Channel& operator=(const Mp3Channel&) = delete;
    ~Mp3Channel();
  } mp3;

  bool movie_temp_file = false;
  std::string movie_temp_path;   // the archive extract the movie plays from
  std::unique_ptr<Movie> movie;  // the open movie ("myavi"); empty when none
  bool movie_playing = false;    // a movie owns the window: paint leaves it alone

  // The part of the script image looked through for sound commands
  // (LookAheadForSound), and whether one was found there: the output
  // has been told to expect sound then, and nothing is looked at again.
  struct SoundAhead {
    bool found = false;
    uint32_t begin = 0, end = 0;
  } ahead;
};

}  // namespace velq
