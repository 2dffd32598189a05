#include "platform/audio/mixer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/audio/lazy_libraries.h"
#include "platform/audio/midi_scan.h"
#include "platform/audio/midi_synth.h"
#include "platform/audio/mp3_stream.h"
#include "platform/audio/sources.h"

namespace velq {
namespace {

constexpr int kMidi = 0, kWave = 1, kCd = 2, kMp3 = 3, kMovie = 4, kChannels = 5;
constexpr size_t kBlockFrames = 512;
constexpr uint32_t kStreamStopWaitMs = 4000;

// The MIDI piece: one FluidSynth player on the mixer's synthesizer. The
// synthesizer is rendered by the sample count, so the piece keeps its time
// whether a device pulls it or a clock does.
//
// Each preset selected on a channel has its samples loaded (dynamic
// sample loading), and a reset selects one on every channel: the first
// program on fifteen and the drum kit on the tenth (some 11 MB of the usual
// GM font on its own), mostly never heard. So each piece starts from a
// reset made here, after which only the channels whose first note comes at
// or before their first program change keep their reset preset; the
// others have none until the piece selects one. What sounds is the same.
// (The synthesizer is made for the piece, with only the part of the
// SoundFont it can sound: see MidiSynth.)
//
// While a device pulls the stream, the piece is rendered ahead, up to some
// 190 ms at a time: each of the device's wakes that renders touches the
// synthesizer's voices, effects and samples afresh, so fewer of them cost
// less (the synthesizer renders the same samples however its output is
// cut up). Nothing a player hears waits for it: a piece stopped or
// restarted drops what was rendered ahead, gains apply after, and the end
// of the piece is told as heard, not as rendered.
class MidiSource : public MixerSource {
 public:
  MidiSource(const MidiSynth& synth, const std::vector<uint8_t>& file, bool every_preset,
             const std::atomic<bool>* render_ahead)
      : fl_(synth.Fluid()), synth_(synth.Synth()), render_ahead_(render_ahead) {
    const auto use = ScanMidiChannels(file);
    fl_.fluid_synth_system_reset(synth_);
    for (int channel = 0; channel < static_cast<int>(use.size()); ++channel)
      if (!every_preset && !use[channel].needs_reset_preset) fl_.fluid_synth_unset_program(synth_, channel);
    player_ = fl_.new_fluid_player(synth_);
    if (player_ && fl_.fluid_player_add_mem(player_, file.data(), file.size()) != FLUID_OK) {
      fl_.delete_fluid_player(player_);
      player_ = nullptr;
    }
  }
  ~MidiSource() override {
    if (player_) fl_.delete_fluid_player(player_);
    fl_.fluid_synth_system_reset(synth_);
  }
  bool Usable() const { return player_ != nullptr; }
  bool Play() {
    if (!player_ || fl_.fluid_player_play(player_) != FLUID_OK) return false;
    heard_playing_ = PlayingNow();
    return true;
  }
  // Whether the piece still plays at the last frame handed out.
  bool Playing() const { return heard_playing_; }
  bool Render(float* out, size_t frames) override {
    while (frames > 0) {
      if (ahead_at_ < ahead_end_) {
        const size_t n = std::min(frames, ahead_end_ - ahead_at_);
        std::copy_n(ahead_.data() + 2 * ahead_at_, 2 * n, out);
        ahead_at_ += n;
        // The state at the end of the last block handed out whole.
        if (ahead_at_ >= kBlockFrames) heard_playing_ = ahead_playing_[ahead_at_ / kBlockFrames - 1];
        out += 2 * n;
        frames -= n;
      } else if (render_ahead_ && *render_ahead_) {
        RenderAhead();
      } else {
        Synthesize(out, frames);
        heard_playing_ = PlayingNow();
        return true;
      }
    }
    return true;
  }

 private:
  static constexpr size_t kMaxAheadBlocks = 16;  // 8,192 frames: 186 ms
  // A wake that renders ahead must stay well inside a device's buffer.
  static constexpr auto kAheadBudget = std::chrono::microseconds(4000);

