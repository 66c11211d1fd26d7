// Layer-1 control loops and auxiliary computations: timing advance and power
// following, time-offset tracking, the frequency-control loop with its
// crystal-drift compensation, the radio link and downlink signalling counters
// (GSM 05.08), frequency hopping (GSM 05.02), the per-frequency gain store,
// the frame-number split and the RXQUAL mapping. All in the frame interrupt
// except the two counters, which run in the DSP-result interrupt.
#include "basictypes.h"

#include "din3def.h"
#include "dpw0sleep.h"
#include "hfd2bb.h"
#include "hfd2pro.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s_int.h"
#include "l1s_priv.h"
#include "l1t.h"
#include "rtkgener.h"
#include "tra.h"

// Runs the slow loops that keep the handset on the cell's timing, power and frequency, with the
// link counters and small calculations around them. The frequency loop has two inputs: the sums
// that burst results add to s_l1s_Afc, and a crystal estimate looked up by temperature. A
// temperature order leads to a result, the result to an estimate marked in EstimationDone, and the
// frequency handler works only when it finds that mark. It then prefers the measured offset, falls
// back on the predicted drift and sets the interval to the next temperature order. A reset must
// come first, as it starts both histories.
t_l1s_Afc s_l1s_Afc;
t_l1s_Xtal s_l1s_Xtal;
t_l1s_AfcTrace s_l1s_AfcTrace;
t_l1s_AfcDisplay s_l1s_AfcDisplay;
t_dsp_CtrlAdjustFoi s_l1s_Foi;
t_l1s_ToiTrace s_l1s_ToiTrace;
t_l1s_Ftm s_l1s_Ftm;
u8 v_l1s_Nb_MonitoringB0 = 0, v_l1s_Nb_MonitoringB1 = 0;

namespace {

constexpr u8 L1S_TRACE_CLASS = 0x55;
constexpr s32 L1S_FRAME_US = 4615;
// Marks StartFn as past the start phase; no frame number can reach this value.
constexpr u32 L1S_LOOP_RUNNING = 0xFFFFFFFF;
constexpr u16 L1S_ERR_LINK_TIMEOUT = 3;      // MP_error_ind: radio link counter at 0
constexpr u16 L1S_ERR_DOWNLINK_FAILURE = 2;  // MP_error_ind: downlink signalling counter at 0
constexpr u8 L1S_TA_NO_ORDER = 127;
constexpr u8 L1S_TA_MAX = 63;

}  // namespace

// RNTABLE of GSM 05.02 section 6.2.3 (also the packet channels' hopping).
const u8 a_l1s_RnTable[114] = {
    48,  98, 63,  1,   36, 95, 78, 102, 94,  73,  0,   64,  25,  81, 76,  59,  124, 23,  104, 100, 101, 47,  118,
    85,  18, 56,  96,  86, 54, 2,  80,  34,  127, 13,  6,   89,  57, 103, 12,  74,  55,  111, 75,  38,  109, 71,
    112, 29, 11,  88,  87, 19, 3,  68,  110, 26,  33,  31,  8,   45, 82,  58,  40,  107, 32,  5,   106, 92,  62,
    67,  77, 108, 122, 37, 60, 66, 121, 42,  51,  126, 117, 114, 4,  90,  43,  52,  53,  113, 120, 72,  16,  49,
    7,   79, 119, 61,  22, 84, 9,  97,  91,  15,  21,  24,  46,  39, 93,  105, 65,  70,  125, 99,  17,  123};

