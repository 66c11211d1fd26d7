// GPRS measurement filters and transfer bookkeeping of the frame part: the C
// filter (GSM 05.08 running average of the serving level), the interference
// (gamma) filter, signal variance, the channel quality report of GSM 04.60,
// the timing-offset loop and the timing-advance bookkeeping of packet transfer.
// Integer arithmetic with levels scaled by 10000; interrupt context only.
#include "basictypes.h"
#include "din3def.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"
#include "l1t.h"
#include "rtkgener.h"

t_l1s_Gprs s_l1s_Gprs;
u8 v_l1s_tmp_cval_cnt;

// 2^(k/2) rounded to nearest and rounded down.
const u16 two_power_n_div_2[26] = {1,  1,   2,   3,   4,   6,   8,   11,   16,   23,   32,   45,   64,
                                   91, 128, 181, 256, 362, 512, 724, 1024, 1448, 2048, 2896, 4096, 5793};
const u32 a_l1s_t_agv_t[32] = {1,    1,    2,    2,    4,    5,     8,     11,    16,    22,   32,
                               45,   64,   90,   128,  181,  256,   362,   512,   724,   1024, 1448,
                               2048, 2896, 4096, 5792, 8192, 11585, 16384, 23170, 32768, 46340};
// Start of each timeslot in quarter bits.
const u16 a_l1s_TStoQB[8] = {0, 625, 1250, 1875, 2500, 3125, 3750, 4375};

namespace {

constexpr u32 kScale = 10000;

s16 ClampLevel(s16 v) {
  if (v < -220) return -220;
  if (v > 100) return 100;
  return v;
}

// Moves `state` towards `target` by |difference| x mul / div (rounded when `round`).
void MoveTowards(u32& state, u32 target, u32 mul, u32 div, bool round) {
  if (div == 0) div = 1;
  const u32 diff = target > state ? target - state : state - target;
  const u64 step = (static_cast<u64>(diff) * mul + (round ? div / 2 : 0)) / div;
  const u32 s = step > diff ? diff : static_cast<u32>(step);
  if (target > state)
    state += s;
  else
    state -= s;
}

bool IdleCFilterMode(u8 m) {
  return m == L1S_MODE_PACK_IDLE_51 || m == L1S_MODE_PACK_IDLE_52 || m == L1S_MODE_PACK_CCCH ||
         m == L1S_MODE_PACK_PCCCH || m == L1S_MODE_PACK_CCCH_2 || m == L1S_MODE_PACK_CTRL_ACK;
}

// One step of the C filter with the block sample X.
void CFilterStep(u32 vp_X) {
  t_c_algo& c = s_l1s_Gprs.c_algo;
  u32 n;
  bool step = true;
  if (c.iteration_index < c.settling_iterations) {
    if (c.iteration_index <= 1) {
      c.c_value = vp_X;  // the filter starts from the first block
      c.iteration_index = 1;
    }
    // The first two blocks only seed the filter: the running average starts
    // stepping with the third, with divisor 3.
    if (c.iteration_index <= 2) step = false;
    n = c.iteration_index;
    ++c.iteration_index;
  } else {
    n = c.inv_forget_factor;
  }
  if (step) MoveTowards(c.c_value, vp_X, 1, n, true);
  c.cn = c.c_value / kScale;
}

}  // namespace

