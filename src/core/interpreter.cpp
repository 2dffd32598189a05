/*
 * Drives the script: a loop looks at the byte at the read position and either steps over it, runs
 * a command or shows a line of text. Commands steer the loop by moving that position or by setting
 * flags in the core state, which the loop tests between statements. A text line is first expanded
 * into a fixed buffer, with variables replaced by their values, and then displayed in one piece.
 * An armed trap is checked before each statement and can send the script to its label.
 */
#include "core/interpreter.h"

#include <cstring>

#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "core/script_image.h"
#include "persist/persist.h"
#include "platform/encoding.h"
#include "shell/input.h"
#include "shell/shell.h"
#include "text/text.h"

namespace velq {
namespace {

bool TryAppend(TextLine& line, const char* bytes, uint32_t n, ReadFailure* failure) {
  // One byte stays reserved for the NUL. With 500 bytes held, a piece of 3 fits and one of 4 is
  // refused whole, with nothing copied.
  if (line.length + n > kTextLineCapacity - 1) {
    failure->title = Sjis(kSyntaxErrorTitle);
    failure->message = Sjis("表示文が長すぎます（503バイトまで）。");
    return false;
  }
  std::memcpy(line.bytes + line.length, bytes, n);
  line.length += n;
  return true;
}

// One piece of the line at `pos`: a string variable, a number in
// full-width digits or one byte as it is.
bool TryExpandPiece(Engine& e, TextLine& line, ReadFailure* failure) {
  const char* text = e.core.script.text.data();
  uint32_t& pos = e.core.script.pos;
  const char c = text[pos];
  if (c == '$') {
    // The string and number readers also eat the blanks behind a reference, so blanks directly
    // after `$1` or `%1` do not reach the displayed line.
    ReadBuffer string;
    return TryReadString(e, string, failure) &&
           TryAppend(line, string.bytes, static_cast<uint32_t>(string.length), failure);
  }
  // In `!s%1` the `%` stands two bytes after the `!` and is copied as it is. The `pos >= 2` test
  // keeps the unsigned index from wrapping.
  if (c == '%' && !(pos >= 2 && text[pos - 2] == '!')) {
    int32_t value = 0;
    char digits[24];
    return TryReadNumber(e, &value, failure) && TryAppend(line, digits, AppendFullWidthNumber(value, digits), failure);
  }
  // Two-byte characters pass through in two rounds. That works because a Shift-JIS trail byte is
  // 0x40 or higher and so cannot be mistaken for `$`, `%` or LF.
  if (!TryAppend(line, &c, 1, failure)) return false;
  ++pos;
  return true;
}

}  // namespace

bool TryExpandTextLine(Engine& e, TextLine& line, ReadFailure* failure) {
  line.length = 0;
  for (;;) {
    const char c = e.core.script.ByteAtPos();
    if (c == '\n' || c == '\0') break;
    if (!TryExpandPiece(e, line, failure)) return false;
  }
  line.bytes[line.length] = '\0';
  return true;
}

void ExpandTextLine(Engine& e, TextLine& line) {
  ReadFailure failure;
  if (!TryExpandTextLine(e, line, &failure)) ReadFailed(e, failure);
}

namespace {

// Expands the text line at `pos` and displays it.
void RunTextLine(Engine& e, RunMode mode) {
  if (mode == RunMode::kDefine)
    FatalError(e, Sjis("定義ブロックエラー"), Sjis("*defineブロックには、表示文はおけません。"));
  TextLine line;
  ExpandTextLine(e, line);
  DisplayText(e, std::string_view(line.bytes, line.length));
  // A reset asked for while the text was being displayed is carried out here, once DisplayText has
  // returned.
  if (e.text.reset_requested) Reset(e);
}

// The armed trap fires on a left button release still in the queue, or on
// a left click the window procedure has already recorded.
void CheckTrap(Engine& e) {
  if (e.core.trap_label.empty()) return;
  // The queue is tried first; if a release is removed from it, the recorded click is not taken as
  // well.
  const bool fired = e.platform.RemoveMessages({MessageKind::kLButtonUp}, 1) > 0 || TakeLeftClick(e);
  if (!fired) return;
  // The label is taken out and the trap disarmed before the jump, so it fires once and the target
  // code can arm a new one.
  const std::string label = std::move(e.core.trap_label);
  e.core.trap_label.clear();
  JumpToLabel(e, label);
}

void SkipToLineEnd(Engine& e) {
  const char* text = e.core.script.text.data();
  e.core.script.pos += static_cast<uint32_t>(std::strcspn(text + e.core.script.pos, "\n"));
}

}  // namespace

uint32_t AppendFullWidthNumber(int32_t value, char* out) {
  uint32_t n = 0;
  // The magnitude in unsigned arithmetic, so -2147483648 has one too.
  uint32_t v = static_cast<uint32_t>(value);
  if (value < 0) {
    out[n++] = '\x81';
    out[n++] = '\x7C';
    v = 0u - v;
  }
  bool started = false;
  for (uint32_t divisor = 1'000'000'000; divisor > 0; divisor /= 10) {
    const uint32_t digit = v / divisor;
    // Leading zeros are dropped, but the ones digit is kept: 105 gives three digits, 0 gives one.
    // The longest result is a sign and ten digits, 22 bytes, and no NUL is added.
    if (digit == 0 && !started && divisor != 1) continue;
    started = true;
    out[n++] = '\x82';
    out[n++] = static_cast<char>(0x4F + digit);
    v %= divisor;
  }
  return n;
}

void RunInterpreter(Engine& e, RunMode mode) {
  CoreState& core = e.core;
  core.run_mode = mode;
  if (mode == RunMode::kDefine) {
    // The mode is already set when the jump happens, and the trap and done flag are cleared before
    // the first statement, so nothing left from an earlier run acts on this one.
    JumpToLabel(e, "define");
    core.trap_label.clear();
    core.define_done = false;
  }
  SkipBlanks(e);
  ReadBuffer name;
  for (;;) {
    if (core.restart_flag) return;
    e.platform.SleepMs(0);
    CheckTrap(e);
    if (mode == RunMode::kGame && e.text.cursor.column == 0 && e.text.cursor.row == 0) TakeSnapshot(e);
    const char c = core.script.ByteAtPos();
    switch (c) {
      case '\0':
        core.script.statement_pos = core.script.pos;
        FatalError(e, Sjis("スクリプトエラー"), Sjis("ファイルの終端に達しました。"));
      case ' ':
      case '\t':
      case '\n':
      case ':':
        ++core.script.pos;
        break;
      case '*':
      // Labels and comments are skipped to their LF, so a command written behind a label on the
      // same line does not run.
      case ';':
        SkipToLineEnd(e);
        break;
      default:
        core.script.statement_pos = core.script.pos;
        // Other bytes, among them digits and the lead bytes of Japanese characters, start a text
        // line.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
          ExecuteCommand(e, ReadToken(e, name), mode);
          if (mode == RunMode::kDefine && core.define_done) {
            core.script.statement_pos = kNoStatement;  // the jump to *start is no statement's
            return;
          }
        } else {
          RunTextLine(e, mode);
        }
    }
  }
}

}  // namespace velq
