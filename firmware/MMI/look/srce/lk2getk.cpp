// The key-wait instructions of the screen scripts: the ordinary wait, the wait
// of the multimedia-message viewer, the waits of the call screens and of the
// incoming-call screen, the wait with a time-out, and the long-press mask.
// Each arms its wait and the wait-state handler then judges every event: the
// awaited key moves the script on, an event of another flow resets the machine
// (storing the screen where it comes back later) and hands the event to the
// root machine, and what belongs to no flow yet is kept for later.
#include "basictypes.h"
#include "lk1appvar.h"
#include "hmelif.h"
#include "lk0state.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1mcfn.h"
#include "lk1ops.h"
#include "lk1stage.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk6ctx.h"
#include "lk6rest.h"
#include "lk9image.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "mis.h"

namespace {
constexpr u8 LK_TONE_DIGIT = LK_TONE_DIGIT_FIRST - 1;  // plus the digit value
constexpr u16 LK_WAIT_REPLAY = 4, LK_INCALL_REPLAY = 63, LK_ACCEPT_REJECT_REPLAY = 64;
constexpr u32 LK_LONG_EAR_ONLY = 1u << 15;  // the long mask of the plain waits: only a long ear key
constexpr u32 LK_STK_NO_RESP_TICKS = 13002, LK_STK_NO_RESP_PRECISION = 131;
constexpr u8 LK_STK_CMD_NO_RESPONSE = 36;
constexpr u8 LK_STATE_ALARM_OUT = MCC_DISP_ALARM_OUT_S;

bool IsTimer(u8 vp_Timer) { return s_mes.v_IsTimer && s_mes.v_TimerID == lk_TimerIdentity(vp_Timer); }
bool Is(t_OperationType vp_Op) { return !s_mes.v_IsTimer && s_mes.v_OperationType == vp_Op; }
bool IsInd() { return !s_mes.v_IsTimer && s_mes.v_MessageType == LK_MSG_IND; }
bool IsKey() { return Is(APPI_EDP_KEY_INFO_IND); }
bool LongPress() { return s_mes.v_TypeOfPress == EDP_LONG_PRESS; }
bool KeyIn(u16 vp_Filter, u32 vp_Long) {
  return lk2_33key_in_filter(s_mes.v_KeyInfo, s_mes.v_DigitValue, vp_Filter, vp_Long, s_mes.v_TypeOfPress);
}
// The keys that move a selection or the volume, which play no accept tone.
bool Silent(u8 vp_Key) {
  return vp_Key == KBD_KEY_UP || vp_Key == KBD_KEY_DOWN || vp_Key == KBD_KEY_VOLUP || vp_Key == KBD_KEY_VOLDOWN;
}

u16 Advance(t_me* pp_Me) {
  ++pp_Me->p_mcc;
  return LK_GO_ON;
}
// The screen is stored as a context of the call state, the machine reset, the event passed on.
u16 InterruptingReset() { return lk6_RunUserOperation(MSG_SAVE_CURCTX_PASS, &s_mes); }
u16 ResetWithoutStore() { return lk6_RunUserOperation(MSG_RESET_PASS, &s_mes); }
u16 PlainReset(t_me* pp_Me) {
  lk2_11init_menu_edit_fsm();
  pp_Me->v_OpenedWithEditStart = false;
  return LK_PASSED;
}
u16 KeepForLater() { return lk6_RunUserOperation(MSG_STORE_CONSUME, &s_mes); }

// The digit typed becomes the edit buffer's only text.
void DigitIntoEditBuffer() {
  generate_key_tone(static_cast<u8>(LK_TONE_DIGIT + s_mes.v_DigitValue));
  lk3_0InitEditBuffer();
  lk3_2WriteEditBuffer(lk2_40DigitToString(s_mes.v_DigitValue));
}

// In a SIM-toolkit session the toolkit hears of a user who does not answer.
void RestartStkNoResponse() {
  if (gs_look.v_State == MMI_STATE_INIT || gs_look.v_State == MMI_STATE_WAIT) return;
  if ((gs_look.v_flag & FL_STK_SESSION_ACTIVE) == 0) return;
  const u8 ed = gs_Editor.v_Editor;
  if (ed != ED_STK_NUMBER && ed != ED_STK_PASSWORD && ed != ED_STK_ALPHANUM) gv_TypeofCommand = LK_STK_CMD_NO_RESPONSE;
  lk_StopTimer(TIMER_STK_NO_RESP);
  lk_StartTimer(TIMER_STK_NO_RESP, LK_STK_NO_RESP_TICKS, LK_STK_NO_RESP_PRECISION);
}

void Arm(t_me* pp_Me, u8 vp_State, u16 vp_Replay) {
  pp_Me->v_KeyFilter = pp_Me->p_mcc->v_attrib3;
  pp_Me->v_State = vp_State;
  pp_Me->v_MsgToBeRestored = vp_Replay;
}
}  // namespace

