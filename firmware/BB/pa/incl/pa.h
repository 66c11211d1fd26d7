// Power-amplifier driver: the ramp tables the DSP fetches for every
// transmission and the per-timeslot ramp levels. What other modules use.
#pragma once

#include "basictypes.h"

inline constexpr unsigned PA_RAMP_AB_WORDS = 34, PA_RAMP_WORDS = 85;
// Ramp tables: the access burst's, and the normal burst's / packet uplink's
// (packet builds alternate between the last two).
extern s16 a_pa_PowerRamp_Control_AB[PA_RAMP_AB_WORDS];
extern s16 a_pa_PowerRamp_Control[PA_RAMP_WORDS];
extern s16 a_pa_PowerRamp_Control2[PA_RAMP_WORDS];
// Per-timeslot ramp levels of the next and of the last transmission; the null
// ramp is eight times 0x80.
extern u8 a_pa_Ramp[8];
extern u8 a_pa_OldRamp[8];
extern const u8 a_pa_NullRamp[8];
// Power control level of the single burst being prepared.
extern u8 v_pa_TxPower;
// Points the ramp shape tables at the calibration.
void PA0_2InitHammingValue();
