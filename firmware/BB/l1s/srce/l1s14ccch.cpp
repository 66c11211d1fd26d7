// Packet access on the CCCH (mode 32) and the all-CCCH reading of paging
// reorganisation (mode 28): every frame of the 51-multiframe, every BCCH and
// CCCH block of the serving cell is read (the own paging blocks apart), access
// bursts go out on the RACH with the spacing of GSM 04.08 3.3.1.1.2, an uplink
// single block is sent when the MAC orders one, a neighbour's BCCH block is read
// on a high-priority order, the BA list is measured and the NC and measurement
// report periods are counted.
#include "basictypes.h"
#include "din3def.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"
#include "l1s_priv.h"
#include "l1t.h"
#include "rtkgener.h"

t_dsp_TxRachParam par_RACH{};
t_dsp_TxParam s_l1s_Single{};
t_dsp_DummyParam s_l1s_Dummy{};

namespace {
constexpr s16 L1S_RACH_QB = 1875;
constexpr s16 L1S_LATE_QB = 3750;  // a reception or transmission from here runs into the next frame
constexpr u16 L1S_TOI_PERIOD = 200;
constexpr u16 L1S_NC_OFF = 0xFFFF;
constexpr u32 L1S_CODE_SINGLE_BURST = 0x130E0501, L1S_CODE_NEIGH_BURST = 0x130E0601;
constexpr u16 L1S_ERR_SINGLE_DROPPED = 11;

bool l1s14_Combined() { return s_l1s_Gl.paging_param.comb != 0; }
bool l1s14_SplitPaging(u8 vp_Action) { return vp_Action == 0 || vp_Action == 2; }

// A RACH slot of timeslot 0 (GSM 05.02 clause 7 table 5): every frame of a
// non-combined CCCH; on a combined one the frames the SDCCH/4 leaves free.
bool l1s14_RachSlot(u8 t3) {
  if (!l1s14_Combined()) return true;
  return t3 == 4 || t3 == 5 || (t3 >= 14 && t3 <= 36) || t3 == 45 || t3 == 46;
}

void l1s14_ClearCFilterBlock() {
  t_c_algo& c = s_l1s_Gprs.c_algo;
  c.level_sum = 0;
  c.level_sumpb = 0;
  c.cn_calculation_preempt = 0;
}

// The own paging block being read was given up: the next one is scheduled at once.
void l1s14_RescheduleMissedPaging() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (idle.Sleep[1] > 0) return;
  if (l1s14_SplitPaging(idle.paging_action)) {
    idle.fn51_for_ext_split_pg = s_l1s_Gl.t3;
    idle.Sleep[1] = 0;
    l1s11_23CheckNextSplitPaging();
  } else {
    idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] + idle.Periode[1]);
  }
}

// A serving burst on s_l1s_Out (not ordered when skipped or when the block's first burst was missed).
void l1s14_ServingBurst(u32 vp_Code, bool vp_Decode, u8 vp_Skip) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  s_l1s_Out.BurstNumber = idle.Burst;
  s_l1s_Out.Agc = s_l1s_Gl.c0_agc;
  s_l1s_Out.CCH_decoder = vp_Decode;
  if (vp_Skip != 0 || burst0_seen == 0) return;
  dsp5_1CtrlRxNormalBurst(&s_l1s_Out);
  l1s56_17L1sExpect(vp_Code, &s_l1s_Out);
}

void l1s14_BcchBurst(u8 t3) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (t3 == 2) {
    l1s6_23TempMeasOrder();
    idle.TOI_count = static_cast<u16>(idle.TOI_count + 51);
    if (idle.TOI_count > L1S_TOI_PERIOD) {
      l1s6_3ToiHandling();
      idle.TOI_count = 0;
    }
    idle.Sleep[4] = static_cast<s16>(idle.Sleep[4] - 51);
    if (idle.Sleep[4] < 1) {
      l1s9_25SendMpPackMeasInd();
      idle.Sleep[4] = static_cast<s16>(idle.Sleep[4] + idle.Periode[4]);
    }
    burst0_seen = 1;
  }
  if (t3 < 5) {
    l1s14_ServingBurst(92, false, 0);
    ++idle.Burst;
  } else {
    l1s14_ServingBurst(100, true, 0);
    burst0_seen = 0;
    idle.Burst = 0;
  }
}

}  // namespace

