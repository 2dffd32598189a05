// One MP3 piece playing on its own thread. The thread decodes the file in
// small steps into four rotating PCM buffers; the queue's callback decodes
// into each buffer that comes back and queues it again, until the file
// runs out (a looping piece then starts a new pass) or a stop is asked for.
//
// The thread and the callback touch only this object's state; the engine's
// thread only starts the stream and asks it to stop. The decoder and the
// PCM queue come from the mixer the stream plays on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/sources.h"

namespace velq {

class Mp3Stream : public Mp3Playback {
 public:
  static constexpr size_t kChunkBytes = 2048;   // input handed to the decoder at a time
  static constexpr size_t kBufferBytes = 8192;  // PCM a buffer holds
  static constexpr int kBuffers = 4;

  // Starts the thread on a whole MP3 file that plays `length_frames` frames
  // of the mixer's output a pass (ScanMp3).
  static std::shared_ptr<Mp3Stream> Start(MixerAudio& mixer, std::vector<uint8_t> file, bool loop,
                                          uint64_t length_frames);
  // The same, the length found by a scan of the file (0 when it has none).
  static std::shared_ptr<Mp3Stream> Start(MixerAudio& mixer, std::vector<uint8_t> file, bool loop);
  ~Mp3Stream() override;

  bool Stop(uint32_t wait_ms) override;
  // By the mixer's clock from the start, not by the passes the thread has
  // made: the thread's pace is the machine's, not the clock's.
  uint32_t Rounds() const override;

  // For tests: decoder calls made so far, and passes begun.
  int DecodeCalls() const { return decode_calls_; }
  int Passes() const { return passes_; }
  bool Ended() const { return ended_; }

 private:
  Mp3Stream(MixerAudio& mixer, std::vector<uint8_t> file, bool loop, uint64_t length_frames)
      : mixer_(mixer),
        source_(std::move(file)),
        loop_(loop),
        length_frames_(length_frames),
        start_frame_(mixer.MixedFrames()) {}
  void Run();
  bool OnePass();  // false when the stream must end
  void Prime(PcmQueue& queue, size_t* n);
  void Queue(PcmQueue& queue, int tag, size_t bytes);
  void BufferDone(int tag);
  size_t Refill();
  Mp3Decoder::Result Decode(const uint8_t* in, size_t size, size_t* written);
  void Signal();

  MixerAudio& mixer_;
  const std::vector<uint8_t> source_;  // the file, read by the engine
  const bool loop_;
  const uint64_t length_frames_;  // of the mixer's output, one pass
  const uint64_t start_frame_;    // the mixer's clock at the start
  std::unique_ptr<Mp3Decoder> decoder_;
  PcmQueue* queue_ = nullptr;  // during a pass
  size_t source_at_ = 0;
  uint8_t chunk_[kChunkBytes];
  uint8_t output_[kBufferBytes];

  std::atomic<bool> stop_request_{false};
  std::atomic<bool> feeding_{false};
  std::atomic<int32_t> pending_buffers_{0};
  std::atomic<bool> ended_{false};
  std::atomic<int> decode_calls_{0};
  std::atomic<int> passes_{0};
  // Wakes the thread (a buffer came back, feeding ended, a stop) and the
  // engine waiting in Stop, instead of either one spinning.
  std::mutex wake_lock_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace velq
