// The key-lock watch of the frame interrupt: while armed it compares the
// kernel tick with the interval from the start tick (included) to the end tick
// (excluded), modulo 2^32; a tick outside it raises event 0 of task 5 and
// marks the watch expired.
#include <gtest/gtest.h>

#include <string>

#include "din1frame.h"
#include "din_harness.h"
#include "hen.h"
#include "kernel_harness.h"

namespace {

using namespace din_test;

struct KeyLockCase {
  const char* name;
  std::uint32_t start, end, tick;
  bool fires;
};

class KeyLockWatch : public testing::TestWithParam<KeyLockCase> {};

TEST_P(KeyLockWatch, FiresOnlyOutsideTheInterval) {
  const KeyLockCase& c = GetParam();
  power_on(fresh_dir("keylock"));
  kh::init({{5, 60, [] {
               for (;;) hw_wait_for_interrupt();
             }}});
  int frame = 0;
  std::uint8_t status_after = 0xFF;
  kh::on_frame([&] {
    ++frame;
    if (frame == 2) {
      v_hen_KeyLockTimerStartTick = c.start;
      v_hen_KeyLockTimerExpireedTick = c.end;
      v_hen_KeyLockTimerStatus = 1;
      // The frame interrupt moves the kernel tick on every second frame before
      // the watch looks at it: the watch sees c.tick.
      const bool tick_follows = ((v_din1_RtkTick + 1) & 1) == 0;
      v_Rtk_TickCounter = c.tick - (tick_follows ? 1 : 0);
    } else if (frame == 3) {
      status_after = v_hen_KeyLockTimerStatus;
      v_hen_KeyLockTimerStatus = 0;
      kh::finish();
    }
  });
  kh::run(board::from_ms(50));
  EXPECT_EQ(status_after, c.fires ? 3 : 1);
  EXPECT_TRUE(kh::errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Ticks, KeyLockWatch,
                         testing::Values(KeyLockCase{"wrap_inside_before_zero", 0xFFFFFFF0, 0x10, 0xFFFFFFF5, false},
                                         KeyLockCase{"wrap_inside_after_zero", 0xFFFFFFF0, 0x10, 0x0F, false},
                                         KeyLockCase{"wrap_start_included", 0xFFFFFFF0, 0x10, 0xFFFFFFF0, false},
                                         KeyLockCase{"wrap_end_excluded", 0xFFFFFFF0, 0x10, 0x10, true},
                                         KeyLockCase{"wrap_before_start", 0xFFFFFFF0, 0x10, 0xFFFFFFEF, true},
                                         KeyLockCase{"plain_inside", 100, 200, 150, false},
                                         KeyLockCase{"plain_end", 100, 200, 200, true},
                                         KeyLockCase{"plain_before_start", 100, 200, 99, true}),
                         [](const testing::TestParamInfo<KeyLockCase>& i) { return std::string(i.param.name); });

}  // namespace
