/*
 * Parses script parameters at the shared read position `pos`, which every reader advances through
 * the same field in the engine. ReadToken, ReadNumber and ReadString do the main work; labels,
 * targets and aliases are built on them and on one another. A `$n` string calls ReadNumber for its
 * index, and a bare word in either place is read as a token and looked up as an alias. Text
 * results land in the caller's ReadBuffer and come back as views of it, so they last only until
 * that buffer is refilled or goes away.
 */
#include "core/readers.h"

#include <cstring>

#include "core/engine.h"
#include "core/fatal.h"
#include "core/variables.h"
#include "platform/encoding.h"

namespace velq {
namespace {

// ReadToken stores the 255th character before it fails, and that still fits the 256-byte buffer.
constexpr uint32_t kMaxTokenLength = 254;
constexpr uint32_t kMaxDigits = 18;
constexpr uint32_t kMaxStringLength = 254;

inline char Fold(char c) {
  return FoldAscii(c);
}
inline bool IsTokenStart(char c) {
  return (c >= 'a' && c <= 'z') || c == '_';
}

const char* Text(Engine& e) {
  return e.core.script.text.data();
}

// Copies without a size check: `bytes` must be at most 255 long so that the NUL fits. Callers
// ensure this with CutToBuffer or the literal limit.
void Store(ReadBuffer& out, std::string_view bytes) {
  std::memcpy(out.bytes, bytes.data(), bytes.size());
  out.length = static_cast<uint32_t>(bytes.size());
  out.bytes[out.length] = '\0';
}

// Expects `pos` behind any sign. The 19th digit is fatal, and the message quotes all 19.
int32_t ReadDigits(Engine& e, int32_t sign) {
  const char* text = Text(e);
  uint32_t& pos = e.core.script.pos;
  const uint32_t start = pos;
  uint32_t value = 0;
  while (IsDigit(text[pos])) {
    if (pos - start == kMaxDigits) {
      FatalError(e, Sjis(kSyntaxErrorTitle),
                 FormatMessage(Sjis("数字が長すぎます。:%s"), std::string_view(text + start, kMaxDigits + 1)));
    }
    // Unsigned arithmetic makes overflow wrap instead of being undefined: 4294967295 comes back as
    // -1, and 2147483648 with a minus sign as -2147483648.
    value = value * 10 + static_cast<uint32_t>(text[pos] - '0');
    ++pos;
  }
  SkipBlanks(e);
  return static_cast<int32_t>(sign < 0 ? 0u - value : value);
}

}  // namespace

std::string_view CutToBuffer(std::string_view s) {
  if (s.size() < ReadBuffer::kCapacity) return s;
  size_t n = 0;
  while (n < ReadBuffer::kCapacity - 1) {
    const size_t step = IsSjisLead(static_cast<unsigned char>(s[n])) ? 2 : 1;
    // With 254 single bytes and then a lead byte, the step of 2 would reach 256, so the cut falls
    // at 254 and the pair is dropped whole.
    if (n + step > ReadBuffer::kCapacity - 1) break;
    n += step;
  }
  return s.substr(0, n);
}

char ByteAtPos(const Engine& e) {
  return e.core.script.ByteAtPos();
}

void SkipBlanks(Engine& e) {
  const char* text = Text(e);
  uint32_t pos = e.core.script.pos;
  while (text[pos] == ' ' || text[pos] == '\t') ++pos;
  e.core.script.pos = pos;
}

void SkipBlanksAndNewlines(Engine& e) {
  const char* text = Text(e);
  uint32_t pos = e.core.script.pos;
  while (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n') ++pos;
  e.core.script.pos = pos;
}

std::string_view ReadToken(Engine& e, ReadBuffer& out) {
  SkipBlanks(e);
  const char* text = Text(e);
  uint32_t& pos = e.core.script.pos;
  uint32_t n = 0;
  for (;;) {
    const char c = Fold(text[pos]);
    // A digit is accepted only after the first character, so `a1` is a token while `1a` yields an
    // empty one and leaves `pos` on the `1`.
    if (!(IsTokenStart(c) || (n > 0 && IsDigit(c)))) break;
    out.bytes[n++] = c;
    ++pos;
    if (n > kMaxTokenLength) {
      FatalError(e, Sjis("命令エラー"), FormatMessage(Sjis("長すぎるトークンです:%s"), std::string_view(out.bytes, n)));
    }
  }
  out.bytes[n] = '\0';
  out.length = n;
  SkipBlanks(e);
  return out.view();
}

namespace {

// A number alias at `pos`: the token and its value, fatal when no alias
// of that name exists.
int32_t ReadNumberAlias(Engine& e) {
  ReadBuffer token;
  int32_t value = 0;
  if (!FindNumberAlias(e, ReadToken(e, token), &value))
    FatalError(e, Sjis(kSyntaxErrorTitle), Sjis("数字がくるべきところに数字がありません。"));
  return value;
}

}  // namespace

// `%` nests (`%%3` is the variable numbered by %3); the chain is counted
// first and resolved innermost first, so a long run of `%` in a damaged
// script cannot exhaust the stack.
int32_t ReadNumber(Engine& e) {
  SkipBlanks(e);
  const char* text = Text(e);
  uint32_t& pos = e.core.script.pos;
  uint32_t indirections = 0;
  while (text[pos] == '%') {
    ++pos;
    ++indirections;
    SkipBlanks(e);
  }
  int32_t value;
  const char c = text[pos];
  if (c == '-') {
    ++pos;
    value = ReadDigits(e, -1);
  } else if (c == '+' || IsDigit(c)) {
    if (c == '+') ++pos;
    value = ReadDigits(e, 1);
  } else {
    value = ReadNumberAlias(e);
  }
  // Each pass replaces the number by the value of the variable it names, checking the range before
  // indexing. For `%%3` with %3 holding 7, the first pass gives 7 and the second the value of %7.
  for (; indirections > 0; --indirections) {
    value = e.core.vars.num[CheckVariableNumber(e, value)];
    SkipBlanks(e);
  }
  return value;
}

std::string_view ReadString(Engine& e, ReadBuffer& out) {
  SkipBlanks(e);
  const char* text = Text(e);
  uint32_t& pos = e.core.script.pos;
  const char c = text[pos];
  if (c == '$') {
    ++pos;
    // ReadNumber takes whatever follows the `$`, so `$%3` is the string variable whose number is
    // in %3.
    const int32_t n = CheckVariableNumber(e, ReadNumber(e));
    Store(out, CutToBuffer(e.core.vars.str[n]));
  } else if (c == '"') {
    const uint32_t start = ++pos;
    // Looking byte by byte for the quote is sound in Shift-JIS, because the second byte of a
    // two-byte character is never below 0x40 and the quote is 0x22.
    while (text[pos] != '"') {
      if (text[pos] == '\n' || text[pos] == '\0')
        FatalError(e, Sjis(kSyntaxErrorTitle), Sjis("文字列中に改行が有ります。"));
      ++pos;
      // Tested after each step, so 254 bytes pass and the 255th is fatal even if the closing quote
      // comes next.
      if (pos - start > kMaxStringLength) {
        FatalError(e, Sjis(kSyntaxErrorTitle),
                   FormatMessage(Sjis("文字列が長すぎます。:%s"), std::string_view(text + start, pos - start)));
      }
    }
    Store(out, std::string_view(text + start, pos - start));
    ++pos;
  } else {
    ReadBuffer token;
    std::string_view value;
    if (!FindStringAlias(e, ReadToken(e, token), &value))
      FatalError(e, Sjis(kSyntaxErrorTitle), Sjis("文字列が来るべきところに文字列がありません。"));
    // The alias text is copied into `out`, so the result does not depend on the alias table or on
    // the local token buffer.
    Store(out, CutToBuffer(value));
  }
  SkipBlanks(e);
  return out.view();
}

std::string_view ReadLabel(Engine& e, ReadBuffer& out) {
  SkipBlanks(e);
  uint32_t& pos = e.core.script.pos;
  const char c = Text(e)[pos];
  if (c == '*') {
    ++pos;
    return ReadToken(e, out);
  }
  if (c == '$' || c == '"') {
    std::string_view s = ReadString(e, out);
    if (s.empty() || s[0] != '*') {
      FatalError(e, Sjis("実行時エラー"),
                 Sjis("ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。"));
    }
    // The view still points into `out`, one byte in. Case is kept here, unlike the `*name` form,
    // which ReadToken folds.
    return s.substr(1);
  }
  FatalError(e, Sjis(kSyntaxErrorTitle), Sjis("ラベル名が来るべきところにラベル名が来ませんでした。"));
}

// Looks at the first six characters only and ignores what follows them. "ff0080" gives 0xFF0080.
// `*value` is written only on success.
bool ParseColorDigits(std::string_view digits, uint32_t* value) {
  uint32_t v = 0;
  for (size_t i = 0; i < 6; ++i) {
    if (i >= digits.size()) return false;
    const char c = Fold(digits[i]);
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

uint32_t ReadColorDigits(Engine& e, std::string_view digits) {
  uint32_t value = 0;
  if (!ParseColorDigits(digits, &value)) ColorError(e);
  return value;
}

uint32_t ReadColor(Engine& e, uint32_t at) {
  // The image ends in a NUL, which is no digit: the scan stops there.
  const char* text = Text(e) + at;
  return ReadColorDigits(e, std::string_view(text, strnlen(text, 6)));
}

uint32_t ReadColorAtPos(Engine& e) {
  // The `#` at `pos` is taken on trust from the caller; the digits start one byte later. Blanks
  // behind the colour are not skipped.
  const uint32_t color = ReadColor(e, e.core.script.pos + 1);
  e.core.script.pos += 7;
  return color;
}

std::string ReadStringValue(Engine& e) {
  ReadBuffer buffer;
  return std::string(ReadString(e, buffer));
}

char TargetMarker(Engine& e) {
  SkipBlanks(e);
  return e.core.script.ByteAtPos();
}

int32_t ReadVariableTarget(Engine& e, char marker, const char* utf8_message) {
  if (TargetMarker(e) != marker) FatalError(e, Sjis(kSyntaxErrorTitle), Sjis(utf8_message));
  ++e.core.script.pos;
  // With the marker consumed, ReadNumber returns the variable's number and not its content: `%5`
  // targets variable 5, while `%%5` targets the one whose number is in %5.
  return CheckVariableNumber(e, ReadNumber(e));
}

// Blanks are consumed even when the answer is false. Those after the comma are left for the next
// reader, which skips them itself.
bool TakeOptionalComma(Engine& e) {
  SkipBlanks(e);
  if (e.core.script.ByteAtPos() != ',') return false;
  ++e.core.script.pos;
  return true;
}

void ExpectComma(Engine& e) {
  SkipBlanks(e);
  uint32_t& pos = e.core.script.pos;
  const char c = Text(e)[pos];
  if (c != ',') FatalError(e, Sjis(kSyntaxErrorTitle), Sjis("コンマが必要なところにコンマが有りません。"));
  ++pos;
}

// Returns `n` unchanged so that the call can stand directly inside an index. Negative numbers,
// including those produced by wrapping, are caught too.
int32_t CheckVariableNumber(Engine& e, int32_t n) {
  if (n < 0 || n >= kVariableCount)
    FatalError(e, Sjis(kSyntaxErrorTitle),
               FormatMessage(Sjis("変数番号%dは範囲外です（0～4095）。"), static_cast<long long>(n)));
  return n;
}

}  // namespace velq
