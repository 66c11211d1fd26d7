// Entry into packet idle on the 51-multiframe: the serving cell's time and
// carrier, the paging schedule (split paging or the GSM paging group), the
// downlink signalling counter, power-control parameters, the measurement
// report period, NC reporting and the filters. Nothing is programmed in the
// DSP here: the mode's per-frame sequencer (l1s11seq) does that from the
// state set up here.
#include "basictypes.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"
#include "l1t.h"

namespace {

bool SplitPaging(u8 vp_PagingAction) { return vp_PagingAction == 0 || vp_PagingAction == 2; }

}  // namespace

u8 v_l1s__ncmeas_init;

// Resets the idle state, then plans paging from the request. A null request stops after the reset,
// with no paging planned. The sleep slots are wiped here, so a caller that wants to keep one has
// to save it first.
void l1s11_22GeneralIdleInit(const void* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  // 254 is no step of l1s11_7IdleSeq and would end in its default error, so
  // l1s11_0IdleBuildMinSleepTime has to choose a real action before the sequencer plays one.
  idle.Action = 254;
  idle.NeighAction = 254;
  idle.Burst = 0;
  idle.OldSleepCounter = 0;
  g.SleepCounter = 0;
  for (u8 i = 0; i < 11; ++i) {
    idle.Sleep[i] = L1S_NEVER;
    if (i >= 2) idle.Periode[i] = static_cast<s16>(-1);  // 65535: no period
  }
  s_l1s_Cbch.CmiBuffId = 1;
  s_l1s_Cbch.CCH_decoder = s_l1s_Cbch.CCH_compare = s_l1s_Cbch.Copy_CCH_CMI_BUFF = false;
  s_l1s_Neigh.CmiBuffId = 1;
  s_l1s_Neigh.CCH_decoder = s_l1s_Neigh.CCH_compare = s_l1s_Neigh.Copy_CCH_CMI_BUFF = false;
  if (pp_Req == nullptr) return;
  const auto* r = static_cast<const t_pack_mode_idle_51_req*>(pp_Req);
  idle.paging_action = r->paging_action;
  const u16 cycle = r->split_paging_param.split_pg_cycle;
  idle.split_pg_cycle = static_cast<u8>(cycle > 255 ? 255 : cycle);
  s_l1s_Gprs.split_paging_param = r->split_paging_param;
  const t_paging_param& pp = r->paging_param;
  if (SplitPaging(r->paging_action)) {
    idle.PagingAction = 0;
    if (pp.paging_mode == 0) idle.PagingMode = 0;
    idle.fn51_for_ext_split_pg = g.t3;
    idle.Sleep[1] = 0;
    l1s11_23CheckNextSplitPaging();
    g.paging_param.bs_ag_blk_res = pp.bs_ag_blk_res;
    idle.Periode[1] = l1s11_SplitPagingPeriod(idle.split_pg_cycle);
  } else {
    if (pp.paging_mode == 0) {
      idle.PagingAction = 0;
      idle.PagingMode = 0;
    } else if (pp.paging_mode == 1) {
      idle.PagingAction = 4;
      idle.PagingMode = 1;
    }
    g.paging_param.bs_pa_frms = pp.bs_pa_frms;
    g.paging_param.bs_ag_blk_res = pp.bs_ag_blk_res;
    g.paging_param.paging_index = pp.paging_index;
    g.paging_param.paging_mfrm_index = pp.paging_mfrm_index;
    // A count of 0 is taken as 1, which keeps the modulo below defined and the period at one
    // multiframe or more.
    const u8 bs = pp.bs_pa_frms ? pp.bs_pa_frms : 1;
    idle.Periode[1] = static_cast<s16>(51 * bs);
    if (pp.paging_mfrm_index >= bs || pp.paging_index + pp.bs_ag_blk_res > 8) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130B1600);
      return;
    }
    // Frames from now to the group's block. With bs 4, group multiframe 0, current multiframe 2, a
    // table entry of 6 and t3 10, this is -102 + 6 - 10 = -106; adding the 204-frame cycle gives
    // 98. A block due in this very frame also waits a full cycle.
    s32 d = 51 * (pp.paging_mfrm_index - static_cast<s32>((g.fn / 51) % bs)) +
            a_l1s_CcchIndex[pp.paging_index + pp.bs_ag_blk_res] - g.t3;
    if (d < 1) d += 51 * bs;
    idle.Sleep[1] = static_cast<s16>(d);
  }
  g.dsc = g.dsc_act = l1s11_InitialDsc(r->paging_action, idle.split_pg_cycle, pp.bs_pa_frms);
  s_l1s_Ftm.RLTC_DBG = g.dsc;
  t_global_power_control_param& pc = s_l1s_Gprs.global_power_control_param;
  pc = r->global_power_control_param;
  if (pc.n_avg_i == 255) pc.n_avg_i = 2;
  pc.pb = 0;
}

