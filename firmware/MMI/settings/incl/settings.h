// Phone settings: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

extern u8 gv_MainContrastLevel;
extern u8 gv_MainUfbContrastLevel;
extern u8 gv_Lm4946_receiver_ear;
extern u8 gv_Lowbattery_off;
// Amplifier gains of the audio settings (the low bits of the gain byte 0x80 | gain).
extern u8 gv_Lm4946_receiver_main, gv_Lm4946_receiver_loud, gv_Lm4946_melody_main, gv_Lm4946_melody_ear,
    gv_Lm4946_melody_main_keytone, gv_Lm4946_melody_ear_keytone;
// The user's speaker volume (1-based).
extern u8 speaker_volume;
extern u8 Ringtone_volume;  // the ring volume, 1 to 5
// FM radio application: status (0 off, 1 and 2 other states, 3 playing on the headset, 4 on the
// loudspeaker), last saved frequency (10 kHz units), current volume, on/off setting, volume control,
// the melody's temporary switch-off mark (3) and the radio-test mark.
extern u8 gv_FmRadioStatus;
extern u16 gv_FmLastSaveFreq;
extern u8 v_Current_Volume;
extern u8 gv_FmPower_onoff;
extern u8 gv_FmVolumeLevel_Cont;
extern u8 gv_FmTempOff;
extern u8 gv_AtRadioTest;
// Light settings: display-light time (0 to 4: 10 s, 30 s, 1 min, 3 min, 10 min), dimming time
// (0 to 4: none, 5 s, 30 s, 1 min, 3 min) and the external light mode (the key light's loop).
extern u8 gv_backlight, gv_dim, gv_SetExtBacklightMode;
// Key tones: the mode (KEY_TONE_OFF 0, KEY_TONE_MEL1 1, KEY_TONE_BEEP 2, KEY_TONE_TONE 3) and the level.
enum : u8 { KEY_TONE_OFF = 0, KEY_TONE_MEL1 = 1, KEY_TONE_BEEP = 2, KEY_TONE_TONE = 3 };
extern u8 gv_keytone_alert, keytone_volume;
// The alerts during a call: bits 3 to 6 of the first word of block 0x0F06 (0: none).
extern u8 gv_AlertsOnCall;
// The incoming-call alert type and the quiet mode's choice (1 silent, 0 vibrate).
extern u8 gv_alert_type, gv_quiet_mode_vib_mute;
// The indicative tones setting (1 on) and the text format of the idle screen's soft-key labels.
extern u8 gv_indicative_tones;
extern u16 gv_text_style;
// Where the idle screen's text block stands: 0 minimal, 1 at the top, 2 at the bottom; other values: none.
extern u8 gv_idletext;
// The incoming-call melody level being set (1 silent or vibrate, 2 to 6 the volumes 1 to 5), the
// saved melody volume, the melody previewed and the stored quiet-mode mark.
extern u8 g_TempMelody_level, mmi_melody_level, g_melody, gv_eep_quiet_mode_onoff;
// 1 when any key answers an incoming call.
extern u8 gv_eep_anykey_answer;
