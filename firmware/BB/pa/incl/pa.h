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
// Parameters of the last single-burst ramp built, and of the packet build.
typedef struct st_pa_RampParam {
  u16 v_CurrentVpeak;  // result: the peak level computed
  u8 v_CurrentPower;   // power control level
  u8 v_FreqBand;
  u8 v_TempBand;   // 0 to 2
  u8 v_BurstType;  // 0x24 normal burst, 0x26 access burst
  u8 v_GprsMode;   // 1: per-timeslot compensation
  u8 v_TS_nb;      // timeslot
} t_pa_RampParam;
typedef struct st_pa_SubSetRampParam {
  u8 v_FreqBand, v_TempBand;
} t_pa_SubSetRampParam;
typedef struct st_pa_CtrlRampParam {
  t_pa_SubSetRampParam s_New, s_Old;  // this build and the previous one
  u8* p_PwrInd;                       // pairs of power level and timeslot
  u8 v_TS_nb;                         // number of pairs
  u8 v_SlotMin;                       // first timeslot of the previous build
} t_pa_CtrlRampParam;
inline constexpr u8 PA_BURST_NORMAL = 0x24, PA_BURST_ACCESS = 0x26;
extern t_pa_RampParam s_pa_RampParam;
extern t_pa_CtrlRampParam s_pa_CtrlRampParam;
extern u8 a_pa_Ramp_saved[8];
// Bit 0 / bit 1: the first / second packet ramp's peak carries the carrier correction.
extern u8 v_pa_FreqCompDone;
// Peak levels as built, before the carrier correction.
extern s16 v_pa_CurrPkPwrBeforeFreqCorrGSM_AB, v_pa_CurrPkPwrBeforeFreqCorrGSM_NB, v_pa_CurrPkPwrBeforeFreqCorrGPRS_NB1,
    v_pa_CurrPkPwrBeforeFreqCorrGPRS_NB2;
// Temperature band bounds of the calibration (descending, unit of v_rf_RadioTemperature).
extern s32 a_pa_TempBound[2];
// Points the ramp shape tables at the calibration.
void PA0_2InitHammingValue();
// Builds the 34-word ramp of one burst at pp_AdrRamp (and v_CurrentVpeak).
void PA0_0BuildRampUpAndDown(t_pa_RampParam* pp_RampParam, s16* pp_AdrRamp);
// Builds the packet table of one or two slots.
void PA0_3CtrlPowerLevelGPRS(t_pa_CtrlRampParam* pp_CtrlRampParam);
// Applies the carrier correction to the peak(s) of the prepared table:
// vp_mode 1 access burst, 2 normal burst, 3 packet uplink.
void PA0_4CtrlFreqTuneVpeak(u8 vp_mode, u16 vp_Freq, u8 vp_FreqBand);
