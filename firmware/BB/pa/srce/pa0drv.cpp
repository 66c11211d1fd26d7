// Power-amplifier driver: the ramp tables the DSP steps the PA level through
// around every transmitted burst, built from the radio calibration by band,
// power control level (PCL), temperature band and carrier.
#include "basictypes.h"
#include <cstring>

#include "din3def.h"
#include "dspif.h"
#include "hbat.h"
#include "hfd2bb.h"
#include "pa.h"

// One ramp of 34 words: times in words 0 and 17, the level before the rise in 1, the rise in 2 to
// 15, the peak in 16, the fall in 18 to 31, and the end and rest levels in 32 and 33.
s16 a_pa_PowerRamp_Control_AB[PA_RAMP_AB_WORDS] = {};
// Packet layout: first ramp in words 0 to 33, middle-ramp time in 34, middle ramp in 35 to 50,
// second ramp in 51 to 84, which makes 34 + 1 + 16 + 34 = 85 words. A normal burst's peak is also
// tuned in this table, at word 16.
s16 a_pa_PowerRamp_Control[PA_RAMP_WORDS] = {};
s16 a_pa_PowerRamp_Control2[PA_RAMP_WORDS] = {};
u8 a_pa_Ramp[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
// PA0_3CtrlPowerLevelGPRS compares this with a_pa_Ramp slot by slot to decide whether a ramp can
// be reused. It writes neither array, so its caller has to keep both up to date.
u8 a_pa_OldRamp[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
const u8 a_pa_NullRamp[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
u8 v_pa_TxPower = 0;
t_pa_RampParam s_pa_RampParam = {0, 0, 0, 0, 0, 0, 0};
t_pa_CtrlRampParam s_pa_CtrlRampParam = {{0, 0}, {0, 0}, nullptr, 0, 0};
u8 a_pa_Ramp_saved[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
// The packet build clears the bit of a position it rebuilds; PA0_4CtrlFreqTuneVpeak sets both bits
// once a correction has been applied.
u8 v_pa_FreqCompDone = 0;
// PA0_4CtrlFreqTuneVpeak starts from these values, not from the peak in the table, so repeated
// tuning does not add corrections up. They must hold the peaks of the current build before it is
// called.
s16 v_pa_CurrPkPwrBeforeFreqCorrGSM_AB = 0, v_pa_CurrPkPwrBeforeFreqCorrGSM_NB = 0,
    v_pa_CurrPkPwrBeforeFreqCorrGPRS_NB1 = 0, v_pa_CurrPkPwrBeforeFreqCorrGPRS_NB2 = 0;
// The default bounds until the first DSP initialisation takes the calibration's.
s32 a_pa_TempBound[2] = {45000000, 10000000};

// Null until PA0_2InitHammingValue has run; the ramp builders take a null shape as factor 0 at
// every step.
const hee_be16 *QuarterCosine_Up_HighLevel_GSM = nullptr, *QuarterCosine_Up_LowLevel_GSM = nullptr,
               *Hamming_Down_HighLevel_GSM = nullptr, *Hamming_Down_LowLevel_GSM = nullptr,
               *MiddleHamming_Up_GSM = nullptr, *MiddleHamming_Down_GSM = nullptr;
const hee_be16 *QuarterCosine_Up_HighLevel_DCS = nullptr, *QuarterCosine_Up_LowLevel_DCS = nullptr,
               *Hamming_Down_HighLevel_DCS = nullptr, *Hamming_Down_LowLevel_DCS = nullptr,
               *MiddleHamming_Up_DCS = nullptr, *MiddleHamming_Down_DCS = nullptr;
const hee_be16 *QuarterCosine_Up_HighLevel_PCS = nullptr, *QuarterCosine_Up_LowLevel_PCS = nullptr,
               *Hamming_Down_HighLevel_PCS = nullptr, *Hamming_Down_LowLevel_PCS = nullptr,
               *MiddleHamming_Up_PCS = nullptr, *MiddleHamming_Down_PCS = nullptr;
const hee_be16 *QuarterCosine_Up_HighLevel_GSM850 = nullptr, *QuarterCosine_Up_LowLevel_GSM850 = nullptr,
               *Hamming_Down_HighLevel_GSM850 = nullptr, *Hamming_Down_LowLevel_GSM850 = nullptr,
               *MiddleHamming_Up_GSM850 = nullptr, *MiddleHamming_Down_GSM850 = nullptr;

namespace {
// Reported, execution goes on with the nearest valid entry: a power control
// level outside the band's table, a temperature band above 2.
constexpr u32 PA_ERR_LEVEL = 0x37000001, PA_ERR_TEMP = 0x37000002, PA_ERR_MID_LEVEL = 0x37000303;
// Blocking: a band that is not one of the layer's, an unknown correction mode.
constexpr u32 PA_ERR_MID_UP = 0x37000101, PA_ERR_MID_DOWN = 0x37000102, PA_ERR_GPRS_UP = 0x37000301,
              PA_ERR_GPRS_DOWN = 0x37000302, PA_ERR_TUNE_BAND = 0x37000401, PA_ERR_TUNE_MODE = 0x37000402;

constexpr u16 PA_TIME_OFFSET = 624;  // the ramp-down and middle-ramp times count from the burst's end

// The shapes of one band: up high level, up low level, down high level, down
// low level, middle up, middle down.
struct Shapes {
  // Borrowed pointers into the calibration image; nothing here is owned or copied.
  const hee_be16 *up_hi, *up_lo, *down_hi, *down_lo, *mid_up, *mid_down;
};
// Collects one band's six shapes so that the builders need no band switch of their own. Bands 1
// and 2 share the GSM set.
Shapes pa_Shapes(u8 vp_Band) {
  switch (vp_Band) {
    case 1:
    case 2:
      return {QuarterCosine_Up_HighLevel_GSM, QuarterCosine_Up_LowLevel_GSM, Hamming_Down_HighLevel_GSM,
              Hamming_Down_LowLevel_GSM,      MiddleHamming_Up_GSM,          MiddleHamming_Down_GSM};
    case 4:
      return {QuarterCosine_Up_HighLevel_DCS, QuarterCosine_Up_LowLevel_DCS, Hamming_Down_HighLevel_DCS,
              Hamming_Down_LowLevel_DCS,      MiddleHamming_Up_DCS,          MiddleHamming_Down_DCS};
    case 8:
      return {QuarterCosine_Up_HighLevel_PCS, QuarterCosine_Up_LowLevel_PCS, Hamming_Down_HighLevel_PCS,
              Hamming_Down_LowLevel_PCS,      MiddleHamming_Up_PCS,          MiddleHamming_Down_PCS};
    // Band 16 and any unknown value end here, so a caller that must reject an unknown band has to
    // test pa_ValidBand first.
    default:
      return {QuarterCosine_Up_HighLevel_GSM850, QuarterCosine_Up_LowLevel_GSM850, Hamming_Down_HighLevel_GSM850,
              Hamming_Down_LowLevel_GSM850,      MiddleHamming_Up_GSM850,          MiddleHamming_Down_GSM850};
  }
}

// Exactly one band bit may be set: a combination such as 3 is refused.
constexpr bool pa_ValidBand(u8 vp_Band) {
  return vp_Band == 1 || vp_Band == 2 || vp_Band == 4 || vp_Band == 8 || vp_Band == 16;
}
// An unknown band counts as low, in line with the GSM 850 default of the switches in this file.
constexpr bool pa_LowBand(u8 vp_Band) { return vp_Band != 4 && vp_Band != 8; }

// Level index of a PCL in the band's table (GSM and GSM 850: PCL 5 to 19,
// DCS and PCS: PCL 0 to 15); a level outside the table takes the nearest
// entry, with a report (the test tool's and the packet maximum power's levels
// arrive unchecked). vp_Level becomes the level used.
u8 pa_LevelIndex(u8 vp_Band, u8& vp_Level, u32 vp_Code) {
  // On band 1, PCL 7 gives index 2, while PCL 3 is reported, becomes 5 and gives index 0. On band
  // 4, level 17 is reported, becomes 15 and gives index 15.
  const u8 lo = pa_LowBand(vp_Band) ? 5 : 0, hi = pa_LowBand(vp_Band) ? 19 : 15;
  if (vp_Level < lo || vp_Level > hi) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code);
    // Written back through the reference so that the caller's later threshold comparisons use the
    // same level as the table index.
    vp_Level = vp_Level < lo ? lo : hi;
  }
  return static_cast<u8>(vp_Level - lo);
}

// The amount pa_BuildRamp subtracts from the peak while the battery is low and the burst uses the
// band's highest power level.
u16 pa_LowBatReduction(u8 vp_Band) {
  const t_hee_RadioGeneric& g = s_hee_EepromBaseBand.s_Generic;
  switch (vp_Band) {
    case 1:
    case 2:
      return g.v_pa_LowBatReduction_GSM.get();
    case 4:
      return g.v_pa_LowBatReduction_DCS.get();
    case 8:
      return g.v_pa_LowBatReduction_PCS.get();
    default:
      return g.v_pa_LowBatReduction_GSM850.get();
  }
}

// Ramp of one burst from the band's transmit record (algorithm of
// PA0_0BuildRampUpAndDown), written at pp_Out (34 words).
template <class Tx>
void pa_BuildRamp(const Tx& tx, const t_pa_RampParam& p, s16* pp_Out, u16& vp_Vpeak) {
  // Works on a copy: an adjusted level or temperature band is used for this ramp without altering
  // the caller's parameters.
  u8 level = p.v_CurrentPower;
  const u8 i = pa_LevelIndex(p.v_FreqBand, level, PA_ERR_LEVEL);
  u8 t = p.v_TempBand;
  if (t > 2) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, PA_ERR_TEMP);
    t = 2;
  }
  const t_hee_RadioGeneric& g = s_hee_EepromBaseBand.s_Generic;
  const u8 top = pa_LowBand(p.v_FreqBand) ? 5 : 0;
  // The highest power is the lowest PCL, 5 or 0 by band. The test uses the adjusted level, so a
  // request for PCL 3 on a low band, taken as 5, is reduced as well.
  const u16 r = v_hbat_LowBatIndication && level == top ? pa_LowBatReduction(p.v_FreqBand) : 0;
  // The comparison is strict: a level equal to the threshold takes the LowPCL set. With threshold
  // 10, level 10 uses LowPCL and 11 uses HighPCL, each indexed by temperature band.
  const s8 pk =
      level > tx.v_pa_Thresh_PeakPower ? tx.a_pa_PeakPowerAdjust_HighPCL[t] : tx.a_pa_PeakPowerAdjust_LowPCL[t];
  const s8 h =
      level > tx.v_pa_Thresh_Hamming0 ? tx.a_pa_TxHamming_0_Adjust_HighPCL[t] : tx.a_pa_TxHamming_0_Adjust_LowPCL[t];
  const s8 u = level > tx.v_pa_Thresh_TRU ? tx.a_pa_TRU_Adjust_HighPCL[t] : tx.a_pa_TRU_Adjust_LowPCL[t];
  const Shapes sh = pa_Shapes(p.v_FreqBand);
  // "High level" here means high power, hence a small PCL; a level equal to this threshold takes
  // the low-level shapes.
  const bool high_level = level < tx.v_pa_Thresh_HammingLevel;
  const hee_be16* up = high_level ? sh.up_hi : sh.up_lo;
  const hee_be16* down = high_level ? sh.down_hi : sh.down_lo;

  // Packet slots each have their own compensation, and the mask keeps the index inside the eight
  // entries; other bursts use the single shared value.
  const s16 k = p.v_GprsMode == 1 ? a_dsp_NewCompensatePwr[p.v_TS_nb & 7] : v_dsp_CompensatePwr;
  const t_pa_TxGainTuning& gt = tx.s_pa_GainTuning[i];
  // The adjustment is added, the battery reduction and the compensation are subtracted: a table
  // peak of 600 with pk 5, r 10 and k 3 gives 592.
  const u16 vpeak = static_cast<u16>(gt.v_hee_TxPeakPower.get() + pk - r - k);
  vp_Vpeak = vpeak;
  // Lowest level the rising edge may take; steps whose scaled value falls below it are raised to
  // it.
  const u16 floor = static_cast<u16>((gt.v_hee_TxHamming_0.get() + h) & 1023);
  const u16 end = gt.v_hee_TxHamming_30.get();
  const u16 rest = gt.v_hee_TxMinPower.get();

  // Word 0 is the start time of the rise: the common default plus the level's own offset and the
  // temperature adjustment.
  pp_Out[0] = static_cast<s16>(g.v_pa_TxTRU_Default.get() + tx.a_pa_TRU_DeltaT[i] + u);
  pp_Out[1] = static_cast<s16>((rest + 30) & 1023);
  // Signed, because the end level may lie above the peak; the falling edge then moves the other
  // way.
  const s16 span = static_cast<s16>(vpeak - end);
  // Both edges are filled towards the peak: n = 1 writes words 2 and 31, n = 14 writes words 15
  // and 18. Factors 0 and 15 of the shapes are not used; the words at the ends and around the peak
  // are set separately.
  for (s32 n = 1; n <= 14; ++n) {
    const u32 up_n = up != nullptr ? up[n].get() : 0;
    const u32 down_n = down != nullptr ? down[n].get() : 0;
    // Factors count in 1/1024, so a peak of 600 with factor 512 gives 300 and with factor 1024
    // gives 600. The mask keeps 10 bits.
    u16 un = static_cast<u16>(((static_cast<u32>(vpeak) * up_n) >> 10) & 1023);
    if (un <= floor) un = floor;
    // The fall is scaled between the end level and the peak, not from zero: peak 600, end 100 and
    // factor 512 give (500 * 512 >> 10) + 100 = 350.
    const s32 dn = ((static_cast<s32>(span) * static_cast<s32>(down_n)) >> 10) + end;
    pp_Out[1 + n] = static_cast<s16>(un);
    pp_Out[32 - n] = static_cast<s16>(dn & 1023);
  }
  // Word 16 is PA_PEAK_WORD, the word the carrier correction later rewrites; the edges stay as
  // built from the uncorrected peak.
  pp_Out[16] = static_cast<s16>(vpeak);
  // Any burst type other than the normal burst takes the access burst's time for the fall.
  const u16 trd = p.v_BurstType == PA_BURST_NORMAL ? g.v_pa_TxTRD_NB_Default.get() : g.v_pa_TxTRD_AB_Default.get();
  pp_Out[17] = static_cast<s16>(trd + tx.a_pa_TRD_DeltaT[i] - PA_TIME_OFFSET);
  pp_Out[32] = static_cast<s16>(end & 1023);
  pp_Out[33] = static_cast<s16>(rest & 1023);
}

// Middle ramp between two peaks (16 words); false for a band that is not one
// of the layer's.
bool pa_BuildMid(u16 vp_V1, u16 vp_V2, u8 vp_L1, u8 vp_L2, u8 vp_Band, s16* pp_Out) {
  // Needed before pa_Shapes, which would quietly hand out the GSM 850 shapes for an unknown band.
  // On false the output is left untouched.
  if (!pa_ValidBand(vp_Band)) return false;
  const Shapes sh = pa_Shapes(vp_Band);
  // The second slot with the same or less power (a higher or equal level) goes down.
  const hee_be16* table = vp_L1 <= vp_L2 ? sh.mid_down : sh.mid_up;
  const s16 span = static_cast<s16>(vp_V2 - vp_V1);
  for (s32 n = 0; n < 16; ++n) {
    const s32 f = table != nullptr ? table[n].get() : 0;
    // Interpolates from the first peak to the second: 400 to 600 with factor 512 gives 500, and
    // factor 1024 gives 600. Without a shape the factor is 0 and all 16 words stay at the first
    // peak.
    pp_Out[n] = static_cast<s16>((vp_V1 + ((static_cast<s32>(span) * f) >> 10)) & 1023);
  }
  return true;
}

// Sub-band (0 to 4) of a carrier from the band's transmit channel bounds.
template <class Bound>
u8 pa_SubBand(const Bound (&pp_Bound)[4], u16 vp_Channel) {
  // The first bound not below the channel decides, so the bounds must ascend. With bounds 10, 20,
  // 30 and 40, channel 20 is in sub-band 1, 21 in sub-band 2 and 41 in sub-band 4.
  for (u8 j = 0; j < 4; ++j) {
    u16 b;
    // Some bands store one-byte bounds, others big-endian words read through get(). The choice is
    // made at compile time because a plain byte has no get().
    if constexpr (sizeof(Bound) == 1)
      b = pp_Bound[j];
    else
      b = pp_Bound[j].get();
    if (b >= vp_Channel) return j;
  }
  return 4;
}

// Carrier correction of the peak for a level on the carrier's sub-band.
template <class Tx>
s8 pa_FreqCorrection(const Tx& tx, u8 j, u8 vp_Level) {
  // The order of the tests matters: with thresholds 15 and 10, level 15 takes HighPCL, levels 11
  // to 14 take MidPCL, and 10 and below take LowPCL.
  if (vp_Level >= tx.v_pa_Thresh_PCL1) return tx.a_rf_FreqPeakPowerAdjust_HighPCL[j];
  if (vp_Level > tx.v_pa_Thresh_PCL2) return tx.a_rf_FreqPeakPowerAdjust_MidPCL[j];
  return tx.a_rf_FreqPeakPowerAdjust_LowPCL[j];
}

// Carrier correction for a level on the band; false for a band that is not one of the layer's.
bool pa_Correction(u8 vp_Band, u16 vp_Freq, u8 vp_Level, s8& vp_Corr) {
  // vp_Corr is written on success alone; on false it keeps the value the caller gave it.
  const t_pa_Tx& tx = s_hee_EepromBaseBand.s_pa_Tx;
  switch (vp_Band) {
    case 1:
    case 2: {
      // Joins the two parts of the GSM range in frequency order: 975 to 1023 become 0 to 48, and 0
      // to 124 become 49 to 173. The bounds are therefore in this shifted numbering, not in
      // channel numbers.
      const u16 c = vp_Freq <= 124 ? static_cast<u16>(vp_Freq + 49) : static_cast<u16>(vp_Freq - 975);
      vp_Corr = pa_FreqCorrection(tx.s_Tx_GSM, pa_SubBand(tx.s_Tx_GSM.a_rf_ChanBound, c), vp_Level);
      return true;
    }
    case 4:
      vp_Corr = pa_FreqCorrection(tx.s_Tx_DCS, pa_SubBand(tx.s_Tx_DCS.a_rf_ChanBound, vp_Freq), vp_Level);
      return true;
    case 8:
      // The top bit of the channel word is dropped before the comparison: 0x8200 is looked up as
      // 512.
      vp_Corr = pa_FreqCorrection(tx.s_Tx_PCS, pa_SubBand(tx.s_Tx_PCS.a_rf_ChanBound, vp_Freq & 0x7FFF), vp_Level);
      return true;
    case 16:
      vp_Corr = pa_FreqCorrection(tx.s_Tx_GSM850, pa_SubBand(tx.s_Tx_GSM850.a_rf_ChanBound, vp_Freq), vp_Level);
      return true;
    default:
      return false;
  }
}

// The middle-ramp time word for the second slot's level.
s16 pa_MidTime(u8 vp_Band, u8 vp_Level) {
  const t_pa_Tx& tx = s_hee_EepromBaseBand.s_pa_Tx;
  // vp_Level is a by-value parameter, so an adjusted level stays local; the time offset is taken
  // at the adjusted index.
  const u8 i = pa_LevelIndex(vp_Band, vp_Level, PA_ERR_MID_LEVEL);
  s8 d = 0;
  switch (vp_Band) {
    case 1:
    case 2:
      d = tx.s_Tx_GSM.a_pa_TRM_DeltaT[i];
      break;
    case 4:
      d = tx.s_Tx_DCS.a_pa_TRM_DeltaT[i];
      break;
    case 8:
      d = tx.s_Tx_PCS.a_pa_TRM_DeltaT[i];
      break;
    default:
      d = tx.s_Tx_GSM850.a_pa_TRM_DeltaT[i];
      break;
  }
  // Rebased like the ramp-down time: the default plus the level's offset, less 624.
  return static_cast<s16>(s_hee_EepromBaseBand.s_Generic.v_pa_TxTRM_Default.get() + d - PA_TIME_OFFSET);
}
}  // namespace