u16 MCFN_MCC_LONGFILTER(t_me* pp_Me) {
  pp_Me->v_LongKeyFlag = (static_cast<u32>(pp_Me->p_mcc->v_attrib3) << 16) | pp_Me->p_mcc->v_attrib4;
  return Advance(pp_Me);
}

// ---- The ordinary wait -----------------------------------------------------------------------
u16 MCFN_MCC_GETKEY(t_me* pp_Me) {
  Arm(pp_Me, MCC_GETKEY_S, LK_WAIT_REPLAY);
  RestartStkNoResponse();
  return LK_CONSUMED;
}

u16 MCFN_MCC_GETKEY_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) {
    // A DTMF string sent or a toolkit that waited long enough lets the script go on.
    if (IsTimer(TIMER_CALL_DTMF_STRING) || IsTimer(TIMER_STK_NO_RESP)) return Advance(pp_Me);
    return LK_CONSUMED;
  }
  if (IsKey()) {
    if (KeyIn(pp_Me->v_KeyFilter, LK_LONG_EAR_ONLY)) {
      generate_key_tone(LK_TONE_ACCEPT);
      lk_StopTimer(TIMER_STK_NO_RESP);
      return Advance(pp_Me);
    }
    generate_key_tone(LK_TONE_REJECT);
    RestartStkNoResponse();
    return LK_CONSUMED;
  }
  if (Is(APPI_CALL_ASYNC_DISCONNECT_IND)) {
    lk6_0StoreContext(LK_CTX_CALL_STATE, 1);
    lk_StopTimer(TIMER_STK_NO_RESP);
    return ResetWithoutStore();
  }
  if (Is(APPI_NET_NO_REGISTRATION_IND) && lkv_gv_Count_NoRegi_IND() == 1) {
    hmel1_21SendStopMessage(0, 3);
    return InterruptingReset();
  }
  if (IsInd()) return InterruptingReset();
  return KeepForLater();
}

// ---- The multimedia-message viewer's wait ------------------------------------------------------
u16 MCFN_MCC_GETKEY_IN_MG4(t_me* pp_Me) {
  Arm(pp_Me, MCC_GETKEY_IN_MG4_S, LK_WAIT_REPLAY);
  return LK_CONSUMED;
}

u16 MCFN_MCC_GETKEY_IN_MG4_S(t_me* pp_Me) {
  // This wait runs no timer of its own: an expiry is consumed, as in the other waits.
  if (s_mes.v_IsTimer) return LK_CONSUMED;
  if (IsKey()) {
    if (KeyIn(pp_Me->v_KeyFilter, LK_LONG_EAR_ONLY)) {
      if (!Silent(s_mes.v_KeyInfo)) generate_key_tone(LK_TONE_ACCEPT);
      return Advance(pp_Me);
    }
    generate_key_tone(LK_TONE_REJECT);
    return LK_CONSUMED;
  }
  if (Is(APPI_CALL_ASYNC_DISCONNECT_IND)) {
    lk_StopTimer(TIMER_MAGIC4_ANIM);
    lk_StopTimer(TIMER_MAGIC4);
    return ResetWithoutStore();
  }
  if (Is(APPI_CALL_USER_ALERT_IND) || Is(APPI_CALL_MO_SETUP_IND)) {
    lk6_0StoreContext(LK_CTX_NOCALL, 1);
    return ResetWithoutStore();
  }
  if (Is(MOBI_CLK_EVENT_IND)) return LK_CONSUMED;
  if (IsInd()) return InterruptingReset();
  return KeepForLater();
}

