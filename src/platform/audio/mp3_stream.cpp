#include "platform/audio/mp3_stream.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/audio/sources.h"

namespace velq {
std::shared_ptr<Mp3Stream> Mp3Stream::Start(MixerAudio& mixer, std::vector<uint8_t> file, bool loop) {
  const std::optional<Mp3Length> length = ScanMp3(file.data(), file.size());
  return Start(mixer, std::move(file), loop, length ? length->MixerFrames() : 0);
}

std::shared_ptr<Mp3Stream> Mp3Stream::Start(MixerAudio& mixer, std::vector<uint8_t> file, bool loop,
                                            uint64_t length_frames) {
  std::shared_ptr<Mp3Stream> stream(new Mp3Stream(mixer, std::move(file), loop, length_frames));
  stream->decoder_ = MakeMpg123Decoder();
  // The thread holds the stream too, so a stop that stops waiting leaves
  // it valid until the thread has ended.
  stream->thread_ = std::thread([self = stream] { self->Run(); });
  return stream;
}

Mp3Stream::~Mp3Stream() {
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  stop_request_ = true;
  Signal();
  thread_.join();
}

void Mp3Stream::Signal() {
  { std::lock_guard<std::mutex> hold(wake_lock_); }
  wake_.notify_all();
}

bool Mp3Stream::Stop(uint32_t wait_ms) {
  stop_request_ = true;
  Signal();
  std::unique_lock<std::mutex> hold(wake_lock_);
  const bool ended = wake_.wait_for(hold, std::chrono::milliseconds(wait_ms), [this] { return ended_.load(); });
  hold.unlock();
  // A second stop finds the thread already joined or let go.
  if (thread_.joinable()) {
    if (ended)
      thread_.join();
    else
      thread_.detach();
  }
  return ended;
}

uint32_t Mp3Stream::Rounds() const {
  if (!loop_ || length_frames_ == 0) return 0;
  const uint64_t rounds = (mixer_.MixedFrames() - start_frame_) / length_frames_;
  return static_cast<uint32_t>(std::min<uint64_t>(rounds, UINT32_MAX));
}

void Mp3Stream::Run() {
  if (decoder_)
    while (OnePass()) {
    }
  ended_ = true;
  Signal();
}

size_t Mp3Stream::Refill() {
  const size_t n = std::min(kChunkBytes, source_.size() - source_at_);
  // An empty file has no bytes to point at (its data is null), and at the
  // end there is nothing to copy: the chunk is simply empty.
  if (n == 0) return 0;
  std::memcpy(chunk_, source_.data() + source_at_, n);
  source_at_ += n;
  return n;
}

Mp3Decoder::Result Mp3Stream::Decode(const uint8_t* in, size_t size, size_t* written) {
  ++decode_calls_;
  const Mp3Decoder::Result result = decoder_->Decode(in, size, output_, kBufferBytes, written);
  if (*written > kBufferBytes) *written = kBufferBytes;
  return result;
}

void Mp3Stream::Queue(PcmQueue& queue, int tag, size_t bytes) {
  ++pending_buffers_;
  queue.Write(tag, output_, bytes);
}

// Decodes and queues the first buffers, at most four.
void Mp3Stream::Prime(PcmQueue& queue, size_t* n) {
  int queued = 0;
  while (!stop_request_ && *n >= 1) {
    size_t written = 0;
    Mp3Decoder::Result result = Decode(chunk_, *n, &written);
    while (result == Mp3Decoder::kOutputReady) {
      if (stop_request_) return;
      Queue(queue, queued++, written);
      if (queued == kBuffers) return;
      result = Decode(nullptr, 0, &written);
    }
    if (stop_request_) return;
    *n = Refill();
  }
}

// The queue's callback, on the queue's thread: the buffer is refilled and
// queued again while there is input.
void Mp3Stream::BufferDone(int tag) {
  --pending_buffers_;
  Signal();
  if (!feeding_) return;
  size_t written = 0;
  Mp3Decoder::Result result = Decode(nullptr, 0, &written);
  while (result == Mp3Decoder::kNeedInput) {
    if (stop_request_) return;
    const size_t n = Refill();
    if (n == 0) {
      feeding_ = false;
      Signal();
      return;
    }
    result = Decode(chunk_, n, &written);
  }
  if (stop_request_) return;
  Queue(*queue_, tag, written);
}

bool Mp3Stream::OnePass() {
  ++passes_;
  decoder_->Init();
  source_at_ = 0;
  pending_buffers_ = 0;
  size_t n = Refill();
  const PcmFormat format = decoder_->GetWaveformat(chunk_, n);
  std::unique_ptr<PcmQueue> queue = MakePcmQueue(mixer_, format, [this](int tag) { BufferDone(tag); });
  queue_ = queue.get();
  Prime(*queue, &n);
  // With nothing queued no buffer comes back to end the pass: it ends now.
  const bool produced = pending_buffers_ > 0;
  feeding_ = produced;
  {
    std::unique_lock<std::mutex> hold(wake_lock_);
    bool finishing = false;
    wake_.wait(hold, [&] {
      if (stop_request_ && !finishing) {
        finishing = true;
        queue->Finish();
      }
      return (stop_request_ || !feeding_) && pending_buffers_ == 0;
    });
  }
  feeding_ = false;
  queue.reset();  // waits for a callback that may still be decoding
  queue_ = nullptr;
  decoder_->Exit();
  // A file that gives no sound at all is not looped: that would only spin.
  return !stop_request_ && loop_ && produced;
}

}  // namespace velq
