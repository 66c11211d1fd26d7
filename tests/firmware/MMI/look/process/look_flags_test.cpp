// The look's flag accessors, the main-menu moves by the side keys, the toolkit-indication
// and charger-start tests and the stored skin.
#include <gtest/gtest.h>

#include "lk1look.h"
#include "lk8menu.h"
#include "lk9util.h"
#include "look_rig.h"
#include "dsc0bitmap.h"
#include "hfd2pro.h"

namespace {

TEST(LookFlags, TheFlagWordTheCallerNames) {
  gs_look.v_flag = 0;
  gs_look.v_flag2 = 0;
  SetLookFlag(60, 1u << 4);  // any instruction but MCC_FLAG: the second word
  EXPECT_EQ(gs_look.v_flag, 0u);
  EXPECT_EQ(gs_look.v_flag2, 1u << 4);
  EXPECT_EQ(GetLookFlag2(), 1u << 4);
  EXPECT_EQ(GetLook2Flag(), 1u << 4);
  SetLookFlag(59, (1u << 16) | (1u << 30));  // MCC_FLAG: the first word
  EXPECT_EQ(gs_look.v_flag, (1u << 16) | (1u << 30));
  ResetLookFlag(59, 1u << 16);
  EXPECT_EQ(gs_look.v_flag, 1u << 30);
  ResetLookFlag(0, 1u << 4);
  EXPECT_EQ(gs_look.v_flag2, 0u);
  EXPECT_EQ(gs_look.v_flag, 1u << 30);
  gs_look.v_LockFlag = 7;
  EXPECT_EQ(Get_Lock_Flag(), 7u);
}

TEST(LookFlags, SideKeysWalkTheMainMenuRound) {
  gs_look.v_flag = 0;
  MenuId[0][0] = 0;
  MainMenuScrollLeftOnSecond();
  EXPECT_EQ(MenuId[0][0], 8);
  MainMenuScrollRightOnSecond();
  EXPECT_EQ(MenuId[0][0], 0);
  MainMenuScrollRightOnSecond();
  EXPECT_EQ(MenuId[0][0], 1);
  // In a call the in-call menu set moves, the other stays.
  gs_look.v_flag = FL_INCALL;
  MenuId[1][0] = 8;
  MainMenuScrollRightOnSecond();
  EXPECT_EQ(MenuId[1][0], 0);
  EXPECT_EQ(MenuId[0][0], 1);
  gs_look.v_flag = 0;
}

TEST(LookFlags, ToolkitIndicationsAndTheStoredSkin) {
  // The toolkit's commands to the user interface, and two of its other messages that are none.
  for (u16 op :
       {0x3613, 0x361B, 0x3623, 0x362B, 0x3633, 0x363B, 0x3643, 0x3653, 0x365B, 0x367B, 0x369B, 0x36A3, 0x36C3, 0x36D3})
    EXPECT_TRUE(lk_IsStkIndMsg(op)) << std::hex << op;
  EXPECT_FALSE(lk_IsStkIndMsg(0x36AB));  // the session abort the look names itself
  EXPECT_FALSE(lk_IsStkIndMsg(0x3614));
  EXPECT_FALSE(lk_IsChargingPowerOn());  // the stand-in's start-up cause is no charger start
  look_rig::Run([] {
    u8* b = hfd2_30ReadBlockNameInRamImage(LK_LCD_PATTERN_BLOCK);
    ASSERT_NE(b, nullptr);
    LcdPattern = 0;
    b[0] = 1;
    lk_Restore_LcdPattern();
    EXPECT_EQ(LcdPattern, 1);
    b[0] = 0;
    lk_Restore_LcdPattern();
    EXPECT_EQ(LcdPattern, 0);
    LcdPattern = 1;
  });
}

}  // namespace