// The shapes are pointers into the calibration image, so a changed factor shows in the next ramp
// built. The temperature bounds are copies and follow a change only when this function runs again.
void PA0_2InitHammingValue() {
  const t_pa_Hamming_Parameters& h = s_hee_EepromBaseBand.s_pa_Hamming_Parameters;
  QuarterCosine_Up_HighLevel_GSM = h.s_Hamming_GSM.Hamming_Up_HighLevel_GSM;
  QuarterCosine_Up_LowLevel_GSM = h.s_Hamming_GSM.Hamming_Up_LowLevel_GSM;
  Hamming_Down_HighLevel_GSM = h.s_Hamming_GSM.Hamming_Down_HighLevel_GSM;
  Hamming_Down_LowLevel_GSM = h.s_Hamming_GSM.Hamming_Down_LowLevel_GSM;
  MiddleHamming_Up_GSM = h.s_Hamming_GSM.MiddleHamming_Up_GSM;
  MiddleHamming_Down_GSM = h.s_Hamming_GSM.MiddleHamming_Down_GSM;
  QuarterCosine_Up_HighLevel_DCS = h.s_Hamming_DCS.Hamming_Up_HighLevel_DCS;
  QuarterCosine_Up_LowLevel_DCS = h.s_Hamming_DCS.Hamming_Up_LowLevel_DCS;
  Hamming_Down_HighLevel_DCS = h.s_Hamming_DCS.Hamming_Down_HighLevel_DCS;
  Hamming_Down_LowLevel_DCS = h.s_Hamming_DCS.Hamming_Down_LowLevel_DCS;
  MiddleHamming_Up_DCS = h.s_Hamming_DCS.MiddleHamming_Up_DCS;
  MiddleHamming_Down_DCS = h.s_Hamming_DCS.MiddleHamming_Down_DCS;
  QuarterCosine_Up_HighLevel_PCS = h.s_Hamming_PCS.Hamming_Up_HighLevel_PCS;
  QuarterCosine_Up_LowLevel_PCS = h.s_Hamming_PCS.Hamming_Up_LowLevel_PCS;
  Hamming_Down_HighLevel_PCS = h.s_Hamming_PCS.Hamming_Down_HighLevel_PCS;
  Hamming_Down_LowLevel_PCS = h.s_Hamming_PCS.Hamming_Down_LowLevel_PCS;
  MiddleHamming_Up_PCS = h.s_Hamming_PCS.MiddleHamming_Up_PCS;
  MiddleHamming_Down_PCS = h.s_Hamming_PCS.MiddleHamming_Down_PCS;
  QuarterCosine_Up_HighLevel_GSM850 = h.s_Hamming_GSM850.Hamming_Up_HighLevel_GSM850;
  QuarterCosine_Up_LowLevel_GSM850 = h.s_Hamming_GSM850.Hamming_Up_LowLevel_GSM850;
  Hamming_Down_HighLevel_GSM850 = h.s_Hamming_GSM850.Hamming_Down_HighLevel_GSM850;
  Hamming_Down_LowLevel_GSM850 = h.s_Hamming_GSM850.Hamming_Down_LowLevel_GSM850;
  MiddleHamming_Up_GSM850 = h.s_Hamming_GSM850.MiddleHamming_Up_GSM850;
  MiddleHamming_Down_GSM850 = h.s_Hamming_GSM850.MiddleHamming_Down_GSM850;
  // get() turns the big-endian calibration value into a native s32.
  a_pa_TempBound[0] = s_hee_EepromBaseBand.s_Generic.a_pa_TempBound[0].get();
  a_pa_TempBound[1] = s_hee_EepromBaseBand.s_Generic.a_pa_TempBound[1].get();
}

