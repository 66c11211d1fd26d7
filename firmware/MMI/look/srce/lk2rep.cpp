// The report and confirmation instructions of the screen scripts (see
// lk2rep.h): reports that go away after their time or on a key, with their
// melodies, the key-lock reports with the unlock by star and the SOS message
// by three presses of the clear key, and the yes/no confirmations.
#include "lk2rep.h"

#include "basictypes.h"
#include "lk1appvar.h"
#include "lk2wstate.h"
#include "dpcpmu.h"
#include "hmel.h"
#include "hmelif.h"
#include "henif.h"
#include "hw.h"
#include "lk9mcfn.h"
#include "lk0state.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk1stage.h"
#include "lk1text.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk5msg.h"
#include "lk6ctx.h"
#include "lk6rest.h"
#include "lk8menu.h"
#include "lk9idle.h"
#include "lk8wid.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "mis.h"
#include "dsc0low.h"
#include "hfm.h"

// Shows reports and yes/no questions to the user in two steps. A drawing instruction clears the
// current context, draws from its attributes or the edit buffer, starts or stops melodies and sets
// v_State to a wait. The wait's handler then reads later messages from s_mes: it answers
// LK_CONSUMED to stay, Next() to go on with the script, or a reset or keep helper when an event
// interrupts. Reports carry their time limit in TIMER_DISPLAY and their kind in ReportType, which
// has to be cleared when they end, while confirmations filter keys and drop that timer.
u8 v_CurrentReportType;
char *p_ReportString, *p_ReportString1;
u8 gv_MultiPageSoundOn;
bool gv_KeyLock_TrySos, gv_act_manual_keylock, gv_SosValid;
u8 gv_SosKey, gv_SosKeyTimes;
bool gv_SosKeyTimerStart;

