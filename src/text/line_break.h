// Line-break rules of the text display: which characters may not end a row
// and which may not start one, and the look-ahead that applies them.
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace velq {

struct LookAhead {
  std::vector<std::array<char, 2>> chars;  // the double-byte characters ahead, in order
  bool wait_follows = false;               // `@` or `\` comes before any of them
};

// Scans at most 128 characters of `rest` (the line after the cell just
// drawn): single-byte characters are stepped over, double-byte ones kept.
LookAhead ScanAhead(std::string_view rest);

// How many characters after the next one must stay on its row: the chain
// of opening brackets and of characters that may not start a row.
int GroupLength(const LookAhead& ahead);

// Members of the two sets, compared as two Shift-JIS bytes.
bool IsNoEndChar(const std::array<char, 2>& c);
bool IsNoStartChar(const std::array<char, 2>& c);

}  // namespace velq
