// The text display: one text line drawn cell by cell with its controls,
// line breaking, automatic click waits and the speed wait.
#include <algorithm>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "core/saturate.h"
#include "core/wait.h"
#include "graphics/graphics.h"
#include "persist/persist.h"
#include "shell/shell.h"
#include "text/auto_forward.h"
#include "text/glyph_cell.h"
#include "text/line_break.h"
#include "text/plain_text.h"
#include "text/text.h"
#include "text/text_display_internal.h"

namespace velq {
namespace {

// Per-call state of one DisplayText.
struct LineRun {
  std::string_view line;
  size_t i = 0;
  int x = 0, y = 0;           // pixel position of the next cell
  bool instant = false;       // a click was seen: the rest of the line at once
  bool page_cleared = false;  // a page wait just emptied the page
  bool underscore = false;    // the next cell gets no automatic wait
  bool stop = false;          // the line ends here (reset or load, or a break)
  bool ended = false;         // the walk reached the line's end (not a continuation)
  size_t out_from = 0;        // where the text not yet handed out starts

  char At(size_t k) const { return k < line.size() ? line[k] : '\0'; }
  std::string_view Rest(size_t k) const { return k < line.size() ? line.substr(k) : std::string_view(); }
};

// Decimal digits at run.i; consumed. Saturates instead of overflowing.
int32_t ReadDigits(LineRun& run) {
  int64_t value = 0;
  while (IsDigit(run.At(run.i))) {
    value = std::min<int64_t>(value * 10 + (run.At(run.i) - '0'), INT32_MAX);
    ++run.i;
  }
  return static_cast<int32_t>(value);
}

void RecomputePosition(Engine& e, LineRun& run) {
  const TextWindow& w = e.text.window;
  run.x = ClampPosition(int64_t{e.text.cursor.column} * w.pitch_x + w.text_x);
  run.y = ClampPosition(int64_t{e.text.cursor.row} * w.pitch_y + w.text_y);
}

void HandleBang(Engine& e, LineRun& run) {
  const char next = run.At(run.i + 1);
  const char after = run.At(run.i + 2);
  if ((next == 'd' || next == 'w') && IsDigit(after)) {
    run.i += 2;
    TimedWait(e, static_cast<uint32_t>(ReadDigits(run)), next == 'd');
  } else if (next == 's' && after == 'd') {
    e.text.window.speed_ms = -1;
    run.i += 3;
  } else if (next == 's') {
    run.i += 2;
    e.text.window.speed_ms = ReadDigits(run);
  } else {
    ++run.i;
  }
}

void HandleColor(Engine& e, LineRun& run) {
  const uint32_t value = ReadColorDigits(e, run.Rest(run.i + 1));
  e.text.color_red = static_cast<uint8_t>(value >> 16);
  e.text.color_green = static_cast<uint8_t>(value >> 8);
  e.text.color_blue = static_cast<uint8_t>(value);
  run.i += 7;
}

// Hands the text drawn since the last hand-out on to the text out, joined
// to a line this one continues; `finished` sends it, else it waits for the
// rest of the line.
void PassOnDrawn(Engine& e, LineRun& run, bool finished) {
  const size_t end = std::min(run.i, run.line.size());
  if (end > run.out_from) e.text.text_out_pending += PlainTextOfLine(run.line.substr(run.out_from, end - run.out_from));
  run.out_from = end;
  if (finished) HandOutPendingLine(e);
}

// The wait of `@` (page == false) or `\` (page == true) at the current
// position. Returns false when the line must be abandoned.
bool TextWait(Engine& e, LineRun& run, bool page) {
  TextState& t = e.text;
  if (!t.text_mode_on) return true;
  if (page || !e.shell.page_mode) {
    run.instant = false;
    const WaitCursor& cursor = t.wait_cursors[page ? 1 : 0];
    t.wait_kind = page ? WaitKind::kPage : WaitKind::kAt;
    // In 64 bits: an offset and the text position may each lie at the edge
    // of the position range (a loaded save's offsets anywhere in 32 bits).
    t.wait_cursor_x = ClampPosition(cursor.relative ? int64_t{cursor.dx} + run.x : cursor.dx);
    t.wait_cursor_y = ClampPosition(cursor.relative ? int64_t{cursor.dy} + run.y : cursor.dy);
    // The player reads while the display waits: that is when the line
    // leaves, not after the click.
    PassOnDrawn(e, run, true);
    ClickWait(e);
    if (t.reset_requested || t.game_loaded) {
      t.game_loaded = false;
      t.text_out_pending.clear();
      return false;
    }
  }
  if (page) {
    AppendHistoryPageMark(e);
    run.x = t.window.text_x;
    run.y = t.window.text_y;
    ClearTextPage(e);
    run.page_cleared = true;
    if (TextOut* out = e.platform.LineOutput()) out->PageBreak();
  }
  return true;
}

// The speed wait after a cell drawn at t0: a left click ends it and makes
// the rest of the line instant; the skip mode never waits. It lasts while
// the clock has not passed t0 + delay, so speed 0 still waits out the
// millisecond the cell was drawn in (handling messages and animating once
// a cell) and only a negative delay skips it.
void SpeedWait(Engine& e, LineRun& run, uint32_t t0_ms) {
  const TextState& t = e.text;
  int32_t delay_ms = t.window.speed_ms;
  if (delay_ms == -1) delay_ms = t.speed_table[std::clamp(e.shell.text_speed_setting, 0, 2)];
  if (delay_ms < 0 || run.instant || e.shell.skip_to_choice) return;
  if (e.platform.SkipsFrames()) {
    PauseUntil(e, t0_ms + static_cast<uint32_t>(delay_ms) + 1);
    return;
  }
  WaitRules rules;
  // The wait lasts while the clock has not passed t0 + delay.
  rules.deadline_ms = t0_ms + static_cast<uint32_t>(delay_ms) + 1;
  rules.ends = [&](bool handled) {
    run.instant = handled && e.shell.last_message == MessageKind::kLButtonUp;
    return run.instant;
  };
  rules.tick = [&](bool) { return e.shell.skip_to_choice; };
  RunWait(e, rules);
}

void CheckCellFits(Engine& e, const LineRun& run) {
  const TextWindow& w = e.text.window;
  if (!e.text.text_mode_on) FatalError(e, Sjis("エラー！"), Sjis("textmodeが非表示設定なのに文字を書こうとしました。"));
  const int64_t right = int64_t{run.x} + w.char_width, bottom = int64_t{run.y} + w.char_height;
  if (run.x < 0 || run.y < 0 || right >= kScreenWidth || bottom >= kScreenHeight || run.x < w.left || run.y < w.top ||
      right >= w.right || bottom >= w.bottom)
    FatalError(e, Sjis("エラー！"), Sjis("文字がウィンドウからはみ出ました"));
}

// True when the two bytes at `cell` are one of the click-string characters.
bool IsClickChar(const std::string& click_chars, const char* cell) {
  for (size_t k = 0; k + 1 < click_chars.size(); k += 2)
    if (click_chars[k] == cell[0] && click_chars[k + 1] == cell[1]) return true;
  return false;
}

void DrawCell(Engine& e, LineRun& run) {
  TextState& t = e.text;
  CheckCellFits(e, run);
  // A cell holds one double-byte character or two single-byte ones. A
  // single-byte character with no partner (the line ends, or a double-byte
  // character follows) shares its cell with a blank rather than being lost
  // or paired with half of the next character. A lead byte cut off by the
  // end of the line is no character: the line stops there.
  char cell[2] = {run.At(run.i), run.At(run.i + 1)};
  const bool double_byte = IsSjisLead(static_cast<unsigned char>(cell[0]));
  if (cell[1] == '\0' && double_byte) {
    run.stop = true;
    return;
  }
  const bool alone = !double_byte && (cell[1] == '\0' || IsSjisLead(static_cast<unsigned char>(cell[1])));
  // The line's end after a lone character is reached as at a NUL inside a
  // cell: no line break follows, the next text goes on in the same row.
  const bool ends_line = cell[1] == '\0';
  const size_t next = run.i + (alone ? 1 : 2);
  if (alone) cell[1] = ' ';
  AppendHistoryCell(e, cell[0], cell[1]);
  CountCharactersDrawn(e, double_byte || alone ? 1 : 2);
  const uint32_t t0_ms = e.platform.NowMs();
  RenderGlyphCell(e, cell);
  BlendGlyphCell(e, run.x, run.y);
  CopyDisplayToWindow(
      e, PixelRect::At(run.x, run.y, t.window.char_width + (t.window.shadow ? 1 : 0), t.window.char_height));
  SpeedWait(e, run, t0_ms);

  const LookAhead ahead = ScanAhead(run.line.substr(std::min(next, run.line.size())));
  run.x = ClampPosition(int64_t{run.x} + t.window.pitch_x);
  ++t.cursor.column;
  if (t.cursor.column + GroupLength(ahead) >= t.window.columns) {
    NewLine(e);
    RecomputePosition(e, run);
  }
  run.i = next;
  const bool auto_wait = !run.underscore && !ahead.wait_follows &&
                         !(ahead.chars.size() >= 1 && IsClickChar(t.click_chars, ahead.chars[0].data())) &&
                         IsClickChar(t.click_chars, cell);
  run.underscore = false;
  run.page_cleared = false;
  if (auto_wait) {
    const bool page = t.cursor.row >= t.window.rows - t.click_lines;
    if (!TextWait(e, run, page)) run.stop = true;
  }
  if (ends_line) run.stop = true;
}

// One step of the walk over the line; false at its end.
bool Step(Engine& e, LineRun& run) {
  TextState& t = e.text;
  const char c = run.At(run.i);
  switch (c) {
    case '\0':
      if (!run.page_cleared && t.cursor.column != 0) NewLine(e);
      run.ended = true;
      return false;
    case '\t':
    case ' ':
      ++run.i;
      return true;
    case '!':
      HandleBang(e, run);
      return true;
    case '#':
      HandleColor(e, run);
      return true;
    case '/':
      if (run.At(run.i + 1) != '\0')
        FatalError(e, Sjis(kErrorTitle), Sjis("表示文中の、/の次は改行文字でなければなりません。"));
      return false;
    case '@':
    case '\\':
      if (!TextWait(e, run, c == '\\')) return false;
      ++run.i;
      return true;
    case '_':
      run.underscore = true;
      ++run.i;
      return true;
    default:
      DrawCell(e, run);
      return !run.stop;
  }
}

}  // namespace

void DisplayText(Engine& e, std::string_view line) {
  e.platform.Trace("text", line);
  DrawTextLine(e, line);
}

void DrawTextLine(Engine& e, std::string_view line) {
  // Only the text up to a NUL belongs to the line.
  line = line.substr(0, std::min(line.find('\0'), line.size()));
  CommitSnapshot(e);
  TextState& t = e.text;
  const TextWindow& w = t.window;
  const int left = std::clamp(w.left, 0, kScreenWidth - 1), right = std::clamp(w.right, 0, kScreenWidth - 1);
  const int top = std::clamp(w.top, 0, kScreenHeight - 1), bottom = std::clamp(w.bottom, 0, kScreenHeight - 1);
  if (right - left + 1 < 1 || bottom - top + 1 < 1) return;
  if (!e.platform.Glyphs().Usable())
    FatalError(e, Sjis(kErrorTitle),
               Sjis("文字を表示できる日本語フォントが見つかりません。IPAゴシックなどの等幅の日本語フォントを"
                    "インストールしてください。"));
  EnsureScreenSurfaces(e);
  EnsureTextSurfaces(e);
  if (!t.text_window_shown) ShowTextWindow(e);
  LineRun run;
  run.line = line;
  RecomputePosition(e, run);
  while (Step(e, run)) {
  }
  // A line that stops without its end (a final `/`, a lone last character)
  // goes on in the next one, and leaves with it.
  PassOnDrawn(e, run, run.ended);
}

void HandOutPendingLine(Engine& e) {
  std::string line = std::move(e.text.text_out_pending);
  e.text.text_out_pending.clear();
  TextOut* out = e.platform.LineOutput();
  if (out && !line.empty()) out->LineShown(line);
}

}  // namespace velq
