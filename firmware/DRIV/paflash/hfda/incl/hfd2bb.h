// The radio calibration section (section 2, 4,528 bytes) as typed fields, and
// its built-in default holding the calibration of both power-amplifier
// variants (6,200 bytes).
//
// Like every stored record the section is byte-exact and big-endian (the RAM
// image is the stored image): one-byte fields are plain u8/s8, wider ones the
// big-endian field types of hfd2pro.h (read with get(), written with set()).
// Every field sits at the offset the stored format gives it; the asserts below
// pin them, so a change of the layout cannot go unnoticed.
//
// Who reads what: the RF driver the receive records, s_Rx_Generic and
// s_TransceiverParam; the PA driver s_pa_Tx, s_Generic's ramp timings and
// low-battery reductions and the ramp shapes; the DSP driver the transceiver
// words and radio delays; the control loops the frequency-control steps and
// the crystal curve. The RF driver loads the default into the RAM image when
// the section has to be rebuilt (RF0_1InitRAMRadioParameter), the parameter
// store's special writer assembles the flash default from it.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "hfd2pro.h"

// The section's number in the parameter store.
inline constexpr u8 HEE_RADIO_SECTION = 2;

// ---- Receive calibration -------------------------------------------------------------
// Channel bounds: upper bounds of the first four of five sub-bands. Fine gain:
// five sub-bands for each of three temperature ranges (entry 5 x T + j).
// GSM 900 counts its channels 0 (ARFCN 975) to 173 (ARFCN 124) in one byte.
typedef struct st_hee_RxGsm {
  u8 a_rf_ChanBound[4];
  s8 a_rf_FineGain[15];
  s8 v_rf_Pant1;  // lowest antenna level of the band's gain table (dBm)
} t_hee_RxGsm;
typedef struct st_hee_RxBand {  // DCS 1800, PCS 1900, GSM 850: ARFCN bounds
  hee_be16 a_rf_ChanBound[4];
  s8 a_rf_FineGain[15];
  s8 v_rf_Pant1;
} t_hee_RxBand;
typedef struct st_hee_RxGeneric {
  hee_be16 v_rf_RxAgc[87];  // gain words, index 0 for the band's highest antenna level
  u8 v_rf_RxMargin;
  u8 v_rf_AgcStepNumber;  // steps from the lowest to the highest antenna level
  u8 v_rf_AgcOffsetLbHb;  // gain correction of the high bands
  u8 dummy[3];
} t_hee_RxGeneric;

// ---- Transmit calibration per band ---------------------------------------------------
// Per power control level: peak level, ramp-up floor, the level the ramp-down
// ends on and the resting level (10-bit PA levels).
typedef struct st_pa_TxGainTuning {
  hee_be16 v_hee_TxPeakPower;
  hee_be16 v_hee_TxHamming_0;
  hee_be16 v_hee_TxHamming_30;
  hee_be16 v_hee_TxMinPower;
} t_pa_TxGainTuning;

// GSM 900 and GSM 850: 15 levels (PCL 5 to 19, index PCL - 5); the channel
// bounds are those of the receive record of the band (GSM 900 in its own
// channel count, see above).
typedef struct st_pa_TxLowBand {
  t_pa_TxGainTuning s_pa_GainTuning[15];
  s8 a_pa_TRU_DeltaT[15];
  s8 a_pa_TRD_DeltaT[15];
  s8 a_pa_TxHamming_0_Adjust_HighPCL[3];  // per temperature band
  s8 a_pa_PeakPowerAdjust_HighPCL[3];
  s8 a_pa_TRU_Adjust_HighPCL[3];
  u8 v_pa_Thresh_Hamming0;
  u8 v_pa_Thresh_PeakPower;
  u8 v_pa_Thresh_TRU;
  u8 v_pa_Thresh_HammingLevel;
  u8 dummy[1];
  s8 a_pa_TRM_DeltaT[15];
  s8 a_pa_TRM_Adjust[3];
  u8 v_pa_Thresh_TRM;
  u8 v_pa_Thresh_MiddleHammingLevel;
  s8 a_pa_TxHamming_0_Adjust_LowPCL[3];
  s8 a_pa_PeakPowerAdjust_LowPCL[3];
  s8 a_pa_TRU_Adjust_LowPCL[3];
  u8 a_rf_ChanBound[4];
  s8 a_rf_FreqPeakPowerAdjust_HighPCL[5];  // per sub-band
  s8 a_rf_FreqPeakPowerAdjust_MidPCL[5];
  s8 a_rf_FreqPeakPowerAdjust_LowPCL[5];
  u8 v_pa_Thresh_PCL1;
  u8 v_pa_Thresh_PCL2;
  u8 dummy3[2];
} t_pa_TxLowBand;

