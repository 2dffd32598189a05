/*
 * Parses the script's tokens, numbers, strings, labels, colors and commas at the shared read
 * position, which moves as they are consumed. Each kind has one template that takes a failure
 * object: EndRun ends the run, KeepFailure stores the error and returns false, and the public
 * functions just choose between them. The templates build on each other, so a string variable's
 * number goes through the number reader. Text lands in a buffer the caller owns, and returned
 * views point into it. A failed read does not put the position back.
 */
#include "core/readers.h"

#include <cstring>

#include "core/engine.h"
#include "core/fatal.h"
#include "core/variables.h"
#include "platform/encoding.h"

namespace velq {
namespace {

constexpr uint32_t kMaxTokenLength = 254;
// Limits the count of digits, leading zeros included, not the value, which may still wrap at 32
// bits.
constexpr uint32_t kMaxDigits = 18;
constexpr uint32_t kMaxStringLength = 254;

// Expects a byte already folded to lower case; a capital letter is not recognised here.
inline bool IsTokenStart(char c) {
  return (c >= 'a' && c <= 'z') || c == '_';
}

const char* Text(Engine& e) {
  return e.core.script.text.data();
}

// `bytes` must be shorter than the buffer, since a NUL goes behind it. The quoted reader ensures
// this with its length limit, the other callers with CutToBuffer.
void Store(ReadBuffer& out, std::string_view bytes) {
  std::memcpy(out.bytes, bytes.data(), bytes.size());
  out.length = static_cast<uint32_t>(bytes.size());
  out.bytes[out.length] = '\0';
}

// Each reader is written once, over what its failure does: the readers end
// the run (EndRun), their Try forms keep the error and return false
// (KeepFailure). A failure's message is built only when it is reached, and
// the readers compile as if they called FatalError themselves, so the main
// loop pays nothing for the Try forms.
struct EndRun {
  Engine& e;
  // Declared to return bool only so that `return fail(...)` compiles for both kinds. It does not
  // come back, so the plain readers can ignore the template's result.
  [[noreturn]] bool operator()(const std::string& title, const std::string& message) const {
    FatalError(e, title, message);
  }
};

struct KeepFailure {
  ReadFailure* failure;
  // Writes to `failure` only when something went wrong; after a successful read the caller's
  // object is unchanged.
  bool operator()(std::string title, std::string message) const {
    failure->title = std::move(title);
    failure->message = std::move(message);
    return false;
  }
};

// The readers every statement goes through are folded into their callers,
// as one function each was before it had two forms.
#define VELQ_READER [[gnu::always_inline]] inline

template <typename Fail>
bool SyntaxError(const Fail& fail, std::string message) {
  return fail(Sjis(kSyntaxErrorTitle), std::move(message));
}

template <typename Fail>
VELQ_READER bool CheckVariableNumberAs(int32_t n, const Fail& fail) {
  // Guards the indexing of the variable arrays, so every number that comes from the script has to
  // pass here first. Negative numbers are refused too.
  if (n >= 0 && n < kVariableCount) return true;
  return SyntaxError(fail, FormatMessage(Sjis("変数番号%dは範囲外です（0～4095）。"), static_cast<long long>(n)));
}

// Starts on the first digit, with any sign already consumed. If there is no digit the result is 0,
// so a lone `-` reads as 0.
template <typename Fail>
VELQ_READER bool ReadDigitsAs(Engine& e, int32_t sign, int32_t* value, const Fail& fail) {
  const char* text = Text(e);
  uint32_t& pos = e.core.script.pos;
  const uint32_t start = pos;
  uint32_t digits = 0;
  while (IsDigit(text[pos])) {
    // Tested before the nineteenth digit is consumed; that digit is known to be there, so the
    // message can quote all 19.
    if (pos - start == kMaxDigits)
      return SyntaxError(fail,
                         FormatMessage(Sjis("数字が長すぎます。:%s"), std::string_view(text + start, kMaxDigits + 1)));
    // Unsigned arithmetic wraps without undefined behaviour: 4294967297 becomes 1. Negating in
    // unsigned below likewise lets -2147483648 come out exactly.
    digits = digits * 10 + static_cast<uint32_t>(text[pos] - '0');
    ++pos;
  }
  SkipBlanks(e);
  *value = static_cast<int32_t>(sign < 0 ? 0u - digits : digits);
  return true;
}

// Reads a name of letters, digits and `_`, folded to lower case. Finding none is no failure: at
// `9ab` the token is empty and the position stays on the 9, so callers must cope with an empty
// name.
template <typename Fail>
VELQ_READER bool ReadTokenAs(Engine& e, ReadBuffer& out, const Fail& fail) {
  SkipBlanks(e);
  const char* text = Text(e);
  uint32_t& pos = e.core.script.pos;
  uint32_t n = 0;
  for (;;) {
    const char c = FoldAscii(text[pos]);
    if (!(IsTokenStart(c) || (n > 0 && IsDigit(c)))) break;
    out.bytes[n++] = c;
    ++pos;
    if (n > kMaxTokenLength) {
      std::string message = FormatMessage(Sjis("長すぎるトークンです:%s"), std::string_view(out.bytes, n));
      // Emptied only after the message has been built, because the message quotes these bytes.
      out.bytes[0] = '\0';
      out.length = 0;
      return fail(Sjis("命令エラー"), std::move(message));
    }
  }
  out.bytes[n] = '\0';
  out.length = n;
  SkipBlanks(e);
  return true;
}

// A number alias at `pos`: the token and its value; a failure when no
// alias of that name exists.
template <typename Fail>
bool ReadNumberAliasAs(Engine& e, int32_t* value, const Fail& fail) {
  ReadBuffer token;
  if (!ReadTokenAs(e, token, fail)) return false;
  // The whole token is consumed before the lookup, so an unknown name leaves the position behind
  // it.
  if (!FindNumberAlias(e, token.view(), value))
    return SyntaxError(fail, Sjis("数字がくるべきところに数字がありません。"));
  return true;
}

// `%` nests (`%%3` is the variable numbered by %3); the chain is counted
// first and resolved innermost first, so a long run of `%` in a damaged
// script cannot exhaust the stack.
template <typename Fail>
VELQ_READER bool ReadNumberAs(Engine& e, int32_t* value, const Fail& fail) {
  SkipBlanks(e);
  const char* text = Text(e);
  uint32_t& pos = e.core.script.pos;
  uint32_t indirections = 0;
  // Blanks are allowed between the marks, so `% %3` reads like `%%3`.
  while (text[pos] == '%') {
    ++pos;
    ++indirections;
    SkipBlanks(e);
  }
  int32_t n = 0;
  const char c = text[pos];
  bool read;
  // The sign belongs to the innermost number: `%-1` asks for variable -1 and fails the range
  // check; it does not negate variable 1.
  if (c == '-') {
    ++pos;
    read = ReadDigitsAs(e, -1, &n, fail);
  } else if (c == '+' || IsDigit(c)) {
    if (c == '+') ++pos;
    read = ReadDigitsAs(e, 1, &n, fail);
  } else {
    read = ReadNumberAliasAs(e, &n, fail);
  }
  if (!read) return false;
  // Checked at each step, because a variable may hold a number that is no valid index. With
  // variable 3 at 7 and variable 7 at 20, `%%3` goes from 3 to 7 to 20.
  for (; indirections > 0; --indirections) {
    if (!CheckVariableNumberAs(n, fail)) return false;
    n = e.core.vars.num[n];
    SkipBlanks(e);
  }
  *value = n;
  return true;
}

template <typename Fail>
bool ReadQuotedAs(Engine& e, ReadBuffer& out, const Fail& fail) {
  const char* text = Text(e);
  uint32_t& pos = e.core.script.pos;
  // Steps over the opening quote, so the counted length covers only the text between the quotes.
  const uint32_t start = ++pos;
  // There are no escapes: the first `"` ends the string. Scanning byte by byte is sound because no
  // Shift-JIS trail byte equals `"` or LF.
  while (text[pos] != '"') {
    if (text[pos] == '\n' || text[pos] == '\0') return SyntaxError(fail, Sjis("文字列中に改行が有ります。"));
    ++pos;
    // 254 bytes are accepted; consuming a 255th before the closing quote is an error. A literal is
    // thus refused when too long, while variables and aliases are cut to fit.
    if (pos - start > kMaxStringLength)
      return SyntaxError(fail,
                         FormatMessage(Sjis("文字列が長すぎます。:%s"), std::string_view(text + start, pos - start)));
  }
  Store(out, std::string_view(text + start, pos - start));
  ++pos;
  return true;
}

template <typename Fail>
bool ReadStringAliasAs(Engine& e, ReadBuffer& out, const Fail& fail) {
  ReadBuffer token;
  std::string_view value;
  if (!ReadTokenAs(e, token, fail)) return false;
  if (!FindStringAlias(e, token.view(), &value))
    return SyntaxError(fail, Sjis("文字列が来るべきところに文字列がありません。"));
  Store(out, CutToBuffer(value));
  return true;
}

template <typename Fail>
bool ReadStringAs(Engine& e, ReadBuffer& out, const Fail& fail) {
  SkipBlanks(e);
  uint32_t& pos = e.core.script.pos;
  const char c = Text(e)[pos];
  if (c == '$') {
    ++pos;
    int32_t n = 0;
    // The number goes through the full number reader, so `$%1` is the string variable whose number
    // is held in %1. The range check must come before the array is indexed.
    if (!ReadNumberAs(e, &n, fail) || !CheckVariableNumberAs(n, fail)) return false;
    Store(out, CutToBuffer(e.core.vars.str[n]));
  } else if (!(c == '"' ? ReadQuotedAs(e, out, fail) : ReadStringAliasAs(e, out, fail))) {
    return false;
  }
  SkipBlanks(e);
  return true;
}

// Takes `*name` directly or a string whose text begins with `*`. The direct form is folded to
// lower case by the token reader; the string form is passed on as written. `*name` is a view into
// `out`, and whether such a label exists is not tested here.
template <typename Fail>
bool ReadLabelAs(Engine& e, ReadBuffer& out, std::string_view* name, const Fail& fail) {
  SkipBlanks(e);
  uint32_t& pos = e.core.script.pos;
  const char c = Text(e)[pos];
  if (c == '*') {
    ++pos;
    if (!ReadTokenAs(e, out, fail)) return false;
    *name = out.view();
    return true;
  }
  if (c == '$' || c == '"') {
    if (!ReadStringAs(e, out, fail)) return false;
    const std::string_view s = out.view();
    if (s.empty() || s[0] != '*') {
      return fail(
          Sjis("実行時エラー"),
          Sjis("ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。"));
    }
    *name = s.substr(1);
    return true;
  }
  return SyntaxError(fail, Sjis("ラベル名が来るべきところにラベル名が来ませんでした。"));
}

// Reads at the offset `at` and leaves the read position alone.
template <typename Fail>
bool ReadColorAs(Engine& e, uint32_t at, uint32_t* color, const Fail& fail) {
  // The image ends in a NUL, which is no digit: the scan stops there.
  const char* text = Text(e) + at;
  if (ParseColorDigits(std::string_view(text, strnlen(text, 6)), color)) return true;
  return SyntaxError(fail, Sjis(kColorErrorMessage));
}

template <typename Fail>
bool ReadColorAtPosAs(Engine& e, uint32_t* color, const Fail& fail) {
  if (!ReadColorAs(e, e.core.script.pos + 1, color, fail)) return false;
  // One marker byte and six digits. The marker itself is not examined, so the caller must have
  // checked that the position stands on it; blanks behind the color are left in place.
  e.core.script.pos += 7;
  return true;
}

template <typename Fail>
VELQ_READER bool ReadVariableTargetAs(Engine& e, char marker, const char* utf8_message, int32_t* n, const Fail& fail) {
  if (TargetMarker(e) != marker) return SyntaxError(fail, Sjis(utf8_message));
  // The marker is consumed first, so what remains gives the variable's number and not its content:
  // `%5` yields 5, and `%%3` yields the value held in variable 3.
  ++e.core.script.pos;
  return ReadNumberAs(e, n, fail) && CheckVariableNumberAs(*n, fail);
}

// Blanks before the comma are skipped; those behind it are left to the next reader.
template <typename Fail>
VELQ_READER bool ExpectCommaAs(Engine& e, const Fail& fail) {
  SkipBlanks(e);
  uint32_t& pos = e.core.script.pos;
  if (Text(e)[pos] != ',') return SyntaxError(fail, Sjis("コンマが必要なところにコンマが有りません。"));
  ++pos;
  return true;
}

}  // namespace

// Lets a caller use a Try form first and still end the run with the same title and message.
void ReadFailed(Engine& e, const ReadFailure& failure) {
  FatalError(e, failure.title, failure.message);
}

// The result is a view into `s`, which must outlive it.
std::string_view CutToBuffer(std::string_view s) {
  if (s.size() < ReadBuffer::kCapacity) return s;
  size_t n = 0;
  while (n < ReadBuffer::kCapacity - 1) {
    // Moves by whole characters: if one byte of room is left and the next character takes two, the
    // cut comes one byte early, so no lead byte is left without its trail byte.
    const size_t step = IsSjisLead(static_cast<unsigned char>(s[n])) ? 2 : 1;
    if (n + step > ReadBuffer::kCapacity - 1) break;
    n += step;
  }
  return s.substr(0, n);
}

char ByteAtPos(const Engine& e) {
  return e.core.script.ByteAtPos();
}

// Stops at the terminating NUL like at any other byte, so it cannot run off the image.
void SkipBlanks(Engine& e) {
  const char* text = Text(e);
  uint32_t pos = e.core.script.pos;
  while (text[pos] == ' ' || text[pos] == '\t') ++pos;
  e.core.script.pos = pos;
}

// For places where a statement may continue on the next line; SkipBlanks stops at the LF.
void SkipBlanksAndNewlines(Engine& e) {
  const char* text = Text(e);
  uint32_t pos = e.core.script.pos;
  while (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n') ++pos;
  e.core.script.pos = pos;
}

// The view is valid until `out` is reused or goes out of scope.
std::string_view ReadToken(Engine& e, ReadBuffer& out) {
  ReadTokenAs(e, out, EndRun{e});
  return out.view();
}
bool TryReadToken(Engine& e, ReadBuffer& out, ReadFailure* failure) {
  return ReadTokenAs(e, out, KeepFailure{failure});
}

int32_t ReadNumber(Engine& e) {
  int32_t value = 0;
  ReadNumberAs(e, &value, EndRun{e});
  return value;
}
bool TryReadNumber(Engine& e, int32_t* value, ReadFailure* failure) {
  return ReadNumberAs(e, value, KeepFailure{failure});
}

std::string_view ReadString(Engine& e, ReadBuffer& out) {
  ReadStringAs(e, out, EndRun{e});
  return out.view();
}
bool TryReadString(Engine& e, ReadBuffer& out, ReadFailure* failure) {
  return ReadStringAs(e, out, KeepFailure{failure});
}

std::string_view ReadLabel(Engine& e, ReadBuffer& out) {
  std::string_view name;
  ReadLabelAs(e, out, &name, EndRun{e});
  return name;
}
bool TryReadLabel(Engine& e, ReadBuffer& out, std::string_view* name, ReadFailure* failure) {
  return ReadLabelAs(e, out, name, KeepFailure{failure});
}

// Uses the first six digits, highest first and in either case, and ignores what follows: `ff8000`
// gives 0xFF8000. With fewer than six, or with another character among them, it returns false and
// leaves `*value` unset.
bool ParseColorDigits(std::string_view digits, uint32_t* value) {
  uint32_t v = 0;
  for (size_t i = 0; i < 6; ++i) {
    if (i >= digits.size()) return false;
    const char c = FoldAscii(digits[i]);
    if (IsDigit(c))
      v = v * 16 + static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      v = v * 16 + static_cast<uint32_t>(c - 'a' + 10);
    else
      return false;
  }
  *value = v;
  return true;
}

void ColorError(Engine& e) {
  FatalError(e, Sjis(kSyntaxErrorTitle), Sjis(kColorErrorMessage));
}

// For digits that do not stand at the read position, such as those inside a string already read.
uint32_t ReadColorDigits(Engine& e, std::string_view digits) {
  uint32_t value = 0;
  if (!ParseColorDigits(digits, &value)) ColorError(e);
  return value;
}

uint32_t ReadColor(Engine& e, uint32_t at) {
  uint32_t color = 0;
  ReadColorAs(e, at, &color, EndRun{e});
  return color;
}

uint32_t ReadColorAtPos(Engine& e) {
  uint32_t color = 0;
  ReadColorAtPosAs(e, &color, EndRun{e});
  return color;
}
bool TryReadColorAtPos(Engine& e, uint32_t* color, ReadFailure* failure) {
  return ReadColorAtPosAs(e, color, KeepFailure{failure});
}

// Returns a copy, since a view would point into the local buffer that dies here.
std::string ReadStringValue(Engine& e) {
  ReadBuffer buffer;
  return std::string(ReadString(e, buffer));
}

// Only peeks: blanks are skipped but the marker stays unread, so a caller can choose by it and
// then call the matching reader.
char TargetMarker(Engine& e) {
  SkipBlanks(e);
  return e.core.script.ByteAtPos();
}

// The message is given in UTF-8 and converted only if it is needed.
int32_t ReadVariableTarget(Engine& e, char marker, const char* utf8_message) {
  int32_t n = 0;
  ReadVariableTargetAs(e, marker, utf8_message, &n, EndRun{e});
  return n;
}
bool TryReadVariableTarget(Engine& e, char marker, const char* utf8_message, int32_t* n, ReadFailure* failure) {
  return ReadVariableTargetAs(e, marker, utf8_message, n, KeepFailure{failure});
}

// Without a comma the position still moves past the blanks, which is harmless to readers that skip
// blanks themselves.
bool TakeOptionalComma(Engine& e) {
  SkipBlanks(e);
  if (e.core.script.ByteAtPos() != ',') return false;
  ++e.core.script.pos;
  return true;
}

void ExpectComma(Engine& e) {
  ExpectCommaAs(e, EndRun{e});
}
bool TryExpectComma(Engine& e, ReadFailure* failure) {
  return ExpectCommaAs(e, KeepFailure{failure});
}

// Hands the number back so that the check can stand inside an index expression.
int32_t CheckVariableNumber(Engine& e, int32_t n) {
  CheckVariableNumberAs(n, EndRun{e});
  return n;
}
// Needs no engine, because a failure is only recorded.
bool TryCheckVariableNumber(int32_t n, ReadFailure* failure) {
  return CheckVariableNumberAs(n, KeepFailure{failure});
}

}  // namespace velq