// ---- C filter -----------------------------------------------------------------------------------
void l1s16_0InitCFilter(u16 vp_Arfcn) {
  t_c_algo& c = s_l1s_Gprs.c_algo;
  const t_global_power_control_param& g = s_l1s_Gprs.global_power_control_param;
  const u8 m = s_l1s_Gl.mode;
  if (m == L1S_MODE_TRANSFER) {
    u32 idx = static_cast<u32>(g.t_avg_t) + (g.pc_meas_chan == 1 ? 6u : 4u);
    if (idx > 31) idx = 31;
    c.inv_forget_factor = a_l1s_t_agv_t[idx];
    c.settling_iterations = 0;
  } else {
    s32 w = 2;
    if (g.t_avg_w != 255) w = (two_power_n_div_2[g.t_avg_w > 25 ? 25 : g.t_avg_w] + 3) / 6;
    s32 r;
    bool split;
    if (m == L1S_MODE_PACK_IDLE_52 || m == L1S_MODE_PACK_IDLE_52_STEP1 || m == L1S_MODE_PACK_IDLE_52_ENTRY) {
      r = s_l1s_Lo.pack_idle_52.split_pg_cycle;
      split = true;
    } else if (m == L1S_MODE_PACK_CCCH || m == L1S_MODE_PACK_CCCH_2) {
      r = 256;
      split = s_l1s_Lo.idle.paging_action == 0 || s_l1s_Lo.idle.paging_action == 2;
    } else if (m == L1S_MODE_PACK_PCCCH || m == L1S_MODE_PACK_CTRL_ACK) {
      r = 768;
      split = true;
    } else {
      r = s_l1s_Lo.idle.split_pg_cycle;
      split = s_l1s_Lo.idle.paging_action == 0 || s_l1s_Lo.idle.paging_action == 2;
    }
    s32 n;
    if (split) {
      n = r * w / 64;
    } else {
      const u8 bs = s_l1s_Gl.paging_param.bs_pa_frms;
      n = bs == 0 ? w : w / bs;
    }
    if (n < 5) n = 5;
    c.settling_iterations = static_cast<u16>(n);
    c.inv_forget_factor = static_cast<u32>(n);
  }
  if (vp_Arfcn != s_l1s_Gprs.c0_arfcn_filter) {
    c.iteration_index = 1;
    s_l1s_Gprs.c0_arfcn_filter = vp_Arfcn;
  }
  c.pb_value = static_cast<u16>(4 * (g.pb == 255 ? 0 : g.pb));
  c.level_sum = 0;
  c.level_sumpb = 0;
  c.cn_calculation_preempt = 0;
}

void l1s16_1AddPowerLevelForCFilter(s16 vp_Level, u16 vp_Arfcn) {
  t_c_algo& c = s_l1s_Gprs.c_algo;
  const u32 s = kScale * static_cast<u32>(ClampLevel(vp_Level) + 220);
  const u8 m = s_l1s_Gl.mode;
  if (IdleCFilterMode(m)) {
    c.level_sum += s;
    if (vp_Arfcn != s_l1s_Gl.c0_arfcn) c.level_sumpb = static_cast<u16>(c.level_sumpb + c.pb_value);
  } else if (m == L1S_MODE_TRANSFER) {
    if (s_l1s_Gprs.global_power_control_param.pc_meas_chan == 1) {
      c.level_sum += s;
      c.level_sump0 = static_cast<u16>(c.level_sump0 + 2 * s_l1s_Gprs.p0_dB);
    } else {
      c.level_sum = s;
    }
  }
}

void l1s16_2ComputeCFilter() {
  t_c_algo& c = s_l1s_Gprs.c_algo;
  const u32 t = c.level_sum + kScale * c.level_sumpb;
  u32 x;
  if (c.cn_calculation_preempt) {
    x = t / 3;
    c.cn_calculation_preempt = 0;
  } else {
    x = t / 4;
  }
  CFilterStep(x);
  c.level_sum = 0;
  c.level_sumpb = 0;
}

void l1s16_46ComputeCFilterEarDec() {
  t_c_algo& c = s_l1s_Gprs.c_algo;
  if (s_l1s_Gl.mode != L1S_MODE_PACK_IDLE_51) {
    l1s16_2ComputeCFilter();
    return;
  }
  const u32 t = c.level_sum + kScale * c.level_sumpb;
  // The paging block was decoded before its fourth burst: average over the bursts received.
  const u32 x = v_l1s_tmp_cval_cnt ? t / v_l1s_tmp_cval_cnt : t / 4;
  v_l1s_tmp_cval_cnt = 0;
  c.cn_calculation_preempt = 0;
  CFilterStep(x);
  c.level_sum = 0;
  c.level_sumpb = 0;
}

void l1s16_38ComputeCFilterTrans() {
  t_c_algo& c = s_l1s_Gprs.c_algo;
  u32 x = c.level_sum;
  if (s_l1s_Gprs.global_power_control_param.pc_meas_chan == 1) x = (c.level_sum + kScale * c.level_sump0) / 4;
  MoveTowards(c.c_value, x, 1, c.inv_forget_factor, true);
  c.cn = c.c_value / kScale;
  c.level_sum = 0;
  c.level_sump0 = 0;
}