namespace {
constexpr u8 a_l1s_XtalFoiLimit[2] = {20, 6};
constexpr u16 a_l1s_SeqFoiTinit[2] = {51, 208};
constexpr u16 a_l1s_SeqFoiPeriodMin[2] = {1300, 412};
constexpr u16 a_l1s_GmskGsmTxPowerMin[5] = {2, 2, 3, 5, 7};
constexpr u16 a_l1s_GmskDcsTxPowerMin[5] = {0, 3, 29, 29, 29};
constexpr u16 a_l1s_GmskPcsTxPowerMin[5] = {0, 3, 30, 30, 30};

void l1s_Trace(u8 vp_Id, s16 vp_Size, const void* pp_Data) {
  tra1_2TraceApplOutput(L1S_TRACE_CLASS, 0, vp_Id, nullptr, vp_Size, pp_Data);
}

// Frequency-control DAC steps per 65,536 Hz of the band (calibration record); 0 for an unknown band.
s32 l1s_FoiStep(u8 vp_Band, bool* pp_Known) {
  const t_hee_RadioGeneric& g = s_hee_EepromBaseBand.s_Generic;
  *pp_Known = true;
  switch (vp_Band) {
    case 1:
    case 2:
      return g.v_bai_FoiStep_GSM.get();
    case 4:
      return g.v_bai_FoiStep_DCS.get();
    case 8:
      return g.v_bai_FoiStep_PCS.get();
    case 16:
      return g.v_bai_FoiStep_GSM850.get();
    default:
      *pp_Known = false;
      return 0;
  }
}

// Carrier frequency (MHz) used to convert between Hz and ppb.
s32 l1s_BandScale(u8 vp_Band) {
  switch (vp_Band) {
    case 1:
      return 925;
    case 2:
      return 920;
    case 4:
      return 1795;
    case 8:
      return 1920;
    default:
      return 859;
  }
}
// Example in band 2: 92 Hz * 1000 / 920 = 100 ppb. Both conversions cut off fractions, so going
// there and back can lose a little.
s32 l1s_HzToPpb(s32 vp_Hz) { return vp_Hz * 1000 / l1s_BandScale(s_l1s_Gl.FreqBand); }
s32 l1s_PpbToHz(s32 vp_Ppb) { return vp_Ppb * l1s_BandScale(s_l1s_Gl.FreqBand) / 1000; }

// Frames from vp_From to vp_To modulo the hyperframe.
u32 l1s_FnDiff(s32 vp_To, s32 vp_From) {
  s32 d = vp_To - vp_From;
  // Covers the wrap: from frame 2715640 to frame 5 gives 13.
  if (d < 0) d += static_cast<s32>(L1S_HYPERFRAME);
  return static_cast<u32>(d);
}

// Drift in ppb per frame times 43.4: 52 ppb over 52 frames gives 43. The product is formed in 64
// bits. With no frames elapsed the result is 0, which the interval calculation reads as no drift.
s16 l1s_Slope(s32 vp_DeltaFoi, u16 vp_DeltaFn) {
  if (vp_DeltaFn == 0) return 0;
  return static_cast<s16>(static_cast<s64>(vp_DeltaFoi) * 43400 / (static_cast<s64>(vp_DeltaFn) * 1000));
}

// Control period P (frames), shortest interval Pmin and longest interval Tmax of the current mode.
struct t_l1s_Period {
  s32 P, Pmin, Tmax;
  bool valid;
};

// Longest interval while idle, never below the minimum of the mode. In mode 0, P = 51 gives 51 *
// 51 / 4 = 650, less than 1300, so it becomes the next multiple of P above it, 51 * 26 = 1326.
s32 l1s_IdleTmax(s32 P) {
  const u8 m = s_l1s_Afc.FoiMode < 2 ? s_l1s_Afc.FoiMode : 0;
  s32 t = P * a_l1s_SeqFoiTinit[m] / 4;
  if (t < a_l1s_SeqFoiPeriodMin[m]) t = P * (a_l1s_SeqFoiPeriodMin[m] / P + 1);
  return t;
}

// BS_PA_MFRMS as layer 1 holds it (2 to 9); a value of 0 would leave no period.
s32 l1s_PagingFrames() {
  s32 n = s_l1s_Gl.paging_param.bs_pa_frms;
  return 51 * (n > 0 ? n : 1);
}

// The tests are ordered: mode 32 is taken by the 51-frame row before the 29 to 33 row is reached.
// An unlisted mode returns valid = false and P = 0, so callers must check before dividing by P.
t_l1s_Period l1s_ModePeriod() {
  const u8 m = s_l1s_Gl.mode;
  if (m == 1 || m == 2) {
    s32 P = l1s_PagingFrames();
    return {P, 102, l1s_IdleTmax(P), true};
  }
  if (m == 3 || m == 4 || m == 28 || m == 32) return {51, 51, 1326, true};
  if (m >= 6 && m <= 8) return {51, 51, 1785, true};
  if (m == 9 || (m >= 11 && m <= 13) || m == 15 || m == 16 || (m >= 18 && m <= 23) || (m >= 34 && m <= 40))
    return {52, 52, 416, true};
  if (m == 24) {
    const t_IDLE_local& idle = s_l1s_Lo.idle;
    s32 P;
    if (idle.paging_action == 0 || idle.paging_action == 2)
      P = idle.split_pg_cycle >= 8 ? 3264 / idle.split_pg_cycle : 459;
    else
      P = l1s_PagingFrames();
    return {P, 102, l1s_IdleTmax(P), true};
  }
  if (m >= 25 && m <= 27) {
    const t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
    s32 P = ((p.paging_action == 0 || p.paging_action == 2) && p.split_pg_cycle >= 8) ? 3328 / p.split_pg_cycle : 468;
    return {P, 104, l1s_IdleTmax(P), true};
  }
  if (m >= 29 && m <= 33) return {52, 52, 1300, true};
  return {0, 0, 0, false};
}

// Obtains a temperature at once: fixed 25.0 degrees in packet transfer, else L1A measures it.
void l1s_ObtainTemperature() {
  if (s_l1s_Gl.mode >= 34 && s_l1s_Gl.mode <= 40)
    l1s6_24TempMeasResult(25000000);
  else
    l1s9_47SendMpTempMeasReq();
}

}  // namespace

// ---- Timing advance, power, time offset -----------------------------------------------------------
void l1s6_1TaHandling() {
  t_ded_local& d = s_l1s_Lo.ded;
  s_l1s_Ftm.OrderedTa_DBG = d.ta_ordered;  // shown by the field-test screen (127: none ordered)
  if (d.ta_ordered == L1S_TA_NO_ORDER) return;
  d.ta_act = d.ta_ordered > L1S_TA_MAX ? L1S_TA_MAX : d.ta_ordered;
  // Four quarter bits per step: the limit of 63 gives 252, which still fits the 8-bit field.
  d.ta_qb = static_cast<u8>(4 * d.ta_act);
  l1s_Trace(11, 1, &d.ta_act);
}