namespace {
using lk2w::Is;
using lk2w::IsInd;
using lk2w::IsKey;
using lk2w::IsTimer;
using lk2w::KeepForLater;
using lk2w::Next;
using lk2w::ResetStoring;
using lk2w::ResetWithoutStore;
constexpr u8 LK_MEL_INFO = 133, LK_MEL_WARNING = 134, LK_MEL_LOW_BATTERY = 135, LK_MEL_QUIET_OFF = 136;
constexpr u8 LK_MEL_LOW_BATTERY_INCALL = 90;
constexpr u8 LK_SK_EXIT = 13;
constexpr u16 LK_LABEL_NO_EARPHONE = 3195;  // "Earphone not detected"
constexpr u16 LK_LABEL_RETRIEVED = 2140, LK_LABEL_CONFIRM = 822, LK_LABEL_FROM_EDIT = 0xFFFF;
constexpr u16 LK_REPORT_REPLAY = 4, LK_REPORT_HOLD = 4, LK_REPLAY_AFTER = 63;
constexpr u16 LK_SS_PAGE_KEYS = 771;
constexpr u8 LK_STAR_DIGIT = 11;
constexpr u32 LK_SOSKEY_TICKS = 163, LK_SOSKEY_PRECISION = 2;
// The first press sets the count to 1, so the third one reaches this limit and starts the chain.
constexpr u8 LK_SOS_PRESSES = 3;
constexpr u8 LK_APP_TOOLKIT = 22, LK_SK_EXIT_ID = 44;
constexpr u16 LK_LABEL_LOCK_KEYPAD = 3224;
constexpr u32 LK_KEYLOCK_CONFIRM_TICKS = 217, LK_KEYLOCK_CONFIRM_PRECISION = 3;

constexpr u32 FL_CALL_NOTIFICATION = 1u << 6;  // a call notification waits to be shown
constexpr u32 LK_EDITOR_LIGHT_DIM_MS = 60000, LK_LOW_BATTERY_DIM_MS = 60000, LK_BROWSER_DIM_MS = 60000;
constexpr u16 LK_STK_FOLDER_TYPE = 12;
constexpr u16 LK_BROWSER_ACTIVATED = 2;
constexpr t_OperationType MAPI_WCTR_DEACTIVATE_HSER_CNF = 0x7911;  // the browser controller's end

bool InCall() { return (gs_look.v_flag & FL_INCALL) != 0; }
// Any FolderCloseId other than 1 counts as open.
bool FolderOpen() { return FolderCloseId != 1; }
// The low four bits alone are compared, so a state of 0x12 counts as activated just as 0x02 does.
bool BrowserActivated() { return (lka_wpi_GetState() & 0x0F) == LK_BROWSER_ACTIVATED; }
bool Key(u8 vp_Key) { return s_mes.v_KeyInfo == vp_Key; }
bool EndingKey() { return Key(KBD_KEY_SOFTKEY2) || Key(KBD_KEY_END); }

// Report melodies follow the key-tone volume, not the ring volume.
void Melody(u8 vp_Id) { hmel1_20SendStartMessageExt(vp_Id, lkv_keytone_volume(), 4, 0, 0, 1, nullptr); }
void StopMelodies(u8 vp_StopType) { hmel1_21SendStopMessage(0, vp_StopType); }
// The display light comes on when the panel is off or dimmed.
void LightUp() {
  if (v_din_LcdState == 0 || v_din_LcdlightOn == 2) lk4_BackLight(0, 0, true);
}
// This forgets the type and nothing more. A key that ends a report early must also stop
// TIMER_DISPLAY, or the expiry would reach whatever waits next.
void ClearReport() { ReportType = REPORTTYPE_NONE; }
// The seconds are widened first: 70 seconds give 70000, more than a u16 holds.
void TimeOut(u16 vp_Seconds) { lk6_look_timeout_register(lk_TimerIdentity(TIMER_DISPLAY), u32{vp_Seconds} * 1000); }
void BeginReport() {
  lk6_ClearOneContext(LK_CTX_CURRENT, 0);
  gv_Loud_Spk_flag2 = 0;
}
// Key-lock, low-battery, quiet-off and SS types belong neither here nor to WarningType, so the
// instructions name them one by one where they have a melody.
bool InfoType(u8 vp_Type) {
  switch (vp_Type) {
    case REPORTTYPE_INFO:
    case REPORTTYPE_SAVE:
    case REPORTTYPE_DELETE:
    case REPORTTYPE_LOCKED:
    case REPORTTYPE_UNLOCKED:
    case REPORTTYPE_CHANGE:
      return true;
    default:
      return false;
  }
}
bool WarningType(u8 vp_Type) { return vp_Type == REPORTTYPE_WARNING || vp_Type == REPORTTYPE_ERROR; }
// The range test relies on the order of the constants: a type inserted between TYPE1 and KEYUNLOCK
// would be treated as a key-lock report and get the key-lock wait.
bool KeyLockType(u8 vp_Type) { return vp_Type >= REPORTTYPE_KEYLOCK_TYPE1 && vp_Type <= REPORTTYPE_KEYUNLOCK; }
// With a5 = 4 the report stays on over most interruptions and stores them; without it they reset
// the script.
bool Holds(const t_me* pp_Me) { return pp_Me->p_mcc->v_attrib5 == LK_REPORT_HOLD; }

// The interruptions a report may hold back for later with a5 = 4.
bool CallOrLink() {
  return Is(APPI_CALL_USER_ALERT_IND) || Is(APPI_CALL_MO_SETUP_IND) || Is(MAPI_ATP_COM_START_IND) ||
         Is(APPI_CALL_ASYNC_DISCONNECT_IND);
}

// The display light for a report shown over a call with a notification: the settings' times, a longer
// dim while the editor's input runs, the browser is up or the battery is low (then no active time).
void CallNotificationLight() {
  u32 active = lk4_SettingLightMs(), dim;
  if (lk_GetInputStartState() == 1) {
    dim = LK_EDITOR_LIGHT_DIM_MS;
  } else if (hen7_73GetLowBattLevelState() && !(s_env_DeviceStatus.v_Flags & ENV_DEVICE_CHARGER)) {
    // A low battery counts here only without the charger; with it, the times come from the branch
    // below.
    dim = LK_LOW_BATTERY_DIM_MS;
    active = 0;
  } else {
    dim = lk4_SettingDimMs();
    if (BrowserActivated()) dim = LK_BROWSER_DIM_MS;
  }
  lk4_MainLightReq(active, dim);
}

// The report's time-out ends it and lets every stored message come back; other expiries are dropped.
u16 ReportTimer(t_me* pp_Me) {
  // Another timer's expiry must not end the report, so it is swallowed here.
  if (!IsTimer(TIMER_DISPLAY)) return LK_CONSUMED;
  ClearReport();
  // Replaces the 4 or 0 that the drawing instruction left, so that messages held back during the
  // report are let through.
  pp_Me->v_MsgToBeRestored = LK_REPLAY_AFTER;
  return Next(pp_Me);
}

// ---- The SOS message by three presses of the clear key --------------------------------------
void ClearSosCount() {
  // The three fields are reset together: a count of 0 with the start flag still set would match
  // neither branch of CountSosKey, and no further press would be counted.
  gv_SosKeyTimes = 0;
  gv_SosKeyTimerStart = false;
  gv_SosKey = 0;
}
// Counts one short press of the clear key. Press one starts TIMER_SOSKEY and sets the count to 1,
// press two makes it 2, press three makes it 3, which stops the timer, clears the count and starts
// the SOS chain. The timer is not restarted by later presses, so its time runs from the first.
void CountSosKey() {
  // No counting while the SOS setting is off, while an SOS is already being carried out, or during
  // a call.
  if (!lkv_gv_SmsSosActivate() || gv_SmsSosExecute != 0 || InCall()) return;
  if (gv_RegState == 0 || gv_RegState == 1 || gv_RegState == 3) return;  // not registered
  // Zero means that no key has been noted yet, so this press claims the count for the clear key.
  if (gv_SosKey == 0) gv_SosKey = KBD_KEY_CLEAR;
  // Another key noted in the shared gv_SosKey cancels the sequence; the present press is not
  // counted, and the next one begins afresh.
  if (gv_SosKey != KBD_KEY_CLEAR) {
    if (gv_SosKeyTimerStart) lk_StopTimer(TIMER_SOSKEY);
    ClearSosCount();
    return;
  }
  if (gv_SosKeyTimes == 0 && !gv_SosKeyTimerStart) {
    lk_StartTimer(TIMER_SOSKEY, LK_SOSKEY_TICKS, LK_SOSKEY_PRECISION);
    gv_SosKeyTimes = 1;
    gv_SosKeyTimerStart = true;
  } else if (gv_SosKeyTimes >= 1 && gv_SosKeyTimes <= LK_SOS_PRESSES) {
    ++gv_SosKeyTimes;
    gv_SosKeyTimerStart = true;
  }
  if (gv_SosKeyTimes >= LK_SOS_PRESSES) {
    // The timer and the count are reset before the chain starts, so a fourth press would be the
    // first of a new sequence.
    lk_StopTimer(TIMER_SOSKEY);
    ClearSosCount();
    lk2_12start_menu_edit_fsm(mcc_sms_sos_execute_check, nullptr);
  }
}
}  // namespace

