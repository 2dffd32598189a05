// Sound output as the engine sees it: four channels (MIDI, WAVE, CD, MP3)
// summed by our own mixer into one output stream, each with its own gain.
//
// Every operation is called from the engine's (main) thread. Paths are
// names on disk (already resolved); files the engine has read are handed
// over as bytes.
// With no audio device every play still succeeds and keeps its timing;
// nothing is heard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velq {

enum class AudioChannel : uint8_t { kMidi, kWave, kCd, kMp3, kMovie };

// One MP3 piece playing on a thread of its own: the file decoded in small
// steps into four rotating PCM buffers, a looping piece read and played
// again from its start after each pass.
class Mp3Playback {
 public:
  virtual ~Mp3Playback() = default;
  // Asks the piece to stop and waits for its thread at most `wait_ms` (real
  // time; the engine's clock does not move). Buffers already queued play
  // out first where a device listens. False when the wait timed out (the
  // thread then ends on its own). No decoding happens after a true.
  virtual bool Stop(uint32_t wait_ms) = 0;
  // How many times a looping piece has come round since it started, by the
  // output's clock and the piece's length as its file gives it (so a clock
  // that jumps, as the headless one does, counts the same as a device);
  // 0 for a piece played once or one whose length is unknown.
  virtual uint32_t Rounds() const = 0;
};

// A movie's sound track playing through the mixer. How much of it has been
// played is the clock the movie's pictures follow.
class MovieSound {
 public:
  virtual ~MovieSound() = default;  // stops the track
  // Milliseconds of the track played so far; nothing once it has ended.
  virtual std::optional<uint32_t> PlayedMs() const = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // WAVE: a whole file image; false when it is not a WAVE file we can
  // play (nothing plays then). Replaces any WAVE that plays.
  virtual bool PlayWave(const std::vector<uint8_t>& image, bool loop) = 0;
  virtual void StopWave() = 0;
  // How many times the looping WAVE has come round since PlayWave; 0 for
  // one played once, and when none plays.
  virtual uint32_t WaveRounds() = 0;

  // MIDI: a standard MIDI file's bytes. Open loads it stopped; Restart
  // plays it from its start; Playing says whether it is still sounding.
  virtual bool OpenMidi(std::vector<uint8_t> file) = 0;
  virtual bool RestartMidi() = 0;
  virtual bool MidiPlaying() = 0;
  virtual void CloseMidi() = 0;

  // CD tracks kept as audio files (wav, flac, ogg, mp3). A track that
  // plays to its end (not one stopped) is reported once by
  // TakeTrackFinished; the backends turn that into a kCdNotify message.
  virtual bool PlayTrack(const std::string& path) = 0;
  virtual void StopTrack() = 0;
  virtual bool TrackPlaying() = 0;
  virtual bool TakeTrackFinished() = 0;

  // A channel's gain, 0 to 1. The mixer glides to it over a few
  // milliseconds, so a stepped fade has no clicks.
  virtual void SetGain(AudioChannel channel, float gain) = 0;

  // The MP3 channel: starts a file's bytes playing (each pass of a looping
  // piece decodes them from their start). A file that gives no sound
  // plays nothing and ends by itself.
  virtual std::shared_ptr<Mp3Playback> PlayMp3(std::vector<uint8_t> file, bool loop) = 0;

  // The movie channel: starts the sound track of the movie file at `path`.
  // Nothing when it has none that can be decoded (the movie plays silently).
  virtual std::unique_ptr<MovieSound> PlayMovieSound(const std::string& path) = 0;

  // Decodes any audio file libav reads into a 16-bit PCM WAVE file at
  // `output`. False when `source` is no audio file.
  virtual bool ConvertToWave(const std::string& source, const std::string& output) = 0;
  // The game is likely to play a sound soon (its script has sound commands
  // near where it runs): an output whose device takes long to open may
  // start opening it now, so that the first sound does not wait for it.
  // Called again and again; nothing is heard or changes otherwise.
  virtual void ExpectSound() {}
};

}  // namespace velq