// ---- The call screens' wait --------------------------------------------------------------------
u16 MCFN_MCC_GETKEY_INCALL(t_me* pp_Me) {
  gv_accept_long_key = 1;
  pp_Me->v_backUpActSg = pp_Me->p_mcc->v_attrib1;
  if (gs_look.v_flag & FL_INCALL) lk2_set_keyboard(KBD_GETKEY_INCALL);
  Arm(pp_Me, MCC_GETKEY_INCALL_S, LK_INCALL_REPLAY);
  // A ringing alarm interrupted outside the call comes back over the call screen.
  const u8 alarm = lk6_IsStateStored(LK_CTX_NOCALL, LK_STATE_ALARM_OUT);
  if (alarm != 0) {
    lka_aoc0_7SetAocShowTimeFlag(0);
    DisableMainLcdIcon();
    lk6_1RestoreContext(LK_CTX_NOCALL, alarm);
  }
  return LK_CONSUMED;
}

u16 MCFN_MCC_GETKEY_INCALL_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return LK_CONSUMED;
  if (IsKey()) {
    const u8 key = s_mes.v_KeyInfo;
    if (!KeyIn(pp_Me->v_KeyFilter, pp_Me->v_LongKeyFlag)) {
      if (key != KBD_KEY_EAR) generate_key_tone(LK_TONE_REJECT);
      return LK_CONSUMED;
    }
    const bool ignored_long_ear = key == KBD_KEY_EAR && LongPress() && lkv_gv_IgnoreLongPress_Aftershort() == 1;
    if (!Silent(key) && key != KBD_KEY_DIGIT && !ignored_long_ear) generate_key_tone(LK_TONE_ACCEPT);
    if (key == KBD_KEY_DIGIT) DigitIntoEditBuffer();
    if (ignored_long_ear) return LK_CONSUMED;
    return Advance(pp_Me);
  }
  if (Is(APPI_EDP_KEY_RELEASED_IND)) {
    if (gs_look.v_flag & FL_INCALL) return LK_PASSED;
    return LK_GO_ON;  // the wait instruction runs again and arms the wait anew
  }
  if (Is(MAPI_IRMC_INBOX_OBJECT_IND)) {
    lka_cal4_30CliShowMode(2);
    lka_aoc0_7SetAocShowTimeFlag(2);
    return PlainReset(pp_Me);
  }
  if (!s_mes.v_IsTimer && (s_mes.v_MessageType & (LK_MSG_IND | LK_MSG_CNF | LK_MSG_ERR)) != 0) return PlainReset(pp_Me);
  return LK_CONSUMED;
}

// ---- The incoming-call screen's wait -------------------------------------------------------------
u16 MCFN_MCC_GETKEY_ACCEPT_REJECT(t_me* pp_Me) {
  pp_Me->v_LongKeyFlag = pp_Me->p_mcc->v_attrib5;
  if (gs_look.v_flag & FL_AT_CALL) {
    if (lka_cal4_3IsCallInState(LK_CALL_MT_ALERT_STATE)) lk2_set_keyboard(KBD_GETKEY_ACCEPT_REJECT);
  } else if (gs_look.v_flag & FL_INCALL) {
    lk2_set_keyboard(lka_cal4_28IsSpeechCallInState(LK_CALL_MT_ALERT_STATE) ? KBD_GETKEY_ACCEPT_REJECT
                                                                            : KBD_GETKEY_INCALL);
  }
  Arm(pp_Me, MCC_GETKEY_ACCEPT_REJECT_S, LK_ACCEPT_REJECT_REPLAY);
  return LK_CONSUMED;
}

