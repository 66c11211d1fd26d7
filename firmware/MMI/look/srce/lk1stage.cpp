// The stages of a dispatch (the routing stage, the restore procedures' event
// parsers, the root machine and the idle hook, the stored-message queue and the
// context stacks), and the screen-context calls that reach the context stacks
// through the stage slots.
#include "lk1stage.h"

#include <cstring>
#include "basictypes.h"

#include "henif.h"
#include "hkbd.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk1rout.h"
#include "lk5msg.h"
#include "lk6ctx.h"
#include "lk6rest.h"
#include "lk8wid.h"
#include "lk9image.h"
#include "lk9ind.h"
#include "rtkconf.h"

t_lk_Stages gs_lk_Stages;

namespace {
constexpr u32 LK_WAKE_ACTIVE_MS = 10000, LK_WAKE_DIM_MS = 5000;

void WakeLight() {
  const u32 a_Times[2] = {LK_WAKE_ACTIVE_MS, LK_WAKE_DIM_MS};
  auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader) + sizeof(a_Times)));
  if (p_Msg == nullptr) return;
  std::memcpy(p_Msg + 1, a_Times, sizeof(a_Times));
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MMI), Rtk_Identity(0, PROCESS_CYC_NUMBER),
                          MOBI_CYC_ACTIVE_MAINLIGHT_REQ, p_Msg);
}

t_mes* StoredMsg(u16 vp_Filter, t_mes* pp_Mes) {
  return lk5_1GetStoredMsg(vp_Filter, pp_Mes) != nullptr ? pp_Mes : nullptr;
}
}  // namespace

bool lk1_ServeWakeKey() {
  if (s_mes.v_IsTimer || s_mes.v_OperationType != MOBI_HKBD_NO_MEANING_KEY_IND) return false;
  // After the organiser's automatic power-on a key wakes nothing until the clock is set.
  if (lka_Org_IsAutopowerOn() && gv_OrgClockNotInit != 0) return true;
  WakeLight();
  return true;
}

bool lk1_ServeEngineTimer() {
  if (!s_mes.v_IsTimer) return false;
  if (s_mes.v_TimerID == lk_TimerIdentity(TIMER_TITLE_SLIDING)) {
    lk8_TitleSlidingExpiry();
    return true;
  }
  if (s_mes.v_TimerID == lk_TimerIdentity(TIMER_INDICATOR_FLASH)) {
    lk_FlashIndicator();
    return true;
  }
  if (s_mes.v_TimerID == lk_TimerIdentity(TIMER_ANIMATION)) {
    lk9_AnimationTimerExpiry();
    return true;
  }
  return false;
}

void lk1_InitStages() {
  gs_lk_Stages = t_lk_Stages{};
  gs_lk_PausedAnimation = t_lk_PausedAnimation{};
  gs_lk_Stages.p_Rout = lk1_1rout_fsm;
  lk_rout::ClearKeyLockEntry();  // no emergency digits typed under the key lock yet
  gs_lk_Stages.p_EventParser = lk6_context_event_parser;
  gs_lk_Stages.p_Root = lk1_3root_fsm;
  gs_lk_Stages.p_IdleScreen = lk1_4idle_screen;
  gs_lk_Stages.p_GetStoredMsg = StoredMsg;
  lk5_InitStoredMsg();
  lk6_InstallStages(gs_lk_Stages);
  gs_lk_Stages.p_ElementDisplay = lk9_ElementDisplay;
  lk9_InitImages();
}

void lk6_0StoreContext(u8 vp_Type, u8 vp_Nav) { gs_lk_Stages.p_StoreContext(vp_Type, vp_Nav); }

bool lk6_3IsContextStored(u8 vp_Type) { return gs_lk_Stages.p_IsContextStored(vp_Type); }
void lk6_1RestoreContext(u8 vp_Type, u8 vp_Index) { gs_lk_Stages.p_RestoreContext(vp_Type, vp_Index); }
void lk6_2ClearContext(u8 vp_Type) { gs_lk_Stages.p_ClearContext(vp_Type); }
void lk6_ClearOneContext(u8 vp_Type, u8 vp_Index) { gs_lk_Stages.p_ClearOneContext(vp_Type, vp_Index); }
void lk6_InitOneContext(u8 vp_Type) { gs_lk_Stages.p_InitOneContext(vp_Type); }
u8 lk6_IsStateStored(u8 vp_Type, u8 vp_State) { return gs_lk_Stages.p_IsStateStored(vp_Type, vp_State); }
void lk6_InitRestoreScrMem() { gs_lk_Stages.p_InitRestoreScrMem(); }
void lk6_RegisterRestoreScrMem() { gs_lk_Stages.p_RegisterRestoreScrMem(); }
