// Melody process: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>
#include "basictypes.h"

#include "rtkgener.h"

extern const t_OperationDescriptor s_mel_INIT[];  // initial state
void hmel1_22InstanceMelody();                    // creates the process instance
// The audio buffer the melody being played uses, and the DSP's reports on it:
// the tone or melody has ended, a note was played.
extern u8 v_mel_buffer_audio;
void hmel1_38MelodyEndingTreatment(u8 vp_Buffer, u8 vp_Ended);
void hmel1_34AckNotePlayed(u8 vp_Buffer);

// What the audio path manager uses of the melody side.
inline constexpr u8 PROCESS_MEL_NUMBER = 12;
inline constexpr u16 MOBI_MEL_ACOUSTIC_SHOCK = 0x0CB3;  // timer of the acoustic-shock ramp (instance 0)
extern u8 smafplaying2;                                 // 1 while the polyphonic engine plays
extern u8 v_DSP_Melody_ID;         // identifier of the tone the DSP plays (71 ringing, 81 connected)
extern u8 v_hmel_melody_priority;  // 128: the playing polyphonic melody keeps its volume on organ changes
void hmel1_SetMultiPolyMelodyVolume(u8 vp_Volume);
// Loudspeaker volume of the melody chip (empty in this build).
void Ma3_SpeakerOn(u8 vp_Volume);
void Ma3_SpeakerOff();
void MA3_set_volume(u8 vp_Volume);
// DSP gain of the polyphonic engine: entry 100 melody, 101 headset, any other high volume.
u16 hmel3_5ReturnDSPGainFromEEPROM(u8 vp_Entry);
void Dmi_Set_Dsp_Gain_SM(u16 vp_Gain);
