// The four decoder operations of the MP3 stream, through mpg123 in feed
// mode, and the length of a piece. The output is always signed 16-bit PCM
// at the stream's own rate.
#include <sys/types.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/lazy_device_libraries.h"
#include "platform/audio/sources.h"

namespace velq {
namespace {

// Loaded already: every handle comes from NewHandle, which loads it.
const LibMpg123& Mpg() {
  return *LoadLibMpg123();
}

mpg123_handle* NewHandle() {
  if (!LoadLibMpg123()) return nullptr;
  int error = 0;
  mpg123_handle* h = Mpg().mpg123_new(nullptr, &error);
  if (!h) return nullptr;
  Mpg().mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // One encoding for every rate, so the format never changes mid-stream.
  Mpg().mpg123_format_none(h);
  const long* rates = nullptr;
  size_t count = 0;
  Mpg().mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i)
    Mpg().mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  return h;
}

mpg123_handle* NewFeedHandle() {
  mpg123_handle* h = NewHandle();
  if (!h) return nullptr;
  if (Mpg().mpg123_open_feed(h) != MPG123_OK) {
    Mpg().mpg123_delete(h);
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
    int result = Mpg().mpg123_decode(probe, bytes, size, out, sizeof out, &done);
    while (result == MPG123_OK) result = Mpg().mpg123_decode(probe, nullptr, 0, out, sizeof out, &done);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (result == MPG123_NEW_FORMAT && Mpg().mpg123_getformat(probe, &rate, &channels, &encoding) == MPG123_OK) {
      format.rate_hz = static_cast<uint32_t>(rate);
      format.channels = static_cast<uint16_t>(channels);
    }
    Mpg().mpg123_delete(probe);
    return format;
  }

  Result Decode(const uint8_t* in, size_t in_size, uint8_t* out, size_t capacity, size_t* written) override {
    *written = 0;
    if (!handle_) return kNeedInput;
    int result = Mpg().mpg123_decode(handle_, in, in_size, out, capacity, written);
    // The format announcement carries no samples: go on to the first ones.
    while (result == MPG123_NEW_FORMAT && *written == 0)
      result = Mpg().mpg123_decode(handle_, nullptr, 0, out, capacity, written);
    if (result == MPG123_OK || result == MPG123_NEW_FORMAT) return kOutputReady;
    // Damaged input is skipped over as more input is fed.
    if (result != MPG123_NEED_MORE) *written = 0;
    return *written > 0 ? kOutputReady : kNeedInput;
  }

  void Exit() override {
    if (handle_) Mpg().mpg123_delete(handle_);
    handle_ = nullptr;
  }

 private:
  mpg123_handle* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<Mp3Decoder> MakeMpg123Decoder() {
  return std::make_unique<Mpg123Decoder>();
}

namespace {

// The file's bytes as a seekable stream, so the scan can walk the frames
// without the feed's one-way reading.
struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

ssize_t ReadMemory(void* handle, void* out, size_t count) {
  auto* r = static_cast<MemoryReader*>(handle);
  const size_t n = std::min(count, r->size - r->at);
  if (n > 0) std::memcpy(out, r->data + r->at, n);
  r->at += n;
  return static_cast<ssize_t>(n);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(handle);
  off_t base = 0;
  if (whence == SEEK_CUR)
    base = static_cast<off_t>(r->at);
  else if (whence == SEEK_END)
    base = static_cast<off_t>(r->size);
  else if (whence != SEEK_SET)
    return -1;
  // Never before the start or past the end of the bytes there are.
  if (offset < -base || offset > static_cast<off_t>(r->size) - base) return -1;
  r->at = static_cast<size_t>(base + offset);
  return static_cast<off_t>(r->at);
}

}  // namespace

uint64_t Mp3Length::MixerFrames() const {
  if (rate_hz == 0) return 0;
  return (frames * MixerAudio::kRateHz + rate_hz - 1) / rate_hz;
}

std::optional<Mp3Length> ScanMp3(const uint8_t* data, size_t size) {
  if (size == 0) return std::nullopt;
  mpg123_handle* h = NewHandle();
  if (!h) return std::nullopt;
  MemoryReader reader{data, size};
  std::optional<Mp3Length> length;
  long rate = 0;
  int channels = 0, encoding = 0;
  if (Mpg().mpg123_replace_reader_handle(h, ReadMemory, SeekMemory, nullptr) == MPG123_OK &&
      Mpg().mpg123_open_handle(h, &reader) == MPG123_OK && Mpg().mpg123_scan(h) == MPG123_OK &&
      Mpg().mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK && rate > 0) {
    const off_t frames = Mpg().mpg123_length(h);
    if (frames > 0) length = Mp3Length{static_cast<uint64_t>(frames), static_cast<uint32_t>(rate)};
  }
  Mpg().mpg123_delete(h);
  return length;
}

}  // namespace velq