// ---- Reports ---------------------------------------------------------------------------------
u16 MCFN_MCC_TPRESENT(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  const u8 type = m.v_attrib1;
  BeginReport();
  if (!InCall()) {
    if (InfoType(type) || type == REPORTTYPE_SS) {
      Melody(LK_MEL_INFO);
      gv_MultiPageSoundOn = 0;
    } else if (type == REPORTTYPE_SS_STATUS) {
      // The flag is spent on the first page drawn, so the following pages stay silent until it is
      // set again.
      if (gv_MultiPageSoundOn != 0) Melody(LK_MEL_INFO);
      gv_MultiPageSoundOn = 0;
    } else if (WarningType(type)) {
      Melody(LK_MEL_WARNING);
    }
  }
  if (FolderCloseId != 1) LightUp();
  if (type == REPORTTYPE_SS || type == REPORTTYPE_SS_STATUS) {
    // Set ahead of DisplaySSReport, which gets no type as an argument; the text path below passes
    // the type and records it afterwards.
    ReportType = type;
    DisplaySSReport();
    pp_Me->v_MsgToBeRestored = LK_REPORT_REPLAY;
    if (type == REPORTTYPE_SS) {
      pp_Me->v_State = MCC_REPORT_S;
      TimeOut(m.v_attrib2);
    } else {
      // No time limit is set here because MCC_CONFIRM_S drops timer expiries: the page stays until
      // a key of this filter or an interruption.
      pp_Me->v_KeyFilter = LK_SS_PAGE_KEYS;
      pp_Me->v_State = MCC_CONFIRM_S;
    }
    return LK_CONSUMED;
  }
  const char* text = lk3_3ReadEditBuffer();
  // Without a text there is nothing to wait for, and the script goes on at once.
  if (text == nullptr) return Next(pp_Me);
  DisplayReport(type, reinterpret_cast<const u8*>(text), LK_SK_EXIT, 0);
  ReportType = type;
  pp_Me->v_State = MCC_REPORT_S;
  TimeOut(m.v_attrib2);
  pp_Me->v_MsgToBeRestored = LK_REPORT_REPLAY;
  return LK_CONSUMED;
}

