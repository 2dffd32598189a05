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

// The same at once: the CD fade time is 0 for the stop and kept after it
// (the play reset).
void StopEverySoundNow(Engine& e);

// The values every start of the engine gives the define block: no CD
// track or MIDI name, a CD fade of 1000 ms, no menu or click voices.
void ResetSoundAtEngineStart(Engine& e);
// The play reset's part: no current CD track, no MP3, WAVE or MIDI name.
void ResetSoundForPlay(Engine& e);

// Timer 1 (every 100 ms): when the MIDI loop flag is set and the device
// reports the piece stopped, starts it again.
void MidiLoopPoll(Engine& e);

// The CD device reported a finished play: a looping current track starts
// again at once (the fade time is 0 for that call).
void CdPlayFinished(Engine& e);

// Closes the CD device (the window's destruction).
void CloseCdDevice(Engine& e);

// A loaded game's sound, from the names and loop flags just restored: the
// CD track, the MIDI piece, a looping WAVE and a looping MP3 start again,
// each through its channel's own play operation and without a fade.
void RestartSavedSound(Engine& e);

// Plays a WAVE file once and waits for it (menu and click voices). Does
// nothing for an empty name or when WAVE is switched off.
void PlayWave(Engine& e, std::string_view name);

}  // namespace velq
