/*
 * Turns a WAVE image in memory into interleaved stereo floats, and 16-bit stereo samples back into
 * such an image. ParseWave walks the chunks and hands the samples to Convert, but only once
 * ReadFormat has accepted a "fmt " chunk: that check keeps Convert's frame size above zero and
 * Sample to the widths it handles. Numbers are built from and split into single bytes, low byte
 * first, so the host's byte order does not matter.
 */
#include "platform/audio/wave_reader.h"

#include <sys/stat.h>

#include <cstring>

namespace velq {
namespace {

uint32_t Le32(const uint8_t* p) {
  // The top byte is widened first: as a plain int, a value of 0x80 or more shifted by 24 would not
  // fit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

struct Format {
  uint16_t tag = 0, channels = 0, bits = 0;
  uint32_t rate_hz = 0;
};

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

bool ReadFormat(const uint8_t* p, size_t size, Format* f) {
  if (size < 16) return false;
  f->tag = Le16(p);
  f->channels = Le16(p + 2);
  f->rate_hz = Le32(p + 4);
  // The byte rate at 8 and block align at 12 are passed over; Convert derives the frame size from
  // bits and channels.
  f->bits = Le16(p + 14);
  // The extensible form names its real format in the sub-format's first two bytes.
  if (f->tag == kExtensible && size >= 26) f->tag = Le16(p + 24);
  return (f->tag == kPcm || (f->tag == kFloat && f->bits == 32)) && f->channels >= 1 && f->rate_hz >= 1000 &&
         f->rate_hz <= 384000 && (f->bits == 8 || f->bits == 16 || f->bits == 24 || f->bits == 32);
}

float Sample(const uint8_t* p, const Format& f) {
  switch (f.bits) {
    case 8:
      // Eight-bit samples are unsigned with silence at 128, so 0 gives -1 and 255 about 0.992.
      return (p[0] - 128) / 128.0f;
    case 16:
      return static_cast<int16_t>(Le16(p)) / 32768.0f;
    case 24: {
      // The three bytes as the top of a signed 32-bit word.
      const uint32_t word = (uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 24);
      return static_cast<int32_t>(word) / 2147483648.0f;
    }
    default:
      if (f.tag == kFloat) {
        float v;
        uint32_t bits = Le32(p);
        std::memcpy(&v, &bits, 4);
        // Only a NaN differs from itself; it becomes silence, and the rest is clamped to the
        // promised range.
        return v != v ? 0.0f : (v > 1 ? 1 : (v < -1 ? -1 : v));
      }
      return static_cast<int32_t>(Le32(p)) / 2147483648.0f;
  }
}

WaveSound Convert(const uint8_t* p, size_t size, const Format& f) {
  WaveSound sound;
  sound.rate_hz = f.rate_hz;
  // A partial last frame is dropped: 10 bytes of 16-bit stereo make 2 frames of 4 bytes.
  const size_t bytes = f.bits / 8, frame = bytes * f.channels, frames = size / frame;
  sound.stereo.resize(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const uint8_t* s = p + i * frame;
    sound.stereo[2 * i] = Sample(s, f);
    // Mono goes to both sides.
    sound.stereo[2 * i + 1] = Sample(f.channels > 1 ? s + bytes : s, f);
  }
  return sound;
}

}  // namespace

std::optional<WaveSound> ParseWave(const uint8_t* data, size_t size) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return std::nullopt;
  Format format;
  bool have_format = false;
  for (size_t at = 12; at + 8 <= size;) {
    const uint8_t* chunk = data + at;
    const size_t length = Le32(chunk + 4), room = size - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length > room || !ReadFormat(chunk + 8, length, &format)) return std::nullopt;
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) return std::nullopt;
      // A data chunk longer than the file (a truncated copy) plays what is there.
      return Convert(chunk + 8, length < room ? length : room, format);
    }
    // Leaving here keeps the step below within the image. Chunks are padded to even sizes, so a
    // length of 5 moves on by 14.
    if (length >= room) break;
    at += 8 + length + (length & 1);
  }
  return std::nullopt;
}

std::vector<uint8_t> EncodeWave16(const std::vector<int16_t>& stereo, uint32_t rate_hz) {
  constexpr size_t kHeaderBytes = 44;
  const uint32_t data_bytes = static_cast<uint32_t>(stereo.size() * 2);
  // Sized once and written in place: growing the vector a few bytes at a
  // time would only copy it over and over.
  std::vector<uint8_t> out(kHeaderBytes + size_t{data_bytes});
  size_t at = 0;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at++] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](uint16_t v) {
    out[at++] = static_cast<uint8_t>(v);
    out[at++] = static_cast<uint8_t>(v >> 8);
  };
  auto tag = [&](const char* t) {
    std::memcpy(&out[at], t, 4);
    at += 4;
  };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36.
  put32(36 + data_bytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(kPcm);
  put16(2);
  put32(rate_hz);
  put32(rate_hz * 4);
  put16(4);
  put16(16);
  tag("data");
  put32(data_bytes);
  for (int16_t s : stereo) put16(static_cast<uint16_t>(s));
  return out;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace velq