// Draws the label of a4 as a report of type a1 for a2 seconds. Old melodies are stopped before the
// drawing and the report's own is started after it, so that the stop messages cannot cut the new
// melody off.
u16 MCFN_MCC_REPORT(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  const u8 type = m.v_attrib1;
  const u16 label = m.v_attrib4;
  BeginReport();
  // This one information report is silent, and it also leaves a playing melody alone.
  const bool retrieved = type == REPORTTYPE_INFO && label == LK_LABEL_RETRIEVED;
  if (!InCall()) {
    if (type == 0 && label == LK_LABEL_IRDA_ACTIVATED) {
      Flag_For_Yamaha_Play_Continue = 1;
    } else if (!retrieved && !(KeyLockType(type) && type <= REPORTTYPE_KEYLOCK_TYPE2 && gv_FmPower_onoff == 1)) {
      // Three cases do not get here and leave the sound running: the IrDA activation label with
      // type 0, the retrieved label, and the key-lock types TYPE1 to TYPE2 while the FM radio is
      // on.
      StopMelodies(1);
      StopMelodies(3);
    }
  }
  if (label == LK_LABEL_NO_EARPHONE) gv_FmTempOff = gv_FmRadioStatus = 0;  // the radio cannot play on
  LightUp();
  DisplayReport(type, lk_get_text(label), LK_SK_EXIT, 0);
  ReportType = type;
  lk_StopTimer(TIMER_ICON);
  if (KeyLockType(type)) {
    // The key-lock wait reads this copy to tell TYPE1, where star unlocks, from the types where
    // the clear key counts towards the SOS message.
    v_CurrentReportType = type;
    pp_Me->v_State = MCC_KEYLOCK_REPORT_S;
  } else {
    pp_Me->v_State = MCC_REPORT_S;
  }
  TimeOut(m.v_attrib2);
  // With a5 = 4 the mask is 0, so that nothing stored comes back while the report is on;
  // ReportTimer opens it again at the time-out.
  pp_Me->v_MsgToBeRestored = Holds(pp_Me) ? 0 : LK_REPORT_REPLAY;
  if (!InCall()) {
    if ((InfoType(type) || type == REPORTTYPE_KEYLOCK || type == REPORTTYPE_KEYUNLOCK) && !retrieved)
      Melody(LK_MEL_INFO);
    else if (WarningType(type))
      Melody(LK_MEL_WARNING);
    else if (type == REPORTTYPE_QUIET_OFF && FolderCloseId != 1 && gv_FmPower_onoff != 1)
      Melody(LK_MEL_QUIET_OFF);
  }
  if (type == REPORTTYPE_LOW_BATTERY) {
    // In a call the warning is a different melody with a fixed volume argument of 2; outside a
    // call it follows the key-tone volume.
    if (InCall())
      hmel1_20SendStartMessageExt(LK_MEL_LOW_BATTERY_INCALL, 2, 2, 0, 0, 1, nullptr);
    else
      Melody(LK_MEL_LOW_BATTERY);
    // LightUp above asks for the light just when the panel is off or dimmed; here it is requested
    // whatever the panel's state.
    if (gv_LowBattery == 1) lk4_BackLight(0, 0, true);
  }
  return LK_CONSUMED;
}

// A notice of label a3 (0xFFFF: the edit buffer's first text), no wait.
u16 MCFN_MCC_NOTICE(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  lk6_ClearOneContext(3, 0);
  lk_StopTimer(TIMER_TITLE_SLIDING);
  const u8* text = m.v_attrib3 == LK_LABEL_FROM_EDIT
                       ? (lk3_1SetEditBufferPosition(LK3_FIRST), reinterpret_cast<const u8*>(lk3_3ReadEditBuffer()))
                       : lk_get_text(m.v_attrib3);
  DisplayNotice(m.v_attrib1, text);
  // The step is made by hand and LK_GO_ON returned, so the next instruction follows without a
  // state or a timer for the notice.
  ++pp_Me->p_mcc;
  return LK_GO_ON;
}

// Reports a label together with up to two edit-buffer texts. If a label is given and both texts
// are missing or empty, it falls back to a plain report in MCC_REPORT_S; otherwise the long form
// is drawn and waits in MCC_REPORT_M. Both forms share the time limit of a2.
u16 MCFN_MCC_REPORT_MORE(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  const u8 type = m.v_attrib1;
  BeginReport();
  if (!InCall()) {
    if (InfoType(type))
      Melody(LK_MEL_INFO);
    else if (WarningType(type))
      Melody(LK_MEL_WARNING);
  }
  // During a call with a notification waiting, the light gets its own times, except while an
  // outgoing call is being set up, when the usual LightUp applies. With the folder closed neither
  // is asked for.
  if (InCall() && (gs_look.v_flag & FL_CALL_NOTIFICATION) != 0 && FolderOpen() &&
      !lka_cal4_28IsSpeechCallInState(LK_CALL_MO_SETUP_STATE))
    CallNotificationLight();
  else if (FolderOpen())
    LightUp();
  // Each read takes the text at the position set just before it, so the set and read pairs must
  // stay in this order.
  lk3_1SetEditBufferPosition(LK3_FIRST);
  p_ReportString = lk3_3ReadEditBuffer();
  lk3_1SetEditBufferPosition(LK3_NEXT);
  p_ReportString1 = lk3_3ReadEditBuffer();
  lk_StopTimer(TIMER_ICON);
  const auto* s1 = reinterpret_cast<const u8*>(p_ReportString);
  const auto* s2 = reinterpret_cast<const u8*>(p_ReportString1);
  // A null pointer and an empty string both count as no text.
  const bool texts = (s1 != nullptr && *s1 != 0) || (s2 != nullptr && *s2 != 0);
  if (m.v_attrib4 != 0 && !texts) {
    DisplayReport(type, lk_get_text(m.v_attrib4), LK_SK_EXIT, 0);
    pp_Me->v_State = MCC_REPORT_S;
  } else {
    if (m.v_attrib4 == 0) {
      // The report covers the screen's sliding text: its slide stops.
      if (gv_CurrentTextSliding == 1) lk_StopTimer(TIMER_DISP);
      if (gv_CurrentBubbleSliding == 1) lk_StopTimer(TIMER_DEFAULT);
    }
    // With a4 = 0 the heading is null and the two texts stand alone. This path is taken with a4 =
    // 0 even when both texts are empty.
    DisplayReportMore(type, m.v_attrib4 != 0 ? lk_get_text(m.v_attrib4) : nullptr, s1, s2, 0);
    pp_Me->v_State = MCC_REPORT_M;
  }
  ReportType = type;
  TimeOut(m.v_attrib2);
  pp_Me->v_MsgToBeRestored = Holds(pp_Me) ? 0 : LK_REPORT_REPLAY;
  return LK_CONSUMED;
}

