// The engine's own idle chain: the screen the root machine's idle hook starts
// in the operational state once every notice screen is done.
#include "basictypes.h"
#include "lk1mcc.h"
#include "lk9idle.h"
#include "lk8menu.h"
#include "lk9image.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"

namespace {
// The organiser's condition that a clock or alarm set-up left the idle screen to restore first.
constexpr u16 kOrgIdleRestoreCond = 33;
constexpr u8 kKbdIdle = 1, kAnimStartOrRedraw = 4, kIndicatorMain = 1;
constexpr u16 kCall = 1, kAnimEnd = 0;
}  // namespace

// The attributes are the least the screen needs: the organiser's restore is a
// call (it comes back here); the media box's animation ends (the idle one, if
// it runs, goes on); no menu level; the idle animation is started or, when it
// runs already, only the idle text block is redrawn; the main display's
// indicator bar; the whole screen refreshed.
const t_mcc mcc_lk_idle_screen[LK_IDLE_CHAIN_LENGTH] = {
    {MCC_IF, SG_ORG, kOrgIdleRestoreCond, 0, kCall, mcc_lk_idle_init_restore, 0},
    {MCC_SET_KEYBOARD, kKbdIdle, 0, 0, 0, nullptr, 0},
    {MCC_DSPANIM, 0, 0, MBOX_ANIMATION, kAnimEnd, nullptr, 0},
    {MCC_MENU, SG_LOOK, 0, 0, LK_NO_MENU, nullptr, 0},
    {MCC_RESET_MENU_STACK, 0, 0, 0, 0, nullptr, 0},
    {MCC_CALL, 0, 0, 0, 0, mcc_set_disp_date_time_in_idle_screen, 0},
    {MCC_CALL, 0, 0, 0, 0, mcc_net_disp_plmn, 0},
    {MCC_ANIMATION, kAnimStartOrRedraw, IDLE_ANIMATION, 0, 0, nullptr, 0},
    {MCC_DISPLAY_INDICATOR, kIndicatorMain, 0, 0, 0, nullptr, 0},
    {MCC_SCREEN_DISPLAY, 0, 0, 0, 128, nullptr, 128},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
