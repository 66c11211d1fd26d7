// The ringing-alarm screen and its wait (see lk2alarm.h), and its drawing.
#include "lk1appvar.h"
#include "lk2alarm.h"

#include <cstring>

#include "din0init.h"
#include "din2func.h"
#include "dkb.h"
#include "dpcpmu.h"
#include "hmel.h"
#include "hmelif.h"
#include "kre1draw.h"
#include "lk0state.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk1ops.h"
#include "lk1stage.h"
#include "lk1text.h"
#include "lk2wstate.h"
#include "lk4disp.h"
#include "lk6ctx.h"
#include "lk6rest.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk2key.h"
#include "lk8menu.h"
#include "lk8wid.h"
#include "lk9idle.h"
#include "lk9ind.h"
#include "lk9image.h"
#include "lk9mcfn.h"
#include "lk9org.h"
#include "lk9util.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"

DspAlarmOut_t DspAlarmOut{};
u8 gv_AlarmSnoozeCount = 0;
u8 v_KBS_debug = 0, gv_DisplayPowerOffCharging = 0;

namespace {
using lk2w::Is;
using lk2w::IsKey;
using lk2w::IsTimer;
using lk2w::Next;
constexpr u16 kTextMorningCall = 934, kTextConfirm = 822, kTextSnooze = 988;
constexpr u8 kAlarmPicture = 87, kNoCallStack = 1;
constexpr u8 kStopType = 3, kAlarmPriority = 132;
constexpr u16 kSoundBlock = 0x0F01;

void StopAlarmTimers(bool vp_NoInputToo) {
  lk_StopTimer(TIMER_ALARM_OUT);
  if (vp_NoInputToo) lk_StopTimer(TIMER_ALARM_OUT_NOINPUT);
  lk_StopTimer(TIMER_USER_DELAY);
  lk_StopTimer(TIMER_VIB);
  hmel1_21SendStopMessage(0, kStopType);
}

void Snooze(u8 vp_Minutes) {
  if (!lk_AlarmSnoozeAllowed()) return;
  lka_Org_SaveAlarmSnooze(vp_Minutes);
}

// The alarm's moment as the clock had it at the minute: the record's time for an alarm (today),
// the clock's own for the current-time alarm.
bool AlarmIsNow() {
  if (DspAlarmOut.Type != 0) return true;
  u8 rec[HEE_ALARM_RECORD_SIZE];
  lka_HEE_ReadAlarm(rec, DspAlarmOut.Index);
  return lk_ClockMinuteIs(rec[4], rec[3]);  // Time_t at byte 2: seconds, minutes, hours
}

void StartMelody() {
  hmel1_21SendStopMessage(0, kStopType);
  DspAlarmOut.IconNum = 0;
  DisplayAlarmOut(&DspAlarmOut);
  if (lka_CheckInCallState() || !AlarmIsNow()) return;
  if ((DspAlarmOut.Type == 0 && DspAlarmOut.Index == 0) || DspAlarmOut.Type == 1) {
    gv_incomingMelody_Playing = FolderCloseId == 0 ? 1 : 0;  // with the folder open
    const u8 level = static_cast<u8>((lk_SettingsFirstWord(kSoundBlock) >> 17) & 7);
    const u8 quiet = mmi_quiet_mode_onoff;
    mmi_quiet_mode_onoff = 2;  // the alarm sounds in quiet mode too
    hmel1_20SendStartMessageExt(LK_ALARM_MELODY, level, kAlarmPriority, 0, 0, 1, nullptr);
    mmi_quiet_mode_onoff = quiet;
  } else {
    lka_Org_PlayMelody(LK_ALARM_MELODY);
  }
}

constexpr u16 kKeypadInterrupt = 8;
constexpr u8 kDebugKey = 4, kDebugTimeout = 2, kDebugFolder = 8;

bool FolderClosed() { return FolderCloseId != 0; }  // 1 while the folder is closed
// The handset was started by the organiser's alarm or by the charger: the display stays off.
bool PoweredOnForTheAlarm() { return lka_Org_IsAutopowerOn() || lk_IsChargingPowerOn(); }

void RedrawIndicators(t_me* pp_Me) {
  lk_SetIndicatorFlag(pp_Me, 0);
  lk_DisplayIndicator(pp_Me->v_IndicatorMainDisplay, pp_Me->v_IndicatorSubDisplay);
}

// Started by the alarm or the charger: the morning call's keypad interrupt goes off and the handset
// switches off again with its display off.
void KeepPoweredOff(u8 vp_Debug) {
  if (DspAlarmOut.Type == 0) {
    din2_11DisableInterrupt(kKeypadInterrupt);
    v_KBS_debug = vp_Debug;
  }
  gv_DisplayPowerOffCharging = 1;
}

// The indicator bars redrawn and the display woken when the folder is closed (in the call log's menu
// the call state is asked instead).
void WakeScreen(t_me* pp_Me, u8 vp_Debug) {
  if (PoweredOnForTheAlarm()) {
    KeepPoweredOff(vp_Debug);
    return;
  }
  RedrawIndicators(pp_Me);
  if (pp_Me->s_MenuStack.v_MenuType == MENU_CALLLOG && MenuDisth_CallLog == 1)
    static_cast<void>(lka_CheckInCallState());
  else if (FolderClosed())
    LCD_wakeup_folder_closed();
}

// A minute without a key: in a call with the display off (and no call being set up) the display wakes
// from its sleep; the flip's light comes on.
void WakeScreenAfterTimeout(t_me* pp_Me) {
  if (PoweredOnForTheAlarm()) {
    KeepPoweredOff(kDebugTimeout);
    return;
  }
  RedrawIndicators(pp_Me);
  if ((gs_look.v_flag & FL_INCALL) != 0 && !lka_cal4_28IsSpeechCallInState(LK_CALL_MO_SETUP_STATE) &&
      v_din_LcdState == 0) {
    gv_SleepState = 1;
    LCD_wakeup_folder_closed();
  } else if (FolderClosed()) {
    LCD_wakeup_folder_closed();
  }
  if (Flip_On_Off_Flag) lk4_BackLight(0, 0, true);
}

u16 EndAlarm(t_me* pp_Me, bool vp_NoInputToo) {
  StopAlarmTimers(vp_NoInputToo);
  pp_Me->v_MsgToBeRestored = LK_REPLAY_ALL;
  return Next(pp_Me);
}
}  // namespace