// ---- Entry ---------------------------------------------------------------------------------------------
void l1s14_0PackFullCcchInit(const void* pp_Req) {
  if (pp_Req == nullptr) return;
  const auto* r = static_cast<const t_pack_mode_CCCH_req*>(pp_Req);
  t_seq_global& g = s_l1s_Gl;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const u8 v_From = g.mode;

  // 1, 2: the serving cell's time at the execution frame, moved on by the frames since.
  v_l1s__ncmeas_init = 0;
  g.neigh_fn = g.fn_mod42432;
  if (r->exec_time.qb != 0) dsp7_3CtrlAdjustToi(static_cast<s16>(r->exec_time.qb));
  s32 e = static_cast<s32>(g.fn_mod42432) - r->exec_time.tdma_frame;
  constexpr s32 v_Mod = static_cast<s32>(L1S_FN_MOD), v_Hyper = static_cast<s32>(L1S_HYPERFRAME);
  if (e < 0) e += v_Mod;
  s32 x = e + r->gsm_time.fn_mod42432;
  if (x >= v_Mod) x -= v_Mod;
  g.fn_mod42432 = static_cast<u16>(x);
  s32 fn = v_Mod * r->gsm_time.fn_div42432 + x;
  if (fn >= v_Hyper) fn -= v_Hyper;
  g.fn = fn;
  l1s6_14SetT123();

  // 3 to 5.
  l1s18_4ContMeasure(v_From, L1S_MODE_PACK_IDLE_51);
  idle.Periode[4] = 204;
  idle.TOI_count = 0;
  idle.Burst = (l1s14_Combined() && g.t3 >= 20) ? 0 : a_l1s_InitBurst[g.t3 % 10];
  s_l1s_Out.Start = 0;
  s_l1s_Out.Freq = g.c0_arfcn;
  s_l1s_Out.FreqBand = g.FreqBand;
  s_l1s_Out.Tsc = static_cast<u8>(r->access_bursts.bsic & 7);
  s_l1s_Out.CCH_decoder = s_l1s_Out.CCH_compare = s_l1s_Out.Copy_CCH_CMI_BUFF = false;
  s_l1s_Out.CmiBuffId = 1;
  // The access-burst power is ordered now, not per burst (only when bursts are asked for).
  if (r->access_bursts.type != 0) l1s13_37SetRachPower(r->ta_power.power, g.FreqBand);

  // 6: what the previous mode had pending.
  s_l1s_Single.BurstNumber = 0;
  idle.Sleep[10] = L1S_NEVER;
  s_l1s_Neigh.BurstNumber = 0;
  idle.Sleep[8] = L1S_NEVER;
  idle.OldSleepCounter = 0;
  g.SleepCounter = 0;
  idle.ext_bcch_reading_in_progress = 0;

  // 7, 8: the own paging block.
  if (v_From == L1S_MODE_PACK_IDLE_52) {
    idle.paging_action = 1;
    idle.Periode[1] = static_cast<s16>(51 * g.paging_param.bs_pa_frms);
  }
  if (l1s14_SplitPaging(idle.paging_action)) {
    idle.fn51_for_ext_split_pg = g.t3;
    idle.PagingAction = 0;
    idle.Sleep[1] = 0;
    l1s11_23CheckNextSplitPaging();
  } else {
    const t_paging_param& pp = g.paging_param;
    const u8 frms = pp.bs_pa_frms != 0 ? pp.bs_pa_frms : 1;
    const u8 k = static_cast<u8>(pp.paging_index + pp.bs_ag_blk_res);
    const s32 v_Sleep = 51 * (static_cast<s32>(pp.paging_mfrm_index) - (g.fn / 51) % frms) +
                        (k < 9 ? a_l1s_CcchIndex[k] : a_l1s_CcchIndex[8]) - g.t3;
    idle.Sleep[1] = static_cast<s16>(v_Sleep);
    if (idle.Sleep[1] < 1) idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] + idle.Periode[1]);
    idle.PagingAction = 0;
    idle.PagingMode = 0;
  }

  // 9 to 11: measurement bookkeeping by the mode left.
  if (v_From == L1S_MODE_PACK_IDLE_52 || v_From == L1S_MODE_PACK_IDLE_52_STEP1 ||
      v_From == L1S_MODE_PACK_IDLE_52_ENTRY || v_From == L1S_MODE_PACK_PCCCH) {
    v_l1s__ncmeas_init = 1;
    if (gp.nb_ext_meas != 0) {
      idle.Sleep[6] = L1S_NEVER;
      s_l1s_Lo.pack_idle_52.Sleep[6] = L1S_NEVER;
    }
  }
  gp.ext_index = 0;
  gp.dsp_read_ext_index = 0;
  const auto dsc = [&] {
    g.dsc_act = g.dsc = l1s14_SplitPaging(idle.paging_action)
                            ? 360
                            : l1s11_InitialDsc(idle.paging_action, idle.split_pg_cycle, g.paging_param.bs_pa_frms);
    s_l1s_Ftm.RLTC_DBG = g.dsc;
  };
  if (v_From < L1S_MODE_PACK_IDLE_51) {
    idle.Sleep[4] = static_cast<s16>(204 - g.t3 + 2);
    dsc();
    l1s16_30ResetBcchPower51();
    l1s_BaIndexToNextCarrier();
    idle.dsp_read_ba_index = g.ba_index;
    gp.GprsNeighPowerFieldIndex = 0;
    gp.PtrGprsNeighPower = gp.GprsNeighPower + 5 * g.ba_index;
    l1s16_31ResetNcellPower51();
    l1s16_32ResetExtPower51();
    idle.Sleep[6] = L1S_NEVER;
    gp.time_reference = 0;
    v_l1s__ncmeas_init = 1;
  } else if (v_From != L1S_MODE_PACK_CCCH_2) {
    idle.Sleep[6] = L1S_NEVER;
  }
  if (v_From == L1S_MODE_TRANSFER_STOPPED) {
    v_l1s__ncmeas_init = 1;
    dsc();
  }

  // 12: NC reporting.
  if (gp.nc_mode != 0) {
    l1s11_24StartNc12Idle51Meas(v_l1s__ncmeas_init != 0);
  } else {
    gp.nc_reporting_cnt = L1S_NC_OFF;
    gp.nc_reporting_period_cnt = L1S_NC_OFF;
  }

  // 13: a new access unless the order repeats one.
  if (v_From != L1S_MODE_PACK_CCCH_2) {
    idle.max_retrans = 0;
    idle.MAX_retrans = 0;
  }
  if (v_From >= L1S_MODE_PACK_IDLE_51 && v_From <= L1S_MODE_PACK_PCCCH) dsp5_9CtrlResetCchBuff();
  g.mode = L1S_MODE_PACK_CCCH_2;

  // 14: access parameters.
  if (r->access_bursts.type != 0) {
    const u8 T = tab_tx_integer_51[r->tx_integer & 15u];
    idle.tx_integer = T;
    idle.s = static_cast<u8>(tab_s_51[(r->tx_integer & 15u) % 5u + (l1s14_Combined() ? 5u : 0u)] + 1u);
    const s16 M = tab_max_retrans[r->max_retrans & 3u];
    const s16 v_Left = static_cast<s16>(M - (static_cast<s16>(idle.MAX_retrans) - idle.max_retrans) + 1);
    idle.max_retrans = v_Left < 0 ? 0 : v_Left;
    idle.MAX_retrans = static_cast<u16>(M + 1);
    idle.ab_bsic = r->access_bursts.bsic;
    idle.estabcause = r->estabcause;
    idle.rach_random_size = r->rach_random_size;
    idle.Sleep[5] =
        idle.max_retrans > 0 ? static_cast<s16>(l1s2_8GenRandom(T > 8 ? T : 8) + 1) : static_cast<s16>(L1S_NEVER);
  } else {
    idle.Sleep[5] = L1S_NEVER;
  }

  // 15: paging reorganisation reads all blocks without access.
  const u8 pm = g.paging_param.paging_mode;
  if ((idle.paging_action == 2 || idle.paging_action == 3) && (pm == 2 || pm == 4)) {
    idle.Sleep[4] = static_cast<s16>(idle.Sleep[4] + g.t3);
    g.mode = L1S_MODE_PACK_CCCH;
    return;
  }
  // 16, 17.
  if (idle.PagingMode == 1 && idle.Sleep[1] > idle.dist_ext_to_normpag)
    idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] - idle.dist_ext_to_normpag);
  l1s14_ClearCFilterBlock();
  burst0_seen = 0;
  l1s6_13FoiReset(0);
}

