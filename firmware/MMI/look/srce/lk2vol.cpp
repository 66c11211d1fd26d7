// The volume screens and their waits (see lk2vol.h).
#include "lk1appvar.h"
#include "lk2vol.h"

#include "hau.h"
#include "hfd2pro.h"
#include "hmel.h"
#include "hmelif.h"
#include "hw.h"
#include "lk0state.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk1text.h"
#include "lk2key.h"
#include "lk2wstate.h"
#include "lk4disp.h"
#include "lk6rest.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8wid.h"
#include "lk9image.h"
#include "lk9ind.h"
#include "lk9mcfn.h"
#include "lk9util.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "hauif.h"

// Draws the volume gauges and lets the keys change the level. A drawing instruction applies the
// level, draws a popup with the gauge and enters a wait; up or down there steps the level, sets
// DspMode_Popup to 1 and sends control back to the drawing instruction, which then refreshes the
// gauge inside the popup. EnterWait puts the mark back to 0, so that a new entry from the script
// draws the whole popup. The melody screen also previews its level by sound or vibration, which
// has to be stopped on leaving.
u8 DspMode_Popup = 0;

namespace {
using lk2w::Is;
using lk2w::IsInd;
using lk2w::IsKey;
using lk2w::IsTimer;
using lk2w::Next;
constexpr u8 kSpeakerOrgan = 3, kPreviewStop = 3, kPreviewPriority = 4, kReplayKeysAndInd = 4;
constexpr u16 kBackSofk = 14, kTextSilentAll = 2868, kTextVibrationAll = 2869, kTextRingVolume = 1072;
constexpr u32 kQuietBit = 1u << 13;
constexpr u8 kEventQuietMode = 21, kEventVibrate = 22;
constexpr u8 kVibOnceTicks = 109;

// A field of a settings block's first word (high byte first), written back and saved.
// The rest of the block stays as it is: the first word is changed in its RAM image, then saved.
void SetSettingsBits(u16 vp_Block, u8 vp_Shift, u32 vp_Mask, u32 vp_Value) {
  u8* image = hfd2_30ReadBlockNameInRamImage(vp_Block);
  if (image == nullptr) return;
  u32 w = lk_SettingsFirstWord(vp_Block);
  // The value is masked so that it cannot spill into neighbouring fields: with shift 5, mask 7 and
  // value 3, a word of 0xFF becomes 0x1F | 0x60 = 0x7F.
  w = (w & ~(vp_Mask << vp_Shift)) | ((vp_Value & vp_Mask) << vp_Shift);
  image[0] = static_cast<u8>(w >> 24), image[1] = static_cast<u8>(w >> 16);
  image[2] = static_cast<u8>(w >> 8), image[3] = static_cast<u8>(w);
  hfd2_31SaveBlockNameInRamImage(vp_Block, image);
}

// Runs on each drawing, hence after each step. Key-tone and speaker levels are saved here too; the
// ring level goes to the player, and the FM level is sent as a setting request.
void ApplyLevel(u8 vp_Kind) {
  switch (vp_Kind) {
    case LK_VOLUME_KEYTONE:
      SetSettingsBits(LK_SOUND_BLOCK, 5, 7, lkv_keytone_volume());
      break;
    case LK_VOLUME_RING:
      hmel1_73AdjustMidiMelodyVolume(lkv_Ringtone_volume());  // a playing preview follows
      break;
    case LK_VOLUME_FM:
      lka_fm2_2SettingReq();
      break;
    default:
      SetSettingsBits(LK_SOUND_BLOCK, 2, 7, speaker_volume);
      hau3_3SetVolume(kSpeakerOrgan, speaker_volume);
      break;
  }
}

void SaveLevel(u8 vp_Kind) {
  if (vp_Kind == LK_VOLUME_KEYTONE)
    SetSettingsBits(LK_SOUND_BLOCK, 5, 7, lkv_keytone_volume());
  else if (vp_Kind == LK_VOLUME_FM)
    lka_fm1_6write_eeprom(0, &gv_FmVolumeLevel, 0);
  else
    SetSettingsBits(LK_SOUND_BLOCK, 2, 7, speaker_volume);
}

u8 LevelOf(u8 vp_Kind) {
  switch (vp_Kind) {
    case LK_VOLUME_KEYTONE:
      return lkv_keytone_volume();
    case LK_VOLUME_RING:
      return lkv_Ringtone_volume();
    case LK_VOLUME_FM:
      return gv_FmVolumeLevel;
    default:
      return speaker_volume;
  }
}

// Steps the kind's level by one within its range (it stays at either end).
void StepLevel(u8 vp_Kind, bool vp_Up) {
  u8* level = vp_Kind == LK_VOLUME_KEYTONE ? &lkv_keytone_volume()
              : vp_Kind == LK_VOLUME_RING  ? &lkv_Ringtone_volume()
              : vp_Kind == LK_VOLUME_FM    ? &gv_FmVolumeLevel
                                           : &speaker_volume;
  // The speaker cannot go below 1, while the other three go down to 0.
  const u8 lo = vp_Kind == LK_VOLUME_KEYTONE || vp_Kind == LK_VOLUME_RING || vp_Kind == LK_VOLUME_FM ? 0 : 1;
  const u8 hi = vp_Kind == LK_VOLUME_FM ? 10 : 5;
  if (vp_Up && *level < hi) {
    ++*level;
  } else if (!vp_Up && *level > lo) {
    --*level;
  } else {
    if (*level > hi) *level = hi;  // a stored level beyond the range comes back into it
    if (*level < lo) *level = lo;
  }
}

// Starts TIMER_DISPLAY as a one-shot of a4 seconds.
void StartDisplayTimer(u16 vp_Seconds) {
  const u32 s = vp_Seconds;
  // 3 seconds give 325 + 1 = 326 ticks and a precision of 3 + 1 = 4.
  lk_StartTimer(TIMER_DISPLAY, s * 1000000 / 9230 + 1, ((s * 1000 / 100) * 1000) / 9230 + 1);
}

// The gauge drawn: the time-out restarts and the screen waits.
u16 EnterWait(t_me* pp_Me, u16 vp_Seconds, u8 vp_Wait) {
  DspMode_Popup = 0;
  StartDisplayTimer(vp_Seconds);
  pp_Me->v_MsgToBeRestored = kReplayKeysAndInd;
  pp_Me->v_State = vp_Wait;
  return LK_CONSUMED;
}

void DrawGauge(u16 vp_Icon, u8 vp_Rop) {
  IconTimerV = 0;
  // The icon is chosen before DisplayIcon, and the position, size and graphic globals are read
  // after it; keep this order.
  IconTimerId = vp_Icon;
  DisplayIcon(0);
  lk4_8GraphicWindow(0, Ix_pos, Iy_pos, Iwidth, Iheight, Isize, Ibit_size, Iversion, IGraphic, vp_Rop, 0);
  lk4_9LcdInvalidate(0, 0, 128, 128, 0, 0);
}

void VibrationOff() {
  // The mark tells whether the vibrator was started here or elsewhere in the look; without it the
  // timer and the port are left alone.
  if (mmi_vib_on_flag == 0) return;
  mmi_vib_on_flag = 0;
  lk_StopTimer(TIMER_VIB_MEL_ONCE);
  hw_write16(LK_VIBRATOR_PORT, static_cast<u16>(hw_read16(LK_VIBRATOR_PORT) & ~LK_VIBRATOR_BIT));
}
void VibrationOn() {
  mmi_vib_on_flag = 1;
  // The one-shot timer limits the vibration, and VibrationOff cancels it.
  lk_StartTimer(TIMER_VIB_MEL_ONCE, kVibOnceTicks, 2);
  hw_write16(LK_VIBRATOR_PORT, static_cast<u16>(hw_read16(LK_VIBRATOR_PORT) | LK_VIBRATOR_BIT));
}

// Also true for a call that is set up, connects or alerts, not just for one that ends.
bool IsEndingCallInd() {
  return Is(APPI_CALL_DISCONNECT_IND) || Is(APPI_CALL_ASYNC_DISCONNECT_IND) || Is(APPI_CALL_MO_CONNECT_IND) ||
         Is(APPI_CALL_MO_SETUP_IND) || Is(APPI_CALL_USER_ALERT_IND);
}
// Compares the key alone. The length of the press is in v_TypeOfPress, which callers test
// themselves.
bool ShortKey(u8 vp_A, u8 vp_B) { return (s_mes.v_KeyInfo == vp_A || s_mes.v_KeyInfo == vp_B); }
}  // namespace