void l1s6_2TxPwrHandling() {
  t_ded_local& d = s_l1s_Lo.ded;
  if (d.txpwr_act != d.txpwr_ordered) {
    // One power-control level per call (2 dB per 13 frames, GSM 05.08).
    d.txpwr_act = static_cast<u8>(d.txpwr_ordered > d.txpwr_act ? d.txpwr_act + 1 : d.txpwr_act - 1);
    s_l1s_SetPwr = t_dsp_CtrlSetPower{};
    s_l1s_SetPwr.PwrInd[0] = d.txpwr_act;
    s_l1s_SetPwr.TS_nb = 1;
    s_l1s_SetPwr.FreqBand = s_l1s_Gl.FreqBand;
    dsp7_2CtrlSetTxPower(&s_l1s_SetPwr);
  }
  s_l1s_Ftm.TxPower_DBG = d.txpwr_act;
  l1s_Trace(9, 1, &d.txpwr_act);
}

namespace {
// Moves the timing by one quarter bit when the mean offset is at least two;
// returns true when the mean is at least ten quarter bits.
bool l1s_ToiStep() {
  // The mean is compared without dividing: with n = 4 and S = 9 it is 2.25, so S >= 8 moves the
  // timing by one quarter bit, but S >= 40 fails and the cell does not count as far off.
  const s32 n = s_l1s_Gl.toi_count, S = s_l1s_Gl.toi_sum;
  bool v_Far = false;
  if (n != 0) {
    s_l1s_ToiTrace.ToiCorrection = 0;
    if (S >= 2 * n) {
      dsp7_3CtrlAdjustToi(1);
      s_l1s_ToiTrace.ToiCorrection = 1;
      ++s_l1s_ToiTrace.NbToiP;
    } else if (S <= -2 * n) {
      dsp7_3CtrlAdjustToi(-1);
      s_l1s_ToiTrace.ToiCorrection = -1;
      ++s_l1s_ToiTrace.NbToiN;
    }
    s_l1s_ToiTrace.ToiGap = static_cast<s8>(S / n);
    l1s_Trace(1, 4, &s_l1s_ToiTrace);
    l1s_Trace(16, 2, &s_l1s_Dbg.Snr);
    v_Far = S >= 10 * n || S <= -10 * n;
  }
  // Cleared on each call, so the next decision rests on samples taken after this move.
  s_l1s_Gl.toi_count = 0;
  s_l1s_Gl.toi_sum = 0;
  return v_Far;
}
}  // namespace

void l1s6_3ToiHandling() { l1s_ToiStep(); }

void l1s6_19ToiHandlingSleepMode() {
  v_dpw_NumberSleepEntries = 0;
  // Far off the cell's timing: the handset stays awake until the sequencer allows sleep again.
  if (l1s_ToiStep()) v_dpw_SleepBitField |= 4;
}

// ---- Link counters (result interrupt) --------------------------------------------------------------
namespace {
bool v_l1s_RltCounted = false;  // the radio link failure of the current bad run is counted
bool v_l1s_DscCounted = false;
}  // namespace

void l1s6_6RlcHandling() {
  t_ded_local& d = s_l1s_Lo.ded;
  if (!d.SACCH_received) return;
  if (s_l1s_Gl.bfi) {
    // A bad SACCH block costs 1 and a good one gives back 2, up to d.rlc. At 0 the error goes out
    // again for each further bad block, but the statistics count the run once, until a good block
    // ends it.
    if (d.rlc_act > 0) --d.rlc_act;
    if (d.rlc_act == 0) {
      l1s9_15SendErrorInd(L1S_ERR_LINK_TIMEOUT);
      if (!v_l1s_RltCounted) ++s_l1s_Ftm.NbRlt;
      v_l1s_RltCounted = true;
    }
  } else {
    u16 v = static_cast<u16>(d.rlc_act + 2);
    d.rlc_act = static_cast<u8>(v > d.rlc ? d.rlc : v);
    v_l1s_RltCounted = false;
  }
  s_l1s_Ftm.RLTC_DBG = d.rlc_act;
  l1s_Trace(0, 1, &d.rlc_act);
}

void l1s6_7DscHandling() {
  t_seq_global& g = s_l1s_Gl;
  if (g.bfi) {
    // The comparison comes first because the counter is unsigned. A bad block costs 4 and a good
    // one gives 1: from 22 it falls to 18, 14, 10, 6, 2 and 0, so six bad blocks in a row report
    // the failure.
    g.dsc_act = g.dsc_act > 4 ? static_cast<u16>(g.dsc_act - 4) : 0;
    if (g.dsc_act == 0) {
      // The mode decides whether the circuit or the packet form of the error message is sent.
      if (g.mode < L1S_MODE_PACK_IDLE_51)
        l1s9_15SendErrorInd(L1S_ERR_DOWNLINK_FAILURE);
      else
        l1s9_26SendMpPackErrorInd(L1S_ERR_DOWNLINK_FAILURE);
      if (!v_l1s_DscCounted) ++s_l1s_Ftm.NbDsc;
      v_l1s_DscCounted = true;
    }
  } else {
    g.dsc_act = g.dsc_act + 1 > g.dsc ? g.dsc : static_cast<u16>(g.dsc_act + 1);
    v_l1s_DscCounted = false;
  }
  s_l1s_Ftm.RLTC_DBG = g.dsc_act;
  l1s_Trace(3, 2, &g.dsc_act);
}

