// Cell animation of sprites and standing pictures, and the timed waits that
// keep it running.
#include <algorithm>
#include <limits>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "shell/shell.h"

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

// Worked out from the time each cell has been shown, as AnimatePictures
// tests it, so a cell time near the largest number cannot look due already.
uint32_t NextAnimationDue(Engine& e, uint32_t now, uint32_t limit) {
  // UINT32_MAX is "no limit"; any other limit is compared as a clock value.
  if (limit != UINT32_MAX && static_cast<int32_t>(limit - now) <= 0) return limit;
  uint32_t wait_ms = limit - now;
  ForEachAnimated(e, [&](Surface& s, int, int) {
    // A strip held on its last cell never comes due again.
    if (s.animation_mode == AnimationMode::kOnce && s.current_cell == s.cell_count - 1) return true;
    const uint32_t shown_ms = now - s.animation_timestamp_ms;
    const uint32_t stay_ms = CellTime(s);
    if (shown_ms > stay_ms) {
      wait_ms = 0;
      return false;
    }
    wait_ms = std::min(wait_ms, stay_ms - shown_ms + 1);
    return true;
  });
  return now + wait_ms;
}

void AnimatePictures(Engine& e) {
  const uint32_t now = e.platform.NowMs();
  bool changed = false;
  ForEachAnimated(e, [&](Surface& s, int x, int y) {
    if (InputPending(e)) return false;
    if (now - s.animation_timestamp_ms <= CellTime(s)) return true;
    if (!Advance(s)) return true;
    AddPictureArea(e, s, x, y);
    s.animation_timestamp_ms = now;
    changed = true;
    return true;
  });
  if (!changed) return;
  ComposeScreen(e, e.graphics.dirty);
  const PixelRect area = e.graphics.dirty;
  RunEffect(e, 1, 0, {}, &area);
}

void TimedWait(Engine& e, uint32_t ms, bool click_ends) {
  e.platform.RemoveMessages({MessageKind::kLButtonUp, MessageKind::kChar});
  const uint32_t end = e.platform.NowMs() + ms;
  while (true) {
    Message next;
    const bool pending = e.platform.PeekMessage(&next);
    if (pending && PumpOneMessage(e) && click_ends && next.kind == MessageKind::kLButtonUp) return;
    AnimatePictures(e);
    const uint32_t now = e.platform.NowMs();
    if (static_cast<int32_t>(end - now) <= 0) return;
    if (!pending) e.platform.WaitMessage(NextAnimationDue(e, now, end));
  }
}

void WaitForTimer(Engine& e, uint32_t target_ms) {
  PumpOneMessage(e);
  while (static_cast<int32_t>(target_ms - e.platform.NowMs()) > 0) {
    if (!PumpOneMessage(e)) e.platform.WaitMessage(NextAnimationDue(e, e.platform.NowMs(), target_ms));
    AnimatePictures(e);
  }
}

}  // namespace velq
