// Packet idle on the 51-multiframe (a cell without PBCCH), frame by frame:
// the schedule of activity slots (serving BCCH, own/dummy/extended paging
// block, neighbour orders, packet measurement report, high-priority neighbour
// BCCH, end of an extended measurement period), the choice of the next one,
// the play of each block into the DSP with the BA and extended monitoring
// packed into the paging frames, the NC counters and the sleep requests.
#include "basictypes.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"
#include "l1s_priv.h"
#include "l1t.h"
#include "rtkgener.h"

// While nonzero, the paging block needs no further bursts and its remaining frames serve for
// monitoring alone.
u8 v_l1s_pagdec_monitleft;
// Set when Sleep[1] already points to the next block, so that the end of the current block does
// not move it a second time.
u8 v_l1s_pagblock_already_calc;
u8 v_l1s_redpag_skip_first_frame;

namespace {

// 15 * 408 frames: adding it changes neither the frame within the 51-multiframe nor the place in
// the cycle of eight multiframes.
constexpr s16 kSiRestart = 6120;
constexpr s16 kAgcUnknown = -240;

bool Scheduled(s16 v) { return v != L1S_NEVER; }
// Frames gone by since the last plan: planned 40 with 25 left gives 15. The sleep slots count from
// that plan, so a distance d from now is stored as Elapsed() + d.
s16 Elapsed() { return static_cast<s16>(static_cast<u16>(s_l1s_Lo.idle.OldSleepCounter - s_l1s_Gl.SleepCounter)); }
bool Split() { return s_l1s_Lo.idle.paging_action == 0 || s_l1s_Lo.idle.paging_action == 2; }
// Paging action 3 is in neither group: its blocks advance by the GSM period, but
// l1s11_20SetNewPageMode plans no extended block for it.
bool GsmGroup() { return s_l1s_Lo.idle.paging_action == 1 || s_l1s_Lo.idle.paging_action == 4; }

// A serving-cell burst of the current block on the BCCH carrier.
void Burst(u32 vp_Code) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  s_l1s_Out.Freq = s_l1s_Gl.c0_arfcn;
  s_l1s_Out.FreqBand = s_l1s_Gl.FreqBand;
  s_l1s_Out.BurstNumber = idle.Burst;
  s_l1s_Out.Agc = s_l1s_Gl.c0_agc;
  s_l1s_Out.Start = 0;
  dsp5_1CtrlRxNormalBurst(&s_l1s_Out);
  l1s56_17L1sExpect(vp_Code, &s_l1s_Out);
  ++idle.Burst;
}

// s_l1s_Out keeps its flags from one burst to the next, so each block has to clear what the
// previous one left and later steps need to set a flag just once.
void ClearBlockFlags(bool vp_Compare) {
  s_l1s_Out.CCH_decoder = false;
  s_l1s_Out.Copy_CCH_CMI_BUFF = false;
  s_l1s_Out.CCH_compare = vp_Compare;
}

void Monitoring() {
  if (s_l1s_Gl.ba_length == 0 && s_l1s_Gprs.nb_ext_meas == 0) return;
  if (v_l1s_Nb_MonitoringLeft == 0 && v_l1s_Nb_Ext_MonitoringLeft == 0) return;
  l1s16_45PwrMeasOnBaandExtListOptim(&v_l1s_Nb_MonitoringLeft, &v_l1s_Nb_Ext_MonitoringLeft);
}

void BothQueues() {
  l1s8_6CheckNcellQueue();
  (void)l1s58_14CheckHighPrioNcellQueue();
}

// Ends a neighbour order, whether served or refused. Sleep[3] has to be cleared before the
// rebuild, or the same order would be picked or reported as late.
void DropNeighOrder() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  idle.Sleep[3] = L1S_NEVER;
  idle.Burst = 0;
  (void)l1s58_14CheckHighPrioNcellQueue();
  l1s11_0IdleBuildMinSleepTime();
}

// The next normal paging block after the one that started at fn51_for_ext_split_pg.
void NextPagingBlock() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (Split())
    l1s11_23CheckNextSplitPaging();
  else
    idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] + idle.Periode[1]);
}

void NcStep() {
  if (l1s11_NcCounterStep()) l1s9_23SendMpPackNC12MeasInd();
}

// Plays up to vp_N windows in one frame, 708 apart, and moves the list pointer on. The count is
// lowered before the test, so zero means the list's last carrier: with four left, vp_N 6 and
// vp_Last set, the codes are 125, 125, 125, 126.
void PowerCampaign(u8 vp_N, bool vp_Last) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  for (u8 k = 0; k < vp_N && idle.NbMeasuresLeft > 0; ++k) {
    s_l1s_Neigh.Start = static_cast<s16>(708 * k);
    s_l1s_Neigh.Freq = idle.PtrMeasuresLeft->arfcn;
    s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(idle.PtrMeasuresLeft->arfcn);
    s_l1s_Neigh.Agc = idle.PtrMeasuresLeft->agc;
    dsp1_0CtrlPowerMeasure(&s_l1s_Neigh);
    --idle.NbMeasuresLeft;
    ++idle.PtrMeasuresLeft;
    l1s56_17L1sExpect(vp_Last && (idle.NbMeasuresLeft == 0 || k + 1 == vp_N) ? 126 : 125, &s_l1s_Neigh);
  }
}

