// The root machine: confirmations and errors through the answer tables of the
// root state (in the browser's state the browser is suspended first), the key
// rules of the idle screen (the key map, the key-lock variants, the test menu,
// the failure state's emergency dialler), the folder rules (the calls released
// or kept by the audio device, the editors and messages given up), the
// indications through the state's tables; and the idle-screen hook (the
// charging screens of a start by the charger, the browser's way back, the
// mobile tracker and the organiser's date set-up).
#include "lk1root.h"

#include <cstring>

#include "basictypes.h"
#include "lk1appvar.h"
#include "dpcpmu.h"
#include "hauif.h"
#include "henif.h"
#include "kre_text.h"
#include "lk0state.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk1stage.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk2rep.h"
#include "lk4disp.h"
#include "lk6ctx.h"
#include "lk8menu.h"
#include "lk9idle.h"
#include "lk9ind.h"
#include "lk9util.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "ed0if.h"
#include "dsc0low.h"
#include "hfm.h"
#include "hmel.h"
#include "spvmsgi.h"

void* gv_ErrParamPointer;
u8 gv_KeylockReturn, gv_KeylockManual;
u8 gv_IdleCheck, gv_SleepState;
u8 gv_PcLoading;
u8 gv_PowerKeyCheck = LK_POWER_KEY_CHECK_REST;

