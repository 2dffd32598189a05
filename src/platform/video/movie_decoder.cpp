#include "platform/video/movie_decoder.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/video/lazy_video.h"

namespace velq {
namespace {

// Only reached once OpenMovieFile has loaded the libraries.
const LibVideo& Av() {
  return *LoadLibVideo();
}

// Containers old games' movies come in, and the few newer ones a game
// author might use; playlists and other formats that point elsewhere are
// left out.
constexpr int64_t kMaxFrameGapMs = 5000;

constexpr const char* kFormats = "avi,asf,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,mpeg,mpegts,ogg,flv";

struct FormatCloser {
  void operator()(AVFormatContext* f) const { Av().avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { Av().avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { Av().av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { Av().av_packet_free(&p); }
};
struct ScalerCloser {
  void operator()(SwsContext* s) const { Av().sws_freeContext(s); }
};

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  Av().av_strerror(code, text, sizeof text);
  return text;
}

MovieOpenResult Failed(MovieFailure failure, std::string error) {
  MovieOpenResult r;
  r.failure = failure;
  r.error = std::move(error);
  return r;
}

class LibavMovie : public Movie {
 public:
  LibavMovie(std::unique_ptr<AVFormatContext, FormatCloser> format, std::unique_ptr<AVCodecContext, CodecCloser> codec,
             int stream)
      : format_(std::move(format)), codec_(std::move(codec)), stream_(stream) {
    const AVStream* s = format_->streams[stream_];
    time_base_ = s->time_base;
    start_pts_ = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    const AVRational rate = Av().av_guess_frame_rate(format_.get(), format_->streams[stream_], nullptr);
    const int64_t frame_ms = rate.num > 0 && rate.den > 0 ? Av().av_rescale(1000, rate.den, rate.num) : 66;
    frame_ms_ = static_cast<uint32_t>(std::clamp<int64_t>(frame_ms, 1, kMaxFrameGapMs));
  }

  // The scaler; false when libswscale cannot convert this picture.
  bool MakeScaler() {
    if (!Av().sws_isSupportedInput(codec_->pix_fmt)) return false;
    scaler_.reset(Av().sws_getContext(codec_->width, codec_->height, codec_->pix_fmt, kScreenWidth, kScreenHeight,
                                      AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
    return scaler_ != nullptr;
  }

  // Reads ahead to the first frame, so that NextFrameMs knows it.
  void Start() { FetchNext(); }

  bool AdvanceTo(uint32_t played_ms) override {
    bool due = false;
    while (pending_ && pending_ms_ <= played_ms) {
      std::swap(shown_, pending_);
      end_ms_ = pending_ms_ + frame_ms_;
      due = true;
      FetchNext();
    }
    // Only the last frame that came due is drawn, and only if it can be;
    // otherwise the picture keeps the one before.
    if (!due || !MakeScalerFor(*shown_)) return false;
    std::swap(drawn_, shown_);
    return true;
  }
  bool DrawShown(WindowPicture& picture) override { return drawn_ && Draw(*drawn_, picture); }

  uint32_t NextFrameMs() const override { return pending_ ? pending_ms_ : end_ms_; }
  bool Ended(uint32_t played_ms) const override { return !pending_ && played_ms >= end_ms_; }
  // The sound track's clock while it plays; the engine's once it has ended
  // or when there is none.
  uint32_t PlayedMs(uint32_t elapsed_ms) const override {
    if (sound_)
      if (std::optional<uint32_t> heard_ms = sound_->PlayedMs()) return *heard_ms;
    return elapsed_ms;
  }
  void PlaySound(AudioOutput& audio, const std::string& path) { sound_ = audio.PlayMovieSound(path); }

 private:
  // A stream may change its picture size or format midway; the scaler
  // follows it, and a frame it cannot convert is not drawn (libswscale
  // must not even be asked: it stops the program on a format it does not
  // know).
  bool MakeScalerFor(const AVFrame& frame) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    if (!Av().sws_isSupportedInput(format)) return false;
    scaler_.reset(Av().sws_getCachedContext(scaler_.release(), frame.width, frame.height, format, kScreenWidth,
                                            kScreenHeight, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
    return scaler_ != nullptr;
  }

  bool Draw(const AVFrame& frame, WindowPicture& picture) {
    // The window picture's last row comes first in memory: a negative
    // stride from its top row writes it bottom-up.
    uint8_t* top = picture.pixels.data() + static_cast<size_t>(kScreenHeight - 1) * kScreenStride;
    uint8_t* planes[4] = {top, nullptr, nullptr, nullptr};
    int strides[4] = {-kScreenStride, 0, 0, 0};
    if (!MakeScalerFor(frame)) return false;
    Av().sws_scale(scaler_.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    return true;
  }

  // Decodes the next frame into `pending_`; leaves it empty at the end or
  // on an error the decoder cannot go past.
  void FetchNext() {
    if (!pending_) pending_.reset(Av().av_frame_alloc());
    for (;;) {
      const int got = Av().avcodec_receive_frame(codec_.get(), pending_.get());
      if (got == 0 && pending_->width > 0 && pending_->height > 0 && pending_->width <= kMaxMovieSide &&
          pending_->height <= kMaxMovieSide) {
        pending_ms_ = FrameMs(*pending_);
        return;
      }
      if (got == 0) continue;  // a frame of an impossible size is skipped
      if (got != AVERROR(EAGAIN) || !SendPacket()) {
        pending_.reset();
        return;
      }
    }
  }

  // Feeds the decoder one packet of the video stream, or the end of the
  // file; false when nothing more can be fed.
  bool SendPacket() {
    if (flushed_) return false;
    if (!packet_) packet_.reset(Av().av_packet_alloc());
    for (;;) {
      const int read = Av().av_read_frame(format_.get(), packet_.get());
      if (read < 0) {
        flushed_ = true;
        return Av().avcodec_send_packet(codec_.get(), nullptr) == 0;
      }
      const bool ours = packet_->stream_index == stream_;
      const int sent = ours ? Av().avcodec_send_packet(codec_.get(), packet_.get()) : 0;
      Av().av_packet_unref(packet_.get());
      if (ours && sent != AVERROR_INVALIDDATA) return sent == 0;
    }
  }

  // A frame's time after the start. Times never go back, and a jump of
  // more than kMaxFrameGapMs is damage, not a pause the player must sit
  // through: the frame follows at that distance instead.
  uint32_t FrameMs(const AVFrame& frame) {
    const int64_t pts = frame.best_effort_timestamp;
    int64_t since_start = 0;
    if (pts == AV_NOPTS_VALUE || __builtin_sub_overflow(pts, start_pts_, &since_start))
      return last_ms_ = last_ms_ + frame_ms_;
    const int64_t ms = Av().av_rescale_q(since_start, time_base_, AVRational{1, 1000});
    last_ms_ = static_cast<uint32_t>(std::clamp<int64_t>(ms, last_ms_, int64_t{last_ms_} + kMaxFrameGapMs));
    return last_ms_;
  }

  std::unique_ptr<MovieSound> sound_;
  std::unique_ptr<AVFormatContext, FormatCloser> format_;
  std::unique_ptr<AVCodecContext, CodecCloser> codec_;
  std::unique_ptr<SwsContext, ScalerCloser> scaler_;
  std::unique_ptr<AVPacket, PacketCloser> packet_;
  // The frame decoded ahead, the one due last, and the last one due that
  // could be drawn (DrawShown's); they trade places as frames come due.
  std::unique_ptr<AVFrame, FrameCloser> pending_, shown_{Av().av_frame_alloc()}, drawn_;
  int stream_ = 0;
  AVRational time_base_{1, 1000};
  int64_t start_pts_ = 0;
  uint32_t frame_ms_ = 66, pending_ms_ = 0, last_ms_ = 0, end_ms_ = 0;
  bool flushed_ = false;
};

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::unique_ptr<AVFormatContext, FormatCloser> OpenContainer(const std::string& path, std::string* error) {
  AVFormatContext* raw = Av().avformat_alloc_context();
  raw->format_whitelist = Av().av_strdup(kFormats);
  raw->protocol_whitelist = Av().av_strdup("file");
  AVDictionary* options = nullptr;
  Av().av_dict_set(&options, "protocol_whitelist", "file", 0);
  const std::string url = "file:" + path;
  const int opened = Av().avformat_open_input(&raw, url.c_str(), nullptr, &options);
  Av().av_dict_free(&options);
  if (opened < 0) {
    *error = ErrorText(opened);
    return nullptr;
  }
  std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
  const int info = Av().avformat_find_stream_info(format.get(), nullptr);
  if (info < 0) {
    *error = ErrorText(info);
    return nullptr;
  }
  return format;
}

std::unique_ptr<AVCodecContext, CodecCloser> OpenVideoCodec(AVFormatContext* format, int* stream, std::string* error) {
  const AVCodec* decoder = nullptr;
  *stream = Av().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (*stream < 0 || !decoder) {
    *error = ErrorText(*stream < 0 ? *stream : AVERROR_DECODER_NOT_FOUND);
    return nullptr;
  }
  const AVCodecParameters* par = format->streams[*stream]->codecpar;
  if (par->width <= 0 || par->height <= 0 || par->width > kMaxMovieSide || par->height > kMaxMovieSide) {
    *error = "picture size out of range";
    return nullptr;
  }
  std::unique_ptr<AVCodecContext, CodecCloser> codec(Av().avcodec_alloc_context3(decoder));
  int status = Av().avcodec_parameters_to_context(codec.get(), par);
  if (status >= 0) status = Av().avcodec_open2(codec.get(), decoder, nullptr);
  if (status < 0) {
    *error = ErrorText(status);
    return nullptr;
  }
  return codec;
}

}  // namespace

MovieOpenResult OpenMovieFile(const std::string& path, AudioOutput* audio) {
  if (!LoadLibVideo()) return Failed(MovieFailure::kOpen, "the movie libraries (libav) cannot be loaded");
  // libav's warnings about a file's small faults are no business of the
  // player's; errors still reach standard error.
  Av().av_log_set_level(AV_LOG_ERROR);
  if (!IsRegularFile(path)) return Failed(MovieFailure::kOpen, "not a regular file");
  std::string error;
  auto format = OpenContainer(path, &error);
  if (!format) return Failed(MovieFailure::kOpen, error);
  int stream = -1;
  auto codec = OpenVideoCodec(format.get(), &stream, &error);
  if (!codec) return Failed(MovieFailure::kNoPicture, error);
  auto movie = std::make_unique<LibavMovie>(std::move(format), std::move(codec), stream);
  if (!movie->MakeScaler()) return Failed(MovieFailure::kNoOutput, "picture format cannot be converted");
  movie->Start();
  if (audio) movie->PlaySound(*audio, path);
  MovieOpenResult result;
  result.movie = std::move(movie);
  return result;
}

}  // namespace velq