// End of a BCCH block (actions 30, 31): the position is marked read and the next one planned.
void BcchEnd() {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  idle.AwakeCounter = 1;
  idle.Burst = 0;
  idle.CurSysInfoMapOld = idle.CurSysInfoMap;
  u16 v_Read = idle.SysInfo;
  if (v_Read & 0x108) v_Read |= 0x108;  // TC 2 and TC 6 carry the same information
  if (v_Read & 0x210) v_Read |= 0x210;  // TC 3 and TC 7
  idle.CurSysInfoMap |= v_Read;
  bool v_Restarted = false;
  // Bit 15 decides what follows once the positions are done: set, reading stops; clear, the wanted
  // set is loaded again and read after the restart delay. The map is reloaded before the distance
  // is computed, since the walk needs a clear bit to stop at.
  if (idle.CurSysInfoMap == 0xFFFF) {
    idle.CurSysInfoMap = idle.SysInfoMap;
    idle.Sleep[0] = L1S_NEVER;
  } else if (idle.CurSysInfoMap == 0x7FFF) {
    idle.CurSysInfoMap = idle.SysInfoMap;
    idle.Sleep[0] = static_cast<s16>(idle.Sleep[0] + l1s11_1IdleBcchDist() + kSiRestart);
    v_Restarted = true;
  } else {
    idle.Sleep[0] = static_cast<s16>(idle.Sleep[0] + l1s11_1IdleBcchDist());
  }
  BothQueues();
  l1s11_0IdleBuildMinSleepTime();
  if (gp.check_for_si13 && gp.si13_not_found) {
    // SI13 was not where it was looked for: the position stays to read.
    idle.CurSysInfoMap = idle.CurSysInfoMapOld;
    // The restart pushed the next reading out by kSiRestart. Planning again from the current frame
    // brings it back to the next pass of the wanted positions.
    if (v_Restarted) {
      l1s11_2IdleSetBcch(nullptr);
      if (g.SleepCounter > 0) l1s11_0IdleBuildMinSleepTime();
    }
  }
  if (Scheduled(idle.Sleep[0])) {
    // Checks that the planned reading falls on an accepted start frame. After a block read in
    // frames 2 to 5, with the next one 48 frames away, (5 + 48) % 51 gives 2.
    const s32 v_T3 = (g.t3 + idle.Sleep[0] - Elapsed()) % 51;
    if (v_T3 != 48 && v_T3 != 44 && v_T3 != 1 && v_T3 != 2 && v_T3 != 6) l1s_Defense(DIN_BLOCKING_ERROR, 0x130B0701);
  }
}

// End of a paging block (the normal end, or after an early decode).
void PagingEnd(bool vp_Early) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  idle.AwakeCounter = vp_Early ? 1 : 2;
  v_l1s_pagdec_monitleft = 0;
  l1s1_15DspAllowDrx(0);
  idle.Burst = 0;
  if (!v_l1s_pagblock_already_calc) NextPagingBlock();
  v_l1s_pagblock_already_calc = 0;
  BothQueues();
  l1s11_0IdleBuildMinSleepTime();
}

void ExtendedEnd(bool vp_Own) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  idle.AwakeCounter = vp_Own ? 1 : 2;
  l1s1_15DspAllowDrx(0);
  idle.Burst = 0;
  if (!v_l1s_pagblock_already_calc) {
    // Back from the extended to the normal block of the same cycle: an extended block planned at
    // 22 with a distance of 38 puts the normal one at 60. When the next block was planned during
    // this one, both the action and the slot already describe it and stay untouched.
    if (idle.PagingAction >= 4) idle.PagingAction = static_cast<u8>(idle.PagingAction - 4);
    if (Split())
      l1s11_23CheckNextSplitPaging();
    else
      idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] + idle.dist_ext_to_normpag);
  }
  v_l1s_pagblock_already_calc = 0;
  BothQueues();
  l1s11_0IdleBuildMinSleepTime();
}

}  // namespace