void PA0_0BuildRampUpAndDown(t_pa_RampParam* pp_RampParam, s16* pp_AdrRamp) {
  // A null argument builds nothing and leaves v_CurrentVpeak as it was.
  if (pp_RampParam == nullptr || pp_AdrRamp == nullptr) return;
  const t_pa_Tx& tx = s_hee_EepromBaseBand.s_pa_Tx;
  u16 vpeak = 0;
  switch (pp_RampParam->v_FreqBand) {
    case 1:
    case 2:
      pa_BuildRamp(tx.s_Tx_GSM, *pp_RampParam, pp_AdrRamp, vpeak);
      break;
    case 4:
      pa_BuildRamp(tx.s_Tx_DCS, *pp_RampParam, pp_AdrRamp, vpeak);
      break;
    case 8:
      pa_BuildRamp(tx.s_Tx_PCS, *pp_RampParam, pp_AdrRamp, vpeak);
      break;
    default:  // any other band value takes the GSM 850 record
      pa_BuildRamp(tx.s_Tx_GSM850, *pp_RampParam, pp_AdrRamp, vpeak);
      break;
  }
  // The one field of the parameters that is written. It holds the peak before any carrier
  // correction.
  pp_RampParam->v_CurrentVpeak = vpeak;
}

void PA0_1BuildRampMid(t_pa_RampMidParam* pp_RampMidParam, s16* pp_RampTable) {
  if (pp_RampMidParam == nullptr || pp_RampTable == nullptr) return;
  const t_pa_RampMidParam& p = *pp_RampMidParam;
  // For an unknown band the table is left as it was and the code tells the direction: a first
  // level above the second means rising power.
  if (!pa_BuildMid(p.v_VpeakTx1, p.v_VpeakTx2, p.v_PowerTx1, p.v_PowerTx2, p.v_FreqBand, pp_RampTable))
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, p.v_PowerTx1 > p.v_PowerTx2 ? PA_ERR_MID_UP : PA_ERR_MID_DOWN);
}

