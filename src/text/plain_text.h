// The text the player sees, as reading aids and translators want it: plain
// UTF-8, without the in-text escapes.
#pragma once

#include <string>
#include <string_view>

namespace velq {

// The characters the text display draws for `sjis` (a text line after its
// variables were expanded, or a piece of one cut where the display stopped
// for the player), as UTF-8. Taken out as the display takes them:
// `!d`/`!w` with their digits, `!sd`, `!s` with its digits, a stray `!`,
// `#` and its six colour digits, `@`, `\`, `_` and a final `/`. Blanks and
// tabs at the start of a cell are not drawn and not kept; one that is the
// second half of a cell (two single-byte characters share one) is. A lead
// byte cut off by the end, or a NUL, ends the text. Pure: no engine state.
std::string PlainTextOfLine(std::string_view sjis);

// The characters a choice item shows for its label (Shift-JIS), as UTF-8:
// labels hold no escapes; blanks at the start of a cell are not drawn.
std::string PlainTextOfChoice(std::string_view sjis);

}  // namespace velq