// ---- Hopping --------------------------------------------------------------------------------------
u16 l1s6_8CalcNormal() { return s_l1s_Gl.ma[0]; }

u16 l1s6_9CalcCycHop() {
  t_seq_global& g = s_l1s_Gl;
  // A new, shorter allocation restarts the cycle (the u8 index always lies inside the table).
  if (g.cyc_hop_idx >= g.ma_length) g.cyc_hop_idx = 0;
  u16 f = g.ma[g.cyc_hop_idx];
  // Each call moves the cycle on, so a second call for the same burst would give the following
  // frequency.
  if (++g.cyc_hop_idx >= g.ma_length) g.cyc_hop_idx = 0;
  return f;
}

u16 l1s6_10CalcPermHop() {
  const t_seq_global& g = s_l1s_Gl;
  u32 M = g.t2 + a_l1s_RnTable[(g.hsn ^ (g.t1 % 64)) + g.t3];
  u32 Mp = M & g.twoNbinLessOne, Tp = g.t3 & g.twoNbinLessOne;
  // No modulo is taken, as the table repeats the allocation. With length 5, mask 7, Mp = 6, Tp = 2
  // and MAIO 4 the index is 12, the same frequency as entry 12 % 5 = 2.
  u32 idx = Mp < g.ma_length ? Mp + g.maio : Mp + Tp + g.maio;
  // The table holds the allocation repeated up to the largest index of GSM 05.02.
  if (idx >= L1S_MA_TABLE_SIZE) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13060A00);
    return g.ma[0];
  }
  return g.ma[idx];
}

// ---- Gain store, frame time -------------------------------------------------------------------------
s16 l1s6_11GetAgc(u16 vp_Arfcn) {
  const t_seq_global& g = s_l1s_Gl;
  for (u32 i = 0; i < g.ba_indexMax && i < L1S_BA_SIZE; ++i)
    if (g.BaFreq[i] == vp_Arfcn) return g.BaAgc[i];
  // Returned for a frequency that is not in the list; the matching store routine ignores such a
  // frequency.
  return -180;
}

void l1s6_12PutAgc(u16 vp_Arfcn, s16 vp_Agc) {
  t_seq_global& g = s_l1s_Gl;
  for (u32 i = 0; i < g.ba_indexMax && i < L1S_BA_SIZE; ++i)
    if (g.BaFreq[i] == vp_Arfcn) {
      g.BaAgc[i] = vp_Agc;
      return;
    }
}

// fn and fn_mod42432 must both be up to date. 42432 is 32 * 26 * 51, so t2 and t3 come out the
// same from the reduced number, but t1 needs the full one.
void l1s6_14SetT123() {
  t_seq_global& g = s_l1s_Gl;
  g.t1 = static_cast<u16>(g.fn / 1326);
  g.t2 = static_cast<u8>(g.fn_mod42432 % 26);
  g.t3 = static_cast<u8>(g.fn_mod42432 % 51);
}

void l1s6_16SetNewScellTime(const t_exec_time& rp_Exec, const t_gsm_time& rp_Time) {
  t_seq_global& g = s_l1s_Gl;
  s32 old = g.fn_mod42432;
  g.neigh_fn = static_cast<u16>(old);
  // Moves the new cell's time forward by the frames passed since it was taken. Now 3, taken at
  // 42430: the difference is negative, so 42432 is added and 5 frames are counted.
  s32 v = old - rp_Exec.tdma_frame + rp_Time.fn_mod42432;
  if (old < rp_Exec.tdma_frame) v += static_cast<s32>(L1S_FN_MOD);
  if (v >= static_cast<s32>(L1S_FN_MOD)) v -= static_cast<s32>(L1S_FN_MOD);
  g.fn_mod42432 = static_cast<u16>(v);
  s32 fn = static_cast<s32>(rp_Time.fn_div42432) * static_cast<s32>(L1S_FN_MOD) + v;
  if (fn >= static_cast<s32>(L1S_HYPERFRAME)) fn -= static_cast<s32>(L1S_HYPERFRAME);
  g.fn = fn;
  l1s6_14SetT123();
}

void l1s6_15CalcExtPag(const t_paging_param* pp_Param) {
  s32 dist;
  // A combined channel has three blocks; with two reserved one paging block per multiframe is
  // left, so two paging blocks further on is two multiframes, 102 frames.
  if (pp_Param->comb && pp_Param->bs_ag_blk_res == 2) {
    dist = 102;
  } else {
    s32 b = pp_Param->paging_index + pp_Param->bs_ag_blk_res;
    s32 b2 = b + 2;
    if (pp_Param->comb) {
      if (b != 0) b2 = b2 + pp_Param->bs_ag_blk_res - 3;
      if (b2 > 2 || b > 2) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x13060F00);
        return;
      }
    } else {
      // Steps over the reserved blocks when the second next paging block lies in the next
      // multiframe: b = 8 with one reserved gives 10 + 1 - 9 = 2, that is, blocks 1 and 2 after 8.
      if (b >= 7) b2 = b2 + pp_Param->bs_ag_blk_res - 9;
      if (b2 > 8 || b > 8) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x13060F01);
        return;
      }
    }
    dist = a_l1s_CcchIndex[b2] - a_l1s_CcchIndex[b];
    // A target at the same or an earlier position belongs to the next 51-multiframe.
    if (dist <= 0) dist += 51;
  }
  // A paging block takes four frames, so a smaller distance would make the two blocks overlap.
  if (dist < 4) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13060F02);
    return;
  }
  s_l1s_Lo.idle.dist_ext_to_normpag = static_cast<s16>(s_l1s_Lo.idle.Periode[1] - dist);
}

