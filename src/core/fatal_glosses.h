// English glosses of the system's error messages, for standard error: the
// box keeps the Japanese the games were written against, and an author
// reading a terminal gets a short English line beside it. One table holds
// every message with its gloss; the script reference's list of errors is
// checked against it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velq {

// One message the system can end a run with. `message` and `gloss` are
// UTF-8; `%s` and `%d` in `message` stand for the text or number it
// carries, and the gloss's `%s`/`%d` take the same values in the same order.
struct FatalGloss {
  std::string_view title;
  std::string_view message;
  std::string_view gloss;
};

// Every row, in the order the script reference lists them.
std::span<const FatalGloss> FatalGlosses();

// The gloss of a box's title and message (Shift-JIS), with the values the
// message carried filled in (UTF-8); empty when the table has no row for it.
std::string GlossFatal(std::string_view title_sjis, std::string_view message_sjis);

}  // namespace velq
