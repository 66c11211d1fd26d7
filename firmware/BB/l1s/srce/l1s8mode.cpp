// L1S mode changes: null and idle initialisation, the hopping table, the
// marking of pending DSP results as ignored, the BA list updates and the
// intake of neighbour orders into the idle schedule.
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"
#include "l1s_priv.h"
#include "l1t.h"

namespace {
// A GPRS BA sample of a list that has changed: its result is taken off the
// queue and dropped (the ignored form of code 180).
constexpr t_expect_code L1S_BA_SAMPLE_DROPPED = 180 + L1S_EXPECT_IGNORED;
}  // namespace

const u8 a_l1s_CcchIndex[9] = {6, 12, 16, 22, 26, 32, 36, 42, 46};
u8 v_l1s_FirstSynchro = 0;

u8 l1s8_BandOfArfcn(u16 vp_Arfcn) {
  if (vp_Arfcn & 0x8000) return 8;
  if (vp_Arfcn >= 512 && vp_Arfcn <= 885) return 4;
  if (vp_Arfcn >= 128 && vp_Arfcn <= 251) return 16;
  return 2;
}

void l1s0_0IdleInit(const t_mode_idle_req* pp_Req) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  s_l1s_CipherInit.CipheringFlag = 0;
  dsp7_8CtrlCipherInit(&s_l1s_CipherInit);
  idle.Action = 254;
  idle.NeighAction = 254;
  idle.Burst = 0;
  idle.OldSleepCounter = 0;
  s_l1s_Gl.SleepCounter = 0;
  for (int i : {2, 3, 5}) {
    idle.Periode[i] = static_cast<s16>(0xFFFF);
    idle.Sleep[i] = L1S_NEVER;
  }
  s_l1s_Cbch.CmiBuffId = 1;
  s_l1s_Cbch.CCH_compare = false;
  s_l1s_Cbch.Copy_CCH_CMI_BUFF = false;
  s_l1s_Neigh.CmiBuffId = 1;
  s_l1s_Neigh.CCH_compare = false;
  s_l1s_Neigh.Copy_CCH_CMI_BUFF = false;

  t_paging_param& pp = s_l1s_Gl.paging_param;
  u8 v_Frms = 9, v_Index = 0, v_Res = 0, v_Paging = 0;
  if (pp_Req == nullptr) {
    idle.PagingAction = 0;
  } else if (pp_Req->paging_param.paging_mode == 0 && pp_Req->paging_param.bs_pa_frms == 0) {
    v_Res = 1;
    idle.PagingAction = 2;
    idle.PagingMode = 0;
  } else {
    v_Frms = pp_Req->paging_param.bs_pa_frms;
    v_Index = pp_Req->paging_param.paging_mfrm_index;
    v_Paging = pp_Req->paging_param.paging_index;
    v_Res = pp_Req->paging_param.bs_ag_blk_res;
    if (pp_Req->paging_param.paging_mode == 0) {
      idle.PagingAction = 0;
      idle.PagingMode = 0;
    } else if (pp_Req->paging_param.paging_mode == 1) {
      idle.PagingAction = 4;
      idle.PagingMode = 1;
    }
    pp.comb = pp_Req->paging_param.comb;
  }
  // A multiframe count of 0 or a block index outside the multiframe would divide
  // by zero or read past the block table: an inconsistent request.
  if (v_Frms == 0 || v_Index >= v_Frms || v_Res + v_Paging >= 9) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13000000);
    return;
  }
  pp.bs_pa_frms = v_Frms;
  pp.paging_mfrm_index = v_Index;
  pp.paging_index = v_Paging;
  pp.bs_ag_blk_res = v_Res;
  idle.Periode[1] = static_cast<s16>(51 * v_Frms);
  s16 v_Sleep = static_cast<s16>(51 * (v_Index - static_cast<s32>((s_l1s_Gl.fn / 51) % v_Frms)) +
                                 a_l1s_CcchIndex[v_Res + v_Paging] - s_l1s_Gl.t3);
  if (v_Sleep <= 0) v_Sleep = static_cast<s16>(v_Sleep + idle.Periode[1]);
  idle.Sleep[1] = v_Sleep;
  if (pp_Req != nullptr) {
    // The nearest integer to 90 / BS_PA_MFRMS (GSM 05.08 downlink signalling failure).
    s_l1s_Gl.dsc = static_cast<u16>((v_Frms / 2 + 90) / v_Frms);
    s_l1s_Gl.dsc_act = s_l1s_Gl.dsc;
  }
}