// The gauge icons must have consecutive ids, since the level is added to the first. Levels above
// the last picture are cut: an FM level of 12 shows picture 10, another kind's 9 shows picture 5.
u16 lk_VolumeGaugeIcon(u8 vp_Kind, u8 vp_Level) {
  if (vp_Kind == LK_VOLUME_FM) return static_cast<u16>(ICON_FM_SET_VOL_IDLE_0W + (vp_Level > 10 ? 10 : vp_Level));
  return static_cast<u16>(ICON_IDLE_RING_VOL_VIB + Get_Skin_type(2) + (vp_Level > 5 ? 5 : vp_Level));
}
// Level 1 has two pictures: the base icon when vibration is muted too, the next one when it
// vibrates.
u16 lk_MelodyGaugeIcon(u8 vp_Level) {
  if (vp_Level == 1 && lkv_gv_quiet_mode_vib_mute() == 1) return ICON_IDLE_RING_VOL_VIB;
  return static_cast<u16>(ICON_IDLE_RING_VOL_VIB + (vp_Level > 6 ? 6 : vp_Level));
}

// ---- Key-tone, speaker, ring and FM volume ------------------------------------------------------
u16 MCFN_MCC_DISPLAY_VOLUME(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  const u8 kind = static_cast<u8>(m.v_attrib3);
  ApplyLevel(kind);
  if (DspMode_Popup == 1) {
    // Clears just the gauge's box; the popup's frame and title remain from the first drawing.
    FillBoxColorInvalid(13, 40, 99, 43, ReportColor);
  } else {
    DisableMainLcdIcon();
    const u8* back = kind == LK_VOLUME_KEYTONE ? lk_get_sofk(kBackSofk) : nullptr;
    lk_DrawPopup(GetString(m.v_attrib1, m.v_attrib2), nullptr, 0, back, SK_EXIT);
    gv_Loud_Spk_flag2 = 0;
    lk6_look_timeout_register(lk_TimerIdentity(TIMER_DISPLAY), u32{m.v_attrib4} * 1000);
  }
  DrawGauge(lk_VolumeGaugeIcon(kind, LevelOf(kind)), 0);
  return EnterWait(pp_Me, m.v_attrib4, MCC_DISPLAY_VOLUME_S);
}

