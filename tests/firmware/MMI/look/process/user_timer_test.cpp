// The look's seven user timers: an eighth asker gets none, and giving one
// back never frees another owner's timer.
#include <gtest/gtest.h>

#include "lk2utim.h"
#include "look_rig.h"

namespace {

TEST(LookUserTimer, AnEighthAskerGetsNoneAndTheSevenStayTheirOwners) {
  look_rig::Run([] {
    u32 taken[LK_NB_USER_TIMER];
    for (u32 i = 0; i < LK_NB_USER_TIMER; ++i) {
      taken[i] = lk2_GetTimer();
      EXPECT_EQ(taken[i], i + 1);  // codes 1 to 7, one per entry
    }
    EXPECT_FALSE(lk2_IsTimerFree());
    EXPECT_EQ(lk2_GetTimer(), LK_NO_USER_TIMER);
    // "None" neither starts nor stops anything, nor frees an entry.
    lk2_StartTimer(LK_NO_USER_TIMER, 1000);
    lk2_EndTimer(LK_NO_USER_TIMER);
    for (u32 i = 0; i < LK_NB_USER_TIMER; ++i) EXPECT_EQ(lk2_TimerList[i], taken[i]);
    // The last owner gives its entry back: only that one is free again.
    lk2_EndTimer(taken[LK_NB_USER_TIMER - 1]);
    for (u32 i = 0; i + 1 < LK_NB_USER_TIMER; ++i) EXPECT_EQ(lk2_TimerList[i], taken[i]);
    EXPECT_EQ(lk2_GetTimer(), u32{LK_NB_USER_TIMER});
  });
}

}  // namespace