void l1s0_1NullInit() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  l1s0_0IdleInit(nullptr);
  v_l1s_FirstSynchro = 1;
  idle.nb_freq_estim_ok = 0;
  s_l1s_Gl.ba_index = 0;
  s_l1s_Gl.ba_length = 0;
  for (int i : {0, 1, 4}) {
    idle.Periode[i] = static_cast<s16>(0xFFFF);
    idle.Sleep[i] = L1S_NEVER;
  }
  s_l1s_Gl.mode = L1S_MODE_NULL;
  l1s1_0IdleBuildMinSleepTime();
}

void l1s8_0HoppingInit(const t_ma* pp_Ma) {
  t_seq_global& g = s_l1s_Gl;
  u8 n = static_cast<u8>(pp_Ma->length & 0xFF);
  // The MA list comes from the air: an empty one or one longer than GSM 04.08
  // allows is refused (reported, the table left as it was).
  if (n == 0 || n > L1_MA_MAX) {
    l1s_Defense(DIN_NON_BLOCKING_ERROR, 0x13080001);
    return;
  }
  g.maio = pp_Ma->maio;
  g.hsn = pp_Ma->hsn;
  g.ma_length = n;
  u16 v_Pow = 2;
  while (v_Pow <= n) v_Pow = static_cast<u16>(v_Pow * 2);
  g.twoNbinLessOne = static_cast<u16>(v_Pow - 1);
  if (n == 1) {
    g.calc_freq = l1s6_8CalcNormal;
    g.ma[0] = pp_Ma->ma[0];
  } else if (g.hsn == 0) {
    g.calc_freq = l1s6_9CalcCycHop;
    g.cyc_hop_idx = static_cast<u8>((static_cast<u32>(g.fn) + g.maio) % n);
    for (u8 i = 0; i < n; ++i) g.ma[i] = pp_Ma->ma[i];
  } else {
    g.calc_freq = l1s6_10CalcPermHop;
    for (u32 i = 0; i <= 201u + n && i < L1S_MA_TABLE; ++i) g.ma[i] = pp_Ma->ma[i % n];
  }
}

void l1s8_13SelectIgnDspRead(u16 vp_Low, u16 vp_High) {
  for (std::size_t q = 0; q < L1S_EXPECT_QUEUES; ++q) {
    t_expect_code* base = &s_l1s_Gl.ret[q * L1S_EXPECT_SLOTS];
    t_expect_code* p = s_l1s_Gl.rret[q];
    if (p == nullptr) continue;
    for (std::size_t k = 0; k < L1S_EXPECT_SLOTS && p != s_l1s_Gl.wret[q]; ++k) {
      if (*p == 0) {  // wrap marker
        p = base;
        continue;
      }
      if (*p >= 1 && *p <= 182 && *p >= vp_Low && *p <= vp_High)
        *p = static_cast<t_expect_code>(*p + L1S_EXPECT_IGNORED);
      if (++p >= base + L1S_EXPECT_SLOTS) p = base;
    }
  }
}

void l1s8_2ModeIgnDspRead() { l1s8_13SelectIgnDspRead(1, 182); }

void l1s8_12StopDspFchSearch() {
  t_seq_global& g = s_l1s_Gl;
  if (g.FCH_search_active) {
    if (g.mode == L1S_MODE_NULL || g.mode == L1S_MODE_IDLE || g.mode == L1S_MODE_PACK_IDLE_51) {
      s_l1s_Lo.idle.Action = 52;
    } else if (g.mode == L1S_MODE_SDCCH) {
      s_l1s_Lo.ded.fch_frame = 21;
    } else if (g.mode == L1S_MODE_PACK_IDLE_52) {
      s_l1s_Lo.pack_idle_52.Action = 52;
    } else if (g.mode < L1S_MODE_TCH_FR) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13080C00);
      return;
    } else {
      s_l1s_Neigh.Start = static_cast<s16>(s_l1s_Neigh.Start + 120);
      dsp2_0CtrlStopSearchFch(&s_l1s_Neigh);
      g.FCH_search_active = 0;
    }
  }
  s_l1s_Lo.idle.AwakeCounter = 3;
  l1s8_13SelectIgnDspRead(76, 79);
  l1s8_13SelectIgnDspRead(114, 118);
}