// Builds into the table not built last, copying unchanged ramps from the other one and rebuilding
// the rest, then joins two slots with a middle ramp. It does not hand the table to the DSP;
// PA0_5SelectPacketTable does that.
void PA0_3CtrlPowerLevelGPRS(t_pa_CtrlRampParam* pp_CtrlRampParam) {
  if (pp_CtrlRampParam == nullptr) return;
  t_pa_CtrlRampParam& c = *pp_CtrlRampParam;
  // One or two slots: any other count builds nothing and leaves the tables
  // (and which of them was built last) as they are.
  if ((c.v_TS_nb != 1 && c.v_TS_nb != 2) || c.p_PwrInd == nullptr) return;
  v_dsp_GprsTxRamping = 1;
  s16* target;
  const s16* source;
  // v_dsp_Power1 names the table built last. The build goes to the other one, so the previous
  // ramps stay intact as the copy source, and the flag is flipped to name the new target.
  if (v_dsp_Power1 != 0) {
    target = a_pa_PowerRamp_Control2;
    source = a_pa_PowerRamp_Control;
    v_dsp_Power1 = 0;
  } else {
    target = a_pa_PowerRamp_Control;
    source = a_pa_PowerRamp_Control2;
    v_dsp_Power1 = 1;
  }
  const u8* pairs = c.p_PwrInd;
  for (u8 pos = 0; pos < c.v_TS_nb; ++pos) {
    // Each pair is level then timeslot: {7, 2, 9, 3} means slot 2 at level 7 in position 0 and
    // slot 3 at level 9 in position 1.
    const u8 s = pairs[2 * pos + 1] & 7;
    s16* to = target + (pos == 0 ? 0 : PA_SECOND_RAMP);
    // The other table holds positions 0 and 1 only: a slot whose previous
    // position lies outside them is rebuilt.
    const s32 from = s - c.v_SlotMin;
    // Reuse requires the slot's level, the band and the slot's compensation to be the same as for
    // the previous build.
    const bool same = a_pa_OldRamp[s] == a_pa_Ramp[s] && c.s_New.v_FreqBand == c.s_Old.v_FreqBand &&
                      a_dsp_NewCompensatePwr[s] == a_dsp_OldCompensatePwr[s];
    // The previous position may differ from the new one: if the last build began at slot 2, slot 3
    // has from = 1 and its ramp is read from word 51, even when it now goes to word 0.
    if (same && (from == 0 || from == 1)) {
      // Copies one whole ramp of 34 words, with the peak as it stands in the source table.
      std::memcpy(to, source + (from == 0 ? 0 : PA_SECOND_RAMP), PA_RAMP_AB_WORDS * sizeof(s16));
    } else {
      // The level comes from a_pa_Ramp, not from the pair, so the two must agree for the slot.
      s_pa_RampParam.v_CurrentPower = a_pa_Ramp[s];
      s_pa_RampParam.v_FreqBand = c.s_New.v_FreqBand;
      s_pa_RampParam.v_TempBand = c.s_New.v_TempBand;
      s_pa_RampParam.v_BurstType = PA_BURST_NORMAL;
      s_pa_RampParam.v_GprsMode = 1;
      s_pa_RampParam.v_TS_nb = s;
      PA0_0BuildRampUpAndDown(&s_pa_RampParam, to);
      // A fresh peak carries no carrier correction, so the bit of this position is cleared: bit 0
      // for the first ramp, bit 1 for the second.
      v_pa_FreqCompDone = static_cast<u8>(v_pa_FreqCompDone & ~(1u << pos));
    }
  }
  if (c.v_TS_nb == 2) {
    const u8 band = c.s_New.v_FreqBand;
    const u8 l1 = pairs[0], l2 = pairs[2];
    if (!pa_ValidBand(band)) {
      // With an unknown band the two ramps, built from the GSM 850 record, stay in the table,
      // while the middle-ramp words are not written.
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, l1 > l2 ? PA_ERR_GPRS_UP : PA_ERR_GPRS_DOWN);
    } else {
      // The time of the step between the slots follows the level of the second one.
      target[PA_TRM_WORD] = pa_MidTime(band, l2);
      // Reads both peaks back from the table, so it must come after the loop has filled the two
      // positions.
      pa_BuildMid(static_cast<u16>(target[PA_PEAK_WORD]), static_cast<u16>(target[PA_SECOND_PEAK_WORD]), l1, l2, band,
                  target + PA_MID_WORD);
    }
  }
  // Remembered so that the next build can work out where each slot's ramp lies in this table. It
  // takes the first pair's slot, so the pairs must be in ascending slot order.
  c.v_SlotMin = pairs[1] & 7;
}

