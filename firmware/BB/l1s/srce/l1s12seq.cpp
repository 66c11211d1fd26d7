// Packet idle on the 52-multiframe (a cell with a PBCCH), frame by frame: the
// schedule of activity slots (PBCCH block, own/dummy/extended PCCCH paging
// block, neighbour orders in the idle frames, packet measurement report,
// interference measurement, high-priority neighbour BCCH and power campaign,
// end of an extended measurement period), the choice of the next one, the play
// of each block into the DSP on the hopping PCCCH and PBCCH with five BA
// windows per paging frame, the NC counters and the sleep requests.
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

t_dsp_InterfParam s_l1s_Int{};
t_dsp_RxParam s_l1s_Out_Pbcch{};
s16 v_l1s_QbOffset_52;
u8 v_l1s_last_mode;

namespace {

constexpr s16 kAgcUnknown = -240;
constexpr s16 kFchWindowStart52 = 3750;  // the window covers the following idle frame

t_pack_idle_52_local& P() { return s_l1s_Lo.pack_idle_52; }
bool Scheduled(s16 v) { return v != L1S_NEVER; }
// Frames passed since the schedule was last built. Slots are distances from that moment: with 40
// planned and 12 left, 28 have passed, and a slot of 45 is due in 17.
s16 Elapsed() { return static_cast<s16>(static_cast<u16>(P().OldSleepCounter - s_l1s_Gl.SleepCounter)); }
// Frames from now to a slot's activity.
s16 Due(s16 vp_Slot) { return Scheduled(vp_Slot) ? static_cast<s16>(vp_Slot - Elapsed()) : L1S_NEVER; }

void CheckNcellQueue() { l1s12_CheckNcellQueue52(); }
}  // namespace

// l1s8_6CheckNcellQueue works on the fields of the other idle mode. Its sleep counter and slot 3
// are therefore loaded with the values of this mode, the results are taken over, and the borrowed
// fields are put back.
void l1s12_CheckNcellQueue52() {
  if (!s_l1s_Gl.queue_idx[1]) return;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const s16 v_Old = idle.OldSleepCounter, v_Slot = idle.Sleep[3];
  const u8 v_Action = idle.NeighAction;
  idle.OldSleepCounter = P().OldSleepCounter;
  idle.Sleep[3] = P().Sleep[3];
  l1s8_6CheckNcellQueue();
  P().Sleep[3] = idle.Sleep[3];
  s_l1s_Gprs.NeighAction52 = idle.NeighAction;
  idle.OldSleepCounter = v_Old;
  idle.Sleep[3] = v_Slot;
  idle.NeighAction = v_Action;
}

