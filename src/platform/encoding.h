// Conversions between UTF-8 (source literals, the desktop, the transcript)
// and Shift-JIS code page 932 (everything the engine holds).
#pragma once

#include <string>
#include <string_view>

namespace velq {

// UTF-8 to CP932. Used for the Japanese literals written in the sources;
// characters with no CP932 form become '?'.
std::string Sjis(std::string_view utf8);

// CP932 to UTF-8, for the edges: titles, menus, boxes, transcript, file
// names on disk. Invalid bytes become U+FFFD.
std::string Utf8FromSjis(std::string_view sjis);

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
