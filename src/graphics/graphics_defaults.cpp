// The graphics subsystem's defaults: what every start of the engine and
// every play reset put back.
#include "core/engine.h"
#include "graphics/graphics.h"

namespace velq {

void SetGraphicsEngineStartDefaults(Engine& e) {
  e.graphics.transparency_default = TransparencyMode::kLeftUp;
  e.graphics.image_plugins.clear();
  e.graphics.archives.clear();
  e.graphics.effect_table = DefaultEffectTable();
  // A new start of the engine brings the standard arrow back.
  if (e.graphics.custom_cursor) e.platform.SetCursor("", nullptr);
  e.graphics.custom_cursor = false;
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
  p.background_name = "black";
  for (StandingPicture& s : p.standing) s.name.clear();
  for (SpriteInfo& s : p.sprites) {
    s.x = s.y = 0;
    s.name.clear();
  }
  p.monochrome = 0;
  p.nega = 0;
}

}  // namespace velq