u16 MCFN_MCC_DISPLAY_VOLUME_S(t_me* pp_Me) {
  const u8 kind = static_cast<u8>(pp_Me->p_mcc->v_attrib3);
  if (s_mes.v_IsTimer) {
    if (!IsTimer(TIMER_DISPLAY)) return LK_CONSUMED;
    DspMode_Popup = 0;
    lk_StopTimer(TIMER_TITLE_SLIDING);
    SaveLevel(kind);
    return Next(pp_Me);
  }
  if (IsKey()) {
    if (ShortKey(KBD_KEY_SOFTKEY2, KBD_KEY_END)) {
      DspMode_Popup = 0;
      generate_key_tone(LK_TONE_ACCEPT);
      lk_StopTimer(TIMER_DISPLAY);
      lk_StopTimer(TIMER_TITLE_SLIDING);
      // The FM level needs its own write, since ApplyLevel saves the key-tone and speaker levels
      // but not this one.
      if (kind == LK_VOLUME_FM) lka_fm1_6write_eeprom(0, &gv_FmVolumeLevel, 0);
      return Next(pp_Me);
    }
    const bool up = ShortKey(KBD_KEY_VOLUP, KBD_KEY_UP), down = ShortKey(KBD_KEY_VOLDOWN, KBD_KEY_DOWN);
    if (up || down) {
      // Other press types of these keys are swallowed, so holding a key does not run the level up.
      if (s_mes.v_TypeOfPress != 0) return LK_CONSUMED;  // short presses only
      StepLevel(kind, up);
      if (kind == LK_VOLUME_KEYTONE) generate_key_tone(LK_TONE_ACCEPT);
      if (kind == LK_VOLUME_RING && up) lkv_gv_CallStopRingtone() = 0;
      if (kind == LK_VOLUME_FM) lka_fm1_6write_eeprom(0, &gv_FmVolumeLevel, 0);
      // The drawing instruction runs again: the level applied and saved, the gauge redrawn.
      DspMode_Popup = 1;
      pp_Me->v_State = MCC_DISPLAY_VOLUME;
      return LK_GO_ON;
    }
    if (FolderCloseId == 0) generate_key_tone(LK_TONE_REJECT);  // silent with the folder closed
    return LK_CONSUMED;
  }
  if (Is(MOBI_CLK_ALARM_EVENT_IND)) return lk2w::ResetStoring();
  if (IsEndingCallInd()) {
    // The level is saved first because the reset drops this screen without storing it.
    SaveLevel(kind);
    return lk2w::ResetWithoutStore();
  }
  if (IsInd()) return lk2w::ResetStoring();
  return lk2w::KeepForLater();
}

