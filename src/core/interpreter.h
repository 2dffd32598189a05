// The main loop and the command dispatcher.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/core_state.h"
#include "core/readers.h"

namespace velq {

struct Engine;

// Runs the script from the read position. In kDefine mode it first jumps
// to *define and returns after `game`; in kGame mode it returns only when
// the restart flag is set (definereset). Everything else ends the run by
// unwinding through EngineExit (end, a fatal error, the window closing).
void RunInterpreter(Engine& e, RunMode mode);

// Runs the command `name` (lower case) in `mode`: a pending reset request
// is honoured first, without running the command; a name that is unknown
// or of the other mode's class is fatal.
void ExecuteCommand(Engine& e, std::string_view name, RunMode mode);

// One expanded text line: up to 503 bytes of display text and a NUL.
inline constexpr uint32_t kTextLineCapacity = 504;
struct TextLine {
  char bytes[kTextLineCapacity];
  uint32_t length = 0;
};

// Expands the text line at `pos` up to (not past) its LF into `line`:
// `$n` as the string, `%n` in full-width digits (except two bytes after a
// `!`). Fatal when a variable reference is malformed or the line outgrows
// 503 bytes. Displays nothing.
void ExpandTextLine(Engine& e, TextLine& line);
// Its non-throwing form, as the readers' Try forms (core/readers.h).
bool TryExpandTextLine(Engine& e, TextLine& line, ReadFailure* failure);

// Appends `value` in full-width digits ("－" for a minus sign) to `out`,
// which must have room for 22 bytes; returns the number of bytes written.
uint32_t AppendFullWidthNumber(int32_t value, char* out);

}  // namespace velq
