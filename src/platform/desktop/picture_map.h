// Where a point of the drawing area falls in the 640x480 picture: what the
// input asks of the presenter, which alone knows how the picture is placed.
#pragma once

namespace velq {

class PictureMap {
 public:
  virtual ~PictureMap() = default;
  // The picture pixel under (x, y), in the drawing area's logical pixels.
  // Off the picture (on the bars around it): false, and coordinates
  // outside 0..639 x 0..479 that say on which side.
  virtual bool ToPicture(double x, double y, int* px, int* py) const = 0;
};

}  // namespace velq
