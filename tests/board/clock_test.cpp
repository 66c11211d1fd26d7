#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "board/clock.h"

namespace {

using board::EventQueue;

TEST(EventQueue, SameInstantFiresInSchedulingOrder) {
  EventQueue q;
  std::vector<int> order;
  q.at(100, [&] { order.push_back(1); });
  q.at(50, [&] { order.push_back(0); });
  q.at(100, [&] { order.push_back(2); });
  q.at(100, [&] { q.at(100, [&] { order.push_back(3); }); });
  while (q.advance()) {
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(q.now(), 100u);
}

TEST(EventQueue, CancelledEventNeverFires) {
  EventQueue q;
  bool fired = false;
  auto id = q.after(10, [&] { fired = true; });
  EXPECT_TRUE(q.cancel(id));
  EXPECT_FALSE(q.cancel(id));
  q.run_until(1000);
  EXPECT_FALSE(fired);
  EXPECT_EQ(q.now(), 1000u);
}

// A place taken earlier orders an event among same-instant ones as if it had
// been scheduled then.
TEST(EventQueue, APlaceTakenEarlierKeepsItsOrder) {
  EventQueue q;
  std::vector<int> order;
  const EventQueue::Place early = q.take_place();
  q.at(100, [&] { order.push_back(2); });
  q.at(100, early, [&] { order.push_back(1); });
  q.at(100, q.take_place(), [&] { order.push_back(3); });
  q.run_until(100);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// Events cancelled and scheduled again many times over (as a timer moved at
// each frame) leave only the last of each pending, in time order; the slots
// of fired and cancelled events are used again, and an old id stays dead.
TEST(EventQueue, ManyCancelledEventsLeaveOnlyThePendingOnes) {
  EventQueue q;
  std::vector<int> fired;
  EventQueue::Id ids[3] = {};
  EventQueue::Id first = 0;
  for (int round = 0; round < 1000; ++round) {
    for (int k = 0; k < 3; ++k) {
      if (ids[k]) {
        EXPECT_TRUE(q.cancel(ids[k]));
      }
      ids[k] = q.at(1000 + 10 * (2 - k) + round, [&fired, k] { fired.push_back(k); });
      if (first == 0) first = ids[k];
    }
  }
  EXPECT_FALSE(q.pending(first));
  EXPECT_FALSE(q.cancel(first));
  for (auto id : ids) EXPECT_TRUE(q.pending(id));
  q.run_until(5000);
  EXPECT_EQ(fired, (std::vector<int>{2, 1, 0}));
  EXPECT_TRUE(q.empty());
  for (auto id : ids) EXPECT_FALSE(q.pending(id));
}

// An action whose captures exceed the in-place buffer is kept all the same.
TEST(EventQueue, ALargeCaptureIsKept) {
  EventQueue q;
  std::array<std::uint64_t, 16> big{};
  big[15] = 42;
  std::uint64_t seen = 0;
  q.after(1, [big, &seen] { seen = big[15]; });
  q.run_until(1);
  EXPECT_EQ(seen, 42u);
}

TEST(EventQueue, FrameIsWholeCycles) {
  // 120/26 ms at 13 MHz.
  EXPECT_EQ(board::kCyclesPerFrame * 26, board::from_ms(120));
}

}  // namespace
