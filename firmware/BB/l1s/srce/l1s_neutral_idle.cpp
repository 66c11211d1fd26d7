// Auxiliaries of the control loops that the idle schedule and the mode changes
// call. The frequency functions, the frame-number split, the AGC store, the
// serving-time take-over, the extended-paging distance, the RxQual mapping and
// the monitoring count are complete (GSM 05.02 / 05.08); the closed loops
// (TOI, FOI, temperature) are neutral here: they leave the timing and the
// frequency as they are until the control loops take them over.
#include "basictypes.h"
#include "din3def.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s_int.h"
#include "l1s_priv.h"

// RNTABLE of GSM 05.02 section 6.2.3.
const u8 a_l1s_RnTable[114] = {
    48,  98, 63,  1,   36, 95, 78, 102, 94,  73,  0,   64,  25,  81, 76,  59,  124, 23,  104, 100, 101, 47,  118,
    85,  18, 56,  96,  86, 54, 2,  80,  34,  127, 13,  6,   89,  57, 103, 12,  74,  55,  111, 75,  38,  109, 71,
    112, 29, 11,  88,  87, 19, 3,  68,  110, 26,  33,  31,  8,   45, 82,  58,  40,  107, 32,  5,   106, 92,  62,
    67,  77, 108, 122, 37, 60, 66, 121, 42,  51,  126, 117, 114, 4,  90,  43,  52,  53,  113, 120, 72,  16,  49,
    7,   79, 119, 61,  22, 84, 9,  97,  91,  15,  21,  24,  46,  39, 93,  105, 65,  70,  125, 99,  17,  123};

u8 v_l1s_Nb_MonitoringB0 = 0, v_l1s_Nb_MonitoringB1 = 0;

u16 l1s6_8CalcNormal() { return s_l1s_Gl.ma[0]; }

u16 l1s6_9CalcCycHop() {
  t_seq_global& g = s_l1s_Gl;
  if (g.ma_length == 0) return g.ma[0];
  if (g.cyc_hop_idx >= g.ma_length) g.cyc_hop_idx = 0;
  const u16 v_Arfcn = g.ma[g.cyc_hop_idx];
  if (++g.cyc_hop_idx >= g.ma_length) g.cyc_hop_idx = 0;
  return v_Arfcn;
}

u16 l1s6_10CalcPermHop() {
  const t_seq_global& g = s_l1s_Gl;
  const u16 m = static_cast<u16>(g.t2 + a_l1s_RnTable[(g.hsn ^ (g.t1 % 64)) + g.t3]);
  const u16 mp = m & g.twoNbinLessOne;
  const u16 tp = g.t3 & g.twoNbinLessOne;
  const u16 v_Index = static_cast<u16>(mp < g.ma_length ? mp + g.maio : mp + tp + g.maio);
  return g.ma[v_Index < L1S_MA_TABLE ? v_Index : 0];
}

s16 l1s6_11GetAgc(u16 vp_Arfcn) {
  for (u8 i = 0; i < s_l1s_Gl.ba_indexMax && i < L1_BA_MAX; ++i)
    if (s_l1s_Gl.BaFreq[i] == vp_Arfcn) return s_l1s_Gl.BaAgc[i];
  return -180;
}

void l1s6_14SetT123() {
  t_seq_global& g = s_l1s_Gl;
  g.t1 = static_cast<u16>(static_cast<u32>(g.fn) / 1326);
  g.t2 = static_cast<u8>(g.fn_mod42432 % 26);
  g.t3 = static_cast<u8>(g.fn_mod42432 % 51);
}

