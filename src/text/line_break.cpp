/*
 * Looks ahead in the rest of a text line to decide whether characters that may not be separated
 * still fit on the current row. ScanAhead gathers the double-byte characters and GroupLength
 * measures from them the chain to keep together, testing each neighbouring pair against two fixed
 * Shift-JIS sets.
 */
#include "text/line_break.h"

#include <string>

#include "platform/encoding.h"

namespace velq {
namespace {

constexpr size_t kLookAheadChars = 128;

bool InSet(const std::string& set, const std::array<char, 2>& c) {
  for (size_t k = 0; k + 1 < set.size(); k += 2)
    if (set[k] == c[0] && set[k + 1] == c[1]) return true;
  return false;
}

// Built once: the sets are fixed text.
const std::string& NoEndSet() {
  static const std::string set = Sjis("（［｛「『");
  return set;
}
const std::string& NoStartSet() {
  static const std::string set = Sjis("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』");
  return set;
}

}  // namespace

bool IsNoEndChar(const std::array<char, 2>& c) {
  return InSet(NoEndSet(), c);
}
bool IsNoStartChar(const std::array<char, 2>& c) {
  return InSet(NoStartSet(), c);
}

LookAhead ScanAhead(std::string_view rest) {
  LookAhead out;
  size_t i = 0;
  for (size_t seen = 0; seen < kLookAheadChars && i < rest.size() && rest[i] != '\0'; ++seen) {
    const unsigned char b = static_cast<unsigned char>(rest[i]);
    if (IsSjisLead(b) && i + 1 < rest.size() && rest[i + 1] != '\0') {
      out.chars.push_back({rest[i], rest[i + 1]});
      i += 2;
      continue;
    }
    // Single-byte characters are not kept, so in "a@" the flag is still set.
    if ((b == '@' || b == '\\') && out.chars.empty()) out.wait_follows = true;
    ++i;
  }
  return out;
}

int GroupLength(const LookAhead& ahead) {
  // For あ。」い the pairs あ。 and 。」 hold and 」い does not, giving 2. Fewer than two characters give 0.
  size_t k = 0;
  while (k + 2 <= ahead.chars.size() && (IsNoEndChar(ahead.chars[k]) || IsNoStartChar(ahead.chars[k + 1]))) ++k;
  return static_cast<int>(k);
}

}  // namespace velq
