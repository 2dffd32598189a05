// Assignment, arithmetic, string and alias commands.
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "core/variables.h"
#include "platform/encoding.h"
#include "platform/settings.h"

namespace velq {
namespace {

// `%n` of a command that takes only a numeric target.
int32_t ReadNumberTarget(Engine& e, const char* utf8_message) {
  return ReadVariableTarget(e, '%', utf8_message);
}

// `$n` of a command that takes only a string target.
int32_t ReadStringTarget(Engine& e, const char* utf8_message) {
  return ReadVariableTarget(e, '$', utf8_message);
}

// `%n` or `$n`: the marker read is left in `kind`.
int32_t ReadEitherTarget(Engine& e, const char* utf8_message, char* kind) {
  *kind = TargetMarker(e);
  // Anything other than `$` is asked for as `%`, so a byte that is neither marker ends the run
  // here with `utf8_message`. A caller that gets a number back can rely on `kind` being exactly
  // `%` or `$`.
  return ReadVariableTarget(e, *kind == '$' ? '$' : '%', utf8_message);
}

// Keeps the low 32 bits of a result worked out in 64: 2147483647 + 1 comes back as -2147483648.
// The sum or product has to be widened before the call, since overflowing a signed 32-bit int is
// undefined.
int32_t Wrap(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// `op %n, number` with wrapping 32-bit arithmetic and the clamp.
template <typename Op>
void NumberOperation(Engine& e, const char* utf8_message, Op op) {
  const int32_t n = ReadNumberTarget(e, utf8_message);
  ExpectComma(e);
  const int32_t value = ReadNumber(e);
  // The target's old value is fetched only after both parameters are read. An `op` that ends the
  // run does so before the variable is written.
  SetNumberVariable(e, n, op(e, e.core.vars.num[n], value));
}

}  // namespace

void cmd_mov(Engine& e) {
  char kind = 0;
  const int32_t n = ReadEitherTarget(e, "movの第一引数は数字／文字変数です。", &kind);
  ExpectComma(e);
  if (kind == '%') {
    SetNumberVariable(e, n, ReadNumber(e));
  } else {
    ReadBuffer value;
    // `value` has to outlive the view ReadString returns, so it is declared outside the call.
    SetStringVariable(e, n, ReadString(e, value));
  }
}

void cmd_add(Engine& e) {
  char kind = 0;
  const int32_t n = ReadEitherTarget(e, "addの第一引数は数字／文字変数です。", &kind);
  ExpectComma(e);
  if (kind == '%') {
    const int32_t value = ReadNumber(e);
    SetNumberVariable(e, n, Wrap(int64_t{e.core.vars.num[n]} + value));
  } else {
    // The value is read (copied) before the variable changes: `add $1, $1`.
    ReadBuffer value;
    AppendStringVariable(e, n, ReadString(e, value));
  }
}

void cmd_sub(Engine& e) {
  NumberOperation(e, "subの第一引数は数字変数です。",
                  [](Engine&, int32_t a, int32_t b) { return Wrap(int64_t{a} - b); });
}

// Two 32-bit factors always fit in 64 bits, so only Wrap loses anything: 65536 * 65536 is
// 4294967296 and stores 0.
void cmd_mul(Engine& e) {
  NumberOperation(e, "mulの第一引数は数字変数です。",
                  [](Engine&, int32_t a, int32_t b) { return Wrap(int64_t{a} * b); });
}

// -2147483648 / -1 wraps to -2147483648, as every other overflow does.
void cmd_div(Engine& e) {
  NumberOperation(e, "divの第一引数は数字変数です。", [](Engine& e, int32_t a, int32_t b) {
    if (b == 0) FatalError(e, Sjis(kDivisionErrorTitle), Sjis("０で除算しました。"));
    // The quotient is cut toward zero: -7 / 2 gives -3.
    return b == -1 ? Wrap(-int64_t{a}) : a / b;
  });
}

// The remainder of anything by -1 is 0 (the hardware traps on -2147483648).
void cmd_mod(Engine& e) {
  NumberOperation(e, "modの第一引数は数字変数です。", [](Engine& e, int32_t a, int32_t b) {
    if (b == 0) FatalError(e, Sjis(kDivisionErrorTitle), Sjis("０で剰余演算しました。"));
    // The remainder takes the sign of the dividend: -7 by 3 gives -1.
    return b == -1 ? 0 : a % b;
  });
}

void cmd_inc(Engine& e) {
  const int32_t n = ReadNumberTarget(e, "incの引数は数字変数です。");
  SetNumberVariable(e, n, Wrap(int64_t{e.core.vars.num[n]} + 1));
}

void cmd_dec(Engine& e) {
  const int32_t n = ReadNumberTarget(e, "decの引数は数字変数です。");
  SetNumberVariable(e, n, Wrap(int64_t{e.core.vars.num[n]} - 1));
}

void cmd_rnd(Engine& e) {
  // The target's old value is passed in but ignored. The result is smaller in magnitude than
  // `max`: a draw of 20 with `max` 6 gives 2.
  NumberOperation(e, "rndの第一引数は数字変数です。", [](Engine& e, int32_t, int32_t max) {
    if (max == 0) FatalError(e, Sjis(kDivisionErrorTitle), Sjis("rndの範囲が０です。"));
    return NextRandom(e) % max;
  });
}

void cmd_rnd2(Engine& e) {
  const int32_t n = ReadNumberTarget(e, "rnd2の第一引数は数字変数です。");
  ExpectComma(e);
  const int32_t min = ReadNumber(e);
  ExpectComma(e);
  const int32_t max = ReadNumber(e);
  // Both ends are included: 3 and 5 give a range of 3, and a draw of 7 then yields 7 % 3 + 3 = 4.
  // The range is 0 when `max` is `min` - 1, and also for the full 32-bit span, whose 2^32 values
  // wrap to 0.
  const int32_t range = Wrap(int64_t{max} - min + 1);
  if (range == 0) FatalError(e, Sjis(kDivisionErrorTitle), Sjis("rnd2の範囲が空です。"));
  SetNumberVariable(e, n, Wrap(int64_t{NextRandom(e) % range} + min));
}

void cmd_len(Engine& e) {
  const int32_t n = ReadNumberTarget(e, "lenの第一引数は数字変数です。");
  ExpectComma(e);
  ReadBuffer value;
  // The length is in bytes, so a two-byte character counts as 2, and ReadString's cut keeps it to
  // 255 at most. It is stored directly, without the clamp of SetNumberVariable.
  e.core.vars.num[n] = static_cast<int32_t>(ReadString(e, value).size());
}

void cmd_cmp(Engine& e) {
  const int32_t n = ReadNumberTarget(e, "cmpの第一引数は数字変数です。");
  ExpectComma(e);
  // Each operand needs its own buffer, because `left` is still in use while the second string is
  // read.
  ReadBuffer a, b;
  const std::string_view left = ReadString(e, a);
  ExpectComma(e);
  // string_view compares as unsigned bytes; a proper prefix is less.
  const int order = left.compare(ReadString(e, b));
  // Only the sign of compare's result is specified, so it is reduced to -1, 0 or 1 for the script.
  e.core.vars.num[n] = order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void cmd_getreg(Engine& e) {
  const int32_t n = ReadStringTarget(e, "getregの第一引数は文字変数です。");
  ExpectComma(e);
  ReadBuffer key, value;
  ReadString(e, key);
  ExpectComma(e);
  ReadString(e, value);
  SetStringVariable(e, n, ReadRegistryString(key.view(), value.view()));
}

void cmd_getini(Engine& e) {
  const int32_t n = ReadStringTarget(e, "getiniの第一引数は文字変数です。");
  ExpectComma(e);
  ReadBuffer file, section, key;
  ReadString(e, file);
  ExpectComma(e);
  ReadString(e, section);
  ExpectComma(e);
  ReadString(e, key);
  std::string text = ReadIniString(file.view(), section.view(), key.view());
  // A longer INI value keeps its first 255 bytes, the most a ReadBuffer holds.
  if (text.size() > 255) text.resize(255);
  SetStringVariable(e, n, text);
}

void cmd_intlimit(Engine& e) {
  // The variable is given as a plain number: `5` means variable 5, while `%5` means the variable
  // whose number is held in variable 5. The check keeps the indexing below within 0..4095.
  const int32_t n = CheckVariableNumber(e, ReadNumber(e));
  ExpectComma(e);
  const int32_t lower = ReadNumber(e);
  ExpectComma(e);
  const int32_t upper = ReadNumber(e);
  Variables& v = e.core.vars;
  v.lower[n] = lower;
  v.upper[n] = upper;
  // The list is rebuilt whole, so it stays in ascending order without duplicates however often a
  // limit is changed. An upper limit of -1 means unbounded: setting it drops the variable from the
  // list.
  v.bounded.clear();
  for (int i = 0; i < kVariableCount; ++i)
    if (v.upper[i] != -1) v.bounded.push_back(static_cast<uint16_t>(i));
}

namespace {

bool Fail(ReadFailure* failure, std::string message) {
  failure->title = Sjis(kErrorTitle);
  failure->message = std::move(message);
  return false;
}

}  // namespace

// The entry is added last, so a failure at any step leaves the table as it was. A full table is
// reported before anything is read, with `pos` unmoved.
bool TryDeclareNumberAlias(Engine& e, ReadFailure* failure) {
  std::vector<NumAliasEntry>& aliases = e.core.vars.num_aliases;
  if (aliases.size() >= kMaxAliases) return Fail(failure, Sjis("数字エイリアスが多すぎます。"));
  ReadBuffer name;
  if (!TryReadToken(e, name, failure)) return false;
  // TryReadToken has already folded the name to lower case, so this exact comparison also catches
  // `Foo` after `foo`.
  for (const NumAliasEntry& alias : aliases)
    if (alias.name == name.view())
      return Fail(failure, FormatMessage(Sjis("数字エイリアス%sが二重定義されています。"), name.view()));
  int32_t value = 0;
  if (!TryExpectComma(e, failure) || !TryReadNumber(e, &value, failure)) return false;
  aliases.push_back(NumAliasEntry{std::string(name.view()), value});
  return true;
}

bool TryDeclareStringAlias(Engine& e, ReadFailure* failure) {
  std::vector<StrAliasEntry>& aliases = e.core.vars.str_aliases;
  if (aliases.size() >= kMaxAliases) return Fail(failure, Sjis("文字列エイリアスが多すぎます。"));
  ReadBuffer name, value;
  if (!TryReadToken(e, name, failure)) return false;
  // Only string aliases are searched, so a number alias of the same name is no duplicate here.
  for (const StrAliasEntry& alias : aliases)
    if (alias.name == name.view())
      return Fail(failure, FormatMessage(Sjis("文字列エイリアス%sが二重定義されています。"), name.view()));
  if (!TryExpectComma(e, failure) || !TryReadString(e, value, failure)) return false;
  // Both texts are copied because the buffers they were read into end with this call.
  aliases.push_back(StrAliasEntry{std::string(name.view()), std::string(value.view())});
  return true;
}

void cmd_numalias(Engine& e) {
  ReadFailure failure;
  if (!TryDeclareNumberAlias(e, &failure)) ReadFailed(e, failure);
}

void cmd_stralias(Engine& e) {
  ReadFailure failure;
  if (!TryDeclareStringAlias(e, &failure)) ReadFailed(e, failure);
}

}  // namespace velq
