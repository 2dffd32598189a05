// Cell animation: the strips of sprites and standing pictures, and the
// rules every animated strip shares (the click cursors use them too).
#include <algorithm>

#include "core/engine.h"
#include "core/wait.h"
#include "graphics/graphics.h"

namespace velq {
namespace {

// True when a message other than a timer tick is waiting.
bool InputPending(Engine& e) {
  Message m;
  return e.platform.PeekMessage(&m) && m.kind != MessageKind::kTimer;
}

// How long the current cell stays, in ms.
uint32_t CellTime(const Surface& s) {
  if (s.cell_time_ms != -1) return static_cast<uint32_t>(std::max(s.cell_time_ms, 0));
  if (s.current_cell < 0 || s.current_cell >= static_cast<int>(s.cell_time_list.size())) return 0;
  return static_cast<uint32_t>(std::max(s.cell_time_list[s.current_cell], 0));
}

// Moves a due strip on by one cell; false when it stays where it is.
bool Advance(Surface& s) {
  s.current_cell += s.animation_step;
  if (s.current_cell >= 0 && s.current_cell < s.cell_count) return true;
  switch (s.animation_mode) {
    case AnimationMode::kLoop:
      s.current_cell = 0;
      return true;
    case AnimationMode::kOnce:
      s.current_cell = s.cell_count - 1;
      return false;
    case AnimationMode::kPingPong:
      s.animation_step = -s.animation_step;
      s.current_cell += 2 * s.animation_step;
      s.current_cell = std::clamp(s.current_cell, 0, s.cell_count - 1);  // a strip of one cell
      return true;
  }
  // Unknown modes restart the strip rather than leave it off its end.
  s.current_cell = 0;
  return true;
}

template <typename Visit>
void ForEachAnimated(Engine& e, Visit visit) {
  auto& g = e.graphics;
  for (int n = 0; n < kSpriteCount; ++n) {
    const SpriteInfo& info = g.pictures.sprites[n];
    Surface& s = g.sprite_surfaces[n];
    if (!info.name.empty() && info.visible && s.cell_count > 1)
      if (!visit(s, info.x, info.y)) return;
  }
  for (int i = 0; i < 3; ++i) {
    const StandingPicture& p = g.pictures.standing[i];
    Surface& s = g.standing_surfaces[i];
    if (!p.name.empty() && s.cell_count > 1)
      if (!visit(s, p.x, p.y)) return;
  }
}

}  // namespace

CellStep StepCell(Surface& s, uint32_t now_ms) {
  if (now_ms - s.animation_timestamp_ms <= CellTime(s)) return CellStep::kNotDue;
  if (!Advance(s)) return CellStep::kHeld;
  s.animation_timestamp_ms = now_ms;
  return CellStep::kMoved;
}

// Worked out from the time the cell has been shown, as StepCell tests it,
// so a cell time near the largest number cannot look due already.
std::optional<uint32_t> NextCellDue(const Surface& s, uint32_t now_ms) {
  // A strip held on its last cell never comes due again.
  if (s.animation_mode == AnimationMode::kOnce && s.current_cell == s.cell_count - 1) return std::nullopt;
  const uint32_t shown_ms = now_ms - s.animation_timestamp_ms;
  const uint32_t stay_ms = CellTime(s);
  if (shown_ms > stay_ms) return now_ms;
  return now_ms + (stay_ms - shown_ms + 1);
}

std::optional<uint32_t> NextAnimationDue(Engine& e, uint32_t now_ms) {
  std::optional<uint32_t> soonest;
  ForEachAnimated(e, [&](Surface& s, int, int) {
    const std::optional<uint32_t> due = NextCellDue(s, now_ms);
    if (due) soonest = soonest ? ClockSooner(now_ms, *soonest, *due) : *due;
    return !(soonest && *soonest == now_ms);
  });
  return soonest;
}

void AnimatePictures(Engine& e) {
  const uint32_t now = e.platform.NowMs();
  bool changed = false;
  ForEachAnimated(e, [&](Surface& s, int x, int y) {
    if (InputPending(e)) return false;
    if (StepCell(s, now) != CellStep::kMoved) return true;
    AddPictureArea(e, s, x, y);
    changed = true;
    return true;
  });
  if (!changed) return;
  ComposeScreen(e, e.graphics.dirty);
  const PixelRect area = e.graphics.dirty;
  RunEffect(e, 1, 0, {}, &area);
}

}  // namespace velq
