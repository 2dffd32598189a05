#include "text/wait_support.h"

#include <algorithm>

#include "core/engine.h"
#include "shell/shell.h"

namespace velq {
namespace {

// When `s` will next change cell, if it animates at all.
bool DueTime(const Surface& s, uint32_t* due_ms) {
  if (!s.HasImage() || s.cell_count <= 1) return false;
  int32_t cell_ms = s.cell_time_ms;
  if (cell_ms == -1) {
    if (s.current_cell < 0 || s.current_cell >= static_cast<int32_t>(s.cell_time_list.size())) return false;
    cell_ms = s.cell_time_list[static_cast<size_t>(s.current_cell)];
  }
  if (cell_ms < 0) return false;
  // A strip that played once stays on its last cell.
  if (s.animation_mode == AnimationMode::kOnce && s.current_cell >= s.cell_count - 1) return false;
  *due_ms = s.animation_timestamp_ms + static_cast<uint32_t>(cell_ms) + 1;
  return true;
}

}  // namespace

bool PumpWithDeadline(Engine& e, uint32_t deadline_ms) {
  Platform& p = e.platform;
  // WaitMessage returns at once when something is already pending; the
  // look before taking keeps an empty take from moving the headless clock.
  p.WaitMessage(deadline_ms);
  Message pending;
  if (!p.PeekMessage(&pending)) return false;
  return PumpOneMessage(e);
}

uint32_t NextAnimationDeadline(Engine& e, uint32_t limit_ms) {
  const uint32_t now_ms = e.platform.NowMs();
  uint32_t deadline_ms = limit_ms;
  uint32_t due_ms = 0;
  const GraphicsState& g = e.graphics;
  for (int i = 0; i < kSpriteCount; ++i) {
    const SpriteInfo& info = g.pictures.sprites[static_cast<size_t>(i)];
    if (!info.name.empty() && info.visible && DueTime(g.sprite_surfaces[static_cast<size_t>(i)], &due_ms))
      deadline_ms = std::min(deadline_ms, due_ms);
  }
  for (size_t i = 0; i < g.standing_surfaces.size(); ++i)
    if (!g.pictures.standing[i].name.empty() && DueTime(g.standing_surfaces[i], &due_ms))
      deadline_ms = std::min(deadline_ms, due_ms);
  return std::max(deadline_ms, now_ms + 1);
}

}  // namespace velq
