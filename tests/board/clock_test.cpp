#include <gtest/gtest.h>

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

TEST(EventQueue, FrameIsWholeCycles) {
  // 120/26 ms at 13 MHz.
  EXPECT_EQ(board::kCyclesPerFrame * 26, board::from_ms(120));
}

}  // namespace
