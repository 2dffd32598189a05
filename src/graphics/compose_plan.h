// Which parts of the background and of the large pictures a composition
// draws: what lies under an opaque part of a picture drawn later is left
// out. Worked out row by row once and kept while the same pictures stand in
// the same places, so a scene composed again (a text page, a cursor, a
// repeated transition) skips the working out as well.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/draw_runs.h"
#include "graphics/draw_surface.h"
#include "platform/pixel_rect.h"

namespace velq {

// What a plan depends on for one planned picture: the picture, the runs
// memo it was drawn from (the memo is dropped and made anew whenever the
// picture's pixels, cells, key or alpha change, and the plan holds the one
// it used, so an address is never reused while compared), and the
// placement.
struct PlanKey {
  const Surface* src;
  const DrawRuns* runs;
  int x, y, w, h, sx, sy, alpha;
  DrawKind kind;
  bool operator==(const PlanKey&) const = default;
};

// What one planned picture draws, bottom row first: pieces for the
// drawing kernels, or, for a picture CopiedAsIs, ready copy spans and the
// key pixels they keep.
struct PlannedDraw {
  bool copied = false;
  std::vector<RowPiece> pieces;
  std::vector<CopySpan> copies;
  std::vector<ColumnSpan> kept;
};

struct ComposePlan {
  PixelRect area;
  std::vector<PlanKey> keys;                               // one a planned picture, bottom first
  std::vector<std::shared_ptr<const DrawRuns>> runs_kept;  // see PlanKey
  std::vector<PlannedDraw> draws;                          // one a planned picture, as `keys`
  std::vector<CopySpan> background;                        // the parts of the background drawn (none kept)
};

// The composed background and large pictures, kept across compositions.
// The large pictures (and whatever lies behind them) seldom change from one
// frame to the next while small ones animate over them, and drawing them
// costs the most; so once the same lower layers have been composed twice
// in a row, what they make is kept, and later compositions start from a
// copy of it and draw only the small pictures above.
//
// What one kept layer depends on: the picture (one of the engine's own,
// which live as long as it does), its version, which moves with any write
// to its pixels, palette or size, and every field of it and of its
// placement that decides what is drawn.
struct LayerKey {
  const Surface* src;
  uint64_t version;
  int x, y;
  int32_t width, height, bits, palette_size, alpha, key_red, key_green, key_blue, key_index, cell, cells;
  TransparencyMode mode;
  bool operator==(const LayerKey&) const = default;
};

struct KeptKey {
  LayerKey background;
  int32_t offset_width, offset_height;
  std::vector<LayerKey> layers;  // bottom first, up to the last large picture
  bool operator==(const KeptKey&) const = default;
};

struct KeptLayers {
  KeptKey kept;      // what `pixels` holds, over `valid`
  KeptKey previous;  // the lower layers of the composition before
  PixelRect valid;
  Surface pixels;
};

LayerKey KeyOfLayer(const Surface& s, int x, int y);

// Whether a picture of this cell size counts as large: a small one is
// drawn whole and hides nothing, since its rows cost less to draw than to
// plan, and it is drawn again in every composition.
bool LargePicture(int64_t w, int64_t h);

// Whether a placed picture takes part in planning: a small one is drawn
// whole and hides nothing, since its rows cost less to draw than to plan.
bool Planned(const PlacedPicture& p);

// The plan for the planned pictures among `pictures` (in drawing order)
// over `area` (on the screen): `memo`'s when it was made for the same, else
// worked out afresh and left in `memo`.
const ComposePlan& PlanFor(const std::vector<PlacedPicture>& pictures, const PixelRect& area,
                           std::shared_ptr<ComposePlan>* memo);

}  // namespace velq