// ---- Per-frame sequencer ---------------------------------------------------------------------------------
void l1s14_2RxCcchInPackFullCcch(u8 vp_Skip) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  if (idle.Burst == 0) burst0_seen = 1;
  u32 v_Code = 103;
  if (idle.Sleep[1] <= 0) {
    if (idle.Burst == 0) {
      idle.fn51_for_ext_split_pg = s_l1s_Gl.t3;
      if (gp.nc_reporting_cnt != L1S_NC_OFF) {
        --gp.nc_reporting_cnt;
        if (gp.nc_reporting_cnt == 0) {
          l1s9_23SendMpPackNC12MeasInd();
          gp.nc_reporting_cnt = gp.nc_reporting_period_cnt;
        }
      }
    }
    v_Code = 92;
  }
  l1s14_ServingBurst(v_Code, false, vp_Skip);
  ++idle.Burst;
}

void l1s14_3RxDecCcchInPackFullCcch(u8 vp_Skip) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  u32 v_Code = 102;
  if (idle.Sleep[1] <= 0) {
    if (l1s14_SplitPaging(idle.paging_action))
      l1s11_23CheckNextSplitPaging();
    else
      idle.Sleep[1] = static_cast<s16>(idle.Periode[1] - 3);  // the block began three frames ago
    v_Code = 101;
  }
  l1s14_ServingBurst(v_Code, true, vp_Skip);
  burst0_seen = 0;
  idle.Burst = 0;
}

