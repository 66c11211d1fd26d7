// PBCCH reading (the PSI broadcast of GSM 04.60 with PSI1_REPEAT_PERIOD,
// PSI_COUNT_HR and PSI_COUNT_LR), the MAC header of downlink control blocks,
// the one-level mode stack of packet idle on the 52-multiframe, the BA-list
// monitoring count of paging blocks and the power-history resets.
#include "basictypes.h"
#include "din3def.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"

u8 old_mode, new_mode, mode_nesting;
s8 mode_action;
u8 burst0_seen;
u8 v_l1s_Nb_MonitoringTotal, v_l1s_Nb_MonitoringLeft, v_l1s_Nb_Ext_MonitoringLeft;

namespace {

constexpr s32 kHyperframe = 2715648;
constexpr s32 kPsiDelay = 6240;  // 120 multiframes

u8 PsiPeriod() { return s_l1s_Gprs.psi_param.psi1_repeat_period ? s_l1s_Gprs.psi_param.psi1_repeat_period : 1; }

u8 PbcchBlocks() {
  const u8 b = s_l1s_Gprs.pccch_org.bs_pbcch_blks;
  return b == 255 ? 1 : static_cast<u8>((b & 3) + 1);
}

// Frames from `vp_Fn` to the start of the next multiframe whose index is 0 modulo P,
// counted as in the frame part: the rest of this multiframe and the whole ones before it.
s16 NextPsi1Distance(s32 vp_Fn, s32 vp_Ref) {
  const s32 p = PsiPeriod();
  return static_cast<s16>((52 - vp_Fn % 52) + 52 * (p - 1 - ((vp_Ref / 52) % p)));
}

}  // namespace

void l1s16_InitGprsGlobals() {
  // The kernel's pools start afresh with the task: allocations are forgotten, not released.
  s_l1s_Gprs = t_l1s_Gprs{};
  s_l1s_Gprs.ext_int_arfcn = 0xFFFF;
  s_l1s_Gprs.nc_reporting_cnt = s_l1s_Gprs.nc_reporting_period_cnt = 0xFFFF;
  s_l1s_Gprs.int_meas.idle_index = 1;
  // No serving PBCCH or neighbour BCCH reading planned for packet transfer.
  t_tran_local& t = s_l1s_Lo.tran;
  t.scell_queue_var.pbcch_action = L1S_PBCCH_IDLE;
  t.scell_queue_var.pbcch_act_fn = L1S_NEVER;
  t.scell_queue_var.pbcch_act_ts = 255;
  t.scell_queue_var.pbcch_supressed = 0;
  t.ncell_queue_var.bcch_state = L1S_BCCH_NONE;
  t.ncell_queue_var.bcch_frame_cntr = 255;
  old_mode = new_mode = mode_nesting = 0;
  mode_action = 0;
  burst0_seen = 0;
}

bool l1s16_SetAvailPbcchBlocks(u8 vp_BsPbcchBlks) {
  static const u8 k_Starts[4][4] = {{0, 0, 0, 0}, {0, 26, 0, 0}, {0, 13, 26, 0}, {0, 13, 26, 39}};
  u8 n;
  if (vp_BsPbcchBlks == 255)
    n = 0;
  else if (vp_BsPbcchBlks <= 3)
    n = vp_BsPbcchBlks;
  else
    return false;
  s_l1s_Gprs.pccch_org.bs_pbcch_blks = vp_BsPbcchBlks;
  for (u8 k = 0; k < 4; ++k) s_l1s_Gprs.a_avail_pbcch_blks[k] = k_Starts[n][k];
  return true;
}

void l1s16_24InitPsiData(const t_psi_to_decode* pp_Psi) {
  t_l1s_Gprs& g = s_l1s_Gprs;
  t_psi_to_decode& p = s_l1s_Gl.psi_to_decode;
  if (pp_Psi != nullptr) {
    p.period_start = pp_Psi->period_start;
    p.psi_to_decode = pp_Psi->psi_to_decode;
    if (pp_Psi->psi_to_decode == 0) {
      const u8 hr = g.psi_param.psi_count_hr > 16 ? 16 : g.psi_param.psi_count_hr;
      const u8 lr = g.psi_param.psi_count_lr > 64 ? 64 : g.psi_param.psi_count_lr;
      for (u16& w : p.hr_lr) w = 0;
      for (u8 k = 0; k < hr; ++k) p.hr_lr[0] = static_cast<u16>(p.hr_lr[0] | (1u << k));
      for (u8 k = 0; k < lr; ++k) p.hr_lr[1 + k / 16] = static_cast<u16>(p.hr_lr[1 + k / 16] | (1u << (k % 16)));
    } else {
      for (u8 k = 0; k < 5; ++k) p.hr_lr[k] = pp_Psi->hr_lr[k];
    }
  }
  for (u8 k = 0; k < 5; ++k) g.decod_hr_lr[k] = p.hr_lr[k];
  g.dsp_rate_group = 0;
  g.decoded_hr_pbcch_idx = 0;
  g.decoded_lr_pbcch_idx = 0;
  g.cur_pbcch_idx = 0;
  g.search_lr_cnt = 0;
  g.search_hr_cnt = 0;
  g.psi1_decoded = 0;
  g.psi_30_sec_mfrm_cnt = 0;
  g.cnt_hr_pbcch_in_per = 0;
  g.cnt_lr_pbcch_in_per = 0;
  g.psi_30_sec_mfrm = static_cast<u8>(120 / PsiPeriod());
}

