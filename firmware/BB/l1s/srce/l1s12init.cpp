// Entry into packet idle on the 52-multiframe (a cell with a PBCCH): the
// PBCCH and PCCCH timeslots and allocations, split paging on the PCCCH blocks
// of GSM 05.02 (twelve radio blocks per 52-multiframe), the PSI schedule, the
// downlink signalling counter, the gains and the measurement report period
// (carried over from another GPRS mode).
#include "basictypes.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"

namespace {

// First frame of each radio block B0..B11 in the 52-multiframe (GSM 05.02).
constexpr u8 a_l1s_PccchIndex[12] = {0, 4, 8, 13, 17, 21, 26, 30, 34, 39, 43, 47};
// 6240 is 120 whole 52-multiframes, so adding it leaves the position within the multiframe
// unchanged.
constexpr s32 kPsiDelay = 6240;

}  // namespace

// Builds a list whose first word is the carrier count. A frequency count of 0 or 255 means no own
// allocation, so the list becomes the single carrier vp_Bcch. Larger counts are cut to L1_MA_MAX
// because the local array has room for no more.
void l1s12_InstallAllocation(u8 vp_Index, const t_freq_alloc& rp_Alloc, u16 vp_Bcch) {
  u16 list[1 + L1_MA_MAX];
  if (rp_Alloc.nb_freq == 255 || rp_Alloc.nb_freq == 0) {
    list[0] = 1;
    list[1] = vp_Bcch;
  } else {
    const u16 n = rp_Alloc.nb_freq <= L1_MA_MAX ? rp_Alloc.nb_freq : L1_MA_MAX;
    list[0] = n;
    for (u16 i = 0; i < n; ++i) list[1 + i] = rp_Alloc.ma[i];
  }
  l1s16_18HoppingInit(vp_Index, 2, list);
}

namespace {

// Bits 12 to 15 are ignored, so a word that carries only the 0x8000 marker does not count as a
// paging block.
bool AnyPagingBlock() {
  for (u16 w : s_l1s_Gprs.split_paging_param.b)
    if (w & 0x0FFE) return true;  // blocks B1 to B11
  return false;
}

}  // namespace

// Adds the distance to the next own block to Sleep[1], so the caller must first set Sleep[1] and
// fn52_for_ext_split_pg to the same starting point. An earlier dummy mark (+2) is taken off first,
// otherwise it would pile up from block to block.
void l1s12_23CheckNextSplitPaging() {
  t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
  u8& action = s_l1s_Gprs.PagingAction52;
  const t_split_paging_param& sp = s_l1s_Gprs.split_paging_param;
  if (action == 2 || action == 3) action = static_cast<u8>(action - 2);
  if (!AnyPagingBlock()) {
    p.Sleep[1] = L1S_NEVER;
    return;
  }
  // The paging pattern repeats after 64 multiframes, which is 3328 frames. The word index comes
  // from the current frame and f from the stored position, so both must lie in the same
  // multiframe.
  u32 m = static_cast<u32>(s_l1s_Gl.fn / 52) % 64;
  const u8 f = p.fn52_for_ext_split_pg;
  // The first block starting more than one frame after f.
  u8 idx = 0;
  while (idx < 12 && a_l1s_PccchIndex[idx] <= f + 1) ++idx;
  s32 d = 0;
  s32 r = f;
  bool crossed = false;
  // B11 starts at 47, so from 46 on no block is left and the search moves to the next multiframe.
  // With f = 47 and B3 set there, d is 5 + 13 = 18, and 47 + 18 is frame 13 of that multiframe.
  if (f >= 46) {
    m = (m + 1) % 64;
    d = 52 - f;
    r = 0;
    crossed = true;
    idx = 1;
  }
  // Bit n of a multiframe's word selects radio block Bn, as RR builds it from the paging groups
  // (B0 always carries the PBCCH).
  for (u32 round = 0; round < 65; ++round) {
    // There are 65 rounds for 64 words, so the starting word is visited a second time from B1.
    // This finds a block that lies before f and recurs only one full cycle later.
    for (u8 j = idx < 1 ? u8{1} : idx; j < 12; ++j) {
      if ((sp.b[m] >> j) & 1u) {
        d += a_l1s_PccchIndex[j] - r;
        if (d < 1) {
          l1s_Defense(DIN_BLOCKING_ERROR, 0x130C1701);
          return;
        }
        if (sp.b[m] & 0x8000) action = static_cast<u8>(action + 2);  // dummy block
        p.Sleep[1] = static_cast<s16>(p.Sleep[1] + d);
        return;
      }
    }
    m = (m + 1) % 64;
    // The first step covers just the rest of the current multiframe, later ones a whole one. From
    // f = 4 with B1 next, 48 + 4 gives 52.
    d += crossed ? 52 : 52 - f;
    crossed = true;
    idx = 1;
    r = 0;
  }
  p.Sleep[1] = L1S_NEVER;
}