namespace {
void BothQueues() {
  CheckNcellQueue();
  (void)l1s58_14CheckHighPrioNcellQueue();
}

// The queues come first so that a newly accepted order already takes part in choosing the next
// activity.
void Rebuild() {
  BothQueues();
  l1s12_0IdleBuildMinSleepTime();
}

void DropNeighOrder() {
  P().Sleep[3] = L1S_NEVER;
  P().Burst = 0;
  (void)l1s58_14CheckHighPrioNcellQueue();
  l1s12_0IdleBuildMinSleepTime();
}

bool OnBcchCarrier(u16 vp_Arfcn) { return vp_Arfcn == s_l1s_Gl.c0_arfcn; }

// A PCCCH burst of the current block (hopping on mobile allocation 34); the last one decodes.
void PccchBurst(bool vp_Last) {
  t_l1s_Gprs& gp = s_l1s_Gprs;
  const u16 v_Arfcn = l1s66_19CalcArfcn(gp.ma_list[34], gp.pccch_maio, gp.pccch_hsn);
  const bool v_C0 = OnBcchCarrier(v_Arfcn);
  s_l1s_Out.Freq = v_Arfcn;
  s_l1s_Out.FreqBand = gp.pccch_freq_band;
  s_l1s_Out.Agc = v_C0 ? s_l1s_Gl.c0_agc : s_l1s_Gl.cn_agc;
  s_l1s_Out.BurstNumber = P().Burst;
  s_l1s_Out.Start = 0;
  if (vp_Last) {
    s_l1s_Out.CCH_decoder = true;
    dsp5_10CtrlRxNormalBurstIdle52(&s_l1s_Out);
    // The last burst uses the code chosen by the scheduler, raised by one when it was received on
    // the BCCH carrier, for example 129 or 130. The handler of the result can thus tell the two
    // cases apart.
    const u8 pec = gp.PagingExpectCode52;
    l1s56_17L1sExpect(v_C0 ? pec + 1u : pec, &s_l1s_Out);
  } else {
    dsp5_1CtrlRxNormalBurst(&s_l1s_Out);
    l1s56_17L1sExpect(v_C0 ? 128 : 127, &s_l1s_Out);
  }
  ++P().Burst;
}

// A PBCCH burst (mobile allocation 32; the next frame's carrier when its timeslot comes first).
void PbcchBurst(bool vp_Last) {
  t_l1s_Gprs& gp = s_l1s_Gprs;
  const bool v_Before = s_l1s_Gl.pbcch_ts < P().pccch_ts;
  const u16 v_Arfcn = v_Before ? l1s16_29CalcArfcnNextFrame(gp.ma_list[32], gp.pbcch_maio, gp.pbcch_hsn)
                               : l1s66_19CalcArfcn(gp.ma_list[32], gp.pbcch_maio, gp.pbcch_hsn);
  const bool v_C0 = OnBcchCarrier(s_l1s_Out.Freq);
  s_l1s_Out_Pbcch.Freq = v_Arfcn;
  s_l1s_Out_Pbcch.FreqBand = gp.pbcch_freq_band;
  s_l1s_Out_Pbcch.Agc = v_C0 ? s_l1s_Gl.c0_agc : gp.pbcch_agc;
  s_l1s_Out_Pbcch.BurstNumber = P().Burst;
  s_l1s_Out_Pbcch.CCH_decoder = vp_Last;
  dsp5_1CtrlRxNormalBurst(&s_l1s_Out_Pbcch);
  l1s56_17L1sExpect(vp_Last ? (v_C0 ? 138u : 137u) : (v_C0 ? 136u : 135u), &s_l1s_Out_Pbcch);
  ++P().Burst;
}

void ClearFlags(t_dsp_RxParam& r) { r.CCH_decoder = r.CCH_compare = r.Copy_CCH_CMI_BUFF = false; }

void StopFchSearch() {
  l1s1_CloseNeighbourFch(&P().AwakeCounter);
  P().Burst = 0;
}

// The interference slot due now (or within `vp_Within` frames) moves to the idle frame 13 later.
void ShiftInterference(s16 vp_Within) {
  t_interf_meas& im = s_l1s_Gprs.int_meas;
  const s16 d = Due(P().Sleep[7]);
  if (d != L1S_NEVER && d <= vp_Within) {
    // Idle frames are 13 frames apart, so a slot at 20 moves to 33. The measurement pair is opened
    // anew because its sequence has been broken.
    P().Sleep[7] = static_cast<s16>(P().Sleep[7] + 13);
    if (im.idle_index < L1S_INTF_RECORDS) im.intf[im.idle_index].first_meas_done = 0;
  }
}

// After the last burst of a paging block: an FCH search or SCH reception due in the next frame starts.
bool StartSearchAfterBlock() {
  // An order further away than the next frame is left to the normal schedule. The result depends
  // on the active flags, since either start routine may refuse the order.
  const s16 d = Due(P().Sleep[3]);
  if (d > 1) return false;
  const u8 na = s_l1s_Gprs.NeighAction52;
  if (na == 49)
    l1s12_27StartFchSearch();
  else if (na == 55)
    l1s12_28StartSchSearch();
  return s_l1s_Gl.FCH_search_active != 0 || s_l1s_Gl.ncell_SCH_active != 0;
}

void NcStep() {
  if (l1s11_NcCounterStep()) l1s9_23SendMpPackNC12MeasInd();
}

void BlockStart(bool vp_Own, bool vp_Extended) {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  // Dummy and extended blocks do not advance the NC counter, which counts own paging blocks.
  if (vp_Own) NcStep();
  l1s6_19ToiHandlingSleepMode();
  // The block's start position is kept because l1s12_25CalcExtSplitPaging accepts only an exact
  // block start.
  P().fn52_for_ext_split_pg = static_cast<u8>(g.fn % 52);
  if (!vp_Extended) l1s6_23TempMeasOrder();
  l1s6_4FoiHandling();
  ClearFlags(s_l1s_Out);
  if (gp.skip_first_frame52) {
    gp.skip_first_frame52 = 0;
    gp.c_algo.cn_calculation_preempt = 1;
    // The skipped burst is still counted, so the other three keep their proper burst numbers.
    ++P().Burst;
  } else {
    PccchBurst(false);
    if (!vp_Extended && g.ba_length != 0) l1s12_17PowerMeasOnBaList(5);
  }
  ++P().Action;
}

void PagingLastBurst(bool vp_Extended) {
  t_l1s_Gprs& gp = s_l1s_Gprs;
  PccchBurst(true);
  // The next own block is planned at once; the page mode may replace it.
  P().fn52_for_ext_split_pg = static_cast<u8>((s_l1s_Gl.fn - 3 + 52) % 52);
  if (!vp_Extended) {
    l1s12_23CheckNextSplitPaging();
  } else {
    // The search handles only the plain and dummy values, so the extended mark (+4) is removed
    // around it. It is put back because the extended block is not finished until the end handling
    // below, or action 76, removes it.
    if (gp.PagingAction52 >= 4) gp.PagingAction52 = static_cast<u8>(gp.PagingAction52 - 4);
    l1s12_23CheckNextSplitPaging();
    gp.PagingAction52 = static_cast<u8>(gp.PagingAction52 + 4);
  }
  const bool v_Ext = gp.nb_ext_meas != 0;
  if (Due(P().Sleep[3]) > 1) {
    if (!vp_Extended) l1s12_18LastPowerMeasOnBaList(v_Ext ? 5 : 1);
    P().AwakeCounter = 1;
    P().Burst = 0;
    if (vp_Extended && gp.PagingAction52 >= 4) gp.PagingAction52 = static_cast<u8>(gp.PagingAction52 - 4);
    Rebuild();
    return;
  }
  P().Burst = 0;
  // A search may start in the next frame, so fewer windows are ordered than in the branch above: 2
  // instead of 5 while extended measurements run.
  if (!vp_Extended) l1s12_18LastPowerMeasOnBaList(v_Ext ? 2 : 1);
  if (StartSearchAfterBlock()) {
    // Set after the start routine, which may have written its own action. No rebuild takes place,
    // so the next frame goes straight to the closing step.
    P().Action = vp_Extended ? 76 : 75;
    return;
  }
  P().AwakeCounter = 1;
  if (vp_Extended && gp.PagingAction52 >= 4) gp.PagingAction52 = static_cast<u8>(gp.PagingAction52 - 4);
  Rebuild();
}

void PbcchEnd() {
  P().AwakeCounter = 1;
  P().Burst = 0;
  // Moving the slot one multiframe on keeps the rebuild from seeing the block just read as
  // overdue, which it would answer with a defense.
  if (Scheduled(P().Sleep[0])) P().Sleep[0] = static_cast<s16>(P().Sleep[0] + 52);
  Rebuild();
}

void MeasInd() {
  l1s9_25SendMpPackMeasInd();
  P().Sleep[4] = static_cast<s16>(P().Sleep[4] + P().Periode[4]);
}

}  // namespace