// DCS 1800 and PCS 1900: 16 levels (PCL 0 to 15, index PCL).
typedef struct st_pa_TxHighBand {
  t_pa_TxGainTuning s_pa_GainTuning[16];
  s8 a_pa_TRU_DeltaT[16];
  s8 a_pa_TRD_DeltaT[16];
  s8 a_pa_TxHamming_0_Adjust_HighPCL[3];
  s8 a_pa_PeakPowerAdjust_HighPCL[3];
  s8 a_pa_TRU_Adjust_HighPCL[3];
  u8 v_pa_Thresh_Hamming0;
  u8 v_pa_Thresh_PeakPower;
  u8 v_pa_Thresh_TRU;
  u8 v_pa_Thresh_HammingLevel;
  u8 dummy[3];
  s8 a_pa_TRM_DeltaT[16];
  s8 a_pa_TRM_Adjust[3];
  u8 v_pa_Thresh_TRM;
  u8 v_pa_Thresh_MiddleHammingLevel;
  u8 dummy2[3];
  s8 a_pa_TxHamming_0_Adjust_LowPCL[3];
  s8 a_pa_PeakPowerAdjust_LowPCL[3];
  s8 a_pa_TRU_Adjust_LowPCL[3];
  u8 dummy4[1];
  hee_be16 a_rf_ChanBound[4];
  s8 a_rf_FreqPeakPowerAdjust_HighPCL[5];
  s8 a_rf_FreqPeakPowerAdjust_MidPCL[5];
  s8 a_rf_FreqPeakPowerAdjust_LowPCL[5];
  u8 v_pa_Thresh_PCL1;
  u8 v_pa_Thresh_PCL2;
  u8 dummy5[1];
} t_pa_TxHighBand;

typedef struct st_pa_Tx {
  t_pa_TxLowBand s_Tx_GSM;  // GSM 900 and E-GSM 900
  t_pa_TxHighBand s_Tx_DCS;
  t_pa_TxHighBand s_Tx_PCS;
  t_pa_TxLowBand s_Tx_GSM850;
} t_pa_Tx;

// ---- Generic radio values --------------------------------------------------------------
typedef struct st_hee_RadioGeneric {
  hee_bes32 a_pa_TempBound[2];  // temperature band bounds, descending (unit of v_rf_RadioTemperature)
  hee_be16 v_bai_FoiStep_GSM;   // frequency-control steps per band
  hee_be16 v_bai_FoiStep_DCS;
  hee_be16 v_bai_FoiStep_PCS;
  hee_be16 v_bai_FoiStep_GSM850;
  hee_be16 v_pa_TxTRU_Default;  // ramp timing words
  hee_be16 v_pa_TxTRD_NB_Default;
  hee_be16 v_pa_TxTRD_AB_Default;
  hee_be16 v_pa_TxTRM_Default;
  hee_be16 v_pa_LowBatReduction_GSM;  // peak reduction at maximum power on a low battery
  hee_be16 v_pa_LowBatReduction_DCS;
  hee_be16 v_pa_LowBatReduction_PCS;
  hee_be16 v_pa_LowBatReduction_GSM850;
  hee_be16 v_pa_TxBIEN1_NB_Default;
  hee_be16 v_dsp_ADC1A_timing;
  hee_bes16 v_dsp_RadioDelay_GSM;  // quarter bits
  hee_bes16 v_dsp_RadioDelay_DCS;
  hee_bes16 v_dsp_RadioDelay_PCS;
  hee_bes16 v_dsp_RadioDelay_GSM850;
  u8 dummy[12];  // reserved
} t_hee_RadioGeneric;

// ---- Transceiver register values -------------------------------------------------------
typedef struct st_hee_TransceiverParam {
  hee_be16 v_rf_Config05h;
  hee_be16 v_rf_TxBurstGsm;
  hee_be16 v_rf_TxBurstDcs;
  hee_be16 v_rf_TxBurstGsm850;
  hee_be16 v_rf_TxBurstPcs;
  u8 v_rf_DcxoCdac;  // crystal DAC start value
  u8 v_rf_DcxoConfig;
  u8 v_rf_Config08h;
  u8 dummy[3];
} t_hee_TransceiverParam;

