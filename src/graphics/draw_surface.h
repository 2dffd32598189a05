// One picture drawn onto another, split by rows: DrawSurface draws every
// row of a placed picture; the composition draws row by row and leaves out
// what a picture above hides.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graphics/draw_runs.h"
#include "graphics/surface.h"
#include "platform/pixel_rect.h"

namespace velq {

enum class DrawKind { kCopy, kKeyed, kMasked, kPaletted };

// Destination columns [start, end) of one row.
struct ColumnSpan {
  int32_t start, end;
};

// Destination columns [start, end) of destination row y.
struct RowPiece {
  int32_t y, start, end;
};

// Blue, green, red of every palette index of a paletted picture; an index
// past the palette the file supplied shows black.
using PaletteColors = std::array<std::array<uint8_t, 3>, 256>;

// A picture clipped and ready to draw: destination rows [y, y + h) and
// columns [x, x + w) take source rows and columns from (sx, sy) on (sy
// counted from the top). Points into `src` and its run memo: valid while
// neither changes.
struct PlacedPicture {
  const Surface* src = nullptr;
  const DrawRuns* runs = nullptr;  // keyed, masked and keyed paletted pictures
  int x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0;
  int alpha = -1;  // -1, or the blend factor 0..255
  DrawKind kind = DrawKind::kCopy;
  const PaletteColors* colors = nullptr;  // paletted pictures
};

// Clips src's current cell at (x, y) to `clip` and to dst. False when
// nothing would be drawn: a picture of a depth or mode that is never drawn,
// a cell off the strip, or nothing inside the clip. A paletted picture's
// colours are worked out into `colors`, which must outlive the placement.
bool PlacePicture(const Surface& src, const Surface& dst, const PixelRect& clip, int x, int y, PaletteColors* colors,
                  PlacedPicture* out);

// Destination columns [start, end) of row y copied from the picture as it
// stands; the `kept` key pixels inside them (the next `kept` entries of
// the list the spans were made with, in order) keep what lies below.
struct CopySpan {
  int32_t y, start, end, kept;
};

// Whether every pixel the placed picture draws is a plain copy of it (no
// blend), so its draws can be made into CopySpans.
bool CopiedAsIs(const PlacedPicture& p);

// Appends the copy spans of a piece (inside the placed rectangle) of a
// picture CopiedAsIs: one span for runs with only a few key pixels between
// them, those key pixels appended to `kept`. One long copy costs less than
// many short ones.
void AppendCopySpans(const PlacedPicture& p, const RowPiece& piece, std::vector<CopySpan>* spans,
                     std::vector<ColumnSpan>* kept);

// The drawing loops built for one kind of processor. Every kind draws the
// same pixels; they differ only in the instructions used.
struct DrawKernels {
  const char* name;
  // Draws the destination rows [top, bottom) of the placed picture.
  void (*rows)(const PlacedPicture& p, Surface& dst, int top, int bottom);
  // Draws only the pieces [first, last) (each inside the placed rectangle),
  // exactly as `rows` draws those pixels.
  void (*pieces)(const PlacedPicture& p, Surface& dst, const RowPiece* first, const RowPiece* last);
  // Draws the spans from `first` on (up to `last`) that lie in row `top`
  // or below, made by AppendCopySpans, taking their key pixels from
  // `*kept` on. Returns the first span not drawn and leaves `*kept` at the
  // first key pixel not used.
  const CopySpan* (*copies)(const PlacedPicture& p, Surface& dst, const CopySpan* first, const CopySpan* last, int top,
                            const ColumnSpan** kept);
};

// Built for the baseline of the target: runs on every processor.
const DrawKernels& PortableKernels();
// Every kind this build has and this processor runs: the portable ones
// first, then each wider kind (256-bit, then 512-bit integer vectors).
const std::vector<const DrawKernels*>& AvailableKernels();
// The fastest kernels this processor runs, chosen on first use.
const DrawKernels& BestKernels();

// DrawSurface with the given kernels (tests compare every kind).
void DrawSurfaceWith(const DrawKernels& k, const Surface& src, Surface& dst, const PixelRect& clip, int x, int y);

// Appends, in order, the destination columns of row y that the picture
// replaces outright (a drawn pixel with alpha -1 or 255 and, for a masked
// picture, a mask of 0), so whatever lies below them there is never seen.
// Conservative: a column it leaves out may still be covered.
void AppendOpaqueColumns(const PlacedPicture& p, int y, std::vector<ColumnSpan>* out);

}  // namespace velq