// Waits under a long report. Soft key 2 and the end key close it, and other keys get the reject
// tone. Unlike MCC_REPORT_S, it stops TIMER_TITLE_SLIDING as well whenever the time-out or a key
// ends the report.
u16 MCFN_MCC_REPORT_M(t_me* pp_Me) {
  if (s_mes.v_IsTimer) {
    if (!IsTimer(TIMER_DISPLAY)) return LK_CONSUMED;
    ClearReport();
    lk_StopTimer(TIMER_TITLE_SLIDING);
    return Next(pp_Me);
  }
  if (IsKey()) {
    if (!EndingKey()) {
      generate_key_tone(LK_TONE_REJECT);
      return LK_CONSUMED;
    }
    // The two melody stops have separate conditions: type 1 is stopped during a call, and type 3
    // unless an incoming call is alerting, whose ring must go on.
    if (InCall()) StopMelodies(1);
    if (!lka_cal4_3IsCallInState(LK_CALL_MT_ALERT_STATE)) StopMelodies(3);
    lk_StopTimer(TIMER_DISPLAY);
    lk_StopTimer(TIMER_TITLE_SLIDING);
    ClearReport();
    generate_key_tone(LK_TONE_ACCEPT);
    return Next(pp_Me);
  }
  // Tested before Holds(), so an alarm ends even a report that stores its interruptions.
  if (Is(MOBI_CLK_ALARM_EVENT_IND)) {
    ClearReport();
    return ResetStoring();
  }
  if (Is(APPI_EDP_KEY_RELEASED_IND) && InCall()) return LK_PASSED;
  // Messages that are not indications are kept in any case; with a5 = 4 the indications are kept
  // too, calls included.
  if (!IsInd() || Holds(pp_Me)) return KeepForLater();
  if (CallOrLink()) {
    ClearReport();
    // A call or link event normally resets the script without storing the report; during a toolkit
    // session the report is stored.
    return (gs_look.v_flag & FL_STK_SESSION_ACTIVE) != 0 ? ResetStoring() : ResetWithoutStore();
  }
  return ResetStoring();
}