// ---- Schedule ------------------------------------------------------------------------------------------
void l1s11_0IdleBuildMinSleepTime() {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (g.mode != L1S_MODE_PACK_IDLE_51) {
    if (g.mode != L1S_MODE_PACK_CCCH) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130B0000);
      return;
    }
    l1s_Defense(DIN_NON_BLOCKING_ERROR, 0x130B0000);
  }
  s16 e = Elapsed();
  // The high-priority neighbour block comes first: due now or within two frames it starts at once.
  if (Scheduled(idle.Sleep[8])) {
    const s16 r = static_cast<s16>(idle.Sleep[8] - e);
    if (r <= 0 && r >= -2) {
      // Steps 64 to 66 only count frames towards the first burst at 67, so a late start skips some
      // of them: r 0 gives 65, -1 gives 66, -2 gives 67. The return comes before the slots are
      // shifted, so Elapsed() goes on counting from the same plan.
      idle.Action = static_cast<u8>(65 - r);
      return;
    }
    if (r < -2) {
      if (idle.Action == 63) {
        idle.Sleep[8] = L1S_NEVER;
        l1s9_26SendMpPackErrorInd(11);
      } else {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x130B0001);
        return;
      }
    }
  }
  // From here on the slots are counted from the current frame; with 43 frames gone, a slot of 120
  // becomes 77. Unscheduled slots are left out so that their marker stays intact.
  for (s16& s : idle.Sleep)
    if (Scheduled(s)) s = static_cast<s16>(s - e);
  if (Scheduled(idle.Sleep[9]) && idle.Sleep[9] < 0) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x130B0002);
    return;
  }
  const u8 a = idle.Action;
  if (Scheduled(idle.Sleep[0]) && idle.Sleep[0] <= 0) {
    if (a != 63 && a != 70) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130B0003);
      return;
    }
    // The block was not completed, so the map goes back to its state before the reading and the
    // position is looked for again.
    idle.CurSysInfoMap = idle.CurSysInfoMapOld;
    l1s11_2IdleSetBcch(nullptr);
    // The new slot includes Elapsed(), because SleepCounter is not rewritten yet. The other slots
    // are already shifted by e, so e comes off here as well.
    idle.Sleep[0] = static_cast<s16>(idle.Sleep[0] - e);
  }
  if (Scheduled(idle.Sleep[1]) && idle.Sleep[1] <= 0) {
    if (a != 63 && a != 70 && a != 57) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130B0004);
      return;
    }
    // A paging block missed: still counted for NC reporting, the next one planned.
    if (idle.PagingAction == 0 || idle.PagingAction == 1) NcStep();
    if (GsmGroup() || !Split()) {
      // A missed extended block falls back to the normal block of the same cycle; a missed normal
      // block waits for a whole period.
      if (idle.PagingAction >= 4) {
        idle.PagingAction = static_cast<u8>(idle.PagingAction - 4);
        idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] + idle.dist_ext_to_normpag);
      } else {
        idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] + idle.Periode[1]);
      }
    } else {
      idle.fn51_for_ext_split_pg = g.t3;
      idle.Sleep[1] = 0;
      l1s11_23CheckNextSplitPaging();
    }
    // Levels and flags gathered for the missed block must not run into the next one.
    t_c_algo& c = s_l1s_Gprs.c_algo;
    c.level_sum = 0;
    c.level_sumpb = 0;
    c.cn_calculation_preempt = 0;
    v_l1s_pagdec_monitleft = 0;
    v_l1s_pagblock_already_calc = 0;
  }
  if (Scheduled(idle.Sleep[2]) && idle.Sleep[2] <= 0) {
    // l1s11_CbchLost also moves Sleep[2] to the next block, 51 frames on or at the next scheduled
    // slot, so the choice below sees a new distance.
    if (a != 63 && a != 30 && a != 70) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130B0005);
      return;
    }
    // A CBCH block missed behind a single block, a BCCH block or a neighbour block: reported lost.
    l1s11_CbchLost();
  }
  if (Scheduled(idle.Sleep[3]) && idle.Sleep[3] <= 0) {
    l1s9_15SendErrorInd(11);
    idle.Sleep[3] = L1S_NEVER;
  }
  if (Scheduled(idle.Sleep[4]) && idle.Sleep[4] <= 0) {
    // A report overtaken by the frames of another action (a paging block read while a PLMN
    // search's scan runs) is sent late and reported; the next one keeps its period.
    if (a != 63 && a != 70 && a != 44) l1s_Defense(DIN_NON_BLOCKING_ERROR, 0x130B0006);
    l1s9_25SendMpPackMeasInd();
    // Skips as many periods as were lost: -120 with period 102 becomes -18, then 84. The test on
    // the period ends the loop when none is set, as adding -1 would never bring the slot above
    // zero.
    do {
      idle.Sleep[4] = static_cast<s16>(idle.Sleep[4] + idle.Periode[4]);
    } while (idle.Sleep[4] <= 0 && idle.Periode[4] > 0);
  }
  if (Scheduled(idle.Sleep[6]) && idle.Sleep[6] < 0) {
    if (s_l1s_Gprs.nb_ext_meas == 0) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130B0008);
      return;
    }
    idle.Sleep[6] = L1S_NEVER;
  }
  // The comparisons below are strict, so on a tie the slot tested first wins: 8, 9, 2, 1, 4, 0, 3,
  // 6. The exception is the report, action 40, which gives way to a BCCH block or a neighbour
  // order in the same frame. They rely on L1S_NEVER being above any real distance.
  s16 v_Min = idle.Sleep[8] < idle.Sleep[9] ? idle.Sleep[8] : idle.Sleep[9];
  idle.Action = idle.Sleep[9] < idle.Sleep[8] ? 58 : 64;
  if (idle.Sleep[2] < v_Min) {
    v_Min = idle.Sleep[2];
    idle.Action = 32;
  }
  if (idle.Sleep[1] < v_Min) {
    u8 v_First = 0, v_Code = 0;
    // A paging action without a known order leaves SleepCounter as it was.
    if (!l1s11_PagingActionOrder(idle.PagingAction, &v_First, &v_Code)) return;
    v_Min = idle.Sleep[1];
    idle.Action = v_First;
    idle.PagingExpectCode = v_Code;
  }
  if (idle.Sleep[4] < v_Min) {
    v_Min = idle.Sleep[4];
    idle.Action = 40;
  }
  if (idle.Sleep[0] < v_Min || (idle.Sleep[0] == v_Min && idle.Action == 40 && Scheduled(v_Min))) {
    v_Min = idle.Sleep[0];
    idle.Action = 27;
  }
  // Neighbour orders are held back while an extended block is pending. One whose frame passes in
  // the meantime is dropped with error 11 further up.
  if (idle.PagingAction != 4 && idle.PagingAction != 5 &&
      (idle.Sleep[3] < v_Min || (idle.Sleep[3] == v_Min && idle.Action == 40 && Scheduled(v_Min)))) {
    v_Min = idle.Sleep[3];
    idle.Action = idle.NeighAction;
  }
  if (idle.Sleep[6] < v_Min) {
    v_Min = idle.Sleep[6];
    idle.Action = 74;
  }
  // Both counters get the same value, so Elapsed() restarts at 0 and matches the slots just
  // shifted.
  g.SleepCounter = v_Min;
  idle.OldSleepCounter = v_Min;
}

