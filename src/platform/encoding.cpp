#include "platform/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace velq {
namespace {

// One conversion with glibc's iconv; `replacement` stands in for input
// that cannot be converted.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    size_t skip_width) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char buffer[256];
  while (src_left > 0) {
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buffer, dst - buffer);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // Invalid or incomplete input: replace and step over it.
      out.append(replacement);
      size_t step = std::min(skip_width, src_left);
      if (errno == EILSEQ && skip_width > 1) {
        // A UTF-8 sequence: skip the lead byte and its continuation bytes.
        step = 1;
        while (step < src_left && (static_cast<unsigned char>(src[step]) & 0xC0) == 0x80) ++step;
      }
      src += step;
      src_left -= step;
    }
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Sjis(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8, "?", 4);
}

std::string Utf8FromSjis(std::string_view sjis) {
  return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", 1);
}

}  // namespace velq
