// The rectangle every area of the engine is held in.
#include "platform/pixel_rect.h"

#include <gtest/gtest.h>

#include <climits>

namespace velq {
namespace {

TEST(PixelRect, InclusiveEdgesAndSizesConvertWithoutWrapping) {
  // Inclusive edges 0 to 0 cover one pixel; right and bottom are stored one past the last pixel.
  EXPECT_EQ(PixelRect::FromInclusive(0, 0, 0, 0), (PixelRect{0, 0, 1, 1}));
  EXPECT_FALSE(PixelRect::FromInclusive(0, 0, 0, 0).Empty());
  // INT_MAX + 1 does not fit in an int, so the exclusive edge stays at INT_MAX.
  EXPECT_EQ(PixelRect::FromInclusive(5, 6, INT_MAX, INT_MAX), (PixelRect{5, 6, INT_MAX, INT_MAX}));
  // The right edge is limited to INT_MAX while the bottom is the plain sum, -3 + 4 = 1.
  EXPECT_EQ(PixelRect::At(INT_MAX - 1, -3, 10, 4), (PixelRect{INT_MAX - 1, -3, INT_MAX, 1}));
  EXPECT_EQ(PixelRect::At(INT_MIN, 0, -10, 1).right, INT_MIN);
}

TEST(PixelRect, EmptyRectanglesAddNothingAndDisjointOnesShareNothing) {
  const PixelRect a{0, 0, 10, 10}, b{20, 5, 30, 8};
  EXPECT_TRUE(PixelRect{}.Empty());
  EXPECT_TRUE((PixelRect{5, 5, 5, 9}).Empty());
  EXPECT_TRUE((PixelRect{5, 5, 2, 9}).Empty());
  EXPECT_EQ(Union(PixelRect{}, a), a);
  EXPECT_EQ(Union(a, PixelRect{7, 7, 7, 7}), a);
  EXPECT_EQ(Union(a, b), (PixelRect{0, 0, 30, 10}));
  EXPECT_TRUE(Intersect(a, b).Empty());
  // The larger left and top and the smaller right and bottom win.
  EXPECT_EQ(Intersect(a, PixelRect{-5, 5, 4, 50}), (PixelRect{0, 5, 4, 10}));
}

}  // namespace
}  // namespace velq