u8 l1s8_NextBaSlot(u8 vp_From, u8* pp_Wraps) {
  const u8 v_Max = s_l1s_Gl.ba_indexMax;
  if (v_Max == 0 || v_Max > L1_BA_MAX) return 0xFF;
  u8 i = vp_From >= v_Max ? 0 : vp_From;
  if (vp_From >= v_Max && pp_Wraps != nullptr) ++*pp_Wraps;
  // At most one turn of the list: an empty list ends the search.
  for (u8 k = 0; k < v_Max; ++k) {
    if (s_l1s_Gl.BaFreq[i] != 0xFFFF) return i;
    if (++i >= v_Max) {
      i = 0;
      if (pp_Wraps != nullptr) ++*pp_Wraps;
    }
  }
  return 0xFF;
}

void l1s_BaIndexToNextCarrier() {
  t_seq_global& g = s_l1s_Gl;
  if (g.ba_index >= L1_BA_MAX) g.ba_index = 0;
  const u8 v_Slot = l1s8_NextBaSlot(g.ba_index, nullptr);
  if (v_Slot != 0xFF) g.ba_index = v_Slot;  // an empty list has nothing to measure
}

namespace {
// ba_indexMax: one past the slot of the ba_len-th non-empty entry.
void l1s8_SetBaIndexMax(u8 vp_Len) {
  u8 v_Seen = 0, v_Max = 0;
  for (u8 i = 0; i < L1_BA_MAX && v_Seen < vp_Len; ++i)
    if (s_l1s_Gl.BaFreq[i] != 0xFFFF) {
      ++v_Seen;
      v_Max = static_cast<u8>(i + 1);
    }
  s_l1s_Gl.ba_indexMax = v_Max;
}

// After a BA list update in idle or packet idle: the next carrier to measure, from the one the
// results expect; a wrap of the list starts the next of the five averaging fields (vp_Field). The
// slot (0 for an empty list: nothing to measure) becomes the BA index and the results' index, and
// pp_Ptr points at its sample of that field in pp_Power.
template <class T>
void l1s8_RestartBaSamples(T* pp_Power, T*& pp_Ptr, u8& vp_Field) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  u8 v_Wraps = 0;
  u8 v_Slot = l1s8_NextBaSlot(idle.dsp_read_ba_index, &v_Wraps);
  vp_Field = static_cast<u8>((vp_Field + v_Wraps) % 5);
  if (v_Slot == 0xFF) v_Slot = 0;
  s_l1s_Gl.ba_index = v_Slot;
  idle.dsp_read_ba_index = v_Slot;
  pp_Ptr = &pp_Power[5 * v_Slot + vp_Field];
}
}  // namespace

void l1s8_3UpdBaIdle(const t_new_ba_req* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (g.mode != L1S_MODE_IDLE && g.mode != L1S_MODE_IDLE_ALL_CCCH && g.mode != L1S_MODE_ACCESS) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13080300);
    return;
  }
  for (u8 i = 0; i < L1_BA_MAX; ++i) {
    if (g.BaFreq[i] == pp_Req->ba[i]) continue;
    g.BaFreq[i] = pp_Req->ba[i];
    g.BaAgc[i] = pp_Req->ba[i] == g.c0_arfcn ? g.c0_agc : static_cast<s16>(-180);
    idle.NbNeighPower[i] = 0;
    for (u8 k = 0; k < 5; ++k) idle.NeighPower[5 * i + k] = 2048;
  }
  const u8 v_Len = pp_Req->ba_len > L1_BA_MAX ? static_cast<u8>(L1_BA_MAX) : pp_Req->ba_len;
  l1s8_SetBaIndexMax(v_Len);
  l1s8_RestartBaSamples(idle.NeighPower, idle.PtrNeighPower, idle.NeighPowerFieldIndex);
  g.ba_length = v_Len;
  // Samples in flight belong to the old list: they are replaced by the code that
  // consumes them without effect.
  for (std::size_t q = 0; q < L1S_EXPECT_QUEUES * L1S_EXPECT_SLOTS; ++q) {
    const t_expect_code c = g.ret[q];
    if ((c >= 19 && c <= 22) || (c >= 202 && c <= 205)) g.ret[q] = 271;
  }
  l1s6_27ComputeNbMonitoring();
}

