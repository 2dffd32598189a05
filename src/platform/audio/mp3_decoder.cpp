// The four decoder operations of the MP3 stream, through mpg123 in feed
// mode. The output is always signed 16-bit PCM at the stream's own rate.
#include <mpg123.h>

#include "platform/audio/sources.h"

namespace velq {
namespace {

mpg123_handle* NewFeedHandle() {
  int error = 0;
  mpg123_handle* h = mpg123_new(nullptr, &error);
  if (!h) return nullptr;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // One encoding for every rate, so the format never changes mid-stream.
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(h) != MPG123_OK) {
    mpg123_delete(h);
    return nullptr;
  }
  return h;
}

class Mpg123Decoder : public Mp3Decoder {
 public:
  ~Mpg123Decoder() override { Exit(); }

  void Init() override {
    Exit();
    handle_ = NewFeedHandle();
  }

  PcmFormat GetWaveformat(const uint8_t* bytes, size_t size) override {
    PcmFormat format;
    mpg123_handle* probe = NewFeedHandle();
    if (!probe) return format;
    unsigned char out[8192];
    size_t done = 0;
    int result = mpg123_decode(probe, bytes, size, out, sizeof out, &done);
    while (result == MPG123_OK) result = mpg123_decode(probe, nullptr, 0, out, sizeof out, &done);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (result == MPG123_NEW_FORMAT && mpg123_getformat(probe, &rate, &channels, &encoding) == MPG123_OK) {
      format.rate_hz = static_cast<uint32_t>(rate);
      format.channels = static_cast<uint16_t>(channels);
    }
    mpg123_delete(probe);
    return format;
  }

  Result Decode(const uint8_t* in, size_t in_size, uint8_t* out, size_t capacity, size_t* written) override {
    *written = 0;
    if (!handle_) return kNeedInput;
    int result = mpg123_decode(handle_, in, in_size, out, capacity, written);
    // The format announcement carries no samples: go on to the first ones.
    while (result == MPG123_NEW_FORMAT && *written == 0)
      result = mpg123_decode(handle_, nullptr, 0, out, capacity, written);
    if (result == MPG123_OK || result == MPG123_NEW_FORMAT) return kOutputReady;
    // Damaged input is skipped over as more input is fed.
    if (result != MPG123_NEED_MORE) *written = 0;
    return *written > 0 ? kOutputReady : kNeedInput;
  }

  void Exit() override {
    if (handle_) mpg123_delete(handle_);
    handle_ = nullptr;
  }

 private:
  mpg123_handle* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<Mp3Decoder> MakeMpg123Decoder() {
  return std::make_unique<Mpg123Decoder>();
}

}  // namespace velq