// ---- Interference filter ------------------------------------------------------------------------
void l1s16_35Update_N_AVG_I(u8 vp_NAvgI) {
  const u8 n = vp_NAvgI > 23 ? 23 : vp_NAvgI;
  s_l1s_Gprs.int_meas.n_avg_i = two_power_n_div_2[n];
  s_l1s_Gprs.int_meas.inv_forgetting_factor = two_power_n_div_2[n + 2];
}

namespace {
void RestartRecord(t_interf_info& r) {
  r.iteration_index = 1;
  r.nr_c0_measurement = 0;
  r.first_meas_done = 0;
  r.first_meas_idle = 0;
}
u32 FramesSince(u32 vp_Then) {
  const u32 fn = static_cast<u32>(s_l1s_Gl.fn);
  return fn >= vp_Then ? fn - vp_Then : fn + 2715648u - vp_Then;
}
}  // namespace

void l1s16_4InitGammaFilter(u16 vp_Arfcn) {
  t_interf_meas& im = s_l1s_Gprs.int_meas;
  const u8 m = s_l1s_Gl.mode;
  if (m < L1S_MODE_PACK_IDLE_51 || m > L1S_MODE_TRANSFER) return;
  const u32 big_m = im.n_avg_i * im.nr_of_ncell_int;
  u32 t = 0;
  if (m == L1S_MODE_PACK_IDLE_51 || m == L1S_MODE_PACK_CCCH || m == L1S_MODE_PACK_CCCH_2) {
    t = 51u * s_l1s_Gl.paging_param.bs_pa_frms * (big_m / 2);
  } else if (m == L1S_MODE_PACK_IDLE_52 || m == L1S_MODE_PACK_PCCCH || m == L1S_MODE_PACK_CTRL_ACK) {
    const u8 cyc = s_l1s_Lo.pack_idle_52.split_pg_cycle ? s_l1s_Lo.pack_idle_52.split_pg_cycle : 1;
    const u32 p = 3328u / cyc;
    t = p < 105 ? 52u * (big_m / 4) : static_cast<u16>(p * (big_m / 2));
  } else if (m == L1S_MODE_TRANSFER) {
    const u8 idx = (s_l1s_Gprs.int_meas_index >= 254 || s_l1s_Gprs.int_meas_index >= L1S_INTF_RECORDS)
                       ? 0
                       : s_l1s_Gprs.int_meas_index;
    t_interf_info& r = im.intf[idx];
    if (FramesSince(r.suspend_fn) > 26u * im.n_avg_i) {
      im.last_timeslot = 0;
      RestartRecord(r);
    }
    return;
  } else {
    return;
  }
  im.last_timeslot = 0;
  if (vp_Arfcn == s_l1s_Gl.c0_arfcn) {
    for (u32 k = 1; k <= static_cast<u32>(im.nr_of_ncell_int) + 1 && k < L1S_INTF_RECORDS; ++k)
      if (FramesSince(im.intf[k].suspend_fn) > t) RestartRecord(im.intf[k]);
  } else {
    for (t_interf_info& r : im.intf) RestartRecord(r);
  }
}

void l1s16_5AddPowerLevelForGammaFilter(s16 vp_Level, u8 vp_Ts, u8 vp_Record) {
  if (vp_Ts > 7 || vp_Record >= L1S_INTF_RECORDS) return;
  t_interf_meas& im = s_l1s_Gprs.int_meas;
  t_interf_info& r = im.intf[vp_Record];
  const u16 v = static_cast<u16>(ClampLevel(vp_Level) + 220);
  if (r.first_meas_done) {
    r.measurement[vp_Ts] = v;
    r.meas_scaled[vp_Ts] = kScale * v;
    return;
  }
  if (r.nr_c0_measurement == 2) {
    // Both measurements fell on the BCCH carrier: nothing to filter.
    if (vp_Ts == static_cast<u8>(s_l1s_Gl.first_slot + im.TS_Inter - 1)) r.nr_c0_measurement = 0;
    return;
  }
  if (v < r.measurement[vp_Ts]) {
    r.measurement[vp_Ts] = v;
    r.meas_scaled[vp_Ts] = kScale * v;
  }
  l1s16_6ComputeGammaFilter(vp_Ts, vp_Record);
}

