// GSM result decoding: turns a DSP result matched by the dispatcher into
// decoded blocks for L1A (paging and access-grant, SDCCH, SACCH), the filter
// that keeps empty paging blocks from L1A, the serving-carrier bookkeeping of
// frequency offset, time offset and level for the control loops, and the
// end-of-period averages of the measurement report. Runs in the DSP-result
// interrupt on the result record of the queue being handled.
#include <cstring>
#include "basictypes.h"

#include "din3def.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s_priv.h"
#include "l1t.h"
#include "tra.h"

namespace {

constexpr s16 L1S_FOI_RE_MIN = 130;   // bursts with a weaker real part stay out of the frequency sums
constexpr u16 L1S_TOI_SNR_MIN = 2;    // time offsets count above this signal-to-noise ratio
constexpr u16 L1S_RXQUAL_MAX = 655;   // the DSP's largest bit-error sum per block
constexpr u16 L1S_ERR_BAD_DCCH = 12;  // MP_error_ind: a dedicated block not decoded
constexpr s16 L1S_NO_MEASUREMENT = 510;

t_DspResult& l1s_Result() { return a_Dsp_JobResult[s_l1s_Gl.QueueType]; }

// Serving-burst accounting shared by the burst-information and block-decode results.
void l1s_ServingBurst(s16 vp_FoiRe, s16 vp_FoiIm, u16 vp_Snr, s16 vp_Toi, s16 vp_Foi) {
  ++s_l1s_Afc.FoiNb;
  if (vp_FoiRe >= L1S_FOI_RE_MIN) {
    s_l1s_Afc.SumFoiRe += vp_FoiRe;
    s_l1s_Afc.SumFoiIm += vp_FoiIm;
  }
  if (vp_Snr > L1S_TOI_SNR_MIN) {
    ++s_l1s_Gl.toi_count;
    s_l1s_Gl.toi_sum = static_cast<s16>(s_l1s_Gl.toi_sum + vp_Toi);
  }
  s_l1s_Dbg.Toi = vp_Toi;
  s_l1s_Dbg.Serv_Foi = vp_Foi;
  s_l1s_Dbg.Serv_Foi_Im = vp_FoiIm;
  s_l1s_Dbg.Serv_Foi_Re = vp_FoiRe;
  s_l1s_Dbg.Snr = vp_Snr;
}

u16 l1s_LimitQual(u16 q) { return q > L1S_RXQUAL_MAX ? L1S_RXQUAL_MAX : q; }

}  // namespace

s16 v_l1s_tmp_rxlev_undefined = 0;
u8 v_l1s_tmp_nb_rxlev_undefined = 0;

void l1s10_ServingDecode(const t_dsp_Rx_NB_Decode& r) { l1s_ServingBurst(r.Foi_Re, r.Foi_Im, r.Snr, r.Toi, r.Foi); }

s16 l1s10_Avg(s16* pp_Sum, u16 n) {
  s32 S = *pp_Sum;
  const s32 two_n = 2 * static_cast<s32>(n);
  const s32 rem = S % two_n;  // the sign of S
  if (rem <= -static_cast<s32>(n)) {
    // Rounds a negative half or more downward; the lowered sum is kept.
    S -= two_n + rem;
    *pp_Sum = static_cast<s16>(S);
  }
  return static_cast<s16>(S / static_cast<s32>(n));
}

void l1s10_2RxNbDecodeCcch() {
  const u8 m = s_l1s_Gl.mode;
  if (m < L1S_MODE_IDLE || m > L1S_MODE_ACCESS) l1s_Defense(DIN_BLOCKING_ERROR, 0x130A0200);
  t_dsp_Rx_NB_Decode& r = l1s_Result().rxnbdecode;
  dsp5_5ReadRx_NB_Decode(&r);
  l1s10_ServingDecode(r);
  l1s10_BcchCarrierSample(r.PowerMeasure, r.Foi);
}

void l1s10_BcchCarrierBurst(const t_dsp_Rx_NB_Info& r) {
  l1s_ServingBurst(r.Foi_Re, r.Foi_Im, r.Snr, r.Toi, r.Foi);
  l1s10_BcchCarrierSample(r.PowerMeasure, r.Foi);
}

