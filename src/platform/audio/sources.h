// The mixer's channel sources, and the decoders behind them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/wave_reader.h"

struct AVFormatContext;
struct AVCodecContext;
struct SwrContext;
struct AVPacket;
struct AVFrame;
struct AVIOContext;

namespace velq {
struct LibAv;
}

namespace velq {

// Steps through interleaved stereo samples at `rate_hz`, producing output
// at the mixer's rate by linear interpolation. Fed a block at a time.
struct RateStepper {
  double position = 0;  // in source frames, from the start of the block
  double step = 1;
  explicit RateStepper(uint32_t rate_hz = MixerAudio::kRateHz)
      : step(static_cast<double>(rate_hz) / MixerAudio::kRateHz) {}
  // Writes up to `frames` frames from `block` (`block_frames` long) into
  // `out`; returns how many were written (fewer when the block runs out).
  size_t Take(const float* block, size_t block_frames, float* out, size_t frames);
  // True once `position` is past the block's end; it then counts on from
  // the start of the next block.
  bool PassedEnd(size_t block_frames);
};

// A WAVE sound played from memory, once or looping.
std::unique_ptr<MixerSource> MakeWaveSource(WaveSound sound, bool loop);

// Any audio file libav can read, decoded step by step into the mixer's
// format (44,100 Hz, stereo, float).
class TrackDecoder {
 public:
  // Nothing when the file cannot be opened or holds no audio.
  static std::unique_ptr<TrackDecoder> Open(const std::string& path);
  ~TrackDecoder();
  // Writes up to `frames` frames; fewer only at the end of the file.
  size_t Read(float* out, size_t frames);

 private:
  TrackDecoder() = default;
  bool OpenInput(const std::string& path);
  bool DecodeMore();  // appends to pending_; false at the end
  int Resample(const uint8_t** input, int frames);
  const LibAv* av_ = nullptr;
  int fd_ = -1;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  bool flushed_ = false, drained_ = false;
  std::vector<float> pending_;
  size_t pending_at_ = 0;
};

std::unique_ptr<MixerSource> MakeTrackSource(std::unique_ptr<TrackDecoder> decoder);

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

// The MP3 decoder through mpg123 (fed from memory).
std::unique_ptr<Mp3Decoder> MakeMpg123Decoder();

// How long an MP3 file plays: its frames of PCM at its own rate, found by
// walking its frame headers (nothing is decoded), as the decoder above
// will give them. Nothing when the bytes hold no MPEG audio frame.
struct Mp3Length {
  uint64_t frames = 0;
  uint32_t rate_hz = 0;
  // The same length in frames of the mixer's output, rounded up.
  uint64_t MixerFrames() const;
};
std::optional<Mp3Length> ScanMp3(const uint8_t* data, size_t size);

// The PCM queue of the MP3 channel.
std::unique_ptr<PcmQueue> MakePcmQueue(MixerAudio& mixer, const PcmFormat& format, std::function<void(int)> done);

}  // namespace velq
