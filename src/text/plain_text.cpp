// Plain text of a line: the walk of the text display without its drawing.
// It must take out exactly what DisplayText's walk takes out, so that the
// text handed out is the text on screen.
#include "text/plain_text.h"

#include <algorithm>

#include "core/readers.h"
#include "platform/encoding.h"

namespace velq {
namespace {

size_t SkipDigits(std::string_view s, size_t i) {
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i;
}

// The position after the `!` escape at `i`.
size_t SkipBang(std::string_view s, size_t i) {
  const char next = i + 1 < s.size() ? s[i + 1] : '\0';
  const char after = i + 2 < s.size() ? s[i + 2] : '\0';
  if ((next == 'd' || next == 'w') && IsDigit(after)) return SkipDigits(s, i + 2);
  if (next == 's' && after == 'd') return i + 3;
  if (next == 's') return SkipDigits(s, i + 2);
  return i + 1;
}

// Appends the cell starting at the character at `i` (no blank) to `drawn`;
// returns the position after it, or npos when a cut-off lead byte ends
// the text.
size_t TakeCell(std::string_view s, size_t i, std::string& drawn) {
  const auto lead = [](char c) { return IsSjisLead(static_cast<unsigned char>(c)); };
  if (lead(s[i])) {
    if (i + 1 >= s.size()) return std::string_view::npos;
    drawn.append(s.substr(i, 2));
    return i + 2;
  }
  // A single-byte character takes a second single-byte one into its cell,
  // whatever it is (a blank or an escape character included).
  drawn += s[i];
  if (i + 1 >= s.size() || lead(s[i + 1])) return i + 1;
  drawn += s[i + 1];
  return i + 2;
}

std::string_view BeforeNul(std::string_view s) {
  return s.substr(0, std::min(s.find('\0'), s.size()));
}

}  // namespace

std::string PlainTextOfChoice(std::string_view sjis) {
  sjis = BeforeNul(sjis);
  std::string drawn;
  for (size_t i = 0; i < sjis.size() && i != std::string_view::npos;)
    i = sjis[i] == ' ' || sjis[i] == '\t' ? i + 1 : TakeCell(sjis, i, drawn);
  return Utf8FromSjis(drawn);
}

std::string PlainTextOfLine(std::string_view s) {
  s = BeforeNul(s);
  std::string drawn;  // Shift-JIS, as drawn
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '@' || c == '\\' || c == '_') {
      ++i;
    } else if (c == '!') {
      i = SkipBang(s, i);
    } else if (c == '#') {
      i += 7;
    } else if (c == '/') {
      break;  // the line goes on in the next one (or the script is wrong)
    } else {
      i = TakeCell(s, i, drawn);
      if (i == std::string_view::npos) break;  // cut off: the display stops here too
    }
  }
  return Utf8FromSjis(drawn);
}

}  // namespace velq
