// The built-in transitions behind RunEffect. Each shows the area of the
// screen Surface (or, for the scrolls and mosaics, the whole picture) on
// the window in its own way; RunEffect does the common beginning and end.
// The area is already on the screen (possibly empty).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/surface.h"
#include "platform/pixel_rect.h"

namespace velq {

struct Engine;

// Single frames of the blending transitions (benchmarks time these).
// CrossFadeFrame: every other byte of the area, from byte `parity` of each
// row, of the work Surface becomes display * (255 - level) + screen * level;
// the area of the window picture becomes that of the work Surface (not
// presented).
void CrossFadeFrame(Engine& e, const PixelRect& a, int level, int parity);
// CrossFadeBoth: the frame after two frames at once, the bytes of parity 0
// at `level0` and those of parity 1 at `level1`, each as CrossFadeFrame
// would blend them.
void CrossFadeBoth(Engine& e, const PixelRect& a, int level0, int level1);
// MaskFadeFrame: each pixel of the display starts fading from the old
// picture once the level passes its mask value and shows the new one 255
// levels later. The work Surface holds the mask value in all three bytes
// of each pixel, as the mask transitions tile it.
void MaskFadeFrame(Engine& e, const PixelRect& a, int level, const PixelBuffer& old_picture);

void RunBlinds(Engine& e, const PixelRect& a, int32_t duration_ms, bool columns, bool reverse);
void RunComb(Engine& e, const PixelRect& a, int32_t duration_ms, bool columns, bool reverse);
void RunScroll(Engine& e, int32_t duration_ms, int number);
void RunCrossFade(Engine& e, const PixelRect& a, int32_t duration_ms);
void RunMaskWipe(Engine& e, const PixelRect& a, int32_t duration_ms, std::string_view mask);
void RunMaskFade(Engine& e, const PixelRect& a, int32_t duration_ms, std::string_view mask);
// Mosaic out leaves the old picture in coarse blocks; mosaic in resolves
// the new one from coarse blocks.
void RunMosaicOut(Engine& e, int32_t duration_ms);
void RunMosaicIn(Engine& e, int32_t duration_ms);

}  // namespace velq
