// The routing stage's named message rules: what the look does with the
// indications of the applications, the PC link's message-store requests, the
// clock, the display light, the ear jack, the serial link switch and the test
// menu, whatever screen is up. Each rule runs its chains on the scratch
// machine and says whether the event goes on to the interpreter and the root
// machine (passed) or not (consumed), and whether the scratch machine takes over.
#include <cstring>

#include "basictypes.h"
#include "lk1appvar.h"
#include "din3def.h"
#include "hfd2pro.h"
#include "hmel.h"
#include "lk0state.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "accessi.h"
#include "henif.h"
#include "spmstore.h"
#include "spvmsgi.h"
#include "lk1root.h"
#include "lk1rout.h"
#include "lk1stage.h"
#include "lk2rep.h"
#include "lk2wait.h"
#include "lk5msg.h"
#include "lk6ctx.h"
#include "lk9idle.h"
#include "lk9image.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "org.h"
#include "lk1chain.h"
#include "lk9org.h"
#include "hcl.h"
#include "mis.h"
#include "lk9mcfn.h"
#include "dsc0low.h"
#include "hfm.h"

u16 ga_InactiveMenu_WaitingEvent[LK_WAIT_GROUPS][LK_WAIT_SLOTS];
u8 gv_InactiveMenu_WaitingEvent_ArrivalFlag;  // the active menu's flag is the menu's (lk8menu.cpp)
t_lk_ClockNow gs_lk_ClockNow;
t_lk_PausedAnimation gs_lk_PausedAnimation;

