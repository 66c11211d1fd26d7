// Stand-in for the phone settings until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "basictypes.h"
#include "settings.h"

#include "plh.h"
#include "rtkconf.h"

u8 gv_MainContrastLevel = 0;
u8 gv_MainUfbContrastLevel = 0;
u8 gv_Lm4946_receiver_ear = 0;
u8 gv_Lowbattery_off = 0;
// Neutral audio settings: every amplifier gain 0, speaker volume 4.
u8 gv_Lm4946_receiver_main = 0, gv_Lm4946_receiver_loud = 0, gv_Lm4946_melody_main = 0, gv_Lm4946_melody_ear = 0,
   gv_Lm4946_melody_main_keytone = 0, gv_Lm4946_melody_ear_keytone = 0;
u8 speaker_volume = 4;
u8 Ringtone_volume = 3;
// Neutral FM radio application: the radio off (gv_FmPower_onoff 1 is the radio on), the band's
// start as the last frequency, volume 0, no temporary switch-off, no radio test.
u8 gv_FmRadioStatus = 0;
u16 gv_FmLastSaveFreq = 8750;
u8 v_Current_Volume = 0;
u8 gv_FmPower_onoff = 0;
u8 gv_FmVolumeLevel_Cont = 0;
u8 gv_FmTempOff = 0;
u8 gv_AtRadioTest = 0;
// The light settings' defaults: 10 s of light, 5 s of dimming (as the display light of a wake-up), loop 1.
u8 gv_backlight = 0, gv_dim = 1, gv_SetExtBacklightMode = 1;
// Neutral key tones: tones at level 3.
u8 gv_keytone_alert = KEY_TONE_TONE, keytone_volume = 3;
u8 gv_AlertsOnCall;
u8 gv_alert_type = 0, gv_quiet_mode_vib_mute = 0;
u8 gv_indicative_tones = 0;  // as the stored settings start: off
u16 gv_text_style = 0;
u8 gv_idletext = 1;  // the idle texts at the top
u8 g_TempMelody_level = 4, mmi_melody_level = 3, g_melody = 1, gv_eep_quiet_mode_onoff = 0;
u8 gv_eep_anykey_answer = 0;  // neutral: only the answer keys answer
