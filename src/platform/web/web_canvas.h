// The window picture as the page shows it: the engine's 640x480 picture
// (bottom-up blue-green-red) turned into top-down RGBA for the canvas, and
// kept after the run so the page can still be read.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace velq {

class WebCanvas {
 public:
  // Converts the area of `picture` and shows it on the canvas.
  void Present(const WindowPicture& picture, const PixelRect& area);
  // The whole picture as RGBA, top row first, fresh from `picture` when
  // one is given (else as last converted).
  const uint8_t* Rgba(const WindowPicture* picture);
  // Puts `bgr` (the area's pixels, blue-green-red, rows top first) over
  // the converted picture, without showing it.
  void Overlay(const PixelRect& area, const std::vector<uint8_t>& bgr);

 private:
  void Convert(const WindowPicture& picture, const PixelRect& area);
  std::vector<uint8_t> rgba_ = std::vector<uint8_t>(size_t{kScreenWidth} * kScreenHeight * 4, 0);
};

// Converts the area into `rgba` (640x480x4, top-down); alpha is opaque.
void ConvertToRgba(const WindowPicture& picture, const PixelRect& area, uint8_t* rgba);

}  // namespace velq
