// Stand-in for the melody process until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "hmel.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_mel_INIT)
void hmel1_22InstanceMelody() { plh_CreateInstance(PROCESS_MEL); }
// No melody plays yet: no buffer, nothing to end or acknowledge.
u8 v_mel_buffer_audio = 0;
void hmel1_38MelodyEndingTreatment(u8, u8) {}
void hmel1_34AckNotePlayed(u8) {}
// Neutral: no polyphonic melody plays, no DSP tone, no priority melody; the
// volume and speaker calls do nothing; every DSP gain is 0.
u8 smafplaying2 = 0;
u8 v_DSP_Melody_ID = 0;
u8 v_hmel_melody_priority = 0;
void hmel1_SetMultiPolyMelodyVolume(u8) {}
void Ma3_SpeakerOn(u8) {}
void Ma3_SpeakerOff() {}
void MA3_set_volume(u8) {}
u16 hmel3_5ReturnDSPGainFromEEPROM(u8) { return 0; }
void Dmi_Set_Dsp_Gain_SM(u16) {}
