// Conversions between UTF-8 (source literals, the desktop, the transcript)
// and Shift-JIS code page 932 (everything the engine holds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velq {

// UTF-8 to CP932. Used for the Japanese literals written in the sources;
// characters with no CP932 form become '?'.
std::string Sjis(std::string_view utf8);

// CP932 to UTF-8, for the edges: titles, menus, boxes, transcript, file
// names on disk. Invalid bytes become U+FFFD.
std::string Utf8FromSjis(std::string_view sjis);

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF, no sequence cut short.
bool IsUtf8(std::string_view bytes);

// Text that code page 932 reads as it is: every byte or byte pair is one
// of its characters (pairs it leaves undefined do not count).
bool IsCp932(std::string_view bytes);

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Script files are Shift-JIS, but authors on modern editors save UTF-8,
// and the UTF-8 form of Japanese is often valid Shift-JIS too (never the
// other way round but by accident). A file is taken as UTF-8 when:
// - it starts with a byte-order mark; or
// - more than half of its lines holding non-ASCII bytes are well-formed
//   UTF-8 (Shift-JIS lines pasted in are allowed for), and those lines are
//   either no Shift-JIS text at all, or read as more ordinary Japanese in UTF-8
//   than in Shift-JIS (kana, common kanji, full-width punctuation and
//   ASCII score high; rare kanji, isolated half-width katakana, Latin,
//   Greek and Cyrillic letters, private and unassigned codes score low).
//   A tie, or a UTF-8 reading holding a character Shift-JIS cannot show,
//   keeps the file Shift-JIS.
// Anything else is Shift-JIS and is used untouched. Reading a real
// Shift-JIS file as UTF-8 takes a file that is valid both ways and whose
// Shift-JIS reading is the stranger text: in practice only a line or two
// of rare kanji and stray half-width katakana.
bool IsUtf8Script(std::string_view bytes);

// Where and why a strict conversion stopped: the byte offset in its input
// of the first character with no CP932 form (`code_point` 0 when the bytes
// there are no UTF-8 at all).
struct Cp932Failure {
  size_t offset = 0;
  uint32_t code_point = 0;
};

// UTF-8 to CP932, refusing instead of replacing: a leading byte-order mark
// is dropped; nothing is returned, and `*failure` filled, when a character
// has no CP932 form. The result is never longer than the input (every
// CP932 character takes at most as many bytes as its UTF-8 form).
std::optional<std::string> Cp932FromUtf8(std::string_view utf8, Cp932Failure* failure);

// The first line of a UTF-8 script that is not UTF-8, by its offset in
// the file and in the converted text.
struct ForeignLine {
  size_t file_offset = 0;
  size_t text_offset = 0;
};

// A script file IsUtf8Script took as UTF-8, in CP932: as Cp932FromUtf8,
// except that a line that is not well-formed UTF-8 (most likely Shift-JIS
// pasted in from an older file) is kept byte for byte, as it would have
// been read in a Shift-JIS file, and the first such line is noted in
// `*foreign` (left alone when there is none). Line feeds stay where they
// are, so the lines of the result are the lines of the file.
std::optional<std::string> Cp932FromUtf8Script(std::string_view utf8, Cp932Failure* failure,
                                               std::optional<ForeignLine>* foreign);

// Case folding in scripts and file names is ASCII only: no other byte,
// Shift-JIS trail bytes included, is ever changed.
constexpr char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// True for a byte that starts a two-byte Shift-JIS character.
constexpr bool IsSjisLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace velq
