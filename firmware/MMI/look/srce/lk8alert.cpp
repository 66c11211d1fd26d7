// The previews of the settings' alert-type lists: as a row of the incoming-call
// or the message alert list is highlighted, its alert starts (the ring melody,
// the vibration or both; the message alert's melody or its vibration). The
// routing stage's timers carry the vibration on from there; leaving the list
// stops them.
#include "basictypes.h"
#include "hmelif.h"
#include "lk1look.h"
#include "lk1rout.h"
#include "lk8menu.h"
#include "lk9mcfn.h"
#include "lkroutapp.h"

namespace {
// The vibration timers of the two previews (look timers 61 and 62).
constexpr u8 kRingAlertTimer = 61, kSmsAlertTimer = 62;
constexpr u32 kRingVibrationTicks = 163, kRingVibrationRepeat = 2, kSmsVibrationTicks = 17, kSmsVibrationRepeat = 1;
constexpr u8 kPriority = 4, kPlayMode = 1, kSmsAlertMelodyBase = 112;

void Play(u8 vp_Melody) { hmel1_20SendStartMessageExt(vp_Melody, mel_vol, kPriority, 0, 0, kPlayMode, nullptr); }

void VibrationOff(u8 vp_Timer) {
  mmi_vib_on_flag = 0;
  lk_StopTimer(vp_Timer);
  lk_rout::Vibrator(false);
}

void VibrationOn(u8 vp_Timer, u8& vp_Cycles, u32 vp_Ticks, u32 vp_Repeat) {
  vp_Cycles = 0;
  mmi_vib_on_flag = 1;
  lk_rout::Vibrator(true);
  lk_StartTimer(vp_Timer, vp_Ticks, vp_Repeat);
}
}  // namespace

void MelodyOrVib_InRingtoneAlertTypeMenu(u8 Current_position) {
  switch (Current_position) {
    case 0:  // the melody alone
      VibrationOff(kRingAlertTimer);
      Play(gv_RingerMelody);
      break;
    case 1:  // vibration, and vibration then the melody
    case 2:
      VibrationOn(kRingAlertTimer, mmi_vib_counter, kRingVibrationTicks, kRingVibrationRepeat);
      break;
    case 3:  // vibration with the melody
      VibrationOn(kRingAlertTimer, mmi_vib_counter, kRingVibrationTicks, kRingVibrationRepeat);
      Play(gv_RingerMelody);
      break;
    default:
      break;
  }
}

void MelodyOrVib_InSMSAlertTypeMenu(u8 Current_position) {
  switch (Current_position) {
    case 0:  // silent
      VibrationOff(kSmsAlertTimer);
      break;
    case 1:  // the message alert's melody
      VibrationOff(kSmsAlertTimer);
      Play(static_cast<u8>(kSmsAlertMelodyBase + sms2_41GetSmsAlertInfo(0)));
      break;
    case 2:  // vibration, and vibration with the melody
    case 3:
      VibrationOn(kSmsAlertTimer, mmi_sms_vib_counter, kSmsVibrationTicks, kSmsVibrationRepeat);
      break;
    default:
      break;
  }
}

void lk8_StopAlertPreview() {
  // The ring melody may be a polyphonic or a plain one: both are stopped.
  hmel1_21SendStopMessage(0, 3);
  hmel1_21SendStopMessage(0, 1);
  VibrationOff(kRingAlertTimer);
  VibrationOff(kSmsAlertTimer);
}