// ---- Incoming-call melody level ---------------------------------------------------------------------
u16 MCFN_MCC_DISPLAY_INCOMINGMEL_VOLUME(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  const u8 level = lkv_g_TempMelody_level();
  const u16 title =
      level == 1 ? (lkv_gv_quiet_mode_vib_mute() == 1 ? kTextSilentAll : kTextVibrationAll) : kTextRingVolume;
  if (DspMode_Popup == 1) {
    // The title is redrawn on a step because it changes between levels 1 and 2.
    Reg_Draw_Title(lk_get_text(title), 1, 0);
    FillBoxColorInvalid(12, 48, 99, 66, ReportColor);
  } else {
    DisableMainLcdIcon();
    lk_DrawPopup(GetString(m.v_attrib1, title), nullptr, 0, nullptr, SK_EXIT);
    lk6_look_timeout_register(lk_TimerIdentity(TIMER_DISPLAY), u32{m.v_attrib4} * 1000);
  }
  DrawGauge(lk_MelodyGaugeIcon(level), 7);
  if (level >= 2 && level <= 6) {
    // Shifted by one: level 4 is stored and played as melody volume 3.
    lkv_mmi_melody_level() = static_cast<u8>(level - 1);
    SetSettingsBits(LK_SOUND_BLOCK, 17, 7, lkv_mmi_melody_level());
  }
  if (level != 1) {
    VibrationOff();
    // Quiet mode is left once, on the first step up from level 1; the indicators, both variables
    // and the stored bit change together.
    if (mmi_quiet_mode_onoff != 0) {
      lk_ConvertIndicator(kEventQuietMode, 0);
      lk_ConvertIndicator(kEventVibrate, 0);
      lkv_gv_eep_quiet_mode_onoff() = mmi_quiet_mode_onoff = 0;
      SetSettingsBits(LK_QUIET_BLOCK, 0, kQuietBit, 0);
      if (lkv_gv_alert_type() != 0) lk_ConvertIndicator(kEventQuietMode, 1);
    }
    Flag_For_Yamaha_Play_Continue = smafplaying2 ? 1 : 0;
    hmel1_20SendStartMessageExt(lkv_g_melody(), static_cast<u8>(level - 1), kPreviewPriority, 0, 0, 1, nullptr);
  } else {
    hmel1_21SendStopMessage(0, kPreviewStop);
    // Vibrates unless it is muted, and does not restart a vibration that is already running.
    if (lkv_gv_quiet_mode_vib_mute() == 0 && mmi_vib_on_flag == 0) VibrationOn();
    lk_ConvertIndicator(kEventQuietMode, 0);
    lk_ConvertIndicator(kEventVibrate, 1);
    lkv_gv_eep_quiet_mode_onoff() = mmi_quiet_mode_onoff = 1;
    SetSettingsBits(LK_QUIET_BLOCK, 0, kQuietBit, kQuietBit);
  }
  return EnterWait(pp_Me, m.v_attrib4, MCC_DISPLAY_INCOMINGMEL_VOLUME_S);
}

// Waits on the melody gauge. Time-out, closing keys and indications all stop the preview melody
// and the vibrator first, or they would go on over the next screen.
u16 MCFN_MCC_DISPLAY_INCOMINGMEL_VOLUME_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) {
    if (!IsTimer(TIMER_DISPLAY)) return LK_CONSUMED;
    DspMode_Popup = 0;
    hmel1_21SendStopMessage(0, kPreviewStop);
    VibrationOff();
    lk_StopTimer(TIMER_TITLE_SLIDING);
    return Next(pp_Me);
  }
  if (IsKey()) {
    if (ShortKey(KBD_KEY_SOFTKEY2, KBD_KEY_END)) {
      DspMode_Popup = 0;
      generate_key_tone(LK_TONE_ACCEPT);
      hmel1_21SendStopMessage(0, kPreviewStop);
      VibrationOff();
      lk_StopTimer(TIMER_DISPLAY);
      lk_StopTimer(TIMER_TITLE_SLIDING);
      return Next(pp_Me);
    }
    const bool up = ShortKey(KBD_KEY_VOLUP, KBD_KEY_UP), down = ShortKey(KBD_KEY_VOLDOWN, KBD_KEY_DOWN);
    // Unlike the other volume wait, keys without a function here are swallowed without a reject
    // tone.
    if (s_mes.v_TypeOfPress != 0 || !(up || down)) return LK_CONSUMED;
    if (up && lkv_g_TempMelody_level() < 6) ++lkv_g_TempMelody_level();
    if (down && lkv_g_TempMelody_level() > 1) --lkv_g_TempMelody_level();
    if (lkv_g_TempMelody_level() < 1 || lkv_g_TempMelody_level() > 6)
      lkv_g_TempMelody_level() = 1;  // a stray stored value
    lk6_ClearOneContext(3, 0);
    DspMode_Popup = 1;
    pp_Me->v_State = MCC_DISPLAY_INCOMINGMEL_VOLUME;
    return LK_GO_ON;
  }
  if (IsInd()) {
    hmel1_21SendStopMessage(0, kPreviewStop);
    VibrationOff();
    if (IsEndingCallInd()) return lk2w::ResetWithoutStore();
    return lk2w::ResetStoring();
  }
  // Messages that are not indications leave both the screen and the preview running.
  return lk2w::KeepForLater();
}
