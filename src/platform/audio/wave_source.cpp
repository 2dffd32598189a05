// WAVE sounds from memory, and the rate conversion the in-memory sources share.
#include <algorithm>

#include "platform/audio/sources.h"

namespace velq {

// Interpolates linearly between neighbouring frames, with `position` counted in source frames: at
// 2.25 the output is 0.75 of frame 2 plus 0.25 of frame 3. The block's last frame has no successor
// here and is blended with itself. Returns fewer than `frames` when the block runs out.
size_t RateStepper::Take(const float* block, size_t block_frames, float* out, size_t frames) {
  size_t written = 0;
  while (written < frames) {
    const size_t i = static_cast<size_t>(position);
    if (i >= block_frames) break;
    const double t = position - static_cast<double>(i);
    const size_t j = i + 1 < block_frames ? i + 1 : i;
    for (int c = 0; c < 2; ++c)
      out[2 * written + c] = static_cast<float>(block[2 * i + c] * (1 - t) + block[2 * j + c] * t);
    ++written;
    position += step;
  }
  return written;
}

bool RateStepper::PassedEnd(size_t block_frames) {
  if (static_cast<size_t>(position) < block_frames) return false;
  // The overshoot is kept, not zeroed, so a loop stays in step: 100.5 in a block of 100 goes on at
  // 0.5.
  position -= static_cast<double>(block_frames);
  return true;
}

namespace {

class WaveSource : public MixerSource {
 public:
  // Reads the rate from sound_, since the parameter is already moved from; sound_ must stay
  // declared before stepper_.
  WaveSource(WaveSound sound, bool loop) : sound_(std::move(sound)), loop_(loop), stepper_(sound_.rate_hz) {}

  bool Render(float* out, size_t frames) override {
    size_t done = 0;
    while (done < frames && !ended_) {
      const size_t n = stepper_.Take(sound_.stereo.data(), sound_.Frames(), out + 2 * done, frames - done);
      done += n;
      // The block ran out: a looping sound goes round, another one ends.
      if (!stepper_.PassedEnd(sound_.Frames())) continue;
      // An empty sound ends even when looping, as it would otherwise go round forever without
      // output.
      if (!loop_ || sound_.Frames() == 0)
        ended_ = true;
      else
        ++rounds_;
    }
    std::fill(out + 2 * done, out + 2 * frames, 0.0f);
    return !ended_;
  }
  uint32_t Rounds() const override { return rounds_; }

 private:
  WaveSound sound_;
  bool loop_;
  bool ended_ = false;
  uint32_t rounds_ = 0;
  RateStepper stepper_;
};

}  // namespace

std::unique_ptr<MixerSource> MakeWaveSource(WaveSound sound, bool loop) {
  return std::make_unique<WaveSource>(std::move(sound), loop);
}

}  // namespace velq