// ---- RXQUAL, power range, monitoring slots ---------------------------------------------------------
u8 l1s6_22CalcBer2Rxqual(u16 vp_Ber, u8 vp_NbOfMeas) {
  // Bit errors scaled to 4,096 bits per measurement against GSM 05.08's 0.2 % ... 12.8 %.
  for (u8 k = 0; k < 7; ++k) {
    // For one measurement the limits are 8, 16, 32, 65, 131, 262 and 524, so 40 errors give RXQUAL
    // 3. With no measurement the limits are 0 and the result is 7, the worst.
    u16 v_Threshold = static_cast<u16>((static_cast<u32>(vp_NbOfMeas) << (13 + k)) / 1000);
    if (vp_Ber < v_Threshold) return k;
  }
  return 7;
}

void l1s6_26CheckGmskTxPowerRange(u8* pp_TxPower, u8 vp_FreqBand) {
  u8& p = *pp_TxPower;
  u8 m, lo, hi, top;
  switch (vp_FreqBand) {
    case 1:
    case 2:
    case 16:
      m = static_cast<u8>(a_l1s_GmskGsmTxPowerMin[3]);
      lo = 20, hi = 31, top = 19;
      break;
    case 4:
      m = static_cast<u8>(a_l1s_GmskDcsTxPowerMin[0]);
      lo = 16, hi = 28, top = 15;
      break;
    case 8:
      m = static_cast<u8>(a_l1s_GmskPcsTxPowerMin[0]);
      lo = 16, hi = 29, top = 15;
      break;
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13061A00);
      return;
  }
  // In the GSM bands levels 0 to 4 become 5 and 20 to 31 become 19. In DCS 16 to 28 become 15,
  // while 29 to 31 stand for powers above level 0 and so become the minimum level, 0.
  if (p < m) p = m;
  if (p >= lo && p <= hi)
    p = top;
  else if (p > hi)
    p = m;
}

void l1s6_27ComputeNbMonitoring() {
  u8 n = static_cast<u8>(s_l1s_Gl.ba_length - 1);
  u32 count = 1;
  if (n != 0) {
    u16 v_Product = static_cast<u16>(s_l1s_Gl.paging_param.bs_pa_frms * (5 * n + 6));
    // Rounds up to whole groups of 20: bs_pa_frms = 4 and n = 6 give 144, so 8, which is limited
    // to 7 and split into 4 and 3.
    count = (v_Product + 19u) / 20u;
  }
  if (count > 7) count = 7;
  if (count <= 4) {
    v_l1s_Nb_MonitoringB0 = static_cast<u8>(count);
    v_l1s_Nb_MonitoringB1 = 0;
  } else {
    v_l1s_Nb_MonitoringB0 = 4;
    v_l1s_Nb_MonitoringB1 = static_cast<u8>(count - 4);
  }
}

// ---- Frequency control ---------------------------------------------------------------------------------
s16 l1s6_48CapBankResolution(u8 vp_FreqBand) {
  bool v_Known;
  s32 s = l1s_FoiStep(vp_FreqBand, &v_Known);
  if (!v_Known) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13063043);
    return 0;
  }
  // Without a calibrated step no correction can be commanded: the largest resolution.
  if (s == 0) return 32767;
  // Hz moved by one DAC step: a calibration value of 2000 gives 32.
  return static_cast<s16>(65536 / s);
}

s16 l1s6_47DacAfcCorrection(s16 vp_Foi, u8 vp_FreqBand) {
  bool v_Known;
  s32 s = l1s_FoiStep(vp_FreqBand, &v_Known);
  if (!v_Known) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13062F43);
    return 0;
  }
  if (s == 0) return 0;
  s32 a = vp_Foi < 0 ? -static_cast<s32>(vp_Foi) : vp_Foi;
  // The shift of a negative number rounds away from zero. With s = 2000 an offset of 50 Hz gives k
  // = -2 and r = -65, so the result is 65 Hz: two whole steps, with the sign of the offset.
  s32 k = (-a * s) >> 16;  // floor: |foi| rounded up to whole DAC steps
  s32 r = k * 65536 / s;
  return static_cast<s16>(vp_Foi > 0 ? -r : r);
}

