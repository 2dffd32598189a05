// Jumps, conditions, the end of the program and the define-block switches.
#include <cstdint>
#include <cstring>

#include "core/commands.h"
#include "core/conditions.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "core/script_image.h"
#include "persist/persist.h"
#include "platform/encoding.h"

namespace velq {
namespace {

[[noreturn]] void SkipOutOfRange(Engine& e) {
  FatalError(e, Sjis(kSyntaxErrorTitle), Sjis("SKIPがスクリプトの範囲を飛び出しました。"));
}

bool BadCondition(ReadFailure* failure) {
  failure->title = Sjis(kErrorTitle);
  failure->message = Sjis("if条件式が間違っています。");
  return false;
}

enum class Compare { kEqual, kNotEqual, kGreater, kGreaterEqual, kLess, kLessEqual };

// Needs the read position right on the operator, which holds because the number reader has already
// eaten the blanks behind the left operand. `=` and `==` mean the same, as do `!=` and `<>`. The
// position moves only on success; a failure leaves it on the offending byte.
bool TryReadOperator(Engine& e, Compare* op, ReadFailure* failure) {
  const char* text = e.core.script.text.data();
  uint32_t& pos = e.core.script.pos;
  const char c = text[pos];
  // Looks one byte ahead only when the current byte is not the terminating NUL, so the peek stays
  // inside the image.
  const char next = c == '\0' ? '\0' : text[pos + 1];
  auto take = [&](uint32_t n, Compare taken) {
    pos += n;
    *op = taken;
    return true;
  };
  switch (c) {
    case '=':
      return take(next == '=' ? 2 : 1, Compare::kEqual);
    case '!':
      if (next != '=') return BadCondition(failure);
      return take(2, Compare::kNotEqual);
    case '<':
      if (next == '>') return take(2, Compare::kNotEqual);
      if (next == '=') return take(2, Compare::kLessEqual);
      return take(1, Compare::kLess);
    case '>':
      if (next == '=') return take(2, Compare::kGreaterEqual);
      return take(1, Compare::kGreater);
    default:
      return BadCondition(failure);
  }
}

bool Holds(int32_t left, Compare op, int32_t right) {
  switch (op) {
    case Compare::kEqual:
      return left == right;
    case Compare::kNotEqual:
      return left != right;
    case Compare::kGreater:
      return left > right;
    case Compare::kGreaterEqual:
      return left >= right;
    case Compare::kLess:
      return left < right;
    case Compare::kLessEqual:
      return left <= right;
  }
  return false;
}

// Reached for conditions that begin with `f`; the token must then be exactly `fchk`. A number
// alias starting with `f` can therefore stand on the right of a comparison but not on the left.
bool TryFileCondition(Engine& e, bool* holds, ReadFailure* failure) {
  ReadBuffer token;
  if (!TryReadToken(e, token, failure)) return false;
  if (token.view() != "fchk") return BadCondition(failure);
  // Refused before the file name is read, so a define block gets this message even when the name
  // is malformed too.
  if (e.core.run_mode == RunMode::kDefine) {
    failure->title = Sjis(kErrorTitle);
    failure->message = Sjis("fchk条件式は、定義ブロックでは使えません。");
    return false;
  }
  ReadBuffer name;
  if (!TryReadString(e, name, failure)) return false;
  *holds = FileLogContains(e, name.view());
  return true;
}

}  // namespace

bool TryEvaluateCondition(Engine& e, bool* holds, ReadFailure* failure) {
  SkipBlanks(e);
  if (ByteAtPos(e) == 'f') return TryFileCondition(e, holds, failure);
  int32_t left = 0, right = 0;
  Compare op = Compare::kEqual;
  // The order matters: each read starts where the one before it stopped, and the first failure
  // ends the chain with `failure` filled in and `*holds` untouched.
  if (!TryReadNumber(e, &left, failure) || !TryReadOperator(e, &op, failure) || !TryReadNumber(e, &right, failure))
    return false;
  *holds = Holds(left, op, right);
  return true;
}

bool EvaluateCondition(Engine& e) {
  bool holds = false;
  ReadFailure failure;
  // ReadFailed ends the run, so the value returned below comes from a condition that was read in
  // full.
  if (!TryEvaluateCondition(e, &holds, &failure)) ReadFailed(e, failure);
  return holds;
}

namespace {

// `if` passes when every condition is true; `notif` when every one is
// false. The first deciding condition ends the test; the rest is not read.
// A passed test leaves the rest of the line to run; a failed one skips it.
void ConditionalCommand(Engine& e, bool wanted) {
  uint32_t& pos = e.core.script.pos;
  bool passed;
  for (;;) {
    const bool value = EvaluateCondition(e);
    SkipBlanks(e);
    const char* text = e.core.script.text.data();
    // Without a `&` this was the last condition, and its value alone decides, since the earlier
    // ones all matched `wanted`.
    if (text[pos] != '&') {
      passed = value == wanted;
      break;
    }
    // `&` and `&&` are equal. With %0 at 0, `if %0=1 & %1=2` fails on the first condition and
    // leaves the loop here, so an error in the second goes unreported.
    pos += text[pos + 1] == '&' ? 2 : 1;
    if (value != wanted) {
      passed = false;
      break;
    }
  }
  if (passed) return;
  const char* text = e.core.script.text.data();
  // Steps past the LF to the next line. At the end of the image the position stays on the NUL,
  // where the main loop reports the end of the file.
  pos += static_cast<uint32_t>(std::strcspn(text + pos, "\n"));
  if (text[pos] == '\n') ++pos;
}

// Counts LFs from the current position: `skip 1` lands on the first byte of the next line, `skip
// 2` one line further. The position is stored only once the whole count is done.
void SkipForward(Engine& e, int32_t lines) {
  const char* text = e.core.script.text.data();
  uint32_t pos = e.core.script.pos;
  for (int32_t i = 0; i < lines; ++i) {
    while (text[pos] != '\n') {
      if (text[pos] == '\0') SkipOutOfRange(e);
      ++pos;
    }
    ++pos;
  }
  e.core.script.pos = pos;
}

// Ends on the LF before the target line, which the main loop steps over;
// hence a target on the image's first line (no LF before it) is an error.
void SkipBackward(Engine& e, int32_t lines) {
  const char* text = e.core.script.text.data();
  int64_t pos = e.core.script.pos;
  // A command that ended its line leaves the position on that line's own LF; stepping off it keeps
  // that LF from being counted.
  if (text[pos] == '\n') --pos;
  // One LF more than the lines asked for: `skip -1` passes the LF before the current line, then
  // the one before the previous line. The 64-bit count also holds 1 + 2147483648 for the lowest
  // number.
  for (int64_t i = 0; i < 1 - int64_t{lines}; ++i) {
    if (pos < 0) SkipOutOfRange(e);
    while (text[pos] != '\n') {
      if (pos == 0) SkipOutOfRange(e);
      --pos;
    }
    --pos;
  }
  e.core.script.pos = static_cast<uint32_t>(pos + 1);
}

}  // namespace

void cmd_goto(Engine& e) {
  ReadBuffer label;
  // The name is a view into `label`, so the buffer has to live until the jump is done.
  JumpToLabel(e, ReadLabel(e, label));
}

void PushReturnPosition(Engine& e, uint32_t pos) {
  GosubStack& stack = e.core.gosub;
  if (stack.depth >= kGosubDepth) FatalError(e, Sjis("スタックエラー"), Sjis("gosub文のせいでスタックが溢れました。"));
  stack.slots[stack.depth++] = pos;
}

void cmd_gosub(Engine& e) {
  // A full stack is refused before the label is read.
  if (e.core.gosub.depth >= kGosubDepth) PushReturnPosition(e, 0);
  ReadBuffer label;
  const std::string_view name = ReadLabel(e, label);
  // Saved after the label is read and before the jump, so `return` resumes just behind the label,
  // on the same line if more follows.
  PushReturnPosition(e, e.core.script.pos);
  JumpToLabel(e, name);
}

void cmd_return(Engine& e) {
  GosubStack& stack = e.core.gosub;
  if (stack.depth <= 0) FatalError(e, Sjis("スタックエラー"), Sjis("returnとgosub文が正しく対応していません。"));
  // Pops the latest position, so nested calls unwind in reverse order; the main loop carries on
  // from there.
  e.core.script.pos = stack.slots[--stack.depth];
}

void cmd_skip(Engine& e) {
  const int32_t lines = ReadNumber(e);
  // Zero takes neither branch: the script simply continues behind the number.
  if (lines > 0) SkipForward(e, lines);
  if (lines < 0) SkipBackward(e, lines);
}

void cmd_if(Engine& e) {
  ConditionalCommand(e, true);
}
void cmd_notif(Engine& e) {
  ConditionalCommand(e, false);
}

void cmd_end(Engine& e) {
  DestroyMainWindow(e, ExitReason::kEnd);
}

void cmd_definereset(Engine& e) {
  // Only raises the flag; RunInterpreter returns when it tests it at the top of its next pass.
  e.core.restart_flag = true;
}

void cmd_game(Engine& e) {
  // RunInterpreter tests this right after the command in define mode and returns, so nothing
  // behind `game` on the line runs in that mode.
  e.core.define_done = true;
  e.text.selected_face = e.text.default_face;
}

void cmd_caption(Engine& e) {
  ReadBuffer title;
  e.shell.title = std::string(ReadString(e, title));
  e.platform.SetTitle(e.shell.title);
}

void cmd_versionstr(Engine& e) {
  // Two buffers, because both strings must stay alive until the assignments; the stored lines
  // change only after both strings and the comma have been read.
  ReadBuffer first, second;
  ReadString(e, first);
  ExpectComma(e);
  ReadString(e, second);
  e.core.version_line1.assign(first.view());
  e.core.version_line2.assign(second.view());
}

// Accepted without effect. It reads no arguments, so whatever follows the name is taken as the
// next statement.
void cmd_mode_ext(Engine&) {}

}  // namespace velq