  // The player itself reports the end only seconds later, after the
  // release tails; the piece has ended when its last tick has passed.
  bool PlayingNow() const {
    // (Before its first tick the file is not loaded and has no length.)
    if (!player_ || fl_.fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING) return false;
    const int total = fl_.fluid_player_get_total_ticks(player_);
    return total == 0 || fl_.fluid_player_get_current_tick(player_) < total;
  }
  void Synthesize(float* out, size_t frames) {
    fl_.fluid_synth_write_float(synth_, static_cast<int>(frames), out, 0, 2, out, 1, 2);
  }
  // Blocks of kBlockFrames, each with the state at its end. The amount
  // starts small and doubles while rendering it stays cheap, and halves
  // when it does not (a heavy piece, samples being loaded).
  void RenderAhead() {
    ahead_.resize(2 * kBlockFrames * kMaxAheadBlocks);
    const auto start = std::chrono::steady_clock::now();
    for (size_t b = 0; b < ahead_blocks_; ++b) {
      Synthesize(ahead_.data() + 2 * kBlockFrames * b, kBlockFrames);
      ahead_playing_[b] = PlayingNow();
    }
    ahead_at_ = 0;
    ahead_end_ = kBlockFrames * ahead_blocks_;
    const auto took = std::chrono::steady_clock::now() - start;
    if (took > kAheadBudget && ahead_blocks_ > 1)
      ahead_blocks_ /= 2;
    else if (took < kAheadBudget / 4 && ahead_blocks_ < kMaxAheadBlocks)
      ahead_blocks_ *= 2;
  }

  const LibFluid& fl_;
  fluid_synth_t* synth_;
  const std::atomic<bool>* render_ahead_;  // while a device listens; none: never
  fluid_player_t* player_ = nullptr;
  bool heard_playing_ = false;
  std::vector<float> ahead_;
  size_t ahead_at_ = 0, ahead_end_ = 0;  // frames
  size_t ahead_blocks_ = 2;
  std::array<bool, kMaxAheadBlocks> ahead_playing_{};
};

}  // namespace

MixerAudio::MixerAudio(MixerOptions options) : options_(std::move(options)) {
  scratch_.resize(2 * kBlockFrames);
}

MixerAudio::~MixerAudio() {
  // A stream's threads write into this mixer: none may outlive it.
  for (const auto& weak : streams_)
    if (auto stream = weak.lock()) stream->Stop(kStreamStopWaitMs);
  std::lock_guard<std::mutex> hold(lock_);
  for (auto& source : owned_) source.reset();
}

bool MixerAudio::PlayWave(const std::vector<uint8_t>& image, bool loop) {
  auto sound = ParseWave(image.data(), image.size());
  std::unique_ptr<MixerSource> source = sound ? MakeWaveSource(std::move(*sound), loop) : nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // After the swap `source` holds the previous sound, which is freed when the function returns,
    // outside the lock, so the rendering thread does not wait for it.
    owned_[kWave].swap(source);
    if (!owned_[kWave]) return false;
  }
  Sounding();
  return true;
}

void MixerAudio::StopWave() {
  // Declared before the guard, so it is destroyed after the guard has released the lock.
  std::unique_ptr<MixerSource> old;
  std::lock_guard<std::mutex> hold(lock_);
  owned_[kWave].swap(old);
}

uint32_t MixerAudio::WaveRounds() {
  std::lock_guard<std::mutex> hold(lock_);
  return owned_[kWave] ? owned_[kWave]->Rounds() : 0;
}

std::unique_ptr<MixerSource> MixerAudio::NewMidiSource() {
  auto source = std::make_unique<MidiSource>(*midi_synth_, midi_file_, options_.plain_midi,
                                             options_.plain_midi ? nullptr : &device_listening_);
  return source->Usable() ? std::move(source) : nullptr;
}

// A piece other than the last gets a synthesizer of its own, made while
// the device's thread goes on mixing the other channels.
bool MixerAudio::OpenMidi(std::vector<uint8_t> file) {
  if (file.size() < 14) return false;  // not even a header
  std::unique_ptr<MixerSource> old;
  {
    std::lock_guard<std::mutex> hold(lock_);
    owned_[kMidi].swap(old);
  }
  old.reset();  // before its synthesizer
  if (!midi_synth_ || file != midi_file_) {
    midi_synth_.reset();
    midi_file_ = std::move(file);
    midi_synth_ = MidiSynth::Make(options_.soundfont, midi_file_, options_.plain_midi);
  }
  if (!midi_synth_) return false;
  auto source = NewMidiSource();
  if (!source) return false;
  std::lock_guard<std::mutex> hold(lock_);
  owned_[kMidi] = std::move(source);
  return true;
}

