#include "platform/encoding.h"

#if VELQ_CP932_TABLE
#include "platform/common/cp932_table.h"
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace velq {
namespace {

#if VELQ_CP932_TABLE
// A C library without CP932 in its iconv (the web build's): our own table,
// which reads and writes as glibc's does.
using Converter = Cp932TableConverter;
#else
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
#endif

// One conversion; `replacement` stands in for input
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

// The offset of the first byte from `from` on that starts no well-formed
// UTF-8 sequence, or npos.
size_t Utf8ErrorAt(std::string_view bytes, size_t from) {
  uint32_t code_point = 0;
  for (size_t at = from; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      at += AsciiPrefix(bytes.substr(at));
      continue;
    }
    const size_t length = DecodeUtf8(bytes, at, &code_point);
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

// How ordinary a character is in Japanese text, counted per byte it takes
// in the file so that the two readings of the same bytes compare fairly.
// The UTF-8 form of kana and kanji read as Shift-JIS comes out as rare
// kanji (lead bytes 0xE3 to 0xE9), full-width Latin letters and lone
// half-width katakana; real Shift-JIS text that happens to be UTF-8 reads
// there as Latin, Greek or Cyrillic letters and odd kanji.
constexpr int kOrdinary = 4;  // ASCII, kana, common punctuation, digits, the first level of kanji
constexpr int kUncommon = 2;  // full-width letters, other symbols, box lines, half-width katakana in a run
constexpr int kRare = 1;      // the second level of kanji
constexpr int kForeign = 0;   // Greek, Cyrillic, extension kanji, a lone half-width katakana
constexpr int kStrange = -4;  // private use, unassigned codes

constexpr bool IsHalfWidthKatakana(uint32_t code) {
  return code >= 0xA1 && code <= 0xDF;
}

// `code` is one CP932 character: a single byte, or lead << 8 | trail.
int Cp932Weight(uint32_t code) {
  struct Area {
    uint32_t first, last;
    int weight;
  };
  static constexpr Area kAreas[] = {
      {0x8140, 0x81AC, kOrdinary},  // 、。「」（）…・ー and the common symbols
      {0x81AD, 0x81FC, kUncommon},  // set, logic and music signs
      {0x824F, 0x8258, kOrdinary},  // full-width digits
      {0x8260, 0x829A, kUncommon},  // full-width letters
      {0x829F, 0x82F1, kOrdinary},  // hiragana
      {0x8340, 0x8396, kOrdinary},  // katakana
      {0x839F, 0x8491, kForeign},   // Greek and Cyrillic
      {0x849F, 0x84BE, kUncommon},  // box lines
      {0x8740, 0x879C, kUncommon},  // circled numbers, units
      {0x889F, 0x9872, kOrdinary},  // kanji, first level
      {0x989F, 0xEAA4, kRare},      // kanji, second level
      {0xED40, 0xEEFC, kForeign},   // extension kanji
      {0xFA40, 0xFC4B, kForeign},
  };
  if (code < 0x80) return kOrdinary;
  if (IsHalfWidthKatakana(code)) return kUncommon;
  for (const Area& area : kAreas)
    if (code >= area.first && code <= area.last) return area.weight;
  return kStrange;
}

// The score of one reading of a text, built character by character. A
// half-width katakana waits for its neighbour: one in a run of them is
// old-fashioned Japanese, one alone among full-width characters is what a
// misread UTF-8 byte looks like.
class ReadingScore {
 public:
  void AddAscii(size_t bytes) { Add(kOrdinary, false, bytes); }
  void AddCharacter(uint32_t code, size_t bytes) { Add(Cp932Weight(code), IsHalfWidthKatakana(code), bytes); }
  void AddWeighted(int weight, size_t bytes) { Add(weight, false, bytes); }
  int64_t Total() {
    Add(0, false, 0);
    return total_;
  }

 private:
  void Add(int weight, bool half_width, size_t bytes) {
    if (held_bytes_ > 0) total_ += (half_width || held_in_run_ ? kUncommon : kForeign) * held_bytes_;
    held_bytes_ = 0;
    if (half_width) {
      held_in_run_ = previous_half_width_;
      held_bytes_ = static_cast<int64_t>(bytes);
    } else {
      total_ += weight * static_cast<int64_t>(bytes);
    }
    previous_half_width_ = half_width;
  }

  int64_t total_ = 0;
  int64_t held_bytes_ = 0;
  bool held_in_run_ = false;
  bool previous_half_width_ = false;
};

// `text` read as Shift-JIS.
int64_t ShiftJisScore(std::string_view text) {
  ReadingScore score;
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      const size_t run = AsciiPrefix(text.substr(at));
      score.AddAscii(run);
      at += run;
    } else if (IsSjisLead(byte) && at + 1 < text.size()) {
      score.AddCharacter(byte << 8 | static_cast<unsigned char>(text[at + 1]), 2);
      at += 2;
    } else {
      score.AddCharacter(byte, 1);
      ++at;
    }
  }
  return score.Total();
}

// `utf8` (well-formed) read as UTF-8, scored by the CP932 characters it
// becomes (`cp932`, one for each of its characters). Characters below
// U+0800 (Latin, Greek, Cyrillic: what half-width katakana pairs decode
// to) are foreign whatever CP932 makes of them. Nothing when the two do
// not keep step, which a conversion with no replacement never does.
std::optional<int64_t> Utf8Score(std::string_view utf8, std::string_view cp932) {
  ReadingScore score;
  size_t to = 0;
  uint32_t code_point = 0;
  for (size_t at = 0; at < utf8.size();) {
    if (to >= cp932.size()) return std::nullopt;
    if (static_cast<unsigned char>(utf8[at]) < 0x80) {
      const size_t run = AsciiPrefix(utf8.substr(at));
      score.AddAscii(run);
      at += run;
      to += run;
      continue;
    }
    const size_t length = DecodeUtf8(utf8, at, &code_point);
    if (length == 0) return std::nullopt;
    const auto lead = static_cast<unsigned char>(cp932[to]);
    const bool pair = IsSjisLead(lead) && to + 1 < cp932.size();
    const uint32_t code = pair ? (lead << 8 | static_cast<unsigned char>(cp932[to + 1])) : lead;
    if (code_point < 0x800)
      score.AddWeighted(kForeign, length);
    else
      score.AddCharacter(code, length);
    at += length;
    to += pair ? 2 : 1;
  }
  if (to != cp932.size()) return std::nullopt;
  return score.Total();
}

// Stands in, in the UTF-8 reading, for a character CP932 cannot hold: no
// CP932 text holds 0xFF.
constexpr std::string_view kNoCp932Form = "\xFF";

// Whether `utf8` (non-ASCII lines, all well-formed UTF-8) is UTF-8 rather
// than Shift-JIS text: it is not CP932 at all, or both readings are text
// and the UTF-8 one is the more ordinary Japanese. A UTF-8 reading with a
// character CP932 has not could never be shown: that file is Shift-JIS.
bool Utf8ReadsBetter(std::string_view utf8) {
  if (!IsCp932(utf8)) return true;
  const std::string cp932 = Convert("CP932", "UTF-8", utf8, kNoCp932Form, 4);
  if (cp932.find(kNoCp932Form) != std::string::npos) return false;
  const std::optional<int64_t> utf8_score = Utf8Score(utf8, cp932);
  return utf8_score && *utf8_score > ShiftJisScore(utf8);
}

// How many lines of a file hold non-ASCII bytes and are well-formed UTF-8,
// and how many hold them and are not. One pass with no copy: ASCII is
// skipped eight bytes at a time, LFs included, so only the lines with a
// non-ASCII byte are looked at, from that byte on (what precedes it on its
// line is ASCII, well-formed either way). A Shift-JIS file fails each of
// its lines at the first non-ASCII byte, so its check costs little more
// than a read of it.
struct LineCounts {
  size_t utf8_lines = 0;
  size_t other_lines = 0;
};

LineCounts CountNonAsciiLines(std::string_view bytes) {
  LineCounts counts;
  for (size_t at = AsciiPrefix(bytes); at < bytes.size(); at += AsciiPrefix(bytes.substr(at))) {
    const void* lf = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
    const size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - bytes.data()) : bytes.size();
    ++(Utf8ErrorAt(bytes.substr(at, end - at), 0) == std::string_view::npos ? counts.utf8_lines : counts.other_lines);
    at = end;
  }
  return counts;
}