u8 l1s6_46ComputeXtalIntPeriod(s16 vp_Slope) {
  t_l1s_Period p = l1s_ModePeriod();
  if (!p.valid || p.P <= 0) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13062E00);
    return 1;
  }
  // The result is a count of control periods, not frames, and an interval cannot be shorter than
  // one period.
  s32 Pmin = p.Pmin > p.P ? p.Pmin : p.P;
  if (vp_Slope == 0) return static_cast<u8>(p.Tmax / p.P);
  const u8 m = s_l1s_Afc.FoiMode < 2 ? s_l1s_Afc.FoiMode : 0;
  s32 a = vp_Slope < 0 ? -static_cast<s32>(vp_Slope) : vp_Slope;
  // Time in microseconds until the drift uses up the limit. With P = 52 in FoiMode 0, slope 20
  // gives 1,000,000, which is 4 periods of 239,980; slope 10 gives 2,000,000, above the longest
  // interval of 416 frames, so 8.
  s64 t = static_cast<s64>(a_l1s_XtalFoiLimit[m]) * 1000000 / a;
  if (t < static_cast<s64>(Pmin) * L1S_FRAME_US) return static_cast<u8>(Pmin / p.P);
  if (t > static_cast<s64>(p.Tmax) * L1S_FRAME_US) return static_cast<u8>(p.Tmax / p.P);
  return static_cast<u8>(t / (static_cast<s64>(p.P) * L1S_FRAME_US));
}

u8 l1s6_49ComputeShortPeriodDuration() {
  // The idle family has a control period too (the paging period): it counts
  // the same way as the fixed periods of the other modes.
  t_l1s_Period p = l1s_ModePeriod();
  if (!p.valid || p.P <= 0) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13063100);
    return 0;
  }
  // With P = 52 this gives 8 periods; a period above 434 frames gives 0.
  return static_cast<u8>(434 / p.P);
}

void l1s6_13FoiReset(u8 vp_FoiMode) {
  t_l1s_Afc& a = s_l1s_Afc;
  a.DeltaFoi = a.NewFoi = a.OldFoi = 0;
  a.DeltaFn = 0;
  a.NewFn = a.OldFn = 0;
  // Burst results add to these sums from the result interrupt, so the three fields must be cleared
  // as one.
  const t_RtkStatusWord v = mc_rtk_save_disable_all_int();
  a.SumFoiRe = a.SumFoiIm = 0;
  a.FoiNb = 0;
  mc_rtk_restore_all_int(v);
  a.PpmFoi = a.HzFoi = 0;
  a.FoiCorrection = 0;
  a.LastFn = s_l1s_Gl.fn;
  a.IntTarget = l1s6_46ComputeXtalIntPeriod(44);
  a.FoiMode = vp_FoiMode;
  a.FirstFoiComputation = 0;
  a.ShortPeriodCount = 0;
  a.ShortPeriodDuration = l1s6_49ComputeShortPeriodDuration();

  t_l1s_Xtal& x = s_l1s_Xtal;
  x.NewFoi = x.OldFoi = x.DeltaFoi = x.CurrentFoi = x.ResidualFoi = 0;
  x.DeltaFn = 0;
  x.NewFn = x.OldFn = 0;
  x.StartFn = static_cast<u32>(s_l1s_Gl.fn);
  x.IntTarget = x.IntPeriod = a.IntTarget;
  x.IntCount = x.TempInfoAvailable = x.FirstFoiEstimation = x.DriftCompensation = 0;
  x.EstimationDone[0] = x.EstimationDone[1] = 0;
  x.EstimationWrToggle = x.EstimationRdToggle = 0;
  // Comes after the fields above are cleared, since in packet transfer it runs the first estimate
  // at once and that estimate must find FirstFoiEstimation at 0.
  l1s_ObtainTemperature();
  s_l1s_AfcDisplay.CumFoi = 0;
}

void l1s6_23TempMeasOrder() {
  t_l1s_Xtal& x = s_l1s_Xtal;
  if (x.StartFn != L1S_LOOP_RUNNING) {
    // The loop starts once more than three frames have passed since the reset. The call that
    // notices this orders no temperature; counting begins with the next one.
    if (l1s_FnDiff(s_l1s_Gl.fn, static_cast<s32>(x.StartFn)) > 3) x.StartFn = L1S_LOOP_RUNNING;
    return;
  }
  if (++x.IntCount >= x.IntPeriod) {
    l1s_ObtainTemperature();
    x.IntCount = 0;
  }
}

void l1s6_24TempMeasResult(s32 vp_MeasuredTemp) {
  const s32 err = s_hee_EepromBaseBand.s_Dcxo_Afc_Param.v_rf_Temp_Meas_Error.get();
  // Millionths of a degree are rounded to tenths: 23,460,000 gives 235. The calibrated sensor
  // error is in tenths too.
  s_l1s_Xtal.Temperature = static_cast<s16>((vp_MeasuredTemp + 50000) / 100000 - err);
  s_l1s_Xtal.TempInfoAvailable = 1;
  l1s6_45XtalDriftEstimation();
}

