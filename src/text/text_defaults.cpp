// The text subsystem's defaults: what every start of the engine and every
// play reset put back.
#include <algorithm>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "text/text.h"

namespace velq {

void ResetTextAtEngineStart(Engine& e) {
  TextStartDefaults& settings = e.text;
  settings = TextStartDefaults{};
  TextResetFlags& flags = e.text;
  flags = TextResetFlags{};
}

void CreateGlyphBuffer(Engine& e) {
  // White text is drawn onto an opaque black cell.
  e.text.glyph_buffer.Create(128, 128, 24);
  e.text.glyph_buffer.Fill(PixelRect{0, 0, 128, 128}, 0, 0, 0);
}

void CreateTextLayer(Engine& e) {
  e.text.text_layer.Create(kScreenWidth, kScreenHeight, 24);
  e.text.text_layer.Fill(kScreenRect, 0, 0, 0);
  // One byte for each screen pixel: 640 x 480 gives 307200. The mask must match the layer's size,
  // so both are set up together.
  e.text.coverage_mask.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
}

void ClearTextSurfaces(Engine& e) {
  TextState& t = e.text;
  // Takes the buffer's own bounds, not 128 x 128, because EnsureGlyphBuffer enlarges it for big
  // character cells.
  t.glyph_buffer.Fill(t.glyph_buffer.Bounds(), 0, 0, 0);
  t.text_layer.Fill(kScreenRect, 0, 0, 0);
  std::fill(t.coverage_mask.begin(), t.coverage_mask.end(), uint8_t{0});
}

namespace {

// The pictures of the fresh cursors. Their file names stay empty: a name
// records only a cursor the script chose.
void LoadDefaultCursors(Engine& e) {
  TextState& t = e.text;
  const bool tolerate = e.graphics.tolerate_missing_images;
  e.graphics.tolerate_missing_images = true;
  for (size_t k = 0; k < t.wait_cursors.size(); ++k)
    LoadTaggedImage(e, t.wait_cursors[k].image, kDefaultWaitCursorTags[k]);
  e.graphics.tolerate_missing_images = tolerate;
}

}  // namespace

void ResetTextForPlay(Engine& e) {
  TextState& t = e.text;
  TextPlayDefaults& play = t;
  play = TextPlayDefaults{};
  TextResetFlags& flags = t;
  flags = TextResetFlags{};
  TextWindowLayout& layout = t.window;
  layout = TextWindowLayout{};
  t.current_face = t.selected_face;
  LoadDefaultCursors(e);
}

}  // namespace velq