s16 l1s16_20IdleSetPbcch(const t_psi_to_decode* pp_Psi) {
  t_l1s_Gprs& g = s_l1s_Gprs;
  const u8 mode = pp_Psi != nullptr ? pp_Psi->psi_to_decode : s_l1s_Gl.psi_to_decode.psi_to_decode;
  const u8 start = pp_Psi != nullptr ? pp_Psi->period_start : s_l1s_Gl.psi_to_decode.period_start;
  if (mode == 3) return L1S_NEVER;
  if (mode != 2) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13101400);
    return 0;
  }
  const s32 fn = s_l1s_Gl.fn;
  const bool delayed = (start & 1) == 0;
  const s32 ref = delayed ? (fn + kPsiDelay) % kHyperframe : fn;
  s16 d = NextPsi1Distance(fn, ref);
  if (delayed) d = static_cast<s16>(d + kPsiDelay);
  g.dsp_rate_group = 2;
  g.cur_pbcch_idx = 0;
  g.cnt_hr_pbcch_in_per = 0;
  g.search_hr_cnt = 0;
  g.psi1_decoded = 0;
  return d;
}

s16 l1s16_23SynchronizeHrLrPsi(s32 vp_Fn) {
  // Group reading starts with PSI1 at the next PSI1 multiframe from vp_Fn.
  t_l1s_Gprs& g = s_l1s_Gprs;
  const s32 fn = s_l1s_Gl.fn;
  g.psi1_decoded = 0;
  g.cur_pbcch_idx = 0;
  g.cnt_hr_pbcch_in_per = 0;
  g.cnt_lr_pbcch_in_per = 0;
  g.search_hr_cnt = 0;
  g.dsp_rate_group = 2;
  s32 lead = vp_Fn - fn;
  if (lead < 0) lead += kHyperframe;
  if (lead == 0 && vp_Fn % (52 * PsiPeriod()) == 0) return 0;
  return static_cast<s16>(lead + NextPsi1Distance(vp_Fn % kHyperframe, vp_Fn % kHyperframe));
}

