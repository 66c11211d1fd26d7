// The new-message alert: tone, vibration, or vibration then tone by the alert settings (block
// 0x0F5E), the beep during a call, the memory-full tone and the repetition while messages stay
// to be read or the stores full. The look's routing calls it again on each vibration step
// (TIMER_SMS_VIB) and on the repetition timer's expiry (TIMER_SMS_ALERT).
#include "hfd2pro.h"
#include "hmel.h"
#include "hmelif.h"
#include "hw.h"
#include "lk1look.h"
#include "lk9mcfn.h"
#include "rtkgener.h"
#include "settings.h"
#include "smsalert.h"
#include "smsbox.h"
#include "tfs.h"

u8 gv_SmsAlertInCallFlag = 0;

namespace {
constexpr u16 kAlertBlock = 0x0F5E, kCallBlock = 0x0F06;
constexpr u32 kVibTicks = 17, kRepeatTicks = 13002, kRepeatPrecision = 131;
constexpr u8 kCycles = 6;
constexpr u32 kFlagInCall = 0x4, kFlagClass0Shown = 1u << 22, kFlag2OtaSettings = 0x1000;
constexpr u8 kSettingRingLevel = 0, kSettingQuietVibMute = 35;

u8 Setting(u32 vp_Id) {
  const u8* v = set1_0read_eeprom(vp_Id);
  return v != nullptr ? *v : 0;
}
// The alerts-during-call field: bits 6 to 3 of block 0x0F06's first word.
u8 AlertsOnCall() {
  const u8* b = hfd2_30ReadBlockNameInRamImage(kCallBlock);
  const u32 w = b == nullptr ? 0 : (u32{b[0]} << 24) | (u32{b[1]} << 16) | (u32{b[2]} << 8) | b[3];
  return static_cast<u8>((w >> 3) & 0xF);
}
void Play(u8 vp_Melody, u8 vp_Level, u8 vp_Priority) {
  hmel1_20SendStartMessageExt(vp_Melody, vp_Level, vp_Priority, 0, 0, 1, nullptr);
}
void Vibrator(bool vp_On) {
  const u16 v = hw_read16(LK_VIBRATOR_PORT);
  hw_write16(LK_VIBRATOR_PORT, static_cast<u16>(vp_On ? v | LK_VIBRATOR_BIT : v & ~LK_VIBRATOR_BIT));
  mmi_vib_on_flag = vp_On ? 1 : 0;
}
// One vibration step: on, or off and a cycle counted; the next step 17 ticks later.
void VibrationStep() {
  if (mmi_vib_on_flag != 0) {
    Vibrator(false);
    ++mmi_sms_vib_counter;
  } else {
    Vibrator(true);
  }
  lk_StartTimer(TIMER_SMS_VIB, kVibTicks, 1);
}
}  // namespace

u8 sms_AlertSetting(u8 vp_Kind) {
  const u8* b = hfd2_30ReadBlockNameInRamImage(kAlertBlock);
  return b != nullptr && vp_Kind <= SMS_ALERT_REPETITION ? b[vp_Kind] : 0;
}

bool sms2_56CtrlSmsAlertRepetition() {
  if (sms_AlertSetting(SMS_ALERT_REPETITION) != 1 || RtkTimerExtractValue(lk_TimerIdentity(TIMER_SMS_ALERT)) != 0)
    return false;
  lk_StartTimer(TIMER_SMS_ALERT, kRepeatTicks, kRepeatPrecision);
  return true;
}

void sms2_55ResetSmsAlertParam() {
  mmi_sms_vib_counter = 0;
  if (mmi_vib_on_flag != 0) Vibrator(false);
}

void sms3_187CheckUnreadSOSMsgExist() {}  // no SOS message is recognised as unread yet

void sms2_47CtrlSmsAlert(u8 vp_Repeat) {
  const u8 m = sms3_54CheckMemoryStatus();
  const bool due = m != 0 || (gs_look.v_flag & kFlagClass0Shown) != 0 || (gs_look.v_flag2 & kFlag2OtaSettings) != 0;
  if (!due && vp_Repeat != 1) return;
  bool vibrate = false;
  if ((gs_look.v_flag & kFlagInCall) != 0) {
    // In a call: one short beep per call when the alerts during a call are on; no vibration.
    if (AlertsOnCall() != 0 && gv_SmsAlertInCallFlag == 0) {
      Play(SMS_MELODY_IN_CALL, 1, 2);
      gv_SmsAlertInCallFlag = 1;
    }
  } else if (mmi_quiet_mode_onoff != 0) {
    vibrate = Setting(kSettingQuietVibMute) == 0 && mmi_sms_vib_counter < kCycles;
  } else {
    const u8 level = Setting(kSettingRingLevel);
    const u8 tone = static_cast<u8>(SMS_MELODY_TONE_BASE + sms_AlertSetting(SMS_ALERT_TONE));
    switch (sms_AlertSetting(SMS_ALERT_TYPE)) {
      case SMS_ALERT_SILENT:
        break;
      case SMS_ALERT_TONE_ONLY:
        if (vp_Repeat != 1)
          Play((m & (SMS_MEM_BOTH_FULL | SMS_MEM_SIM_FULL_SENT)) != 0 ? SMS_MELODY_MEMORY_FULL : tone, level, 132);
        break;
      case SMS_ALERT_VIBRATION:
        vibrate = mmi_sms_vib_counter < kCycles;
        break;
      case SMS_ALERT_VIBRATION_THEN_TONE:
        vibrate = mmi_sms_vib_counter < kCycles;
        if (!vibrate && mmi_vib_on_flag == 0)
          Play((m & SMS_MEM_BOTH_FULL) != 0 ? SMS_MELODY_MEMORY_FULL : tone, level, 132);
        break;
      default:
        TFS_trace("sms alert type %u unknown\n", sms_AlertSetting(SMS_ALERT_TYPE));
        break;
    }
  }
  if (vibrate)
    VibrationStep();
  else if (mmi_vib_on_flag != 0)
    Vibrator(false);
  if (due && vp_Repeat != 1) sms2_56CtrlSmsAlertRepetition();
}