// The old mode and the old carrier decide what survives the change, so g.mode and g.c0_arfcn are
// overwritten late, after the comparisons with them.
void l1s11_3IdleInit(const t_pack_mode_idle_51_req* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  const u8 v_Old = g.mode;
  if (v_Old != L1S_MODE_PACK_IDLE_51 && v_Old != L1S_MODE_PACK_CCCH) v_dpw_SleepBitField |= 4;
  // Results still due from a GSM mode's blocks have no row in packet idle: they are ignored.
  if (v_Old < L1S_MODE_PACK_IDLE_51) l1s8_13SelectIgnDspRead(1, 88);
  l1s6_16SetNewScellTime(pp_Req->exec_time, pp_Req->gsm_time);
  l1s18_4ContMeasure(v_Old, L1S_MODE_PACK_IDLE_51);
  // Saved before the general reset wipes Sleep[4]: on entry from a packet mode the running report
  // period goes on from this distance.
  const s16 v_Report = idle.Sleep[4];
  l1s11_22GeneralIdleInit(pp_Req);
  gp.skip_first_frame51 = 0;
  v_l1s_redpag_skip_first_frame = 0;
  v_l1s_pagdec_monitleft = 0;
  idle.TOI_count = 0;
  idle.ext_bcch = 0;
  idle.Tsc = pp_Req->tsc;
  const u16 v_Arfcn = pp_Req->agc_arfcn.arfcn;
  g.FreqBand = l1s8_BandOfArfcn(v_Arfcn);
  s_l1s_Out.Start = 0;
  s_l1s_Out.Freq = v_Arfcn;
  s_l1s_Out.FreqBand = g.FreqBand;
  s_l1s_Out.Tsc = idle.Tsc;
  s_l1s_Out.CmiBuffId = 1;
  s_l1s_Out.CCH_decoder = s_l1s_Out.CCH_compare = s_l1s_Out.Copy_CCH_CMI_BUFF = false;
  // NC reporting periods are kept as the exponents they arrive as.
  gp.nc_mode = pp_Req->nc_meas_param.nc_mode;
  gp.nc_reporting_period_i = pp_Req->nc_meas_param.nc_reporting_period_i;
  gp.nc_reporting_period_t = pp_Req->nc_meas_param.nc_reporting_period_t;
  if (gp.ext_int_arfcn != 0xFFFF) {
    gp.ext_int_arfcn = 0xFFFF;
    gp.int_meas.idle_index = 1;
    gp.int_meas.intf[1].first_meas_done = 0;
  }
  // An awake count of 1 or more keeps l1s11_9DspReadSetSleepTime from asking for sleep right after
  // the timing shift.
  if (pp_Req->exec_time.qb != 0) {
    dsp7_3CtrlAdjustToi(static_cast<s16>(pp_Req->exec_time.qb));
    if (idle.AwakeCounter < 2) idle.AwakeCounter = 2;
  }
  // A gain in the request wins; without one, a new carrier takes its looked-up level and an
  // unchanged carrier keeps the gain already tracked.
  if (pp_Req->agc_arfcn.agc != L1_AGC_NONE) {
    g.c0_agc = g.cn_agc = pp_Req->agc_arfcn.agc;
  } else if (v_Arfcn != g.c0_arfcn) {
    g.c0_agc = g.cn_agc = l1s6_11GetAgc(v_Arfcn);
  }
  g.paging_param.comb = pp_Req->paging_param.comb;
  const bool v_FromGprs = v_Old >= L1S_MODE_PACK_IDLE_51;
  if (v_FromGprs) {
    // Same carrier: the filters and NC measurements carry on. A new carrier restarts the serving
    // and extended levels but keeps the neighbour levels, which are reset on entry from a GSM
    // mode.
    if (v_Arfcn == g.c0_arfcn) {
      v_l1s__ncmeas_init = 0;
    } else {
      v_l1s_FoiStabilized = 0;
      l1s16_30ResetBcchPower51();
      l1s16_32ResetExtPower51();
      gp.c_algo.iteration_index = 1;
      v_l1s__ncmeas_init = 1;
    }
  } else {
    v_l1s_FoiStabilized = 0;
    l1s16_30ResetBcchPower51();
    l1s_BaIndexToNextCarrier();
    idle.dsp_read_ba_index = g.ba_index;
    gp.PtrGprsNeighPower = &gp.GprsNeighPower[5 * g.ba_index];
    l1s16_31ResetNcellPower51();
    l1s16_32ResetExtPower51();
    gp.time_reference = 0;
    gp.c_algo.iteration_index = 1;
    v_l1s__ncmeas_init = 1;
  }
  gp.ext_index = 0;
  gp.dsp_read_ext_index = 0;
  l1s16_35Update_N_AVG_I(gp.global_power_control_param.n_avg_i);
  idle.Periode[4] = l1s11_MeasReportPeriod(idle.paging_action, idle.split_pg_cycle, g.paging_param.bs_pa_frms);
  // The first report falls on frame 2 of a multiframe when the period is a multiple of 51: with
  // period 102 and t3 10 it is 94 frames away, and 10 + 94 = 2 * 51 + 2. A normal BCCH block
  // starts on that frame too, a tie that action 27 resolves.
  idle.Sleep[4] = v_FromGprs ? v_Report : static_cast<s16>(idle.Periode[4] - g.t3 + 2);
  if (gp.nc_mode != 0) {
    l1s11_24StartNc12Idle51Meas(v_l1s__ncmeas_init != 0);
  } else {
    gp.nc_reporting_period_cnt = 0xFFFF;
    gp.nc_reporting_cnt = 0xFFFF;
  }
  g.mode = L1S_MODE_PACK_IDLE_51;
  l1s16_4InitGammaFilter(v_Arfcn);
  g.c0_arfcn = v_Arfcn;
  const u8 pm = pp_Req->paging_param.paging_mode;
  // This branch returns before a BCCH reading or a first action is planned.
  if (pp_Req->paging_action == 2 || pp_Req->paging_action == 3 || pm == 2 || pm == 4) {
    // Paging reorganisation: every CCCH block is read in packet mode.
    g.mode = L1S_MODE_PACK_CCCH;
    l1s16_0InitCFilter(v_Arfcn);
    return;
  }
  gp.si2ter_tc4_decoded = 0;
  gp.si13_decoded = 0;
  l1s11_2IdleSetBcch(&pp_Req->si_to_decode);
  if (pm != 0 && pp_Req->paging_action != 0) l1s6_15CalcExtPag(&g.paging_param);
  if (idle.PagingMode == 1 &&
      (pp_Req->paging_action == 1 || pp_Req->paging_action == 3 || pp_Req->paging_action == 4)) {
    // The extended block lies dist_ext_to_normpag frames before the normal one. With Sleep[1] 60
    // and a distance of 38 it is read in 22 frames; with Sleep[1] 30 it has already gone by, so
    // the first block read is the normal one.
    if (idle.Sleep[1] > idle.dist_ext_to_normpag)
      idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] - idle.dist_ext_to_normpag);
    else
      idle.PagingAction = 0;
  }
  l1s6_13FoiReset(0);
  l1s16_0InitCFilter(v_Arfcn);
  v_l1s_Nb_MonitoringTotal = v_l1s_Nb_MonitoringLeft = v_l1s_Nb_Ext_MonitoringLeft = 0;
  if (g.ba_length != 0) v_l1s_Nb_MonitoringTotal = v_l1s_Nb_MonitoringLeft = l1s16_41ComputeNbMonitoring(g.ba_length);
  l1s11_0IdleBuildMinSleepTime();
}
