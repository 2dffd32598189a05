// The graphics subsystem's defaults: what every start of the engine and
// every play reset put back.
#include "core/engine.h"
#include "graphics/graphics.h"

namespace velq {

void SetGraphicsEngineStartDefaults(Engine& e) {
  // A new start of the engine brings the standard arrow back.
  if (e.graphics.custom_cursor) e.platform.SetCursor("", nullptr);
  GraphicsStartDefaults& settings = e.graphics;
  settings = GraphicsStartDefaults{};
}

void ResetGraphicsForPlay(Engine& e) {
  GraphicsState& g = e.graphics;
  g.dirty = PixelRect{};
  // The window goes black at once; the other layers follow unseen.
  g.display.Fill(kScreenRect, 0, 0, 0);
  CopyDisplayToWindow(e, kScreenRect);
  g.screen.Fill(kScreenRect, 0, 0, 0);
  g.background.Fill(kScreenRect, 0, 0, 0);
}

void ResetPicturesForPlay(Engine& e) {
  PictureState& p = e.graphics.pictures;
  PicturePlayDefaults& play = p;
  play = PicturePlayDefaults{};
  // Each entry starts afresh but for what stays with it.
  for (StandingPicture& s : p.standing) {
    const int32_t x = s.x, y = s.y;
    s = StandingPicture{};
    s.x = x, s.y = y;
  }
  for (SpriteInfo& s : p.sprites) {
    const int32_t visible = s.visible;
    s = SpriteInfo{};
    s.visible = visible;
  }
}

}  // namespace velq