// Waits under a plain report, with soft key 2 and the end key to close it. The tests on messages
// run from special to general: folder or key release, alarm, calls, battery, then the rest. Moving
// the general ones up would hide the exceptions.
u16 MCFN_MCC_REPORT_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) {
    const u16 answer = ReportTimer(pp_Me);
    if (!FolderOpen()) LCD_wakeup_folder_closed();
    return answer;
  }
  if (IsKey()) {
    if (!EndingKey()) {
      generate_key_tone(LK_TONE_REJECT);
      return LK_CONSUMED;
    }
    // An alerting call keeps its ring.
    if (!(InCall() && lka_cal4_3IsCallInState(LK_CALL_MT_ALERT_STATE))) StopMelodies(3);
    if (mmi_vib_on_flag == 1) {
      mmi_vib_on_flag = 0;
      lk_StopTimer(TIMER_VIB_MEL_ONCE);
      // The port is read back and one bit cleared, so its other outputs keep their state.
      hw_write16(LK_VIBRATOR_PORT, static_cast<u16>(hw_read16(LK_VIBRATOR_PORT) & ~LK_VIBRATOR_BIT));
    }
    lk_StopTimer(TIMER_DISPLAY);
    ClearReport();
    generate_key_tone(LK_TONE_ACCEPT);
    return Next(pp_Me);
  }
  if (Is(APPI_EDP_KEY_RELEASED_IND)) {
    // The folder closing over a toolkit session's report of the folder (a3 12, held events).
    u16 answer = LK_CONSUMED;
    const t_mcc& m = *pp_Me->p_mcc;
    if (!FolderOpen() && (gs_look.v_flag & FL_STK_SESSION_ACTIVE) != 0 && m.v_attrib3 == LK_STK_FOLDER_TYPE &&
        Holds(pp_Me)) {
      // Outside a call, or in a call with the ear jack in use, the script goes on; in a call
      // without it the release is passed on and the report stays.
      if (!InCall() || (s_env_DeviceStatus.v_Flags & ENV_DEVICE_EARJACK) != 0)
        answer = Next(pp_Me);
      else
        answer = LK_PASSED;
    }
    if (!FolderOpen()) LCD_wakeup_folder_closed();
    return answer;
  }
  if (Is(MOBI_CLK_ALARM_EVENT_IND)) {
    ClearReport();
    return ResetStoring();
  }
  if (!IsInd()) return KeepForLater();
  if (CallOrLink()) {
    if (Holds(pp_Me)) return KeepForLater();
    ClearReport();
    return ResetStoring();
  }
  // The battery field while the low battery is reported leaves the report on.
  if (Is(APPI_PAP_BAT_FIELD_STATUS_IND) && (gs_look.v_flag & FL_LOW_BATTERY_REPORTED) != 0) return LK_CONSUMED;
  // Tested after the battery line, so a battery field during the low-battery report is dropped
  // rather than stored.
  if (Holds(pp_Me)) return KeepForLater();
  return ResetStoring();
}

// Waits under the key-lock reports. For TYPE1 star unlocks and another digit starts the
// invalid-key chain; for the other types a short press of the clear key is counted for the SOS
// message. Soft key 2 and the end key close the report, and the remaining keys are swallowed
// without a tone.
u16 MCFN_MCC_KEYLOCK_REPORT_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return ReportTimer(pp_Me);
  if (IsKey()) {
    if (v_CurrentReportType == REPORTTYPE_KEYLOCK_TYPE1) {
      if (Key(KBD_KEY_DIGIT) && s_mes.v_DigitValue == LK_STAR_DIGIT) {
        lk_StopTimer(TIMER_DISPLAY);
        ClearReport();
        generate_key_tone(LK_TONE_ACCEPT);
        gv_SosValid = false;
        // The unlock chain takes over from here, so there is no Next() on this path.
        lk2_12start_menu_edit_fsm(mcc_lk_Popup_keypad_Unlocked, nullptr);
        lk4_BackLight(0, 0, true);
        gv_KeyLock_TrySos = false;
        gv_act_manual_keylock = false;
        return LK_CONSUMED;
      }
      // Star has been dealt with above, so this takes the other digits.
      if (Key(KBD_KEY_DIGIT)) {
        lk2_12start_menu_edit_fsm(mcc_lk_keylocked_Invalid_Key, nullptr);
        return LK_GO_ON;
      }
    } else if (Key(KBD_KEY_CLEAR) && s_mes.v_TypeOfPress == 0) {
      CountSosKey();
      return LK_CONSUMED;
    }
    if (EndingKey()) {
      if (v_CurrentReportType != REPORTTYPE_KEYLOCK_TYPE1) StopMelodies(3);
      lk_StopTimer(TIMER_DISPLAY);
      ClearReport();
      return Next(pp_Me);
    }
    return LK_CONSUMED;
  }
  if (Is(APPI_EDP_KEY_RELEASED_IND)) return Next(pp_Me);
  // These events reset the script without storing the lock report; other indications store it, and
  // messages that are not indications are kept for later.
  if (Is(MOBI_CLK_ALARM_EVENT_IND) || Is(APPI_CALL_USER_ALERT_IND) || Is(APPI_CALL_MO_SETUP_IND) ||
      Is(MAPI_ATP_COM_START_IND) || Is(MAPI_IRMC_INBOX_OBJECT_IND) || Is(MAPI_ATP_COM_INFO_IND) ||
      Is(APPI_CALL_ASYNC_DISCONNECT_IND)) {
    ClearReport();
    return ResetWithoutStore();
  }
  if (!IsInd()) return KeepForLater();
  return ResetStoring();
}

// ---- Confirmations ---------------------------------------------------------------------------
namespace {
// Soft-key ids in this list are drawn as the exit icon instead of their text. MCFN_MCC_CONFIRM
// asks it for the right key of applications other than the toolkit.
bool ExitId(u16 vp_Id) {
  static constexpr u16 kExit[] = {11, 18, 26, 31, 36, 44, 55, 68, 74, 79, 85, 97, 104, 114, 129};
  for (u16 e : kExit)
    if (e == vp_Id) return true;
  return false;
}
}  // namespace