void l1s10_BcchCarrierSample(s16 vp_Power, s16 vp_Foi) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  idle.NbBcchPower = static_cast<u8>(idle.NbBcchPower + 1);
  if (idle.IndexBcchPower > 4) idle.IndexBcchPower = 0;
  if (idle.NbBcchPower <= 5)
    idle.BcchPower[idle.IndexBcchPower] = vp_Power;
  else
    idle.BcchPower[idle.IndexBcchPower] = static_cast<s16>(idle.BcchPower[idle.IndexBcchPower] + vp_Power);
  if (++idle.IndexBcchPower > 4) idle.IndexBcchPower = 0;
  s_l1s_Gl.c0_agc = l1s55_0AdjustAgc(vp_Power, s_l1s_Gl.c0_agc, 8);
  l1s10_WakeUpFoi(vp_Foi);
}

void l1s10_WakeUpFoi(s16 vp_Foi) {
  switch (s_l1s_Dbg.FramesAfterWakeUp) {
    case 0:
      s_l1s_Dbg.Foi_B0 = vp_Foi;
      s_l1s_Dbg.FramesAfterWakeUp = 1;
      break;
    case 1:
      s_l1s_Dbg.Foi_B1 = vp_Foi;
      s_l1s_Dbg.FramesAfterWakeUp = 2;
      break;
    case 2:
      s_l1s_Dbg.Foi_B2 = vp_Foi;
      s_l1s_Dbg.FramesAfterWakeUp = 3;
      break;
    default:
      break;
  }
}

bool l1s10_5DetectEmptyPaging() {
  const u8* d = l1s_Result().rxnbdecode.Data;
  // Not a radio-resource message with skip indicator 0.
  if (d[1] != 0x06) return true;
  // Other RR messages are empty only with an L2 pseudo length of 0.
  if (d[2] != 0x21) return d[0] == 0x01;
  // PAGING REQUEST TYPE 1: mobile identity 1 absent or of type "no identity".
  if (d[4] == 0) return true;
  if (d[4] == 1 && (d[5] & 0x07) == 0) return true;
  return false;
}

u8 l1s10_6FilterPaging() {
  if (l1s10_5DetectEmptyPaging()) return 1;
  l1s9_9SendMpRxPagchInd();
  return 0;
}

void l1s10_7RxNbInfo() {
  const t_dsp_Rx_NB_Info& r = l1s_Result().rxnbinfo;
  l1s_ServingBurst(r.Foi_Re, r.Foi_Im, r.Snr, r.Toi, r.Foi);
}

void l1s10_8RxNbDecodeSacch() {
  t_dsp_Rx_NB_Decode& r = l1s_Result().rxnbdecode;
  t_ded_local& d = s_l1s_Lo.ded;
  l1s10_ServingDecode(r);
  const u16 q = l1s_LimitQual(r.RxQual);
  d.rxqual_sub = static_cast<u16>(d.rxqual_sub + q);
  d.rxqual_sub_no_dtx_dl = static_cast<u16>(d.rxqual_sub_no_dtx_dl + q);
  ++d.nr_rxqual_sub;
  ++d.nr_rxqual_sub_no_dtx_dl;
  s_l1s_Gl.bfi = r.Bfi;
  d.SACCH_received = 1;
  if (r.Bfi == 0 && d.report_period_over_2 == 1) {
    std::memcpy(d.in_SACCH, r.Data, sizeof d.in_SACCH);
    d.bfi_SACCH = 0;
    // SACCH layer-1 header (GSM 04.04): ordered MS power level, ordered timing advance.
    d.txpwr_ordered = static_cast<u8>(r.Data[0] & 0x1F);
    l1s6_26CheckGmskTxPowerRange(&d.txpwr_ordered, s_l1s_Gl.FreqBand);
    d.ta_ordered = static_cast<u8>(r.Data[1] & 0x7F);
    // SAPI 3 in the LAPDm address field.
    if (((r.Data[2] >> 2) & 0x07) == 3) d.SACCH_toggle = 1;
    tra1_2TraceApplOutput(0x55, 0, 8, nullptr, 1, &d.txpwr_ordered);
    tra1_2TraceApplOutput(0x55, 0, 10, nullptr, 1, &d.ta_ordered);
  } else {
    d.bfi_SACCH = 1;
  }
  l1s6_6RlcHandling();
  if (r.Bfi == 0)
    ++s_l1s_Dbg.Sacch_OK;
  else
    ++s_l1s_Dbg.Sacch_KO;
}