// ---- System information on the BCCH -------------------------------------------------------------------
s16 l1s11_1IdleBcchDist() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (!(idle.CurSysInfoMap & idle.SysInfo)) return 0;
  s16 d = 0;
  for (int k = 0; k < 11; ++k) {
    const u16 v_From = idle.SysInfo;
    if (v_From & 0x0422) d = static_cast<s16>(d - 4);  // leaving an extended position
    idle.SysInfo = v_From >= 0x400 ? 1 : static_cast<u16>(v_From << 1);
    d = static_cast<s16>(d + ((idle.SysInfo & 0x0422) ? 4 : 51));
    if (!(idle.CurSysInfoMap & idle.SysInfo)) return d;
  }
  l1s_Defense(DIN_BLOCKING_ERROR, 0x130B0100);
  return 1;
}

// Plans the next BCCH reading from the current frame. A null argument keeps the maps and renews
// the position and distance alone.
void l1s11_2IdleSetBcch(const t_si_to_decode* pp_Si) {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  u8 tc = static_cast<u8>((g.fn / 51) % 8);
  // The normal block starts at frame 2. With t3 10 in multiframe 3, 2 - 10 is -8, so the target
  // becomes multiframe 4 in 43 frames.
  s16 d = static_cast<s16>(2 - g.t3);
  if (d < 1) {
    d = static_cast<s16>(d + 51);
    tc = static_cast<u8>((tc + 1) % 8);
  }
  if (pp_Si != nullptr) {
    const u16 s = pp_Si->sys;
    u16 map = 0x7FFF;
    auto clear = [&map](u16 b) { map = static_cast<u16>(map & ~b); };
    if (s & 0x001) clear(0x001);
    // With 0x004 and 0x008 both requested, the second moves to TC 4 and is flagged for the
    // decoder; on its own it is read on TC 5.
    if (s & 0x004) {
      clear(0x080);
      if (s & 0x008) clear(0x040);
      gp.si2ter_tc4_is_requested = (s & 0x008) ? 1 : 0;
    } else {
      gp.si2ter_tc4_is_requested = 0;
      if (s & 0x008) clear(0x080);
    }
    if (s & 0x002) clear(0x004);
    if (s & 0x010) clear(0x108);
    if (s & 0x020) clear(0x210);
    if (s & 0x040) clear(0x400);
    if (s & 0x080) clear(0x020);
    if (s & 0x100) clear(0x040);
    gp.si13_is_requested = (s & 0x200) ? 1 : 0;
    if (s & 0x200) clear(0x040);
    if (s & 0x400) clear(0x002);
    idle.SysInfoMap = map;
    idle.CurSysInfoMap = map;
    // Without an immediate start the first reading is delayed by the same time as a restart.
    if (pp_Si->start == 0) d = static_cast<s16>(d + kSiRestart);
  }
  // The extended positions take bits 1, 5 and 10, so the bit number runs ahead of the TC: TC 3 is
  // bit 4 and TC 4 is bit 6. It has to be set before l1s11_1IdleBcchDist walks on from it.
  idle.SysInfo = static_cast<u16>(tc == 0 ? 1u : tc <= 3 ? 1u << (tc + 1) : 1u << (tc + 2));
  if ((idle.CurSysInfoMap & 0x07FF) == 0x07FF) {
    // Nothing wanted on the BCCH: no reading is planned.
    idle.Sleep[0] = L1S_NEVER;
    return;
  }
  idle.Sleep[0] = static_cast<s16>(Elapsed() + d + l1s11_1IdleBcchDist());
}

// ---- Paging ----------------------------------------------------------------------------------------------
void l1s11_25CalcExtSplitPaging() {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const s32 f = idle.fn51_for_ext_split_pg;
  const s32 since = g.t3 > f ? g.t3 - f : 51 + g.t3 - f;
  s32 d;
  // A combined channel with two of its three blocks reserved has a single paging block per
  // multiframe, so the second one ahead is two multiframes after the start.
  if (g.paging_param.comb && g.paging_param.bs_ag_blk_res == 2) {
    d = 102 - (g.t3 >= f ? g.t3 - f : g.t3 + 51 - f);
  } else {
    s32 i = -1;
    for (s32 k = 0; k < 9; ++k)
      if (a_l1s_CcchIndex[k] == f) i = k;
    if (i < 0) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130B1900);
      return;
    }
    s32 ext = i + 2;
    if (g.paging_param.comb) {
      if (i >= 1) ext = i + 2 + g.paging_param.bs_ag_blk_res - 3;
      if (ext > 2 || ext < 0) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x130B1901);
        return;
      }
    } else {
      // Beyond the ninth block the count goes on at the first unreserved one: from block 7 with 3
      // reserved, 7 + 2 + 3 - 9 gives block 3.
      if (i >= 7) ext = i + 2 + g.paging_param.bs_ag_blk_res - 9;
      if (ext > 8 || ext < 0) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x130B1902);
        return;
      }
    }
    // Measured from block start to block start, then reduced by the frames already spent. With
    // entries of 22 and 32 and t3 25, it is 10 - 3 = 7.
    d = a_l1s_CcchIndex[ext] - a_l1s_CcchIndex[i];
    if (d <= 0) d += 51;
    d -= since;
  }
  if (d < 4) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x130B1903);
    return;
  }
  idle.dist_ext_to_normpag = static_cast<s16>(d);
  idle.Sleep[1] = static_cast<s16>(Elapsed() + d);
}