// Draws a question with two soft keys and waits for an answer. A key gets either a text or an
// icon: with a3 = 26 an ordinary application gets the exit icon on the right, while the toolkit
// (a1 = 22) gets the text of id 26, since it takes 44 alone as exit.
u16 MCFN_MCC_CONFIRM(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  lk6_ClearOneContext(LK_CTX_CURRENT, 0);
  const u8* left = nullptr;
  const u8* right = nullptr;
  u8 left_icon = 0, right_icon = 0;
  if (m.v_attrib1 != LK_APP_TOOLKIT) {
    left = lk_get_sofk(m.v_attrib2);
    if (ExitId(m.v_attrib3))
      right_icon = LK_SK_EXIT;
    else
      right = lk_get_sofk(m.v_attrib3);
  } else {
    if (m.v_attrib2 == LK_SK_EXIT_ID)
      left_icon = LK_SK_EXIT;
    else
      left = lk_get_sofk(m.v_attrib2);
    if (m.v_attrib3 == LK_SK_EXIT_ID)
      right_icon = LK_SK_EXIT;
    else
      right = lk_get_sofk(m.v_attrib3);
  }
  const u8* question = m.v_attrib4 == LK_LABEL_FROM_EDIT
                           ? (lk3_1SetEditBufferPosition(1), reinterpret_cast<const u8*>(lk3_3ReadEditBuffer()))
                           : lk_get_text(m.v_attrib4);
  Reg_Draw_Confirm(REPORTTYPE_CONFIRM, lk_get_text(LK_LABEL_CONFIRM), left, left_icon, right, right_icon, question, 1);
  // Here a5 is the key filter, not the hold mark it is in the reports.
  pp_Me->v_KeyFilter = m.v_attrib5;
  pp_Me->v_MsgToBeRestored = LK_REPORT_REPLAY;
  if (m.v_attrib1 == LK_APP_TOOLKIT && m.v_attrib2 == LK_LABEL_LOCK_KEYPAD) {
    // "Lock keypad?": its own wait, with a time limit handed to the root machine.
    lk_StartTimer(TIMER_KEYLOCK_CONFIRM, LK_KEYLOCK_CONFIRM_TICKS, LK_KEYLOCK_CONFIRM_PRECISION);
    pp_Me->v_State = MCC_KEYLOCK_CONFIRM_S;
  } else {
    pp_Me->v_State = MCC_CONFIRM_S;
  }
  return LK_CONSUMED;
}

// Enters the confirmation wait without drawing, for a screen that is already up. The filter comes
// from a2 here, not from a5.
u16 MCFN_MCC_SET_CONFIRM(t_me* pp_Me) {
  pp_Me->v_KeyFilter = pp_Me->p_mcc->v_attrib2;
  pp_Me->v_State = MCC_CONFIRM_S;
  pp_Me->v_MsgToBeRestored = LK_REPORT_REPLAY;
  return LK_CONSUMED;
}

// Waits for an answer that passes the key filter and leaves the choice to the script. Up, down and
// the volume keys never answer the question, even if the filter lets them through: they set the
// preview's volume or are rejected.
u16 MCFN_MCC_CONFIRM_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return LK_CONSUMED;
  if (IsKey()) {
    if (!lk2w::KeyPasses(pp_Me)) {
      generate_key_tone(LK_TONE_REJECT);
      return LK_CONSUMED;
    }
    if (Key(KBD_KEY_UP) || Key(KBD_KEY_VOLUP) || Key(KBD_KEY_DOWN) || Key(KBD_KEY_VOLDOWN)) {
      // The volume keys step the ring volume of a melody preview (1 to 5).
      if (smafplaying2 == 0) {
        generate_key_tone(LK_TONE_REJECT);
        return LK_CONSUMED;
      }
      const bool up = Key(KBD_KEY_UP) || Key(KBD_KEY_VOLUP);
      // At 5 a further step up leaves 5, and at 1 a step down leaves 1; the volume is sent to the
      // player all the same.
      if (up && lkv_Ringtone_volume() < 5) ++lkv_Ringtone_volume();
      if (!up && lkv_Ringtone_volume() > 1) --lkv_Ringtone_volume();
      hmel1_73AdjustMidiMelodyVolume(lkv_Ringtone_volume());
      return LK_CONSUMED;
    }
    generate_key_tone(LK_TONE_ACCEPT);
    pp_Me->v_State = MCC_ZERO_S;
    return Next(pp_Me);
  }
  const bool irda_confirm = lka_smtp0_IsIrdaInConfirmState() != 0;
  if (Is(APPI_NET_REGISTRATION_IND) || Is(MOBI_MIS_DESACTIVATE_IND) || (Is(MAPI_IRMC_INBOX_OBJECT_IND) && irda_confirm))
    return ResetWithoutStore();
  // Only a count of 1 stops the melody; other no-registration messages go to the general
  // indication test below.
  if (Is(APPI_NET_NO_REGISTRATION_IND) && lkv_gv_Count_NoRegi_IND() == 1) {
    StopMelodies(3);
    return ResetStoring();
  }
  if (Is(APPI_CALL_ASYNC_DISCONNECT_IND) && irda_confirm) return lk6_RunUserOperation(MSG_SAVE_NOCALL_PASS, &s_mes);
  if ((Is(APPI_CALL_USER_ALERT_IND) || Is(MOBI_CLK_ALARM_EVENT_IND)) &&
      (lkv_gv_IsNowPlayingMelody() == 1 || lkv_gv_IsNowPlayingPreMelody() == 1) && BrowserActivated()) {
    // The browser's melody stops first: its chain runs to its wait, and that screen is the one stored.
    if (lkv_gv_IsNowPlayingMelody() == 1) {
      LK_TRACE(56, "lkv_gv_IsNowPlayingMelody() 2nd CALL");
      lk2_12start_menu_edit_fsm(mcc_wap_stop_sound_and_wait_for_replaying, nullptr);
    } else {
      LK_TRACE(56, "lkv_gv_IsNowPlayingPreMelody() 2nd CALL");
      lk2_12start_menu_edit_fsm(mcc_wap_prelisten_stop_melody_and_wait_for_replaying, nullptr);
    }
    return ResetStoring();
  }
  if (!IsInd()) return KeepForLater();
  return ResetStoring();
}

