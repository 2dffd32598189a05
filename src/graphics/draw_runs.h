// Where a keyed or masked picture's visible pixels lie, row by row, found
// once per image and reused by every draw of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/surface.h"

namespace velq {

// Source columns [start, end) of one row: pixels not the key, or under a
// mask of 0 (`partial` false), or pixels drawn from the worked-out shares of
// `DrawRuns` (`partial` true, alpha pictures only: a run with some mask
// strictly between 0 and 255). Key pixels and pixels under a mask of 255
// belong to no run.
struct DrawRun {
  int32_t start, end;
  bool partial;
};

struct DrawRuns {
  // What the runs were found for; any difference means they are stale
  // (and the holder's pixel version, kept beside its memo).
  const uint8_t* pixels = nullptr;
  size_t bytes = 0;
  int32_t width = 0, height = 0, bits = 0, cells = 0;
  TransparencyMode mode = TransparencyMode::kCopy;
  uint32_t key = 0;
  int32_t alpha = -1;  // alpha pictures: the alpha, 0..255, or -1
  // Runs of row y (from the top) are runs[row_first[y] .. row_first[y + 1]),
  // in order of columns. Alpha runs stay inside the picture half of a cell.
  std::vector<uint32_t> row_first;
  std::vector<DrawRun> runs;
  // Alpha pictures, for every byte of the picture columns only (the
  // picture half of every cell, cell after cell: column i of cell c at
  // c * half + i, so shares_width = cells * half pixels a row) and
  // bottom-up as the pixels (row y from the top at (height - 1 - y) *
  // shares_width): the picture's share T[s][o] and the weight left for
  // what is behind, 255 - o, with o the mask's weight 255 - mask (its blue
  // byte) scaled by the alpha. A draw makes d = source + T[d][rest]. The
  // weight is kept for each of a pixel's three bytes, not once a pixel:
  // spreading it at draw time costs the blend more than the bytes saved.
  int32_t shares_width = 0;
  std::vector<uint8_t> source, rest;
};

// The key a LeftUp or ColorKey picture is drawn with: 0xRRGGBB laid out as
// blue | green << 8 | red << 16 for 24 bits, the palette index for 8 bits.
uint32_t DrawKey(const Surface& s);

// The runs of a LeftUp or ColorKey (24- or 8-bit) or Alpha (24-bit) picture,
// from its memo when that still fits the picture, else found afresh and
// remembered.
const DrawRuns& RunsFor(const Surface& s);

// A 24-bit pixel as blue | green << 8 | red << 16.
inline uint32_t Pixel24(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16);
}

}  // namespace velq