// For action 0 the counter scales with the paging cycle: 64 gives 90, 8 gives 11, and anything
// below 8 gets the floor of 10. Actions other than 0 and 2 keep the running value.
u16 l1s12_InitialDsc(u8 vp_PagingAction, u8 vp_SplitPgCycle, u16 vp_Current) {
  if (vp_PagingAction == 0) return vp_SplitPgCycle >= 8 ? static_cast<u16>(90u * vp_SplitPgCycle / 64) : 10;
  if (vp_PagingAction == 2) return 1080;
  return vp_Current;
}

// With a null request only the schedule and buffer flags are reset and the cell parameters stay as
// they are. Slots 2 to 10 are wiped, so a caller that wants to keep one must save it beforehand.
void l1s12_22GeneralIdleInit(const void* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  p.Action = 254;
  gp.PagingExpectCode52 = 0;
  p.Burst = 0;
  p.OldSleepCounter = 0;
  g.SleepCounter = 0;
  for (u8 i = 2; i < 11; ++i) {
    p.Sleep[i] = L1S_NEVER;
    p.Periode[i] = static_cast<s16>(-1);
  }
  s_l1s_Neigh.CmiBuffId = 1;
  s_l1s_Neigh.CCH_compare = s_l1s_Neigh.Copy_CCH_CMI_BUFF = false;
  if (pp_Req == nullptr) return;
  const auto* r = static_cast<const t_pack_mode_idle_52_req*>(pp_Req);
  gp.psi_param = r->psi_param;
  g.psi_to_decode.period_start = r->psi_to_decode.period_start;
  if (!l1s16_SetAvailPbcchBlocks(r->pccch_org.bs_pbcch_blks)) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x130C1600);
    return;
  }
  // 255 is turned into 0 before the count is read back, so the sums below work with a real number
  // of extra PBCCH blocks.
  if (r->pccch_org.bs_pbcch_blks == 255) {
    gp.pccch_org.bs_pbcch_blks = 0;
    gp.psi_param.psi_count_hr = 0;
  }
  l1s16_24InitPsiData(&r->psi_to_decode);
  const u8 bs = gp.pccch_org.bs_pbcch_blks;
  gp.avail_hr_pbcch_in_per = static_cast<u8>(gp.psi_param.psi_count_hr + (bs != 0 ? 2 : 1));
  // With one extra block, a high-rate count of 2 and a PSI1 period of 4, the high rate takes 4
  // blocks and the low rate gets 2 * 4 - 4 = 4. A negative result is raised to 0, since the cast
  // to u8 would wrap it.
  const s32 lr = (bs + 1) * static_cast<s32>(gp.psi_param.psi1_repeat_period) - gp.avail_hr_pbcch_in_per;
  gp.avail_lr_pbcch_in_per = static_cast<u8>(lr > 0 ? lr : 0);
  p.paging_action = r->paging_action;
  const u16 cycle = r->split_paging_param.split_pg_cycle;
  p.split_pg_cycle = static_cast<u8>(cycle > 255 ? 255 : cycle);
  gp.bs_pag_blks_res = r->pccch_org.bs_pag_blks_res;
  gp.bs_prach_blks = r->pccch_org.bs_prach_blks;
  gp.split_paging_param = r->split_paging_param;
  gp.PagingAction52 = 0;
  if (r->paging_param.paging_mode == 0) gp.PagingMode52 = 0;
  p.fn52_for_ext_split_pg = static_cast<u8>(g.fn % 52);
  if (r->paging_action != 4) {
    // The search adds to Sleep[1], so it has to start from 0, after the split paging words and the
    // frame position have been stored.
    p.Sleep[1] = 0;
    l1s12_23CheckNextSplitPaging();
    if (p.Sleep[1] == L1S_NEVER) {
      // A cycle without a paging block from the network: nothing to read.
      l1s_Defense(DIN_NON_BLOCKING_ERROR, 0x130C1601);
    }
    // 3328 frames divided by the cycle: 64 gives 52. Cycles of 8 or less share 416, which also
    // avoids a division by zero.
    p.Periode[1] = p.split_pg_cycle >= 9 ? static_cast<s16>(3328 / p.split_pg_cycle) : 416;
  } else {
    p.Sleep[1] = L1S_NEVER;
    p.Periode[1] = 52;
  }
  g.paging_param = r->paging_param;
  g.dsc = g.dsc_act = l1s12_InitialDsc(r->paging_action, p.split_pg_cycle, g.dsc);
  s_l1s_Ftm.RLTC_DBG = g.dsc;
  t_global_power_control_param& pc = gp.global_power_control_param;
  pc = r->global_power_control_param;
  // 255 stands for an absent value here and must be replaced before l1s12_SetGains multiplies pb.
  if (pc.n_avg_i == 255) pc.n_avg_i = 2;
  if (pc.pb == 255) pc.pb = 0;
}