// A fresh player plays the piece from its start.
bool MixerAudio::RestartMidi() {
  std::unique_ptr<MixerSource> old;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!owned_[kMidi]) return false;
    owned_[kMidi].swap(old);
  }
  old.reset();
  auto source = NewMidiSource();
  if (!source || !static_cast<MidiSource*>(source.get())->Play()) return false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    owned_[kMidi] = std::move(source);
  }
  Sounding();
  return true;
}

bool MixerAudio::MidiPlaying() {
  std::lock_guard<std::mutex> hold(lock_);
  return owned_[kMidi] && static_cast<MidiSource*>(owned_[kMidi].get())->Playing();
}

void MixerAudio::CloseMidi() {
  std::unique_ptr<MixerSource> old;
  {
    std::lock_guard<std::mutex> hold(lock_);
    owned_[kMidi].swap(old);
  }
  old.reset();
  // Its samples and tables go too: a game at rest keeps nothing of a piece.
  midi_synth_.reset();
  midi_file_.clear();
}

bool MixerAudio::PlayTrack(const std::string& path) {
  auto decoder = TrackDecoder::Open(path);
  std::unique_ptr<MixerSource> source = decoder ? MakeTrackSource(std::move(decoder)) : nullptr;
  // Taken before the swap, after which `source` is the previous track and says nothing about the
  // new one.
  const bool ok = source != nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    owned_[kCd].swap(source);
    // Render sets this flag under the same lock, so clearing it along with the swap keeps the end
    // of the previous track from being reported for the new one.
    track_finished_ = false;
  }
  if (ok) Sounding();
  return ok;
}

void MixerAudio::StopTrack() {
  std::unique_ptr<MixerSource> old;
  std::lock_guard<std::mutex> hold(lock_);
  owned_[kCd].swap(old);
  track_finished_ = false;
}

namespace {

// What a movie's track has played, shared by its source in the mixer and
// the engine's handle.
struct MovieTrackClock {
  std::atomic<uint64_t> frames{0};
  std::atomic<bool> ended{false};
};

class MovieTrackSource : public MixerSource {
 public:
  MovieTrackSource(std::unique_ptr<MixerSource> track, std::shared_ptr<MovieTrackClock> clock)
      : track_(std::move(track)), clock_(std::move(clock)) {}
  bool Render(float* out, size_t frames) override {
    const bool more = track_->Render(out, frames);
    clock_->frames += frames;
    if (!more) clock_->ended = true;
    return more;
  }

 private:
  std::unique_ptr<MixerSource> track_;
  std::shared_ptr<MovieTrackClock> clock_;
};

class MixerMovieSound : public MovieSound {
 public:
  MixerMovieSound(MixerAudio& mixer, std::shared_ptr<MovieTrackClock> clock)
      : mixer_(mixer), clock_(std::move(clock)) {}
  ~MixerMovieSound() override { mixer_.StopMovieSound(); }
  std::optional<uint32_t> PlayedMs() const override {
    if (clock_->ended) return std::nullopt;
    return static_cast<uint32_t>(clock_->frames * 1000 / MixerAudio::kRateHz);
  }

 private:
  MixerAudio& mixer_;
  std::shared_ptr<MovieTrackClock> clock_;
};

}  // namespace

std::unique_ptr<MovieSound> MixerAudio::PlayMovieSound(const std::string& path) {
  auto decoder = TrackDecoder::Open(path);
  if (!decoder) return nullptr;
  auto clock = std::make_shared<MovieTrackClock>();
  std::unique_ptr<MixerSource> source = std::make_unique<MovieTrackSource>(MakeTrackSource(std::move(decoder)), clock);
  {
    std::lock_guard<std::mutex> hold(lock_);
    owned_[kMovie].swap(source);
  }
  Sounding();
  return std::make_unique<MixerMovieSound>(*this, std::move(clock));
}

void MixerAudio::StopMovieSound() {
  std::unique_ptr<MixerSource> old;
  std::lock_guard<std::mutex> hold(lock_);
  owned_[kMovie].swap(old);
}

bool MixerAudio::TrackPlaying() {
  std::lock_guard<std::mutex> hold(lock_);
  return owned_[kCd] != nullptr;
}

bool MixerAudio::TakeTrackFinished() {
  // Reads and clears in one step, so an end is reported once even if the rendering thread sets the
  // flag meanwhile.
  return track_finished_.exchange(false);
}