// The lower two bits follow the page mode of GSM 04.08: normal, extended, reorganisation, same as
// before. Entering or leaving reorganisation is reported to L1A; the other changes are handled
// here.
void l1s11_20SetNewPageMode(u8 vp_PageMode) {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  auto extended = [&]() {
    if (GsmGroup()) {
      // Adding 4 selects the extended form of the same action, and the guard keeps a repeated
      // order from adding it twice. No flag is needed for a GSM group: the distance taken off here
      // and the period added at the block's end give the same sum in either order.
      if (idle.PagingAction < 4) idle.PagingAction = static_cast<u8>(idle.PagingAction + 4);
      idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] - idle.dist_ext_to_normpag);
    } else if (idle.paging_action == 0) {
      l1s11_25CalcExtSplitPaging();
      if (idle.PagingAction == 2 || idle.PagingAction == 3) idle.PagingAction = static_cast<u8>(idle.PagingAction - 2);
      if (idle.PagingAction < 4) idle.PagingAction = static_cast<u8>(idle.PagingAction + 4);
      // The split position is computed outright, so the end of the current block must not replace
      // it.
      v_l1s_pagblock_already_calc = 1;
    } else {
      return;
    }
    if (g.SleepCounter > 0) l1s11_0IdleBuildMinSleepTime();
  };
  switch (vp_PageMode & 3) {
    case 0:
      if (idle.PagingMode == 2) l1s9_13SendMpPagingModeInd(0);
      idle.PagingMode = 0;
      break;
    case 1:
      if (idle.PagingMode == 2) {
        idle.PagingMode = 1;
        l1s9_13SendMpPagingModeInd(1);
      } else if (idle.PagingAction < 4) {
        if (GsmGroup() || idle.paging_action == 0) idle.PagingMode = 1;
        extended();
      }
      break;
    case 2:
      if (idle.PagingMode != 2) {
        idle.PagingMode = 2;
        l1s9_13SendMpPagingModeInd(2);
      }
      break;
    default:
      if (idle.PagingMode == 1 && idle.PagingAction < 4) extended();
      break;
  }
}

// ---- Measurement orders -----------------------------------------------------------------------------------
void l1s11_12MeasPowerCampaign(u8 vp_N) { PowerCampaign(vp_N, false); }
void l1s11_13LastMeasPowerCampaign(u8 vp_N) { PowerCampaign(vp_N, true); }

void l1s11_14SynchMeasAgc() { l1s1_AgcWindows(6, 708, 113); }

// Fills one frame with neighbour windows. When an extended list exists, the last window is kept
// for it: vp_N 4 gives three BA carriers and one extended. The windows start at 1144, 1852, 2560
// and 3268.
void l1s11_BaWindows(u8 vp_N, bool vp_Last, u32 vp_BaCode, u32 vp_ExtCode) {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  s_l1s_Neigh.Start = 1144;
  const bool v_Ext = gp.nb_ext_meas != 0;
  const u8 v_Ba = v_Ext && vp_N > 0 ? static_cast<u8>(vp_N - 1) : vp_N;
  for (u8 k = 0; k < v_Ba && g.ba_length != 0; ++k) {
    const u8 v_Slot = l1s8_NextBaSlot(g.ba_index, nullptr);
    if (v_Slot == 0xFF) break;
    // Looking one slot further shows whether this carrier ends the BA list. The result code then
    // rises by 1, and by 2 for the final window: from base 107 the codes run from 107 to 110.
    u8 v_Wraps = 0;
    (void)l1s8_NextBaSlot(static_cast<u8>(v_Slot + 1), &v_Wraps);
    s_l1s_Neigh.Freq = g.BaFreq[v_Slot];
    s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(g.BaFreq[v_Slot]);
    s_l1s_Neigh.Agc = g.BaAgc[v_Slot];
    dsp1_0CtrlPowerMeasure(&s_l1s_Neigh);
    const bool v_LastOne = vp_Last && !v_Ext && k + 1 == v_Ba;
    l1s56_17L1sExpect(vp_BaCode + (v_LastOne ? 2u : 0u) + (v_Wraps ? 1u : 0u), &s_l1s_Neigh);
    g.ba_index = v_Wraps ? 0 : static_cast<u8>(v_Slot + 1);
    s_l1s_Neigh.Start = static_cast<s16>(s_l1s_Neigh.Start + 708);
  }
  if (v_Ext && vp_N > 0) {
    // The index outlives changes of the list, so it is brought back into range before use.
    if (gp.ext_index >= gp.nb_ext_meas || gp.ext_index >= 32) gp.ext_index = 0;
    s_l1s_Neigh.Freq = gp.ext_meas_list[gp.ext_index];
    s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(s_l1s_Neigh.Freq);
    s_l1s_Neigh.Agc = gp.ext_agc[gp.ext_index];
    dsp1_0CtrlPowerMeasure(&s_l1s_Neigh);
    l1s56_17L1sExpect(vp_ExtCode + (vp_Last ? 1u : 0u), &s_l1s_Neigh);
    gp.ext_index = static_cast<u8>(gp.ext_index + 1 >= gp.nb_ext_meas ? 0 : gp.ext_index + 1);
  }
}

void l1s11_17PowerMeasOnBaList(u8 vp_N) { l1s11_BaWindows(vp_N, false, 107, 111); }
void l1s11_18LastPowerMeasOnBaList(u8 vp_N) { l1s11_BaWindows(vp_N, true, 107, 111); }

