// The routing stage: the first stage of every dispatch. It sets the current
// screen aside (the whole machine and the edit buffer), runs the short chains
// an event calls for on a scratch machine, then puts the screen back untouched,
// or lets the scratch machine take over when a rule ends the screen. It also
// drops the indications the current root state does not expect, serves the
// key lock's emergency entry and the look's own timers.
#include <cstring>

#include "basictypes.h"
#include "lk0state.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk9idle.h"
#include "lk1ops.h"
#include "lk1root.h"
#include "lk1stage.h"
#include "lk2key.h"
#include "lk2rep.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk6ctx.h"
#include "lk6rest.h"
#include "lk8menu.h"
#include "lk9mcfn.h"
#include "din3def.h"
#include "ed0if.h"
#include "hmel.h"
#include "lk1rout.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "spvcbi.h"
#include "spvmsgi.h"

const t_mcc* ga_lk_RoutChains[LK_ROUT_CHAINS];
u8 gv_lk_RoutChainCount;

namespace lk_rout {
namespace {
constexpr u8 LK_EDITOR_PROCESS = 55;
constexpr t_OperationType LK_APPI_EDP_KEY_PRESSED_IND = 0x375B;
constexpr u32 LK_POWER_OFF_KEY_TICKS = 109, LK_POWER_OFF_KEY_PRECISION = 2;
constexpr u32 LK_WATCHDOG_TICKS = 217, LK_WATCHDOG_PRECISION = 3;
constexpr u16 LK_CB_ID_AT = 24, LK_CB_ID_LIMIT = 0xA000;
constexpr u32 LK_FL2_NO_TIMEOUT = 1u << 0;
constexpr u32 LK_ERR_ROUTED_WAIT = 0x86010F00;
constexpr u8 LK_CALL_ANIMATION = 17;
// The start-up greeting's steps while it runs (3: it has ended).
constexpr u8 LK_GREETING_FIRST = 1, LK_GREETING_SECOND = 2;
constexpr u8 LK_ROUT_CONSUMED = CONSUMED, LK_ROUT_PASSED = PASSED;
}  // namespace

void Start(const t_mcc* pp_Chain) {
  if (pp_Chain != nullptr && pp_Chain != mcc_ed_clear_key_info && gv_lk_RoutChainCount < LK_ROUT_CHAINS)
    ga_lk_RoutChains[gv_lk_RoutChainCount++] = pp_Chain;
  lk2_12start_menu_edit_fsm(pp_Chain, nullptr);
}

bool InInitOrWait() { return gs_look.v_State == MMI_STATE_INIT || gs_look.v_State == MMI_STATE_WAIT; }
bool InCall() { return (gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) != 0; }
bool KeyLockOn() { return (gs_look.v_flag & FL_KEYLOCK) != 0; }

const u8* Body(u16* pp_Len) {
  *pp_Len = 0;
  if (s_mes.v_IsTimer || s_mes.v_Inparam == nullptr) return nullptr;
  const auto* p_Hdr = static_cast<const t_MsgHeader*>(s_mes.v_Inparam);
  *pp_Len = p_Hdr->v_Length > sizeof(t_MsgHeader) ? static_cast<u16>(p_Hdr->v_Length - sizeof(t_MsgHeader)) : 0;
  return reinterpret_cast<const u8*>(p_Hdr + 1);
}

void TakeOver(t_Rout& r) { r.v_Restore = false; }

void Reset(t_Rout& r) {
  LK_TRACE(91, "MC_LK_RESET_M");
  gs_look.s_me.v_OpenedWithEditStart = false;
  TakeOver(r);
}

namespace {
// What the routed chains left on the scratch machine goes; a wait they
// entered is thrown away with it.
void DropScratch() {
  lk6_ClearRestoreProc(&gs_look.s_me, LK_CLEAR_TYPE_CURRENT);
  lk3_DestroyEditBuffer(&gs_look.s_me);
}
}  // namespace

void PutBack(t_Rout& r) {
  DropScratch();
  gs_look.s_me = r.s_Saved;
  lk3_5RestoreEditBuffer();
  r.v_SavedGone = true;
  r.v_Restore = false;
}

void PutBackAndReset(t_Rout& r) {
  PutBack(r);
  lk6_ClearContextPtr(&gs_look.s_me);
  lk6_RunUserOperation(MSG_RESET_PASS, &s_mes);
}

void StopMelodies() {
  if (gs_look.v_flag & FL_POWER_ON) return;
  hmel1_21SendStopMessage(0, 3);
  hmel1_21SendStopMessage(1, 1);
  hmel1_21SendStopMessage(0, 1);
}

void ClearAllContexts(t_Rout& r) {
  lk6_2ClearContext(LK_CTX_INCALL);
  lk6_2ClearContext(LK_CTX_NOCALL);
  TakeOver(r);
}

void CancelIdleWhenIdle(const t_Rout& r) {
  if (r.v_Interrupted == MCC_ZERO_S) gs_look.v_UpdateIdleScreen = false;
}

namespace {
// Default rule: the indications the current root state expects, the others dropped here.
void DefaultRule(t_Rout& r) {
  const bool v_Ind = s_mes.v_MessageType == LK_MSG_IND;
  if (!v_Ind || Rtk_IdentityProcess(s_mes.s_Transmitter) == LK_EDITOR_PROCESS) {
    gs_look.v_UpdateIdleScreen = true;
    return;
  }
  const t_ind* p_First = nullptr;
  const t_ind* p_Second = nullptr;
  switch (gs_look.v_State) {
    case MMI_STATE_INIT:
      p_First = ga_ind_init;
      break;
    case MMI_STATE_WAIT:
      p_First = ga_ind_wait;
      break;
    case MMI_STATE_OPERATIONAL:
      p_First = ga_ind_operational;
      p_Second = ga_ind_operational_no_disp;
      break;
    case MMI_STATE_WAP:
      p_First = ga_ind_wap_disp;
      p_Second = ga_ind_wap_no_disp;
      break;
    case MMI_STATE_FAILURE:
      p_First = ga_ind_failure;
      break;
    default:
      break;
  }
  const t_OperationType op = s_mes.v_OperationType;
  if (p_First != nullptr && lk1_FindInd(p_First, op) != nullptr) {
    gs_look.v_UpdateIdleScreen = true;
  } else if (p_Second != nullptr && lk1_FindInd(p_Second, op) != nullptr) {
    gs_look.v_UpdateIdleScreen = false;
  } else {
    gs_look.v_UpdateIdleScreen = false;
    r.v_Result = LK_ROUT_CONSUMED;
  }
}

// The indications whose rule is one chain on the scratch machine: the
// chain (none: nothing runs), the result, and whether the idle redraw is
// cancelled when no screen was running.
struct t_ChainRule {
  t_OperationType v_Op;
  const t_mcc* p_Chain;
  u8 v_Result;
  bool v_CancelIdleWhenIdle;
};
const t_ChainRule ga_ChainRules[] = {
    {0x282B, nullptr, LK_ROUT_CONSUMED, true},                            // APPI_CB_SERVICES_IND
    {0x2833, mcc_cb_status_ind, LK_ROUT_CONSUMED, true},                  // APPI_CB_STATUS_IND
    {0x2783, mcc_sms_status_msg_list_ind, LK_ROUT_PASSED, true},          // APPI_SMS_STATUS_MSG_LIST_IND
    {0x2703, mcc_sms_services_ind_ip, LK_ROUT_PASSED, true},              // APPI_SMS_SERVICES_IND
    {0x757B, mcc_sms_ota_setting_ind, LK_ROUT_CONSUMED, false},           // APPI_SMS_RECEIVE_MSG_OTA_SETTING_IND
    {0x2A1B, mcc_dir_vms_status_ind, LK_ROUT_CONSUMED, true},             // APPI_DIR_LIST_STATUS_IND
    {0x222B, mcc_acc_sim_config_ind, LK_ROUT_CONSUMED, false},            // APPI_ACC_SIM_CONFIG_IND
    {0x2919, mcc_pap_read_csp_rsp, LK_ROUT_CONSUMED, false},              // APPI_PAP_READ_CSP_CNF
    {0x291A, mcc_pap_read_csp_rsp, LK_ROUT_CONSUMED, false},              // APPI_PAP_READ_CSP_ERR
    {0x2943, mcc_pap_services_ind, LK_ROUT_CONSUMED, true},               // APPI_PAP_SERVICES_IND
    {0x2C6B, mcc_acc_new_sim_card_check, LK_ROUT_PASSED, false},          // APPI_NET_SERVICES_IND
    {0x2B6B, mcc_ss_services_ind, LK_ROUT_CONSUMED, true},                // APPI_SS_SERVICES_IND
    {0x2DBB, mcc_call_setup_ind, LK_ROUT_CONSUMED, false},                // APPI_CALL_SETUP_IND
    {0x3663, mcc_st_setup_menu_ind, LK_ROUT_CONSUMED, true},              // APPI_STK_SETUP_MENU_IND
    {0x366B, mcc_st_remove_menu_ind, LK_ROUT_CONSUMED, false},            // APPI_STK_REMOVE_MENU_IND
    {0x36C3, mcc_st_set_up_idle_mode_text_ind, LK_ROUT_CONSUMED, false},  // APPI_STK_SET_UP_IDLE_MODE_TEXT_IND
    {0x0D13, mcc_call_change_organ_ind, LK_ROUT_CONSUMED, false},         // MOBI_HAU_CHANGE_ORGAN_IND
    {0x395B, mcc_wap_pdp_act_icon_on_ind, LK_ROUT_CONSUMED, false},       // MAPI_WNET_PDP_ACT_ICON_ON_IND
    {0x3963, mcc_wap_pdp_act_icon_off_ind, LK_ROUT_PASSED, false},        // MAPI_WNET_PDP_ACT_ICON_OFF_IND
};

bool ChainRule(t_Rout& r) {
  for (const t_ChainRule& c : ga_ChainRules) {
    if (c.v_Op != s_mes.v_OperationType) continue;
    if (c.p_Chain != nullptr) Start(c.p_Chain);
    if (c.v_CancelIdleWhenIdle && r.v_Interrupted == MCC_ZERO_S) gs_look.v_UpdateIdleScreen = false;
    r.v_Result = c.v_Result;
    return true;
  }
  return false;
}

// The power key asks to switch off: from the idle screen at once, from a
// running screen once the key has been held 109 ticks.
void SwitchOff(t_Rout& r) {
  lk_StopTimer(TIMER_DEFAULT);
  r.v_Result = LK_ROUT_CONSUMED;
  if (r.v_Interrupted == MCC_ZERO_S) {
    lk_StopTimer(TIMER_TITLE_SLIDING);
    lk_StopTimer(TIMER_INIT_DELAY);
    PutBackAndReset(r);
    Start(mcc_pap_switch_off_ind);
    return;
  }
  lk_StartTimer(TIMER_POWER_OFF_KEY, LK_POWER_OFF_KEY_TICKS, LK_POWER_OFF_KEY_PRECISION);
}

void Message(t_Rout& r) {
  u16 v_Len = 0;
  const u8* p_Body = Body(&v_Len);
  if (lk1_ServeWakeKey()) {
    if (!(lka_Org_IsAutopowerOn() && gv_OrgClockNotInit != 0)) {
      // The settings light the display for the key, except at the start before any greeting
      // (a charger start excepted).
      const bool greeting = gv_GreetingStep == LK_GREETING_FIRST || gv_GreetingStep == LK_GREETING_SECOND;
      if (!InInitOrWait() || greeting || gv_ChargerStart != 0) Start(mcc_set_key_pressed_check_backlight_on);
      ResumePausedAnimation(r);
      // The idle screen drawn while the display slept comes to the panel whole.
      lk9_ShowIdleDrawnAsleep(r.v_Interrupted == MCC_ZERO_S);
    }
    r.v_Result = LK_ROUT_CONSUMED;
    return;
  }
  switch (s_mes.v_OperationType) {
    case APPI_CB_RECEIVE_MSG_IND: {
      // A message identifier from 0xA000 up is not shown (and a body too short to hold one neither).
      if (p_Body != nullptr && v_Len >= LK_CB_ID_AT + 2) {
        u16 v_Id = 0;
        std::memcpy(&v_Id, p_Body + LK_CB_ID_AT, sizeof v_Id);
        if (v_Id < LK_CB_ID_LIMIT) {
          Start(mcc_cb_receive_msg_ind);
          gv_CbIdleUpdate = 1;
        }
      }
      r.v_Result = LK_ROUT_CONSUMED;
      return;
    }
    case APPI_SMS_RECEIVE_MSG_IND:
      if (r.v_Interrupted != MCC_DISP_ALARM_OUT_S) Start(mcc_sms_receive_msg_ind);
      gs_look.v_UpdateIdleScreen = true;
      r.v_Result = (r.v_Interrupted == MCC_LONG_LIST_SMS_INBOX_S || r.v_Interrupted == MCC_DISP_ALARM_OUT_S)
                       ? LK_ROUT_PASSED
                       : LK_ROUT_CONSUMED;
      return;
    case APPI_EDP_KEY_INFO_IND:
      KeyInfo(r);
      return;
    case LK_APPI_EDP_KEY_PRESSED_IND:
      KeyPressed(r);
      return;
    case APPI_PAP_SWITCH_OFF_IND:
      SwitchOff(r);
      return;
    case APPI_EDP_KEY_RELEASED_IND:
      // The dialler keeps the release; the folder key's one moves the folder mark.
      Start(mcc_ed_key_released_ind);
      // A key let go at the idle screen while no network is found brings "Searching" back.
      if (r.v_Interrupted == MCC_ZERO_S && !InInitOrWait()) idle_search_check();
      r.v_Result = LK_ROUT_CONSUMED;
      return;
    case MOBI_CLK_EVENT_IND:
      SaveDateWhenAsked();
      if (gs_look.v_flag & FL_SWITCH_OFF) {
        r.v_Result = LK_ROUT_CONSUMED;
        return;
      }
      gs_look.v_UpdateIdleScreen = true;
      gv_idle_cb_update = 1;  // the minute moved on: the idle text's time line is drawn again
      // A display asleep shows the new minute when it wakes (the mark alone wakes nothing).
      v_LcdUpdate_InLcdOffMode = 1;
      lk9_ClockTickTexts();
      // The call screen's animation (17) and a call keep the minute to themselves.
      if ((gs_look.v_flag & FL_INCALL) || AnimationTimerId == LK_CALL_ANIMATION) r.v_Result = LK_ROUT_CONSUMED;
      return;
    default:
      if (!ChainRule(r) && !NamedRule(r, p_Body, v_Len)) DefaultRule(r);
      return;
  }
}

// The no-key time-out ends the screen only with the folder closed, outside a
// call and the start, on a running screen that did not disable it.
bool NoKeyTimeoutApplies(u8 vp_Interrupted, u8 vp_Disabled) {
  if (FolderCloseId == 0 || vp_Disabled != 0 || InInitOrWait() || InCall()) return false;
  if ((gs_look.v_flag & FL_NO_TIMEOUT) || (gs_look.v_flag2 & LK_FL2_NO_TIMEOUT)) return false;
  return vp_Interrupted != MCC_ZERO_S;
}

// Every stored screen and the running one go; the idle screen comes back.
void BackToIdle(t_Rout& r) {
  StopMelodies();
  lk6_2ClearContext(LK_CTX_INCALL);
  lk6_2ClearContext(LK_CTX_NOCALL);
  // The screen's animation timers go with it.
  r.s_Saved.v_TimerId = 0;
  r.s_Saved.v_ITimerId = 0;
  lk_StopTimer(TIMER_MBOX_ANIM);
  gv_idle_inout = 1;
  // The idle screen is drawn again also when the display wakes from its sleep.
  v_LcdUpdate_InLcdOffMode = 1;
  if (gs_look.v_flag & FL_STK_SESSION_ACTIVE) Start(mcc_st_no_action_timeout);
  TakeOver(r);
}

void StartSequence(const t_mcc* pp_Chain) {
  if (pp_Chain != nullptr) Start(pp_Chain);
}

// The look's timer expiries.
void Timer(t_Rout& r) {
  const t_TimerID id = s_mes.v_TimerID;
  if ((id >> 16) != 0x0033 || (id & 0xFF00) != 0x3300) return;
  u8 n = static_cast<u8>(id & 0xFF);
  r.v_Result = LK_ROUT_CONSUMED;
  // The title slide, the indicators' flash and the frame animation.
  if ((n == TIMER_ANIMATION && PauseAnimationInTheDark()) || lk1_ServeEngineTimer()) n = 0xFF;
  switch (n) {
    case TIMER_AOC:
    case TIMER_STK_HELP:
      StartSequence(gs_look.p_AOCTimerSequence);
      break;
    case TIMER_DMENU:
      lk8_DirectMenuExpiry(r.s_Saved.s_MenuStack.v_MenuType);
      break;
    case TIMER_SWITCHOFF:
      StartSequence(gs_look.p_SwitchOffTimerSequence);
      break;
    case TIMER_IDLE_SCREEN:
      StartSequence(gs_look.p_IdleScreenTimerSequence);
      break;
    case TIMER_SMS_LED:
      StartSequence(gs_look.p_SmsLedTimerSequence);
      break;
    case TIMER_MINUTE:
      StartSequence(gs_look.p_AOCHourTimerSequence);
      break;
    case TIMER_SMS_TEXT_SHIFT:
      StartSequence(gs_look.p_SmsShiftTimerSequence);
      break;
    case TIMER_DISPLAY:
    case TIMER_AUTO_ANSWER:
    case TIMER_TEXT_SHIFT:
    case TIMER_LIST_INDEX_ACTIVE:
    case TIMER_LIST_TEXT_SLIDING:
    case TIMER_LIST_VALUE_SLIDING:
    case TIMER_ALARM_OUT:
    case TIMER_ALARM_OUT_NOINPUT:
    case TIMER_USER_DELAY:
    case TIMER_DISPLAY_CURSOR:
    case TIMER_GAME1:
    case TIMER_GAME2:
    case TIMER_GAME3:
    case TIMER_TGETKEY_TIMEOUT:
    case TIMER_USER_WAIT:
    case TIMER_KEYLOCK_CONFIRM:
    case TIMER_STK_NO_RESP:
      r.v_Result = LK_ROUT_PASSED;
      break;
    case TIMER_NO_KEY:
      if (NoKeyTimeoutApplies(r.v_Interrupted, r.s_Saved.v_DisableNoActionTimeout)) {
        Start(mcc_ss_unstructured_rjt);  // a pending USSD request is refused
        Start(mcc_set_all_contrast_origin_level);
        BackToIdle(r);
      } else {
        LK_TRACE(91, "DISABLE NOACTION TIMEOUT!!");
      }
      break;
    case TIMER_NO_KEY_AMR:
      lk_StopTimer(TIMER_NO_KEY_AMR);
      LK_TRACE(91, "LCD Turn on!!");
      BackToIdle(r);
      break;
    case TIMER_DISPLAY_SPN_PLMN:
      gs_look.v_flag2 ^= FL2_OPERATOR_TOGGLE;
      gv_idle_inout = 1;
      gs_look.v_UpdateIdleScreen = true;
      break;
    case TIMER_POWER_OFF_KEY:
      lk_StopTimer(TIMER_DEFAULT);
      lk_StopTimer(TIMER_TITLE_SLIDING);
      PutBackAndReset(r);
      Start(mcc_pap_switch_off_ind);
      break;
    case TIMER_KEYLOCK_SOS:
      if (gv_AccKeylockEmergency == 1) {
        LK_TRACE(91, "TIMER_KEYLOCK_SOS");
        r.v_Result = LK_ROUT_PASSED;
      } else {
        ClearKeyLockEntry();
        gv_SosValid = false;
      }
      break;
    case TIMER_WATCHDOG:
      if (gv_MMIWatchdog != 0) {
        MMIWatchdogEnable();
        lk_StartTimer(TIMER_WATCHDOG, LK_WATCHDOG_TICKS, LK_WATCHDOG_PRECISION);
      }
      break;
    case TIMER_CALL_TEXT_SHIFT:
      if (gs_look.v_flag & FL_INCALL) {
        StartSequence(gs_look.p_CallShiftTimerSequence);
      } else {
        lk_StopTimer(TIMER_CALL_TEXT_SHIFT);
      }
      break;
    case TIMER_CALL_RETRY:
      if (gs_look.v_flag & FL_INCALL) {
        StartSequence(gs_look.p_CallRetryTimerSequence);
      } else {
        lk_StopTimer(TIMER_CALL_RETRY);
      }
      LK_TRACE(91, "MMI_CALL_RETRY_TIMER");
      TakeOver(r);
      break;
    case TIMER_SOSKEY:
      lk_StopTimer(TIMER_SOSKEY);
      gv_SosKeyTimerStart = false;
      gv_SosKeyTimes = 0;
      gv_SosKey = 0;
      break;
    case TIMER_PC_LOADING:
      gv_PcLoading = 0;
      break;
    case TIMER_IDLE_SEARCH:
      idle_search_stop();
      break;
    default:
      MoreTimers(r, n);
      break;
  }
  switch (n) {
    case TIMER_DISPLAY:
    case TIMER_NO_KEY:
    case TIMER_DISPLAY_SPN_PLMN:
    case TIMER_SMS_ALERT:
    case TIMER_IDLE:
    case TIMER_IDLE_SEARCH:
    case TIMER_TGETKEY_TIMEOUT:
    case TIMER_INIT_DELAY:
    case TIMER_CALL_RETRY:
    case TIMER_CB_REDISPLAY:
    case TIMER_NO_KEY_AMR:
      gs_look.v_UpdateIdleScreen = true;
      break;
    default:
      gs_look.v_UpdateIdleScreen = false;
      break;
  }
}
}  // namespace
}  // namespace lk_rout