bool lk_AlarmSnoozeAllowed() {
  return (DspAlarmOut.Type == 0 && DspAlarmOut.Index == 0 && DspAlarmOut.v_Passed == 0) ||
         (DspAlarmOut.Type == 1 && gv_AlarmSnoozeCount < 5);
}

void DisplayAlarmOut(const DspAlarmOut_t* pp_Alarm) {
  if (pp_Alarm == nullptr) return;
  LkDrawGuard guard;
  Time_t t{};
  if (pp_Alarm->Type == 0) {
    u8 rec[HEE_ALARM_RECORD_SIZE];
    lka_HEE_ReadAlarm(rec, pp_Alarm->Index);
    t = Time_t{rec[2], rec[3], rec[4], 0, 0};
  } else {
    lk_ClockMinute(&t);  // the current-time alarm, and any other kind: the clock handler's minute
  }
  lk_GetIconInfo(kAlarmPicture);
  Ix_pos = 0, Iy_pos = 21;
  lk7_DrawCurrentIcon(0);
  FillBoxColorInvalid(0, 70, 128, 41, ListNormalColor);
  t_Position_t outer{};
  outer.x = 2, outer.y = 70, outer.w = 124, outer.h = 40;
  Draw_Box(&outer, 1, OrgColor8, 0, 1, 1, 1, 1);
  t_Position_t inner{};
  inner.x = 3, inner.y = 71, inner.w = 122, inner.h = 38;
  Draw_Box(&inner, 1, OrgColor1, 0, 1, 1, 1, 1);
  char s[LK_TIME_STRING_SIZE];
  lk_GetTimeString(s, &t, 2, 0);
  fx_pos = 0, fy_pos = 78, f_width = 128, f_height = 24, f_font = 16;
  lk4_10WriteWindow(reinterpret_cast<const u8*>(s), static_cast<int>(std::strlen(s)), 0xA5, 0, 0, 0, 0);
  lk4_9LcdInvalidate(0, 0, 128, 128, 0, 0);
}