void PA0_4CtrlFreqTuneVpeak(u8 vp_mode, u16 vp_Freq, u8 vp_FreqBand) {
  s8 corr = 0;
  switch (vp_mode) {
    case PA_MODE_ACCESS:
    case PA_MODE_NORMAL: {
      // Single bursts use the level in v_pa_TxPower, which must already be that of the burst in
      // the table. With an unknown band the peak and v_pa_FreqCompDone stay as they were.
      if (!pa_Correction(vp_FreqBand, vp_Freq, v_pa_TxPower, corr)) {
        din3_0GeneralDefense(DIN_BLOCKING_ERROR, PA_ERR_TUNE_BAND);
        return;
      }
      // A stored peak of 600 with correction -4 writes 596, and a second call with the same
      // carrier writes 596 again.
      if (vp_mode == PA_MODE_ACCESS)
        a_pa_PowerRamp_Control_AB[PA_PEAK_WORD] = static_cast<s16>(v_pa_CurrPkPwrBeforeFreqCorrGSM_AB + corr);
      else
        a_pa_PowerRamp_Control[PA_PEAK_WORD] = static_cast<s16>(v_pa_CurrPkPwrBeforeFreqCorrGSM_NB + corr);
      break;
    }
    case PA_MODE_PACKET: {
      // Selected by v_dsp_CurrentPowerArray, not v_dsp_Power1: after a new build
      // PA0_5SelectPacketTable must run first, or the correction goes to the previous table.
      s16* t = v_dsp_CurrentPowerArray != 0 ? a_pa_PowerRamp_Control : a_pa_PowerRamp_Control2;
      u8 n = 0;
      while (n < 8 && (v_dsp_TxAlloc & (1u << n)) == 0) ++n;
      // With no uplink slot allocated there is no level to look up: the first peak returns to its
      // uncorrected value, and the correction still counts as done.
      if (n == 8) {
        t[PA_PEAK_WORD] = v_pa_CurrPkPwrBeforeFreqCorrGPRS_NB1;
        break;
      }
      // The array is indexed by timeslot, so it has to hold the levels of the transmission
      // described by v_dsp_TxAlloc.
      const u8 l1 = a_pa_Ramp_saved[n];
      if (!pa_Correction(vp_FreqBand, vp_Freq, l1, corr)) {
        din3_0GeneralDefense(DIN_BLOCKING_ERROR, PA_ERR_TUNE_BAND);
        return;
      }
      t[PA_PEAK_WORD] = static_cast<s16>(v_pa_CurrPkPwrBeforeFreqCorrGPRS_NB1 + corr);
      // A second slot only when adjacent to the first; one further away keeps
      // its peak and the middle ramp as built.
      if (n + 1 <= 7 && (v_dsp_TxAlloc & (1u << (n + 1))) != 0) {
        const u8 l2 = a_pa_Ramp_saved[n + 1];
        s8 corr2 = 0;
        // The result needs no test: the same band was accepted for the first slot just above.
        pa_Correction(vp_FreqBand, vp_Freq, l2, corr2);
        t[PA_SECOND_PEAK_WORD] = static_cast<s16>(v_pa_CurrPkPwrBeforeFreqCorrGPRS_NB2 + corr2);
        t_pa_RampMidParam m = {static_cast<u16>(t[PA_PEAK_WORD]), static_cast<u16>(t[PA_SECOND_PEAK_WORD]), l1, l2,
                               vp_FreqBand};
        // The middle ramp runs from one peak to the other, so it is rebuilt once both are
        // corrected; otherwise its ends would no longer meet them.
        PA0_1BuildRampMid(&m, t + PA_MID_WORD);
      }
      break;
    }
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, PA_ERR_TUNE_MODE);
      return;
  }
  // Both bits are set in each mode, even when a single peak was corrected; the error paths return
  // before this point.
  v_pa_FreqCompDone = 3;
}

// Call it after PA0_3CtrlPowerLevelGPRS, which flips v_dsp_Power1; until then the selection still
// names the earlier table.
void PA0_5SelectPacketTable() { v_dsp_CurrentPowerArray = v_dsp_Power1 != 0 ? 1 : 0; }

// Follows the build, not the selection: between a build and PA0_5SelectPacketTable it returns a
// different table from the one v_dsp_CurrentPowerArray names.
s16* PA0_6LastPacketTable() { return v_dsp_Power1 != 0 ? a_pa_PowerRamp_Control : a_pa_PowerRamp_Control2; }
