// Writes src/platform/common/cp932_table_data.inc from this machine's glibc
// iconv ("CP932"): the web build's C library has no CP932, so the player
// there converts through this table, and it must read and write exactly
// what the desktop does. Run it once and commit its output:
//   cp932_table_gen > src/platform/common/cp932_table_data.inc
// It refuses (exit 1) when glibc's conversion has a shape the table cannot
// hold, rather than write a table that differs from it.
#include <errno.h>
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

struct Result {
  int error = 0;  // 0, EILSEQ or EINVAL
  size_t consumed = 0;
  std::string out;
};

Result Run(iconv_t cd, const std::string& in) {
  Result result;
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char buffer[64];
  char* dst = buffer;
  size_t dst_left = sizeof buffer;
  if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) result.error = errno;
  result.consumed = in.size() - src_left;
  result.out.assign(buffer, dst - buffer);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return result;
}

// The one code point of a UTF-8 string, or kNone.
uint32_t OneCodePoint(const std::string& s) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.size() == 1 && b(0) < 0x80) return b(0);
  if (s.size() == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (s.size() == 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return kNone;
}

std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | cp >> 18);
    s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

bool IsLead(unsigned b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

int Fail(const char* what, unsigned code) {
  std::fprintf(stderr, "cp932_table_gen: %s (0x%X)\n", what, code);
  return 1;
}

}  // namespace

int main() {
  iconv_t decode = iconv_open("UTF-8", "CP932");
  iconv_t encode = iconv_open("CP932", "UTF-8");
  if (decode == reinterpret_cast<iconv_t>(-1) || encode == reinterpret_cast<iconv_t>(-1))
    return Fail("this iconv has no CP932", 0);

  // Single bytes: a character, a lead byte (cut short alone) or nothing.
  std::vector<uint32_t> singles(256, kNone);
  for (unsigned b = 0; b < 256; ++b) {
    const Result r = Run(decode, std::string(1, static_cast<char>(b)));
    if (r.error == EINVAL) {
      if (!IsLead(b)) return Fail("a lead byte outside 0x81-0x9F and 0xE0-0xFC", b);
      continue;
    }
    if (IsLead(b)) return Fail("a lead byte that is not cut short alone", b);
    if (r.error == 0) {
      singles[b] = OneCodePoint(r.out);
      if (singles[b] == kNone || singles[b] > 0xFFFF) return Fail("a byte that is not one BMP character", b);
    }
  }

  // Pairs: every trail byte of every lead byte.
  std::map<uint32_t, uint32_t> pairs;  // code -> code point
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const Result r = Run(decode, std::string{static_cast<char>(lead), static_cast<char>(trail)});
      const unsigned code = lead << 8 | trail;
      if (r.error != 0) {
        if (r.consumed != 0) return Fail("a pair refused after its lead byte", code);
        continue;
      }
      if (trail < 0x40 || trail > 0xFC) return Fail("a trail byte outside 0x40-0xFC", code);
      const uint32_t cp = OneCodePoint(r.out);
      if (cp == kNone || cp == 0 || cp > 0xFFFF) return Fail("a pair that is not one BMP character", code);
      pairs[code] = cp;
    }
  }

  // The way back: glibc's own choice for every code point, kept where it
  // is not the first code (in code order) that reads as it.
  std::map<uint32_t, uint32_t> first_code;  // code point -> code
  for (unsigned b = 0; b < 256; ++b)
    if (singles[b] != kNone && !first_code.count(singles[b])) first_code[singles[b]] = b;
  for (const auto& [code, cp] : pairs)
    if (!first_code.count(cp)) first_code[cp] = code;
  std::vector<std::pair<uint32_t, uint32_t>> exceptions;  // code point -> code (kNone: no form)
  // glibc drops the tag characters on the way out of Unicode: they write
  // nothing, and must be a single range of them.
  uint32_t silent_first = kNone, silent_last = kNone;
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const Result r = Run(encode, Utf8(cp));
    uint32_t code = kNone;
    if (r.error == 0 && r.out.empty()) {
      if (silent_first == kNone)
        silent_first = cp;
      else if (silent_last != cp - 1)
        return Fail("code points written as nothing, in more than one range", cp);
      silent_last = cp;
      continue;
    }
    if (r.error == 0) {
      if (r.out.size() == 1)
        code = static_cast<unsigned char>(r.out[0]);
      else if (r.out.size() == 2)
        code = static_cast<unsigned char>(r.out[0]) << 8 | static_cast<unsigned char>(r.out[1]);
      else
        return Fail("a code point written as more than two bytes", cp);
      if (cp > 0xFFFF) return Fail("a code point beyond the BMP with a form", cp);
    } else if (r.error != EILSEQ || r.consumed != 0) {
      return Fail("a code point refused in an unexpected way", cp);
    }
    const auto known = first_code.find(cp);
    const uint32_t expected = known == first_code.end() ? kNone : known->second;
    if (code != expected) exceptions.emplace_back(cp, code);
  }

  std::printf(
      "// Generated by tools/cp932_table_gen.cpp from glibc's iconv \"CP932\"; do not edit.\n"
      "// Included by cp932_table.cpp only.\n\n"
      "// Code points written as nothing at all (glibc drops the tag characters).\n"
      "constexpr uint32_t kCp932SilentFirst = 0x%X, kCp932SilentLast = 0x%X;\n\n"
      "// What each single byte reads as; 0xFFFF for a lead byte or no character.\n"
      "constexpr uint16_t kCp932Singles[256] = {",
      silent_first, silent_last);
  for (unsigned b = 0; b < 256; ++b)
    std::printf("%s0x%04X,", b % 12 == 0 ? "\n    " : " ", singles[b] == kNone ? 0xFFFF : singles[b]);
  std::printf(
      "\n};\n\n"
      "// What each pair reads as, by lead byte (0x81-0x9F, then 0xE0-0xFC) and\n"
      "// trail byte (0x40-0xFC); 0 for no character.\n"
      "constexpr uint16_t kCp932Pairs[60 * 189] = {");
  unsigned n = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail, ++n) {
      const auto it = pairs.find(lead << 8 | trail);
      std::printf("%s0x%04X,", n % 12 == 0 ? "\n    " : " ", it == pairs.end() ? 0u : it->second);
    }
  }
  std::printf(
      "\n};\n\n"
      "// Where writing a code point differs from the first code (in code order)\n"
      "// that reads as it: the code written, or 0xFFFF for none; by code point.\n"
      "constexpr Cp932Exception kCp932Exceptions[] = {");
  n = 0;
  for (const auto& [cp, code] : exceptions)
    std::printf("%s{0x%04X, 0x%04X},", n++ % 6 == 0 ? "\n    " : " ", cp, code == kNone ? 0xFFFF : code);
  std::printf("\n};\n");
  iconv_close(decode);
  iconv_close(encode);
  return 0;
}