void l1s8_4UpdBaDed(const t_new_ba_req* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_ded_local& d = s_l1s_Lo.ded;
  // A slot that takes another carrier starts its reporting-period sums afresh:
  // nothing of the old carrier enters the new one's average.
  for (u8 i = 0; i < L1_BA_MAX; ++i) {
    if (g.BaFreq[i] == pp_Req->ba[i]) continue;
    g.BaFreq[i] = pp_Req->ba[i];
    g.BaAgc[i] = -180;
    d.rxlev_n[i] = 0;
    d.nr_meas[i] = 0;
  }
  const u8 v_Len = pp_Req->ba_len > L1_BA_MAX ? static_cast<u8>(L1_BA_MAX) : pp_Req->ba_len;
  l1s8_SetBaIndexMax(v_Len);
  const u8 v_Slot = l1s8_NextBaSlot(g.ba_index, nullptr);
  g.ba_index = v_Slot == 0xFF ? 0 : v_Slot;
  g.ba_length = v_Len;
  l1s8_13SelectIgnDspRead(41, 73);
}

void l1s8_15GprsUpdBaGprs(const t_new_ba_req* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  // A slot that takes another carrier starts without measurement: its five
  // averaging fields hold the empty marker 2048 and its counts are 0, so that
  // nothing of the slot's old carrier (or of a slot never used) enters its level.
  for (u8 i = 0; i < L1_BA_MAX; ++i) {
    if (g.BaFreq[i] == pp_Req->ba[i]) continue;
    g.BaFreq[i] = pp_Req->ba[i];
    g.BaAgc[i] = pp_Req->ba[i] == g.c0_arfcn ? g.c0_agc : static_cast<s16>(-180);
    gp.GprsNbNeighPower[i] = 0;
    for (u8 k = 0; k < 5; ++k) gp.GprsNeighPower[5 * i + k] = 2048;
    gp.NcPower[i] = 0;
    gp.NbNcPower[i] = 0;
  }
  const u8 v_Len = pp_Req->ba_len > L1_BA_MAX ? static_cast<u8>(L1_BA_MAX) : pp_Req->ba_len;
  l1s8_SetBaIndexMax(v_Len);
  l1s8_RestartBaSamples(gp.GprsNeighPower, gp.PtrGprsNeighPower, gp.GprsNeighPowerFieldIndex);
  g.ba_length = v_Len;
  const u8 m = g.mode;
  if (m >= L1S_MODE_PACK_IDLE_51 && m <= L1S_MODE_PACK_IDLE_52_ENTRY)
    v_l1s_Nb_MonitoringTotal = v_Len != 0 ? l1s16_41ComputeNbMonitoring(v_Len) : 0;
  // BA samples in flight belong to the old list: consumed without effect.
  t_expect_code v_Lo = 141;
  if (m == L1S_MODE_PACK_IDLE_51 || m == L1S_MODE_PACK_CCCH || m == L1S_MODE_PACK_CCCH_2) v_Lo = 107;
  if (m == L1S_MODE_TRANSFER) v_Lo = 157;
  const t_expect_code v_Hi = static_cast<t_expect_code>(v_Lo + 3);
  for (std::size_t q = 0; q < L1S_EXPECT_QUEUES * L1S_EXPECT_SLOTS; ++q) {
    const t_expect_code c = g.ret[q];
    if ((c >= v_Lo && c <= v_Hi) || (c >= v_Lo + L1S_EXPECT_IGNORED && c <= v_Hi + L1S_EXPECT_IGNORED))
      g.ret[q] = L1S_BA_SAMPLE_DROPPED;
  }
}