void l1s16_6ComputeGammaFilter(u8 vp_Ts, u8 vp_Record) {
  if (vp_Ts > 7 || vp_Record >= L1S_INTF_RECORDS) return;
  t_interf_meas& im = s_l1s_Gprs.int_meas;
  t_interf_info& r = im.intf[vp_Record];
  r.suspend_fn = static_cast<u32>(s_l1s_Gl.fn);
  const u32 i = r.iteration_index;
  const bool last = vp_Ts == static_cast<u8>(s_l1s_Gl.first_slot + (im.TS_Inter ? im.TS_Inter : 1) - 1);
  if (i < im.n_avg_i || i <= 1) {
    if (i <= 1)
      r.g_CH[vp_Ts] = r.meas_scaled[vp_Ts];
    else
      MoveTowards(r.g_CH[vp_Ts], r.meas_scaled[vp_Ts], 2, 2 * i, false);
    if (last) r.iteration_index = static_cast<u16>((i ? i : 1) + 1);
  } else {
    MoveTowards(r.g_CH[vp_Ts], r.meas_scaled[vp_Ts], 2, im.inv_forgetting_factor, false);
  }
  r.gamma[vp_Ts] = r.g_CH[vp_Ts] / kScale;
}

// ---- Signal variance -----------------------------------------------------------------------------
void l1s16_7InitSignVar() { s_l1s_Gprs.sv = t_sign_var{}; }

void l1s16_10CalculateSignVar() {
  t_sign_var& sv = s_l1s_Gprs.sv;
  const u32 c = sv.block_count;
  u32 v = 0;
  if (c != 0) v = ((sv.block_var_sum + 256u * c) / c) >> 11;
  sv.sign_var = static_cast<u8>(v >= 64 ? 63 : v);
  sv.block_var_sum = 0;
  sv.block_count = 0;
}

// ---- Channel quality report -------------------------------------------------------------------------
void l1s16_11InitQualityReport() {
  t_quality_rep& q = s_l1s_Gprs.quality_rep;
  s32 pos = L1S_I_WORD_TOP;
  u8 n = 0;
  q.i_word_def = 0;
  for (u8 ts = 0; ts < 8; ++ts) {
    if (s_l1s_Gprs.dl_ts_alloc[ts]) {
      q.i_word_def |= static_cast<u64>(1) << pos;  // presence bit
      q.bit_shift[ts] = static_cast<u8>(pos - 4);
      pos -= 5;
      ++n;
    } else {
      q.bit_shift[ts] = 255;
      pos -= 1;
    }
  }
  q.i_word_length = static_cast<u8>(8 + 4 * n);
  q.q_bits = 0;
}

u8 l1s16_CValue(u32 vp_Cn) {
  const s16 big_c = static_cast<s16>(static_cast<s16>(vp_Cn) - 220);
  const s16 c = static_cast<s16>(big_c / 2);  // dBm
  if (c <= -110) return 0;
  if (c >= -47) return 63;
  return static_cast<u8>(c + 110);
}

u8 l1s16_13Ber2RxQual() {
  const u8 q = l1s6_22CalcBer2Rxqual(s_l1s_Gprs.rxqual, static_cast<u8>(s_l1s_Gprs.nr_rxqual));
  return q > 7 ? 7 : q;
}

