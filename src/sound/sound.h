// Sound channel operations other subsystems call. All run on the engine's
// thread. A missing sound file ends the run ("ファイル%sを開けません。");
// a file that is there but cannot be played plays nothing (result 0).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velq {

struct Engine;

// How a playing CD track stops: faded out over the CD fade time (when
// there is one and config.txt has no "cdfadeoff"), or at once. The fade
// time itself is left as the script set it either way.
enum class CdStop { kFade, kAtOnce };

// Stops everything as every end of a play does: the four loop flags are
// cleared, then CD, MIDI, WAVE and MP3 are stopped, then the movie device is
// stopped and closed, then the movie's temporary file is deleted.
void StopEverySound(Engine& e, CdStop how = CdStop::kFade);

// The same with the CD stopped at once (the play reset, a loaded game).
void StopEverySoundNow(Engine& e);

// The values every start of the engine gives the define block: no CD
// track or MIDI name, a CD fade of 1000 ms, no voices, no sound plug-ins.
void ResetSoundAtEngineStart(Engine& e);

// Looks through the next `bytes` of the script image from `from` (what
// was looked at already is skipped) for the names of the commands that
// play sound; at the first one found, tells the output to expect sound
// (AudioOutput::ExpectSound), once for the script. A name in a text or a
// comment counts too: the output then opens early for nothing, which
// costs only what an early open costs.
void LookAheadForSound(Engine& e, uint32_t from, uint32_t bytes);
// How far ahead of the start, and of each wait for the player, is looked.
inline constexpr uint32_t kSoundLookAtStartBytes = 256u << 10;
inline constexpr uint32_t kSoundLookAheadBytes = 64u << 10;
// The play reset's part: no current CD track, no MP3, WAVE or MIDI name.
void ResetSoundForPlay(Engine& e);

// A loaded game's sound, from the names and loop flags just restored into
// SoundState (after StopEverySoundNow): the CD track with its loop flag
// (without a fade), the MIDI piece with its loop flag, a looping WAVE and
// a looping MP3 start again, each through its channel's play operation. A
// WAVE played once is not restarted; its name stays. A missing file ends
// the run as the play operation does.
void RestartSavedSound(Engine& e);

// Timer 1 (every 100 ms): when the MIDI loop flag is set and the piece has
// stopped, starts it again from its start.
void MidiLoopPoll(Engine& e);
// Timer 1 for the looping WAVE and MP3, which go round by themselves: each
// that came round since the last tick shows another `loop` line.
void WaveLoopPoll(Engine& e);
void Mp3LoopPoll(Engine& e);
// Every tick of timer 1: the three polls above.
void PollLoopingSound(Engine& e);
// Tells the platform whether the main timer's ticks have work now.
void TellMainTimerWork(Engine& e);

// The CD device reported a finished play: a looping current track starts
// again at once (CdStop::kAtOnce).
void CdPlayFinished(Engine& e);

// The track number of a `play "*N"` name: the text after the "*" read as
// C's atoi reads it (sign, leading digits; 0 when there are none).
int32_t CdTrackNumber(std::string_view text);

// The file a request for CD track `track` would play: the track files are
// cd/trackNN.wav, .flac, .ogg or .mp3, a number above the highest track
// plays that one. Nothing when there is no such file or no track at all.
std::optional<std::string> CdTrackFile(int32_t track);

// Closes the CD device (the window's destruction).
void CloseCdDevice(Engine& e);

// A voice of the menus, choices, waits or lookback: played once through
// PlayWave when its name is set; an empty name leaves the WAVE alone.
// Returns at once (the voice plays on while the caller goes on).
void PlayVoice(Engine& e, std::string_view name);

// The channels' play and stop operations, as the commands use them.
// `loop` is 0 or 1. A save stores the names and flags of SoundState as
// they are (the MP3 name only when its loop flag is set). PlayCd stops the
// track before it (and track 0 stops it) as `how` says.
int PlayCd(Engine& e, int32_t track, int32_t loop, CdStop how = CdStop::kFade);
int StopCd(Engine& e, CdStop how = CdStop::kFade);
int PlayMidi(Engine& e, std::string_view name, int32_t loop);
int StopMidi(Engine& e);
// Nothing plays (result 1) for an empty name, with WAVE switched off or
// in skip mode.
int PlayWave(Engine& e, std::string_view name, int32_t loop);
void StopWave(Engine& e);
// Stops any MP3 first; waits for its thread at most 4 seconds.
int PlayMp3(Engine& e, std::string_view name, int32_t loop);
int StopMp3(Engine& e);

}  // namespace velq