void l1s8_6CheckNcellQueue() {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (!g.queue_idx[1]) return;
  g.queue_idx[1] = 0;
  g.ncell_msg = reinterpret_cast<t_l1s_NcellOrder*>(s_l1s_Fifo[1].buf);
  t_l1s_NcellOrder* m = g.ncell_msg;
  s32 d = static_cast<s32>(m->def.exec_time.tdma_frame) - g.fn_mod42432;
  if (d < 0) d += L1S_FN_MOD;
  idle.Sleep[3] = static_cast<s16>(d + idle.OldSleepCounter - g.SleepCounter);
  switch (m->s_MsgHeader.s_FsmHeader.v_OperationType) {
    case MP_rx_FCH_req:
      if (g.mode == L1S_MODE_NULL) g.FreqBand = l1s8_BandOfArfcn(m->fchreq.agc_arfcn.arfcn);
      if (m->fchreq.agc_arfcn.agc == L1_AGC_NONE) {
        idle.NeighAction = 45;
      } else if ((m->fchreq.repetitions & 0xF) != 12) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x13080605);
        return;
      } else {
        idle.NeighAction = (m->fchreq.repetitions & 0x8000) ? 50 : 49;
      }
      break;
    case MP_rx_SCH_req:
      idle.NeighAction = 55;
      break;
    case MP_freq_est_req:
      if (g.mode != L1S_MODE_NULL) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x13080606);
        return;
      }
      idle.NeighAction = m->freqreq.agc_arfcn.agc == L1_AGC_NONE ? 45 : 53;
      break;
    case MP_power_req: {
      if (idle.Sleep[1] != L1S_NEVER && idle.Sleep[3] <= idle.Sleep[1] && idle.Sleep[1] - idle.Sleep[3] < 51 &&
          static_cast<u16>(m->def.exec_time.tdma_frame + idle.Sleep[1]) / 51 ==
              static_cast<u16>(m->def.exec_time.tdma_frame + idle.Sleep[3]) / 51)
        idle.Sleep[3] = static_cast<s16>(idle.Sleep[3] + 51);
      idle.PtrMeasuresLeft = m->powreq.agc_arfcn;
      idle.NbMeasuresLeft = m->powreq.NbFreq > L1_POWER_REQ_MAX ? static_cast<u8>(L1_POWER_REQ_MAX) : m->powreq.NbFreq;
      if (!g.PowerCnfMsgUsed) {
        g.PowerCnfMsg = l1s59_0MsgInit(MP_power_cnf);
        if (g.PowerCnfMsg != nullptr) g.PowerCnfMsgUsed = 1;
      }
      if (g.PowerCnfMsg != nullptr) {
        static_cast<t_l1s_Header*>(g.PowerCnfMsg)->v_message_id = m->s_MsgHeader.v_message_id;
        idle.PtrCnfMeasures = static_cast<t_power_cnf*>(g.PowerCnfMsg)->rxlev;
      }
      s_l1s_Neigh.Start = 0;
      idle.NeighAction = 57;
      break;
    }
    case MP_rx_BCCH_req:
      idle.NeighAction = 41;
      break;
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13080609);
      return;
  }
  if (idle.Sleep[3] <= 0) {
    l1s9_15SendErrorInd(11);
    idle.Sleep[3] = L1S_NEVER;
  }
}

