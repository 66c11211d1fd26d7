// The settings' working values that the drivers and the engine read, and their start values.
#include "basictypes.h"
#include "settings.h"

// The contrasts, the low-battery mark, the amplifier gains, the speaker volume and the FM radio's
// state are the drivers' (settings.h): their start values are the neutral settings.
u8 Ringtone_volume = 3;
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
u8 gv_selected_line = 0;      // line 1
u8 gv_ExtraTone = 0;