namespace {
constexpr u8 kTraceClass = 51;
constexpr u8 kMenuKeylock = 3, kMenuMain = 1, kMenuPhonebook = 2, kMenuBrowser = 4, kMenuCb = 7, kMenuWrite = 8,
             kMenuNewSms = 9, kMenuMissedCalls = 10, kMenuFm = 12, kMenuNone = 0;
constexpr u8 kToneDigitBase = 90;
constexpr u8 kSleepOn = 1, kSleepEarWake = 99;
constexpr t_OperationType HACD_EAR_JACK_OFF_IND = 0x0BA3;
constexpr u8 CALL_MT_ALERT = 4;
// The browser's folder rule: the off-hook indicator, and the line indicator's events of the
// lines 1 and 2 (lkv_gv_AlsLine_info() 1 and 2; 0 no line).
constexpr u8 kEventLine1 = 24, kEventLine2 = 25;
constexpr u8 kLine1 = 1, kLine2 = 2;
// The user wait of a message being sent.
constexpr u16 kWaitSmsSending = 1;

bool Idle() { return gs_look.s_me.v_State == MCC_ZERO_S; }
bool InCall() { return (gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) != 0; }
bool Flag(u32 vp_Bits) { return (gs_look.v_flag & vp_Bits) != 0; }
bool Flag2(u32 vp_Bits) { return (gs_look.v_flag2 & vp_Bits) != 0; }
bool FolderClosed() { return FolderCloseId != 0; }  // 1 while the folder is closed
bool FmRadioOn() { return gv_FmRadioStatus != 0; }
bool Long() { return s_mes.v_TypeOfPress == EDP_LONG_PRESS; }
void SetMenuType(u8 vp_Type) { gs_look.s_me.s_MenuStack.v_MenuType = vp_Type; }

void Start(const t_mcc* pp_Chain, const char* pp_Text = nullptr) {
  LK_TRACE(kTraceClass, "root: state %d op 0x%04x starts a chain", gs_look.v_State, s_mes.v_OperationType);
  lk2_12start_menu_edit_fsm(pp_Chain, pp_Text);
}
// Starts the second chain once the first one has ended; a first chain that
// waits keeps the screen.
void StartThen(const t_mcc* pp_First, const t_mcc* pp_Then) {
  Start(pp_First);
  if (pp_Then != nullptr && Idle()) Start(pp_Then);
}
// A screen opened from the idle screen stops the idle animation.
void OpenScreen() {
  lk_StopTimer(TIMER_ANIMATION);
  AnimationTimerId = 0;
  gv_idle_inout = 1;
}
void Tone(u8 vp_Tone) { generate_key_tone(vp_Tone); }
void Reset() { lk6_RunUserOperation(MSG_RESET_PASS, &s_mes); }

bool Run(const t_ind* pp_Table) {
  const t_ind* row = lk1_FindInd(pp_Table, s_mes.v_OperationType);
  if (row == nullptr) return false;
  if (row->p_MccSequence != nullptr) Start(row->p_MccSequence);
  return true;
}

// ---- Keys ------------------------------------------------------------------------------------------
// The test menu's refreshed display; true when the key was taken.
bool TestMenuKey() {
  if (!Flag(FL_TEST_MENU)) return false;
  const u8 k = s_mes.v_KeyInfo;
  const bool stop = k == KBD_KEY_END || k == KBD_KEY_CANCEL || k == KBD_KEY_CLEAR;
  if (Flag2(FL2_MAT_REFRESH)) {
    if (stop) {
      gs_look.v_flag2 &= ~FL2_MAT_REFRESH;
      Start(mcc_ed_mat_stop_refresh);
      Tone(LK_TONE_ACCEPT);
    } else if (k == KBD_KEY_SOFTKEY1 || k == KBD_KEY_SOFTKEY2) {
      Start(mcc_ed_mat_change_refresh);
      Tone(LK_TONE_ACCEPT);
    } else {
      Tone(LK_TONE_REJECT);
    }
    return true;
  }
  if (stop) {
    Start(mcc_ed_mat_stop_refresh);
    Tone(LK_TONE_ACCEPT);
  } else {
    Tone(LK_TONE_REJECT);
  }
  return true;
}

void KeylockedKey() {
  switch (s_mes.v_KeyInfo) {
    case KBD_KEY_SOFTKEY1:
      Start(mcc_lk_keylocked_valid_Key);
      return;
    case KBD_KEY_EAR:
      if (Long()) {
        Tone(LK_TONE_REJECT);
        return;
      }
      gv_KeylockReturn |= 1u << 2;
      Tone(LK_TONE_ACCEPT);
      lk4_KeylockInd(0);
      gs_look.v_flag &= ~FL_KEYLOCK;
      OpenScreen();
      SetMenuType(kMenuKeylock);
      StartThen(mcc_set_key_pressed_check_backlight_on, mcc_dir_cl_before_get_buffer);
      return;
    default:
      Start(mcc_lk_keylocked_Invalid_Key);
      return;
  }
}

// The pending notices SOFTKEY2 and INT open, in order; false when none is pending.
bool OpenNotice() {
  if (Flag(FL_MISSED_CALL)) {
    gs_look.v_flag &= ~FL_MISSED_CALL;
    SetMenuType(kMenuMissedCalls);
    Start(mcc_lk_dir_mcl_consult);
  } else if (Flag2(FL2_VOICE_MAIL)) {
    gs_look.v_flag2 &= ~FL2_VOICE_MAIL;
    Start(mcc_lk_sms_voice_mail_waiting);
  } else if (Flag(FL_NEW_SMS)) {
    gs_look.v_flag &= ~FL_NEW_SMS;
    SetMenuType(kMenuNewSms);
    Start(mcc_lk_sms_new_consult);
  } else if (Flag(FL_CB_NEW)) {
    SetMenuType(kMenuCb);
    Start(mcc_lk_sms_cb_new_consult);
  } else {
    return false;
  }
  return true;
}

// The message notices the end key clears: the voice mail, else the memory-full
// notices (bits 3 and 2 together, or bit 2 alone); false when none was set.
bool ClearMessageNotice() {
  if (Flag2(FL2_VOICE_MAIL)) {
    gs_look.v_flag2 &= ~FL2_VOICE_MAIL;
  } else if (Flag2(FL2_SMS_FULL)) {
    gs_look.v_flag2 &= ~(FL2_SMS_FULL | FL2_SIM_FULL);
  } else if (Flag2(FL2_SIM_FULL)) {
    gs_look.v_flag2 &= ~FL2_SIM_FULL;
  } else {
    return false;
  }
  return true;
}

// The end key clears one pending notice per press.
void EndKey() {
  bool cleared = true;
  if (Flag(FL_MISSED_CALL | FL_NEW_SMS)) {
    if (Flag(FL_MISSED_CALL)) {
      gs_look.v_flag &= ~FL_MISSED_CALL;
    } else if (Flag2(FL2_VOICE_MAIL)) {
      gs_look.v_flag2 &= ~FL2_VOICE_MAIL;
    } else {
      gs_look.v_flag &= ~FL_NEW_SMS;
      gs_look.v_flag2 &= Flag2(FL2_SMS_FULL) ? ~(FL2_SMS_FULL | FL2_SIM_FULL) : ~FL2_SIM_FULL;
    }
  } else if (Flag(FL_CB_IDLE)) {
    if (!ClearMessageNotice()) {
      Start(mcc_sms_cb_clear_and_start_cb_redisplay_timer);
      gv_CbIdleUpdate = 1;
    }
  } else {
    cleared = ClearMessageNotice();
  }
  if (cleared) {
    Tone(LK_TONE_ACCEPT);
    gv_idle_inout = 1;
    gs_look.v_UpdateIdleScreen = true;
  } else if (FmRadioOn()) {
    Start(mcc_fm_question_radio_off);
    Tone(LK_TONE_ACCEPT);
  } else {
    gv_idle_inout = 0;
    Tone(LK_TONE_REJECT);
  }
}

void OperationalKey() {
  if (Flag(FL_KEYLOCK)) {
    KeylockedKey();
    return;
  }
  const u8 k = s_mes.v_KeyInfo;
  if (gv_PcLoading && k != KBD_KEY_END && k != KBD_KEY_CANCEL && k != KBD_KEY_CLEAR && k != KBD_KEY_VOLUP &&
      k != KBD_KEY_VOLDOWN) {
    Start(mcc_lk_pc_sync);
    return;
  }
  if (gv_SmsSosExecute && k != KBD_KEY_END) return;
  switch (k) {
    case KBD_KEY_CANCEL:
      if (Long() && !lk6_3IsContextStored(LK_CTX_CALL_STATE)) {
        OpenScreen();
        Start(mcc_org_flag_init);
        Tone(LK_TONE_ACCEPT);
      }
      return;
    case KBD_KEY_CLEAR:
      gv_idle_inout = 0;
      Tone(LK_TONE_REJECT);
      return;
    case KBD_KEY_DIGIT:
      if (Long()) {
        Tone(LK_TONE_REJECT);
        return;
      }
      gv_DigitKeyInIdle = 1;
      OpenScreen();
      SetMenuType(kMenuKeylock);
      Start(mcc_ed_dial_prep, lk2_40DigitToString(s_mes.v_DigitValue));
      Tone(static_cast<u8>(kToneDigitBase + s_mes.v_DigitValue));
      return;
    case KBD_KEY_UP:
    case KBD_KEY_VOLUP:
      if (FolderClosed()) return;
      OpenScreen();
      Start(FmRadioOn() ? mcc_fm_vol_up_idle : mcc_set_key_vol_up);
      return;
    case KBD_KEY_VOLDOWN:
      if (FolderClosed()) {
        if (Long()) {
          OpenScreen();
          Start(mcc_set_quiet_mode_onoff_idle_sidevoldown);
          gv_SleepState = 0;
        }
        return;
      }
      [[fallthrough]];
    case KBD_KEY_DOWN:
      if (FolderClosed()) return;
      OpenScreen();
      Start(FmRadioOn() ? mcc_fm_vol_down_idle : mcc_set_key_vol_down);
      return;
    case KBD_KEY_LEFT:
      Tone(LK_TONE_ACCEPT);
      OpenScreen();
      SetMenuType(kMenuWrite);
      Start(mcc_sms_chk_privacy_menu_send);
      return;
    case KBD_KEY_RIGHT:
      Tone(LK_TONE_ACCEPT);
      OpenScreen();
      SetMenuType(kMenuFm);
      Start(mcc_fm_main_menu);
      return;
    case KBD_KEY_SEND:
      Tone(LK_TONE_ACCEPT);
      OpenScreen();
      SetMenuType(kMenuKeylock);
      Start(mcc_dir_cl_before_get_buffer);
      return;
    case KBD_KEY_EAR:
      if (Long()) {
        Tone(LK_TONE_REJECT);
        return;
      }
      Tone(LK_TONE_ACCEPT);
      if (FolderClosed() && gv_SleepState == kSleepOn) gv_SleepState = kSleepEarWake;
      OpenScreen();
      SetMenuType(kMenuKeylock);
      Start(mcc_dir_cl_before_get_buffer);
      return;
    case KBD_KEY_SOFTKEY1: {
      Tone(LK_TONE_ACCEPT);
      OpenScreen();
      gv_CheckKeypadLock = 1;
      gv_NetManualSearch = 0;
      gv_StReturnMainMenu = 0;
      SetMenuType(kMenuMain);
      // The main menu opens on its first item at every level.
      const u8 set = lk_MenuSet();
      std::memset(MenuStartId[set], LK_LEVEL_FRESH, sizeof MenuStartId[set]);
      std::memset(MenuId[set], 0, sizeof MenuId[set]);
      std::memset(ScrollDspIndex[set], 0, sizeof ScrollDspIndex[set]);
      Start(mcc_lk_main_menu);
      return;
    }
    case KBD_KEY_SOFTKEY2:
    case KBD_KEY_INT:
      Tone(LK_TONE_ACCEPT);
      OpenScreen();
      if (OpenNotice()) return;
      if (k == KBD_KEY_INT) {
        Start(mcc_wap_last_page);
      } else {
        gv_NetManualSearch = 0;
        lkv_gv_call_on_rec() = 0;
        MenuDisth_CallLog = 0;
        SetMenuType(kMenuPhonebook);
        Start(mcc_dir_set_main_menu);
      }
      return;
    case KBD_KEY_END:
      EndKey();
      return;
    default:
      Tone(LK_TONE_REJECT);
      return;
  }
}

void FailureKey() {
  const u8 k = s_mes.v_KeyInfo;
  if (k == KBD_KEY_DIGIT && gv_GreetingStep != 0) {
    const u8 d = s_mes.v_DigitValue;
    if (d >= 1 && d <= 12) {
      SetMenuType(kMenuKeylock);
      Start(mcc_ed_sos_dial_prep, lk2_40DigitToString(d));
      Tone(static_cast<u8>(kToneDigitBase + d));
    } else {
      Tone(LK_TONE_REJECT);
    }
    return;
  }
  if (k == KBD_KEY_SEND || k == KBD_KEY_SOFTKEY1) {
    Tone(LK_TONE_ACCEPT);
    Start(mcc_acc_sos_by_softkey);
    return;
  }
  Tone(LK_TONE_REJECT);
}

// A key report; true when it was taken here.
bool Key() {
  const u8 state = gs_look.v_State;
  if (state == MMI_STATE_WAP) {
    if (s_mes.v_KeyInfo == KBD_KEY_INT && !Idle()) {
      SetMenuType(kMenuBrowser);
      lk6_RunUserOperation(MSG_SAVE_CURCTX_PASS, &s_mes);
      Start(mcc_wap_internet_key_menu);
      return true;
    }
  }
  if (!Idle()) return false;
  if (TestMenuKey()) return true;
  if (InCall()) return false;
  if (state == MMI_STATE_OPERATIONAL) {
    OperationalKey();
    return true;
  }
  if (state == MMI_STATE_FAILURE) {
    FailureKey();
    return true;
  }
  return false;
}

// ---- Folder ----------------------------------------------------------------------------------------
bool AnswerByOpening() {
  const u8* p_Setting = lka_set1_0read_eeprom(LK_ANSWER_BY_OPENING_SETTING);
  return p_Setting != nullptr && *p_Setting != 0;
}

void FolderOpened() {
  const u8 state = gs_look.v_State;
  if (Flag(FL_INCALL) && (state == MMI_STATE_WAIT || state == MMI_STATE_OPERATIONAL)) {
    if (!AnswerByOpening())
      Start(mcc_call_clear_display);
    else if (lka_cal4_28IsSpeechCallInState(CALL_MT_ALERT) && gv_CallReleasing == 0)
      Start(mcc_call_accept_incoming_screen);
    return;
  }
  if (state == MMI_STATE_OPERATIONAL && !InCall() && Flag2(FL2_SCAN_NETWORK)) Start(mcc_net_confirm_scan_network);
}

// The editors are given up, the messaging client's message with them.
void AbortEditors() { lk_stop_all_editor(); }

// The call goes on with the folder closed only on a headset that carries it (not on the loudspeaker).
bool CallKeptByAudioDevice() {
  if ((s_env_DeviceStatus.v_Flags & ENV_DEVICE_EARJACK) == 0) return false;
  return v_hau_CurrentOrgan != HAU_ORGAN_LOUDSPEAKER;
}

void ReleaseCallsByFolder(bool vp_Session) {
  if (vp_Session) Start(mcc_st_session_terminated);
  lk6_2ClearContext(LK_CTX_INCALL);
  lk6_2ClearContext(LK_CTX_NOCALL);
  StartThen(mcc_call_disc_all_calls_by_folder, mcc_call_check_calls_present);
}

void FolderClosedInCall(bool vp_Session) {
  const u8 state = gs_look.v_State;
  if (!CallKeptByAudioDevice()) {
    ReleaseCallsByFolder(vp_Session);
    return;
  }
  // An incoming speech call keeps its screen (a waiting one too, but in the start and failure states).
  if (lka_cal4_28IsSpeechCallInState(CALL_MT_ALERT)) return;
  const bool waiting_counts = state == MMI_STATE_WAIT || state == MMI_STATE_OPERATIONAL || state == MMI_STATE_WAP;
  if (waiting_counts && lka_cal4_28IsSpeechCallInState(LK_CALL_WAITING_STATE)) return;
  if (!lka_cal4_4AreAnyCallsPresent()) {
    ReleaseCallsByFolder(vp_Session);
    return;
  }
  if (vp_Session) Start(mcc_st_session_terminated);
  if (state == MMI_STATE_OPERATIONAL || state == MMI_STATE_WAP) lkv_gv_SendDtmfInCall() = lkv_gv_SendDtmfDisp() = 0;
  AbortEditors();
  lk6_2ClearContext(LK_CTX_INCALL);
  lk6_ClearOneContext(LK_CTX_CURRENT, 0);
  Reset();
}

// A chain of the folder's rules after the first: it runs only on an idle machine (a chain
// started before that waits keeps its screen).
void StartAfter(const t_mcc* pp_Chain) {
  if (Idle()) Start(pp_Chain);
}

// What closing the folder ends of the operational state's screens and marks; vp_SsPassword: a
// supplementary-service password was being entered.
void FolderClosedOperational(bool vp_SsPassword) {
  gv_MediaExtraction = 0;
  lk_StopTimer(TIMER_DISP);
  if (Flag2(FL2_WAP_PUSH)) StartAfter(mcc_wap_push_flag_clear);
  if (lk6_IsUserWaitStored(LK_CTX_NOCALL, kWaitSmsSending) != 0) lka_sms1_20Abort();
  gv_DefaultTextLock = 0;
  gv_CutUrlBookmark = 0;
  if (vp_SsPassword) StartAfter(mcc_ss_user_abort);
  lka_dir_FlipOffFlagInit();
  gs_look.v_flag &= ~(1u << 29);
  if (Flag(FL_CB_NEW | FL_CB_IDLE)) StartAfter(mcc_sms_cb_send_listen_req);
  gs_look.v_flag &= ~(FL_CB_NEW | FL_CB_IDLE);
}

// What closing the folder ends of the browser's state.
void FolderClosedBrowser() {
  gv_DefaultTextLock = 0;
  lk_SetIndicator(LK_IND_OFFHOOK, LK_IND_STATE_OFF, 0, 0);
  if (lkv_gv_AlsLine_info() == kLine1)
    lk_ConvertIndicator(kEventLine1, LK_IND_STATE_ON);
  else if (lkv_gv_AlsLine_info() == kLine2)
    lk_ConvertIndicator(kEventLine2, LK_IND_STATE_ON);
  else
    lk_ConvertIndicator(kEventLine1, LK_IND_STATE_OFF);
  gs_look.v_flag &= ~FL_WAP_ACTIVATED;
}

void FolderClosedNow() {
  const bool session = Flag(FL_STK_SESSION_ACTIVE);
  const u8 state = gs_look.v_State;
  const bool ss_password = gs_Editor.v_Started != 0 && gs_Editor.v_Editor == ED_SS_PWD;
  if (Flag(FL_INCALL)) {
    FolderClosedInCall(session);
  } else if (Flag(FL_AT_CALL)) {
    if (lka_cal4_3IsCallInState(CALL_MT_ALERT) && !lka_cal4_28IsSpeechCallInState(CALL_MT_ALERT))
      Start(mcc_at_reject_incoming);
    if (state != MMI_STATE_OPERATIONAL || !lka_cal4_3IsCallInState(LK_CALL_MO_SETUP_STATE))
      lk6_2ClearContext(LK_CTX_NOCALL);
  } else {
    if (session) Start(mcc_st_session_terminated);
    lk6_2ClearContext(LK_CTX_NOCALL);
    if (state == MMI_STATE_OPERATIONAL) AbortEditors();
    if (!session || state != MMI_STATE_OPERATIONAL) Reset();
  }
  if (state == MMI_STATE_OPERATIONAL) FolderClosedOperational(ss_password);
  if (state == MMI_STATE_WAP) FolderClosedBrowser();
}

// ---- Indications -----------------------------------------------------------------------------------
// A call event that is not the browser's own (its bearer is a data call).
bool ForeignCall() {
  switch (s_mes.v_OperationType) {
    case APPI_CALL_MO_SETUP_IND:
    case APPI_CALL_DISCONNECT_IND:
    case APPI_CALL_MO_ALERT_IND:
    case APPI_CALL_MO_CONNECT_IND:
    case APPI_CALL_SETUP_IND:
    case APPI_CALL_USER_ALERT_IND:
    case APPI_CALL_ASYNC_DISCONNECT_IND:
      break;
    default:
      return false;
  }
  for (u8 s = 1; s <= 7; ++s)
    if (lka_cal4_28IsSpeechCallInState(s)) return true;
  return false;
}

void OperationalInd() {
  const t_OperationType op = s_mes.v_OperationType;
  if (op == APPI_SMS_WAITING_IND) {
    gv_idle_inout = 1;
    gs_look.v_UpdateIdleScreen = true;
  }
  const bool lifts = op == APPI_CALL_USER_ALERT_IND || op == MAPI_IRMC_INBOX_OBJECT_IND ||
                     op == MAPI_ATP_COM_INFO_IND || op == MOBI_CLK_ALARM_EVENT_IND || op == APPI_STK_DISPLAY_TEXT_IND;
  if (lifts && Flag(FL_KEYLOCK)) {
    lk4_KeylockInd(0);
    gs_look.v_flag &= ~FL_KEYLOCK;
    if (op == APPI_CALL_USER_ALERT_IND || op == MOBI_CLK_ALARM_EVENT_IND || op == APPI_STK_DISPLAY_TEXT_IND) {
      gv_KeylockReturn |= 1u << 0;
      gv_KeylockManual = 1;
    }
  }
  // The routing stage switched the radio off as the headset was pulled: say so.
  if (op == HACD_EAR_JACK_OFF_IND && gv_FmPowerOffReport != 0) {
    gv_FmPowerOffReport = 0;
    Start(mcc_fm_radio_off_popup_dsp);
    return;
  }
  if (!Run(ga_ind_operational)) Run(ga_ind_operational_no_disp);
}

void WapInd() {
  t_Position_t all{};
  all.w = 128, all.h = 128;
  CopyMemToMem(all, 4, 0);
  if (const t_ind* row = lk1_FindInd(ga_ind_wap_disp, s_mes.v_OperationType)) {
    Reset();
    StartThen(mcc_wap_suspend_browser, row->p_MccSequence);
    return;
  }
  if (ForeignCall()) {
    Reset();
    lk6_RunUserOperation(MSG_STORE_CONSUME, &s_mes);
    Start(mcc_wap_suspend_browser_bsrp);
    return;
  }
  Run(ga_ind_wap_no_disp);
}

void Indication() {
  const t_OperationType op = s_mes.v_OperationType;
  if (op == APPI_EDP_KEY_INFO_IND) {
    Key();
    return;
  }
  if (op == APPI_EDP_KEY_RELEASED_IND) {
    if (FolderClosed())
      FolderClosedNow();
    else
      FolderOpened();
    return;
  }
  if (op == MAPI_WCTR_ACTIVATE_UI_MENU_IND && gs_look.v_State == MMI_STATE_WAP) {
    SetMenuType(kMenuBrowser);
    Reset();
    Start(mcc_wap_internet_key_menu);
    return;
  }
  switch (gs_look.v_State) {
    case MMI_STATE_INIT:
      Run(ga_ind_init);
      return;
    case MMI_STATE_WAIT:
      Run(ga_ind_wait);
      return;
    case MMI_STATE_OPERATIONAL:
      OperationalInd();
      return;
    case MMI_STATE_FAILURE:
      Run(ga_ind_failure);
      return;
    case MMI_STATE_WAP:
      WapInd();
      return;
    default:
      return;
  }
}

void Answer(const t_ind* pp_Mmi, const t_ind* pp_Wap) {
  if (gs_look.v_State == MMI_STATE_WAP) {
    const t_ind* row = lk1_FindInd(pp_Wap, s_mes.v_OperationType);
    if (row == nullptr) return;
    StartThen(mcc_wap_suspend_browser, row->p_MccSequence);
    return;
  }
  if (pp_Mmi == ga_err_mmi && lk1_FindInd(pp_Mmi, s_mes.v_OperationType) != nullptr)
    gv_ErrParamPointer = s_mes.v_Inparam;
  Run(pp_Mmi);
}
}  // namespace