// The lines of a file that hold non-ASCII bytes and are well-formed UTF-8,
// each with its LF: what the two readings are scored on.
std::string Utf8LinesOf(std::string_view bytes) {
  std::string text;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    if (HasNonAscii(line) && Utf8ErrorAt(line, 0) == std::string_view::npos) {
      text.append(line);
      text.push_back('\n');
    }
    start = end + 1;
  }
  return text;
}

// Where a conversion of `utf8` stopped: at `at`, on the character there.
void FillFailure(std::string_view utf8, size_t at, Cp932Failure* failure) {
  failure->offset = at;
  failure->code_point = 0;
  if (at < utf8.size() && DecodeUtf8(utf8, at, &failure->code_point) == 0) failure->code_point = 0;
}

}  // namespace

std::string Sjis(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8, "?", 4);
}

std::string Utf8FromSjis(std::string_view sjis) {
  return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", 1);
}

bool IsUtf8(std::string_view bytes) {
  return Utf8ErrorAt(bytes, 0) == std::string_view::npos;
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
  // A mark says so (and "\xEF\xBB" is no CP932 character, so no Shift-JIS
  // file starts with one).
  if (bytes.starts_with(kUtf8Bom)) return true;
  if (!HasNonAscii(bytes)) return false;
  if (IsUtf8(bytes)) return Utf8ReadsBetter(bytes);
  // Some lines are not UTF-8: a UTF-8 file with Shift-JIS pasted in, or a
  // Shift-JIS file with a line that happens to be UTF-8. The lines tell.
  const LineCounts counts = CountNonAsciiLines(bytes);
  return counts.utf8_lines > counts.other_lines && Utf8ReadsBetter(Utf8LinesOf(bytes));
}

