// The wait's clock comparisons.
#include "core/wait.h"

#include <gtest/gtest.h>

namespace velq {
namespace {

// The millisecond clock wraps after 49.7 days; a deadline just past the
// wrap still lies ahead of a clock just before it, and the sooner of two
// deadlines is the one reached first, not the smaller number.
TEST(WaitClock, ComparisonsHoldAcrossTheWrap) {
  constexpr uint32_t kLate = 0xFFFFFFF0u;
  EXPECT_FALSE(ClockReached(kLate, 5));
  EXPECT_TRUE(ClockReached(5, kLate));
  EXPECT_TRUE(ClockReached(kLate, kLate));
  EXPECT_FALSE(ClockReached(kLate - 1, kLate));
  EXPECT_EQ(ClockSooner(kLate, 5, kLate + 3), kLate + 3);
  EXPECT_EQ(ClockSooner(kLate, kLate + 20, 0xFFFFFFFFu), 0xFFFFFFFFu);
  EXPECT_EQ(ClockSooner(10, 20, 15), 15u);
}

}  // namespace
}  // namespace velq