void l1s16_12FormatQualityReport(u8 vp_Kind, t_PACCH_NB* pp_Block) {
  if (pp_Block == nullptr || (pp_Block->byte_offset == 0 && pp_Block->bit_offset == 0)) return;
  t_quality_rep& q = s_l1s_Gprs.quality_rep;
  u64 bits;
  u8 len;
  if (vp_Kind == L1S_QREP_STORED && pp_Block->type == 2 && q.q_bits != 0) {
    bits = (static_cast<u64>(q.word_1) << 32) | q.word_2;
    len = q.q_bits;
  } else {
    l1s16_10CalculateSignVar();
    const u8 sign_var = s_l1s_Gprs.sv.sign_var;
    const u32 cn = s_l1s_Gprs.c_algo.cn;
    const s16 big_c = static_cast<s16>(static_cast<s16>(cn) - 220);
    const u8 c_value = l1s16_CValue(cn);
    const u8 rxqual = l1s16_13Ber2RxQual();
    s_l1s_Gprs.rxqual = 0;
    s_l1s_Gprs.nr_rxqual = 0;
    // I_LEVEL field of the transfer's interference record.
    const t_interf_meas& im = s_l1s_Gprs.int_meas;
    const u8 idx = s_l1s_Gprs.int_meas_index >= L1S_INTF_RECORDS ? 0 : s_l1s_Gprs.int_meas_index;
    const t_interf_info& rec = im.intf[idx];
    u64 field = 0;
    u8 flen = 8;
    if (rec.iteration_index >= im.n_avg_i && q.i_word_length >= 8) {
      u64 w = q.i_word_def;
      for (u8 ts = 0; ts < 8; ++ts) {
        if (q.bit_shift[ts] == 255) continue;
        const s16 lev = l1s18_3CalcILevel(static_cast<s16>(static_cast<s32>(rec.gamma[ts]) - 220), big_c);
        w |= static_cast<u64>(lev & 0x0F) << q.bit_shift[ts];
      }
      flen = q.i_word_length;
      field = w >> (L1S_I_WORD_TOP + 1 - flen);
    }
    u64 header;
    u8 hlen;
    if (vp_Kind == L1S_QREP_DL_ACK) {
      header = (static_cast<u64>(c_value & 0x3F) << 9) | (static_cast<u64>(rxqual & 7) << 6) | (sign_var & 0x3F);
      hlen = 15;
    } else if (pp_Block->sign_var_insert) {
      header = (static_cast<u64>(c_value & 0x3F) << 7) | (1u << 6) | (sign_var & 0x3F);
      hlen = 13;
    } else {
      header = static_cast<u64>(c_value & 0x3F) << 1;
      hlen = 7;
    }
    if (!pp_Block->i_level_insert) {
      field = 0;
      flen = 8;
    }
    bits = ((header << flen) | field) << 1;  // a final 0
    len = static_cast<u8>(hlen + flen + 1);
    if (vp_Kind == L1S_QREP_STORED) {
      q.word_1 = static_cast<u32>(bits >> 32);
      q.word_2 = static_cast<u32>(bits);
      q.q_bits = len;
    }
  }
  // Written MSB first from the block's position; bits outside the report keep their value.
  const u32 start = 8u * pp_Block->byte_offset + pp_Block->bit_offset;
  u32 end = start + len;
  for (u32 i = 0; i < len; ++i) {
    const u32 pos = start + i;
    if (pos / 8 >= sizeof pp_Block->data) return;
    const u8 mask = static_cast<u8>(0x80u >> (pos % 8));
    if ((bits >> (len - 1 - i)) & 1u)
      pp_Block->data[pos / 8] |= mask;
    else
      pp_Block->data[pos / 8] = static_cast<u8>(pp_Block->data[pos / 8] & ~mask);
  }
  if (end % 8 != 0 && end / 8 < sizeof pp_Block->data)
    pp_Block->data[end / 8] = static_cast<u8>(pp_Block->data[end / 8] & ~(0x80u >> (end % 8)));
}

// ---- Timing offset in transfer --------------------------------------------------------------------
void l1s16_15InitToi(u16 vp_Arfcn) {
  if (s_l1s_Gl.mode != L1S_MODE_TRANSFER) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13100F00);
    return;
  }
  if (vp_Arfcn != s_l1s_Gprs.toi_c0_arfcn) {
    s_l1s_Gprs.toi_ms_mode = 0;
    s_l1s_Gprs.toi_c0_arfcn = vp_Arfcn;
  }
  for (u8 ts = 0; ts < 8; ++ts) {
    s_l1s_Gprs.toi_ms_sum[ts] = 0;
    s_l1s_Gprs.toi_ms_count[ts] = 0;
  }
}

