// The MP3 channel's queue of PCM buffers. The mixer plays them in order;
// a buffer played out is handed back on the queue's own thread, like the
// buffer-done callback of a wave output.
#include <condition_variable>
#include <deque>
#include <thread>

#include "platform/audio/sources.h"

namespace velq {
namespace {

class StreamQueue : public PcmQueue, public MixerSource {
 public:
  StreamQueue(MixerAudio& mixer, const PcmFormat& format, std::function<void(int)> done)
      : mixer_(mixer),
        channels_(format.channels == 1 ? 1 : 2),
        stepper_(format.rate_hz ? format.rate_hz : 44100),
        done_(std::move(done)) {
    mixer_.AttachStream(this);
    thread_ = std::thread([this] { ReturnBuffers(); });
  }

  ~StreamQueue() override {
    mixer_.DetachStream(this);
    {
      std::lock_guard<std::mutex> hold(returned_lock_);
      closing_ = true;
    }
    returned_ready_.notify_one();
    thread_.join();
  }

  void Write(int tag, const uint8_t* pcm, size_t size) override {
    Buffer b;
    b.tag = tag;
    const size_t frames = size / (2 * channels_);
    b.stereo.resize(2 * frames);
    for (size_t i = 0; i < frames; ++i)
      for (int c = 0; c < 2; ++c) {
        const uint8_t* s = pcm + 2 * (i * channels_ + (channels_ == 2 ? c : 0));
        b.stereo[2 * i + c] = static_cast<int16_t>(s[0] | (s[1] << 8)) / 32768.0f;
      }
    std::lock_guard<std::mutex> hold(mixer_.Lock());
    queued_.push_back(std::move(b));
  }

  void Finish() override {
    if (mixer_.DeviceListening()) return;
    std::lock_guard<std::mutex> hold(mixer_.Lock());
    while (!queued_.empty()) ReturnFront();
  }

  // Called by the mixer with its lock held.
  bool Render(float* out, size_t frames) override {
    size_t done = 0;
    while (done < frames && !queued_.empty()) {
      Buffer& b = queued_.front();
      done += stepper_.Take(b.stereo.data(), b.stereo.size() / 2, out + 2 * done, frames - done);
      if (stepper_.PassedEnd(b.stereo.size() / 2)) ReturnFront();
    }
    std::fill(out + 2 * done, out + 2 * frames, 0.0f);
    return true;
  }

 private:
  struct Buffer {
    int tag = 0;
    std::vector<float> stereo;
  };

  void ReturnFront() {
    const int tag = queued_.front().tag;
    queued_.pop_front();
    {
      std::lock_guard<std::mutex> hold(returned_lock_);
      returned_.push_back(tag);
    }
    returned_ready_.notify_one();
  }

  // The queue's own thread: hands each played buffer back, outside every lock.
  void ReturnBuffers() {
    std::unique_lock<std::mutex> hold(returned_lock_);
    for (;;) {
      returned_ready_.wait(hold, [this] { return closing_ || !returned_.empty(); });
      if (closing_) return;
      const int tag = returned_.front();
      returned_.pop_front();
      hold.unlock();
      done_(tag);
      hold.lock();
    }
  }

  MixerAudio& mixer_;
  const int channels_;
  RateStepper stepper_;
  std::function<void(int)> done_;
  std::deque<Buffer> queued_;  // guarded by the mixer's lock
  std::mutex returned_lock_;
  std::condition_variable returned_ready_;
  std::deque<int> returned_;
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<PcmQueue> MakePcmQueue(MixerAudio& mixer, const PcmFormat& format, std::function<void(int)> done) {
  return std::make_unique<StreamQueue>(mixer, format, std::move(done));
}

}  // namespace velq