s16 l1s16_22IdlePbcchDist() {
  t_l1s_Gprs& g = s_l1s_Gprs;
  const t_psi_to_decode& p = s_l1s_Gl.psi_to_decode;
  const s32 fn = s_l1s_Gl.fn;
  const u8 n = PbcchBlocks();
  switch (p.psi_to_decode) {
    case 3:
      return L1S_NEVER;
    case 2: {
      g.dsp_rate_group = 2;
      if (g.psi1_decoded) {
        // Decoded: PSI1 again at the next PSI1 multiframe, 120 multiframes later
        // unless cycles restart at once.
        g.cur_pbcch_idx = 0;
        const bool delayed = (p.period_start & 2) == 0;
        const s32 ref = delayed ? (fn + kPsiDelay) % kHyperframe : fn;
        s16 d = NextPsi1Distance(fn, ref);
        if (delayed) d = static_cast<s16>(d + kPsiDelay);
        return d;
      }
      const u8 next = static_cast<u8>((g.cur_pbcch_idx + 1) % n);
      if (n >= 2 && g.a_avail_pbcch_blks[next] == 26 && fn % 52 < 26 && (fn / 52) % PsiPeriod() == 0) {
        g.cur_pbcch_idx = next;
        return static_cast<s16>(26 - fn % 52);
      }
      g.cur_pbcch_idx = 0;
      return NextPsi1Distance(fn, fn);
    }
    case 0:
    case 1:
      break;
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13101602);
      return 0;
  }
  // Group reading: walk the PBCCH blocks from the last one and take the first
  // block whose message is still wanted (PSI1 while it has not been decoded).
  const s32 per = 52 * PsiPeriod();
  const u8 h = g.avail_hr_pbcch_in_per;
  const u8 lr_avail = g.avail_lr_pbcch_in_per;
  const u8 count_lr = g.psi_param.psi_count_lr;
  const u8 count_hr = g.psi_param.psi_count_hr;
  const s32 fn52 = fn % 52;
  u8 idx = g.cur_pbcch_idx < n ? g.cur_pbcch_idx : 0;
  s32 base = fn - fn52;  // start of the multiframe of the block last scheduled
  for (u32 steps = 0; steps < 4u * 64u * 16u; ++steps) {
    ++idx;
    if (idx >= n) {
      idx = 0;
      base += 52;
    }
    const s32 b = base + g.a_avail_pbcch_blks[idx];
    if (b <= fn) continue;
    const s32 in_per = b % per;
    const u32 pos = static_cast<u32>((in_per / 52) * n + idx);
    if (pos == 0) {
      // A new PSI1 period: the group counters restart; PSI1 is read again every 120 multiframes.
      g.cnt_hr_pbcch_in_per = 0;
      g.cnt_lr_pbcch_in_per = 0;
      g.search_hr_cnt = 0;
      if (++g.psi_30_sec_mfrm_cnt >= g.psi_30_sec_mfrm) {
        g.psi_30_sec_mfrm_cnt = 0;
        g.psi1_decoded = 0;
      }
    }
    const bool psi1_pos = pos == 0 || (n >= 2 && in_per == 26);
    bool want = false;
    if (psi1_pos) {
      g.dsp_rate_group = 2;
      want = !g.psi1_decoded;
    } else if (pos < h) {
      g.dsp_rate_group = 0;
      // The counter names the message after the one taken, so the decoded one is counter - 1.
      const u8 k = count_hr ? static_cast<u8>(g.search_hr_cnt % count_hr) : 0;
      g.search_hr_cnt = static_cast<u8>(k + 1);
      want = k < 16 && (g.decod_hr_lr[0] >> k) & 1u;
      ++g.cnt_hr_pbcch_in_per;
    } else if (pos < static_cast<u32>(h) + lr_avail && count_lr) {
      g.dsp_rate_group = 1;
      const u8 k = static_cast<u8>(g.search_lr_cnt % count_lr);
      g.search_lr_cnt = static_cast<u8>(k + 1);
      if (1 + k / 16 > 4) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x13101601);
        return 0;
      }
      want = (g.decod_hr_lr[1 + k / 16] >> (k % 16)) & 1u;
      ++g.cnt_lr_pbcch_in_per;
    }
    if (!want) {
      // Cycle complete: PSI1 read and no message wanted any more.
      bool any = false;
      for (u16 w : g.decod_hr_lr) any = any || w != 0;
      if (g.psi1_decoded && !any) {
        l1s16_24InitPsiData(nullptr);
        const s32 from = (p.period_start & 2) ? fn : (fn + kPsiDelay) % kHyperframe;
        return l1s16_23SynchronizeHrLrPsi(from);
      }
      continue;
    }
    g.cur_pbcch_idx = idx;
    return static_cast<s16>(b - fn);
  }
  return L1S_NEVER;
}

const u8* l1s16_25SkipMacHeader(const u8* pp_Block) {
  if (pp_Block == nullptr) return nullptr;
  switch (pp_Block[0] >> 6) {
    case 1:
      return pp_Block + 1;
    case 2:
      // The optional octet holds RBSN, RTI, FS and AC; AC (its low bit) adds the TFI octet.
      return (pp_Block[1] & 1) ? pp_Block + 3 : pp_Block + 2;
    default:
      return nullptr;  // data block or reserved payload type
  }
}

// ---- Mode stack ---------------------------------------------------------------------------------
void l1s16_26PushAndSetMode(u8 vp_Mode) {
  if (mode_nesting) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13101A00);
    return;
  }
  new_mode = vp_Mode;
  mode_nesting = 1;
  mode_action = -1;
  burst0_seen = 0;
  t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
  p.Sleep[8] = L1S_NEVER;
  p.Action = 57;
  // The slots count from now while the nested mode runs.
  const s16 e = static_cast<s16>(p.OldSleepCounter - s_l1s_Gl.SleepCounter);
  for (u8 i : {0, 3, 4, 6, 10})
    if (p.Sleep[i] != L1S_NEVER) p.Sleep[i] = static_cast<s16>(p.Sleep[i] - e);
  p.OldSleepCounter = s_l1s_Gl.SleepCounter;
  if (p.Sleep[0] == 0) burst0_seen = 1;
}

void l1s16_28UpdateMode() {
  if (mode_action < 0) {
    old_mode = s_l1s_Gl.mode;
    s_l1s_Gl.mode = new_mode;
  } else if (mode_action > 0) {
    s_l1s_Gl.mode = old_mode;
  }
  mode_action = 0;
}

