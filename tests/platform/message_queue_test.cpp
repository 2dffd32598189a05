/*
 * Fills a queue with messages and timer ticks, then drains it through Peek, Take and Remove to pin
 * down the order. Each test ends on an empty queue, so a leftover or doubled message shows.
 */
#include "platform/common/message_queue.h"

#include <gtest/gtest.h>

namespace velq {
namespace {

TEST(MessageQueue, TimerTicksWaitBehindEverythingElseAndCoalesce) {
  MessageQueue q;
  q.PushTimerTick(1);
  q.PushTimerTick(1);  // one tick of an id at a time
  q.PushTimerTick(2);
  q.Push({MessageKind::kLButtonUp, 3, 4, 0});
  q.Push({MessageKind::kChar, 0, 0, 0x20});
  Message m;
  ASSERT_TRUE(q.Peek(&m));
  EXPECT_EQ(m.kind, MessageKind::kLButtonUp);
  ASSERT_TRUE(q.Take(&m));
  EXPECT_EQ(m.kind, MessageKind::kLButtonUp);
  ASSERT_TRUE(q.Take(&m));
  EXPECT_EQ(m.kind, MessageKind::kChar);
  ASSERT_TRUE(q.Take(&m));
  EXPECT_EQ(m.kind, MessageKind::kTimer);
  EXPECT_EQ(m.param, 1u);
  // Tick 1 is already taken, so this discards the only one pending.
  q.DropTimerTicks(2);
  EXPECT_FALSE(q.Take(&m));
  EXPECT_TRUE(q.Empty());
}

TEST(MessageQueue, RemoveTakesOldestFirstUpToTheLimit) {
  MessageQueue q;
  for (int x = 0; x < 3; ++x) q.Push({MessageKind::kLButtonUp, x, 0, 0});
  q.Push({MessageKind::kMouseMove, 9, 9, 0});
  // Takes x = 0, leaving 1 and 2 and the mouse move.
  EXPECT_EQ(q.Remove({MessageKind::kLButtonUp}, 1), 1);
  Message m;
  ASSERT_TRUE(q.Take(&m));
  EXPECT_EQ(m.x, 1);
  EXPECT_EQ(q.Remove({MessageKind::kLButtonUp, MessageKind::kMouseMove}), 2);
  EXPECT_TRUE(q.Empty());
}

}  // namespace
}  // namespace velq