void l1s6_45XtalDriftEstimation() {
  t_l1s_Xtal& x = s_l1s_Xtal;
  const s32 r = l1s6_48CapBankResolution(s_l1s_Gl.FreqBand);
  s32 T = x.Temperature;
  // The limits of -30.0 and 95.0 degrees keep the table index between 0 and 1250.
  if (T < -300) T = -300;
  if (T > 950) T = 950;
  const s32 est = s_hee_EepromBaseBand.s_Dcxo_Afc_Param.a_rf_XtalEstimation[T + 300].get();
  const bool v_Running = x.StartFn == L1S_LOOP_RUNNING;
  // Estimates made in the start phase set no mark, so the frequency handler does not act on them.
  if (v_Running) x.EstimationDone[x.EstimationWrToggle & 1] = 1;
  if (x.FirstFoiEstimation == 0) {
    x.OldFoi = x.NewFoi = est;
    x.OldFn = x.NewFn = s_l1s_Gl.fn;
    x.DeltaFoi = 0;
    x.DeltaFn = 0;
    x.FirstFoiEstimation = 1;
  } else {
    x.OldFoi = x.NewFoi;
    x.NewFoi = est;
    const s32 d = x.NewFoi - x.OldFoi;
    // What the last correction left over still counts as drift, so it is added to the change
    // between the two estimates.
    x.DeltaFoi = l1s_HzToPpb(x.ResidualFoi) + d;
    x.OldFn = x.NewFn;
    x.NewFn = s_l1s_Gl.fn;
    x.DeltaFn = static_cast<u16>(l1s_FnDiff(s_l1s_Gl.fn, x.OldFn));
    x.CurrentFoi = l1s_PpbToHz(d) + x.ResidualFoi;
    x.FoiSlope = l1s_Slope(x.DeltaFoi, x.DeltaFn);
    x.IntTarget = l1s6_46ComputeXtalIntPeriod(x.FoiSlope);
    // A prediction smaller than one DAC step could not be corrected, so it is left to grow.
    if ((x.CurrentFoi < 0 ? -x.CurrentFoi : x.CurrentFoi) >= r) x.DriftCompensation = 1;
  }
  if (v_Running) x.EstimationWrToggle ^= 1;
}

namespace {
void l1s_AdjustFoi(s32 vp_Foi) {
  s_l1s_Foi.Foi = static_cast<s16>(vp_Foi);
  s_l1s_Foi.FreqBand = s_l1s_Gl.FreqBand;
  dsp7_4CtrlAdjustFoi(&s_l1s_Foi);
  ++s_l1s_Afc.NbAfcCorr;
}
constexpr s16 L1S_NOTHING_DONE = 0x7FFF;
}  // namespace

