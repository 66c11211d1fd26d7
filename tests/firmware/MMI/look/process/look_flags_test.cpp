// The look's flag accessors and the main-menu moves by the side keys.
#include <gtest/gtest.h>

#include "lk1look.h"
#include "lk8menu.h"
#include "lk9util.h"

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

}  // namespace
