// Sound channel operations other subsystems call.
#pragma once

#include <string_view>

namespace velq {

struct Engine;

// Stops everything as every end of a play does: the four loop flags are
// cleared, then CD, MIDI, WAVE and MP3 are stopped, then the movie device is
// stopped and closed, then the movie's temporary file is deleted. The
// caller sets the CD fade time beforehand where it wants an immediate stop.
void StopEverySound(Engine& e);

// Plays a WAVE file once and waits for it (menu and click voices). Does
// nothing for an empty name or when WAVE is switched off.
void PlayWave(Engine& e, std::string_view name);

}  // namespace velq