void l1s6_4FoiHandling() {
  t_l1s_Afc& a = s_l1s_Afc;
  t_l1s_Xtal& x = s_l1s_Xtal;
  t_l1s_AfcTrace& tr = s_l1s_AfcTrace;
  const u8 band = s_l1s_Gl.FreqBand;
  const s32 r = l1s6_48CapBankResolution(band);
  // 1. Trace record.
  tr.DeltaF = tr.FoiCorrection = tr.XtalFoiCor = L1S_NOTHING_DONE;
  tr.XtalDeltaF = static_cast<s16>(-x.CurrentFoi);
  tr.Temperature = x.Temperature;
  tr.EstimationDone[0] = x.EstimationDone[0];
  tr.EstimationDone[1] = x.EstimationDone[1];
  tr.EstimationWrToggle = x.EstimationWrToggle;
  tr.EstimationRdToggle = x.EstimationRdToggle;
  // 2. Stabilisation flag, from a consistent pair of sums.
  const u8 m = s_l1s_Gl.mode;
  // Only the modes listed can set the flag, and once it is set this check is skipped.
  if (v_l1s_FoiStabilized == 0 && (m == 2 || m == 24 || m == 25)) {
    const t_RtkStatusWord v = mc_rtk_save_disable_all_int();
    const s32 re = a.SumFoiRe, im = a.SumFoiIm;
    mc_rtk_restore_all_int(v);
    if (re > 1040) {
      s64 h = static_cast<s64>(im) * 869 / re;
      if (h >= -r && h <= r) v_l1s_FoiStabilized = 1;
    }
  }
  // 3., 4.
  if (x.EstimationDone[x.EstimationRdToggle & 1] == 0) return;
  x.EstimationDone[x.EstimationRdToggle & 1] = 0;
  ++a.NbCtrlCycles;
  // 5. The sums are read, and cleared when the cycle completes, with every
  // interrupt held off: no result-interrupt sample falls between read and clear.
  const t_RtkStatusWord v = mc_rtk_save_disable_all_int();
  const u16 nb = a.FoiNb;
  const s32 sumRe = a.SumFoiRe, sumIm = a.SumFoiIm;
  const u16 v_Need16 = static_cast<u16>(40 * nb);
  // The demand is 40 per burst, at most 16000: 100 bursts need a real sum of 4000.
  const s32 need = v_Need16 < 16000 ? v_Need16 : 16000;
  const bool enough = nb != 0 && sumRe >= need && sumRe > 0;
  // Weak sums are kept and added to for up to three cycles, then dropped, so that old samples do
  // not mix with much later ones.
  const bool complete = enough || a.NbCtrlCycles >= 3;
  if (complete) {
    a.SumFoiRe = a.SumFoiIm = 0;
    a.FoiNb = 0;
  }
  mc_rtk_restore_all_int(v);
  if (enough) {
    // A measured offset already contains the crystal's drift, so correcting the prediction as well
    // would count it twice.
    x.DriftCompensation = 0;
    const s32 h = static_cast<s32>(static_cast<s64>(sumIm) * 869 / sumRe);
    a.HzFoi = h;
    tr.DeltaF = static_cast<s16>(h);
    a.PpmFoi = l1s_HzToPpb(h);
    if (a.FirstFoiComputation == 0) {
      a.NewFoi = a.PpmFoi;
      a.NewFn = s_l1s_Gl.fn;
      a.FirstFoiComputation = 1;
      a.IntTarget = l1s6_46ComputeXtalIntPeriod(44);
    } else {
      a.OldFoi = a.NewFoi;
      a.NewFoi = a.PpmFoi;
      // The applied correction hides part of the drift, so it is added back to the change in
      // measured offset before the slope is taken.
      a.DeltaFoi = l1s_HzToPpb(a.FoiCorrection) + (a.NewFoi - a.OldFoi);
      a.OldFn = a.NewFn;
      a.NewFn = s_l1s_Gl.fn;
      a.DeltaFn = static_cast<u16>(l1s_FnDiff(s_l1s_Gl.fn, a.OldFn));
      a.FoiSlope = l1s_Slope(a.DeltaFoi, a.DeltaFn);
      a.IntTarget = l1s6_46ComputeXtalIntPeriod(a.FoiSlope);
    }
    s32 c = 0;
    bool v_Correct = true;
    // With r = 32, an offset of 50 Hz is corrected in whole steps, 20 Hz lies above half a step
    // and gets one step of 32, and 10 Hz is left alone.
    if ((h < 0 ? -h : h) >= r)
      c = l1s6_47DacAfcCorrection(static_cast<s16>(h), band);
    else if (h > r / 2)
      c = r;
    else if (h < -(r / 2))
      c = -r;
    else
      v_Correct = false;
    if (v_Correct) {
      a.FoiCorrection = static_cast<s16>(c);
      tr.FoiCorrection = static_cast<s16>(c);
      l1s_AdjustFoi(h);
      s_l1s_AfcDisplay.CumFoi += c;
      ++s_l1s_AfcDisplay.NbAfcCorr;
      // What the correction overshoots: c = 32 for h = 20 leaves 12, which the next crystal
      // estimate takes into account.
      x.ResidualFoi = c - h;
    } else {
      a.FoiCorrection = 0;
      x.ResidualFoi = -h;
    }
    s_l1s_AfcDisplay.DeltaF = tr.DeltaF;
    s_l1s_AfcDisplay.AdjustFoi = tr.FoiCorrection;
  } else {
    // With neither a measurement nor a prediction large enough to use, the next estimate must
    // start from the older point, or this cycle's drift would be lost.
    if (x.DriftCompensation == 0) {
      // The crystal estimate of this cycle is rolled back.
      x.NewFoi = x.OldFoi;
      x.NewFn = x.OldFn;
      x.DeltaFoi = 0;
      x.DeltaFn = 0;
    }
    if (a.NbCtrlCycles >= 3) {
      // After three weak cycles the history is too old for a slope, so the next good measurement
      // counts as a first one.
      a.FirstFoiComputation = 0;
      a.DeltaFoi = a.NewFoi = a.OldFoi = 0;
      a.DeltaFn = 0;
      a.NewFn = a.OldFn = 0;
    }
  }
  // 6.
  if (complete) a.NbCtrlCycles = 0;
  // 7. Predicted drift of the crystal.
  if (x.DriftCompensation) {
    const s32 cf = x.CurrentFoi;
    // Taking off half a step before the rounding up gives rounding to the nearest step: cf = 40
    // with r = 32 gives 24, which becomes one step of 32 and leaves a residual of 8.
    const s32 vv = cf >= 0 ? (2 * cf - r) / 2 : (2 * cf + r) / 2;
    const s32 d = l1s6_47DacAfcCorrection(static_cast<s16>(vv), band);
    l1s_AdjustFoi(-vv);
    s_l1s_AfcDisplay.CumFoi -= d;
    a.FoiCorrection = static_cast<s16>(-d);
    tr.XtalFoiCor = static_cast<s16>(-d);
    x.ResidualFoi = cf - d;
    x.CurrentFoi = 0;
    x.DriftCompensation = 0;
    s_l1s_AfcDisplay.DeltaF = tr.XtalDeltaF;
    s_l1s_AfcDisplay.AdjustFoi = static_cast<s16>(-d);
  }
  // 8. Interval to the next temperature measurement.
  u8 target;
  // After a reset the interval is held at the value for a steep slope of 44 while the loop
  // settles.
  if (a.ShortPeriodCount <= a.ShortPeriodDuration) {
    ++a.ShortPeriodCount;
    target = l1s6_46ComputeXtalIntPeriod(44);
    a.IntTarget = x.IntTarget = target;
  } else {
    target = x.IntTarget;
    // The faster of the two observed drifts decides, but the measured one counts only once a first
    // measurement exists.
    if (a.FirstFoiComputation && a.IntTarget < target) target = a.IntTarget;
  }
  // The interval shortens at once but lengthens by a sixth of its range per pass. With 52-frame
  // periods and FoiMode 0 the range is 1 to 8, so it grows by 1.
  if (x.IntPeriod > target) {
    x.IntPeriod = target;
  } else if (x.IntPeriod < target) {
    s32 step = (l1s6_46ComputeXtalIntPeriod(0) - l1s6_46ComputeXtalIntPeriod(44)) / 6;
    s32 np = x.IntPeriod + (step > 0 ? step : 0);
    x.IntPeriod = static_cast<u8>(np > target ? target : np);
  }
  // 9., 10.
  if (x.StartFn == L1S_LOOP_RUNNING) x.EstimationRdToggle ^= 1;
  tr.ResidualFoi = static_cast<s16>(-x.ResidualFoi);
  l1s_Trace(2, 16, &tr);
}