// A gain from the request wins, then a fresh one for a changed carrier, otherwise the old one
// stays. This needs pb already stored and c0_arfcn still holding the previous cell. With pb = 3 a
// gain of -100 becomes -112 for the other carriers.
void l1s12_SetGains(u16 vp_Arfcn, s16 vp_Agc) {
  t_seq_global& g = s_l1s_Gl;
  if (vp_Agc != L1_AGC_NONE) {
    g.c0_agc = vp_Agc;
  } else if (vp_Arfcn != g.c0_arfcn) {
    g.c0_agc = l1s6_11GetAgc(vp_Arfcn);
  }
  // Off the BCCH carrier the PBCCH and PCCCH may be sent Pb lower (2 dB steps, 4 half-dB units each).
  s32 agc = g.c0_agc - 4 * static_cast<s32>(s_l1s_Gprs.global_power_control_param.pb);
  if (agc < -220) agc = -220;
  g.cn_agc = s_l1s_Gprs.pbcch_agc = static_cast<s16>(agc);
}

s16 l1s12_FirstPbcchSleep(const t_psi_to_decode* pp_Psi) {
  const t_seq_global& g = s_l1s_Gl;
  s16 d;
  if (pp_Psi->psi_to_decode == 2 || pp_Psi->psi_to_decode == 3) {
    d = l1s16_20IdleSetPbcch(pp_Psi);
  } else {
    // An odd period_start searches from the current frame, an even one from kPsiDelay frames
    // later, wrapped at the hyperframe length.
    const s32 from = (pp_Psi->period_start & 1) ? g.fn : (g.fn + kPsiDelay) % 2715648;
    d = l1s16_23SynchronizeHrLrPsi(from);
  }
  // Local frames begin at the PCCCH timeslot, so a PBCCH on a lower timeslot falls in the frame
  // before. If that leaves no frame to wait, the slot moves to a full PSI1 period: 208 frames for
  // a period of 4.
  if (d != L1S_NEVER && g.pbcch_ts < s_l1s_Lo.pack_idle_52.pccch_ts) {
    --d;
    const u8 per = s_l1s_Gprs.psi_param.psi1_repeat_period ? s_l1s_Gprs.psi_param.psi1_repeat_period : 1;
    if (d == 0) d = static_cast<s16>(52 * per);
  }
  return d;
}