void l1s16_16ToiHandling() {
  static const s8 k_Equal[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  static const s8 k_Grouped[8] = {0, 4, 4, 4, 4, 8, 8, 8};
  t_l1s_Gprs& g = s_l1s_Gprs;
  s32 n = 0, s_eq = 0, s_gr = 0;
  for (u8 ts = 0; ts < 8; ++ts) {
    if (!g.dl_ts_alloc[ts]) continue;
    n += g.toi_ms_count[ts];
    s_eq += g.toi_ms_sum[ts] - static_cast<s32>(g.toi_ms_count[ts]) * k_Equal[ts];
    s_gr += g.toi_ms_sum[ts] - static_cast<s32>(g.toi_ms_count[ts]) * k_Grouped[ts];
  }
  const u8 first = s_l1s_Gl.first_slot & 7;
  s_eq += n * k_Equal[first];
  s_gr += n * k_Grouped[first];
  if (g.toi_ms_mode == 0 && n > 0) {
    const s32 a_eq = s_eq < 0 ? -s_eq : s_eq;
    const s32 a_gr = s_gr < 0 ? -s_gr : s_gr;
    g.toi_ms_mode = a_gr < a_eq ? 2 : 1;
  }
  const s32 s = g.toi_ms_mode == 2 ? s_gr : s_eq;
  if (n > 0) {
    s_l1s_ToiTrace.ToiCorrection = 0;
    if (s >= 2 * n) {
      dsp7_3CtrlAdjustToi(1);
      s_l1s_ToiTrace.ToiCorrection = 1;
    } else if (s <= -2 * n) {
      dsp7_3CtrlAdjustToi(-1);
      s_l1s_ToiTrace.ToiCorrection = -1;
    }
    s_l1s_ToiTrace.ToiGap = static_cast<s8>(s / n);
  }
  for (u8 ts = 0; ts < 8; ++ts) {
    g.toi_ms_sum[ts] = 0;
    g.toi_ms_count[ts] = 0;
  }
}

// ---- Timing advance in transfer ---------------------------------------------------------------------
void l1s16_8UpdateTaParameters() {
  t_l1s_Gprs& g = s_l1s_Gprs;
  const bool use_ul =
      g.tbf_mode.downlink_action != 0 && g.tbf_mode.downlink_action != 4 && g.tbf_mode.uplink_action != 2;
  const u8 tai = use_ul ? g.packet_ta.ul_ta_index : g.packet_ta.dl_ta_index;
  const u8 ts = use_ul ? g.packet_ta.ul_ta_tn : g.packet_ta.dl_ta_tn;
  g.tai = tai;
  // A timeslot before the allocation's first one cannot carry the PTCCH: none.
  g.ta_ts = (ts == 255 || ts < s_l1s_Gl.first_slot) ? 255 : static_cast<u8>(ts - s_l1s_Gl.first_slot);
  // The PTCCH/U burst goes three timeslots after the downlink one, within the frame only.
  g.ptcch_start_qb = (g.ta_ts != 255 && g.ta_ts + 3 <= 7) ? a_l1s_TStoQB[g.ta_ts + 3] : 0;
  s_l1s_Ra.Start = static_cast<s16>(g.ptcch_start_qb);
  g.dl_ptcch_blk = tai == 255 ? 255 : static_cast<u8>(((tai & ~3u) + 4) % 16);
  g.ptcch_burst_number = 255;
}

void l1s16_21TaHandling(u8 vp_Ta) {
  if (vp_Ta == 127) return;
  if (vp_Ta == 255)
    s_l1s_Gprs.current_ta = 255;
  else
    s_l1s_Gprs.current_ta = vp_Ta > 63 ? 63 : vp_Ta;
}

// ---- Interference orders ------------------------------------------------------------------------------
namespace {
constexpr u8 kIntfFirstFreeMa = 16, kIntfLastFreeMa = 31;  // allocations 32 to 34 are the PBCCH, PDTCH, PCCCH
}  // namespace

bool l1s16_3HandleIntMeasReq(const t_pack_int_meas_req* pp_Req) {
  t_interf_meas& im = s_l1s_Gprs.int_meas;
  if (pp_Req->mode != 1) {
    // A new set: the neighbour carriers ordered before are forgotten with their allocations.
    im.nr_of_ncell_int = 0;
    for (u8 k = 3; k < L1S_INTF_RECORDS; ++k) {
      t_interf_info& r = im.intf[k];
      r.iteration_index = 1;
      r.nr_c0_measurement = 0;
      r.first_meas_done = 0;
      r.first_meas_idle = 0;
    }
    for (u8 k = 0; k < 32; ++k) {
      if (s_l1s_Gprs.ma_list[k] != nullptr) RtkReleaseMemory(s_l1s_Gprs.ma_list[k]);
      s_l1s_Gprs.ma_list[k] = nullptr;
    }
  }
  if (pp_Req->mode == 0) {
    l1s16_35Update_N_AVG_I(pp_Req->n_avg_i);
    return true;
  }
  u8 index = pp_Req->int_meas_index;
  if (index == 254) {
    index = 255;
    for (u8 k = kIntfFirstFreeMa; k <= kIntfLastFreeMa && index == 255; ++k)
      if (s_l1s_Gprs.ma_list[k] == nullptr) index = k;
    if (index == 255) {
      // Every free allocation is taken: the order is refused (the PBCCH's list stays untouched).
      l1s_Defense(DIN_NON_BLOCKING_ERROR, 0x13100302);
      return false;
    }
  } else if (index >= L1S_INTF_RECORDS) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13100301);
    return false;
  } else if (s_l1s_Gprs.ma_list[index] != nullptr) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13100300);
    return false;
  }
  if (im.nr_of_ncell_int + 3 >= L1S_INTF_RECORDS) {
    l1s_Defense(DIN_NON_BLOCKING_ERROR, 0x13100303);  // no record left for another carrier
    return false;
  }
  const t_freq_alloc& fa = pp_Req->freq_alloc;
  l1s16_19HoppingInitFromAlloc(index, 0, fa);
  ++im.nr_of_ncell_int;
  t_interf_info& r = im.intf[im.nr_of_ncell_int + 2];
  r.int_meas_idx = index;
  r.maio = fa.maio;
  r.hsn = fa.hsn;
  l1s16_35Update_N_AVG_I(pp_Req->n_avg_i);
  return true;
}

