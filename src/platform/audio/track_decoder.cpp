// Audio files through libavformat, libavcodec and libswresample: CD tracks
// kept as files, and the conversion that stands in for sound plug-ins.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/lazy_libraries.h"
#include "platform/audio/sources.h"

namespace velq {

namespace {

constexpr int kIoBufferBytes = 32 * 1024;

int ReadFd(void* opaque, uint8_t* buffer, int size) {
  const ssize_t n = ::read(*static_cast<int*>(opaque), buffer, static_cast<size_t>(size));
  return n > 0 ? static_cast<int>(n) : AVERROR_EOF;
}

int64_t SeekFd(void* opaque, int64_t offset, int whence) {
  const int fd = *static_cast<int*>(opaque);
  if (whence & AVSEEK_SIZE) {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? st.st_size : -1;
  }
  return ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
}

}  // namespace

// libav reads through our own descriptor, opened without blocking and
// checked to be a regular file, so a pipe or device put in a track's
// place is never read.
bool TrackDecoder::OpenInput(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  auto* buffer = static_cast<uint8_t*>(av_->av_malloc(kIoBufferBytes));
  if (!buffer) return false;
  io_ = av_->avio_alloc_context(buffer, kIoBufferBytes, 0, &fd_, ReadFd, nullptr, SeekFd);
  if (!io_) {
    av_->av_free(buffer);
    return false;
  }
  format_ = av_->avformat_alloc_context();
  if (!format_) return false;
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  // On failure libav frees the context itself.
  return av_->avformat_open_input(&format_, nullptr, nullptr, nullptr) >= 0;
}

std::unique_ptr<TrackDecoder> TrackDecoder::Open(const std::string& path) {
  const LibAv* av = LoadLibAv();
  if (!av) return nullptr;
  std::unique_ptr<TrackDecoder> d(new TrackDecoder);
  d->av_ = av;
  if (!d->OpenInput(path)) return nullptr;
  if (d->av_->avformat_find_stream_info(d->format_, nullptr) < 0) return nullptr;
  const AVCodec* codec = nullptr;
  d->stream_ = d->av_->av_find_best_stream(d->format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (d->stream_ < 0 || !codec) return nullptr;
  d->codec_ = d->av_->avcodec_alloc_context3(codec);
  if (!d->codec_ || d->av_->avcodec_parameters_to_context(d->codec_, d->format_->streams[d->stream_]->codecpar) < 0 ||
      d->av_->avcodec_open2(d->codec_, codec, nullptr) < 0)
    return nullptr;
  if (d->codec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    d->av_->av_channel_layout_default(&d->codec_->ch_layout, d->codec_->ch_layout.nb_channels);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (d->av_->swr_alloc_set_opts2(&d->resampler_, &stereo, AV_SAMPLE_FMT_FLT, MixerAudio::kRateHz,
                                  &d->codec_->ch_layout, d->codec_->sample_fmt, d->codec_->sample_rate, 0,
                                  nullptr) < 0 ||
      d->av_->swr_init(d->resampler_) < 0)
    return nullptr;
  d->packet_ = d->av_->av_packet_alloc();
  d->frame_ = d->av_->av_frame_alloc();
  if (!d->packet_ || !d->frame_) return nullptr;
  return d;
}

TrackDecoder::~TrackDecoder() {
  av_->av_frame_free(&frame_);
  av_->av_packet_free(&packet_);
  av_->swr_free(&resampler_);
  av_->avcodec_free_context(&codec_);
  av_->avformat_close_input(&format_);
  if (io_) av_->av_freep(&io_->buffer);
  av_->avio_context_free(&io_);
  if (fd_ >= 0) ::close(fd_);
}

// Resamples `frames` frames of `input` (none: what the resampler still
// holds) onto the end of pending_; returns how many came out.
int TrackDecoder::Resample(const uint8_t** input, int frames) {
  const int room = input ? av_->swr_get_out_samples(resampler_, frames) : 4096;
  const size_t old = pending_.size();
  pending_.resize(old + 2 * static_cast<size_t>(std::max(room, 0)));
  uint8_t* out = reinterpret_cast<uint8_t*>(pending_.data() + old);
  const int n = av_->swr_convert(resampler_, &out, room, input, frames);
  pending_.resize(old + 2 * static_cast<size_t>(std::max(n, 0)));
  return n;
}

// One decoded frame (or the resampler's tail at the end) appended to pending_.
bool TrackDecoder::DecodeMore() {
  while (!drained_) {
    const int got = av_->avcodec_receive_frame(codec_, frame_);
    if (got == 0) {
      const int n = Resample(const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
      av_->av_frame_unref(frame_);
      if (n > 0) return true;
      continue;
    }
    // The end, a decoding error, or nothing more after the flush.
    if (got != AVERROR(EAGAIN) || flushed_) {
      drained_ = true;
      break;
    }
    // The decoder wants the next packet of our stream.
    if (av_->av_read_frame(format_, packet_) < 0) {
      av_->avcodec_send_packet(codec_, nullptr);
      flushed_ = true;
      continue;
    }
    if (packet_->stream_index == stream_) av_->avcodec_send_packet(codec_, packet_);
    av_->av_packet_unref(packet_);
  }
  return Resample(nullptr, 0) > 0;
}

size_t TrackDecoder::Read(float* out, size_t frames) {
  size_t done = 0;
  while (done < frames) {
    if (pending_at_ >= pending_.size()) {
      pending_.clear();
      pending_at_ = 0;
      if (!DecodeMore()) break;
      continue;
    }
    const size_t n = std::min(frames - done, (pending_.size() - pending_at_) / 2);
    std::memcpy(out + 2 * done, pending_.data() + pending_at_, n * 2 * sizeof(float));
    pending_at_ += 2 * n;
    done += n;
  }
  return done;
}

namespace {

class TrackSource : public MixerSource {
 public:
  explicit TrackSource(std::unique_ptr<TrackDecoder> decoder) : decoder_(std::move(decoder)) {}
  bool Render(float* out, size_t frames) override {
    const size_t n = decoder_->Read(out, frames);
    std::fill(out + 2 * n, out + 2 * frames, 0.0f);
    return n == frames;
  }

 private:
  std::unique_ptr<TrackDecoder> decoder_;
};

}  // namespace

std::unique_ptr<MixerSource> MakeTrackSource(std::unique_ptr<TrackDecoder> decoder) {
  return std::make_unique<TrackSource>(std::move(decoder));
}

bool MixerAudio::ConvertToWave(const std::string& source, const std::string& output) {
  auto decoder = TrackDecoder::Open(source);
  if (!decoder) return false;
  std::vector<int16_t> pcm;
  std::vector<float> block(2 * 4096);
  // A sound converted for playing is held in memory anyway; one hour is
  // far beyond any voice or effect.
  constexpr size_t kMaxFrames = size_t{kRateHz} * 3600;
  for (size_t n; pcm.size() / 2 < kMaxFrames && (n = decoder->Read(block.data(), 4096)) > 0;)
    for (size_t i = 0; i < 2 * n; ++i)
      pcm.push_back(static_cast<int16_t>(std::clamp(block[i], -1.0f, 1.0f) * 32767.0f));
  if (pcm.empty()) return false;
  const std::vector<uint8_t> image = EncodeWave16(pcm, kRateHz);
  FILE* f = std::fopen(output.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace velq