// ---- Entry, third frame ------------------------------------------------------------------------------------
void l1s12_29IdleInitPart2() {
  t_l1s_Gprs& gp = s_l1s_Gprs;
  s_l1s_CipherInit.CipheringFlag = 0;
  dsp7_8CtrlCipherInit(&s_l1s_CipherInit);
  // Without network-controlled reporting both counters are parked at 0xFFFF and interference
  // measurement is stopped.
  if (gp.nc_mode == 0) {
    gp.nc_reporting_period_cnt = gp.nc_reporting_cnt = 0xFFFF;
    gp.int_meas.int_mode = 0;
    gp.int_meas.nr_int_meas = 0;
    l1s16_39CheckStopInterfIdle52(1);
  } else {
    l1s12_24StartNc12Idle52Meas(v_l1s__ncmeas_init != 0);
  }
  s_l1s_Gl.toi_count = 0;
  s_l1s_Gl.toi_sum = 0;
  // Applied once and then cleared, after the timing sums have been zeroed, so the shift does not
  // mix with earlier timing averages.
  if (v_l1s_QbOffset_52 != 0) {
    dsp7_3CtrlAdjustToi(v_l1s_QbOffset_52);
    v_l1s_QbOffset_52 = 0;
  }
  if (P().paging_action != 2) l1s16_0InitCFilter(s_l1s_Gl.c0_arfcn);
  l1s9_2SendMpModeChgCnf(MP_pack_mode_idle_52_cnf);
}

// ---- NC counters and the interference they need -----------------------------------------------------------
void l1s12_24StartNc12Idle52Meas(bool vp_Init) {
  t_l1s_Gprs& gp = s_l1s_Gprs;
  if (gp.nc_reporting_period_i > 7) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x130C1800);
    return;
  }
  if (vp_Init) {
    for (u32 k = 0; k < 33; ++k) {
      gp.NcPower[k] = 0;
      gp.NbNcPower[k] = 0;
    }
  }
  // The reporting period is turned into a number of own paging blocks. Code 3 gives 832 frames; a
  // split cycle of 16 gives a block every 208, hence n = 4. If blocks are rarer than reports, n
  // stays at 1.
  const u32 t = 104u << gp.nc_reporting_period_i;
  u32 p;
  u16 n;
  const u8 pa = P().paging_action;
  if (pa == 0 || pa == 2) {
    p = 3328u / (P().split_pg_cycle ? P().split_pg_cycle : 1);
    n = static_cast<u16>(t > p ? t / p : 1);
  } else if (pa == 4) {
    // With action 4 there are no own blocks to count, so n is parked at 0xFFFF and p serves only
    // for the conversion further down.
    p = 832;
    n = 0xFFFF;
  } else {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x130C1801);
    return;
  }
  if (vp_Init) {
    gp.nc_reporting_period_cnt = gp.nc_reporting_cnt = n;
  } else if (v_l1s_last_mode < L1S_MODE_TRANSFER) {
    gp.nc_reporting_period_cnt = n;
    // Between modes below L1S_MODE_TRANSFER the running count goes on, but it may not exceed the
    // new period.
    if (gp.nc_reporting_cnt > n) gp.nc_reporting_cnt = n;
  } else if (static_cast<u32>(gp.nc_rep_cnt) * 104 < t) {
    // The count left from the other modes is in units of 104 frames and is converted to paging
    // blocks: 4 units with p = 208 give 2. At least 1 remains, so that the next block can finish
    // the period.
    const u32 c = static_cast<u32>(gp.nc_rep_cnt) * 104 / p;
    gp.nc_reporting_cnt = static_cast<u16>(c < 1 ? 1 : c);
    gp.nc_reporting_period_cnt = n;
  }
  // Interference on the PCCCH carrier for the report, unless that is the BCCH carrier alone.
  const t_ma_list* ma = gp.ma_list[34];
  if (ma != nullptr && ma->nb_freq == 1 && ma->arfcn[0] == s_l1s_Gl.c0_arfcn) return;
  t_interf_meas& im = gp.int_meas;
  if (Scheduled(P().Sleep[7]) && im.intf[1].iteration_index >= im.n_avg_i && im.intf[1].iteration_index != 1) return;
  im.int_mode = 1;
  // The distance to the frame with t2 = 25, measured like all slots from the last build, which is
  // why the elapsed frames are added.
  const s16 v_Next = static_cast<s16>(Elapsed() + 25 - s_l1s_Gl.t2);
  if (!Scheduled(P().Sleep[7])) {
    im.intf[1].first_meas_done = 0;
    im.intf[1].first_meas_idle = 0;
    im.intf[1].iteration_index = 1;
    im.intf[1].nr_c0_measurement = 0;
    im.idle_index = 1;
    P().Sleep[7] = v_Next;
  } else if (Due(P().Sleep[7]) > 25) {
    // A measurement already planned is only brought forward; its record and iteration count are
    // kept.
    P().Sleep[7] = v_Next;
  }
}