// ---- Interference carrier in packet idle on the 52-multiframe ---------------------------------------
namespace {
// NC reporting needs the PCCCH carrier's interference unless the PCCCH is the BCCH carrier alone.
bool PccchCarrierNeeded() {
  if (s_l1s_Gprs.nc_mode == 0) return false;
  const t_ma_list* ma = s_l1s_Gprs.ma_list[34];
  return !(ma != nullptr && ma->nb_freq == 1 && ma->arfcn[0] == s_l1s_Gl.c0_arfcn);
}
}  // namespace

void l1s16_40SelectNextInterfCarrier() {
  t_interf_meas& im = s_l1s_Gprs.int_meas;
  const bool needed = PccchCarrierNeeded();
  const bool ext = s_l1s_Gprs.ext_int_arfcn != 0xFFFF;
  const u8 r = im.nr_of_ncell_int;
  const u8 k = im.idle_index ? im.idle_index : 1;
  u8 next;
  if (k == 1) {
    next = ext ? 2 : (r == 0 || im.int_mode) ? 1 : 3;
  } else if (k == 2) {
    next = (r == 0 || im.int_mode) ? (needed ? 1 : 2) : 3;
  } else if (k + 1 <= r + 2 && im.int_mode != 1) {
    next = static_cast<u8>(k + 1);
  } else {
    next = needed ? 1 : ext ? 2 : 3;
  }
  im.idle_index = next < L1S_INTF_RECORDS ? next : 1;
}

void l1s16_39CheckStopInterfIdle52(u8 vp_Kind) {
  t_interf_meas& im = s_l1s_Gprs.int_meas;
  const u8 cur = im.idle_index;
  if ((vp_Kind <= 2 && cur == vp_Kind) || (vp_Kind == 3 && cur >= 3)) l1s8_13SelectIgnDspRead(178, 178);
  if (!PccchCarrierNeeded() && im.nr_of_ncell_int == 0 && s_l1s_Gprs.ext_int_arfcn == 0xFFFF) {
    // Nothing left to measure: the interference slot goes idle.
    s_l1s_Lo.pack_idle_52.Sleep[7] = L1S_NEVER;
    im.idle_index = 1;
    im.intf[1].first_meas_done = 0;
    return;
  }
  l1s16_40SelectNextInterfCarrier();
  im.intf[im.idle_index].first_meas_done = 0;
}
