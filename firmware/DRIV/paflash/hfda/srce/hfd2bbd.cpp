// The built-in radio calibration default (t_hee_DefaultEepromBaseBand, 6,200
// bytes): the radio section widened for two power-amplifier variants.
//
// The receive bounds and reference levels, the gain words' ends, the margin and
// step count, the temperature bounds, the transceiver words, the ramp timing
// words and the radio delays are the handset's nominal values. Everything else
// (fine gains, the transmit tables of both amplifiers, the low-battery
// reductions, the frequency-control steps, the crystal curve and the ramp
// shapes) is a plausible default of our own, marked as such where it is made:
// a board without calibration works with it, a calibrated board overwrites it.
#include <cstddef>
#include "basictypes.h"

#include "hfd2bb.h"
#include "hfd2pro.h"

namespace {

// ---- Ramp shapes in 1/1024, entries 0 to 15 --------------------------------------------
// Plausible defaults: the first amplifier's shapes are the classic windows
// (quarter cosine rising, raised cosine, Hamming), the second, faster
// amplifier's are steeper (powers of the same curves, a Blackman window).
constexpr u16 kQuarterCosine[16] = {0, 107, 213, 316, 416, 512, 602, 685, 761, 828, 887, 935, 974, 1002, 1018, 1024};
constexpr u16 kRaisedCosine[16] = {0, 11, 44, 98, 169, 256, 354, 458, 566, 670, 768, 855, 926, 980, 1013, 1024};
constexpr u16 kHamming[16] = {82, 92, 123, 172, 238, 317, 407, 504, 602, 699, 788, 868, 934, 983, 1014, 1024};
constexpr u16 kQuarterCosine2[16] = {0, 168, 291, 400, 499, 588, 669, 743, 808, 864, 913, 953, 984, 1006, 1020, 1024};
constexpr u16 kRaisedCosine2[16] = {0, 18, 61, 124, 203, 294, 393, 497, 600, 699, 790, 870, 936, 984, 1014, 1024};
constexpr u16 kBlackman[16] = {164, 166, 174, 189, 216, 256, 313, 387, 477, 579, 686, 791, 885, 960, 1008, 1024};

// ---- Peak levels per power control level --------------------------------------------------
// Plausible defaults: the 10-bit PA level falls by about a fifth per level (2 dB
// of output power) towards a floor; the second amplifier needs a little less
// drive at the top and a little more at the bottom.
constexpr u16 kPeakLow1[15] = {920, 764, 640, 542, 465, 404, 356, 318, 288, 264, 246, 231, 219, 210, 202};
constexpr u16 kPeakHigh1[16] = {920, 768, 646, 549, 471, 409, 359, 319, 288, 262, 242, 225, 212, 202, 193, 187};
constexpr u16 kPeakLow2[15] = {885, 738, 622, 529, 457, 400, 355, 319, 291, 268, 251, 237, 226, 217, 210};
constexpr u16 kPeakHigh2[16] = {885, 742, 627, 536, 463, 404, 357, 320, 291, 266, 247, 232, 219, 210, 201, 196};

constexpr void put(hee_be16 (&to)[16], const u16 (&from)[16]) {
  for (s32 k = 0; k < 16; ++k) to[k].set(from[k]);
}

template <class Tx>
constexpr void gain_tuning(Tx& tx, const u16* peak, s32 levels) {
  for (s32 i = 0; i < levels; ++i) {
    // Plausible defaults: the ramp-up floor and the ramp-down end follow the
    // peak a little; the resting level is the amplifier's off level.
    tx.s_pa_GainTuning[i].v_hee_TxPeakPower.set(peak[i]);
    tx.s_pa_GainTuning[i].v_hee_TxHamming_0.set(static_cast<u16>(40 + peak[i] / 10));
    tx.s_pa_GainTuning[i].v_hee_TxHamming_30.set(static_cast<u16>(60 + peak[i] / 12));
    tx.s_pa_GainTuning[i].v_hee_TxMinPower.set(32);
    // Plausible defaults: the top levels start their ramp one step earlier and
    // end it one step later; the middle ramp does the same.
    tx.a_pa_TRU_DeltaT[i] = static_cast<s8>(i < 3 ? -1 : 0);
    tx.a_pa_TRD_DeltaT[i] = static_cast<s8>(i < 3 ? 1 : 0);
    tx.a_pa_TRM_DeltaT[i] = static_cast<s8>(i < 3 ? -1 : 0);
  }
  // Plausible defaults, per temperature band (hot, normal, cold): a hot
  // amplifier gives less and gets more drive, a cold one the other way round.
  constexpr s8 hi_floor[3] = {3, 0, -2}, hi_peak[3] = {6, 0, -4}, hi_tru[3] = {1, 0, -1};
  constexpr s8 lo_floor[3] = {2, 0, -1}, lo_peak[3] = {4, 0, -3}, lo_tru[3] = {0, 0, 0};
  for (s32 t = 0; t < 3; ++t) {
    tx.a_pa_TxHamming_0_Adjust_HighPCL[t] = hi_floor[t];
    tx.a_pa_PeakPowerAdjust_HighPCL[t] = hi_peak[t];
    tx.a_pa_TRU_Adjust_HighPCL[t] = hi_tru[t];
    tx.a_pa_TxHamming_0_Adjust_LowPCL[t] = lo_floor[t];
    tx.a_pa_PeakPowerAdjust_LowPCL[t] = lo_peak[t];
    tx.a_pa_TRU_Adjust_LowPCL[t] = lo_tru[t];
    tx.a_pa_TRM_Adjust[t] = 0;
  }
  // Plausible defaults per sub-band (low to high carriers): the amplifier's
  // response tilts a little across the band, more at high power.
  constexpr s8 f_hi[5] = {-6, -3, 0, 3, 6}, f_mid[5] = {-4, -2, 0, 2, 4}, f_lo[5] = {-2, -1, 0, 1, 2};
  for (s32 j = 0; j < 5; ++j) {
    tx.a_rf_FreqPeakPowerAdjust_HighPCL[j] = f_hi[j];
    tx.a_rf_FreqPeakPowerAdjust_MidPCL[j] = f_mid[j];
    tx.a_rf_FreqPeakPowerAdjust_LowPCL[j] = f_lo[j];
  }
}

constexpr t_pa_TxLowBand low_band(const u16 (&peak)[15], const u8 (&bound)[4]) {
  t_pa_TxLowBand tx{};
  gain_tuning(tx, peak, 15);
  // Plausible defaults: the high-level corrections and shapes from PCL 13 up
  // (lower power), the carrier correction thresholds at PCL 14 and 9.
  tx.v_pa_Thresh_Hamming0 = 12;
  tx.v_pa_Thresh_PeakPower = 12;
  tx.v_pa_Thresh_TRU = 12;
  tx.v_pa_Thresh_HammingLevel = 10;
  tx.v_pa_Thresh_TRM = 12;
  tx.v_pa_Thresh_MiddleHammingLevel = 10;
  for (s32 j = 0; j < 4; ++j) tx.a_rf_ChanBound[j] = bound[j];
  tx.v_pa_Thresh_PCL1 = 14;
  tx.v_pa_Thresh_PCL2 = 9;
  return tx;
}

constexpr t_pa_TxHighBand high_band(const u16 (&peak)[16], const u16 (&bound)[4]) {
  t_pa_TxHighBand tx{};
  gain_tuning(tx, peak, 16);
  // Plausible defaults: the same thresholds five levels lower (the high bands
  // count their levels from 0).
  tx.v_pa_Thresh_Hamming0 = 7;
  tx.v_pa_Thresh_PeakPower = 7;
  tx.v_pa_Thresh_TRU = 7;
  tx.v_pa_Thresh_HammingLevel = 5;
  tx.v_pa_Thresh_TRM = 7;
  tx.v_pa_Thresh_MiddleHammingLevel = 5;
  for (s32 j = 0; j < 4; ++j) tx.a_rf_ChanBound[j].set(bound[j]);
  tx.v_pa_Thresh_PCL1 = 9;
  tx.v_pa_Thresh_PCL2 = 4;
  return tx;
}

// Channel bounds of the sub-bands (GSM 900 in its channel count 0 to 173).
constexpr u8 kBoundGsm[4] = {65, 80, 120, 155};
constexpr u16 kBoundDcs[4] = {660, 710, 780, 850};
constexpr u16 kBoundPcs[4] = {572, 632, 692, 752};
constexpr u16 kBoundGsm850[4] = {153, 178, 203, 227};
constexpr u8 kBoundGsm850Tx[4] = {153, 178, 203, 227};  // the transmit record keeps them in bytes

constexpr t_pa_Tx tx_tables(const u16 (&low)[15], const u16 (&high)[16]) {
  t_pa_Tx tx{};
  tx.s_Tx_GSM = low_band(low, kBoundGsm);
  tx.s_Tx_DCS = high_band(high, kBoundDcs);
  tx.s_Tx_PCS = high_band(high, kBoundPcs);
  tx.s_Tx_GSM850 = low_band(low, kBoundGsm850Tx);
  return tx;
}

constexpr t_pa_Hamming_Parameters shapes(bool second) {
  const u16(&up_hi)[16] = second ? kQuarterCosine2 : kQuarterCosine;
  const u16(&up_lo)[16] = second ? kRaisedCosine2 : kRaisedCosine;
  const u16(&down_hi)[16] = second ? kBlackman : kHamming;
  const u16(&down_lo)[16] = second ? kRaisedCosine2 : kRaisedCosine;
  t_pa_Hamming_Parameters h{};
  // The same shapes in every band: the amplifier's, not the carrier's.
  put(h.s_Hamming_GSM.Hamming_Up_HighLevel_GSM, up_hi);
  put(h.s_Hamming_GSM.Hamming_Up_LowLevel_GSM, up_lo);
  put(h.s_Hamming_GSM.Hamming_Down_HighLevel_GSM, down_hi);
  put(h.s_Hamming_GSM.Hamming_Down_LowLevel_GSM, down_lo);
  put(h.s_Hamming_GSM.MiddleHamming_Up_GSM, up_lo);
  put(h.s_Hamming_GSM.MiddleHamming_Down_GSM, down_hi);
  put(h.s_Hamming_DCS.Hamming_Up_HighLevel_DCS, up_hi);
  put(h.s_Hamming_DCS.Hamming_Up_LowLevel_DCS, up_lo);
  put(h.s_Hamming_DCS.Hamming_Down_HighLevel_DCS, down_hi);
  put(h.s_Hamming_DCS.Hamming_Down_LowLevel_DCS, down_lo);
  put(h.s_Hamming_DCS.MiddleHamming_Up_DCS, up_lo);
  put(h.s_Hamming_DCS.MiddleHamming_Down_DCS, down_hi);
  put(h.s_Hamming_PCS.Hamming_Up_HighLevel_PCS, up_hi);
  put(h.s_Hamming_PCS.Hamming_Up_LowLevel_PCS, up_lo);
  put(h.s_Hamming_PCS.Hamming_Down_HighLevel_PCS, down_hi);
  put(h.s_Hamming_PCS.Hamming_Down_LowLevel_PCS, down_lo);
  put(h.s_Hamming_PCS.MiddleHamming_Up_PCS, up_lo);
  put(h.s_Hamming_PCS.MiddleHamming_Down_PCS, down_hi);
  put(h.s_Hamming_GSM850.Hamming_Up_HighLevel_GSM850, up_hi);
  put(h.s_Hamming_GSM850.Hamming_Up_LowLevel_GSM850, up_lo);
  put(h.s_Hamming_GSM850.Hamming_Down_HighLevel_GSM850, down_hi);
  put(h.s_Hamming_GSM850.Hamming_Down_LowLevel_GSM850, down_lo);
  put(h.s_Hamming_GSM850.MiddleHamming_Up_GSM850, up_lo);
  put(h.s_Hamming_GSM850.MiddleHamming_Down_GSM850, down_hi);
  return h;
}

// Plausible default fine gains (in the reference level's unit, 1/8 dB) per
// temperature range (hot, normal, cold) and sub-band: the receiver loses a
// little gain at the band edges and when hot.
constexpr s8 kFineGain[15] = {-6, -3, -2, -3, -6, -3, 0, 1, 0, -3, -2, 1, 2, 1, -2};

constexpr void rx_band(t_hee_RxBand& rx, const u16 (&bound)[4], s8 pant1) {
  for (s32 j = 0; j < 4; ++j) rx.a_rf_ChanBound[j].set(bound[j]);
  for (s32 k = 0; k < 15; ++k) rx.a_rf_FineGain[k] = kFineGain[k];
  rx.v_rf_Pant1 = pant1;
}

constexpr t_hee_DefaultEepromBaseBand make_default() {
  t_hee_DefaultEepromBaseBand d{};
  d.s_Header.v_hee_CheckSum = 0;
  d.s_Header.v_hee_Version = 8;
  d.s_Header.v_hee_SectionSize.set(4528);
  d.s_Header.v_hee_Signature.set(HEE_SIGNATURE);

  for (s32 j = 0; j < 4; ++j) d.s_Rx_GSM.a_rf_ChanBound[j] = kBoundGsm[j];
  for (s32 k = 0; k < 15; ++k) d.s_Rx_GSM.a_rf_FineGain[k] = kFineGain[k];
  d.s_Rx_GSM.v_rf_Pant1 = -111;
  rx_band(d.s_Rx_DCS, kBoundDcs, -108);
  rx_band(d.s_Rx_PCS, kBoundPcs, -107);
  rx_band(d.s_Rx_GSM850, kBoundGsm850, -90);

  // Gain words: 0x0008 to 0x000E for the seven strongest levels, then from
  // 0x0200 (bit 9: the low-noise amplifier on) up to 0x033F at index 86; the
  // steps in between rise evenly (plausible default).
  for (s32 i = 0; i < 87; ++i)
    d.s_Rx_Generic.v_rf_RxAgc[i].set(static_cast<u16>(i < 7 ? 8 + i : 0x200 + (0x13F * (i - 7) + 39) / 79));
  d.s_Rx_Generic.v_rf_RxMargin = 43;
  d.s_Rx_Generic.v_rf_AgcStepNumber = 86;
  d.s_Rx_Generic.v_rf_AgcOffsetLbHb = 8;

  d.s_pa1_Tx = tx_tables(kPeakLow1, kPeakHigh1);
  d.s_pa2_Tx = tx_tables(kPeakLow2, kPeakHigh2);

  t_hee_RadioGeneric& g = d.s_Generic;
  g.a_pa_TempBound[0].set(45000000);
  g.a_pa_TempBound[1].set(10000000);
  // Plausible defaults: the frequency-control step shrinks as the carrier grows.
  g.v_bai_FoiStep_GSM.set(232);
  g.v_bai_FoiStep_DCS.set(116);
  g.v_bai_FoiStep_PCS.set(108);
  g.v_bai_FoiStep_GSM850.set(246);
  g.v_pa_TxTRU_Default.set(91);
  g.v_pa_TxTRD_NB_Default.set(715);
  g.v_pa_TxTRD_AB_Default.set(475);
  g.v_pa_TxTRM_Default.set(715);
  // Plausible defaults: about 2 dB less peak drive at full power on a low battery.
  g.v_pa_LowBatReduction_GSM.set(40);
  g.v_pa_LowBatReduction_DCS.set(30);
  g.v_pa_LowBatReduction_PCS.set(30);
  g.v_pa_LowBatReduction_GSM850.set(40);
  // Plausible defaults: the burst-enable timing and the ADC sampling point.
  g.v_pa_TxBIEN1_NB_Default.set(0x0A5C);
  g.v_dsp_ADC1A_timing.set(250);
  g.v_dsp_RadioDelay_GSM.set(-31);
  g.v_dsp_RadioDelay_DCS.set(-31);
  g.v_dsp_RadioDelay_PCS.set(-31);
  g.v_dsp_RadioDelay_GSM850.set(-31);

  t_hee_TransceiverParam& t = d.s_TransceiverParam;
  t.v_rf_Config05h.set(0x0A8D);
  t.v_rf_TxBurstGsm.set(0x01B0);
  t.v_rf_TxBurstDcs.set(0x01D0);
  t.v_rf_TxBurstGsm850.set(0x000D);
  t.v_rf_TxBurstPcs.set(0x0193);
  t.v_rf_DcxoCdac = 178;
  t.v_rf_DcxoConfig = 1;
  t.v_rf_Config08h = 8;

  // Crystal frequency error in ppb over -30.0 to +95.0 degrees C in steps of
  // 0.1 degree (entry 0 = -30.0, entry 550 = 25.0 degrees), as the frequency
  // control reads it: the cubic of an AT-cut crystal, 0.1 ppb per degree cubed
  // less 80 ppb per degree from 25 degrees (plausible default; -12,237 to
  // +28,700 ppb over the range, within 16 bits).
  for (s64 i = 0; i < 1251; ++i) {
    const s64 dt = i - 550;  // tenths of a degree from 25 degrees
    d.s_Dcxo_Afc_Param.a_rf_XtalEstimation[i].set(static_cast<s16>(dt * dt * dt / 10000 - 8 * dt));
  }
  d.s_Dcxo_Afc_Param.v_rf_Temp_Meas_Error.set(0);

  d.s_pa1_Hamming_Parameters = shapes(false);
  d.s_pa2_Hamming_Parameters = shapes(true);
  return d;
}

}  // namespace

constinit const t_hee_DefaultEepromBaseBand s_hee_DefaultEepromBaseBand = make_default();