// Asks for sleep once nothing stands in the way: the awake count has run out, the expected-code
// check passes and the result queues are empty.
void l1s11_9DspReadSetSleepTime() {
  t_seq_global& g = s_l1s_Gl;
  if (s_l1s_Lo.idle.AwakeCounter >= 1 || g.mode != L1S_MODE_PACK_IDLE_51) return;
  if (!l1s6_18CheckExpectedCodeArray()) return;
  for (std::size_t q = 0; q < L1_NB_QUEUES; ++q)
    if (s_l1s_Fifo[q].count != 0) return;
  if (g.SleepCounter > 0) dpw0_1SetSleepTime(static_cast<u16>(g.SleepCounter));
}

// Steps 67 to 70 of a high-priority neighbour's BCCH block (the 51- and the 52-multiframe sequencers):
// one burst each, the target taken at 67 and the block decoded at 68. True once the block is over and
// no extended BCCH follows: the caller then ends the read.
bool l1s11_HighPrioBcchStep(u8 vp_Step, u8* pp_Burst, u8* pp_Action, u8* pp_ExtBcch) {
  t_seq_global& g = s_l1s_Gl;
  if (vp_Step == 67) {
    u8 v_Tsc = 0;
    s16 v_Agc = 0;
    u16 v_Arfcn = 0;
    l1s_PackRxBcchTarget(&g.high_prio_ncell_msg->s_MsgHeader, &v_Tsc, &v_Agc, &v_Arfcn);
    s_l1s_Neigh.Tsc = v_Tsc;
    s_l1s_Neigh.Freq = v_Arfcn;
    s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(v_Arfcn);
    s_l1s_Neigh.Start = static_cast<s16>(g.high_prio_ncell_msg->def.exec_time.qb);
    s_l1s_Neigh.Agc = v_Agc == L1_AGC_NONE ? l1s6_11GetAgc(v_Arfcn) : v_Agc;
    // The flag is raised at step 68 and stays up for the rest of the block, so it has to be
    // lowered here for the next one.
    s_l1s_Neigh.CCH_decoder = false;
    *pp_Burst = 0;
  }
  s_l1s_Neigh.BurstNumber = *pp_Burst;
  if (vp_Step == 68) s_l1s_Neigh.CCH_decoder = true;
  dsp5_1CtrlRxNormalBurst(&s_l1s_Neigh);
  l1s56_17L1sExpect(vp_Step == 70 ? 124 : 122, &s_l1s_Neigh);
  if (vp_Step < 70) {
    ++*pp_Burst;
    ++*pp_Action;
    return false;
  }
  g.ncell_BCCH_active = 1;
  *pp_Burst = 0;
  // The extended block directly follows the normal one on the 51-multiframe, so its first burst is
  // due in the next frame. The caller must leave Sleep[8] alone until this returns true.
  if (*pp_ExtBcch) {
    *pp_ExtBcch = 0;
    *pp_Action = 67;
    return false;
  }
  return true;
}