const t_ind* lk1_FindInd(const t_ind* pp_Table, t_OperationType vp_Op) {
  for (const t_ind* r = pp_Table; r->v_OperationType != 0; ++r)
    if (r->v_OperationType == vp_Op) return r;
  return nullptr;
}

void lk1_3root_fsm() {
  if (s_mes.v_IsTimer) {
    if (s_mes.v_TimerID == lk_TimerIdentity(TIMER_AUTO_ANSWER)) Start(gs_look.p_AutoAnswerTimerSequence);
    return;
  }
  switch (s_mes.v_MessageType) {
    case LK_MSG_CNF:
      Answer(ga_cnf_mmi, ga_cnf_wap);
      return;
    case LK_MSG_ERR:
      Answer(ga_err_mmi, ga_err_wap);
      return;
    case LK_MSG_IND:
      Indication();
      return;
    default:
      return;
  }
}

namespace {
constexpr u32 LOCK_SOS = 1u << 0, LOCK_PHONE = 1u << 2, LOCK_PIN1_BLOCKED = 1u << 8, LOCK_PIN1_NEW = 1u << 9,
              LOCK_PIN1_CNF = 1u << 10, LOCK_PIN1 = 1u << 16;
constexpr u32 FL_INT_BACK_TO_CALL = 1u << 1;
constexpr u8 kGreetingEnded = 3, kKeylockReturnMarks = 0x07, kKeylockLightSeconds = 3;
constexpr u8 kCharging = 1;
constexpr u8 kRegistered = 2;
// The organiser's date set-up: asked (1), then the date is saved on the clock's ticks (2).
constexpr u8 kDateSetupAsked = 1, kDateSetupSaving = 2;

const t_mcc* InitScreen() {
  if (Flag(FL_INCALL)) return mcc_call_back_to_call;
  if (lk_IsChargingPowerOn()) {
    // Started by the charger: the charging screens, while the charging display is on.
    if (gv_DisplayPowerOffCharging == 0) return nullptr;
    if (gv_full_charge_reached != 0) return mcc_lk_idle_charging_full;
    if (gv_InCharge == kCharging) return mcc_lk_idle_charging;
    return mcc_lk_idle_charging_err;
  }
  if (gv_GreetingStep == 0) return nullptr;
  const u32 lock = gs_look.v_LockFlag;
  if (lock & LOCK_SOS) return mcc_acc_sos_by_softkey;
  if (lock & LOCK_PHONE) return mcc_acc_phone_lock;
  if (lock & LOCK_PIN1_BLOCKED) return mcc_acc_unblock_pin1;
  if (lock & LOCK_PIN1_NEW) return mcc_acc_unblock_pin1_new;
  if (lock & LOCK_PIN1_CNF) return mcc_acc_unblock_pin1_cnf;
  if (lock & LOCK_PIN1) return mcc_acc_enter_pin1;
  return mcc_acc_pin_status_check;
}

// The plain idle screen of the operational state, after every notice screen (under the key lock
// an emergency number completed in its window brings the emergency offer instead, once); then the
// mobile tracker's message or the organiser's date set-up when one is due.
void OperationalIdle() {
  if (gv_MMIWatchdog) MMIWatchdogDisable();
  if (gs_look.v_UpdateIdleScreen || gv_idle_inout) {
    if (Flag(FL_KEYLOCK) && gv_SosValid) {
      gv_SosValid = false;
      Start(mcc_acc_sos_keylock);
    } else {
      // A display asleep (folder open) gets the idle screen in screen memory only.
      lk9_BeginIdleDrawing();
      Start(mcc_lk_idle_screen);
      lk9_EndIdleDrawing();
      gv_PowerKeyCheck = LK_POWER_KEY_CHECK_REST;
    }
  }
  if (!Idle()) return;  // the chain waits: what follows comes with the next redraw
  if (gv_TrackerCounter != 0 && gv_TrackerSending == 0 && gv_RegState == kRegistered) {
    Start(mcc_sms_track_stolen_mobile);
  } else if (gv_OrgDateSetupStatus == kDateSetupAsked) {
    gv_OrgDateSetupStatus = kDateSetupSaving;
    Start(mcc_org_set_timedate);
    lk_SaveClockDate();
  } else {
    if (gs_look.v_UpdateIdleScreen)
      gs_look.v_UpdateIdleScreen = false;
    else
      gv_idle_inout = 0;
    SetMenuType(kMenuNone);
  }
}

const t_mcc* OperationalScreen() {
  const bool locked = Flag(FL_KEYLOCK);
  const u32 lock = gs_look.v_LockFlag;
  if (Flag(FL_TEST_MENU)) return mcc_lk_idle_screen_mat;
  if (Flag(FL_INT_BACK_TO_CALL)) return mcc_int_back_to_call;
  if (Flag(FL_AUTOREDIAL)) return mcc_call_display_autoredial_mode;
  if (Flag(FL_INCALL)) return mcc_call_back_to_call;
  if (lock & LOCK_PIN1_BLOCKED) return mcc_sec_unblock_pin1;
  if (lock & LOCK_PIN1_NEW) return mcc_sec_unblock_pin1_new;
  if (lock & LOCK_PIN1_CNF) return mcc_sec_unblock_pin1_cnf;
  if (Flag(FL_AT_CALL)) return mcc_at_back_to_at_screen;
  if (Flag(FL_WAP_ACTIVATED)) {
    // Over a circuit-switched bearer the browser comes back; otherwise, with the operator name
    // toggled during a data call, it stays suspended.
    const bool suspend = lka_wnt3_27CheckBearerTypeOfCurrentProxy() != LK_WNT_BEARER_CSD_ONLY &&
                         Flag2(FL2_OPERATOR_TOGGLE) && gv_DataCallCheck == 1;
    return suspend ? mcc_wap_suspend_browser : mcc_wap_reactivate_browser_for_look;
  }
  if (Flag2(FL2_WAP_PUSH) && !FolderClosed()) {
    if (locked) return mcc_wap_view_push_msg_KeyLock;
    if (lka_wap_CheckPushValidation()) return mcc_wap_view_push_msg;
    gs_look.v_flag2 &= ~FL2_WAP_PUSH;  // no longer valid: forgotten
  }
  if (Flag(FL_CLASS0_SMS)) return locked ? mcc_sms_class_0_display_KeyLock : mcc_lk_sms_class_0_screen;
  if (gv_GreetingStep == kGreetingEnded && Flag2(FL_SMS_OTA_SETTING) && !Flag(FL_WAP_ACTIVATED))
    return locked ? mcc_sms_ota_setting_display_KeyLock : mcc_lk_sms_ota_setting_screen;
  if (Flag2(FL_STK_DISPLAY_TEXT_WAIT_STATE)) return mcc_st_display_text_ind_wait_state2;
  if (Flag2(FL_STK_GET_INPUT_WAIT_STATE)) return mcc_st_get_input_ind_wait_state2;
  return nullptr;
}

// The idle animation pauses while the display sleeps.
void SleepRules() {
  const bool calls = InCall() || lka_cal4_4AreAnyCallsPresent();
  if (calls) return;
  if (FolderClosed() && gv_SleepState != kSleepOn && gv_IdleCheck == 1) {
    gv_IdleCheck = 0;
    gv_SleepState = kSleepOn;
    lk4_LcdCtrlReq(1, 0);
    lk_StopTimer(TIMER_ANIMATION);
  } else if (!FolderClosed() && v_din_LcdState == 0) {
    gv_IdleCheck = 0;
    lk_StopTimer(TIMER_ANIMATION);
  }
}
}  // namespace

