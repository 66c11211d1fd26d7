// The look process: its one state sends every event to the dispatcher; its
// start sets up the display, the process instance, the two machines and the
// application modules.
#include "lk0look.h"

#include "basictypes.h"
#include "lk1appvar.h"
#include "lk2dlist.h"
#include "lk2pres.h"
#include "lk2wait.h"
#include "lk3ebuf.h"
#include "lk8menu.h"
#include "hcl.h"
#include "kre1text.h"
#include "lk1hook.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk2edit.h"
#include "lk2err.h"
#include "lk2rep.h"
#include "lk7draw.h"
#include "lk1stage.h"
#include "lk1text.h"
#include "lk4disp.h"
#include "lk7trace.h"
#include "lk9idle.h"
#include "lk9image.h"
#include "lk9util.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "rtkconf.h"
#include "tra.h"
#include "upv0fct.h"
#include "hen.h"

extern const t_OperationDescriptor a_lk_StandbyLook[] = {
    RTK_DEFAULT_ROW(lk1_0dispatch, nullptr),
};

namespace {
constexpr u8 LK_UPV_MMI_READY = 0x01;  // bit of v_upv_ConfigMmi: the user interface is ready

constexpr u8 LK_NO_MENU = 255;

// What the start and a power-on after a charger start share: no screen, no menu, no animation
// and its timer value, the idle screen to be entered afresh.
void SetIdleMarks() {
  idle_search_disp = 0;
  lk6_ClearOneContext(LK_CTX_CURRENT, 0);
  CurrentMenu = LK_NO_MENU;
  gv_idle_inout = 1;
  gv_IdleCheck = 0;
  AnimationTimerV = 0;
  AnimationTimerId = NO_AINMATION;
  gs_look.v_flag |= FL_POWER_ON;
}
}  // namespace

void lk0_0InitLook() {
  lk1_InitStages();
  lk1_InitHooks();
  lk4_0InitLCD();
  kre_RegisterTextHooks();
  lk0_RegisterDriverQueries();
  f_color = 0;  // the one-shot texts' colour, as at a fresh start (a popup sets it for its skin)
  // The marks outside the root machine's record as at a fresh start: no PC synchronisation
  // loading, no idle redraw asked for by a cell-broadcast text, no key lock to come back.
  gv_PcLoading = 0;
  gv_CbIdleUpdate = 0;
  gv_KeylockReturn = gv_KeylockManual = 0;
  gv_act_manual_keylock = false;
  lk_LoadTextLanguage();
  p_tra1_AssertDisplay = lk_assert_display;
  u8 v_Instance;
  Rtk05_3CreateProcessInstance(PROCESS_MMI, &v_Instance);
  v_upv_ConfigMmi |= LK_UPV_MMI_READY;
  lk2_InitEditing();
  lk2_10init_mmi_root_fsm();
  lk2_11init_menu_edit_fsm();
  lk2_InitPresentation();
  lk2_InitWaits();
  lk8_InitMenus();
  lk1_InitApplications();
  // The colour set from the start: lists, popups and the organiser's screens drawn before any
  // menu has run have their colours. The stored skin is taken by the root machine's first idle
  // step (lk1_4idle_screen), once the parameter store has loaded its RAM image.
  GetMenuColor();
  lka_lkimgmel_Init();
  lkv_gv_IgnoreLongPress_Aftershort() = 0;
  SetIdleMarks();
  RTC_StopReq();
  // No tracker message is being sent or due, no call recorded, no low-battery switch-off shown.
  gv_TrackerSending = gv_TrackerCounter = 0;
  lkv_gv_call_on_rec() = 0;
  gv_Lowbattery_off = 0;
}

void lk0_1PowerOnLook() {
  SetIdleMarks();
  lk_StopTimer(TIMER_RTC_INIT_REQ);
  RTC_StopReq();
}