void MixerAudio::SetGain(AudioChannel channel, float gain) {
  std::lock_guard<std::mutex> hold(lock_);
  Gain& g = gains_[static_cast<int>(channel)];
  g.target = std::clamp(gain, 0.0f, 1.0f);
  // Spreads the remaining distance over 220 frames: from 1 to 0.5 each frame moves by -0.5/220,
  // about -0.0023. A call in the middle of a glide starts from the gain reached so far, so there
  // is no jump.
  g.step = (g.target - g.current) / kGlideFrames;
}

std::shared_ptr<Mp3Playback> MixerAudio::PlayMp3(std::vector<uint8_t> file, bool loop) {
  const std::optional<Mp3Length> length = ScanMp3(file.data(), file.size());
  if (!length) return nullptr;
  Sounding();
  std::erase_if(streams_, [](const std::weak_ptr<Mp3Stream>& weak) { return weak.expired(); });
  auto stream = Mp3Stream::Start(*this, std::move(file), loop, length->MixerFrames());
  streams_.push_back(stream);
  return stream;
}

void MixerAudio::AttachStream(MixerSource* source) {
  std::lock_guard<std::mutex> hold(lock_);
  stream_ = source;
}

void MixerAudio::DetachStream(MixerSource* source) {
  std::lock_guard<std::mutex> hold(lock_);
  // A newer stream may have taken the slot already; a late detach of the older one must not
  // silence it.
  if (stream_ == source) stream_ = nullptr;
}

// One channel into `out`, through its gain, a frame at a time so a glide
// lands on the exact sample.
void MixerAudio::RenderChannel(int channel, float* out, size_t frames) {
  MixerSource* source = channel == kMp3 ? stream_ : owned_[channel].get();
  if (!source) return;
  const bool more = source->Render(scratch_.data(), frames);
  Gain& g = gains_[channel];
  for (size_t i = 0; i < frames; ++i) {
    if (g.current != g.target) {
      g.current += g.step;
      // Rounding can carry the sum past the target, so crossing it in the direction of the step
      // snaps to it. A zero step would never arrive and snaps at once.
      if ((g.step > 0 && g.current > g.target) || (g.step < 0 && g.current < g.target) || g.step == 0)
        g.current = g.target;
    }
    out[2 * i] += scratch_[2 * i] * g.current;
    out[2 * i + 1] += scratch_[2 * i + 1] * g.current;
  }
  // A MIDI source stays after its end because RestartMidi needs the slot filled, and the MP3
  // source is not the mixer's to free.
  if (more || channel == kMidi || channel == kMp3) return;
  owned_[channel].reset();
  if (channel == kCd) {
    track_finished_ = true;
    // Runs with lock_ held, so the hook must not call back into a mixer method that takes the
    // lock.
    if (options_.wake) options_.wake();
  }
}

void MixerAudio::Render(float* out, size_t frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  std::lock_guard<std::mutex> hold(lock_);
  for (size_t at = 0; at < frames; at += kBlockFrames) {
    const size_t n = std::min(kBlockFrames, frames - at);
    for (int channel = 0; channel < kChannels; ++channel) RenderChannel(channel, out + 2 * at, n);
  }
  for (size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  mixed_frames_ += frames;
}

void MixerAudio::RestartClock(uint64_t ms) {
  clock_started_ = true;
  clock_ms_ = ms;
  rendered_frames_ = 0;
}

bool MixerAudio::Silent() {
  std::lock_guard<std::mutex> hold(lock_);
  const auto* midi = static_cast<MidiSource*>(owned_[kMidi].get());
  return !owned_[kWave] && !owned_[kCd] && !owned_[kMovie] && !stream_ && (!midi || !midi->Playing());
}

void MixerAudio::AdvanceToMs(uint64_t ms) {
  if (!clock_started_) {
    clock_started_ = true;
    clock_ms_ = ms;
  }
  if (ms <= clock_ms_) return;
  const uint64_t target = (ms - clock_ms_) * kRateHz / 1000;
  while (rendered_frames_ < target) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Nothing sounds: the clock just moves on.
      if (!owned_[kMidi] && !owned_[kWave] && !owned_[kCd] && !owned_[kMovie] && !stream_) {
        mixed_frames_ += target - rendered_frames_;
        rendered_frames_ = target;
        return;
      }
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlockFrames, target - rendered_frames_));
    dropped_.resize(2 * kBlockFrames);
    Render(dropped_.data(), n);
    rendered_frames_ += n;
  }
}

}  // namespace velq
