// RF driver: receive gain and reference level, RF signal state.
#include "basictypes.h"

#include "din3def.h"
#include "dspif.h"
#include "hfd2bb.h"
#include "pa.h"
#include "rf.h"
#include "rf_int.h"
#include "rtkgener.h"

s8 v_rf_Pant2_GSM = 0, v_rf_Pant2_DCS = 0, v_rf_Pant2_PCS = 0, v_rf_Pant2_GSM850 = 0;

namespace {
constexpr u32 RF_ERR_BAND_LEVEL = 0x35010001, RF_ERR_BAND_GAIN = 0x35010002, RF_ERR_BAND_FINE = 0x35010003,
              RF_ERR_SIGSTATE_OP = 0x35010101, RF_ERR_SIGSTATE_RX = 0x35010102;

// Lowest and highest antenna level of a band's gain table; false for a band
// that is not one of the layer's.
bool rf_Range(u8 vp_Band, s8& vp_Pant1, s8& vp_Pant2) {
  const t_hee_EepromBaseBand& c = s_hee_EepromBaseBand;
  switch (vp_Band) {
    case RF_BAND_GSM:
    case RF_BAND_EGSM:
      vp_Pant1 = c.s_Rx_GSM.v_rf_Pant1;
      vp_Pant2 = v_rf_Pant2_GSM;
      return true;
    case RF_BAND_DCS:
      vp_Pant1 = c.s_Rx_DCS.v_rf_Pant1;
      vp_Pant2 = v_rf_Pant2_DCS;
      return true;
    case RF_BAND_PCS:
      vp_Pant1 = c.s_Rx_PCS.v_rf_Pant1;
      vp_Pant2 = v_rf_Pant2_PCS;
      return true;
    case RF_BAND_GSM850:
      vp_Pant1 = c.s_Rx_GSM850.v_rf_Pant1;
      vp_Pant2 = v_rf_Pant2_GSM850;
      return true;
    default:
      return false;
  }
}

// Index of the first of four bounds at or above the channel number, 4 when none is.
template <class Bound>
u8 rf_SubBand(const Bound (&pp_Bound)[4], u16 vp_Channel) {
  for (u8 j = 0; j < 4; ++j) {
    u16 b;
    if constexpr (sizeof(Bound) == 1)
      b = pp_Bound[j];
    else
      b = pp_Bound[j].get();
    if (b >= vp_Channel) return j;
  }
  return 4;
}
}  // namespace

void RF1_0CtrlRxGain(s8 vp_AntennaLevel, u16 vp_RadioChannel, st_rf_RxParam* pp_RxParam) {
  const t_hee_EepromBaseBand& c = s_hee_EepromBaseBand;
  const u8 steps = c.s_Rx_Generic.v_rf_AgcStepNumber;
  v_rf_Pant2_GSM = static_cast<s8>(c.s_Rx_GSM.v_rf_Pant1 + steps);
  v_rf_Pant2_DCS = static_cast<s8>(c.s_Rx_DCS.v_rf_Pant1 + steps);
  v_rf_Pant2_PCS = static_cast<s8>(c.s_Rx_PCS.v_rf_Pant1 + steps);
  v_rf_Pant2_GSM850 = static_cast<s8>(c.s_Rx_GSM850.v_rf_Pant1 + steps);
  if (pp_RxParam == nullptr) return;

  const u8 band = rf_BandOfArfcn(vp_RadioChannel);
  const u16 ch = vp_RadioChannel & 0x7FFF;

  // Antenna level within the band's table.
  s8 pant1 = 0, pant2 = 0;
  if (!rf_Range(band, pant1, pant2)) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, RF_ERR_BAND_LEVEL);
    return;
  }
  s8 level = vp_AntennaLevel;
  if (pant1 >= level)
    level = pant1;
  else if (level >= pant2)
    level = pant2;

  // Gain word. The index stays inside the 87 words whatever the calibration
  // holds (a step count above 86, or bounds that wrapped in 8 bits).
  s32 index = pant2 - level;
  if (index < 0) index = 0;
  if (index > 86) index = 86;
  u16 gain = c.s_Rx_Generic.v_rf_RxAgc[index].get();
  if (!rf_ValidBand(band)) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, RF_ERR_BAND_GAIN);
    return;
  }
  if ((band == RF_BAND_DCS || band == RF_BAND_PCS) && (gain & 0x200) == 0)
    gain = static_cast<u16>(gain - c.s_Rx_Generic.v_rf_AgcOffsetLbHb);

  // Temperature range: a temperature equal to a bound does not pass it.
  const u8 t = v_rf_RadioTemperature > a_pa_TempBound[0] ? 0 : v_rf_RadioTemperature > a_pa_TempBound[1] ? 1 : 2;

  // Sub-band and fine gain. GSM 900 counts its channels from ARFCN 975 (0 to
  // 48), then ARFCN 0 to 124 (49 to 173).
  const s8* fine = nullptr;
  u8 j = 4;
  switch (band) {
    case RF_BAND_GSM:
    case RF_BAND_EGSM:
      j = rf_SubBand(c.s_Rx_GSM.a_rf_ChanBound, static_cast<u16>(ch <= 124 ? ch + 49 : ch - 975));
      fine = c.s_Rx_GSM.a_rf_FineGain;
      break;
    case RF_BAND_DCS:
      j = rf_SubBand(c.s_Rx_DCS.a_rf_ChanBound, ch);
      fine = c.s_Rx_DCS.a_rf_FineGain;
      break;
    case RF_BAND_PCS:
      j = rf_SubBand(c.s_Rx_PCS.a_rf_ChanBound, ch);
      fine = c.s_Rx_PCS.a_rf_FineGain;
      break;
    case RF_BAND_GSM850:
      j = rf_SubBand(c.s_Rx_GSM850.a_rf_ChanBound, ch);
      fine = c.s_Rx_GSM850.a_rf_FineGain;
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, RF_ERR_BAND_FINE);
      return;
  }
  pp_RxParam->Agc = gain & 1023;
  pp_RxParam->Pref = static_cast<s16>(8 * (((c.s_Rx_Generic.v_rf_RxMargin + 12) >> 1) + level) + fine[5 * t + j]);
}

void RF1_1CtrlRfsigState(u8 vp_RadioOperation, u8 vp_FreqBand) {
  const bool high = vp_FreqBand == RF_BAND_DCS || vp_FreqBand == RF_BAND_PCS;
  u16 v = 0;
  switch (vp_RadioOperation) {
    case RF_OP_OFF:
      v = 0x0000;
      break;
    case RF_OP_RX:
      if (!rf_ValidBand(vp_FreqBand)) {
        din3_0GeneralDefense(DIN_BLOCKING_ERROR, RF_ERR_SIGSTATE_RX);
        return;
      }
      v = high ? 0x0C82 : 0x0C80;
      break;
    case RF_OP_TX:
      if (!rf_ValidBand(vp_FreqBand)) {
        din3_0GeneralDefense(DIN_BLOCKING_ERROR, RF_ERR_SIGSTATE_OP);
        return;
      }
      v = high ? 0x1482 : 0x1480;
      break;
    case RF_OP_PROGRAMMING:
      v = 0x0400;
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, RF_ERR_SIGSTATE_OP);
      return;
  }
  // The fixed words are those the DSP firmware expects for this record.
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  const u16 r[8] = {0x0108, v_dsp_JobId, 0x00BC, 0xB542, 0x0000, 0x0002, v, v};
  DSP0_0AppendCommand(r, 8);
  mc_rtk_restore_int(s);
}