// ---- Paging ---------------------------------------------------------------------------------------------------
void l1s12_25CalcExtSplitPaging() {
  static const u8 kStart[12] = {0, 4, 8, 13, 17, 21, 26, 30, 34, 39, 43, 47};
  // Blocks are set aside in this order: a total of 4 reserves B0, B6, B3 and B9. B11 is not in the
  // list and so always stays available.
  static const u8 kReserveOrder[11] = {0, 6, 3, 9, 1, 7, 4, 10, 2, 8, 5};
  t_l1s_Gprs& gp = s_l1s_Gprs;
  const s32 f = P().fn52_for_ext_split_pg;
  s32 i = -1;
  for (s32 k = 0; k < 12; ++k)
    if (kStart[k] == f) i = k;
  if (i < 0) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x130C1900);
    return;
  }
  // The PBCCH blocks, including the basic one, and the access grant blocks. A total of 12 would
  // run past the order table and leave no block for paging.
  const s32 res = gp.bs_pag_blks_res + gp.pccch_org.bs_pbcch_blks + 1;
  if (res < 1 || res > 11) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x130C1901);
    return;
  }
  bool reserved[12] = {};
  for (s32 k = 0; k < res; ++k) reserved[kReserveOrder[k]] = true;
  s32 j = i, found = 0, wrap = 0;
  // Looks for the third unreserved block after the current one. Each pass over the starting block
  // adds 52 frames; if only B11 is free and the search starts there, three laps give 156.
  while (found < 3) {
    j = j + 1;
    if (j == 12) j = 0;
    if (j == i) wrap += 52;
    if (!reserved[j]) ++found;
    if (wrap > 52 * 3) break;
  }
  s32 d = kStart[j] - kStart[i];
  if (d < 0) d += 52;
  // The distance is known from the block start and must be counted from now. From B1 with only B0
  // reserved the target is B4, 13 frames on; if four have passed, 9 remain. A position not beyond
  // the start belongs to the next multiframe.
  s32 since = static_cast<s32>(s_l1s_Gl.fn % 52) - f;
  if (since <= 0) since += 52;
  d = d - since + wrap;
  if (d < 4) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x130C1902);
    return;
  }
  P().Sleep[1] = static_cast<s16>(Elapsed() + d);
}

void l1s12_20SetNewPageMode(const u8* pp_Block) {
  const u8* b = l1s16_25SkipMacHeader(pp_Block);
  if (b == nullptr) return;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  // The two lowest bits carry the page mode; 3 means no change and is ignored. The upper layer is
  // told only when reorganisation begins or ends.
  switch (b[0] & 3) {
    case 0:
      if (gp.PagingMode52 == 2) l1s9_13SendMpPagingModeInd(0);
      gp.PagingMode52 = 0;
      break;
    case 1:
      if (gp.PagingMode52 == 2) {
        gp.PagingMode52 = 1;
        // Extended paging is planned once: a block that already carries the extended mark does not
        // plan another.
        l1s9_13SendMpPagingModeInd(1);
      } else if (P().paging_action == 0 && gp.PagingAction52 < 4) {
        l1s12_25CalcExtSplitPaging();
        // A dummy mark must go before 4 is added, as the scheduler accepts only 0, 2 and 4.
        if (gp.PagingAction52 == 2 || gp.PagingAction52 == 3)
          gp.PagingAction52 = static_cast<u8>(gp.PagingAction52 - 2);
        gp.PagingAction52 = static_cast<u8>(gp.PagingAction52 + 4);
        // Rebuilt only while the counter is still running. During an activity the action must stay
        // as it is, and the rebuild at its end picks up the new slot.
        if (s_l1s_Gl.SleepCounter > 0) l1s12_0IdleBuildMinSleepTime();
      }
      break;
    case 2:
      if (gp.PagingMode52 != 2) {
        gp.PagingMode52 = 2;
        l1s9_13SendMpPagingModeInd(2);
      }
      break;
    default:
      break;
  }
}