u8 lk1_1rout_fsm() {
  using namespace lk_rout;
  // Routing is not re-entered: a chain started here that posts to the look
  // is handled on a later event.
  if (gs_look.v_InRout) return LK_ROUT_PASSED;
  t_Rout r{};
  gs_look.v_UpdateIdleScreen = true;
  gs_look.v_InRout = true;
  r.v_Interrupted = gs_look.s_me.v_State;
  r.v_Restore = true;
  r.v_Result = LK_ROUT_PASSED;
  Vstate_of_SavedContext = r.v_Interrupted;
  gv_lk_RoutChainCount = 0;
  lk3_4StoreEditBuffer();
  r.s_Saved = gs_look.s_me;
  // The scratch machine: the saved screen's resources stay the saved copy's.
  t_me& m = gs_look.s_me;
  std::memset(&m.s_InterfaceLookSg, 0, sizeof m.s_InterfaceLookSg);
  m.p_List = nullptr;
  m.p_String = nullptr;
  m.p_BeginOfString = nullptr;
  std::memset(&m.s_UserData, 0, sizeof m.s_UserData);
  std::memset(m.a_RestoreProc, 0, sizeof m.a_RestoreProc);
  m.v_CallStackIndex = 0;
  m.v_State = MCC_ZERO_S;
  Start(mcc_ed_clear_key_info);
  LK_TRACE(91, "Y_Rout() : Start Message(%x) Name(%s)", s_mes.v_OperationType,
           s_mes.p_DebugString != nullptr ? s_mes.p_DebugString : "");
  if (s_mes.v_IsTimer) {
    Timer(r);
  } else {
    Message(r);
  }
  if (r.v_Restore) {
    if (gs_look.s_me.v_State != MCC_ZERO_S) {
      // A routed chain reached a wait: the wait goes with the scratch machine.
      LK_TRACE(91, "ROUTED CHAIN WAITS(%d)", gs_look.s_me.v_State);
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LK_ERR_ROUTED_WAIT | gs_look.s_me.v_State);
    }
    PutBack(r);
  } else if (!r.v_SavedGone) {
    lk6_ClearContextPtr(&r.s_Saved);
    if (gs_look.s_me.v_State == MCC_ZERO_S) gs_look.s_me.v_MsgToBeRestored = LK_REPLAY_ALL;
  }
  gs_look.v_InRout = false;
  if (InInitOrWait() || InCall()) gs_look.v_UpdateIdleScreen = true;
  LK_TRACE(91, "Y_Rout() : End v_Return(%d)   MCC(%s) : Consume -> 1 Pass -> 2", r.v_Result, "");
  return r.v_Result;
}
