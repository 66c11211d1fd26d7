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
t_pa_RampParam s_pa_RampParam = {0, 0, 0, 0, 0, 0, 0};
t_pa_CtrlRampParam s_pa_CtrlRampParam = {{0, 0}, {0, 0}, nullptr, 0, 0};
u8 a_pa_Ramp_saved[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
u8 v_pa_FreqCompDone = 0;
s16 v_pa_CurrPkPwrBeforeFreqCorrGSM_AB = 0, v_pa_CurrPkPwrBeforeFreqCorrGSM_NB = 0,
    v_pa_CurrPkPwrBeforeFreqCorrGPRS_NB1 = 0, v_pa_CurrPkPwrBeforeFreqCorrGPRS_NB2 = 0;
// The calibration's default bounds.
s32 a_pa_TempBound[2] = {45000000, 10000000};
// No calibration shapes yet: nothing to point at.
void PA0_2InitHammingValue() {}
// No shapes: the tables stay flat, the peak 0.
void PA0_0BuildRampUpAndDown(t_pa_RampParam* pp_RampParam, s16*) {
  if (pp_RampParam != nullptr) pp_RampParam->v_CurrentVpeak = 0;
}
void PA0_3CtrlPowerLevelGPRS(t_pa_CtrlRampParam*) {}
// No carrier corrections yet: the peaks stay as built.
void PA0_4CtrlFreqTuneVpeak(u8, u16, u8) {}