// ---- Schedule ---------------------------------------------------------------------------------------------------
void l1s12_0IdleBuildMinSleepTime() {
  t_seq_global& g = s_l1s_Gl;
  t_pack_idle_52_local& p = P();
  t_l1s_Gprs& gp = s_l1s_Gprs;
  if (g.mode != L1S_MODE_PACK_IDLE_52) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x130C0000);
    return;
  }
  const s16 e = Elapsed();
  // The high-priority slot is tested before the others are rebased, because it takes over at once
  // and leaves them untouched.
  if (Scheduled(p.Sleep[8])) {
    const s16 r = static_cast<s16>(p.Sleep[8] - e);
    if (r <= 0 && r >= -2) {
      if (p.HighNeighAction == 57) {
        // The power campaign runs nested in mode 31.
        l1s13_StartPowerCampaign();
        p.Action = 57;
        l1s16_26PushAndSetMode(L1S_MODE_PACK_PCCCH);
        if (r == -2)
          p.Sleep[8] = L1S_NEVER;
        else
          p.AwakeCounter = 2;
      } else {
        // Steps 65 and 66 merely wait, so a start that is one or two frames late enters at 66 or
        // 67 and still reaches the reception step on time.
        p.Action = static_cast<u8>(65 - r);
      }
      return;
    }
    if (r < -2) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130C0001);
      return;
    }
  }
  // From here on the slots count from now, while the elapsed time is zero again only once both
  // counters are written at the end.
  for (s16& s : p.Sleep)
    if (Scheduled(s)) s = static_cast<s16>(s - e);
  if (Scheduled(p.Sleep[10]) && p.Sleep[10] < 0) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x130C0003);
    return;
  }
  if (Scheduled(p.Sleep[0]) && p.Sleep[0] <= 0) {
    // A missed block is acceptable only after step 70, the end of a high-priority neighbour
    // reading that ran across it. At any other time an overdue slot is a scheduling error.
    if (p.Action != 70) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130C0004);
      return;
    }
    s16 d = l1s16_22IdlePbcchDist();
    if (d != L1S_NEVER && g.pbcch_ts < p.pccch_ts) --d;
    p.Sleep[0] = d;
  }
  if (Scheduled(p.Sleep[1]) && p.Sleep[1] <= 0) {
    if (p.Action != 70) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130C0005);
      return;
    }
    // An own block lost to that reading still counts for the NC period. The search then restarts
    // from the current position, with the slot at 0 because it adds to it.
    if (gp.PagingAction52 == 0) NcStep();
    if (gp.PagingAction52 == 2 || gp.PagingAction52 == 3) gp.PagingAction52 = static_cast<u8>(gp.PagingAction52 - 2);
    p.fn52_for_ext_split_pg = static_cast<u8>(g.fn % 52);
    p.Sleep[1] = 0;
    l1s12_23CheckNextSplitPaging();
  }
  // The time of the order has passed, so the requester gets an error instead of a late start. The
  // exception is a pending power campaign combined with a running FCH search.
  if (Scheduled(p.Sleep[3]) && p.Sleep[3] <= 0 && !(p.HighNeighAction == 57 && gp.NeighAction52 == 52)) {
    l1s9_15SendErrorInd(11);
    p.Sleep[3] = L1S_NEVER;
  }
  if (Scheduled(p.Sleep[4]) && p.Sleep[4] <= 0) {
    if (p.Action != 70 && g.fn != 0) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130C0006);
      return;
    }
    l1s9_25SendMpPackMeasInd();
    p.Sleep[4] = static_cast<s16>(p.Sleep[4] + p.Periode[4]);
  }
  if (Scheduled(p.Sleep[7]) && p.Sleep[7] <= 0) {
    // In frame 25 itself the next chance is 26 frames away; otherwise it is the rest of the way to
    // 25. The result lies between 1 and 26, so the slot is never left overdue.
    p.Sleep[7] = g.t2 == 25 ? 26 : static_cast<s16>(25 - g.t2);
    t_interf_meas& im = gp.int_meas;
    if (im.idle_index < L1S_INTF_RECORDS) im.intf[im.idle_index].first_meas_done = 0;
  }
  if (Scheduled(p.Sleep[6]) && p.Sleep[6] < 0) {
    if (gp.nb_ext_meas == 0) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130C0008);
      return;
    }
    p.Sleep[6] = L1S_NEVER;
  }
  // The nearest slot wins. The comparisons are strict, so on a tie the one tested earlier keeps
  // its place, and the order of these tests is the priority. They rely on L1S_NEVER being larger
  // than any real distance.
  s16 v_Min = p.Sleep[8];
  p.Action = p.HighNeighAction;
  if (p.Sleep[1] < v_Min) {
    // Indexed by the paging action: 0 is an own block, 2 a dummy block and 4 an extended one. Each
    // has its own first step and result code; the odd entries are only fillers.
    static const u8 kFirst[5] = {0, 0, 18, 18, 9};
    static const u8 kCode[5] = {129, 129, 131, 131, 133};
    if (gp.PagingAction52 != 0 && gp.PagingAction52 != 2 && gp.PagingAction52 != 4) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x130C000B);
      return;
    }
    v_Min = p.Sleep[1];
    p.Action = kFirst[gp.PagingAction52];
    gp.PagingExpectCode52 = kCode[gp.PagingAction52];
  }
  if (p.Sleep[4] < v_Min) {
    v_Min = p.Sleep[4];
    p.Action = 40;
  }
  // A report due in the same frame gives way to the PBCCH block, and step 29 then sends it during
  // the block.
  if (p.Sleep[0] < v_Min || (p.Sleep[0] == v_Min && p.Action == 40 && Scheduled(v_Min))) {
    v_Min = p.Sleep[0];
    p.Action = 27;
  }
  if (p.Sleep[3] < v_Min) {
    v_Min = p.Sleep[3];
    p.Action = gp.NeighAction52;
  }
  if (p.Sleep[7] < v_Min) {
    v_Min = p.Sleep[7];
    p.Action = 72;
  }
  if (p.Sleep[6] < v_Min) {
    v_Min = p.Sleep[6];
    p.Action = 74;
  }
  // Both counters get the same value, which resets the elapsed time to zero.
  g.SleepCounter = v_Min;
  p.OldSleepCounter = v_Min;
}

// ---- Orders in the idle frames -------------------------------------------------------------------------------------
void l1s12_26StartIntMeas(bool vp_NextIsPbcch) {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  t_interf_meas& im = gp.int_meas;
  const u8 idx = im.idle_index;
  if (idx == 0 || idx >= L1S_INTF_RECORDS) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x130C1A06);
    return;
  }
  t_interf_info& r = im.intf[idx];
  const u8 v_Idle25 = g.t2 == 25 ? 1 : 0;
  // A measurement consists of both idle frames of the 26-frame cycle. The first sets the flag and
  // notes which one it was; the other one clears it, which the sequencer reads as a finished pair.
  if (!r.first_meas_done) {
    r.first_meas_done = 1;
    r.first_meas_idle = v_Idle25;
  } else if (r.first_meas_idle != v_Idle25) {
    r.first_meas_done = 0;  // the pair of idle frames is complete
  }
  u16 v_Arfcn;
  // Record 1 follows the hopping PCCCH, record 2 the extended measurement carrier, and the others
  // their own allocation, with list 34 in place of an invalid index.
  if (idx == 1) {
    v_Arfcn = l1s66_19CalcArfcn(gp.ma_list[34], gp.pccch_maio, gp.pccch_hsn);
  } else if (idx == 2) {
    v_Arfcn = gp.ext_int_arfcn;
  } else {
    const u8 m = r.int_meas_idx < L1S_MA_LISTS ? r.int_meas_idx : 34;
    v_Arfcn = l1s66_19CalcArfcn(gp.ma_list[m], r.maio, r.hsn);
  }
  s_l1s_Int.Freq = v_Arfcn;
  s_l1s_Int.FreqBand = l1s8_BandOfArfcn(v_Arfcn);
  if (v_Arfcn == g.c0_arfcn) {
    s_l1s_Int.Agc = g.c0_agc;
    if (r.nr_c0_measurement < 255) ++r.nr_c0_measurement;
  } else {
    s_l1s_Int.Agc = l1s6_11GetAgc(v_Arfcn);
  }
  const u8 ts = P().pccch_ts;
  // The number of timeslots measured: timeslot 2 gives 4 and timeslot 5 gives 3. When a PBCCH on
  // timeslot 0 follows in the next frame, one less is taken, so timeslot 7 leaves none.
  u8 n = ts < 4 ? 4 : static_cast<u8>(8 - ts);
  if (ts >= 4 && g.pbcch_ts == 0 && vp_NextIsPbcch) n = static_cast<u8>(7 - ts);
  s_l1s_Int.TS_Inter = n;
  im.TS_Inter = n;
  s_l1s_Int.Start = static_cast<s16>(625 * ts);
  if (n != 0) {
    dsp1_4CtrlInterferenceMeasure(&s_l1s_Int);
    l1s56_16ExpectOnQueue(178, static_cast<u8>(s_l1s_Int.QueueType & 0xF), s_l1s_Int.ProcId);
  } else {
    // Nothing was measured, so the pair has to start again.
    r.first_meas_done = 0;
  }
}