void l1s14_1PackFullCcchAccessBurst() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  t_dsp_TxRachParam& r = par_RACH;
  r.Freq = s_l1s_Out.Freq;
  r.FreqBand = s_l1s_Out.FreqBand;
  r.BurstNumber = s_l1s_Out.BurstNumber;
  r.Start = L1S_RACH_QB;
  // One-phase access (cause 0x78, GSM 04.08 9.1.8): random bits 0 to 6, the value 0x7F is reserved.
  const u8 v_Size = idle.rach_random_size > 8 ? 8 : idle.rach_random_size;
  const u8 v_Random = idle.estabcause == 0x78 ? l1s2_8GenRandom(7) : l1s2_8GenRandom(static_cast<u8>(1u << v_Size));
  r.RachData = static_cast<u8>(idle.estabcause + v_Random);
  r.Bsic = idle.ab_bsic;
  r.ChannelMode = 0;
  r.AccessType = 0;
  dsp3_0CtrlTxRach(&r);
  l1s9_34SendMpPackAloha51Ind(static_cast<u8>(r.RachData & 0xFF));
  --idle.max_retrans;
  ++s_l1s_Dbg.Rach;
}

void l1s14_6ReadNeighBCCH() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const auto* o = reinterpret_cast<const t_pack_rx_BCCH_req*>(s_l1s_Gl.high_prio_ncell_msg);
  t_dsp_RxParam& n = s_l1s_Neigh;
  switch (n.BurstNumber) {
    case 0:
    case 1:
    case 2:
    case 3: {
      if (o == nullptr) {
        n.BurstNumber = 4;
        return;
      }
      const bool last = n.BurstNumber == 3;
      n.CCH_decoder = last;
      n.CCH_compare = n.Copy_CCH_CMI_BUFF = false;
      n.CmiBuffId = 1;
      n.Tsc = o->tsc;
      n.Freq = o->agc_arfcn.arfcn;
      n.FreqBand = l1s8_BandOfArfcn(n.Freq);
      n.Start = static_cast<s16>(o->exec_time.qb);
      n.Agc = o->agc_arfcn.agc == 4095 ? l1s6_11GetAgc(n.Freq) : o->agc_arfcn.agc;
      dsp5_1CtrlRxNormalBurst(&n);
      l1s56_17L1sExpect(last ? 124u : 122u, &n);
      s_l1s_Gl.ncell_BCCH_active = 1;
      if (!last) {
        ++n.BurstNumber;
      } else if (idle.ext_bcch != 0) {
        idle.ext_bcch = 0;
        n.BurstNumber = 0;
        idle.ext_bcch_reading_in_progress = 1;
      } else {
        n.BurstNumber = 4;
        idle.ext_bcch_reading_in_progress = 0;
      }
      return;
    }
    case 4:
      n.BurstNumber = 0;
      idle.Sleep[8] = L1S_NEVER;
      return;
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_NEIGH_BURST);
      return;
  }
}