// ---- Crystal oscillator ---------------------------------------------------------------
typedef struct st_hee_DcxoAfcParam {
  hee_bes16 a_rf_XtalEstimation[1251];  // crystal frequency error over temperature
  hee_bes16 v_rf_Temp_Meas_Error;
} t_hee_DcxoAfcParam;

// ---- Ramp shapes ----------------------------------------------------------------------
// Per band six tables of 16 factors in 1/1024: up high level, up low level,
// down high level, down low level, middle up, middle down.
typedef struct st_pa_Hamming_GSM {
  hee_be16 Hamming_Up_HighLevel_GSM[16];
  hee_be16 Hamming_Up_LowLevel_GSM[16];
  hee_be16 Hamming_Down_HighLevel_GSM[16];
  hee_be16 Hamming_Down_LowLevel_GSM[16];
  hee_be16 MiddleHamming_Up_GSM[16];
  hee_be16 MiddleHamming_Down_GSM[16];
} t_pa_Hamming_GSM;
typedef struct st_pa_Hamming_DCS {
  hee_be16 Hamming_Up_HighLevel_DCS[16];
  hee_be16 Hamming_Up_LowLevel_DCS[16];
  hee_be16 Hamming_Down_HighLevel_DCS[16];
  hee_be16 Hamming_Down_LowLevel_DCS[16];
  hee_be16 MiddleHamming_Up_DCS[16];
  hee_be16 MiddleHamming_Down_DCS[16];
} t_pa_Hamming_DCS;
typedef struct st_pa_Hamming_PCS {
  hee_be16 Hamming_Up_HighLevel_PCS[16];
  hee_be16 Hamming_Up_LowLevel_PCS[16];
  hee_be16 Hamming_Down_HighLevel_PCS[16];
  hee_be16 Hamming_Down_LowLevel_PCS[16];
  hee_be16 MiddleHamming_Up_PCS[16];
  hee_be16 MiddleHamming_Down_PCS[16];
} t_pa_Hamming_PCS;
typedef struct st_pa_Hamming_GSM850 {
  hee_be16 Hamming_Up_HighLevel_GSM850[16];
  hee_be16 Hamming_Up_LowLevel_GSM850[16];
  hee_be16 Hamming_Down_HighLevel_GSM850[16];
  hee_be16 Hamming_Down_LowLevel_GSM850[16];
  hee_be16 MiddleHamming_Up_GSM850[16];
  hee_be16 MiddleHamming_Down_GSM850[16];
} t_pa_Hamming_GSM850;
typedef struct st_pa_Hamming_Parameters {
  t_pa_Hamming_GSM s_Hamming_GSM;
  t_pa_Hamming_DCS s_Hamming_DCS;
  t_pa_Hamming_PCS s_Hamming_PCS;
  t_pa_Hamming_GSM850 s_Hamming_GSM850;
} t_pa_Hamming_Parameters;

// ---- The section --------------------------------------------------------------------------
struct alignas(4) st_hee_EepromBaseBand {
  t_hee_SectionHeader s_Header;
  t_hee_RxGsm s_Rx_GSM;
  t_hee_RxBand s_Rx_DCS;
  t_hee_RxBand s_Rx_PCS;
  t_hee_RxBand s_Rx_GSM850;
  t_hee_RxGeneric s_Rx_Generic;
  t_pa_Tx s_pa_Tx;
  t_hee_RadioGeneric s_Generic;
  t_hee_TransceiverParam s_TransceiverParam;
  t_hee_DcxoAfcParam s_Dcxo_Afc_Param;
  t_pa_Hamming_Parameters s_pa_Hamming_Parameters;
  u8* bytes() { return reinterpret_cast<u8*>(this); }
  const u8* bytes() const { return reinterpret_cast<const u8*>(this); }
};