void l1s12_27StartFchSearch() {
  t_seq_global& g = s_l1s_Gl;
  // The slot is cleared whether or not the search can start, so a refused order does not come up
  // again in the schedule.
  P().Sleep[3] = L1S_NEVER;
  // The search needs a gap: neither a PBCCH block nor an own paging block may begin by the next
  // frame, and the first order queue must be empty.
  const bool v_Free = Due(P().Sleep[0]) > 1 && Due(P().Sleep[1]) > 1 && g.queue_idx[0] == 0;
  if (!v_Free || g.ncell_msg == nullptr) {
    if (g.queue_idx[0]) g.queue_idx[1] = 0;
    l1s9_15SendErrorInd(11);
    return;
  }
  l1s1_OpenNeighbourFch(kFchWindowStart52, false);
  l1s56_17L1sExpect(115, &s_l1s_Neigh);
  g.neigh_fn = g.fn_mod42432;
  P().Burst = static_cast<u8>(g.ncell_msg->fchreq.repetitions & 0xF);
  g.FCH_search_active = 1;
  P().Action = 52;
}

void l1s12_28StartSchSearch() {
  t_seq_global& g = s_l1s_Gl;
  if (g.ncell_msg == nullptr) return;
  const t_rx_SCH_req& r = g.ncell_msg->schreq;
  const s16 dp = Due(P().Sleep[0]);
  // Both receptions fit into one frame if the SCH window ends before the PBCCH burst begins. With
  // a PBCCH start of 3750 the SCH may begin at 2734 at the latest.
  const bool v_Fits = static_cast<s32>(r.exec_time.qb) + 1015 < s_l1s_Out_Pbcch.Start;
  bool v_Refuse = false;
  if (dp <= 0 && !(v_Fits && (dp == 0 || g.mode == L1S_MODE_PACK_PCCCH))) v_Refuse = true;
  if (Due(P().Sleep[1]) <= 0) v_Refuse = true;
  if (v_Refuse) {
    P().Sleep[3] = L1S_NEVER;
    l1s9_15SendErrorInd(11);
    return;
  }
  // In a frame other than the ordered one the slot is kept, so the order stays pending.
  if (r.exec_time.tdma_frame != g.fn_mod42432) return;
  const u8 t2 = g.t2;
  // The burst has to lie in an idle frame. It may begin late in the frame before it (11 or 24) or
  // early enough in the idle frame itself (12 or 25).
  const bool v_Idle =
      ((t2 == 11 || t2 == 24) && r.exec_time.qb >= 3750) || ((t2 == 12 || t2 == 25) && r.exec_time.qb < 3985);
  if (!v_Idle) return;
  P().Sleep[3] = L1S_NEVER;
  s_l1s_Neigh.Freq = r.agc_arfcn.arfcn;
  s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(r.agc_arfcn.arfcn);
  s_l1s_Neigh.Agc = r.agc_arfcn.agc == L1_AGC_NONE ? l1s6_11GetAgc(r.agc_arfcn.arfcn) : r.agc_arfcn.agc;
  s_l1s_Neigh.Start = static_cast<s16>(r.exec_time.qb);
  g.neigh_qb = r.exec_time.qb;
  g.neigh_fn = g.fn_mod42432;
  g.ncell_SCH_active = 1;
  if (r.repetitions != 1) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x130C1C00);
    return;
  }
  dsp2_6CtrlRxSch(&s_l1s_Neigh);
  l1s56_17L1sExpect(120, &s_l1s_Neigh);
}

void l1s12_14SynchMeasAgc() {
  // Preset so that no power from an earlier order can be reported for this one.
  s_l1s_Gl.neigh_power = L1_AGC_NONE;
  l1s1_AgcWindows(5, 708, 113);
}

void l1s12_17PowerMeasOnBaList(u8 vp_N) { l1s11_BaWindows(vp_N, false, 141, 145); }
void l1s12_18LastPowerMeasOnBaList(u8 vp_N) { l1s11_BaWindows(vp_N, true, 141, 145); }