namespace lk_rout {
namespace {
// Operation types of the indications and requests the rules name that no
// header the look may include defines yet: the phonebook requests of the PC
// link, the emergency and storage indications, the ear jack and the test
// menu's. The rest come from their owners' interface headers (the
// applications' messages from lk1ops.h, until their interface module exists).
enum : t_OperationType {
  APPI_PB_READ_LOXR_REQ = 0x2A68,
  APPI_PB_EXEC_LOXR_REQ = 0x2A70,
  APPI_PB_EXEC_LOXD_REQ = 0x2A78,
  APPI_PB_EXEC_LOXE_REQ = 0x2A80,
  APPI_PB_EXEC_LOXT_REQ = 0x2A88,
  APPI_PB_EXEC_LOXC_REQ = 0x2A90,
  APPI_SOS_CALL_IND = 0x780B,
  APPI_EGSTO_SYNC_IND = 0x7803,
  HACD_EAR_JACK_OFF_IND = 0x0BA3,
  LK_TEST_MENU_TEXT = 0x3D00,
  LK_TEST_MENU_REFRESHED = 0x3D01,
  LK_TEST_MENU_NOFRESH = 0x3D0A,
  LK_TEST_MENU_OK = 0x3D0B,
};

constexpr u32 FL_NEW_CB = 1u << 5, FL_CLASS0 = 1u << 22;
constexpr u32 LK_TRACKER_RETRY_TICKS = 13002, LK_TRACKER_RETRY_PRECISION = 131, LK_TRACKER_RETRIES = 10;
constexpr u32 LK_AUTOPOWER_OFF_TICKS = 217, LK_AUTOPOWER_OFF_PRECISION = 3;
constexpr u32 LK_PC_LOADING_TICKS = 326, LK_PC_LOADING_PRECISION = 4;
constexpr u8 TIMER_SMS_MOBILE_TRACKER = 28, TIMER_AUTOPOWER_OFF = 70, TIMER_VIB_MEL_ONCE_ID = 32, TIMER_VIB_ID = 31;
constexpr u16 LK_CLOCK_CENTURY = 2000;  // the clock's two-digit years count from it
constexpr u16 LK_MBN_BLOCK = 0x0F6C, LK_MBN_DEFAULT_BLOCK = 0x0F6D, LK_SNOOZE_BLOCK = 0x196E;
constexpr u16 LK_MBN_SIZE = 68;
constexpr u8 LK_AUTO_KEYLOCK_SETTING = 0x27;
constexpr u16 LK_IRMC_CLIENT_STATE = 0x101, LK_IRMC_BUSY_STATE = 0x1080;
constexpr u8 LK_IRMC_STATE_GROUP_SHIFT = 12;  // the exchange's state groups: none (0) is idle
constexpr u16 LK_USER_WAIT_REFRESH = 10;
constexpr u8 LK_CALL_APP_BROWSER = 2;
// The registration start's state (after the network's MCC and MNC words): 254 with the radio off.
constexpr u16 LK_REG_START_STATE_AT = 4;
constexpr u8 LK_REG_START_RADIO_OFF = 254;

bool SwitchingOff() { return (gs_look.v_flag & FL_SWITCH_OFF) != 0; }
// A new cell-broadcast or class-0 message, or an OTA setting, is on show.
bool SpecialMessageShown() {
  return (gs_look.v_flag & (FL_NEW_CB | FL_CLASS0)) != 0 || (gs_look.v_flag2 & FL_SMS_OTA_SETTING) != 0;
}

// ---- Message-store requests of the PC link ----------------------------------------
struct t_StoreCopy {
  t_OperationType v_Op;
  u8* p_Record;
  u16 v_Size;
  const t_mcc* p_Chain;
  const t_mcc* p_Error;
};
const t_StoreCopy ga_StoreCopies[] = {
    {APPI_SMS_MEREAD_MSG_REQ, DspExecCmgrReq, sizeof DspExecCmgrReq, mcc_sms_exec_cmgr_req, mcc_sms_exec_req_err},
    {APPI_SMS_MESAVE_MSG_REQ, DspExecCmgwReq, sizeof DspExecCmgwReq, mcc_sms_exec_cmgw_req, mcc_sms_exec_req_err},
    {APPI_SMS_MEDELETE_MSG_REQ, DspExecCmgdReq, sizeof DspExecCmgdReq, mcc_sms_exec_cmgd_req, mcc_sms_exec_req_err},
    {APPI_SMS_MESTATUS_MSG_LIST_REQ, DspReadCmgrReq, sizeof DspReadCmgrReq, mcc_sms_read_cmgr_req,
     mcc_sms_exec_req_err},
    {APPI_PB_EXEC_LOXR_REQ, DspExecLoxrReq, sizeof DspExecLoxrReq, mcc_dir_exec_loxr_req, mcc_dir_exec_req_err},
    {APPI_PB_EXEC_LOXD_REQ, DspExecLoxdReq, sizeof DspExecLoxdReq, mcc_dir_exec_loxd_req, mcc_dir_exec_req_err},
    {APPI_PB_EXEC_LOXE_REQ, DspExecLoxeReq, sizeof DspExecLoxeReq, mcc_dir_exec_loxe_req, mcc_dir_exec_req_err},
};

// The request's fixed part is copied only from a body that holds it; a
// shorter request is answered with the module's error, its record untouched.
bool StoreRequest(t_Rout& r, const u8* pp_Body, u16 vp_Len) {
  for (const t_StoreCopy& c : ga_StoreCopies) {
    if (c.v_Op != s_mes.v_OperationType) continue;
    if (pp_Body != nullptr && vp_Len >= c.v_Size) {
      std::memcpy(c.p_Record, pp_Body, c.v_Size);
      Start(c.p_Chain);
    } else {
      LK_TRACE(91, "STORE REQUEST TOO SHORT(%x, %d)", s_mes.v_OperationType, vp_Len);
      Start(c.p_Error);
    }
    r.v_Result = CONSUMED;
    return true;
  }
  return false;
}

// ---- Short messages sent: the mobile tracker and the SOS messages -----------------
// The next recipient with a number after the current one; false after the last.
bool NextSosRecipient() {
  for (u8 i = static_cast<u8>(gv_SosRecipient + 1); i < LK_SOS_RECIPIENTS; i++) {
    if (ga_SosRecipients[i][0] != 0) {
      gv_SosRecipient = i;
      return true;
    }
  }
  return false;
}

void SosSent(t_Rout& r) {
  if (gv_SosSending == 0) return;
  if (++gv_SosSendCount >= gv_SosSendTimes) {
    gv_SosSendCount = 0;
    if (!NextSosRecipient()) {
      gv_SosSending = 0;
      r.v_Result = CONSUMED;
      return;
    }
  }
  Start(mcc_sms_sos_send_msg);
  r.v_Result = CONSUMED;
}

void SmsSendCnf(t_Rout& r) {
  r.v_Result = PASSED;
  if (gv_TrackerSending != 0 && gv_TrackerCounter != 0) {
    gv_TrackerCounter--;
    gv_TrackerSending = 0;
    r.v_Result = CONSUMED;
    return;
  }
  SosSent(r);
}

void SmsSendErr(t_Rout& r) {
  r.v_Result = PASSED;
  if (gv_TrackerSending != 0) {
    lk_StartTimer(TIMER_SMS_MOBILE_TRACKER, LK_TRACKER_RETRY_TICKS, LK_TRACKER_RETRY_PRECISION);
    if (++gv_TrackerRetry >= LK_TRACKER_RETRIES) gv_TrackerCounter = 0;
    r.v_Result = CONSUMED;
    return;
  }
  SosSent(r);
}

// ---- The card and the status application --------------------------------------------
void NewSimCard(t_Rout& r) {
  Start(mcc_acc_new_sim_card_in_ind);
  if (gv_TrackerOn != 0) gv_TrackerCounter = gv_ImsiChanged != 0 ? gv_TrackerMsgNumber : 0;
  Start(mcc_aoc_calltimer_reset);
  if (gv_CphsPhaseCard == 0) {
    // The voice mailbox number comes back from its default copy, or is emptied.
    const u8* p_Default = hfd2_30ReadBlockNameInRamImage(LK_MBN_DEFAULT_BLOCK);
    u8 a_Mbn[LK_MBN_SIZE];
    if (p_Default == nullptr || p_Default[0] == 0 || p_Default[0] == 0xFF) {
      std::memset(a_Mbn, 0xFF, sizeof a_Mbn);
    } else {
      std::memcpy(a_Mbn, p_Default, sizeof a_Mbn);
    }
    hfd2_31SaveBlockNameInRamImage(LK_MBN_BLOCK, a_Mbn);
  }
  r.v_Result = CONSUMED;
}

void ConnectionStatus(t_Rout& r) {
  Start(mcc_pap_device_in);
  const bool v_ChargerHolds = gv_ChargerStart != 0 && gv_ChargerMark != 0;
  if (FolderCloseId == 0) {  // the folder open
    if (!v_ChargerHolds && r.v_Interrupted != MCC_DISP_ALARM_OUT_S) Start(mcc_set_key_pressed_check_backlight_on);
    gv_idle_inout = 1;
  } else if (!v_ChargerHolds && gv_SpeechCallState != 1 && gv_SpeechCallState != 4) {
    Start(mcc_backlight_turnoff);
  }
  if ((gv_LoudSpeaker1 != 0 || gv_HeadsetMark == 2) && gv_LoudSpeaker2 != 0) {
    if (InCall()) {
      if (gv_LoudSpeakerAfterConnect == 2) {
        Start(mcc_call_speaker_switch_off);
      } else {
        gv_LoudSpeakerAfterConnect = 2;
        Start(mcc_call_update_mo_mt_call_softkey);
        gv_LoudSpeakerAfterConnect = gv_LoudSpeaker1 == 1 ? 1 : 0;
      }
    }
    TakeOver(r);
  }
  r.v_Result = CONSUMED;
}

// The browser's alert: the display follows the folder (light off closed, on
// open). It waits in the queue while a screen runs and reaches the idle
// machine's flow once none does. A running screen that takes indications
// from the queue gets it then: stored again, it would come back at once and
// the dispatch would never end.
void BrowserAlert(t_Rout& r) {
  if (FolderCloseId != 0) {
    FolderCloseId = 1;
    Start(mcc_backlight_turnoff);
  } else {
    FolderCloseId = 0;
    Start(mcc_set_key_pressed_check_backlight_on);
  }
  r.v_Result = PASSED;
  if (r.v_Interrupted == MCC_ZERO_S || lk5_IsReplayed(&s_mes)) return;
  lk5_0StoreMsg(&s_mes);
  r.v_Result = CONSUMED;
}

// Returns false when the rule ended the stage at once (the chain ran on the
// interrupted screen).
void BatteryStatus(t_Rout& r, const u8* pp_Body, u16 vp_Len) {
  r.v_Result = CONSUMED;
  if (SwitchingOff()) return;
  if (gv_ChargerStart != 0 && pp_Body != nullptr && vp_Len > 19 && pp_Body[19] == 1) {
    PutBack(r);
    Start(mcc_pap_bat_field_status_ind);
    return;
  }
  Start(mcc_pap_bat_field_status_ind);
  const bool v_Low = (gs_look.v_flag & FL_LOW_BATTERY) != 0;
  if (v_Low && (gs_look.v_flag & FL_TEST_MENU)) Start(mcc_ed_mat_stop_refresh);
  if (v_Low) r.v_Result = PASSED;
  CancelIdleWhenIdle(r);
}

// ---- Network and supplementary services ------------------------------------------------
// The registration chain: a new registration state or new operator lines change what the idle
// text shows, so the idle screen is drawn again once the script machine is free (its text block
// whatever else changed when the state did: the layout follows the state).
void StartRegistrationChain(const t_mcc* pp_Chain) {
  const u8 v_State = gv_RegState;
  char a_Line[LK_NET_LINE_SIZE], a_Line2[LK_NET_LINE_SIZE];
  std::memcpy(a_Line, lkv_ga_PLMNString(), sizeof a_Line);
  std::memcpy(a_Line2, lkv_ga_PLMNString2(), sizeof a_Line2);
  Start(pp_Chain);
  const bool v_NewState = gv_RegState != v_State;
  if (!v_NewState && std::memcmp(a_Line, lkv_ga_PLMNString(), sizeof a_Line) == 0 &&
      std::memcmp(a_Line2, lkv_ga_PLMNString2(), sizeof a_Line2) == 0)
    return;
  if (v_NewState) gv_idle_inout = 1;
  gs_look.v_UpdateIdleScreen = true;
}

void NoRegistration(t_Rout& r) {
  r.v_Result = PASSED;
  if (SwitchingOff()) return;
  Start(mcc_net_check_no_reg_ind);
  if (gs_look.v_flag2 & FL2_NO_REG_SEEN) {
    gs_look.v_flag2 &= ~FL2_NO_REG_SEEN;
    r.v_Result = CONSUMED;
    return;
  }
  Start(mcc_net_no_registration_ind_first);
  if (SpecialMessageShown()) Reset(r);
}

void SsForCall(t_Rout& r, const t_mcc* pp_Chain) {
  r.v_Result = PASSED;
  if ((gs_look.v_flag & FL_SS_FOR_CALL) || r.v_Interrupted == MCC_GETKEY_ACCEPT_REJECT_S) {
    Start(pp_Chain);
    r.v_Result = CONSUMED;
  }
}

// ---- Calls ------------------------------------------------------------------------
// A waited-for event of the inactive call-log menu has arrived.
void MarkCallLogWait(t_OperationType vp_Op) {
  for (u16 v_Op : ga_InactiveMenu_WaitingEvent[LK_GROUP_CALLLOG]) {
    if (v_Op == vp_Op) gv_InactiveMenu_WaitingEvent_ArrivalFlag = 1;
  }
}

void Disconnected(t_Rout& r) {
  if (!KeyLockOn() && InCall()) gv_KeylockReturn = 0;
  if (gs_look.v_State == MMI_STATE_WAP) {
    r.v_Result = PASSED;
    return;
  }
  if (InCall()) {
    MarkCallLogWait(APPI_CALL_DISCONNECT_CNF);
    MarkCallLogWait(APPI_CALL_ASYNC_DISCONNECT_IND);
  }
  r.v_Result = (gs_look.v_flag & FL_INCALL) ? PASSED : CONSUMED;
}

void AsyncDisconnect(t_Rout& r) {
  r.v_Result = PASSED;
  if (r.v_Interrupted != MCC_GETKEY_ACCEPT_REJECT_S && !KeyLockOn() && InCall()) gv_KeylockReturn = 0;
  gv_DataCallCheck = 0;
  if (mmi_vib_on_flag != 0) {
    mmi_vib_on_flag = 0;
    lk_StopTimer(TIMER_VIB_MEL_ONCE_ID);
    lk_StopTimer(TIMER_VIB_ID);
    Vibrator(false);
  }
  if (gs_look.v_flag & FL_AUTOREDIAL) Start(mcc_call_exit_redialmode);
  if (SwitchingOff()) {
    Start(mcc_call_async_disconnect_ind_switchoff);
    r.v_Result = CONSUMED;
    return;
  }
  if (InCall()) {
    if (gv_SpeechCallState == 1) TakeOver(r);
  } else if (r.v_Interrupted == MCC_USER_EVENT_WAIT_S && r.s_Saved.p_mcc != nullptr &&
             (r.s_Saved.p_mcc->v_attrib1 == 7 || r.s_Saved.p_mcc->v_attrib1 == 8)) {
    Start(mcc_call_async_disconnect_ind);
    r.v_Result = CONSUMED;
    return;
  }
  if (InCall()) {
    MarkCallLogWait(APPI_CALL_DISCONNECT_CNF);
    MarkCallLogWait(APPI_CALL_ASYNC_DISCONNECT_IND);
  }
}

void MoConnect(t_Rout& r) {
  Start(mcc_call_mo_connect_ind_precheck);
  if (gv_CallAppId == LK_CALL_APP_BROWSER) {
    Start(mcc_call_mo_connect_ind_wap);
  } else if (InCall()) {
    Start(mcc_call_mo_connect_ind_check);
    Start(mcc_aoc_outgoing_call_start);
  }
  if (gs_look.v_flag & FL_INCALL) Start(mcc_outgoing_call_dtmf);
  r.v_Result = PASSED;
}

// ---- SIM toolkit ------------------------------------------------------------------------
void StkReset(t_Rout& r) {
  if (SpecialMessageShown()) Reset(r);
}

void StkInput(t_Rout& r, const t_mcc* pp_Locked) {
  StkReset(r);
  r.v_Result = PASSED;
  if (KeyLockOn()) {
    Start(pp_Locked);
    r.v_Result = CONSUMED;
  }
}

void StkDisplayText(t_Rout& r) {
  StkReset(r);
  const bool v_Keep = (gs_look.v_flag & FL_STK_KEEP) != 0;
  r.v_Result = PASSED;
  if (KeyLockOn()) {
    Start(mcc_st_check_display_text_ind_keypad_locked);
    if (!v_Keep) r.v_Result = CONSUMED;
  } else if (gs_look.v_State == MMI_STATE_WAP) {
    Start(mcc_st_tr_screen_busy);
    r.v_Result = CONSUMED;
  } else if (r.v_Interrupted != MCC_ZERO_S) {
    Start(mcc_st_check_display_text_ind);
    if (!v_Keep) r.v_Result = CONSUMED;
  }
}

void StkSendReport(t_Rout& r, const t_mcc* pp_Chain) {
  r.v_Result = CONSUMED;
  if (gs_look.v_flag & FL_STK_SESSION_ACTIVE) {
    Start(pp_Chain);
    r.v_Result = PASSED;
  }
}

// ---- The editor process ------------------------------------------------------------------
void EditorEcho(t_Rout& r, const u8* pp_Body, u16 vp_Len) {
  r.v_Result = CONSUMED;
  if ((gs_look.v_flag & (FL_EDITOR_STOP_SENT | FL_KEYS_IGNORED)) || gv_SosSending != 0) return;
  bool v_AsEdit = r.v_Interrupted == MCC_EDIT_S;
  if (!v_AsEdit) {
    if (gv_EditorStarted == 0) {
      if (lk6_IsStateStored(LK_CTX_CALL_STATE, MCC_EDIT_S) == 0 && gv_EditorIsPrefix == 0) {
        LK_TRACE(91, "****EDIT ERROR****");
        ClearAllContexts(r);
      }
      return;
    }
    if (gv_EditorIsPbSearch == 0 && !r.s_Saved.v_OpenedWithEditStart) {
      ClearAllContexts(r);
      return;
    }
    v_AsEdit = true;
  }
  Start(mcc_ed_editor_echo_ind);
  if ((gs_look.v_flag & FL_INCALL) && pp_Body != nullptr && vp_Len > 18 && pp_Body[18] == 1 &&
      r.s_Saved.v_backUpActSg == 0)
    Start(mcc_call_stop_dtmf);
  r.v_Result = PASSED;
}

// ---- The clock -----------------------------------------------------------------------------
// The packed date and time of the clock's answer: year << 4 | month, then
// day << 11 | hour << 6 | minute.
void ClockSetupCnf(t_Rout& r, const u8* pp_Body, u16 vp_Len) {
  r.v_Result = CONSUMED;
  LK_TRACE(91, "MOBI_CLK_TIME_DATE_SETUP_CNF");
  if (pp_Body != nullptr && vp_Len >= 12) {
    u16 v_YearMonth = 0, v_DayTime = 0;
    std::memcpy(&v_YearMonth, pp_Body + 8, sizeof v_YearMonth);
    std::memcpy(&v_DayTime, pp_Body + 10, sizeof v_DayTime);
    t_lk_ClockNow& c = gs_lk_ClockNow;
    c.v_Year = static_cast<u16>(v_YearMonth >> 4);
    c.v_Month = static_cast<u8>(v_YearMonth & 0x0F);
    c.v_Day = static_cast<u8>(v_DayTime >> 11);
    c.v_Hour = static_cast<u8>((v_DayTime >> 6) & 0x1F);
    c.v_Minute = static_cast<u8>(v_DayTime & 0x3F);
    c.v_Weekday = org_GetWhatDay(c.v_Year, c.v_Month, c.v_Day);
    c.v_Valid = 1;
  }
  SaveDateWhenAsked();
}

// The alarm's date and time against the clock's.
bool AlarmIsNow() {
  t_ClkDateTime now{};
  RtcGetTimeAndDate(&now);
  return ga_AlarmTime[0] == now.v_Year && ga_AlarmTime[1] == now.v_Month && ga_AlarmTime[2] == now.v_Date &&
         ga_AlarmTime[3] == now.v_Hour && ga_AlarmTime[4] == now.v_Minute;
}

void Alarm(t_Rout& r, const u8* pp_Body, u16 vp_Len) {
  r.v_Result = CONSUMED;
  if (SwitchingOff()) return;
  if (r.v_Interrupted == MCC_GETKEY_ACCEPT_REJECT_S) {
    r.v_Result = PASSED;
    return;
  }
  hmel1_21SendStopMessage(0, 3);
  for (u8 t : {9, 10, 11, 13, 17, 18, 20, 21, 22, 40, 53, 31}) lk_StopTimer(t);
  Vibrator(false);
  // The clock's alarm record (RTC_Alarm_t): its mode is the kind, its index within its group the
  // alarm; a body too short for it has no alarm number and rings nothing.
  if (pp_Body == nullptr || vp_Len < sizeof(RTC_Alarm_t)) return;
  RTC_Alarm_t s_Alarm;
  std::memcpy(&s_Alarm, pp_Body, sizeof s_Alarm);
  const u8 v_Kind = s_Alarm.mode;
  const u8 v_Alarm = s_Alarm.descIndex;
  if (v_Alarm >= LK_ALARMS) {
    // No such alarm in the organiser's store: nothing rings.
    LK_TRACE(91, "ALARM %d UNKNOWN", v_Alarm);
    return;
  }
  DspAlarmOut.Index = v_Alarm;
  if (v_Kind == 1 || v_Kind == 2) {
    u8* p_Snooze = hfd2_30ReadBlockNameInRamImage(LK_SNOOZE_BLOCK);
    u8 a_Snooze[4] = {};
    if (p_Snooze != nullptr) std::memcpy(a_Snooze, p_Snooze, sizeof a_Snooze);
    if (v_Alarm == 3) {
      a_Snooze[0]++;
      // The snooze's own date and time, as the clock's two-digit year compares them.
      ga_AlarmTime[0] = static_cast<u8>(s_Alarm.date.year - LK_CLOCK_CENTURY);
      ga_AlarmTime[1] = s_Alarm.date.month;
      ga_AlarmTime[2] = s_Alarm.date.day;
      ga_AlarmTime[3] = s_Alarm.time.hrs;
      ga_AlarmTime[4] = s_Alarm.time.mins;
    } else {
      u8 a_Stored[LK_ALARM_RECORD] = {};
      lka_HEE_ReadAlarm(a_Stored, v_Alarm);
      // The stored alarm's time (Time_t from byte 2) on the clock's date.
      Time_t v_Time{};
      std::memcpy(&v_Time, a_Stored + 2, sizeof v_Time);
      lk_ChangeTimeFormat(&v_Time, 0);
      t_ClkDateTime now{};
      RtcGetTimeAndDate(&now);
      ga_AlarmTime[0] = now.v_Year;
      ga_AlarmTime[1] = now.v_Month;
      ga_AlarmTime[2] = now.v_Date;
      ga_AlarmTime[3] = v_Time.hrs;
      ga_AlarmTime[4] = v_Time.mins;
      if (v_Alarm == 0) a_Snooze[0] = 1;
      if (v_Kind == 2) {
        a_Stored[0] = 0;
        lka_HEE_WriteAlarm(a_Stored, v_Alarm);
      }
    }
    hfd2_31SaveBlockNameInRamImage(LK_SNOOZE_BLOCK, a_Snooze);
  }
  gs_lk_PausedAnimation = t_lk_PausedAnimation{};
  if (lka_Org_IsAutopowerOn()) {
    lk_StopTimer(TIMER_AUTOPOWER_OFF);
    if (!AlarmIsNow()) lk_StartTimer(TIMER_AUTOPOWER_OFF, LK_AUTOPOWER_OFF_TICKS, LK_AUTOPOWER_OFF_PRECISION);
    TakeOver(r);
    return;
  }
  if (AlarmIsNow()) r.v_Result = PASSED;
}

// ---- The display light and the key lock that follows it ----------------------------------
void MainLight(t_Rout& r) {
  r.v_Result = CONSUMED;
  const u8* p_Auto = lka_set1_0read_eeprom(LK_AUTO_KEYLOCK_SETTING);
  const u8 v_Auto = p_Auto != nullptr ? *p_Auto : 0;
  gv_KeylockManual = v_Auto;
  if (gs_look.v_State != MMI_STATE_OPERATIONAL) return;
  if (v_Auto != 0 && !SwitchingOff() && r.v_Interrupted == MCC_ZERO_S && !KeyLockOn() &&
      (gs_look.v_flag & FL_INCALL) == 0) {
    Start(mcc_lk_noaction_timer_keypad_lock);
    r.v_Result = PASSED;
    return;
  }
  if (gv_act_manual_keylock && ((v_Auto == 0 && r.v_Interrupted == MCC_ZERO_S) || v_Auto == 1) &&
      (gv_KeylockReturn & 0x07) != 0 && !InCall()) {
    Start(mcc_lk_noaction_timer_keypad_lock);
    gv_act_manual_keylock = false;
    gv_KeylockManual = 0;
    r.v_Result = PASSED;
  }
}

// ---- The serial link switch ------------------------------------------------------------------
void MisDesactivate(t_Rout& r) {
  Start(mcc_smtp_mis_desactivate_ind);
  r.v_Result = CONSUMED;
  if (SwitchingOff()) return;
  if (r.v_Interrupted == MCC_DISP_IRDA_CLIENT_S || (r.v_Interrupted == MCC_CONFIRM_S && gv_IrmcState == 2))
    r.v_Result = PASSED;
  if (r.v_Interrupted == MCC_NAVIGSD_S || r.v_Interrupted == MCC_NAVIG_S || r.v_Interrupted == MCC_ENAVIG_S) {
    for (u16 v_Op : ga_ActvieMenu_WaitingEvent[LK_GROUP_IRDA]) {
      if (v_Op == MOBI_MIS_DESACTIVATE_IND) {
        gv_ActiveMenu_WaitingEvent_ArrivalFlag = 1;
        r.v_Result = PASSED;
      }
    }
  }
  if (InCall()) {
    for (u16 v_Op : ga_InactiveMenu_WaitingEvent[LK_GROUP_IRDA]) {
      if (v_Op == MOBI_MIS_DESACTIVATE_IND) gv_InactiveMenu_WaitingEvent_ArrivalFlag = 1;
    }
  }
}

// ---- The PC synchronisation ---------------------------------------------------------------------
void PcSync(t_Rout& r) {
  gv_PcLoading = 1;
  lk_StartTimer(TIMER_PC_LOADING, LK_PC_LOADING_TICKS, LK_PC_LOADING_PRECISION);
  r.v_Result = CONSUMED;
  if (SwitchingOff() || r.v_Interrupted == MCC_REPORT_S || r.v_Interrupted == MCC_CONFIRM_S ||
      r.v_Interrupted == MCC_REPORT_M)
    return;
  if (gv_WapBrowserState == 5) {
    if (InInitOrWait() || (gs_look.v_flag & (FL_NO_TIMEOUT | FL_TEST_MENU)) || InCall() ||
        r.v_Interrupted == MCC_BSRP_S || r.v_Interrupted == MCC_ZERO_S) {
      LK_TRACE(91, "PC SYNC IN STATE(%d)", r.v_Interrupted);
      return;
    }
    StopMelodies();
    Start(mcc_ss_unstructured_rjt);
    ClearAllContexts(r);
    gv_idle_inout = 1;
    v_LcdUpdate_InLcdOffMode = 1;
    if (gs_look.v_flag & FL_STK_SESSION_ACTIVE) Start(mcc_st_no_action_timeout);
    return;
  }
  if (gv_WapBrowserState == 4) return;
  lka_wap_DeactivatedByNotDeviceButBrowser();
  Start(mcc_wap_deactivate_browser_for_pc_sync);
  Start(mcc_wap_state_operation);
}
}  // namespace

void SaveDateWhenAsked() {
  if (gv_OrgDateSetupStatus == 2) hcl_61SaveDate();
}

bool NamedRule(t_Rout& r, const u8* pp_Body, u16 vp_Len) {
  if (StoreRequest(r, pp_Body, vp_Len)) return true;
  // The PC link's file requests go to the messaging application's file services.
  if (lka_lkimgmel_Request(s_mes.v_OperationType, pp_Body, vp_Len)) {
    r.v_Result = CONSUMED;
    return true;
  }
  const t_OperationType op = s_mes.v_OperationType;
  switch (op) {
    case APPI_SMS_SEND_MSG_CNF:
      SmsSendCnf(r);
      return true;
    case APPI_SMS_SEND_MSG_ERR:
      SmsSendErr(r);
      return true;
    case APPI_PB_EXEC_LOXT_REQ:
      Start(mcc_dir_exec_loxt_req);
      break;
    case APPI_PB_EXEC_LOXC_REQ:
      Start(mcc_dir_exec_loxc_req);
      break;
    case APPI_PB_READ_LOXR_REQ:
      Start(mcc_dir_read_loxr_req);
      break;
    case APPI_ACC_NEW_SIM_CARD_IN_IND:
      NewSimCard(r);
      return true;
    case APPI_ACC_FINISH_INIT_IND:
      gv_InitFinished = 1;
      break;
    case APPI_ACC_SPV_INIT_INFO_IND:
      gv_SimInitFinished = 1;
      break;
    case APPI_PAP_CONNECTION_STATUS_IND:
      ConnectionStatus(r);
      return true;
    case APPI_PAP_BAT_FIELD_STATUS_IND:
      BatteryStatus(r, pp_Body, vp_Len);
      return true;
    case APPI_NET_REGISTRATION_START_IND:
      if (SwitchingOff()) break;
      Start(mcc_net_registration_start_ind);
      // The handset looks for a network: the idle screen shows "Searching" at its next drawing
      // (asked at the idle screen only: the check restarts the idle animation). With the radio
      // off nothing is looked for.
      if (r.v_Interrupted == MCC_ZERO_S && !(pp_Body != nullptr && vp_Len > LK_REG_START_STATE_AT &&
                                             pp_Body[LK_REG_START_STATE_AT] == LK_REG_START_RADIO_OFF))
        idle_search_check();
      break;
    case APPI_NET_REGISTRATION_IND:
      LK_TRACE(91, "APPI_NET_REGISTRATION_IND");
      if (!SwitchingOff()) {
        // The search is over: the registration's own name replaces "Searching".
        idle_search_stop();
        StartRegistrationChain(mcc_net_registration_ind);
      }
      r.v_Result = CONSUMED;
      if (gv_NetManualSearch != 0) {
        gv_NetManualSearch = 0;
        gv_idle_inout = 1;
        r.v_Result = PASSED;
      }
      return true;
    case APPI_NET_NO_REGISTRATION_IND:
      NoRegistration(r);
      return true;
    case APPI_NET_GPRS_AVAILABILITY_IND:
      if (!SwitchingOff()) Start(mcc_net_gprs_availability_ind);
      break;
    case APPI_SS_REGISTRATION_CNF:
      SsForCall(r, mcc_ss_registration_rsp_ss_for_call);
      return true;
    case APPI_SS_DEACTIVATION_CNF:
      SsForCall(r, mcc_ss_deactivation_rsp_ss_for_call);
      return true;
    case APPI_SS_INTERROGATION_CNF:
      SsForCall(r, mcc_ss_interrogation_rsp_ss_for_call);
      return true;
    case APPI_SS_UNSTRUCTURED_SEND_ERR:
      r.v_Result = PASSED;
      if (r.v_Interrupted == MCC_SCROLL_TEXT_S) {
        Start(mcc_ss_unstructured_rjt);
        r.v_Result = CONSUMED;
      }
      return true;
    case APPI_SS_SESSION_COMPLETE_IND:
      Start(mcc_ss_mt_ussd_ip);
      r.v_Result = r.v_Interrupted == MCC_SCROLL_TEXT_S ? CONSUMED : PASSED;
      return true;
    case APPI_SS_UNSTRUCTURED_IND:
      r.v_Result = PASSED;
      return true;
    case APPI_SS_UNSTRUCTURED_NOTIFY_IND:
      if (gs_look.v_State == MMI_STATE_WAP) {
        Start(mcc_ss_unstructured_notify_rjt);
        break;
      }
      Start(mcc_ss_unstructured_notify_ind);
      r.v_Result = PASSED;
      return true;
    case APPI_CALL_MO_SETUP_IND:
      Start(mcc_call_mo_setup_ind_pre_process);
      if (gs_look.v_flag & FL_TEST_MENU) Start(mcc_ed_mat_stop_refresh);
      r.v_Result = PASSED;
      return true;
    case APPI_CALL_MO_PROCEED_IND:
      if ((gs_look.v_flag & FL_INCALL) && gs_look.v_State != MMI_STATE_WAP) Start(mcc_call_mo_proceed_ind);
      break;
    case APPI_CALL_MO_PROGRESS_IND:
      if ((gs_look.v_flag & FL_AT_CALL) == 0 && (gs_look.v_State == MMI_STATE_WAP || (gs_look.v_flag & FL_INCALL) == 0))
        break;
      Start(mcc_generate_connection_tone);
      r.v_Result = PASSED;
      return true;
    case APPI_CALL_MO_ALERT_IND:
      if (gs_look.v_flag & FL_TEST_MENU) Start(mcc_ed_mat_stop_refresh);
      if (gs_look.v_State != MMI_STATE_WAP) Start(mcc_call_mo_alert_ind_check);
      r.v_Result = PASSED;
      return true;
    case APPI_CALL_MO_CONNECT_IND:
      MoConnect(r);
      return true;
    case APPI_CALL_NOTIFICATION_IND:
      Start(mcc_call_notification_ind);
      r.v_Result = (gs_look.v_flag & FL_NOTIFICATION_PASS) ? PASSED : CONSUMED;
      return true;
    case APPI_CALL_DISCONNECT_CNF:
    case APPI_CALL_DISCONNECT_ERR:
      Disconnected(r);
      return true;
    case APPI_CALL_DISCONNECT_IND:
      gv_DataCallCheck = 0;
      if (gs_look.v_flag & FL_AUTOREDIAL) Start(mcc_call_exit_redialmode);
      MarkCallLogWait(APPI_CALL_DISCONNECT_IND);
      r.v_Result = PASSED;
      return true;
    case APPI_CALL_ASYNC_DISCONNECT_IND:
      AsyncDisconnect(r);
      return true;
    case APPI_CALL_COM_END_IND:
    case MAPI_ATP_COM_NOINFO_IND:
    case MAPI_ATP_COM_STOP_IND:
      gv_DataCallCheck = 0;
      break;
    case MAPI_ATP_CONNECT_IND:
      r.v_Result = PASSED;
      return true;
    case MAPI_ATP_GET_PERMISSION_IND:
      Start(mcc_at_get_permission_rsp);
      gs_look.v_UpdateIdleScreen = false;
      break;
    case MAPI_ATP_PDP_ACT_ICON_ON_IND:
      Start(mcc_at_pdp_act_icon_on_ind);
      break;
    case MAPI_ATP_PDP_ACT_ICON_OFF_IND:
      Start(mcc_at_pdp_act_icon_off_ind);
      r.v_Result = PASSED;
      return true;
    case MAPI_IRMC_INBOX_OBJECT_IND:
      if (gv_IrmcState != LK_IRMC_BUSY_STATE && (gs_look.v_flag & FL_INCALL) == 0) {
        Start(mcc_smtp_irmc_inbox_object_ind_rout);
        r.v_Result = PASSED;
        return true;
      }
      break;
    case LK_MAPI_IRMC_ABORT_OPERATION_IND:
      // Only an exchange under way hears of its abort.
      r.v_Result = (gv_IrmcState >> LK_IRMC_STATE_GROUP_SHIFT) == 0 ? CONSUMED : PASSED;
      return true;
    case LK_MAPI_WCTR_ALERT_ASER_IND:
      BrowserAlert(r);
      return true;
    case LK_MAPI_WCTR_INIT_HSER_CNF:
      Start(mcc_wap_wctr_init_hser_rsp);
      CancelIdleWhenIdle(r);
      break;
    case LK_APPI_SMS_CB_HZ_UPDATE_IND:
      Start(mcc_sms_cb_HZ_processing);
      gv_CbIdleUpdate = 1;
      break;
    case MAPI_IRMC_INBOX_CONNECT_IND:
      if (gv_IrmcEntryLimit != 0) {
        r.v_Result = PASSED;
        return true;
      }
      Start(mcc_smtp_irmc_inbox_connect_ind);
      break;
    case APPI_STK_SETUP_CALL_IND:
      StkInput(r, mcc_st_setup_call_ind_keypad_locked);
      return true;
    case APPI_STK_GET_INPUT_IND:
      StkInput(r, mcc_st_get_input_ind_keypad_locked);
      return true;
    case APPI_STK_GET_INKEY_IND:
      StkInput(r, mcc_st_get_inkey_ind_keypad_locked);
      return true;
    case APPI_STK_DISPLAY_TEXT_IND:
      StkDisplayText(r);
      return true;
    case APPI_STK_NOTIFICATION_IND:
    case APPI_STK_CONTROL_BY_SIM_IND:
    case APPI_STK_PLAY_TONE_IND:
    case APPI_STK_SELECT_ITEM_IND:
      StkReset(r);
      r.v_Result = PASSED;
      return true;
    case APPI_STK_MENU_SELECTION_CNF:
      r.v_Result = (pp_Body != nullptr && vp_Len > 12 && pp_Body[12] != 0) ? CONSUMED : PASSED;
      return true;
    case APPI_STK_REFRESH_CNF:
      LK_TRACE(91, "lk1disp.c : APPI_STK_REFRESH_CNF");
      if (r.v_Interrupted == MCC_USER_EVENT_WAIT_S && r.s_Saved.p_mcc != nullptr &&
          r.s_Saved.p_mcc->v_attrib1 == LK_USER_WAIT_REFRESH) {
        r.v_Result = PASSED;
        return true;
      }
      Start(mcc_st_check_stk_for_refresh2);
      break;
    case APPI_STK_END_SESSION_IND:
      if (r.v_Interrupted == MCC_BSRP_S || gs_look.v_State == MMI_STATE_WAIT) {
        Start(mcc_st_end_session_ind);
        break;
      }
      r.v_Result = PASSED;
      return true;
    case APPI_STK_SEND_SM_CNF:
      StkSendReport(r, mcc_st_send_sm_cnf_report_rsp);
      return true;
    case APPI_STK_SEND_SM_ERR:
      StkSendReport(r, mcc_st_send_sm_err_report_rsp);
      return true;
    case APPI_STK_SEND_SS_CNF:
      StkSendReport(r, mcc_st_send_ss_cnf_report_rsp);
      return true;
    case APPI_STK_SEND_SS_ERR:
      StkSendReport(r, mcc_st_send_ss_err_report_rsp);
      return true;
    case APPI_STK_LAUNCH_BROWSER_IND:
      if (gs_look.v_flag & (FL_NEW_CB | FL_CLASS0)) TakeOver(r);
      Start(mcc_st_check_launch_browser_ind);
      r.v_Result = (gs_look.v_flag & FL_STK_KEEP) ? PASSED : CONSUMED;
      return true;
    case APPI_EDP_EDITOR_ECHO_IND:
      EditorEcho(r, pp_Body, vp_Len);
      return true;
    case APPI_EDP_END_EDITOR_CNF:
      gs_look.v_flag &= ~FL_EDITOR_STOP_SENT;
      CancelIdleWhenIdle(r);
      break;
    case APPI_SOS_CALL_IND:
      Start(mcc_acc_sos_at);
      break;
    case APPI_EGSTO_SYNC_IND:
      PcSync(r);
      return true;
    case MOBI_CLK_TIME_DATE_SETUP_CNF:
      ClockSetupCnf(r, pp_Body, vp_Len);
      return true;
    case MOBI_CLK_TIME_DATE_CNF:
      break;
    case MOBI_CLK_ALARM_EVENT_IND:
      Alarm(r, pp_Body, vp_Len);
      return true;
    case MOBI_CYC_MAINLIGHT_STATUS_IND:
      MainLight(r);
      return true;
    case HACD_EAR_JACK_OFF_IND:
      if (gv_FmPower_onoff == 1) {
        gv_FmPower_onoff = 0;
        gv_FmPowerOffReport = 1;
        lka_fm2_1PowerOnOffReq();
        gv_FmTempOff = 0;
        gv_FmRadioStatus = 0;
        if (r.v_Interrupted == MCC_ZERO_S) gs_look.v_UpdateIdleScreen = true;
      } else if (gv_FmTempOff != 0) {
        gv_FmTempOff = 0;
        gv_FmRadioStatus = 0;
      }
      r.v_Result = PASSED;
      return true;
    case MOBI_MIS_DEVICE_CONNECTED_IND:
      r.v_Result =
          (gv_IrmcState == LK_IRMC_CLIENT_STATE && r.v_Interrupted == MCC_DISP_IRDA_CLIENT_S) ? PASSED : CONSUMED;
      return true;
    case MOBI_MIS_DESACTIVATE_IND:
      MisDesactivate(r);
      return true;
    case LK_TEST_MENU_TEXT:
      Start(mcc_set_key_pressed_check_backlight_on);
      Start(mcc_ed_mat_action_ovr_rsp);
      r.v_Result = PASSED;
      return true;
    case LK_TEST_MENU_REFRESHED:
      if (gs_look.v_flag & FL_TEST_MENU) {
        Start(mcc_set_key_pressed_check_backlight_on);
        Start(mcc_ed_mat_action_ok_ind);
      } else {
        Start(mcc_ed_mat_stop_refresh);
      }
      r.v_Result = PASSED;
      return true;
    case LK_TEST_MENU_NOFRESH:
    case LK_TEST_MENU_OK:
      Start(mcc_set_key_pressed_check_backlight_on);
      Start(op == LK_TEST_MENU_NOFRESH ? mcc_ed_mat_action_nofresh_rsp : mcc_ed_mat_action_ok_ind);
      r.v_Result = PASSED;
      return true;
    default:
      return false;
  }
  r.v_Result = CONSUMED;
  return true;
}

}  // namespace lk_rout