void l1s8_1InitDedicated() {
  t_seq_global& g = s_l1s_Gl;
  t_ded_local& ded = s_l1s_Lo.ded;
  const auto* r = reinterpret_cast<const t_mode_SDCCH_req*>(l1s_ModeQueueMsg());
  // 255: the same cell (a channel change): the running loops keep their values.
  const t_ded_local v_Kept = ded;
  const u32 v_OldFn = g.fn_mod42432;
  std::memset(&ded, 0, sizeof ded);
  ded.access_bursts = r->access_bursts;
  g.FreqBand = r->FreqBand;
  if (r->rlc != 255) {
    ded.rlc = r->rlc;
    ded.rlc_act = static_cast<u8>(r->rlc);
    ded.ta_ordered = ded.ta_act = r->ta_power.ta;
    ded.ta_qb = static_cast<u16>(4 * r->ta_power.ta);
    u8 v_Pwr = r->ta_power.power;
    // The band comes from the channel description: one band bit, else the
    // level is kept unclamped and the fault reported (no restart).
    const u8 b = g.FreqBand;
    if (b == 1 || b == 2 || b == 4 || b == 8 || b == 16)
      l1s6_26CheckGmskTxPowerRange(&v_Pwr, b);
    else
      l1s_Defense(DIN_NON_BLOCKING_ERROR, 0x13080002);
    ded.txpwr_ordered = ded.txpwr_act = ded.txpwr_previous = v_Pwr;
  } else {
    ded.rlc = v_Kept.rlc;
    ded.rlc_act = v_Kept.rlc_act;
    ded.ta_ordered = v_Kept.ta_ordered;
    ded.ta_act = v_Kept.ta_act;
    ded.ta_qb = v_Kept.ta_qb;
    ded.txpwr_ordered = v_Kept.txpwr_ordered;
    ded.txpwr_previous = v_Kept.txpwr_previous;
    ded.txpwr_act = v_Kept.txpwr_act;
  }
  ded.gprs_access = r->gprs_access;
  const u8 v_Type = r->chan_desc.channel_type;
  if (v_Type >= 1 && v_Type <= 3) {
    const u8 o = g.chan_desc.mode, n = r->chan_desc.mode;
    if (o < 4 && n < 4) {
      if (o != n)
        g.tch_transition_mode = 8;
      else
        g.tch_transition_mode = ((g.chan_desc.channel_type == 1) != (v_Type == 1)) ? 8 : 7;
    } else {
      g.tch_transition_mode = ((o < 4) != (n < 4)) ? 6 : 7;
    }
  }
  g.chan_desc = r->chan_desc;
  g.ciphering = r->ciphering;
  if (r->agc != L1_AGC_NONE) {
    g.c0_agc = g.cn_agc = r->agc;
  } else if (r->c0_arfcn != g.c0_arfcn) {
    g.c0_agc = g.cn_agc = l1s6_11GetAgc(r->c0_arfcn);
  } else {
    g.cn_agc = g.c0_agc;
  }
  g.c0_arfcn = r->c0_arfcn;
  ded.access_bursts_sent = 0;
  ded.old_cell_fn = v_OldFn;
  g.fn = static_cast<s32>(r->gsm_time.fn_mod42432 + L1S_FN_MOD * r->gsm_time.fn_div42432);
  g.fn_mod42432 = r->gsm_time.fn_mod42432;
  l1s6_14SetT123();
  l1s8_0HoppingInit(&r->ma);
  s_l1s_Out.CCH_decoder = s_l1s_Out.CCH_compare = s_l1s_Out.Copy_CCH_CMI_BUFF = false;
  s_l1s_Out.Agc = g.c0_agc;
  s_l1s_Out.Tsc = r->chan_desc.tsc;
  s_l1s_Out.Facch_dec_pos = 0;
  if (g.FCH_search_active) {
    s_l1s_Neigh.Start = static_cast<s16>(s_l1s_Neigh.Start + 120);
    dsp2_0CtrlStopSearchFch(&s_l1s_Neigh);
    if (g.mode < L1S_MODE_TCH_FR) g.FcbToiMax = a_l1s_TabQbFcbToiMax[g.NbContSearchFch % 12];
    g.FCH_search_active = 0;
  }
  if (r->exec_time.qb != 0) g.change_sync = r->exec_time.qb;
}

s16 l1s8_7WaitBeforeTchLoop() {
  if (v_l1s_wait_before_tchloop > 0) {
    if (--v_l1s_wait_before_tchloop == 0) {
      s_l1s_Gl.TestMode = v_l1s_current_test_mode;
      s_l1s_InitTch.TestMode = v_l1s_current_test_mode;
      dsp6_0CtrlStartTch(&s_l1s_InitTch);
    }
  }
  return v_l1s_wait_before_tchloop;
}

void l1s8_11InitHoEnd(u8 vp_Ta) {
  t_ded_local& ded = s_l1s_Lo.ded;
  ded.ta_act = ded.ta_ordered = vp_Ta;
  ded.ta_qb = static_cast<u16>(4 * vp_Ta);
  std::memset(&s_l1s_SetPwr, 0, sizeof s_l1s_SetPwr);
  s_l1s_SetPwr.PwrInd[0] = ded.txpwr_ordered;
  s_l1s_SetPwr.TS_nb = 1;
  s_l1s_SetPwr.FreqBand = s_l1s_Gl.FreqBand;
  dsp7_2CtrlSetTxPower(&s_l1s_SetPwr);
  if (s_l1s_Gl.chan_desc.mode == 2) dsp7_1CtrlUseDtx(s_l1s_Gl.chan_desc.dtx != 0);
  l1s9_1SendCnfMsg(MP_HO_end_cnf);
}