void l1s12_21StopPlmnPowerReq() {
  t_seq_global& g = s_l1s_Gl;
  // Only a confirmation buffer still marked as in use is released; pointer and mark are cleared
  // with it, so a second call does nothing. If the campaign ran nested, the mode it was started
  // from is restored.
  if (g.PowerCnfMsgUsed != 1) return;
  RtkReleaseMemory(g.PowerCnfMsg);
  g.PowerCnfMsg = nullptr;
  g.PowerCnfMsgUsed = 0;
  P().Sleep[3] = P().Sleep[8] = L1S_NEVER;
  if (l1s16_37CheckModeNested()) {
    l1s16_27PopMode(true);
    l1s16_28UpdateMode();
  }
}

void l1s12_8SeqSetSleepTime() {
  // Sleep is allowed only with no awake frames left, after the check of the expected results, and
  // with frames still to wait.
  if (P().AwakeCounter < 1 && l1s6_18CheckExpectedCodeArray() && s_l1s_Gl.SleepCounter > 0)
    dpw0_1SetSleepTime(static_cast<u16>(s_l1s_Gl.SleepCounter));
}

void l1s12_9DspReadSetSleepTime() {
  if (s_l1s_Gl.mode != L1S_MODE_PACK_IDLE_52) return;
  // A DSP result still queued would be left waiting during sleep, so every queue must be empty
  // first.
  for (std::size_t q = 0; q < L1_NB_QUEUES; ++q)
    if (s_l1s_Fifo[q].count != 0) return;
  l1s12_8SeqSetSleepTime();
}