bool l1s16_37CheckModeNested() { return mode_nesting != 0; }

void l1s16_27PopMode(bool vp_Keep) {
  if (!mode_nesting) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13101B00);
    return;
  }
  mode_nesting = 0;
  mode_action = 1;
  if (!vp_Keep) {
    // Back to packet idle on the 52-multiframe: the nested mode's accumulators
    // are dropped and the results it still awaits ignored.
    t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
    p.Sleep[8] = L1S_NEVER;
    p.HighNeighAction = 254;
    s_l1s_Gprs.c_algo.level_sum = 0;
    s_l1s_Gprs.c_algo.level_sumpb = 0;
    s_l1s_Gprs.c_algo.cn_calculation_preempt = 0;
    l1s8_13SelectIgnDspRead(127, 146);
    l1s8_13SelectIgnDspRead(178, 182);
  }
}

// ---- Power histories ---------------------------------------------------------------------------------
void l1s16_30ResetBcchPower51() {
  for (s16& v : s_l1s_Lo.idle.BcchPower) v = 2048;
  s_l1s_Lo.idle.NbBcchPower = 0;
  s_l1s_Lo.idle.IndexBcchPower = 0;
}

void l1s16_33ResetBcchPower52() { l1s16_30ResetBcchPower51(); }

void l1s16_31ResetNcellPower51() {
  for (u32 i = 0; i <= s_l1s_Gl.ba_indexMax && i < 33; ++i) {
    s_l1s_Gprs.GprsNbNeighPower[i] = 0;
    for (u32 k = 0; k < 5; ++k) s_l1s_Gprs.GprsNeighPower[5 * i + k] = 2048;
  }
}

void l1s16_32ResetExtPower51() {
  s_l1s_Gprs.nb_ext_meas = 0;
  s_l1s_Gprs.ext_index = 0;
  s_l1s_Gprs.dsp_read_ext_index = 0;
  for (u32 i = 0; i < 32; ++i) {
    s_l1s_Gprs.ext_rxlev[i] = 0;
    s_l1s_Gprs.nr_ext_rxlev[i] = 0;
  }
}

// ---- Monitoring during paging blocks ------------------------------------------------------------------
u8 l1s16_41ComputeNbMonitoring(u8 vp_Default) {
  const u32 n = s_l1s_Gl.ba_length;
  if (n == 1) return 1;
  auto split = [n](u32 cyc) -> u32 { return cyc >= 8 ? (4 * n + 4) / cyc + 1 : ((9 * n + 9) >> 4) + 1; };
  u32 r = vp_Default;
  if (s_l1s_Gl.mode == L1S_MODE_PACK_IDLE_51) {
    const u8 pa = s_l1s_Lo.idle.paging_action;
    if (pa == 0)
      r = split(s_l1s_Lo.idle.split_pg_cycle);
    else if (pa == 1 || pa == 4)
      r = (((n + 1) * s_l1s_Gl.paging_param.bs_pa_frms) >> 4) + 1;
  } else if (s_l1s_Lo.pack_idle_52.paging_action == 0) {
    r = split(s_l1s_Lo.pack_idle_52.split_pg_cycle);
  }
  return static_cast<u8>(r > 16 ? 16 : r);
}

// ---- Receptions running into the next frame ------------------------------------------------------------
void l1s16_34CheckRxOverlap(u16 vp_Start) {
  const u8 m = s_l1s_Gl.mode;
  if (m == L1S_MODE_PACK_IDLE_51) {
    const t_IDLE_local& idle = s_l1s_Lo.idle;
    const s32 e = idle.OldSleepCounter - s_l1s_Gl.SleepCounter;
    auto next = [e](s16 slot) { return slot != L1S_NEVER && slot - e == 1; };
    if ((next(idle.Sleep[2]) && vp_Start >= s_l1s_Cbch.Start + 3651) || next(idle.Sleep[1]) || next(idle.Sleep[0]))
      s_l1s_Gprs.skip_first_frame51 = 1;
  } else if (m == L1S_MODE_PACK_IDLE_52) {
    const t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
    const s32 e = p.OldSleepCounter - s_l1s_Gl.SleepCounter;
    auto next = [e](s16 slot) { return slot != L1S_NEVER && slot - e == 1; };
    const u32 pbcch_start = 625u * ((s_l1s_Gl.pbcch_ts - p.pccch_ts) & 7u);
    if (next(p.Sleep[1]) || next(p.Sleep[7]) || (next(p.Sleep[0]) && vp_Start >= pbcch_start + 3651))
      s_l1s_Gprs.skip_first_frame52 = 1;
  } else {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13102200);
  }
}
