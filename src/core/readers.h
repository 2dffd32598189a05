// The parameter readers. Every command reads its own parameters from the
// script image at the shared read position with these, strictly left to
// right; each reader consumes what it read and leaves `pos` behind it.
// They work in place with no allocation. Every malformed parameter is
// fatal (FatalError), so a reader that returns has read a good one.
//
// Each reader that can fail also has a non-throwing form, TryReadNumber
// beside ReadNumber and so on, for the script checker, which reads a whole
// script and reports each problem instead of ending at the first. A Try
// form reads exactly as its reader and stops where that one would end the
// run, with `pos` left there; it then returns false with the error the run
// would have shown in `*failure` (allocating only then). A reader and its
// Try form are one body with two ways to fail, so they cannot drift apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velq {

struct Engine;

// The error a reader met, as the run would end with it: the box's title
// and message, Shift-JIS.
struct ReadFailure {
  std::string title;
  std::string message;
};

// Ends the run with a failure a Try form reported (FatalError).
[[noreturn]] void ReadFailed(Engine& e, const ReadFailure& failure);

// The 256-byte buffer a reader fills: at most 255 bytes and a NUL.
struct ReadBuffer {
  static constexpr uint32_t kCapacity = 256;
  char bytes[kCapacity];
  uint32_t length = 0;
  std::string_view view() const { return {bytes, length}; }
  const char* c_str() const { return bytes; }
};

// The longest prefix of `s` of at most 255 bytes that does not end inside
// a two-byte character: what fits in a ReadBuffer.
std::string_view CutToBuffer(std::string_view s);

// An ASCII decimal digit; every reader of numbers, in scripts and in text,
// uses this one test.
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The byte at the read position; NUL at the end of the image (and, should
// `pos` ever be past it, there too). The same as e.core.script.ByteAtPos(),
// which the main loop calls inline.
char ByteAtPos(const Engine& e);

// Skips spaces and tabs.
void SkipBlanks(Engine& e);
// Skips spaces, tabs and line feeds.
void SkipBlanksAndNewlines(Engine& e);

// A name: letter or `_`, then letters, digits or `_`, folded to lower case
// (at most 254 characters). Blanks before and after are skipped. Yields an
// empty token, consuming only blanks, at a byte that cannot start one.
std::string_view ReadToken(Engine& e, ReadBuffer& out);
bool TryReadToken(Engine& e, ReadBuffer& out, ReadFailure* failure);

// A number parameter: a literal (optional sign, at most 18 digits, wrapping
// 32-bit accumulation), `%n` (a numeric variable, nested freely) or a
// number alias. Blanks after it are skipped.
int32_t ReadNumber(Engine& e);
bool TryReadNumber(Engine& e, int32_t* value, ReadFailure* failure);

// A string parameter: `$n` (a string variable), a "quoted" literal (at
// most 254 bytes, no line feed) or a string alias. Blanks after it are
// skipped. A variable longer than 255 bytes is cut to its first 255 bytes
// (without splitting a two-byte character).
std::string_view ReadString(Engine& e, ReadBuffer& out);
bool TryReadString(Engine& e, ReadBuffer& out, ReadFailure* failure);

// ReadString into an owned copy, for values the engine keeps.
std::string ReadStringValue(Engine& e);

// A variable target: after blanks, `marker` (`%` or `$`) and a variable
// number in 0..4095. Any other byte in the marker's place ends the run with
// the syntax error `utf8_message`. TargetMarker only looks: the byte a
// target starts with, after blanks, for commands that take either kind.
int32_t ReadVariableTarget(Engine& e, char marker, const char* utf8_message);
bool TryReadVariableTarget(Engine& e, char marker, const char* utf8_message, int32_t* n, ReadFailure* failure);
char TargetMarker(Engine& e);

// A label parameter: `*name` (folded), or a string that starts with `*`
// (the name as written). Returns the name without the `*`.
std::string_view ReadLabel(Engine& e, ReadBuffer& out);
bool TryReadLabel(Engine& e, ReadBuffer& out, std::string_view* name, ReadFailure* failure);

// Six hexadecimal digits at image offset `at` as 0xRRGGBB. Does not move
// `pos`: callers test for `#` at `pos`, call ReadColor(e, pos + 1) and then
// advance `pos` by 7.
uint32_t ReadColor(Engine& e, uint32_t at);
// The colour parameter whose `#` the caller found at `pos`: reads the six
// digits behind it and moves `pos` past all seven bytes.
uint32_t ReadColorAtPos(Engine& e);
bool TryReadColorAtPos(Engine& e, uint32_t* color, ReadFailure* failure);

// The same six digits taken from any text (a display line, an image tag):
// false when fewer than six are there or another byte is among them.
bool ParseColorDigits(std::string_view digits, uint32_t* value);
// As ParseColorDigits, ending the run with the colour error on failure.
uint32_t ReadColorDigits(Engine& e, std::string_view digits);
// The colour error every malformed colour ends the run with (title
// kSyntaxErrorTitle).
inline constexpr std::string_view kColorErrorMessage =
    "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。";
[[noreturn]] void ColorError(Engine& e);

// True (and the comma consumed) when the next non-blank byte is a comma.
bool TakeOptionalComma(Engine& e);

// Requires one `,` after optional blanks. The byte in its place is
// consumed even when it is not a comma (the error is fatal anyway).
void ExpectComma(Engine& e);
bool TryExpectComma(Engine& e, ReadFailure* failure);

// A variable number taken from a script: fatal when outside 0..4095.
int32_t CheckVariableNumber(Engine& e, int32_t n);
bool TryCheckVariableNumber(int32_t n, ReadFailure* failure);

}  // namespace velq
