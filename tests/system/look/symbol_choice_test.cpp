// The symbol choice of a letter editor on the booted handset: the look opens the editor process's
// predictive-text editor from a script (as an application's screen does), the right soft key on the
// board's keypad steps the editor process's input mode to its symbols, and the look draws the choice:
// the screenshot's grid picture at (2, 37) with the strip at the right and the rows left of the grid
// in the light skin's background is compared with a golden ImageMagick draws from that geometry and the
// picture's colour (region compare, tolerance 0). The right soft key in the symbols cancels them.
#include <gtest/gtest.h>

#include <string>

#include "board/keypad.h"
#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "key_rig.h"
#include "lk1look.h"
#include "lk1mcc.h"
#include "lk1stage.h"
#include "lk2edit.h"
#include "lk2ibox.h"
#include "lk3ebuf.h"
#include "lk7draw.h"
#include "rtkconf.h"
#include "screen_region.h"

namespace symbol_choice_test {

const t_mcc kWriteChain[] = {t_mcc{MCC_EDIT, 1, ED_T9, 0xFFFF, 0, nullptr, 0}, t_mcc{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};

// A key tapped on the keypad.
void Tap(key_rig::Rig& rig, const char* name) {
  const u8 code = *board::find_key(name)->code;
  rig.press(code);
  rig.run_ticks(10);
  rig.release(code);
  rig.run_ticks(20);
}

TEST(SymbolChoiceOnTheHandset, TheSymbolsModeShowsTheGridOverTheEditor) {
  key_rig::Rig rig;
  rig.settle_long();
  rig.call_in(PROCESS_MMI, [] {
    LcdPattern = 1;
    GetMenuColor();
    lk3_0InitEditBuffer();
    lk2_12start_menu_edit_fsm(kWriteChain, nullptr);
  });
  rig.run_ticks(30);
  ASSERT_EQ(gs_look.s_me.v_State, MCC_EDIT_S) << "the editor process confirmed the editor";
  ASSERT_EQ(gs_Editor.v_Editor, ED_T9);
  EXPECT_FALSE(InputSym_Exists(&gs_SymInput));
  // The right soft key steps the input mode: letters, predictive text, symbols, numbers.
  for (int i = 0; i < 4 && !InputSym_Exists(&gs_SymInput); ++i) Tap(rig, "SOFT2");
  ASSERT_TRUE(InputSym_Exists(&gs_SymInput)) << "the editor process announced its symbols";
  EXPECT_EQ(gs_Editor.s_InputBox.T9Mode, 4);
  const std::string grid = look_rig::Art("t9_symbox_02", 2, 37);  // ICON_T9_SYMBOX_02 (icon 9), 16 x 13
  EXPECT_TRUE(look_rig::RegionMatches("symbol_grid_left", LK_SKIN_LIGHT, grid, 0, 37, 20, 13));
  EXPECT_TRUE(look_rig::RegionMatches("symbol_strip", LK_SKIN_LIGHT, "", 124, 21, 4, 90));
  // The right soft key in the symbols cancels the choice: it goes.
  Tap(rig, "SOFT2");
  EXPECT_FALSE(InputSym_Exists(&gs_SymInput));
  rig.call_in(PROCESS_MMI, [] { lk_stop_all_editor(); });
  rig.run_ticks(10);
}

}  // namespace symbol_choice_test