void l1s6_16SetNewScellTime(const t_mode_idle_req* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  const u16 v_Old = g.fn_mod42432;
  g.neigh_fn = v_Old;
  s32 v_New = static_cast<s32>(v_Old) - pp_Req->exec_time.tdma_frame + pp_Req->gsm_time.fn_mod42432;
  if (v_Old < pp_Req->exec_time.tdma_frame) v_New += L1S_FN_MOD;
  if (v_New >= static_cast<s32>(L1S_FN_MOD)) v_New -= L1S_FN_MOD;
  g.fn_mod42432 = static_cast<u16>(v_New);
  s32 v_Fn = static_cast<s32>(pp_Req->gsm_time.fn_div42432) * static_cast<s32>(L1S_FN_MOD) + v_New;
  if (v_Fn >= static_cast<s32>(L1S_HYPERFRAME)) v_Fn -= L1S_HYPERFRAME;
  g.fn = v_Fn;
  l1s6_14SetT123();
}

void l1s6_15CalcExtPag(const t_paging_param* pp_Param) {
  s16 v_Dist;
  if (pp_Param->comb && pp_Param->bs_ag_blk_res == 2) {
    v_Dist = 102;
  } else {
    const s32 b = pp_Param->paging_index + pp_Param->bs_ag_blk_res;
    s32 b2 = b + 2;
    if (pp_Param->comb && b != 0) {
      b2 = b2 + pp_Param->bs_ag_blk_res - 3;
      if (b2 > 2 || b2 < 0) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x13060F00);
        return;
      }
    } else if (!pp_Param->comb && b >= 7) {
      b2 = b2 + pp_Param->bs_ag_blk_res - 9;
      if (b2 > 8 || b2 < 0) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x13060F01);
        return;
      }
    }
    if (b > 8 || b2 > 8) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13060F01);
      return;
    }
    v_Dist = static_cast<s16>(a_l1s_CcchIndex[b2] - a_l1s_CcchIndex[b]);
    if (v_Dist <= 0) v_Dist = static_cast<s16>(v_Dist + 51);
  }
  if (v_Dist < 4) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13060F02);
    return;
  }
  s_l1s_Lo.idle.dist_ext_to_normpag = static_cast<s16>(s_l1s_Lo.idle.Periode[1] - v_Dist);
}

u8 l1s6_22CalcBer2Rxqual(u16 vp_Ber, u8 vp_NbOfMeas) {
  for (u8 k = 0; k < 7; ++k) {
    const u16 v_Limit = static_cast<u16>((static_cast<u32>(vp_NbOfMeas) << (13 + k)) / 1000);
    if (vp_Ber < v_Limit) return k;
  }
  return 7;
}

void l1s6_27ComputeNbMonitoring() {
  const u8 n = static_cast<u8>(s_l1s_Gl.ba_length - 1);
  u16 v_Count = 1;
  if (n != 0) {
    const u16 v_Prod = static_cast<u16>(s_l1s_Gl.paging_param.bs_pa_frms * (5 * n + 6));
    v_Count = static_cast<u16>((v_Prod + 19) / 20);
  }
  if (v_Count > 7) v_Count = 7;
  if (v_Count <= 4) {
    v_l1s_Nb_MonitoringB0 = static_cast<u8>(v_Count);
    v_l1s_Nb_MonitoringB1 = 0;
  } else {
    v_l1s_Nb_MonitoringB0 = 4;
    v_l1s_Nb_MonitoringB1 = static_cast<u8>(v_Count - 4);
  }
}

// Neutral loops: no correction until the control loops are in place.
void l1s6_19ToiHandlingSleepMode() {}
void l1s6_23TempMeasOrder() {}
void l1s6_4FoiHandling() {}
void l1s6_13FoiReset(u8) {}

void l1s6_26CheckGmskTxPowerRange(u8* pp_TxPower, u8 vp_FreqBand) {
  u8& p = *pp_TxPower;
  switch (vp_FreqBand) {
    case 1:
    case 2:
    case 16:
      if (p < 5) p = 5;
      if (p >= 20 && p <= 31) p = 19;
      if (p > 31) p = 5;
      break;
    case 4:
      if (p >= 16 && p <= 28) p = 15;
      if (p > 28) p = 0;
      break;
    case 8:
      if (p >= 16 && p <= 29) p = 15;
      if (p > 29) p = 0;
      break;
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13061A00);
      break;
  }
}