std::optional<std::string> Cp932FromUtf8(std::string_view utf8, Cp932Failure* failure) {
  const size_t start = utf8.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  Converter converter("CP932", "UTF-8");
  std::string out;
  out.reserve(utf8.size() - start);
  size_t at = start;
  const int error = converter.ok() ? converter.ConvertUntilError(utf8, &at, &out) : EILSEQ;
  if (error == 0) return out;
  FillFailure(utf8, at, failure);
  return std::nullopt;
}

std::optional<std::string> Cp932FromUtf8Script(std::string_view utf8, Cp932Failure* failure,
                                               std::optional<ForeignLine>* foreign) {
  Converter converter("CP932", "UTF-8");
  std::string out;
  out.reserve(utf8.size());
  const size_t start = utf8.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  size_t at = start;
  uint32_t code_point = 0;
  while (at < utf8.size()) {
    const int why = converter.ok() ? converter.ConvertUntilError(utf8, &at, &out) : EILSEQ;
    if (why == 0) break;
    if (!converter.ok() || DecodeUtf8(utf8, at, &code_point) != 0) {
      FillFailure(utf8, at, failure);  // a character CP932 has not
      return std::nullopt;
    }
    // No UTF-8 there: its line is kept as it is, from its start. What was
    // converted of it goes; its start is just after the text's last LF,
    // since no CP932 character holds the byte of one.
    const size_t lf = utf8.rfind('\n', at);
    const size_t line = lf == std::string_view::npos ? start : lf + 1;
    const size_t kept = out.rfind('\n');
    out.resize(kept == std::string::npos ? 0 : kept + 1);
    const size_t end = std::min(utf8.find('\n', at), utf8.size());
    if (!*foreign) *foreign = ForeignLine{line, out.size()};
    out.append(utf8.substr(line, end - line));
    at = end;  // the LF, if any, is converted with what follows
  }
  return out;
}

}  // namespace velq