void l1s12_3IdleInit(const t_pack_mode_idle_52_req* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  const u8 v_Old = g.mode;
  if (v_Old != L1S_MODE_PACK_IDLE_52 && v_Old != L1S_MODE_IDLE_ALL_CCCH) v_dpw_SleepBitField |= 4;
  l1s6_16SetNewScellTime(pp_Req->exec_time, pp_Req->gsm_time);
  l1s18_4ContMeasure(v_Old, L1S_MODE_PACK_IDLE_52);
  // Saved now because the general init below clears this slot.
  const s16 v_Report = p.Sleep[4];
  l1s12_22GeneralIdleInit(pp_Req);
  gp.skip_first_frame52 = 0;
  gp.NbMeasuresLeft52 = 0;
  p.HighNeighAction = 254;
  gp.NeighAction52 = 254;
  g.pbcch_ts = pp_Req->timeslot_pbcch;
  gp.pbcch_tsc = pp_Req->tsc_pbcch;
  p.pccch_ts = pp_Req->timeslot_pccch;
  gp.pccch_tsc = pp_Req->tsc_pccch;
  g.first_slot = p.pccch_ts;
  const u16 v_Arfcn = pp_Req->agc_arfcn.arfcn;
  l1s12_InstallAllocation(32, pp_Req->freq_alloc_pbcch, v_Arfcn);
  l1s12_InstallAllocation(34, pp_Req->freq_alloc_pccch, v_Arfcn);
  gp.pbcch_maio = pp_Req->freq_alloc_pbcch.maio;
  gp.pbcch_hsn = pp_Req->freq_alloc_pbcch.hsn;
  gp.pbcch_freq_band = pp_Req->freq_alloc_pbcch.freq_band;
  gp.pccch_maio = pp_Req->freq_alloc_pccch.maio;
  gp.pccch_hsn = pp_Req->freq_alloc_pccch.hsn;
  gp.pccch_freq_band = pp_Req->freq_alloc_pccch.freq_band;
  g.FreqBand = gp.pccch_freq_band;
  p.ext_bcch = 0;
  s_l1s_Out.Start = 0;
  s_l1s_Out.Tsc = gp.pccch_tsc;
  s_l1s_Out.CmiBuffId = 1;
  s_l1s_Out.CCH_decoder = s_l1s_Out.CCH_compare = s_l1s_Out.Copy_CCH_CMI_BUFF = false;
  // A timeslot lasts 625 quarter bits. With the PBCCH on timeslot 0 and the PCCCH on 2, (0 - 2) &
  // 7 is 6, so the window opens at 3750.
  s_l1s_Out_Pbcch.Start = static_cast<s16>(625 * ((g.pbcch_ts - p.pccch_ts) & 7));
  s_l1s_Out_Pbcch.Tsc = gp.pbcch_tsc;
  s_l1s_Out_Pbcch.CmiBuffId = 1;
  s_l1s_Out_Pbcch.CCH_decoder = s_l1s_Out_Pbcch.CCH_compare = s_l1s_Out_Pbcch.Copy_CCH_CMI_BUFF = false;
  gp.nc_mode = pp_Req->nc_meas_param.nc_mode;
  gp.nc_reporting_period_i = pp_Req->nc_meas_param.nc_reporting_period_i;
  gp.nc_reporting_period_t = pp_Req->nc_meas_param.nc_reporting_period_t;
  l1s12_SetGains(v_Arfcn, pp_Req->agc_arfcn.agc);
  const bool v_FromGprs = v_Old >= L1S_MODE_PACK_IDLE_51;
  // c0_arfcn still names the previous cell here. Results are restarted on a new cell or on entry
  // from outside GPRS; the neighbour list position is restarted only in the latter case.
  if (!v_FromGprs || v_Arfcn != g.c0_arfcn) {
    v_l1s_FoiStabilized = 0;
    l1s16_33ResetBcchPower52();
    if (!v_FromGprs) {
      l1s_BaIndexToNextCarrier();
      s_l1s_Lo.idle.dsp_read_ba_index = g.ba_index;
      gp.PtrGprsNeighPower = &gp.GprsNeighPower[5 * g.ba_index];
      l1s16_31ResetNcellPower51();
      gp.time_reference = 0;
    }
    l1s16_32ResetExtPower51();
    gp.ext_int_arfcn = 0xFFFF;
    gp.c_algo.iteration_index = 1;
    v_l1s__ncmeas_init = 1;
  } else {
    v_l1s__ncmeas_init = 0;
  }
  gp.ext_index = 0;
  gp.dsp_read_ext_index = 0;
  gp.int_meas.idle_index = 1;
  l1s16_35Update_N_AVG_I(gp.global_power_control_param.n_avg_i);
  const bool split = p.paging_action == 0 || p.paging_action == 2;
  p.Periode[4] = split ? l1s12_MeasReportPeriod(p.split_pg_cycle) : 208;
  // On a fresh entry the report lands on frame 1 of a multiframe: with a period of 208 at position
  // 10, the distance is 199.
  p.Sleep[4] = v_FromGprs ? v_Report : static_cast<s16>(p.Periode[4] + 1 - g.fn % 52);
  // The offset is only stored here and applied by l1s12_29IdleInitPart2; the counter keeps the
  // mobile awake until then.
  if (pp_Req->exec_time.qb != 0) {
    v_l1s_QbOffset_52 = static_cast<s16>(pp_Req->exec_time.qb);
    if (p.AwakeCounter < 2) p.AwakeCounter = 2;
  }
  v_l1s_last_mode = v_Old;
  if (v_Old < L1S_MODE_PACK_IDLE_52 || v_Old == L1S_MODE_PACK_CCCH || v_Old == L1S_MODE_PACK_CCCH_2)
    g.c0_arfcn = 0xFFFF;
  // l1s12_0IdleBuildMinSleepTime accepts no other mode, so the STEP1 mode may be set only after it
  // has run.
  g.mode = L1S_MODE_PACK_IDLE_52;
  l1s16_4InitGammaFilter(v_Arfcn);
  g.c0_arfcn = v_Arfcn;
  p.Sleep[0] = l1s12_FirstPbcchSleep(&pp_Req->psi_to_decode);
  if (pp_Req->paging_action == 2) {
    // Paging reorganisation: every PCCCH block is read.
    g.mode = L1S_MODE_PACK_PCCCH_STEP1;
    burst0_seen = 0;
    gp.c_algo.level_sum = 0;
    gp.c_algo.level_sumpb = 0;
    gp.c_algo.cn_calculation_preempt = 0;
  } else {
    l1s12_0IdleBuildMinSleepTime();
    g.mode = L1S_MODE_PACK_IDLE_52_STEP1;
    l1s6_13FoiReset(0);
  }
}
