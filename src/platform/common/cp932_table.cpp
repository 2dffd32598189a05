/*
 * Converts between CP932 and UTF-8 by table lookup. Decoding indexes the included tables directly,
 * by single byte or by lead and trail; encoding uses a reverse table derived from those same
 * tables on first use. Cp932TableConverter goes character by character through Unicode code points
 * in either direction, and on failure leaves the caller's offset on the sequence that failed, so
 * the caller can replace it and resume.
 */
#include "platform/common/cp932_table.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace velq {
namespace {

struct Cp932Exception {
  uint16_t code_point;
  uint16_t code;
};

#include "platform/common/cp932_table_data.inc"

constexpr uint16_t kNoCode = 0xFFFF;  // no CP932 code is 0xFFFF
constexpr unsigned kFirstTrail = 0x40, kLastTrail = 0xFC;
constexpr unsigned kTrails = kLastTrail - kFirstTrail + 1;

constexpr bool IsLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Closes the gap between the two lead ranges: 0x81 to 0x9F give 0 to 30, and 0xE0 to 0xFC give 31
// to 59. The pair 0xE0 0x40 is thus entry 31 * 189 = 5859. Only valid for bytes IsLead accepts.
constexpr unsigned LeadIndex(unsigned char lead) {
  return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
}

// The way back, for every code point of the BMP (none beyond it has a
// form): the first code that reads as it, then glibc's own choices.
// Built once, on first use, and never changed after.
using EncodeTable = std::array<uint16_t, 0x10000>;

std::unique_ptr<const EncodeTable> BuildEncodeTable() {
  auto table = std::make_unique<EncodeTable>();
  table->fill(kNoCode);
  // Ascending order with the kNoCode test makes the lowest code win, and a single byte win over a
  // pair.
  for (unsigned b = 0; b < 256; ++b)
    if (kCp932Singles[b] != 0xFFFF && (*table)[kCp932Singles[b]] == kNoCode) (*table)[kCp932Singles[b]] = b;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
      const uint16_t cp = kCp932Pairs[LeadIndex(lead) * kTrails + trail - kFirstTrail];
      // A 0 in the pair table marks a pair with no character.
      if (cp != 0 && (*table)[cp] == kNoCode) (*table)[cp] = static_cast<uint16_t>(lead << 8 | trail);
    }
  }
  // These overwrite unconditionally, so they must come after both scans.
  for (const Cp932Exception& e : kCp932Exceptions) (*table)[e.code_point] = e.code;
  return table;
}

const EncodeTable& Encodings() {
  // Initialisation of a local static is thread-safe, so concurrent first calls build one table.
  static const std::unique_ptr<const EncodeTable> table = BuildEncodeTable();
  return *table;
}

// Three bytes are the longest form needed, since the tables hold 16-bit code points. U+3042
// becomes E3 81 82.
void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | cp >> 6));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | cp >> 12));
    out->push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The UTF-8 sequence at the start of `s`: its length and code point, or
// 0 with EILSEQ (no UTF-8) or EINVAL (cut short by the end). What counts as
// cut short is glibc's reading, which the desktop's conversion has: a lead
// byte of any length it once knew (up to six bytes) followed by nothing but
// continuation bytes, even where the complete form would be refused.
size_t DecodeUtf8Strict(std::string_view s, uint32_t* code_point, int* error) {
  // `s` must not be empty: the lead byte is read without a check.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    *code_point = lead;
    *error = 0;
    return 1;
  }
  *error = EILSEQ;
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF7) {
    length = 4;
  } else if (lead >= 0xF8 && lead <= 0xFB) {
    length = 5;
  } else if (lead >= 0xFC && lead <= 0xFD) {
    length = 6;
  } else {
    // A stray continuation byte, 0xC0 or 0xC1 (which could only start overlong forms), 0xFE or
    // 0xFF.
    return 0;
  }
  const auto continuation = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
  if (s.size() < length) {
    bool all_continuation = true;
    for (size_t i = 1; i < s.size(); ++i) all_continuation = all_continuation && continuation(i);
    // E3 81 at the end is cut short; E3 41 is simply invalid.
    if (all_continuation) *error = EINVAL;
    return 0;
  }
  // Complete five- and six-byte forms are refused, which also keeps `length` within kShortest
  // below.
  if (length > 4) return 0;
  // Keeps the lead's payload bits: for length 3 the mask is 0x0F.
  uint32_t cp = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (!continuation(i)) return 0;
    cp = cp << 6 | (byte(i) & 0x3F);
  }
  static constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, values beyond Unicode and surrogates. E0 80 80 decodes to 0, below the
  // 0x800 a three-byte form must reach.
  if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *code_point = cp;
  *error = 0;
  return length;
}

}  // namespace

