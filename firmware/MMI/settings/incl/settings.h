// Phone settings: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

// The settings the drivers read are kept by the drivers, and the settings write them there: the
// display contrasts and the low-battery switch-off mark by the environment manager (hen.h), the
// amplifier gains and the speaker volume by the audio path manager (hauif.h), the FM radio
// application's state by the FM radio handler (hfm.h).
#include "hauif.h"
#include "hen.h"
#include "hfm.h"

extern u8 Ringtone_volume;  // the ring volume, 1 to 5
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
