// Sound output as the engine sees it: four channels (MIDI, WAVE, CD, MP3)
// summed by our own mixer into one output stream, each with its own gain.
//
// Every operation is called from the engine's (main) thread, except the
// PCM queue's Write, which the MP3 stream thread and the queue's own
// completion callback call. Paths are names on disk (already resolved).
// With no audio device every play still succeeds and keeps its timing;
// nothing is heard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velq {

enum class AudioChannel : uint8_t { kMidi, kWave, kCd, kMp3 };

// PCM handed to the MP3 channel: signed 16-bit, interleaved.
struct PcmFormat {
  uint32_t rate_hz = 44100;
  uint16_t channels = 2;
};

// The four operations of an MP3 decoder. Decode returns kOutputReady with
// `*written` bytes of PCM, or kNeedInput when it needs more bytes first; a
// call with no input continues from what it was given before.
class Mp3Decoder {
 public:
  enum Result : int { kOutputReady = 0, kNeedInput = 1 };
  virtual ~Mp3Decoder() = default;
  virtual void Init() = 0;  // a new stream; the start of every pass
  // The PCM format of the stream that starts with `bytes`.
  virtual PcmFormat GetWaveformat(const uint8_t* bytes, size_t size) = 0;
  virtual Result Decode(const uint8_t* in, size_t in_size, uint8_t* out, size_t capacity, size_t* written) = 0;
  virtual void Exit() = 0;  // the end of a pass
};

// The MP3 channel's output: buffers play in the order written. When one has
// played, the queue's callback gets its tag on the queue's own thread
// (never on the thread that wrote it). Destroying the queue waits for a
// callback that is running and makes no further ones.
class PcmQueue {
 public:
  virtual ~PcmQueue() = default;
  // Copies `size` bytes of PCM and queues them.
  virtual void Write(int tag, const uint8_t* pcm, size_t size) = 0;
  // The stream is ending: buffers already queued play out where a device
  // listens, and come back at once where none does.
  virtual void Finish() = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // WAVE: a whole file image; false when it is not a WAVE file we can
  // play (nothing plays then). Replaces any WAVE that plays.
  virtual bool PlayWave(const std::vector<uint8_t>& image, bool loop) = 0;
  virtual void StopWave() = 0;

  // MIDI: a standard MIDI file. Open loads it stopped; Restart plays it
  // from its start; Playing says whether it is still sounding.
  virtual bool OpenMidi(const std::string& path) = 0;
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

  // The MP3 channel. Nothing when the decoder cannot be made.
  virtual std::unique_ptr<Mp3Decoder> CreateMp3Decoder() = 0;
  virtual std::unique_ptr<PcmQueue> OpenPcmQueue(const PcmFormat& format, std::function<void(int tag)> done) = 0;

  // Decodes any audio file libav reads into a 16-bit PCM WAVE file at
  // `output`. False when `source` is no audio file.
  virtual bool ConvertToWave(const std::string& source, const std::string& output) = 0;
};

}  // namespace velq