size_t DecodeCp932(std::string_view bytes, uint32_t* code_point, bool* cut_short) {
  *cut_short = false;
  if (bytes.empty()) return 0;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (kCp932Singles[lead] != 0xFFFF) {
    *code_point = kCp932Singles[lead];
    return 1;
  }
  if (!IsLead(lead)) return 0;
  if (bytes.size() < 2) {
    *cut_short = true;
    return 0;
  }
  const auto trail = static_cast<unsigned char>(bytes[1]);
  if (trail < kFirstTrail || trail > kLastTrail) return 0;
  const uint16_t cp = kCp932Pairs[LeadIndex(lead) * kTrails + trail - kFirstTrail];
  if (cp == 0) return 0;
  *code_point = cp;
  return 2;
}

size_t EncodeCp932(uint32_t code_point, char out[2], bool* silent) {
  *silent = code_point >= kCp932SilentFirst && code_point <= kCp932SilentLast;
  // Must precede the lookup, which has 0x10000 entries. Silent characters also return 0, so
  // callers tell them from failures by `*silent`.
  if (code_point > 0xFFFF) return 0;
  const uint16_t code = Encodings()[code_point];
  if (code == kNoCode) return 0;
  // Codes below 0x100 are single bytes; 0x8140 is written as 81 40.
  if (code < 0x100) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  out[0] = static_cast<char>(code >> 8);
  out[1] = static_cast<char>(code & 0xFF);
  return 2;
}

// The names are compared exactly, case included; any other pair leaves the direction at kNone.
Cp932TableConverter::Cp932TableConverter(const char* to, const char* from) {
  if (std::strcmp(to, "UTF-8") == 0 && std::strcmp(from, "CP932") == 0) direction_ = Direction::kToUtf8;
  if (std::strcmp(to, "CP932") == 0 && std::strcmp(from, "UTF-8") == 0) direction_ = Direction::kToCp932;
}

int Cp932TableConverter::ConvertUntilError(std::string_view in, size_t* src_at, std::string* out) const {
  size_t at = *src_at;
  int error = 0;
  while (at < in.size() && error == 0) {
    const std::string_view rest = in.substr(at);
    uint32_t cp = 0;
    if (direction_ == Direction::kToUtf8) {
      bool cut_short = false;
      const size_t length = DecodeCp932(rest, &cp, &cut_short);
      if (length == 0) {
        error = cut_short ? EINVAL : EILSEQ;
        // Leaves before `at` moves, so `*src_at` ends up on the bad sequence while the output
        // before it is kept.
        break;
      }
      AppendUtf8(cp, out);
      at += length;
    } else if (direction_ == Direction::kToCp932) {
      const size_t length = DecodeUtf8Strict(rest, &cp, &error);
      if (length == 0) break;
      char code[2];
      bool silent = false;
      const size_t written = EncodeCp932(cp, code, &silent);
      if (written == 0 && !silent) {
        error = EILSEQ;
        break;
      }
      // A silent character appends zero bytes but is still stepped over.
      out->append(code, written);
      at += length;
    } else {
      // With no direction, input that is not empty fails without moving.
      error = EINVAL;
    }
  }
  *src_at = at;
  return error;
}

}  // namespace velq
