// The click wait: discards earlier input, animates the wait cursor over a
// saved copy of the screen below it, hands right clicks to the system menu
// and ends on a left click, Space, Enter, the skip mode or autoclick.
#include <algorithm>
#include <optional>
#include <vector>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "graphics/wait.h"
#include "sound/sound.h"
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

// The wait cursor of one click wait: its strip and the screen area below it.
struct CursorOverlay {
  Surface* image = nullptr;  // none for a wait without a cursor
  int cell_width = 0;
  bool animates = false;
  SavedArea saved;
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

// Moves the cursor strip on when its cell has been shown long enough, by
// the rules of every animated picture, and redraws it over the saved area.
void AnimateCursor(Engine& e, CursorOverlay& c) {
  if (!c.animates || StepCell(*c.image, e.platform.NowMs()) != CellStep::kMoved) return;
  RestoreArea(e, c.saved);
  const int x = e.text.wait_cursor_x, y = e.text.wait_cursor_y;
  DrawSurface(*c.image, e.graphics.display, PixelRect{x, y, x + c.cell_width, y + c.image->height}, x, y);
  PresentArea(e, c.saved);
}

// Waits for the click, the skip mode or the autoclick time. False when the
// system menu of a right click reset the game or loaded one.
bool WaitForClick(Engine& e, CursorOverlay& cursor) {
  TextState& t = e.text;
  ShellState& s = e.shell;
  // With autoclick the wait ends by time alone; the close request can
  // switch autoclick off in the middle of a wait, which then waits for a
  // click as any other.
  const uint32_t t0_ms = e.platform.NowMs();
  auto autoclick_end = [&]() -> std::optional<uint32_t> {
    if (!t.autoclick_on) return std::nullopt;
    return t0_ms + static_cast<uint32_t>(std::max(t.autoclick_ms, 0));
  };
  bool abandoned = false;
  WaitRules rules;
  rules.deadline_ms = autoclick_end();
  // Under autoclick the clock ends it and a click would be lost on it.
  rules.player_wait = rules.deadline_ms ? PlayerWaitKind::kTimer : PlayerWaitKind::kClick;
  rules.advance_point = [&]() -> std::optional<WindowPoint> {
    if (t.autoclick_on || s.skip_to_choice) return std::nullopt;
    return PointerPoint(e);
  };
  rules.ends = [&](bool) {
    rules.deadline_ms = autoclick_end();
    if (rules.deadline_ms) return false;
    if (s.left_click) {
      s.left_click = false;
      return true;
    }
    if (s.skip_to_choice) return true;
    if (s.right_click) {
      s.right_click = false;
      SystemMenu(e, -1);
      abandoned = t.reset_requested || t.game_loaded;
    }
    return abandoned;
  };
  rules.tick = [&](bool) {
    AnimateCursor(e, cursor);
    return false;
  };
  rules.next_wake = [&]() -> std::optional<uint32_t> {
    if (!cursor.animates) return std::nullopt;
    return NextCellDue(*cursor.image, e.platform.NowMs());
  };
  RunWait(e, rules);
  return !abandoned;
}

}  // namespace

void ClickWait(Engine& e) {
  TextState& t = e.text;
  ShellState& s = e.shell;
  e.platform.RemoveMessages({MessageKind::kLButtonUp, MessageKind::kChar});
  s.left_click = s.right_click = false;
  const WaitKind kind = t.wait_kind;
  CursorOverlay cursor = PrepareCursor(e, kind);
  // Abandoned for a reset or a load: no sound, the area is not restored and
  // the wait kind stays.
  if (!WaitForClick(e, cursor)) return;
  if (!s.skip_to_choice) PlayVoice(e, e.sound.click_voice[kind == WaitKind::kPage ? 1 : 0]);
  if (cursor.image) {
    RestoreArea(e, cursor.saved);
    PresentArea(e, cursor.saved);
    t.wait_kind = WaitKind::kNone;
  }
}

}  // namespace velq
