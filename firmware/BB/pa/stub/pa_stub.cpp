// Stand-in for the power-amplifier driver until the module is built: flat ramp
// tables (no calibration shapes), null ramps, no shape pointers to set.
#include "basictypes.h"
#include "pa.h"

s16 a_pa_PowerRamp_Control_AB[PA_RAMP_AB_WORDS] = {};
s16 a_pa_PowerRamp_Control[PA_RAMP_WORDS] = {};
s16 a_pa_PowerRamp_Control2[PA_RAMP_WORDS] = {};
u8 a_pa_Ramp[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
u8 a_pa_OldRamp[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
const u8 a_pa_NullRamp[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
u8 v_pa_TxPower = 0;
// No calibration shapes yet: nothing to point at.
void PA0_2InitHammingValue() {}