void l1s14_ReleaseSingleMa() {
  t_ma_list*& ma = s_l1s_Gprs.ma_list[s_l1s_Lo.idle.single_idx_ma_list % L1S_MA_LISTS];
  if (ma != nullptr) RtkReleaseMemory(ma);
  ma = nullptr;
}

bool l1s14_SingleBlockArfcn(u16* pp_Freq) {
  const t_IDLE_local& idle = s_l1s_Lo.idle;
  const t_ma_list* ma = s_l1s_Gprs.ma_list[idle.single_idx_ma_list % L1S_MA_LISTS];
  if (ma == nullptr) return false;
  *pp_Freq = idle.single_add_one_frame ? l1s16_29CalcArfcnNextFrame(ma, idle.single_maio, idle.single_hsn)
                                       : l1s66_19CalcArfcn(ma, idle.single_maio, idle.single_hsn);
  return true;
}

void l1s14_5TxSingleUlBlock() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  t_dsp_TxParam& s = s_l1s_Single;
  if (l1s14_SingleBlockArfcn(&s.Freq)) s.FreqBand = l1s8_BandOfArfcn(s.Freq);
  switch (s.BurstNumber) {
    case 0:
      s_l1s_SetPwr.TS_nb = 1;
      s_l1s_SetPwr.FreqBand = s.FreqBand;
      dsp7_2CtrlSetTxPower(&s_l1s_SetPwr);
      [[fallthrough]];
    case 1:
    case 2:
    case 3:
      dsp5_2CtrlTxNormalBurst(&s);
      ++s.BurstNumber;
      return;
    case 4:
      s.BurstNumber = 0;
      idle.Sleep[10] = L1S_NEVER;
      l1s9_1SendCnfMsg(MP_pack_mode_ul_single_block_cnf);
      l1s14_ReleaseSingleMa();
      return;
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_SINGLE_BURST);
      return;
  }
}

