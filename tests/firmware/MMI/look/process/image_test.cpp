// Images placed on a screen: frames step on the image's own user timer and
// go round, a still frame stops the stepping, a stored screen gives the timer
// back and its image comes back on the frame it showed, an image that finds
// no free user timer stays on its first frame, and the pictures land where
// their table puts them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dsc0low.h"
#include "lk1look.h"
#include "lk1stage.h"
#include "lk2utim.h"
#include "lk6ctx.h"
#include "lk6rest.h"
#include "lk7draw.h"
#include "lk9image.h"
#include "rtkgener.h"
#include "look_rig.h"

#include "screen_region.h"

namespace {

using look_rig::g_stages;

u16 Pixel(int x, int y) { return vScreenMem[0][y * LCD_WIDTH + x]; }
// Kernel ticks of a frame of vp_Ms milliseconds (two TDMA frames of 4.615 ms a tick, rounded up).
u32 Ticks(u32 vp_Ms) { return ((vp_Ms * 1000) / 4615) / 2 + 1; }
const t_DspImage& SlotImage(u8 slot) { return gs_look.s_me.a_RestoreProc[slot].s_RestoreData.s_Image; }
int TimersTaken() {
  int n = 0;
  for (u32 t : lk2_TimerList) n += t != 0;
  return n;
}

// The waiting animation (built-in picture 5): four 16 x 16 frames of 250 ms at (56, 60), the
// drawn pictures wait_0 to wait_3 (their magenta transparent).
::testing::AssertionResult Waiting(int frame) { return look_rig::ShowsArt("wait_" + std::to_string(frame), 56, 60); }

TEST(LookImage, FourFramesGoRoundOnTheImagesOwnTimer) {
  look_rig::Run([] {
    g_stages.engine_parsers = true;
    Reg_Draw_Image(nullptr, LK_IMG_STORE_BINARY, 5, 0x1234, 0, 0);
    EXPECT_TRUE(Waiting(0));
    EXPECT_EQ(Pixel(72, 60), 0) << "nothing right of the picture";
    const t_DspImage& im = SlotImage(0);
    EXPECT_EQ(gs_look.s_me.a_RestoreProc[0].v_RestoreType, RESTORE_IMAGE);
    EXPECT_NE(im.v_TimerId, 0);
    const std::vector<int> expected = {1, 2, 3, 0, 1, 2};
    u32 start = v_Rtk_TickCounter;
    for (int frame : expected) {
      while (im.v_CurFrame != frame && v_Rtk_TickCounter - start < 2 * Ticks(250)) look_rig::Wait(1);
      // Each frame stays its 250 ms on the kernel's tick counter (seen within the rig's step of the clock).
      EXPECT_NEAR(static_cast<double>(v_Rtk_TickCounter - start), static_cast<double>(Ticks(250)), 2.0) << frame;
      start = v_Rtk_TickCounter;
      EXPECT_TRUE(Waiting(frame));
    }
    look_rig::TakeSent();
  });
}

TEST(LookImage, AStillFrameEndsTheMainMenuItemsAnimation) {
  look_rig::Run([] {
    g_stages.engine_parsers = true;
    // Store 1 image 4 is the fifth main-menu item: grid column 1, row 1, 42 x 30 at (43, 51).
    Reg_Draw_Image(nullptr, LK_IMG_STORE_OGM, 4, 0x1234, 0, 0);
    const t_DspImage& im = SlotImage(0);
    EXPECT_EQ(im.s_Pos.x, 43);
    EXPECT_EQ(im.s_Pos.y, 51);
    EXPECT_EQ(im.s_Pos.w, 42);
    EXPECT_EQ(im.s_Pos.h, 30);
    EXPECT_EQ(Pixel(43, 51), AnimationTable[16].bitmap[0] | (AnimationTable[16].bitmap[1] << 8));
    look_rig::Wait(3 * (Ticks(75) + 1));  // each expiry handled a tick after it ends
    EXPECT_EQ(im.v_CurFrame, 3);
    const u16 last = Pixel(84, 80);
    EXPECT_EQ(last, AnimationTable[19].bitmap[0] | (AnimationTable[19].bitmap[1] << 8));
    look_rig::Wait(10 * Ticks(75));
    EXPECT_EQ(im.v_CurFrame, 3) << "the fourth frame is still";
    look_rig::TakeSent();
  });
}

TEST(LookImage, AStoredScreenGivesItsTimerBackAndResumesOnItsFrame) {
  look_rig::Run([] {
    g_stages.engine_parsers = true;
    g_stages.engine_contexts = true;
    Reg_Draw_Image(nullptr, LK_IMG_STORE_BINARY, 5, 0x1234, 0, 0);
    look_rig::Wait(2 * (Ticks(250) + 1));
    EXPECT_EQ(SlotImage(0).v_CurFrame, 2);
    EXPECT_EQ(TimersTaken(), 1);
    lk6_0StoreContext(LK_CTX_NOCALL, 1);
    EXPECT_EQ(TimersTaken(), 0) << "a stored image holds no timer";
    std::memset(vScreenMem[0], 0, sizeof vScreenMem[0]);
    look_rig::Wait(4 * Ticks(250));
    EXPECT_EQ(Pixel(60, 64), 0) << "a stored image does not draw";

    lk6_1RestoreContext(LK_CTX_NOCALL, 0);
    EXPECT_TRUE(Waiting(2));
    EXPECT_EQ(TimersTaken(), 1);
    look_rig::Wait(Ticks(250) - 2);
    EXPECT_TRUE(Waiting(2)) << "a whole frame's time after the restore";
    look_rig::Wait(3);
    EXPECT_TRUE(Waiting(3));
    look_rig::TakeSent();
  });
}

TEST(LookImage, WithoutAFreeUserTimerAnImageStaysOnItsFirstFrame) {
  look_rig::Run([] {
    g_stages.engine_parsers = true;
    for (int i = 0; i < LK_NB_USER_TIMER; ++i) lk2_GetTimer();
    Reg_Draw_Image(nullptr, LK_IMG_STORE_BINARY, 5, 0x1234, 0, 0);
    EXPECT_EQ(SlotImage(0).v_TimerId, 0);
    look_rig::Wait(3 * Ticks(250));
    EXPECT_TRUE(Waiting(0));
    // The screen ends: nothing of the others' timers is given back.
    lk6_ClearRestoreProc(&gs_look.s_me, LK_CLEAR_TYPE_CURRENT);
    EXPECT_EQ(TimersTaken(), LK_NB_USER_TIMER);
    look_rig::TakeSent();
  });
}

TEST(LookImage, BackgroundOutlineAndTransparentPlacement) {
  look_rig::Run([] {
    // A rectangle larger than the picture: the rest is background; mode 0x16
    // takes the rectangle and draws a one-pixel outline around it.
    PB_SearchOutLineColorExt = 0x4321;
    t_Position_t r{};
    r.x = 10, r.y = 20, r.w = 30, r.h = 30;
    Reg_Draw_Image(&r, LK_IMG_STORE_BINARY, 5, 0x1234, 0, LK_IMG_MODE_POS | LK_IMG_MODE_SIZE | LK_IMG_MODE_OUTLINE);
    EXPECT_EQ(Pixel(14, 24), look_rig::ArtPixel("wait_0", 4, 4));
    EXPECT_EQ(Pixel(30, 40), 0x1234) << "background outside the picture";
    EXPECT_EQ(Pixel(10, 20), 0x4321);
    EXPECT_EQ(Pixel(40, 35), 0x4321) << "right side at x + w";
    EXPECT_EQ(Pixel(25, 50), 0x4321) << "bottom at y + h";
    // rop 7 over the neutral background fills nothing: what was there stays
    // beside the picture (the no-SIM picture, 64 x 44, at the area's corner).
    std::memset(vScreenMem[0], 0, sizeof vScreenMem[0]);
    t_Position_t big{};
    big.w = 100, big.h = 60;
    t_DspImage mine{};
    lk_DisplayImage(&big, &mine, LK_IMG_STORE_BINARY, 25, 0xFFFF, LK_IMG_ROP_TRANSPARENT,
                    LK_IMG_MODE_POS | LK_IMG_MODE_SIZE);
    EXPECT_TRUE(look_rig::ShowsArt("nosim", 0, 0));
    ASSERT_EQ(look_rig::ArtPixel("nosim", 0, 0), 0xF81F);
    EXPECT_EQ(Pixel(0, 0), 0) << "the picture's magenta lets the screen through";
    EXPECT_EQ(Pixel(64, 43), 0);
    EXPECT_EQ(Pixel(80, 50), 0);
    EXPECT_EQ(gs_look.s_me.a_RestoreProc[1].v_RestoreType, RESTORE_NONE) << "lk_DisplayImage registers nothing";
    look_rig::TakeSent();
  });
}

}  // namespace