// Waits for the answer to the key-lock question. Two timers matter here: TIMER_KEYLOCK_SOS ends
// the question itself, while TIMER_KEYLOCK_CONFIRM is passed on. A key that passes the filter
// stops the latter before the script goes on.
u16 MCFN_MCC_KEYLOCK_CONFIRM_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) {
    if (IsTimer(TIMER_KEYLOCK_SOS)) {
      pp_Me->v_State = MCC_ZERO_S;
      gs_look.v_UpdateIdleScreen = true;
      return Next(pp_Me);
    }
    return IsTimer(TIMER_KEYLOCK_CONFIRM) ? LK_PASSED : LK_CONSUMED;
  }
  if (IsKey()) {
    if (gv_KeyLock_TrySos) {
      // An emergency number is being dialled under the lock: any key ends the question.
      generate_key_tone(LK_TONE_ACCEPT);
      lk_StopTimer(TIMER_KEYLOCK_SOS);
      pp_Me->v_State = MCC_ZERO_S;
      return Next(pp_Me);
    }
    if (!lk2w::KeyPasses(pp_Me)) {
      generate_key_tone(LK_TONE_REJECT);
      return LK_CONSUMED;
    }
    lk_StopTimer(TIMER_KEYLOCK_CONFIRM);
    generate_key_tone(LK_TONE_ACCEPT);
    pp_Me->v_State = MCC_ZERO_S;
    // Called to step past the question; its answer is dropped because the return value depends on
    // the key below.
    Next(pp_Me);
    if (Key(KBD_KEY_SOFTKEY1)) {
      lk2_12start_menu_edit_fsm(mcc_lk_Popup_keypad_locked, nullptr);
      gv_act_manual_keylock = true;
      return LK_CONSUMED;
    }
    // KBD_KEY_INT leaves the manual-lock mark as it was; the other keys that get here withdraw it.
    if (!Key(KBD_KEY_INT)) gv_act_manual_keylock = false;
    return LK_GO_ON;
  }
  if (Is(APPI_CALL_USER_ALERT_IND) || Is(MAPI_IRMC_INBOX_OBJECT_IND) || Is(MAPI_ATP_COM_INFO_IND) ||
      Is(MOBI_CLK_ALARM_EVENT_IND) || Is(APPI_CALL_MO_SETUP_IND) ||
      (Is(APPI_NET_NO_REGISTRATION_IND) && lkv_gv_Count_NoRegi_IND() == 1)) {
    // These events abandon the question without storing it, so its time limit has to go as well.
    lk_StopTimer(TIMER_KEYLOCK_CONFIRM);
    return ResetWithoutStore();
  }
  if (Is(APPI_EDP_KEY_RELEASED_IND)) {
    lk_StopTimer(TIMER_KEYLOCK_CONFIRM);
    return Next(pp_Me);
  }
  if (IsInd()) return ResetStoring();
  // The browser's confirmation is handled before KeepForLater, so its chain runs now instead of
  // after the question.
  if (Is(MAPI_WCTR_DEACTIVATE_HSER_CNF)) {
    lk2_12start_menu_edit_fsm(mcc_wap_deactivate_browser_cnf, nullptr);
    return LK_GO_ON;
  }
  return KeepForLater();
}
