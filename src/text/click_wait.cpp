// The click wait: discards earlier input, animates the wait cursor over a
// saved copy of the screen below it, hands right clicks to the system menu
// and ends on a left click, Space, Enter, the wheel turned down, the skip
// mode, autoclick or auto-forward.
#include <algorithm>
#include <optional>
#include <vector>

#include "core/engine.h"
#include "core/wait.h"
#include "graphics/graphics.h"
#include "shell/input.h"
#include "sound/sound.h"
#include "text/auto_forward.h"
#include "text/system_menu.h"
#include "text/text.h"
#include "text/text_display_internal.h"

namespace velq {

SavedArea SaveArea(Surface& display, const PixelRect& area) {
  SavedArea s;
  PixelRect a = Intersect(area, display.Bounds());
  if (a.Empty()) a = PixelRect{};
  s.area = a;
  s.pixels.resize(static_cast<size_t>(a.Width()) * a.Height() * 3);
  for (int j = 0; j < a.Height(); ++j)
    std::copy_n(display.Row(a.top + j) + a.left * 3, a.Width() * 3,
                s.pixels.begin() + static_cast<ptrdiff_t>(j) * a.Width() * 3);
  return s;
}

void RestoreArea(Engine& e, const SavedArea& s) {
  Surface& display = e.graphics.display;
  const PixelRect& a = s.area;
  for (int j = 0; j < a.Height(); ++j)
    std::copy_n(s.pixels.begin() + static_cast<ptrdiff_t>(j) * a.Width() * 3, a.Width() * 3,
                display.Row(a.top + j) + a.left * 3);
}

void PresentArea(Engine& e, const SavedArea& a) {
  if (!a.area.Empty()) CopyDisplayToWindow(e, a.area);
}

namespace {

// The cursor's steps while a display shows them by itself
// (Platform::ShowFramesAhead): worked out from the strip's clock as wakes
// exactly on time would make them, and taken into the strip once due, so
// that the strip stands where it would have without the hand-over.
struct CursorAhead {
  bool handed = false;
  std::vector<uint32_t> steps;   // the times of the steps handed over, not yet taken
  std::optional<uint32_t> wake;  // the strip's next step after them, if it has one
  Platform::FramesAhead frames;  // its pictures (one a cell) made at the first hand-over
};

// The wait cursor of one click wait: its strip and the screen area below it.
struct CursorOverlay {
  Surface* image = nullptr;  // none for a wait without a cursor
  int cell_width = 0;
  bool animates = false;
  SavedArea saved;
  CursorAhead ahead;
};

CursorOverlay PrepareCursor(Engine& e, WaitKind kind) {
  TextState& t = e.text;
  CursorOverlay c;
  if (kind == WaitKind::kNone) return c;
  c.image = &t.wait_cursors[static_cast<size_t>(kind) - 1].image;
  c.cell_width = c.image->CellWidth();
  // A strip whose cells are no pixel wide (the blank picture standing in for
  // a missing cursor file) shows nothing: animating it would only wake the
  // wait several times a second for nothing.
  c.animates = c.image->HasImage() && c.image->cell_count > 1 && c.cell_width > 0;
  c.saved = SaveArea(e.graphics.display,
                     PixelRect::At(t.wait_cursor_x, t.wait_cursor_y, c.cell_width + 1, c.image->height + 1));
  return c;
}

// Draws the strip's current cell over the saved area, into the display only.
void DrawCursorCell(Engine& e, CursorOverlay& c) {
  RestoreArea(e, c.saved);
  const int x = e.text.wait_cursor_x, y = e.text.wait_cursor_y;
  DrawSurface(*c.image, e.graphics.display, PixelRect{x, y, x + c.cell_width, y + c.image->height}, x, y);
}

// Moves the cursor strip on when its cell has been shown long enough, by
// the rules of every animated picture, and redraws it over the saved area.
void AnimateCursor(Engine& e, CursorOverlay& c) {
  if (!c.animates || StepCell(*c.image, e.platform.NowMs()) != CellStep::kMoved) return;
  DrawCursorCell(e, c);
  PresentArea(e, c.saved);
}

// What a step of a strip changes; the rest of it stays as it is.
struct CellClock {
  uint32_t timestamp_ms;
  int32_t step, cell;
  static CellClock Of(const Surface& s) { return {s.animation_timestamp_ms, s.animation_step, s.current_cell}; }
  void PutBack(Surface& s) const {
    s.animation_timestamp_ms = timestamp_ms;
    s.animation_step = step;
    s.current_cell = cell;
  }
};

// How far ahead the cursor is handed over: one wake of the game in this
// long, a few kilobytes of requests to the display.
constexpr uint32_t kAheadMs = 30'000;
constexpr size_t kMostAheadFrames = 256;
// A strip stepping faster than a display refreshes stays the engine's.
constexpr uint32_t kShortestAheadStepMs = 16;
constexpr int kMostAheadCells = 64;

// The area as the window picture holds it with each cell of the strip up.
void MakeCellPictures(Engine& e, CursorOverlay& c) {
  Surface& strip = *c.image;
  const PixelRect& a = c.saved.area;
  const int32_t shown_cell = strip.current_cell;
  const SavedArea before = SaveArea(e.graphics.display, a);
  auto& pictures = c.ahead.frames.pictures;
  pictures.clear();
  for (int32_t cell = 0; cell < strip.cell_count; ++cell) {
    strip.current_cell = cell;
    DrawCursorCell(e, c);
    std::vector<uint8_t>& picture = pictures.emplace_back(static_cast<size_t>(a.Width()) * a.Height() * 3);
    for (int j = 0; j < a.Height(); ++j)
      std::copy_n(e.graphics.display.Row(a.top + j) + a.left * 3, a.Width() * 3,
                  picture.begin() + static_cast<ptrdiff_t>(j) * a.Width() * 3);
  }
  strip.current_cell = shown_cell;
  RestoreArea(e, before);
}

// Hands the cursor's coming steps to the display, when it can show them by
// itself and nothing else on the screen moves meanwhile.
void HandCursorAhead(Engine& e, CursorOverlay& c) {
  CursorAhead& a = c.ahead;
  if (!c.animates || a.handed || c.image->cell_count > kMostAheadCells || c.saved.area.Empty()) return;
  Surface& strip = *c.image;
  const uint32_t now = e.platform.NowMs();
  if (!e.platform.CanShowFramesAhead() || NextAnimationDue(e, now)) return;
  auto& frames = a.frames.frames;
  frames.clear();
  a.steps.clear();
  const CellClock clock = CellClock::Of(strip);
  uint32_t t = now;
  bool too_fast = false;
  while (frames.size() < kMostAheadFrames) {
    const std::optional<uint32_t> due = NextCellDue(strip, t);
    if (!due || *due - now > kAheadMs) break;
    if (*due - t < kShortestAheadStepMs) {
      too_fast = true;
      break;
    }
    if (StepCell(strip, *due) != CellStep::kMoved) break;
    a.steps.push_back(*due);
    frames.push_back({*due, static_cast<uint16_t>(strip.current_cell)});
    t = *due;
  }
  a.wake = NextCellDue(strip, t);
  clock.PutBack(strip);
  if (too_fast || a.steps.empty()) return;
  if (a.frames.pictures.empty()) MakeCellPictures(e, c);
  a.frames.area = c.saved.area;
  a.handed = e.platform.ShowFramesAhead(a.frames);
}

// Ends a hand-over: the steps that have come due go into the strip, as
// wakes on time would have made them, and the window picture is brought
// to the cell they leave up.
void TakeCursorBack(Engine& e, CursorOverlay& c) {
  CursorAhead& a = c.ahead;
  if (!a.handed) return;
  a.handed = false;
  const uint32_t now = e.platform.NowMs();
  bool moved = false;
  for (const uint32_t due : a.steps) {
    if (!ClockReached(now, due)) break;
    moved = StepCell(*c.image, due) == CellStep::kMoved || moved;
  }
  a.steps.clear();
  if (moved) {
    DrawCursorCell(e, c);
    PresentArea(e, c.saved);
  }
  e.platform.DropFramesAhead();
}

// One round of the cursor: nothing while the display shows the steps and
// the strip has none of its own due; otherwise it is taken back, moved on
// and handed over again where it can be.
void TickCursor(Engine& e, CursorOverlay& c) {
  const CursorAhead& a = c.ahead;
  if (a.handed && e.platform.FramesAheadShowing() && !(a.wake && ClockReached(e.platform.NowMs(), *a.wake))) return;
  TakeCursorBack(e, c);
  AnimateCursor(e, c);
  HandCursorAhead(e, c);
}

// Waits for the click, the skip mode, the autoclick time or auto-forward's
// pause. False when the system menu of a right click reset the game or
// loaded one.
bool WaitForClick(Engine& e, CursorOverlay& cursor, RightClicks right_clicks) {
  TextState& t = e.text;
  ShellState& s = e.shell;
  // With autoclick the wait ends by time alone; the close request can
  // switch autoclick off in the middle of a wait, which then waits for a
  // click as any other. Auto-forward's pause ends it too, but a click still
  // does at once; it counts again from the player's return from a menu.
  const uint32_t t0_ms = e.platform.NowMs();
  uint32_t forward_from_ms = t0_ms;
  auto autoclick_end = [&]() -> std::optional<uint32_t> {
    if (!t.autoclick_on) return std::nullopt;
    return t0_ms + static_cast<uint32_t>(std::max(t.autoclick_ms, 0));
  };
  bool abandoned = false;
  WaitRules rules;
  rules.deadline_ms = autoclick_end();
  // Under autoclick the clock ends it and a click would be lost on it.
  rules.player_wait = rules.deadline_ms ? PlayerWaitKind::kTimer : PlayerWaitKind::kClick;
  if (!rules.deadline_ms) rules.deadline_ms = AutoForwardDeadline(e, forward_from_ms);
  rules.advance_point = [&]() -> std::optional<WindowPoint> {
    if (t.autoclick_on || s.skip_to_choice) return std::nullopt;
    return PointerPoint(e);
  };
  // The right-click menu, or a shortcut into one of its screens.
  auto open_menu = [&](auto&& run) {
    TakeCursorBack(e, cursor);
    run();
    abandoned = t.reset_requested || t.game_loaded;
    forward_from_ms = e.platform.NowMs();
  };
  rules.ends = [&](bool) {
    rules.deadline_ms = autoclick_end();
    if (rules.deadline_ms) return false;
    rules.deadline_ms = AutoForwardDeadline(e, forward_from_ms);
    // The wheel turned down is the left click here, and only here.
    const bool wheel = TakeWheelClick(e);
    if (TakeLeftClick(e) || wheel) return true;
    if (s.skip_to_choice) return true;
    const bool menus = right_clicks == RightClicks::kSystemMenu;
    if (TakeRightClick(e)) {
      if (menus)
        open_menu([&] { SystemMenu(e, kRightClickRequest); });
      else
        TakeCursorBack(e, cursor);
    }
    if (const int32_t shortcut = TakeSystemShortcut(e); shortcut != kNoShortcut && menus && !abandoned)
      open_menu([&] { RunSystemShortcut(e, shortcut); });
    if (!abandoned) rules.deadline_ms = AutoForwardDeadline(e, forward_from_ms);
    return abandoned;
  };
  rules.tick = [&](bool) {
    TickCursor(e, cursor);
    return false;
  };
  rules.next_wake = [&]() -> std::optional<uint32_t> {
    if (!cursor.animates) return std::nullopt;
    if (cursor.ahead.handed) return cursor.ahead.wake;
    return NextCellDue(*cursor.image, e.platform.NowMs());
  };
  RunWait(e, rules);
  return !abandoned;
}

}  // namespace

void ClickWait(Engine& e, RightClicks right_clicks) {
  TextState& t = e.text;
  ShellState& s = e.shell;
  DiscardEarlierInput(e);
  const WaitKind kind = t.wait_kind;
  CursorOverlay cursor = PrepareCursor(e, kind);
  // Abandoned for a reset or a load: no sound, the area is not restored and
  // the wait kind stays.
  const bool went_on = WaitForClick(e, cursor, right_clicks);
  StartCharacterCount(e);
  if (!went_on) return;
  TakeCursorBack(e, cursor);
  if (!s.skip_to_choice) PlayVoice(e, e.sound.click_voice[kind == WaitKind::kPage ? 1 : 0]);
  if (cursor.image) {
    RestoreArea(e, cursor.saved);
    PresentArea(e, cursor.saved);
    t.wait_kind = WaitKind::kNone;
  }
}

}  // namespace velq
