#include "core/readers.h"

#include <cstring>

#include "core/engine.h"
#include "core/fatal.h"
#include "core/variables.h"
#include "platform/encoding.h"

namespace velq {
namespace {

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

void Store(ReadBuffer& out, std::string_view bytes) {
  std::memcpy(out.bytes, bytes.data(), bytes.size());
  out.length = static_cast<uint32_t>(bytes.size());
  out.bytes[out.length] = '\0';
}

// Fills in the failure; false, so that a Try form can return it.
bool Fail(ReadFailure* failure, std::string title, std::string message) {
  failure->title = std::move(title);
  failure->message = std::move(message);
  return false;
}

bool SyntaxFailure(ReadFailure* failure, std::string message) {
  return Fail(failure, Sjis(kSyntaxErrorTitle), std::move(message));
}

bool TryReadDigits(Engine& e, int32_t sign, int32_t* value, ReadFailure* failure) {
  const char* text = Text(e);
  uint32_t& pos = e.core.script.pos;
  const uint32_t start = pos;
  uint32_t digits = 0;
  while (IsDigit(text[pos])) {
    if (pos - start == kMaxDigits)
      return SyntaxFailure(
          failure, FormatMessage(Sjis("数字が長すぎます。:%s"), std::string_view(text + start, kMaxDigits + 1)));
    digits = digits * 10 + static_cast<uint32_t>(text[pos] - '0');
    ++pos;
  }
  SkipBlanks(e);
  *value = static_cast<int32_t>(sign < 0 ? 0u - digits : digits);
  return true;
}

}  // namespace

void ReadFailed(Engine& e, const ReadFailure& failure) {
  FatalError(e, failure.title, failure.message);
}

std::string_view CutToBuffer(std::string_view s) {
  if (s.size() < ReadBuffer::kCapacity) return s;
  size_t n = 0;
  while (n < ReadBuffer::kCapacity - 1) {
    const size_t step = IsSjisLead(static_cast<unsigned char>(s[n])) ? 2 : 1;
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

bool TryReadToken(Engine& e, ReadBuffer& out, ReadFailure* failure) {
  SkipBlanks(e);
  const char* text = Text(e);
  uint32_t& pos = e.core.script.pos;
  uint32_t n = 0;
  for (;;) {
    const char c = Fold(text[pos]);
    if (!(IsTokenStart(c) || (n > 0 && IsDigit(c)))) break;
    out.bytes[n++] = c;
    ++pos;
    if (n > kMaxTokenLength) {
      Fail(failure, Sjis("命令エラー"), FormatMessage(Sjis("長すぎるトークンです:%s"), std::string_view(out.bytes, n)));
      out.bytes[0] = '\0';
      out.length = 0;
      return false;
    }
  }
  out.bytes[n] = '\0';
  out.length = n;
  SkipBlanks(e);
  return true;
}

std::string_view ReadToken(Engine& e, ReadBuffer& out) {
  ReadFailure failure;
  if (!TryReadToken(e, out, &failure)) ReadFailed(e, failure);
  return out.view();
}

namespace {

// A number alias at `pos`: the token and its value; a failure when no
// alias of that name exists.
bool TryReadNumberAlias(Engine& e, int32_t* value, ReadFailure* failure) {
  ReadBuffer token;
  if (!TryReadToken(e, token, failure)) return false;
  if (!FindNumberAlias(e, token.view(), value))
    return SyntaxFailure(failure, Sjis("数字がくるべきところに数字がありません。"));
  return true;
}

}  // namespace

// `%` nests (`%%3` is the variable numbered by %3); the chain is counted
// first and resolved innermost first, so a long run of `%` in a damaged
// script cannot exhaust the stack.
bool TryReadNumber(Engine& e, int32_t* value, ReadFailure* failure) {
  SkipBlanks(e);
  const char* text = Text(e);
  uint32_t& pos = e.core.script.pos;
  uint32_t indirections = 0;
  while (text[pos] == '%') {
    ++pos;
    ++indirections;
    SkipBlanks(e);
  }
  int32_t n = 0;
  const char c = text[pos];
  bool read;
  if (c == '-') {
    ++pos;
    read = TryReadDigits(e, -1, &n, failure);
  } else if (c == '+' || IsDigit(c)) {
    if (c == '+') ++pos;
    read = TryReadDigits(e, 1, &n, failure);
  } else {
    read = TryReadNumberAlias(e, &n, failure);
  }
  if (!read) return false;
  for (; indirections > 0; --indirections) {
    if (!TryCheckVariableNumber(n, failure)) return false;
    n = e.core.vars.num[n];
    SkipBlanks(e);
  }
  *value = n;
  return true;
}

int32_t ReadNumber(Engine& e) {
  int32_t value = 0;
  ReadFailure failure;
  if (!TryReadNumber(e, &value, &failure)) ReadFailed(e, failure);
  return value;
}

namespace {

bool TryReadQuoted(Engine& e, ReadBuffer& out, ReadFailure* failure) {
  const char* text = Text(e);
  uint32_t& pos = e.core.script.pos;
  const uint32_t start = ++pos;
  while (text[pos] != '"') {
    if (text[pos] == '\n' || text[pos] == '\0') return SyntaxFailure(failure, Sjis("文字列中に改行が有ります。"));
    ++pos;
    if (pos - start > kMaxStringLength)
      return SyntaxFailure(failure,
                           FormatMessage(Sjis("文字列が長すぎます。:%s"), std::string_view(text + start, pos - start)));
  }
  Store(out, std::string_view(text + start, pos - start));
  ++pos;
  return true;
}

bool TryReadStringAlias(Engine& e, ReadBuffer& out, ReadFailure* failure) {
  ReadBuffer token;
  std::string_view value;
  if (!TryReadToken(e, token, failure)) return false;
  if (!FindStringAlias(e, token.view(), &value))
    return SyntaxFailure(failure, Sjis("文字列が来るべきところに文字列がありません。"));
  Store(out, CutToBuffer(value));
  return true;
}

}  // namespace

bool TryReadString(Engine& e, ReadBuffer& out, ReadFailure* failure) {
  SkipBlanks(e);
  uint32_t& pos = e.core.script.pos;
  const char c = Text(e)[pos];
  if (c == '$') {
    ++pos;
    int32_t n = 0;
    if (!TryReadNumber(e, &n, failure) || !TryCheckVariableNumber(n, failure)) return false;
    Store(out, CutToBuffer(e.core.vars.str[n]));
  } else if (!(c == '"' ? TryReadQuoted(e, out, failure) : TryReadStringAlias(e, out, failure))) {
    return false;
  }
  SkipBlanks(e);
  return true;
}

std::string_view ReadString(Engine& e, ReadBuffer& out) {
  ReadFailure failure;
  if (!TryReadString(e, out, &failure)) ReadFailed(e, failure);
  return out.view();
}

bool TryReadLabel(Engine& e, ReadBuffer& out, std::string_view* name, ReadFailure* failure) {
  SkipBlanks(e);
  uint32_t& pos = e.core.script.pos;
  const char c = Text(e)[pos];
  if (c == '*') {
    ++pos;
    if (!TryReadToken(e, out, failure)) return false;
    *name = out.view();
    return true;
  }
  if (c == '$' || c == '"') {
    if (!TryReadString(e, out, failure)) return false;
    const std::string_view s = out.view();
    if (s.empty() || s[0] != '*') {
      return Fail(
          failure, Sjis("実行時エラー"),
          Sjis("ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。"));
    }
    *name = s.substr(1);
    return true;
  }
  return SyntaxFailure(failure, Sjis("ラベル名が来るべきところにラベル名が来ませんでした。"));
}

std::string_view ReadLabel(Engine& e, ReadBuffer& out) {
  std::string_view name;
  ReadFailure failure;
  if (!TryReadLabel(e, out, &name, &failure)) ReadFailed(e, failure);
  return name;
}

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

namespace {

bool TryReadColor(Engine& e, uint32_t at, uint32_t* color, ReadFailure* failure) {
  // The image ends in a NUL, which is no digit: the scan stops there.
  const char* text = Text(e) + at;
  if (ParseColorDigits(std::string_view(text, strnlen(text, 6)), color)) return true;
  return SyntaxFailure(failure, Sjis(kColorErrorMessage));
}

}  // namespace

uint32_t ReadColor(Engine& e, uint32_t at) {
  uint32_t color = 0;
  ReadFailure failure;
  if (!TryReadColor(e, at, &color, &failure)) ReadFailed(e, failure);
  return color;
}

bool TryReadColorAtPos(Engine& e, uint32_t* color, ReadFailure* failure) {
  if (!TryReadColor(e, e.core.script.pos + 1, color, failure)) return false;
  e.core.script.pos += 7;
  return true;
}

uint32_t ReadColorAtPos(Engine& e) {
  uint32_t color = 0;
  ReadFailure failure;
  if (!TryReadColorAtPos(e, &color, &failure)) ReadFailed(e, failure);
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

bool TryReadVariableTarget(Engine& e, char marker, const char* utf8_message, int32_t* n, ReadFailure* failure) {
  if (TargetMarker(e) != marker) return SyntaxFailure(failure, Sjis(utf8_message));
  ++e.core.script.pos;
  return TryReadNumber(e, n, failure) && TryCheckVariableNumber(*n, failure);
}

int32_t ReadVariableTarget(Engine& e, char marker, const char* utf8_message) {
  int32_t n = 0;
  ReadFailure failure;
  if (!TryReadVariableTarget(e, marker, utf8_message, &n, &failure)) ReadFailed(e, failure);
  return n;
}

bool TakeOptionalComma(Engine& e) {
  SkipBlanks(e);
  if (e.core.script.ByteAtPos() != ',') return false;
  ++e.core.script.pos;
  return true;
}

bool TryExpectComma(Engine& e, ReadFailure* failure) {
  SkipBlanks(e);
  uint32_t& pos = e.core.script.pos;
  if (Text(e)[pos] != ',') return SyntaxFailure(failure, Sjis("コンマが必要なところにコンマが有りません。"));
  ++pos;
  return true;
}

void ExpectComma(Engine& e) {
  ReadFailure failure;
  if (!TryExpectComma(e, &failure)) ReadFailed(e, failure);
}

bool TryCheckVariableNumber(int32_t n, ReadFailure* failure) {
  if (n >= 0 && n < kVariableCount) return true;
  return SyntaxFailure(failure, FormatMessage(Sjis("変数番号%dは範囲外です（0～4095）。"), static_cast<long long>(n)));
}

int32_t CheckVariableNumber(Engine& e, int32_t n) {
  ReadFailure failure;
  if (!TryCheckVariableNumber(n, &failure)) ReadFailed(e, failure);
  return n;
}

}  // namespace velq