// ---- The sequencer
// ---------------------------------------------------------------------------------------------------
void l1s12_7IdleSeq() {
  t_seq_global& g = s_l1s_Gl;
  t_pack_idle_52_local& p = P();
  t_l1s_Gprs& gp = s_l1s_Gprs;
  if (g.SleepCounter > 0) {
    // While waiting, the queues are read in each frame and the schedule is rebuilt, so a new order
    // can come ahead of the planned activity.
    BothQueues();
    l1s12_0IdleBuildMinSleepTime();
    if (p.AwakeCounter > 0) --p.AwakeCounter;
    l1s12_8SeqSetSleepTime();
    return;
  }
  // A copy, because the helpers called below may change the action while later code still needs
  // the step being played.
  const u8 a = p.Action;
  switch (a) {
    case 0:
    case 18:
      BlockStart(a == 0, false);
      break;
    case 1:
    case 2:
    case 19:
    case 20:
      // The decoder flag is raised with the second burst and stays set for the rest of the block;
      // the first burst of the next one clears it.
      if (a == 1 || a == 19) s_l1s_Out.CCH_decoder = true;
      PccchBurst(false);
      if (g.ba_length != 0 || gp.nb_ext_meas != 0) l1s12_17PowerMeasOnBaList(5);
      ++p.Action;
      break;
    case 3:
    case 21:
      PagingLastBurst(false);
      break;
    case 8:
    case 26:
      p.AwakeCounter = 1;
      p.Burst = 0;
      Rebuild();
      break;
    case 9:
      BlockStart(false, true);
      break;
    case 10:
    case 11:
      if (a == 10) s_l1s_Out.CCH_decoder = true;
      PccchBurst(false);
      ++p.Action;
      break;
    case 12:
      PagingLastBurst(true);
      break;
    case 17:
      p.AwakeCounter = 1;
      p.Burst = 0;
      if (gp.PagingAction52 >= 4) gp.PagingAction52 = static_cast<u8>(gp.PagingAction52 - 4);
      Rebuild();
      break;
    case 27: {
      // A PBCCH block has precedence over an interference measurement in the same frame, which
      // waits for the next idle frame.
      if (Due(p.Sleep[7]) == 0) ShiftInterference(0);
      l1s6_19ToiHandlingSleepMode();
      if (Due(p.Sleep[3]) == 0) {
        // An SCH reception is the only neighbour order that may share the frame with a PBCCH
        // burst; any other is refused with an error.
        if (gp.NeighAction52 == 55) {
          l1s12_28StartSchSearch();
        } else {
          l1s9_15SendErrorInd(11);
          p.Sleep[3] = L1S_NEVER;
        }
      }
      l1s6_4FoiHandling();
      ClearFlags(s_l1s_Out_Pbcch);
      if (gp.skip_first_frame52) {
        gp.skip_first_frame52 = 0;
        ++p.Burst;
      } else {
        PbcchBurst(false);
      }
      ++p.Action;
      break;
    }
    case 28:
      PbcchBurst(false);
      ++p.Action;
      break;
    case 29: {
      const s16 d4 = Due(p.Sleep[4]);
      // This is the third burst, so -2 and -1 mean that the report fell due on the first or second
      // one. It is sent now, as the rebuild after the block does not accept an overdue report.
      if (d4 >= -2 && d4 <= -1) MeasInd();
      PbcchBurst(false);
      ++p.Action;
      break;
    }
    case 30:
      PbcchBurst(true);
      PbcchEnd();
      break;
    case 31:
      PbcchEnd();
      break;
    case 40:
      MeasInd();
      Rebuild();
      // The report needs no reception, so the mobile may go to sleep in the same frame.
      l1s12_8SeqSetSleepTime();
      break;
    case 45: {
      t_l1s_NcellOrder* o = g.ncell_msg;
      if (o == nullptr || o->s_MsgHeader.s_FsmHeader.v_OperationType != MP_pack_rx_AGC_req) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x130C0703);
        DropNeighOrder();
        break;
      }
      t_agc_arfcn& ag = o->fchreq.agc_arfcn;
      ag.agc = kAgcUnknown;
      l1s1_AgcSearchWindow(ag.arfcn);
      l1s12_14SynchMeasAgc();
      DropNeighOrder();
      break;
    }
    case 46:
    case 47:
    case 64:
    case 65:
    case 66:
      ++p.Action;
      break;
    case 48:
      if (g.ncell_msg != nullptr && g.ncell_msg->s_MsgHeader.s_FsmHeader.v_OperationType == MP_pack_rx_AGC_req)
        l1s9_31SendMpPackRxAgcCnf(g.neigh_power);
      DropNeighOrder();
      break;
    case 49:
      l1s12_27StartFchSearch();
      // If the search was refused, no further step follows, and only a rebuild can select the next
      // activity.
      if (!g.FCH_search_active) Rebuild();
      break;
    case 52:
      StopFchSearch();
      ShiftInterference(0);
      DropNeighOrder();
      break;
    case 55:
      ShiftInterference(1);
      l1s12_28StartSchSearch();
      (void)l1s58_14CheckHighPrioNcellQueue();
      l1s12_0IdleBuildMinSleepTime();
      break;
    case 57:
      l1s13_StartPowerCampaign();
      l1s16_26PushAndSetMode(L1S_MODE_PACK_PCCCH);
      p.AwakeCounter = 2;
      break;
    case 67:
    case 68:
    case 69:
    case 70: {
      // Until the last step is done the helper returns false and the schedule stays untouched.
      // Afterwards slots that fell due meanwhile are sorted out by the rebuild, which recognises
      // this case by action 70.
      if (!l1s11_HighPrioBcchStep(a, &p.Burst, &p.Action, &p.ext_bcch)) break;
      p.Sleep[8] = L1S_NEVER;
      if (s_l1s_Neigh.Start > 3125) l1s16_34CheckRxOverlap(static_cast<u16>(s_l1s_Neigh.Start));
      CheckNcellQueue();
      l1s12_0IdleBuildMinSleepTime();
      break;
    }
    case 72: {
      t_interf_meas& im = gp.int_meas;
      if (g.mode != L1S_MODE_PACK_IDLE_52) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x130C0706);
        break;
      }
      const u8 idx = im.idle_index < L1S_INTF_RECORDS ? im.idle_index : 1;
      if (gp.skip_first_frame52) {
        gp.skip_first_frame52 = 0;
        im.intf[idx].first_meas_done = 0;
        p.Sleep[7] = static_cast<s16>(p.Sleep[7] + 13);
      } else {
        // Whether a PBCCH block starts in the next frame decides how many timeslots can be
        // measured.
        l1s12_26StartIntMeas(Due(p.Sleep[0]) == 1);
        const s16 e = Elapsed();
        // A cleared flag after the call means that both idle frames of the pair have been used.
        if (im.int_mode != 1 && !im.intf[idx].first_meas_done && im.nr_int_meas < 255) ++im.nr_int_meas;
        if (im.nr_int_meas != 0 && im.int_mode != 1) {
          im.nr_int_meas = 0;
          if (Due(p.Sleep[1]) > 13) {
            // After a complete pair the next one is tied to the own paging block: it goes to the
            // first idle frame from one frame before the block onwards. A block in frame 56 (56
            // mod 13 = 4) gives 56 - 1 + 9 = 64, which is 12 mod 13 and thus an idle frame.
            const s32 x = -(static_cast<s32>(p.Sleep[1]) - e + g.fn_mod42432);
            p.Sleep[7] = static_cast<s16>(p.Sleep[1] + 12 + ((x % 13) + 13) % 13 - 13);
            if (p.Sleep[7] - e < 1) p.Sleep[7] = static_cast<s16>(p.Sleep[7] + 13);
          } else {
            p.Sleep[7] = static_cast<s16>(p.Sleep[7] + 13);
          }
        } else {
          p.Sleep[7] = static_cast<s16>(p.Sleep[7] + 13);
        }
      }
      p.AwakeCounter = 1;
      Rebuild();
      break;
    }
    case 74: {
      if (gp.nb_ext_meas == 0) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x130C0707);
        break;
      }
      bool v_All = true;
      // The report is sent only if each carrier has at least five level samples and any requested
      // interference measurement has enough iterations. The slot is closed in either case.
      for (u8 k = 0; k < gp.nb_ext_meas && k < 32; ++k) v_All = v_All && gp.nr_ext_rxlev[k] >= 5;
      const bool v_Intf = gp.ext_int_arfcn == 0xFFFF || gp.int_meas.intf[2].iteration_index >= gp.int_meas.n_avg_i;
      if (v_All && v_Intf) l1s9_24SendMpPackExtMeasInd();
      p.Sleep[6] = L1S_NEVER;
      Rebuild();
      l1s12_8SeqSetSleepTime();
      break;
    }
    case 75:
    case 76:
    case 77: {
      // These steps follow a paging block whose next frame was used for a neighbour search or SCH
      // reception. They close the search, and 76 also removes the extended mark that was kept
      // until now.
      p.AwakeCounter = 1;
      if (g.FCH_search_active) StopFchSearch();
      const s16 d7 = Due(p.Sleep[7]);
      if (d7 == 0)
        ShiftInterference(0);
      else if (d7 != L1S_NEVER && d7 <= 12)
        l1s_Defense(DIN_BLOCKING_ERROR, 0x130C0701);
      if (a == 76 && gp.PagingAction52 >= 4) gp.PagingAction52 = static_cast<u8>(gp.PagingAction52 - 4);
      (void)l1s58_14CheckHighPrioNcellQueue();
      l1s12_0IdleBuildMinSleepTime();
      break;
    }
    default:
      if (a >= 32 && a <= 36)
        l1s_Defense(DIN_BLOCKING_ERROR, 0x130C0702);
      else if (a == 50 || a == 51 || a == 53 || a == 54 || a == 56)
        l1s_Defense(DIN_BLOCKING_ERROR, 0x130C0704);
      else
        l1s_Defense(DIN_BLOCKING_ERROR, 0x130C0708);
      break;
  }
}
