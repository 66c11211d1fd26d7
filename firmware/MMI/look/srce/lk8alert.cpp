// The previews of the settings' alert-type lists: as a row of the incoming-call
// or the message alert list is highlighted, its alert starts (the ring melody,
// the vibration or both; the message alert's melody or its vibration). The
// routing stage's timers carry the vibration on from there; leaving the list
// stops them.
#include <cstring>

#include "basictypes.h"
#include "hfd2blk.h"
#include "hmel.h"
#include "hmelif.h"
#include "lk1look.h"
#include "lk1rout.h"
#include "lk8menu.h"
#include "lk9mcfn.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"

namespace {
// The vibration timers of the two previews (look timers 61 and 62).
constexpr u8 kRingAlertTimer = 61, kSmsAlertTimer = 62;
constexpr u32 kRingVibrationTicks = 163, kRingVibrationRepeat = 2, kSmsVibrationTicks = 17, kSmsVibrationRepeat = 1;
constexpr u8 kPriority = 4, kPlayMode = 1, kSmsAlertMelodyBase = 112;

// The sound settings: each line's incoming melody in the first word (line 1 bits 31 to 26,
// line 2 bits 25 to 20; 0 none of the built-in ones: the downloaded ring tone), the downloaded
// ring tone's file name of line 1 from octet 4, of line 2 from octet 48.
using t_SoundBlock = hee_SettingParam::s_hee_SoundSettings_BitFields;
constexpr u8 kLine1Shift = 26, kLine2Shift = 20, kMelodyFieldMask = 0x3F;
constexpr u16 kLine1Name = 4, kLine2Name = 48, kRingNameMax = 36;
static_assert(kLine2Name + kRingNameMax <= t_SoundBlock::length);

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

void lk8_TakeDownloadedRingName() {
  const u8* b = t_SoundBlock::ram();
  if (b == nullptr) return;
  const u32 word = (u32{b[0]} << 24) | (u32{b[1]} << 16) | (u32{b[2]} << 8) | b[3];
  const bool line2 = gv_SelectedLine != 0;
  if (((word >> (line2 ? kLine2Shift : kLine1Shift)) & kMelodyFieldMask) != 0) return;  // a built-in melody
  const char* name = reinterpret_cast<const char*>(b + (line2 ? kLine2Name : kLine1Name));
  std::memset(gv_MMSSoundFileName, 0, sizeof gv_MMSSoundFileName);
  std::memcpy(gv_MMSSoundFileName, name, strnlen(name, kRingNameMax));
}

void MelodyOrVib_InRingtoneAlertTypeMenu(u8 Current_position) {
  switch (Current_position) {
    case 0:  // the melody alone
      VibrationOff(kRingAlertTimer);
      lk8_TakeDownloadedRingName();
      Play(gv_RingerMelody);
      break;
    case 1:  // vibration, and vibration then the melody
    case 2:
      VibrationOn(kRingAlertTimer, mmi_vib_counter, kRingVibrationTicks, kRingVibrationRepeat);
      break;
    case 3:  // vibration with the melody
      VibrationOn(kRingAlertTimer, mmi_vib_counter, kRingVibrationTicks, kRingVibrationRepeat);
      lk8_TakeDownloadedRingName();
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
