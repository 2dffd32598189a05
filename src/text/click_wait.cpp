// The click wait: discards earlier input, animates the wait cursor over a
// saved copy of the screen below it, hands right clicks to the system menu
// and ends on a left click, Space, Enter, the skip mode or autoclick.
#include <algorithm>
#include <vector>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "sound/sound.h"
#include "text/system_menu.h"
#include "text/text.h"
#include "text/wait_support.h"

namespace velq {
namespace {

// The DisplaySurface area under the cursor, one cell plus one pixel each
// way, clipped to the screen.
struct SavedArea {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;  // rows top-down, 3 bytes a pixel
};

SavedArea SaveArea(Surface& display, int x, int y, int width, int height) {
  SavedArea a;
  a.x = std::max(x, 0);
  a.y = std::max(y, 0);
  a.width = std::max(0, std::min(x + width, display.width) - a.x);
  a.height = std::max(0, std::min(y + height, display.height) - a.y);
  a.pixels.resize(static_cast<size_t>(a.width) * a.height * 3);
  for (int j = 0; j < a.height; ++j)
    std::copy_n(display.Row(a.y + j) + a.x * 3, a.width * 3,
                a.pixels.begin() + static_cast<ptrdiff_t>(j) * a.width * 3);
  return a;
}

void RestoreArea(Engine& e, const SavedArea& a) {
  Surface& display = e.graphics.display;
  for (int j = 0; j < a.height; ++j)
    std::copy_n(a.pixels.begin() + static_cast<ptrdiff_t>(j) * a.width * 3, a.width * 3,
                display.Row(a.y + j) + a.x * 3);
}

// Advances the cursor strip when its cell time has passed and redraws it.
void AnimateCursor(Engine& e, Surface& image, const SavedArea& saved, int cell_width) {
  const uint32_t now_ms = e.platform.NowMs();
  if (now_ms - image.animation_timestamp_ms <= static_cast<uint32_t>(std::max(image.cell_time_ms, 0))) return;
  if (image.animation_step == 0) image.animation_step = 1;
  image.current_cell += image.animation_step;
  if (image.current_cell >= image.cell_count || image.current_cell < 0) {
    if (image.animation_mode == AnimationMode::kOnce) {
      image.current_cell = image.cell_count - 1;
      image.animation_timestamp_ms = now_ms;
      return;
    }
    if (image.animation_mode == AnimationMode::kPingPong) {
      image.animation_step = -image.animation_step;
      image.current_cell += 2 * image.animation_step;
    }
    image.current_cell = std::clamp(image.current_cell, 0, image.cell_count - 1);
    if (image.animation_mode == AnimationMode::kLoop) image.current_cell = 0;
  }
  RestoreArea(e, saved);
  const int x = e.text.wait_cursor_x, y = e.text.wait_cursor_y;
  DrawSurface(image, e.graphics.display, PixelRect{x, y, x + cell_width, y + image.height}, x, y);
  if (saved.width > 0 && saved.height > 0) CopyDisplayToWindow(e, saved.x, saved.y, saved.width, saved.height);
  image.animation_timestamp_ms = now_ms;
}

uint32_t CursorDeadline(const Surface& image) {
  return image.animation_timestamp_ms + static_cast<uint32_t>(std::max(image.cell_time_ms, 0)) + 1;
}

}  // namespace

void ClickWait(Engine& e) {
  Platform& p = e.platform;
  TextState& t = e.text;
  ShellState& s = e.shell;
  p.RemoveMessages({MessageKind::kLButtonUp, MessageKind::kChar});
  s.left_click = s.right_click = 0;

  const WaitKind kind = t.wait_kind;
  Surface* image = kind == WaitKind::kNone ? nullptr : &t.wait_cursors[static_cast<size_t>(kind) - 1].image;
  const int cell_width = image ? image->CellWidth() : 0;
  // A strip whose cells are no pixel wide (the blank picture standing in for
  // a missing cursor file) shows nothing: animating it would only wake the
  // wait several times a second for nothing.
  const bool animates = image && image->HasImage() && image->cell_count > 1 && cell_width > 0;
  SavedArea saved;
  if (image) saved = SaveArea(e.graphics.display, t.wait_cursor_x, t.wait_cursor_y, cell_width + 1, image->height + 1);

  const uint32_t t0_ms = p.NowMs();
  for (;;) {
    const bool autoclick = t.autoclick_on != 0;
    const uint32_t autoclick_end_ms = t0_ms + static_cast<uint32_t>(std::max(t.autoclick_ms, 0));
    if (autoclick && p.NowMs() >= autoclick_end_ms) break;
    uint32_t deadline_ms = autoclick ? autoclick_end_ms : UINT32_MAX;
    if (animates) deadline_ms = std::min(deadline_ms, CursorDeadline(*image));
    // In the skip mode the wait ends at once: only a message already queued
    // is handled (a right click there stops the skip and still counts).
    const bool skipping = !autoclick && s.skip_to_choice;
    PumpWithDeadline(e, skipping ? p.NowMs() : NextAnimationDeadline(e, deadline_ms));
    if (!autoclick) {
      if (s.left_click) {
        s.left_click = 0;
        break;
      }
      if (s.skip_to_choice) break;
      if (s.right_click) {
        s.right_click = 0;
        SystemMenu(e, -1);
        if (t.reset_requested || t.game_loaded) return;
      }
    }
    AnimatePictures(e);
    if (animates) AnimateCursor(e, *image, saved, cell_width);
  }

  if (!s.skip_to_choice) PlayVoice(e, e.sound.click_voice[kind == WaitKind::kPage ? 1 : 0]);
  if (image) {
    RestoreArea(e, saved);
    if (saved.width > 0 && saved.height > 0) CopyDisplayToWindow(e, saved.x, saved.y, saved.width, saved.height);
    t.wait_kind = WaitKind::kNone;
  }
}

}  // namespace velq