void lk1_4idle_screen() {
  switch (gs_look.v_State) {
    case MMI_STATE_INIT:
      // The stored skin and its colours for the start-up screens: the parameter store's RAM
      // image is loaded by the first event of the start (at the look's own start it is not yet).
      lk_Restore_LcdPattern();
      if (const t_mcc* c = InitScreen()) Start(c);
      break;
    case MMI_STATE_WAIT:
      if (Flag(FL_INCALL)) Start(mcc_call_back_to_call);
      break;
    case MMI_STATE_OPERATIONAL:
      if ((gv_KeylockReturn & kKeylockReturnMarks) && !lka_cal4_4AreAnyCallsPresent()) {
        Start(mcc_lk_noaction_timer_keypad_lock);
        gv_KeylockReturn = 0;
        gv_KeylockManual = 0;
        lk4_BackLight(0, kKeylockLightSeconds, false);
      }
      if (const t_mcc* c = OperationalScreen())
        Start(c);
      else
        OperationalIdle();
      break;
    case MMI_STATE_FAILURE:
      if (Flag(FL_TEST_MENU))
        Start(mcc_lk_idle_screen_mat);
      else if (Flag(FL_INCALL))
        Start(mcc_call_back_to_call);
      else if (gv_GreetingStep != 0)
        Start(mcc_acc_state_failure);
      break;
    case MMI_STATE_WAP:
      if (!Flag(FL_WAP_ACTIVATED) && Flag(FL_AT_CALL)) Start(mcc_at_back_to_at_screen);
      break;
    default:
      break;
  }
  SleepRules();
}