void l1s10_9RxNbDecodeSdcch() {
  t_dsp_Rx_NB_Decode& r = l1s_Result().rxnbdecode;
  t_ded_local& d = s_l1s_Lo.ded;
  l1s10_ServingDecode(r);
  d.rxqual_serv = static_cast<u16>(d.rxqual_serv + l1s_LimitQual(r.RxQual));
  ++d.nr_rxqual;
  if (r.Bfi != 0) {
    l1s9_15SendErrorInd(L1S_ERR_BAD_DCCH);
    ++s_l1s_Dbg.Sdcch_KO;
  } else {
    l1s9_10SendMpRxDcchInd(r.Data);
    ++s_l1s_Dbg.Sdcch_OK;
  }
}

void l1s10_10ServCellMeas() {
  t_ded_local& d = s_l1s_Lo.ded;
  const s16 c0 = s_l1s_Gl.c0_agc;
  const t_chan_desc& ch = s_l1s_Gl.chan_desc;
  if (s_l1s_Gl.mode < L1S_MODE_TCH_FR) {
    d.rxlev_full_average = d.nr_rxlev != 0 ? l1s10_Avg(&d.rxlev_serv, d.nr_rxlev) : c0;
    d.rxlev_sub_average = d.rxlev_full_average;
    d.rxqual_full_average = d.rxqual_sub_average = l1s5_2BerToRxQual(d.rxqual_serv, d.nr_rxqual);
  } else {
    const bool amr = ch.mode == 3;
    if (amr) {
      if (d.nr_rxlev_sub >= 12)
        d.rxlev_sub_average = static_cast<s16>(d.rxlev_sub / d.nr_rxlev_sub);
      else if (d.nr_rxlev_sub_no_dtx_dl != 0)
        d.rxlev_sub_average = static_cast<s16>(d.rxlev_sub_no_dtx_dl / d.nr_rxlev_sub_no_dtx_dl);
      else
        d.rxlev_sub_average = c0;
    } else {
      d.rxlev_sub_average = d.nr_rxlev_sub != 0 ? l1s10_Avg(&d.rxlev_sub, d.nr_rxlev_sub) : c0;
    }
    const u16 n = static_cast<u16>(d.nr_rxlev + d.nr_rxlev_sub);
    if (n != 0) {
      s16 sum = static_cast<s16>(d.rxlev_sub + d.rxlev_serv);
      const s16 before = sum;
      d.rxlev_full_average = l1s10_Avg(&sum, n);
      d.rxlev_sub = static_cast<s16>(d.rxlev_sub + (sum - before));  // the lowering goes into rxlev_sub
    } else {
      d.rxlev_full_average = c0;
    }
    if (amr && d.nr_rxqual_sub < 3 && d.nr_rxqual_sub_no_dtx_dl != 0)
      d.rxqual_sub_average = l1s5_2BerToRxQual(d.rxqual_sub_no_dtx_dl, d.nr_rxqual_sub_no_dtx_dl);
    else
      d.rxqual_sub_average = l1s5_2BerToRxQual(d.rxqual_sub, d.nr_rxqual_sub);
    d.rxqual_full_average = l1s5_2BerToRxQual(static_cast<u16>(d.rxqual_serv + d.rxqual_sub),
                                              static_cast<u8>(d.nr_rxqual + d.nr_rxqual_sub));
    if ((ch.channel_type & 2) && ch.mode == 0) {
      d.rxlev_sub_average = d.rxlev_full_average;
      d.rxqual_sub_average = d.rxqual_full_average;
    }
  }
  d.rxlev_serv = d.rxlev_sub = d.rxlev_sub_no_dtx_dl = 0;
  d.rxqual_serv = d.rxqual_sub = d.rxqual_sub_no_dtx_dl = 0;
  d.nr_rxlev = d.nr_rxlev_sub = d.nr_rxlev_sub_no_dtx_dl = 0;
  d.nr_rxqual = d.nr_rxqual_sub = d.nr_rxqual_sub_no_dtx_dl = 0;
}

void l1s10_11NeighCellMeas() {
  t_ded_local& d = s_l1s_Lo.ded;
  const t_seq_global& g = s_l1s_Gl;
  u32 j = 0;
  for (u32 i = 0; i < L1S_BA_SIZE && j < g.ba_length; ++i) {
    if (g.BaFreq[i] == 0xFFFF) continue;
    d.rxlev_n_average[j] = d.nr_meas[i] != 0 ? l1s10_Avg(&d.rxlev_n[i], d.nr_meas[i]) : L1S_NO_MEASUREMENT;
    d.freq_neighb[j] = g.BaFreq[i];
    d.rxlev_n[i] = 0;
    d.nr_meas[i] = 0;
    ++j;
  }
}