// ---- The sequencer ------------------------------------------------------------------------------------------
void l1s11_7IdleSeq() {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  if (g.SleepCounter > 0) {
    BothQueues();
    l1s11_0IdleBuildMinSleepTime();
    if (idle.AwakeCounter > 0) --idle.AwakeCounter;
    l1s1_8SeqSetSleepTime();
    return;
  }
  // Copied first, because the calls below may change both fields while the step is still being
  // played.
  const u8 pec = idle.PagingExpectCode;
  const u8 a = idle.Action;
  switch (a) {
    case 0:
    case 4:
    case 18:
    case 22: {
      if (a == 0 || a == 4) NcStep();
      l1s6_19ToiHandlingSleepMode();
      // The frame where this block starts is the reference for the next split or extended block.
      idle.fn51_for_ext_split_pg = g.t3;
      l1s6_23TempMeasOrder();
      l1s6_4FoiHandling();
      v_l1s_pagblock_already_calc = 0;
      v_l1s_tmp_cval_cnt = 0;
      v_l1s_Nb_Ext_MonitoringLeft = gp.nb_ext_meas != 0 ? 4 : 0;
      v_l1s_Nb_MonitoringLeft = v_l1s_Nb_MonitoringTotal;
      ClearBlockFlags(a == 4 || a == 22);
      if (gp.skip_first_frame51) {
        gp.skip_first_frame51 = 0;
        v_l1s_redpag_skip_first_frame = 1;
        ++idle.Burst;
      } else {
        v_l1s_redpag_skip_first_frame = 0;
        l1s1_15DspAllowDrx(1);
        Burst((a == 0 || a == 18) ? 92u : pec);
        Monitoring();
      }
      ++idle.Action;
      break;
    }
    case 1:
    case 19:
    case 5:
    case 23:
    case 2:
    case 6:
    case 20:
    case 24: {
      // The flags stay set for the bursts that follow, so a decode is asked for from the second
      // burst on. If it succeeds early, the remaining bursts are left out and the frames serve for
      // monitoring; once that is finished too, steps 8 and 26 close the block ahead of time.
      if (a == 1 || a == 19) s_l1s_Out.Copy_CCH_CMI_BUFF = true;
      if (a == 1 || a == 19 || a == 5 || a == 23) s_l1s_Out.CCH_decoder = true;
      if (a == 6 || a == 24) s_l1s_Out.CCH_compare = false;
      if (!v_l1s_pagdec_monitleft) Burst(pec);
      Monitoring();
      if (v_l1s_pagdec_monitleft && v_l1s_Nb_MonitoringLeft == 0 && v_l1s_Nb_Ext_MonitoringLeft == 0)
        idle.Action = (a < 18) ? 8 : 26;
      else
        ++idle.Action;
      break;
    }
    case 3:
    case 7:
    case 21:
    case 25: {
      // Read before PagingEnd clears the flag. The final burst reports under the next code up,
      // which sets it apart from the earlier ones.
      const bool v_Early = v_l1s_pagdec_monitleft != 0;
      if (!v_Early) {
        s_l1s_Out.CCH_decoder = true;
        Burst(pec + 1u);
      }
      Monitoring();
      v_l1s_Nb_MonitoringLeft = 0;
      v_l1s_Nb_Ext_MonitoringLeft = 0;
      PagingEnd(v_Early);
      break;
    }
    case 8:
    case 26:
      PagingEnd(true);
      break;
    case 9:
    case 13:
      l1s6_19ToiHandlingSleepMode();
      l1s6_4FoiHandling();
      idle.fn51_for_ext_split_pg = g.t3;
      v_l1s_pagblock_already_calc = 0;
      ClearBlockFlags(a == 13);
      if (gp.skip_first_frame51) {
        gp.skip_first_frame51 = 0;
        ++idle.Burst;
      } else {
        Burst(a == 9 ? 92u : pec);
      }
      l1s1_15DspAllowDrx(1);
      ++idle.Action;
      break;
    case 10:
    case 14:
    case 11:
    case 15:
      if (a == 10 || a == 14) s_l1s_Out.CCH_decoder = true;
      if (a == 15) s_l1s_Out.CCH_compare = false;
      Burst(pec);
      ++idle.Action;
      break;
    case 12:
    case 16:
      s_l1s_Out.CCH_decoder = true;
      Burst(pec + 1u);
      ExtendedEnd(false);
      break;
    case 17:
      ExtendedEnd(true);
      break;
    case 27:
      // The planner prefers the BCCH block on a tie, so the report due in the same frame is sent
      // here; otherwise the rebuild at the end of the block would find it overdue.
      if (idle.Sleep[4] == idle.Sleep[0]) {
        l1s9_25SendMpPackMeasInd();
        idle.Sleep[4] = static_cast<s16>(idle.Sleep[4] + idle.Periode[4]);
      }
      l1s6_19ToiHandlingSleepMode();
      l1s6_4FoiHandling();
      idle.CurSysInfoMapOld = idle.CurSysInfoMap;
      ClearBlockFlags(false);
      if (gp.skip_first_frame51) {
        gp.skip_first_frame51 = 0;
        ++idle.Burst;
      } else {
        Burst(92);
      }
      if (idle.SysInfo == 0x040) {  // TC 4
        gp.check_for_si13 = gp.si13_is_requested;
        idle.check_for_si2ter_tc4 = gp.si2ter_tc4_is_requested;
      } else {
        gp.check_for_si13 = 0;
        idle.check_for_si2ter_tc4 = 0;
      }
      // BcchEnd reads this at the end of the block, so an answer left from an earlier block has to
      // go.
      gp.si13_not_found = 0;
      ++idle.Action;
      break;
    case 28:
    case 29:
      if (a == 28) s_l1s_Out.CCH_decoder = true;
      Burst(92);
      ++idle.Action;
      break;
    case 30:
      Burst(99);
      BcchEnd();
      break;
    case 31:
      BcchEnd();
      break;
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
      l1s11_CbchStep(a);
      break;
    case 58:
    case 59:
    case 60:
    case 61:
    case 62:
    case 63:
      l1s11_SingleBlockStep(a);
      break;
    case 40:
      l1s9_25SendMpPackMeasInd();
      idle.Sleep[4] = static_cast<s16>(idle.Sleep[4] + idle.Periode[4]);
      BothQueues();
      l1s11_0IdleBuildMinSleepTime();
      // No DSP result follows this action, so sleep is requested here and not left to the result
      // side.
      l1s1_8SeqSetSleepTime();
      break;
    case 41: {
      const t_BCCH_req& r = g.ncell_msg->bcchreq;
      const s16 e = Elapsed();
      // The read takes four frames, so a BCCH or CBCH block less than five frames away refuses it.
      // Paging counts as a clash when the bursts start at 3650 or later, since the fourth then
      // runs into a fifth frame.
      const bool v_Clash =
          (idle.Sleep[1] - e < 5 && r.exec_time.qb >= 3650) || idle.Sleep[0] - e < 5 || idle.Sleep[2] - e < 5;
      if (v_Clash) {
        l1s9_15SendErrorInd(11);
        // The rebuild accepts an overdue report behind action 44 without raising an error, and
        // sends it.
        if (idle.Sleep[4] - e == 0) idle.Action = 44;
        DropNeighOrder();
        l1s1_8SeqSetSleepTime();
        break;
      }
      s_l1s_Neigh.CCH_decoder = false;
      s_l1s_Neigh.Tsc = static_cast<u8>(r.tsc);
      s_l1s_Neigh.Freq = r.agc_arfcn.arfcn;
      s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(r.agc_arfcn.arfcn);
      s_l1s_Neigh.Start = static_cast<s16>(r.exec_time.qb);
      s_l1s_Neigh.Agc = r.agc_arfcn.agc == L1_AGC_NONE ? l1s6_11GetAgc(r.agc_arfcn.arfcn) : r.agc_arfcn.agc;
      s_l1s_Neigh.BurstNumber = idle.Burst = 0;
      dsp5_1CtrlRxNormalBurst(&s_l1s_Neigh);
      l1s56_17L1sExpect(122, &s_l1s_Neigh);
      g.ncell_BCCH_active = 1;
      ++idle.Burst;
      ++idle.Action;
      break;
    }
    case 42:
    case 43:
    case 44:
      s_l1s_Neigh.BurstNumber = idle.Burst;
      s_l1s_Neigh.CCH_decoder = a == 44;
      dsp5_1CtrlRxNormalBurst(&s_l1s_Neigh);
      l1s56_17L1sExpect(a == 44 ? 123 : 122, &s_l1s_Neigh);
      if (a < 44) {
        ++idle.Burst;
        ++idle.Action;
        break;
      }
      g.ncell_BCCH_active = 1;
      DropNeighOrder();
      break;
    case 45: {
      t_agc_arfcn& o = l1s1_OrderGain();
      // The old values are cleared so that the answer in step 48 rests on this measurement.
      o.agc = kAgcUnknown;
      g.neigh_power = L1_AGC_NONE;
      l1s1_AgcSearchWindow(o.arfcn);
      l1s11_14SynchMeasAgc();
      ++idle.Action;
      break;
    }
    // Waiting frames: 46 and 47 lead to the evaluation in step 48, 64 to 66 to the first burst at
    // 67.
    case 46:
    case 47:
    case 64:
    case 65:
    case 66:
      ++idle.Action;
      break;
    case 48: {
      const t_l1s_NcellOrder* o = g.ncell_msg;
      const u16 v_Type = o->s_MsgHeader.s_FsmHeader.v_OperationType;
      if (v_Type == MP_freq_est_req) {
        // Not a packet-idle order: answered as one that cannot be served.
        l1s9_15SendErrorInd(11);
        DropNeighOrder();
      } else if (v_Type == MP_pack_rx_AGC_req) {
        l1s9_31SendMpPackRxAgcCnf(g.neigh_power);
        DropNeighOrder();
      } else if ((o->fchreq.repetitions & 0xF) != 12) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x130B0703);
        DropNeighOrder();
      } else {
        idle.Action = (o->fchreq.repetitions & 0x8000) ? 50 : 49;
      }
      break;
    }
    case 49:
    case 50:
      l1s1_StartNeighbourFch(a == 50, {114, 116, 118});
      break;
    // The search stays in this step until it ends, then is closed in the same frame. A CBCH order
    // ends it by setting action 52 directly.
    case 51:
      if (l1s1_ContinueNeighbourFch()) break;
      [[fallthrough]];
    case 52:
      l1s1_CloseNeighbourFch(&idle.AwakeCounter);
      idle.Burst = 0;
      DropNeighOrder();
      break;
    case 55:
    case 56: {
      const t_rx_SCH_req& r = g.ncell_msg->schreq;
      if (a == 55) {
        s_l1s_Neigh.Freq = r.agc_arfcn.arfcn;
        s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(r.agc_arfcn.arfcn);
        s_l1s_Neigh.Agc = r.agc_arfcn.agc == L1_AGC_NONE ? l1s6_11GetAgc(r.agc_arfcn.arfcn) : r.agc_arfcn.agc;
        s_l1s_Neigh.Start = static_cast<s16>(r.exec_time.qb);
        g.neigh_qb = r.exec_time.qb;
        g.neigh_fn = g.fn_mod42432;
      }
      g.ncell_SCH_active = 1;
      dsp2_6CtrlRxSch(&s_l1s_Neigh);
      // With more than one repetition a second attempt follows in the next frame, using the same
      // settings in s_l1s_Neigh; code 120 marks the last attempt.
      if (a == 55 && r.repetitions != 1) {
        l1s56_17L1sExpect(119, &s_l1s_Neigh);
        ++idle.Action;
      } else {
        l1s56_17L1sExpect(120, &s_l1s_Neigh);
        DropNeighOrder();
      }
      break;
    }
    case 57:
      if (idle.NbMeasuresLeft >= 1 && idle.NbMeasuresLeft <= 6) {
        l1s11_13LastMeasPowerCampaign(idle.NbMeasuresLeft);
        DropNeighOrder();
      } else if (idle.NbMeasuresLeft == 0) {
        DropNeighOrder();
      } else {
        // More than six carriers: the action stays at 57 for the next frame. Fourteen carriers
        // take three frames with 6, 6 and 2 windows.
        l1s11_12MeasPowerCampaign(6);
      }
      break;
    case 67:
    case 68:
    case 69:
    case 70: {
      if (!l1s11_HighPrioBcchStep(a, &idle.Burst, &idle.Action, &idle.ext_bcch)) break;
      // Cleared before the rebuild, which would otherwise see the finished block as a late one.
      idle.Sleep[8] = L1S_NEVER;
      if (s_l1s_Neigh.Start > 3650) l1s16_34CheckRxOverlap(static_cast<u16>(s_l1s_Neigh.Start));
      l1s8_6CheckNcellQueue();
      l1s11_0IdleBuildMinSleepTime();
      break;
    }
    case 74: {
      if (gp.nb_ext_meas == 0) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x130B070A);
        break;
      }
      bool v_All = true;
      // The report goes out when each listed carrier, up to 32, has at least five levels. The slot
      // is cleared in either case.
      for (u8 k = 0; k < gp.nb_ext_meas && k < 32; ++k) v_All = v_All && gp.nr_ext_rxlev[k] >= 5;
      if (v_All) l1s9_24SendMpPackExtMeasInd();
      idle.Sleep[6] = L1S_NEVER;
      BothQueues();
      l1s11_0IdleBuildMinSleepTime();
      l1s1_8SeqSetSleepTime();
      break;
    }
    case 73:
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130B0709);
      break;
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130B070B);
      break;
  }
}
