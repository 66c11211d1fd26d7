// Power-amplifier driver: the ramp tables the DSP fetches for every
// transmission and the per-timeslot ramp levels. What other modules use.
#pragma once

#include "basictypes.h"

#include "hfd2pro.h"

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
// Temperature band bounds of the calibration (descending, unit of
// v_rf_RadioTemperature): the PA driver's copy of s_Generic's bounds, taken by
// PA0_2InitHammingValue at every DSP initialisation and after the defaults are
// loaded, so that the ramps and the receive gain use the same bounds.
extern s32 a_pa_TempBound[2];
// Parameters of a middle ramp (between two adjacent uplink timeslots).
typedef struct st_pa_RampMidParam {
  u16 v_VpeakTx1, v_VpeakTx2;  // peaks of the first and the second slot
  u8 v_PowerTx1, v_PowerTx2;   // their power control levels
  u8 v_FreqBand;
} t_pa_RampMidParam;
// Word positions in the ramp tables.
inline constexpr unsigned PA_PEAK_WORD = 16, PA_TRM_WORD = 34, PA_MID_WORD = 35, PA_SECOND_RAMP = 51,
                          PA_SECOND_PEAK_WORD = 67;
// Modes of the carrier correction.
inline constexpr u8 PA_MODE_ACCESS = 1, PA_MODE_NORMAL = 2, PA_MODE_PACKET = 3;
// The ramp shapes in use: each points at the calibration table of the same band
// and position in the RAM image of the radio section (big-endian factors in 1/1024).
extern const hee_be16 *QuarterCosine_Up_HighLevel_GSM, *QuarterCosine_Up_LowLevel_GSM, *Hamming_Down_HighLevel_GSM,
    *Hamming_Down_LowLevel_GSM, *MiddleHamming_Up_GSM, *MiddleHamming_Down_GSM;
extern const hee_be16 *QuarterCosine_Up_HighLevel_DCS, *QuarterCosine_Up_LowLevel_DCS, *Hamming_Down_HighLevel_DCS,
    *Hamming_Down_LowLevel_DCS, *MiddleHamming_Up_DCS, *MiddleHamming_Down_DCS;
extern const hee_be16 *QuarterCosine_Up_HighLevel_PCS, *QuarterCosine_Up_LowLevel_PCS, *Hamming_Down_HighLevel_PCS,
    *Hamming_Down_LowLevel_PCS, *MiddleHamming_Up_PCS, *MiddleHamming_Down_PCS;
extern const hee_be16 *QuarterCosine_Up_HighLevel_GSM850, *QuarterCosine_Up_LowLevel_GSM850,
    *Hamming_Down_HighLevel_GSM850, *Hamming_Down_LowLevel_GSM850, *MiddleHamming_Up_GSM850, *MiddleHamming_Down_GSM850;
// Points the ramp shape tables at the calibration (and takes its temperature bounds).
void PA0_2InitHammingValue();
// Builds the 34-word ramp of one burst at pp_AdrRamp (and v_CurrentVpeak).
void PA0_0BuildRampUpAndDown(t_pa_RampParam* pp_RampParam, s16* pp_AdrRamp);
// Builds the 16 middle-ramp words at pp_RampTable.
void PA0_1BuildRampMid(t_pa_RampMidParam* pp_RampMidParam, s16* pp_RampTable);
// Builds the packet table of one or two slots.
void PA0_3CtrlPowerLevelGPRS(t_pa_CtrlRampParam* pp_CtrlRampParam);
// Applies the carrier correction to the peak(s) of the prepared table:
// vp_mode 1 access burst, 2 normal burst, 3 packet uplink.
void PA0_4CtrlFreqTuneVpeak(u8 vp_mode, u16 vp_Freq, u8 vp_FreqBand);
// The one place that hands the packet table last built to the DSP's flush:
// v_dsp_CurrentPowerArray from v_dsp_Power1 (1: a_pa_PowerRamp_Control,
// 0: a_pa_PowerRamp_Control2).
void PA0_5SelectPacketTable();
// The packet table last built (the one v_dsp_Power1 names).
s16* PA0_6LastPacketTable();
