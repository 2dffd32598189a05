#include "platform/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace velq {
namespace {

// One iconv descriptor for the length of a conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts from `*src` on, appending to `out`, until the input ends (0)
  // or a byte sequence cannot be converted (EILSEQ, or EINVAL for one cut
  // short); `*src` then points at it.
  // iconv has a cost per call (a 256-byte buffer made a 5 MiB script
  // take over half a second), so the buffer is as large as the output may
  // be, up to 64 KiB.
  int ConvertUntilError(std::string_view in, size_t* src_at, std::string* out) {
    char* src = const_cast<char*>(in.data()) + *src_at;
    size_t src_left = in.size() - *src_at;
    const size_t size = std::min<size_t>(src_left * 2 + 16, 64 * 1024);
    const std::unique_ptr<char[]> buffer(new char[size]);
    int error = 0;
    while (src_left > 0) {
      char* dst = buffer.get();
      size_t dst_left = size;
      const size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out->append(buffer.get(), dst - buffer.get());
      if (r == static_cast<size_t>(-1) && errno != E2BIG) {
        error = errno;
        break;
      }
    }
    *src_at = static_cast<size_t>(src - in.data());
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return error;
  }

 private:
  iconv_t cd_;
};

// One conversion with glibc's iconv; `replacement` stands in for input
// that cannot be converted.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    size_t skip_width) {
  Converter converter(to, from);
  if (!converter.ok()) return std::string(in);
  std::string out;
  out.reserve(in.size() * 2);
  size_t at = 0;
  while (at < in.size()) {
    const int error = converter.ConvertUntilError(in, &at, &out);
    if (error == 0) break;
    // Invalid or incomplete input: replace and step over it.
    out.append(replacement);
    size_t step = std::min(skip_width, in.size() - at);
    if (error == EILSEQ && skip_width > 1) {
      // A UTF-8 sequence: skip the lead byte and its continuation bytes.
      step = 1;
      while (at + step < in.size() && (static_cast<unsigned char>(in[at + step]) & 0xC0) == 0x80) ++step;
    }
    at += step;
  }
  return out;
}

// The length of the well-formed UTF-8 sequence at `at` (0 when there is
// none) and its code point.
size_t DecodeUtf8(std::string_view s, size_t at, uint32_t* code_point) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  }
  size_t length = 0;
  uint32_t cp = 0, min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *code_point = cp;
  return length;
}

// The length of the ASCII run at the start of `s`, eight bytes at a time:
// a script is mostly ASCII, and every load of one passes here.
size_t AsciiPrefix(std::string_view s) {
  size_t at = 0;
  for (uint64_t word = 0; at + 8 <= s.size(); at += 8) {
    std::memcpy(&word, s.data() + at, 8);
    if (word & 0x8080808080808080u) break;
  }
  while (at < s.size() && static_cast<unsigned char>(s[at]) < 0x80) ++at;
  return at;
}

bool HasNonAscii(std::string_view s) {
  return AsciiPrefix(s) < s.size();
}

}  // namespace

std::string Sjis(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8, "?", 4);
}

std::string Utf8FromSjis(std::string_view sjis) {
  return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", 1);
}

bool IsUtf8(std::string_view bytes) {
  uint32_t code_point = 0;
  for (size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      at += AsciiPrefix(bytes.substr(at));
      continue;
    }
    const size_t length = DecodeUtf8(bytes, at, &code_point);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

bool IsCp932(std::string_view bytes) {
  Converter converter("UTF-8", "CP932");
  std::string scratch;
  size_t at = 0;
  while (converter.ok() && at < bytes.size()) {
    // In slices, so that the check holds no more than a slice's output.
    const size_t end = std::min(bytes.size(), at + 4096);
    size_t slice_at = 0;
    const std::string_view slice = bytes.substr(at, end - at);
    scratch.clear();
    const int error = converter.ConvertUntilError(slice, &slice_at, &scratch);
    // A pair cut by the slice's end is carried into the next slice.
    if (error == EILSEQ || (error == EINVAL && end == bytes.size())) return false;
    if (slice_at == 0 && error == EINVAL) return false;
    at += slice_at;
  }
  return converter.ok();
}

bool IsUtf8Script(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) return IsUtf8(bytes.substr(kUtf8Bom.size())) || !IsCp932(bytes);
  return HasNonAscii(bytes) && IsUtf8(bytes) && !IsCp932(bytes);
}

std::optional<std::string> Cp932FromUtf8(std::string_view utf8, Cp932Failure* failure) {
  const size_t start = utf8.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  Converter converter("CP932", "UTF-8");
  std::string out;
  out.reserve(utf8.size() - start);
  size_t at = start;
  const int error = converter.ok() ? converter.ConvertUntilError(utf8, &at, &out) : EILSEQ;
  if (error == 0) return out;
  failure->offset = at;
  failure->code_point = 0;
  if (at < utf8.size() && DecodeUtf8(utf8, at, &failure->code_point) == 0) failure->code_point = 0;
  return std::nullopt;
}

}  // namespace velq
