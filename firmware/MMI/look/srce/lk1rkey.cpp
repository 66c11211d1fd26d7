// The routing stage's key rules: the editor process's key report
// (APPI_EDP_KEY_INFO_IND) and key press (APPI_EDP_KEY_PRESSED_IND) while the
// current screen is set aside: the start and switch-off guards, the SOS alert
// and SOS sending, the key lock with its emergency entry, the no-key time-out,
// the backlight and key tones, DTMF in a call and the hot key that brings an
// interrupted screen back.
#include "basictypes.h"
#include "lk1appvar.h"
#include "din0init.h"
#include "dpcpmu.h"
#include "hmel.h"
#include "lk0state.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk1rout.h"
#include "lk1stage.h"
#include "lk2key.h"
#include "lk2rep.h"
#include "lk4disp.h"
#include "lk6ctx.h"
#include "lk9ind.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"

namespace lk_rout {
namespace {
constexpr u32 LK_KEYLOCK_SOS_TICKS = 542, LK_KEYLOCK_SOS_PRECISION = 6;
constexpr u32 LK_PIN1_BLOCKED = 1u << 8;  // bit of v_LockFlag
constexpr u8 LK_SOS_INDICATOR = 12;

// The key lock's emergency entry: the digits typed so far.
u8 ga_sos[3];
u8 gv_SosIndex;

// 911, 112 and 999 typed while the key lock is on.
bool CanContinue(u8 vp_Digit) {
  static const char* const a_Numbers[] = {"911", "112", "999"};
  for (const char* p_Number : a_Numbers) {
    bool v_Match = true;
    for (u8 i = 0; i < gv_SosIndex; i++) v_Match = v_Match && p_Number[i] - '0' == ga_sos[i];
    if (v_Match && p_Number[gv_SosIndex] - '0' == vp_Digit) return true;
  }
  return false;
}

void KeyLockDigit() {
  const u8 d = s_mes.v_DigitValue;
  if (s_mes.v_KeyInfo != KBD_KEY_DIGIT) {
    gv_SosIndex = 0;
    return;
  }
  if (d < 1 || d > 9 || !CanContinue(d)) {
    gv_SosIndex = 0;
    Start(mcc_lk_keylocked_Invalid_Key);
    return;
  }
  ga_sos[gv_SosIndex++] = d;
  if (gv_SosIndex < sizeof ga_sos) {
    Start(mcc_lk_keylocked_Invalid_Key);
    return;
  }
  for (u8 i = 0; i < sizeof ga_sos; i++) lkv_ga_EmergencyNumber()[i] = static_cast<char>('0' + ga_sos[i]);
  lkv_ga_EmergencyNumber()[sizeof ga_sos] = 0;
  gv_SosIndex = 0;
  gv_SosValid = true;
  lk4_KeylockInd(1);
  lk_StartTimer(TIMER_KEYLOCK_SOS, LK_KEYLOCK_SOS_TICKS, LK_KEYLOCK_SOS_PRECISION);
}

// The start guard: the power-on greeting (not after the organiser's
// automatic power-on or a charger start), or an automatic power-on whose clock
// is not set yet.
bool StartIgnoresKeys() {
  if (lka_Org_IsAutopowerOn() && gv_OrgClockNotInit != 0) return true;
  const bool v_Greeting = gv_GreetingStep != 0 && gv_GreetingStep < 3;
  return v_Greeting && !lka_Org_IsAutopowerOn() && gv_ChargerStart == 0;
}

// The interrupted screen goes into the contexts of the current call state,
// and the machine is idle.
void StoreInterrupted(t_Rout& r) {
  PutBack(r);
  lk6_0StoreContext(LK_CTX_CALL_STATE, 0);
  gs_look.s_me.v_State = MCC_ZERO_S;
  gs_look.s_me.v_CallStackIndex = 0;
  gs_look.s_me.v_MsgToBeRestored = LK_REPLAY_ALL;
}

// The interrupted screen's hot key (MCC_SAVE_CTX): short-press filter in the
// high half, long-press flags in the low half; 0 none.
bool HotKey(const t_Rout& r) {
  const u32 k = r.s_Saved.v_SaveCtxKey;
  if (k == 0 || r.s_Saved.p_JumpMcc == nullptr) return false;
  return lk2_33key_in_filter(s_mes.v_KeyInfo, s_mes.v_DigitValue, static_cast<u16>(k >> 16), k & 0xFFFF,
                             s_mes.v_TypeOfPress);
}
}  // namespace

void ClearKeyLockEntry() { gv_SosIndex = 0; }

void KeyInfo(t_Rout& r) {
  r.v_Result = PASSED;
  if (gv_UssdCheck != 0 && (gs_look.v_LockFlag & LK_PIN1_BLOCKED)) {
    lk_StopTimer(TIMER_ANIMATION);
    r.v_Result = CONSUMED;
    return;
  }
  if (StartIgnoresKeys() || (gs_look.v_flag & (FL_SWITCH_OFF | FL_KEYS_IGNORED))) {
    r.v_Result = CONSUMED;
    return;
  }
  if (gv_SosAlertRinging != 0) {
    // The ringing SOS alert is silenced; the volume key that did it does nothing more.
    gv_SosAlertRinging = 0;
    hmel1_21SendStopMessage(0, 3);
    if (s_mes.v_KeyInfo == KBD_KEY_VOLUP || s_mes.v_KeyInfo == KBD_KEY_VOLDOWN) {
      r.v_Result = CONSUMED;
      return;
    }
  }
  if (gv_SosSending != 0) {
    if (s_mes.v_KeyInfo == KBD_KEY_END) {
      if ((gs_look.v_flag & FL_INCALL) == 0) gv_SosSending = 0;
      lk_SetIndicator(LK_SOS_INDICATOR, 0, 0, 0);
    }
    Start(mcc_set_key_pressed_check_backlight_on);
    r.v_Result = CONSUMED;
    return;
  }
  if (KeyLockOn()) {
    KeyLockDigit();
  } else {
    if (!InInitOrWait()) lk_StartTimer(TIMER_NO_KEY, LK_NO_KEY_TICKS, LK_NO_KEY_PRECISION);
    Start(mcc_ed_key_info_ind);
  }
  // Every key with the folder open lights the display again (menus, lists, reports), so that the
  // light runs from the last key.
  if (!lk4_FolderClosed() && (gv_SpeechCallState != 1 || s_mes.v_KeyInfo == KBD_KEY_END))
    Start(mcc_set_key_pressed_check_backlight_on);
  if (HotKey(r)) {
    const t_mcc* p_Jump = r.s_Saved.p_JumpMcc;
    StoreInterrupted(r);
    Start(p_Jump);
    r.v_Result = CONSUMED;
    return;
  }
  if (KeyLockOn() && r.v_Interrupted != MCC_ZERO_S && r.v_Interrupted != MCC_KEYLOCK_REPORT_S &&
      r.v_Interrupted != MCC_CONFIRM_S) {
    // The idle machine stays current under the key lock.
    StoreInterrupted(r);
    LK_TRACE(91, "MC_LK_RESET_M");
  }
}

void KeyPressed(t_Rout& r) {
  r.v_Result = CONSUMED;
  if (!KeyLockOn() && !InCall() && r.v_Interrupted == MCC_DISP_ALARM_OUT_S) gv_KeylockReturn = 0;
  if (KeyLockOn()) {
    gs_look.v_UpdateIdleScreen = false;
    return;
  }
  Start(mcc_ed_send_user_activity_ind_to_stk);
  if ((gs_look.v_flag & FL_SWITCH_OFF) == 0 && !(lka_Org_IsAutopowerOn() && gv_OrgClockNotInit != 0)) {
    if (!InInitOrWait()) lk_StartTimer(TIMER_NO_KEY, LK_NO_KEY_TICKS, LK_NO_KEY_PRECISION);
    Start(mcc_ed_key_pressed_ind);
    const bool v_Edit = r.v_Interrupted == MCC_EDIT_S;
    // The display is on: lit or dimmed, and not behind a closed folder.
    const bool v_DisplayOn = v_din_LcdlightOn != LK_DISPLAY_LIGHT_OFF && !lk4_FolderClosed();
    const bool v_Light = (v_Edit && !InCall() && v_DisplayOn) || gs_look.v_State == MMI_STATE_WAP ||
                         (v_Edit && InCall() && v_DisplayOn && (gs_look.v_flag & FL_LOW_BATTERY));
    if (v_Light) {
      Start((gs_look.v_flag & FL_TONE_PLAYS) ? mcc_set_key_pressed_check_backlight_on
                                             : mcc_set_key_pressed_check_backlight_keytones_on);
    }
    // DTMF in a call from a dialling editor that belongs to no application.
    if ((gs_look.v_flag & FL_INCALL) && (gs_look.v_flag & FL_KEYS_IGNORED) == 0 && v_Edit &&
        r.s_Saved.v_backUpActSg == 0)
      Start(mcc_call_start_dtmf);
  }
  gs_look.v_UpdateIdleScreen = false;
}

}  // namespace lk_rout