u16 MCFN_MCC_DISP_ALARM_OUT(t_me* pp_Me) {
  // A ringing alarm kept for after a call gives way to this one.
  if (const u8 place = lk6_IsStateStored(kNoCallStack, MCC_DISP_ALARM_OUT_S); place != 0)
    lk6_ClearOneContext(kNoCallStack, static_cast<u8>(place - 1));
  DisableMainLcdIcon();
  gv_idle_inout = 1;
  lk_StartTimer(TIMER_USER_DELAY, LK_ALARM_MELODY_TICKS, 1);
  lk_StartTimer(TIMER_ALARM_OUT, LK_ALARM_BLINK_TICKS, 1);
  lk6_look_timeout_register(lk_TimerIdentity(TIMER_ALARM_OUT_NOINPUT), LK_ALARM_NO_INPUT_MS);
  u16 title = 0;
  if (DspAlarmOut.Type == 0) title = static_cast<u16>(kTextMorningCall + DspAlarmOut.Index);
  if (DspAlarmOut.Type == 1) title = kTextMorningCall;
  if (DspAlarmOut.Type <= 1) smsVibOff = 1;  // no message alert's vibration over the alarm
  Reg_Draw_Title(lk_get_text(title), 0, 0);
  const u8* snooze = lk_AlarmSnoozeAllowed() ? lk_get_text(kTextSnooze) : nullptr;
  Reg_Draw_Softkey(lk_get_text(kTextConfirm), 0, snooze, 0, nullptr, 0, 0);
  // Kept with the screen as its title is: an alarm that comes back after a call shows its own
  // soft keys again, not those of the call's screen.
  lk6_look_softkey_register(reinterpret_cast<const char*>(lk_get_text(kTextConfirm)), 0,
                            reinterpret_cast<const char*>(snooze), 0, nullptr, 0);
  DisplayAlarmOut(&DspAlarmOut);
  if (PoweredOnForTheAlarm()) dkb0_1InitKBD();
  pp_Me->v_MsgToBeRestored = 0;
  pp_Me->v_State = MCC_DISP_ALARM_OUT_S;
  lk4_BackLight(0, Flip_On_Off_Flag ? 0xFFFF : 0, false);
  return LK_CONSUMED;
}

u16 MCFN_MCC_DISP_ALARM_OUT_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) {
    if (IsTimer(TIMER_ALARM_OUT)) {
      DspAlarmOut.IconNum ^= 1;
      DisplayAlarmOut(&DspAlarmOut);
      lk_StartTimer(TIMER_ALARM_OUT, LK_ALARM_BLINK_TICKS, 1);
    } else if (IsTimer(TIMER_USER_DELAY)) {
      StartMelody();
    } else if (IsTimer(TIMER_ALARM_OUT_NOINPUT)) {
      Snooze(LK_ALARM_SNOOZE_IDLE_MIN);  // a minute without a key
      WakeScreenAfterTimeout(pp_Me);
      return EndAlarm(pp_Me, false);
    }
    return LK_CONSUMED;
  }
  if (IsKey()) {
    if (s_mes.v_TypeOfPress == 1) return LK_CONSUMED;
    LK_TRACE(56, "APPI_EDP_KEY_INFO_IND(v_flag:%x)", static_cast<unsigned>(gs_look.v_flag));
    WakeScreen(pp_Me, kDebugKey);
    if (s_mes.v_KeyInfo != KBD_KEY_SOFTKEY1 && s_mes.v_KeyInfo != KBD_KEY_INT) Snooze(LK_ALARM_SNOOZE_KEY_MIN);
    generate_key_tone(LK_TONE_ACCEPT);
    return EndAlarm(pp_Me, true);
  }
  if (Is(APPI_EDP_KEY_RELEASED_IND)) {
    if (!FolderClosed()) return LK_CONSUMED;  // the folder is open
    if (PoweredOnForTheAlarm()) {
      KeepPoweredOff(kDebugFolder);
    } else {
      RedrawIndicators(pp_Me);
      LCD_wakeup_folder_closed();
      if (Flip_On_Off_Flag) lk4_BackLight(0, 0, false);
    }
    Snooze(LK_ALARM_SNOOZE_KEY_MIN);
    return EndAlarm(pp_Me, true);
  }
  if (Is(MOBI_CLK_ALARM_EVENT_IND)) {
    StopAlarmTimers(false);  // the new alarm starts its own screen
    return lk2w::ResetWithoutStore();
  }
  if (Is(APPI_CALL_USER_ALERT_IND) || Is(APPI_CALL_MO_SETUP_IND) || Is(APPI_CALL_ASYNC_DISCONNECT_IND) ||
      Is(MAPI_IRMC_INBOX_OBJECT_IND)) {
    StopAlarmTimers(false);
    return lk6_RunUserOperation(MSG_SAVE_NOCALL_PASS, &s_mes);  // back after the call
  }
  if (Is(MOBI_CLK_EVENT_IND)) return LK_CONSUMED;
  return lk2w::KeepForLater();
}