void l1s14_4PackFullCcchSeq() {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  idle.OldSleepCounter = g.SleepCounter;
  u8 skip = 0, ba = 0;
  bool dummy = false;

  // 2: a neighbour reading ending or running.
  if (idle.Sleep[8] <= -2) {
    if (s_l1s_Neigh.BurstNumber == 4) {
      l1s14_ClearCFilterBlock();
      l1s14_RescheduleMissedPaging();
      burst0_seen = 0;
      if (s_l1s_Neigh.Start > L1S_LATE_QB) skip = 1;
    } else {
      skip = 1;
    }
  }
  // 3: a single block being sent.
  if (idle.Sleep[10] <= 0) {
    const u8 b = s_l1s_Single.BurstNumber;
    if (b >= 1 && b <= 3) {
      if (s_l1s_Single.Start > L1S_LATE_QB) skip = 1;
    } else if (b == 4) {
      if (s_l1s_Single.Start > L1S_LATE_QB) {
        skip = 1;
        l1s14_ClearCFilterBlock();
        l1s14_RescheduleMissedPaging();
      }
    } else {
      if (s_l1s_Single.Start > 5000) dummy = true;
      if (s_l1s_Single.Start > L1S_LATE_QB) l1s8_2ModeIgnDspRead();
    }
  }

  // 4: the 51-multiframe plan.
  const u8 t3 = g.t3;
  const bool comb = l1s14_Combined();
  if (t3 % 10 == 0 && t3 <= 50) {
    l1s58_14CheckHighPrioNcellQueue();
  } else if (t3 >= 2 && t3 <= 5) {
    l1s14_BcchBurst(t3);
  } else if (t3 == 9 || t3 == 15 || t3 == 19) {
    l1s14_3RxDecCcchInPackFullCcch(skip);
  } else if (t3 >= 6 && t3 <= 18 && t3 % 10 != 0 && t3 % 10 != 1) {
    if ((t3 == 6 || t3 == 16) && idle.Sleep[8] >= 0) ba = 1;
    if (t3 == 12) l1s6_4FoiHandling();
    l1s14_2RxCcchInPackFullCcch(skip);
  } else if (!comb && t3 >= 22 && t3 % 10 != 0 && t3 % 10 != 1) {
    if (t3 % 10 == 5 || t3 % 10 == 9)
      l1s14_3RxDecCcchInPackFullCcch(skip);
    else
      l1s14_2RxCcchInPackFullCcch(skip);
  }

  // 5: extended-measurement period.
  t_l1s_Gprs& gp = s_l1s_Gprs;
  if (idle.Sleep[6] > 0 && idle.Sleep[6] != L1S_NEVER) --idle.Sleep[6];
  if (idle.Sleep[6] <= 0) {
    bool v_All = gp.nb_ext_meas != 0;
    for (u8 i = 0; i < gp.nb_ext_meas && i < 32; ++i)
      if (gp.nr_ext_rxlev[i] < 5) v_All = false;
    if (v_All) l1s9_24SendMpPackExtMeasInd();
    idle.Sleep[6] = L1S_NEVER;
  }

  // 6: access bursts in the RACH slots.
  if (idle.Sleep[5] != L1S_NEVER) {
    if (idle.Sleep[5] > 0 && l1s14_RachSlot(t3)) --idle.Sleep[5];
    if (idle.Sleep[5] == 0) {
      l1s14_1PackFullCcchAccessBurst();
      ba = 0;
      if (idle.max_retrans < 1) {
        idle.MAX_retrans = 0;
        idle.Sleep[5] = L1S_NEVER;
      } else {
        idle.Sleep[5] = static_cast<s16>(l1s2_8GenRandom(idle.tx_integer) + idle.s);
      }
    }
  }

  // 7: neighbour BCCH reading.
  if (idle.Sleep[8] <= -3) {
    l1s14_6ReadNeighBCCH();
    ba = 0;
  } else if (idle.Sleep[8] != L1S_NEVER) {
    --idle.Sleep[8];
    if (idle.Sleep[8] <= 0) {
      const auto* o = reinterpret_cast<const t_default*>(g.high_prio_ncell_msg);
      s_l1s_Neigh.Start = o != nullptr ? static_cast<s16>(o->exec_time.qb) : 0;
      s_l1s_Neigh.BurstNumber = 0;
    }
  }

  // 8: uplink single block.
  if (idle.Sleep[10] > 0 && idle.Sleep[10] != L1S_NEVER) --idle.Sleep[10];
  if (idle.Sleep[10] <= 0) {
    if (idle.Sleep[8] <= 0) {
      // A neighbour reading holds the frame: the block is not sent, its allocation is given back
      // and the order answered as not sent.
      l1s9_15SendErrorInd(L1S_ERR_SINGLE_DROPPED);
      l1s14_ReleaseSingleMa();
      l1s9_37SendMpPackUlSingleBlockNotSent();
      s_l1s_Single.BurstNumber = 0;
      idle.Sleep[10] = L1S_NEVER;
    } else {
      if (dummy) {
        s_l1s_Dummy.Start = 4039;
        dsp1_6CtrlInsertDummyPattern(&s_l1s_Dummy);
      }
      l1s14_5TxSingleUlBlock();
      ba = 0;
    }
  }

  // 9, 10.
  if (ba != 0 && g.ba_length != 0) l1s11_17PowerMeasOnBaList(4);
  if (idle.Sleep[1] != L1S_NEVER) --idle.Sleep[1];
}