u16 MCFN_MCC_GETKEY_ACCEPT_REJECT_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) {
    // The call application answers the call on the expiry the root machine gets.
    if (IsTimer(TIMER_AUTO_ANSWER)) return InterruptingReset();
    return LK_CONSUMED;
  }
  if (IsKey()) {
    const u8 key = s_mes.v_KeyInfo;
    if (KeyIn(pp_Me->v_KeyFilter, pp_Me->v_LongKeyFlag)) {
      if (key == KBD_KEY_DIGIT) DigitIntoEditBuffer();
      if (key == KBD_KEY_EAR && LongPress() && FolderCloseId == 1) lk4_BackLight(0, 5, false);
      return Advance(pp_Me);
    }
    if (key == KBD_KEY_INT && lkv_gv_eep_anykey_answer() == 1) return Advance(pp_Me);
    if (key == KBD_KEY_VOLUP || key == KBD_KEY_VOLDOWN || key == KBD_KEY_EAR) return LK_CONSUMED;
    generate_key_tone(LK_TONE_REJECT);
    return LK_CONSUMED;
  }
  if (Is(APPI_EDP_KEY_RELEASED_IND)) {
    if (gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) return LK_PASSED;
    return LK_GO_ON;
  }
  if (Is(APPI_CALL_ASYNC_DISCONNECT_IND) || Is(APPI_CALL_ANSWER_IND) || Is(APPI_CALL_DISCONNECT_IND)) {
    if ((gs_look.v_flag & FL_STK_SESSION_ACTIVE) == 0) PlainReset(pp_Me);
    return LK_PASSED;
  }
  if (Is(MAPI_ATP_COM_INFO_IND) || Is(MAPI_ATP_CONNECT_IND) || Is(MOBI_MIS_DEVICE_CONNECTED_IND) ||
      (IsInd() && Rtk_IdentityProcess(s_mes.s_Transmitter) == PROCESS_SPC))
    return PlainReset(pp_Me);
  if (Is(APPI_PAP_BAT_FIELD_STATUS_IND)) return LK_CONSUMED;
  if (IsInd()) return KeepForLater();
  if (Is(APPI_CALL_DISCONNECT_CNF) || Is(APPI_CALL_DISCONNECT_ERR)) return PlainReset(pp_Me);
  return KeepForLater();
}

// ---- The wait with a time-out --------------------------------------------------------------------
u16 MCFN_MCC_TGETKEY(t_me* pp_Me) {
  Arm(pp_Me, MCC_TGETKEY_S, LK_WAIT_REPLAY);
  const u16 seconds = pp_Me->p_mcc->v_attrib4;
  // Without seconds the edit buffer's variable gives milliseconds; a negative one is none.
  const int var = seconds != 0 ? 0 : lk3_6ReadVariable();
  const u32 ms = seconds != 0 ? u32{seconds} * 1000 : static_cast<u32>(var > 0 ? var : 0);
  lk_StopTimer(TIMER_TGETKEY_TIMEOUT);
  // The time-out is an element of the screen: a screen stored later takes the running time-out with it.
  lk6_look_timeout_register(lk_TimerIdentity(TIMER_TGETKEY_TIMEOUT), ms);
  return LK_CONSUMED;
}

u16 MCFN_MCC_TGETKEY_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return IsTimer(TIMER_TGETKEY_TIMEOUT) ? Advance(pp_Me) : LK_CONSUMED;
  if (IsKey()) {
    if (KeyIn(pp_Me->v_KeyFilter, 0)) {
      generate_key_tone(LK_TONE_ACCEPT);
      lk_StopTimer(TIMER_TGETKEY_TIMEOUT);
      return Advance(pp_Me);
    }
    generate_key_tone(LK_TONE_REJECT);
    return LK_CONSUMED;
  }
  if (IsInd()) return InterruptingReset();
  return KeepForLater();
}