// ---- The default: the section widened for two power-amplifier variants ------------------
typedef struct alignas(4) st_hee_DefaultEepromBaseBand {
  t_hee_SectionHeader s_Header;
  t_hee_RxGsm s_Rx_GSM;
  t_hee_RxBand s_Rx_DCS;
  t_hee_RxBand s_Rx_PCS;
  t_hee_RxBand s_Rx_GSM850;
  t_hee_RxGeneric s_Rx_Generic;
  t_pa_Tx s_pa1_Tx;
  t_pa_Tx s_pa2_Tx;
  t_hee_RadioGeneric s_Generic;
  t_hee_TransceiverParam s_TransceiverParam;
  t_hee_DcxoAfcParam s_Dcxo_Afc_Param;
  t_pa_Hamming_Parameters s_pa1_Hamming_Parameters;
  t_pa_Hamming_Parameters s_pa2_Hamming_Parameters;
  u8* bytes() { return reinterpret_cast<u8*>(this); }
  const u8* bytes() const { return reinterpret_cast<const u8*>(this); }
} t_hee_DefaultEepromBaseBand;

extern const t_hee_DefaultEepromBaseBand s_hee_DefaultEepromBaseBand;

// ---- The stored format ---------------------------------------------------------------------
static_assert(sizeof(t_hee_RxGsm) == 20 && sizeof(t_hee_RxBand) == 24 && sizeof(t_hee_RxGeneric) == 180);
static_assert(sizeof(t_pa_TxLowBand) == 216 && sizeof(t_pa_TxHighBand) == 236 && sizeof(t_pa_Tx) == 904);
static_assert(offsetof(t_pa_TxLowBand, a_pa_TRU_DeltaT) == 120 && offsetof(t_pa_TxHighBand, a_pa_TRU_DeltaT) == 128);
static_assert(offsetof(t_pa_TxLowBand, a_pa_TRD_DeltaT) == 135 && offsetof(t_pa_TxHighBand, a_pa_TRD_DeltaT) == 144);
static_assert(offsetof(t_pa_TxLowBand, v_pa_Thresh_Hamming0) == 159 &&
              offsetof(t_pa_TxHighBand, v_pa_Thresh_Hamming0) == 169);
static_assert(offsetof(t_pa_TxLowBand, a_pa_TRM_DeltaT) == 164 && offsetof(t_pa_TxHighBand, a_pa_TRM_DeltaT) == 176);
static_assert(offsetof(t_pa_TxLowBand, a_pa_TxHamming_0_Adjust_LowPCL) == 184 &&
              offsetof(t_pa_TxHighBand, a_pa_TxHamming_0_Adjust_LowPCL) == 200);
static_assert(offsetof(t_pa_TxLowBand, a_rf_ChanBound) == 193 && offsetof(t_pa_TxHighBand, a_rf_ChanBound) == 210);
static_assert(offsetof(t_pa_TxLowBand, v_pa_Thresh_PCL1) == 212 && offsetof(t_pa_TxHighBand, v_pa_Thresh_PCL1) == 233);
static_assert(sizeof(t_hee_RadioGeneric) == 56 && sizeof(t_hee_TransceiverParam) == 16);
static_assert(sizeof(t_hee_DcxoAfcParam) == 2504 && sizeof(t_pa_Hamming_Parameters) == 768);
static_assert(offsetof(st_hee_EepromBaseBand, s_Rx_GSM) == 8 && offsetof(st_hee_EepromBaseBand, s_Rx_DCS) == 28);
static_assert(offsetof(st_hee_EepromBaseBand, s_Rx_Generic) == 100 && offsetof(st_hee_EepromBaseBand, s_pa_Tx) == 280);
static_assert(offsetof(st_hee_EepromBaseBand, s_Generic) == 1184 &&
              offsetof(st_hee_EepromBaseBand, s_TransceiverParam) == 1240);
static_assert(offsetof(st_hee_EepromBaseBand, s_Dcxo_Afc_Param) == 1256 &&
              offsetof(st_hee_EepromBaseBand, s_pa_Hamming_Parameters) == 3760);
static_assert(sizeof(st_hee_EepromBaseBand) == 4528);
static_assert(offsetof(t_hee_DefaultEepromBaseBand, s_pa2_Tx) == 1184 &&
              offsetof(t_hee_DefaultEepromBaseBand, s_Generic) == 2088);
static_assert(offsetof(t_hee_DefaultEepromBaseBand, s_TransceiverParam) == 2144 &&
              offsetof(t_hee_DefaultEepromBaseBand, s_Dcxo_Afc_Param) == 2160);
static_assert(offsetof(t_hee_DefaultEepromBaseBand, s_pa1_Hamming_Parameters) == 4664 &&
              offsetof(t_hee_DefaultEepromBaseBand, s_pa2_Hamming_Parameters) == 5432);
static_assert(sizeof(t_hee_DefaultEepromBaseBand) == HEE_DEFAULT_BASEBAND_SIZE);
