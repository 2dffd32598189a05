// CP932 <-> UTF-8 through a table of our own, for C libraries whose iconv
// has no CP932 (musl's, in the web build). The table was written from
// glibc's iconv "CP932" by tools/cp932_table_gen.cpp, so a conversion here
// gives what the desktop's gives, byte for byte: the NEC and IBM
// extensions, the user-defined area as private-use characters, and glibc's
// one-way choices on the way back (U+00A5 as 0x5C, the IBM codes over the
// NEC-selected ones, U+2016 as 0x8161...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velq {

// The code point of the CP932 character at the start of `bytes` and the
// bytes it takes (1 or 2); 0 when the bytes there are no CP932 character
// or `bytes` is empty, with `*cut_short` set when they are a lead byte at
// the very end.
size_t DecodeCp932(std::string_view bytes, uint32_t* code_point, bool* cut_short);

// The CP932 form of `code_point` written to `out` (1 or 2 bytes); 0 when
// it has none. The tag characters (U+E0000 to U+E007F) are written as
// nothing, as glibc does, and say so through `*silent`.
size_t EncodeCp932(uint32_t code_point, char out[2], bool* silent);

// A converter with the shape of encoding.cpp's iconv one, so that which of
// the two a build uses is a choice of the build alone. It knows the
// directions "CP932" to "UTF-8" and back; ok() is false for any other.
class Cp932TableConverter {
 public:
  Cp932TableConverter(const char* to, const char* from);
  bool ok() const { return direction_ != Direction::kNone; }

  // Converts from `*src_at` on, appending to `out`, until the input ends
  // (0) or a sequence cannot be converted: EILSEQ for bytes that are no
  // character or a character with no form on the other side, EINVAL for a
  // character cut short by the end. `*src_at` then points at it, as
  // iconv leaves its input.
  int ConvertUntilError(std::string_view in, size_t* src_at, std::string* out) const;

 private:
  enum class Direction { kNone, kToUtf8, kToCp932 };
  Direction direction_ = Direction::kNone;
};

}  // namespace velq
