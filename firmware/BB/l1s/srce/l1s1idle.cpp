// GSM idle sequencer (null and idle modes): the schedule of timed activities
// (serving BCCH, own paging block, CBCH, neighbour order, measurement report),
// the frame-by-frame play of each block into the DSP, the sleep hand-over to
// the power manager and the idle measurement averaging.
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s_int.h"
#include "l1s_priv.h"
#include "l1t.h"
#include "rtkgener.h"

// Plays the idle schedule as a state machine. Five countdowns in idle.Sleep give the frames left
// to the serving BCCH, paging, CBCH, neighbour and report activities. l1s1_0IdleBuildMinSleepTime
// picks the nearest, stores its first step in idle.Action and its distance in SleepCounter, and
// l1s1_7IdleSeq plays one step per call once that counter is no longer positive. The countdowns
// are relative to the last rebuild, so a finished activity has to move or clear its own entry
// before the next one. Burst steps fill the shared DSP parameter blocks and register a code for
// the result they expect; the functions at the end average the collected power samples.
t_dsp_RxParam s_l1s_Out{}, s_l1s_Cbch{}, s_l1s_Neigh{};
t_dsp_AllowDRX s_l1s_AllowDRX{};

namespace {
constexpr u16 L1S_SI_ONCE = 0xFE71;      // positions 1, 2, 3, 7, 8 wanted, read once
// Bit 15 is the only difference from L1S_SI_ONCE and survives the reading: once the wanted
// positions are marked, a periodic map has become 0x7FFF and a single one 0xFFFF. The end of a
// BCCH block tells the two cases apart by exactly these values.
constexpr u16 L1S_SI_PERIODIC = 0x7E71;  // the same, read again every 120 multiframes
// 120 * 51 frames, which is also 15 * 408. Being a whole number of eight-multiframe cycles, it can
// be added to Sleep[0] without changing the block position held in SysInfo.
constexpr s16 L1S_SI_RESTART = 6120;

bool l1s1_Scheduled(s16 v) { return v != L1S_NEVER; }

// A serving-cell burst of the current block. The decoder, compare and copy
// flags of the order are states of the block: set or cleared by the step that
// names them, they hold for the block's later bursts (the DSP decodes the
// block with its last burst while the decoder flag is on).
void l1s1_ServingBurst(u32 vp_Code) {
  // Tsc and CmiBuffId are not filled here; they keep what l1s1_3IdleInit put into s_l1s_Out.
  s_l1s_Out.Freq = s_l1s_Gl.c0_arfcn;
  s_l1s_Out.FreqBand = s_l1s_Gl.FreqBand;
  s_l1s_Out.BurstNumber = s_l1s_Lo.idle.Burst;
  s_l1s_Out.Agc = s_l1s_Gl.c0_agc;
  s_l1s_Out.Start = 0;
  dsp5_1CtrlRxNormalBurst(&s_l1s_Out);
  l1s56_17L1sExpect(vp_Code, &s_l1s_Out);
  ++s_l1s_Lo.idle.Burst;
}

// The first burst of a block: every flag set anew.
void l1s1_FirstBurst(u32 vp_Code, bool vp_Compare) {
  // Without this reset the flags left by the previous block would still be on, and decoding would
  // be requested from the first burst.
  s_l1s_Out.CCH_decoder = false;
  s_l1s_Out.CCH_compare = vp_Compare;
  s_l1s_Out.Copy_CCH_CMI_BUFF = false;
  l1s1_ServingBurst(vp_Code);
}

// vp_Awake holds back the sleep hand-over: l1s1_8SeqSetSleepTime does nothing until the sequencer
// has counted AwakeCounter down to 0, one per call while SleepCounter is positive.
void l1s1_BlockEnd(s16 vp_Awake) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  l1s1_15DspAllowDrx(0);
  idle.AwakeCounter = vp_Awake;
  idle.Burst = 0;
}

// The queue check comes first so that an order it takes in already counts when the nearest
// activity is chosen.
void l1s1_IntakeAndRebuild() {
  l1s8_6CheckNcellQueue();
  l1s1_0IdleBuildMinSleepTime();
}

// DRX is allowed after the timing and frequency loops and before the caller orders its first
// burst.
void l1s1_FirstFrameLoops(bool vp_Temperature) {
  l1s6_19ToiHandlingSleepMode();
  if (vp_Temperature) l1s6_23TempMeasOrder();
  l1s6_4FoiHandling();
  l1s1_15DspAllowDrx(1);
}

// BA measurements of a paging block: group B0 in its first frame, B1 in its second.
void l1s1_BaGroup(bool vp_First) {
  if (s_l1s_Gl.ba_length == 0) return;
  // Exactly one of the two groups goes through the "last" variant, whose result codes differ. With
  // MonitoringB1 at 0 the block has no second group, so B0 has to carry the last codes itself.
  if (vp_First) {
    if (v_l1s_Nb_MonitoringB1 > 0)
      l1s1_17PowerMeasOnBaList(v_l1s_Nb_MonitoringB0);
    else
      l1s1_18LastPowerMeasOnBaList(v_l1s_Nb_MonitoringB0);
  } else if (v_l1s_Nb_MonitoringB1 > 0) {
    l1s1_18LastPowerMeasOnBaList(v_l1s_Nb_MonitoringB1);
  }
}

// Sleep[3] is cleared before the queue check, not after it, so that a distance set there for a
// following order is not wiped.
void l1s1_DropNeighOrder() {
  s_l1s_Lo.idle.Sleep[3] = L1S_NEVER;
  s_l1s_Lo.idle.Burst = 0;
  l1s1_IntakeAndRebuild();
}

constexpr s16 L1S_AGC_UNKNOWN = -180;       // an order's gain while the acquisition runs
constexpr s16 L1S_AGC_SEARCH_FIRST = -200;  // gain of the first acquisition measurement
constexpr s16 L1S_FCH_WINDOW_START = 1875;  // quarter bits
constexpr s16 L1S_FCH_WINDOW_STEP = 120;

// Distance from the current CBCH slot to the next one, in frames, after the last block.
s16 l1s1_NextCbchMessage() { return static_cast<s16>(408 * l1s1_4IdleSmscbSlotDist() - 153); }
}  // namespace

// Returns a reference into the pending order, so a gain written through it is seen by the later
// steps of the same order. Whatever is not a frequency estimation is read as an FCH request, so
// call it for these two kinds only.
t_agc_arfcn& l1s1_OrderGain() {
  t_l1s_NcellOrder* o = s_l1s_Gl.ncell_msg;
  if (o->s_MsgHeader.s_FsmHeader.v_OperationType == MP_freq_est_req) return o->freqreq.agc_arfcn;
  return o->fchreq.agc_arfcn;
}

// Brings the countdowns up to date, then chooses the next activity. It accepts only null and idle
// mode. Callers must already have advanced the activity they just played: a paging distance left
// below 1 in idle mode, for example, ends in a blocking error.
void l1s1_0IdleBuildMinSleepTime() {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (g.mode != L1S_MODE_NULL && g.mode != L1S_MODE_IDLE) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13010000);
    return;
  }
  // Frames gone since the last rebuild. With OldSleepCounter 20 and SleepCounter 5, e is 15, and a
  // Sleep entry of 47 becomes 32 below.
  const s16 e = static_cast<s16>(static_cast<u16>(idle.OldSleepCounter - g.SleepCounter));
  bool v_Any = false;
  for (int i = 0; i < 5; ++i) v_Any = v_Any || l1s1_Scheduled(idle.Sleep[i]);
  // With nothing scheduled both counters take L1S_NEVER, and action 37 does no more than look for
  // new orders and rebuild.
  if (!v_Any) {
    g.SleepCounter = L1S_NEVER;
    idle.OldSleepCounter = L1S_NEVER;
    idle.Action = 37;
    return;
  }
  // Unscheduled entries are left out, since subtracting from L1S_NEVER would turn the marker into
  // an ordinary distance. The comparisons that follow do use the marker unfiltered, so its value
  // has to lie above every real distance.
  for (int i = 0; i < 5; ++i)
    if (l1s1_Scheduled(idle.Sleep[i])) idle.Sleep[i] = static_cast<s16>(idle.Sleep[i] - e);
  // The BCCH and the report may be due at distance 0, while paging and CBCH need at least 1.
  if (idle.Sleep[0] < 0) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13010001);
    return;
  }
  if (idle.Sleep[1] < 1 && g.mode != L1S_MODE_NULL) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13010002);
    return;
  }
  if (idle.Sleep[2] < 1) {
    if (idle.Action == 30 || idle.Action == 31) {
      // The CBCH block fell on the end of a serving BCCH block: reported lost.
      if (g.QueueType < 10) a_Dsp_JobResult[g.QueueType].rxnbdecode.Bfi = 1;
      // The lost block did not pass through action 32, where this slot is normally recorded, so it
      // is set before the indication goes out.
      idle.cbch_last_slot = idle.cbch_index;
      l1s9_14SendMpRxCbchInd();
      idle.Burst = 0;
      if (++idle.cbch_block < 4) {
        idle.Sleep[2] = static_cast<s16>(idle.Sleep[2] + 51);
      } else {
        idle.cbch_block = 0;
        // The three steps between the four blocks moved Sleep[2] by 3 * 51 = 153 frames already,
        // hence the 153 taken off in l1s1_NextCbchMessage. For the directly following slot the
        // step is 408 - 153 = 255.
        idle.Sleep[2] = static_cast<s16>(idle.Sleep[2] + l1s1_NextCbchMessage());
      }
    } else {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13010003);
      return;
    }
  }
  // An order whose frame has passed is reported with error 11 and dropped; unlike the periodic
  // activities it has no later occurrence to move to.
  if (idle.Sleep[3] < 1) {
    l1s9_15SendErrorInd(11);
    idle.Sleep[3] = L1S_NEVER;
  }
  if (idle.Sleep[4] < 0) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13010004);
    return;
  }
  s16 v_Dist;
  // On equal distances CBCH wins over paging, because the comparison is strict.
  if (idle.Sleep[1] < idle.Sleep[2]) {
    // PagingAction selects the first step of the paging block and the base of its result codes;
    // the block's last burst uses the base plus 1. Values 4 and 5 lead to actions 9 and 13, the
    // extra block read ahead of the normal one in extended paging.
    static const u8 a_Action[6] = {0, 4, 18, 22, 9, 13};
    static const u8 a_Code[6] = {2, 2, 4, 4, 6, 6};
    // Guards the two six-entry tables against an index outside them.
    if (idle.PagingAction > 5) {
      l1s_Defense(DIN_NON_BLOCKING_ERROR, 0x13010000 | idle.PagingAction);
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13010005);
      return;
    }
    idle.Action = a_Action[idle.PagingAction];
    idle.PagingExpectCode = a_Code[idle.PagingAction];
    v_Dist = idle.Sleep[1];
  } else {
    idle.Action = 32;
    v_Dist = idle.Sleep[2];
  }
  if (idle.Sleep[4] < v_Dist) {
    idle.Action = 40;
    v_Dist = idle.Sleep[4];
  }
  // The <= lets the BCCH win a tie, including one with the report. Nothing is lost then, because
  // action 27 sends the report itself when Sleep[4] equals Sleep[0].
  if (idle.Sleep[0] <= v_Dist) {
    idle.Action = 27;
    v_Dist = idle.Sleep[0];
  }
  // A neighbour order gets the slot only if it comes strictly before everything else and no
  // extended paging block is pending. With Sleep of 47, 20, never, 12 and 500, paging is chosen
  // first at 20, then the order replaces it at 12. An order passed over here stays scheduled and
  // ends in error 11 if its frame goes by.
  if (idle.Sleep[3] < v_Dist && idle.PagingAction != 4 && idle.PagingAction != 5) {
    idle.Action = idle.NeighAction;
    v_Dist = idle.Sleep[3];
  }
  // Both counters start equal, so the next rebuild can read the elapsed frames from their
  // difference.
  g.SleepCounter = v_Dist;
  idle.OldSleepCounter = v_Dist;
}

// Returns the frames from the block position in SysInfo to the next wanted one and moves SysInfo
// there. A set bit in CurSysInfoMap means not wanted or already read, so a position that is still
// wanted gives 0.
s16 l1s1_1IdleBcchDist() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (!(idle.CurSysInfoMap & idle.SysInfo)) return 0;
  s16 v_Dist = 0;
  for (int k = 0; k < 10; ++k) {
    const u16 v_From = idle.SysInfo;
    idle.SysInfo = v_From == 0x200 ? 1 : static_cast<u16>(v_From << 1);
    // 0x10 and 0x200 are second blocks in the multiframe of the position before them, 4 frames
    // later; leaving one costs the remaining 47. From 0x08 to 0x20 with 0x10 masked the sum is 4 +
    // 47 = 51, and a full lap of ten positions is 408.
    if (idle.SysInfo == 0x10 || idle.SysInfo == 0x200)
      v_Dist = static_cast<s16>(v_Dist + 4);
    else if (v_From == 0x10 || v_From == 0x200)
      v_Dist = static_cast<s16>(v_Dist + 47);
    else
      v_Dist = static_cast<s16>(v_Dist + 51);
    if (!(idle.CurSysInfoMap & idle.SysInfo)) return v_Dist;
  }
  // All ten positions are masked. Callers avoid this by restoring SysInfoMap as soon as a map is
  // complete.
  l1s_Defense(DIN_BLOCKING_ERROR, 0x13010100);
  return 1;
}

// Aims Sleep[0] at the next wanted BCCH block, counted from the current frame. With a null pp_Sys
// the existing maps stay in force and just the position is worked out again.
void l1s1_2IdleSetBcch(const t_sysinfo_data* pp_Sys) {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const u8 tc = static_cast<u8>((g.fn / 51) % 8);
  u8 v_Tc = tc;
  // BCCH blocks start at T3 = 2. At t3 = 10 in multiframe 3 the result is -8 + 51 = 43 frames, and
  // the block belongs to multiframe 4.
  idle.Sleep[0] = static_cast<s16>(2 - g.t3);
  if (idle.Sleep[0] <= 0) {
    idle.Sleep[0] = static_cast<s16>(idle.Sleep[0] + 51);
    v_Tc = static_cast<u8>((tc + 1) % 8);
  }
  if (pp_Sys != nullptr) {
    const u8 s = pp_Sys->sysinfo_to_decode;
    u16 map = (s & 0x80) ? L1S_SI_ONCE : L1S_SI_PERIODIC;
    if (s & 0x01) map = static_cast<u16>(map & ~0x0001);
    // Bits 0x02 and 0x04 share position 0x40 when one of them is requested alone. With both set,
    // position 0x20 is opened as well.
    if (s & 0x02) {
      map = static_cast<u16>(map & ~0x0040);
      if (s & 0x04) map = static_cast<u16>(map & ~0x0020);
    } else if (s & 0x04) {
      map = static_cast<u16>(map & ~0x0040);
    }
    if (s & 0x08) map = static_cast<u16>(map & ~0x0200);
    if (s & 0x10) map = static_cast<u16>(map & ~0x0010);
    idle.SysInfoMap = map;
    idle.CurSysInfoMap = map;
    if (!pp_Sys->decode_immediately) idle.Sleep[0] = static_cast<s16>(idle.Sleep[0] + L1S_SI_RESTART);
  }
  // Bit 4 is the second block of multiframe 3, so multiframes 4 to 7 sit one bit higher:
  // multiframe 4 is 0x20.
  idle.SysInfo = static_cast<u16>(1u << (v_Tc >= 4 ? v_Tc + 1 : v_Tc));
  // SysInfo must be set before this, since l1s1_1IdleBcchDist starts from it. The elapsed frames
  // are added because the next rebuild subtracts them: 43 frames from now, 5 frames after the last
  // rebuild, is stored as 48.
  idle.Sleep[0] = static_cast<s16>(idle.Sleep[0] + l1s1_1IdleBcchDist() + idle.OldSleepCounter - g.SleepCounter);
}

// Enters idle mode from a request, keeping the measurement history where the mobile stays on the
// same carrier. The comparisons with the previous mode and carrier need the old values, so
// c0_arfcn and mode are overwritten late.
void l1s1_3IdleInit(const t_mode_idle_req* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const u8 v_OldMode = g.mode;
  if (v_OldMode != L1S_MODE_IDLE && v_OldMode != L1S_MODE_IDLE_ALL_CCCH) v_dpw_SleepBitField |= 4;
  l1s6_16SetNewScellTime(pp_Req->exec_time, pp_Req->gsm_time);
  l1s0_0IdleInit(pp_Req);
  idle.TOI_count = 0;
  idle.Tsc = static_cast<u8>(pp_Req->tsc);
  const u16 v_Arfcn = pp_Req->agc_arfcn.arfcn;
  g.FreqBand = l1s8_BandOfArfcn(v_Arfcn);
  s_l1s_Out.Start = 0;
  s_l1s_Out.Freq = v_Arfcn;
  s_l1s_Out.FreqBand = g.FreqBand;
  s_l1s_Out.Tsc = idle.Tsc;
  s_l1s_Out.CmiBuffId = 1;
  s_l1s_Out.CCH_decoder = s_l1s_Out.CCH_compare = s_l1s_Out.Copy_CCH_CMI_BUFF = false;
  if (pp_Req->exec_time.qb != 0) {
    dsp7_3CtrlAdjustToi(static_cast<s16>(pp_Req->exec_time.qb));
    idle.AwakeCounter = 2;
  }
  // An explicit gain wins. Otherwise a new carrier gets a fresh estimate, and an unchanged one
  // keeps the gain already in c0_agc.
  if (pp_Req->agc_arfcn.agc != L1_AGC_NONE) {
    g.c0_agc = pp_Req->agc_arfcn.agc;
  } else if (v_Arfcn != g.c0_arfcn) {
    g.c0_agc = l1s6_11GetAgc(v_Arfcn);
  }
  g.cn_agc = g.c0_agc;
  g.paging_param.comb = pp_Req->paging_param.comb;
  const bool v_Staying =
      v_OldMode == L1S_MODE_IDLE || v_OldMode == L1S_MODE_IDLE_ALL_CCCH || v_OldMode == L1S_MODE_ACCESS;
  if (!v_Staying || v_Arfcn != g.c0_arfcn) {
    // 2048 marks an empty sample. l1s5_ServingLevel recognises how many slots are empty from the
    // size of the sum, so the fill value and its limits belong together.
    for (s16& p : idle.BcchPower) p = 2048;
    idle.NbBcchPower = 0;
    idle.IndexBcchPower = 0;
  }
  if (!v_Staying) {
    // 1073 is 21 * 51 + 2, so the first report falls on T3 = 2, where a BCCH block can start, and
    // the period of 21 multiframes keeps it there.
    idle.Sleep[4] = static_cast<s16>(1073 - g.t3);
    idle.Periode[4] = 1071;
    idle.dsp_read_ba_index = 0;
    g.ba_index = 0;
    idle.NeighPowerFieldIndex = 0;
    // The samples start at the first slot (a camping that began in packet idle has had no BA
    // list order in idle that would have set this).
    idle.PtrNeighPower = &idle.NeighPower[0];
  } else {
    // Keeps the whole multiframes still to go and realigns the rest to T3 = 2. With 500 frames
    // left and t3 = 10 this gives 459 + 43 = 502, and 10 + 502 leaves 2 modulo 51, as the check
    // below demands.
    idle.Sleep[4] = static_cast<s16>(51 * (idle.Sleep[4] / 51) + 53 - g.t3);
    if (idle.Sleep[4] <= 0 || (g.t3 + idle.Sleep[4]) % 51 != 2) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13010300);
      return;
    }
  }
  g.c0_arfcn = v_Arfcn;
  const u8 v_Page = pp_Req->paging_param.paging_mode;
  if (v_Page == 0 || v_Page == 1 || v_Page == 3) {
    l1s1_2IdleSetBcch(&pp_Req->sys_data);
    if (pp_Req->paging_param.bs_pa_frms != 0) l1s6_15CalcExtPag(&g.paging_param);
    // In extended paging the extra block comes dist_ext_to_normpag frames before the normal one.
    // If that frame is already past, PagingAction 0 starts with the normal block.
    if (idle.PagingMode == 1) {
      if (idle.Sleep[1] - idle.dist_ext_to_normpag > 0)
        idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] - idle.dist_ext_to_normpag);
      else
        idle.PagingAction = 0;
    }
    // The mode has to be set before the rebuild, which raises a blocking error in any mode but
    // null and idle.
    g.mode = L1S_MODE_IDLE;
    l1s6_13FoiReset(0);
    l1s1_0IdleBuildMinSleepTime();
    l1s6_27ComputeNbMonitoring();
  } else {
    // Every CCCH block is read (its own sequencer).
    idle.SysInfo = 0;
    idle.SysInfoMap = 0xF0;
    // Takes back the t3 subtracted above, so in this mode the report distance counts from the
    // start of the current multiframe.
    idle.Sleep[4] = static_cast<s16>(idle.Sleep[4] + g.t3);
    static const u8 a_InitBurst[10] = {0, 1, 2, 3, 0, 0, 1, 2, 3, 0};
    // Joins the running block in the middle: t3 = 17 gives index 7, thus burst 2. Combined CCCH
    // from frame 20 on starts at 0.
    idle.Burst = (g.paging_param.comb && g.t3 >= 20) ? 0 : a_InitBurst[g.t3 % 10];
    g.mode = L1S_MODE_IDLE_ALL_CCCH;
  }
}

// Searches the 49-slot map for the next slot to read, returns how many slots ahead it is and moves
// cbch_index onto it. The search may come back round to the starting slot, which gives 49.
u8 l1s1_4IdleSmscbSlotDist() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  u8 i = idle.cbch_index;
  for (u8 k = 1; k <= 49; ++k) {
    // Once the schedule's last slot is passed its map has run out. With cbch_index and
    // cbch_end_slot both 12, every slot is opened, the next result is slot 13 at distance 1, and
    // 255 makes sure no slot matches the end any more.
    if (i == idle.cbch_end_slot) {  // the map restarts: everything is read
      idle.cbch_slot0_48[0] = idle.cbch_slot0_48[1] = idle.cbch_slot0_48[2] = 0xFFFF;
      idle.cbch_slot0_48[3] = 1;
      idle.cbch_end_slot = 255;
    }
    i = static_cast<u8>(i >= 48 ? 0 : i + 1);
    if (idle.cbch_slot0_48[i / 16] & (1u << (i % 16))) {
      idle.cbch_index = i;
      return k;
    }
  }
  l1s_Defense(DIN_BLOCKING_ERROR, 0x13010400);
  return 1;
}

// Takes the schedule and the hopping list over into the idle state. The first check runs before
// anything is stored, so a request refused there leaves the current schedule as it was.
bool l1s1_CbchScheduleTake(const t_CBCH_read_req* pp_Req, u32 vp_Refused, u32 vp_EndSlot) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const t_CBCH_params& p = pp_Req->CBCH_params;
  // The slot map and the hopping list come from the air (GSM 04.12 schedule
  // and 04.08 CBCH description): a next slot beyond 49, an empty map or an
  // unusable MA list are refused without a read.
  const bool v_Empty = p.slot0_15 == 0 && p.slot16_31 == 0 && p.slot32_47 == 0 && (p.slot48 & 1) == 0;
  if (p.index > 48 || v_Empty || (pp_Req->ma.length & 0xFF) == 0 || (pp_Req->ma.length & 0xFF) > L1_MA_MAX) {
    l1s_Defense(DIN_NON_BLOCKING_ERROR, vp_Refused);
    return false;
  }
  idle.cbch_slot0_48[0] = p.slot0_15;
  idle.cbch_slot0_48[1] = p.slot16_31;
  idle.cbch_slot0_48[2] = p.slot32_47;
  idle.cbch_slot0_48[3] = static_cast<u16>(p.slot48 & 1);
  // Set one slot before the wanted one, because l1s1_4IdleSmscbSlotDist steps forward before it
  // tests. For index 0 the slot before is 48.
  idle.cbch_index = p.index == 0 ? 48 : static_cast<u8>(p.index - 1);
  // A map with all 49 slots set has no end after which it would need replacing, so the end marker
  // stays off.
  if (p.slot0_15 == 0xFFFF && p.slot16_31 == 0xFFFF && p.slot32_47 == 0xFFFF && (p.slot48 & 1)) {
    idle.cbch_end_slot = 255;
  } else {
    u8 v_Last = 0;
    for (u8 i = 0; i < 49; ++i)
      if (idle.cbch_slot0_48[i / 16] & (1u << (i % 16))) v_Last = i;
    idle.cbch_end_slot = v_Last;
    if (v_Last < p.index) {
      // The schedule's last slot before its first: a message the network cannot have sent.
      l1s_Defense(DIN_NON_BLOCKING_ERROR, vp_EndSlot);
      return false;
    }
  }
  l1s8_0HoppingInit(&pp_Req->ma);
  idle.cbch_block = 0;
  s_l1s_Cbch.Tsc = p.tsc;
  // A timeslot lasts 625 quarter bits, so timeslot 2 starts at 1250.
  s_l1s_Cbch.Start = static_cast<s16>(625 * p.timeslot);
  return true;
}

void l1s1_5IdleCbchRead(const t_CBCH_read_req* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const t_CBCH_params& p = pp_Req->CBCH_params;
  if (!l1s1_CbchScheduleTake(pp_Req, 0x13010502, 0x13010500)) return;
  // A slot spans 408 frames, and 42432 is 104 * 408, so the remainder is the true position within
  // the slot. One slot ahead, at position 100 with offset 32, gives 408 - 100 + 32 = 340 frames,
  // plus those elapsed since the last rebuild.
  const s32 v_Sleep = 408 * l1s1_4IdleSmscbSlotDist() - (g.fn_mod42432 % 408) + ((p.channel_type & 8) ? 8 : 32) +
                      idle.OldSleepCounter - g.SleepCounter;
  if (v_Sleep <= 0) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13010501);
    return;
  }
  idle.Sleep[2] = static_cast<s16>(v_Sleep);
  // A running frequency-burst search cannot just be dropped, as its window is open in the DSP.
  // Action 52 closes it and then rebuilds the schedule.
  if (idle.Action == 51 || idle.Action == 52) {
    idle.Action = 52;
  } else {
    idle.Sleep[3] = L1S_NEVER;
    // Rebuilds at once while sleeping or in a neighbour step. During a serving block Action must
    // stay untouched; the rebuild at the end of that block picks up the new Sleep[2].
    if (g.SleepCounter > 0 || (idle.Action >= 41 && idle.Action <= 56)) {
      idle.Burst = 0;
      l1s1_16AbortDspDrxMode();
      l1s1_0IdleBuildMinSleepTime();
    }
  }
  // The neighbour steps of the sequencer register their results with codes from this range.
  l1s8_13SelectIgnDspRead(75, 87);
}

void l1s1_6IdleCbchSkipStop(const t_CBCH_skip_stop_req* pp_Req) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  // Goes back to the first block of the current message, then ahead to the next slot. After two
  // blocks, with the next slot directly following, that is 408 - 102 = 306 frames. cbch_block is
  // needed here, so it is cleared afterwards.
  if (!pp_Req->stop)
    idle.Sleep[2] = static_cast<s16>(idle.Sleep[2] + 408 * l1s1_4IdleSmscbSlotDist() - 51 * idle.cbch_block);
  else
    idle.Sleep[2] = L1S_NEVER;
  idle.cbch_block = 0;
  if (idle.Action >= 32 && idle.Action <= 36) {
    idle.Burst = 0;
    l1s1_16AbortDspDrxMode();
    l1s1_IntakeAndRebuild();
    l1s8_13SelectIgnDspRead(15, 18);
  }
}

// Sleep is set when the awake time is over, the expected-code check passes and frames remain. The
// positive SleepCounter also makes the cast to u16 harmless.
void l1s1_8SeqSetSleepTime() {
  if (s_l1s_Lo.idle.AwakeCounter < 1 && l1s6_18CheckExpectedCodeArray() && s_l1s_Gl.SleepCounter > 0)
    dpw0_1SetSleepTime(static_cast<u16>(s_l1s_Gl.SleepCounter));
}

// The same hand-over after DSP results have been read. It waits until every queue is empty, so
// that no pending message is slept over.
void l1s1_9DspReadSetSleepTime() {
  if (s_l1s_Gl.mode != L1S_MODE_NULL && s_l1s_Gl.mode != L1S_MODE_IDLE) return;
  for (std::size_t q = 0; q < L1_NB_QUEUES; ++q)
    if (s_l1s_Fifo[q].count != 0) return;
  l1s1_8SeqSetSleepTime();
}

// Orders up to vp_N measurements in one frame, 910 quarter bits apart, and consumes the carrier
// list as it goes. The count is lowered before the code is chosen, so the campaign's very last
// carrier gets 87 and the others 86.
void l1s1_12MeasPowerCampaign(u8 vp_N) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  for (u8 k = 0; k < vp_N && idle.NbMeasuresLeft > 0; ++k) {
    s_l1s_Neigh.Start = static_cast<s16>(910 * k);
    s_l1s_Neigh.Freq = idle.PtrMeasuresLeft->arfcn;
    s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(idle.PtrMeasuresLeft->arfcn);
    s_l1s_Neigh.Agc = idle.PtrMeasuresLeft->agc;
    dsp1_0CtrlPowerMeasure(&s_l1s_Neigh);
    --idle.NbMeasuresLeft;
    ++idle.PtrMeasuresLeft;
    l1s56_17L1sExpect(idle.NbMeasuresLeft == 0 ? 87 : 86, &s_l1s_Neigh);
  }
}
void l1s1_13LastMeasPowerCampaign(u8 vp_N) { l1s1_12MeasPowerCampaign(vp_N); }

// Writes a sample at vp_At and moves the caller's pointer on, except after the last one. The DSP
// result is read before the checks, so it is consumed even if the confirmation message is gone or
// its rxlev array is full.
void l1s1_StorePowerSample(t_dsp_PwResult& vp_Power, void*& vp_At, bool vp_Last) {
  t_seq_global& g = s_l1s_Gl;
  dsp1_1ReadPowerMeasure(&vp_Power);
  const s16 v = static_cast<s16>(vp_Power.PowerValue / 4);
  s_l1s_Dbg.MeasuredPower = v;
  auto* at = static_cast<s16*>(vp_At);
  if (g.PowerCnfMsgUsed != 1 || g.PowerCnfMsg == nullptr || at == nullptr) return;
  const s16* v_End = static_cast<t_power_cnf*>(g.PowerCnfMsg)->rxlev + L1_POWER_REQ_MAX;
  if (at >= v_End) return;
  *at = v;
  if (!vp_Last) vp_At = at + 1;
}

// Detaches the message from the shared state before sending it, so that neither
// l1s1_21StopPlmnPowerReq nor a late sample touches it after the hand-over.
void l1s1_SendPowerCnf() {
  t_seq_global& g = s_l1s_Gl;
  if (g.PowerCnfMsgUsed != 1 || g.PowerCnfMsg == nullptr) return;
  auto* m = static_cast<t_power_cnf*>(g.PowerCnfMsg);
  m->exec_time.tdma_frame = g.fn_mod42432;
  g.PowerCnfMsg = nullptr;
  g.PowerCnfMsgUsed = 0;
  s_l1s_Lo.idle.PtrCnfMeasures = nullptr;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, L1S_PROCESS), Rtk_Identity(0, 0), MP_power_cnf, &m->s_MsgHeader.s_FsmHeader);
}

// Changes s_l1s_Neigh as it goes: after the call its gain and start lie one step beyond the last
// window ordered.
void l1s1_AgcWindows(u8 vp_N, s16 vp_Step, u32 vp_Code) {
  for (u8 k = 0; k < vp_N; ++k) {
    dsp1_0CtrlPowerMeasure(&s_l1s_Neigh);
    l1s56_17L1sExpect(vp_Code, &s_l1s_Neigh);
    s_l1s_Neigh.Agc = static_cast<s16>(s_l1s_Neigh.Agc + 48);
    s_l1s_Neigh.Start = static_cast<s16>(s_l1s_Neigh.Start + vp_Step);
  }
}

// Starting from the -200 set by l1s1_AgcSearchWindow, the five gains are -200, -152, -104, -56 and
// -8, at starts 0, 910, 1820, 2730 and 3640.
void l1s1_14SynchMeasAgc() { l1s1_AgcWindows(5, 910, 75); }

void l1s1_OpenNeighbourFch(s16 vp_Start, bool vp_Immediate) {
  t_seq_global& g = s_l1s_Gl;
  const t_rx_FCH_req& r = g.ncell_msg->fchreq;
  s_l1s_Neigh.Start = vp_Start;
  s_l1s_Neigh.Freq = r.agc_arfcn.arfcn;
  s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(r.agc_arfcn.arfcn);
  s_l1s_Neigh.Agc = r.agc_arfcn.agc == L1_AGC_NONE ? l1s6_11GetAgc(r.agc_arfcn.arfcn) : r.agc_arfcn.agc;
  s_l1s_Neigh.SchImmediate = vp_Immediate;
  if (vp_Immediate) {
    // Entry 11 stands for the longest search, 11 continuations after the opening frame.
    // l1s1_CloseNeighbourFch replaces it with the entry for the number really played.
    g.FcbToiMax = a_l1s_TabQbFcbToiMax[11];
    g.NbContSearchFch = 0;
  }
  dsp2_1CtrlStartSearchFch(&s_l1s_Neigh);
}

// Frequency-burst search: a window from the middle of the frame on the order's
// carrier, kept open `repetitions` frames; with the synchronisation burst read
// at once, the one that follows a found burst is decoded too.
void l1s1_StartNeighbourFch(bool vp_Immediate, const t_l1s_FchCodes& vp_Codes) {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  l1s1_OpenNeighbourFch(L1S_FCH_WINDOW_START, vp_Immediate);
  // An immediate search expects two results, one for the frequency burst and one for the
  // synchronisation burst after it, so two codes are registered for one order.
  if (vp_Immediate) {
    l1s56_17L1sExpect(vp_Codes.immediate_fch, &s_l1s_Neigh);
    l1s56_17L1sExpect(vp_Codes.immediate_sch, &s_l1s_Neigh);
  } else {
    l1s56_17L1sExpect(vp_Codes.search, &s_l1s_Neigh);
  }
  g.neigh_fn = g.fn_mod42432;
  // Burst serves here as the number of search frames left, not as a burst number.
  idle.Burst = static_cast<u8>(g.ncell_msg->fchreq.repetitions & 0xF);
  g.FCH_search_active = 1;
  idle.Action = 51;
}

// Returns false when the frames are used up, and the caller then closes the window in that same
// frame. Starting from 12, eleven calls continue the search and the twelfth returns false.
bool l1s1_ContinueNeighbourFch() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (idle.Burst > 0) --idle.Burst;
  if (idle.Burst == 0) return false;
  s_l1s_Neigh.Start = static_cast<s16>(s_l1s_Neigh.Start + L1S_FCH_WINDOW_STEP);
  dsp2_2CtrlContSearchFch(&s_l1s_Neigh);
  ++s_l1s_Gl.NbContSearchFch;
  return true;
}

void l1s1_CloseNeighbourFch(s16* pp_AwakeCounter) {
  t_seq_global& g = s_l1s_Gl;
  s_l1s_Neigh.Start = static_cast<s16>(s_l1s_Neigh.Start + L1S_FCH_WINDOW_STEP);
  dsp2_0CtrlStopSearchFch(&s_l1s_Neigh);
  g.FcbToiMax = a_l1s_TabQbFcbToiMax[g.NbContSearchFch % 12];
  *pp_AwakeCounter = 3;
  g.FCH_search_active = 0;
}

// The same first gain goes into dsp_read_synch_agc and into the order, so the result side starts
// from the gain that was really used.
void l1s1_AgcSearchWindow(u16 vp_Arfcn) {
  s_l1s_Lo.idle.dsp_read_synch_agc = L1S_AGC_SEARCH_FIRST;
  s_l1s_Neigh.Agc = L1S_AGC_SEARCH_FIRST;
  s_l1s_Neigh.Start = 0;
  s_l1s_Neigh.Freq = vp_Arfcn;
  s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(vp_Arfcn);
}

void l1s1_15DspAllowDrx(u8 vp_Mode) {
  s_l1s_AllowDRX.STC = vp_Mode == 1 ? 0 : 8192;
  s_l1s_AllowDRX.DRX_Mode = vp_Mode;
  dsp5_3CtrlAllowDRX(&s_l1s_AllowDRX);
}

void l1s1_16AbortDspDrxMode() {
  // Acts only while DRX is allowed. The sequence leaves DRX_Mode at 2, so a repeated call does
  // nothing.
  if (s_l1s_AllowDRX.DRX_Mode != 1) return;
  s_l1s_AllowDRX = {8192, 0};
  dsp5_3CtrlAllowDRX(&s_l1s_AllowDRX);
  s_l1s_AllowDRX = {0, 2};
  dsp5_3CtrlAllowDRX(&s_l1s_AllowDRX);
  s_l1s_Lo.idle.AwakeCounter = 2;
}

namespace {
void l1s1_BaMeasures(u8 vp_N, bool vp_LastOfFrame) {
  t_seq_global& g = s_l1s_Gl;
  s_l1s_Neigh.Start = 1350;
  for (u8 k = 0; k < vp_N; ++k) {
    const u8 v_Slot = l1s8_NextBaSlot(g.ba_index, nullptr);
    if (v_Slot == 0xFF) return;  // empty list: no neighbour work
    // The list's last carrier: the slot after it wraps to the start, and the
    // result handling then moves to the next field of the five-value window.
    u8 v_Wraps = 0;
    (void)l1s8_NextBaSlot(static_cast<u8>(v_Slot + 1), &v_Wraps);
    s_l1s_Neigh.Freq = g.BaFreq[v_Slot];
    s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(g.BaFreq[v_Slot]);
    s_l1s_Neigh.Agc = g.BaAgc[v_Slot];
    dsp1_0CtrlPowerMeasure(&s_l1s_Neigh);
    const bool v_Last = vp_LastOfFrame && k + 1 == vp_N;
    // Codes 19 to 22 carry two facts: plus 2 for the block's last measurement, plus 1 for the
    // list's last carrier. A measurement that is both gets 22.
    l1s56_17L1sExpect((v_Last ? 21u : 19u) + (v_Wraps ? 1u : 0u), &s_l1s_Neigh);
    // After the list's last carrier the index goes back to the start, so that it always
    // names a slot of the list (a packet idle entry takes it over as it is).
    g.ba_index = v_Wraps ? 0 : static_cast<u8>(v_Slot + 1);
    s_l1s_Neigh.Start = static_cast<s16>(s_l1s_Neigh.Start + 910);
  }
}
}  // namespace

void l1s1_17PowerMeasOnBaList(u8 vp_N) { l1s1_BaMeasures(vp_N, false); }
void l1s1_18LastPowerMeasOnBaList(u8 vp_N) { l1s1_BaMeasures(vp_N, true); }

void l1s1_19UpdPagingAtWrapAround() {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (g.mode != L1S_MODE_NULL && g.mode != L1S_MODE_IDLE && g.mode != L1S_MODE_PACK_IDLE_51) return;
  if (l1s1_Scheduled(idle.Sleep[1]) && g.paging_param.bs_pa_frms != 0) {
    // The hyperframe holds 53,248 51-multiframes: the paging cycle restarts early.
    const s32 n = g.paging_param.bs_pa_frms;
    // The outer modulo leaves cycles that divide 53,248 unchanged. For n = 9 the remainder is 4,
    // so paging comes 5 multiframes, or 255 frames, earlier.
    idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] - 51 * ((n - 53248 % n) % n));
    // If the shifted block is no longer in the future, the one a period later is taken.
    if (idle.Sleep[1] - (idle.OldSleepCounter - g.SleepCounter) < 1)
      idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] + idle.Periode[1]);
  }
  const u8 a = idle.Action;
  // In the middle of a block a rebuild would overwrite Action and cut the block short, so it is
  // left to the block's end. Actions 0, 4, 18 and 22 are paging blocks that have not begun and may
  // be chosen anew.
  if (g.SleepCounter < 1 && a != 0 && a != 4 && a != 18 && a != 22) return;
  if (g.mode == L1S_MODE_PACK_IDLE_51)
    l1s11_0IdleBuildMinSleepTime();
  else
    l1s1_0IdleBuildMinSleepTime();
}

// Applies the page mode, the low two bits of the fourth byte of the block just decoded. Value 3
// keeps the current mode, so it has an effect only when extended paging is already on.
void l1s1_20SetNewPageMode() {
  const u8 vp_PageMode = a_Dsp_JobResult[s_l1s_Gl.QueueType].rxnbdecode.Data[3];
  t_IDLE_local& idle = s_l1s_Lo.idle;
  switch (vp_PageMode & 3) {
    case 0:
      if (idle.PagingMode == 2) l1s9_13SendMpPagingModeInd(0);
      idle.PagingMode = 0;
      break;
    case 1:
    case 3:
      if (idle.PagingMode == 2 && (vp_PageMode & 3) == 1) {
        idle.PagingMode = 1;
        l1s9_13SendMpPagingModeInd(1);
      } else if (((vp_PageMode & 3) == 1 && idle.PagingMode != 2) || idle.PagingMode == 1) {
        // Schedules the extra block by moving paging dist_ext_to_normpag frames ahead; the end of
        // that block adds the same distance back and takes 4 off PagingAction, which restores the
        // normal cycle.
        if (idle.PagingAction < 4) idle.PagingAction = static_cast<u8>(idle.PagingAction + 4);
        idle.PagingMode = 1;
        idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] - idle.dist_ext_to_normpag);
        // During a block the rebuild waits for the end of the block, which does it anyway.
        if (s_l1s_Gl.SleepCounter >= 1) l1s1_0IdleBuildMinSleepTime();
      }
      break;
    case 2:
      if (idle.PagingMode != 2) {
        idle.PagingMode = 2;
        l1s9_13SendMpPagingModeInd(2);
      }
      break;
  }
}

// Ends a power campaign without a confirmation. The message was not sent, so it is released here;
// clearing the used flag makes a second call harmless and causes samples still arriving to be
// dropped.
void l1s1_21StopPlmnPowerReq() {
  t_seq_global& g = s_l1s_Gl;
  if (g.PowerCnfMsgUsed != 1) return;
  g.PowerCnfMsgUsed = 0;
  RtkReleaseMemory(g.PowerCnfMsg);
  g.PowerCnfMsg = nullptr;
  s_l1s_Lo.idle.Sleep[3] = L1S_NEVER;
  if (s_l1s_Lo.idle.Action == 57) {
    if (g.mode >= L1S_MODE_PACK_IDLE_51)
      l1s11_0IdleBuildMinSleepTime();
    else
      l1s1_0IdleBuildMinSleepTime();
  }
}

// Either counts down towards the next activity or plays one step of the current one. A block's
// steps follow each other by incrementing Action, and its final step advances the countdown and
// rebuilds the schedule.
void l1s1_7IdleSeq() {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (g.SleepCounter > 0) {
    // Read before the queue check, which may take the order out; a rebuild while sleeping is
    // needed only if there was one.
    const bool v_Order = g.queue_idx[1] != 0;
    l1s8_6CheckNcellQueue();
    if (v_Order) l1s1_0IdleBuildMinSleepTime();
    if (idle.AwakeCounter > 0) --idle.AwakeCounter;
    l1s1_8SeqSetSleepTime();
    return;
  }
  const u8 pec = idle.PagingExpectCode;
  switch (idle.Action) {
    case 0:
    case 4:
    case 18:
    case 22:
      l1s1_FirstFrameLoops(true);
      // Actions 4 and 22 compare the block as it comes in and so expect the paging code from the
      // first burst on; 0 and 18 use code 1 for it.
      l1s1_FirstBurst((idle.Action == 4 || idle.Action == 22) ? pec : 1u, idle.Action == 4 || idle.Action == 22);
      l1s1_BaGroup(true);
      ++idle.Action;
      break;
    case 1:
    case 19:
      s_l1s_Out.CCH_decoder = true;
      s_l1s_Out.Copy_CCH_CMI_BUFF = true;
      l1s1_ServingBurst(pec);
      l1s1_BaGroup(false);
      ++idle.Action;
      break;
    case 5:
    case 23:
      s_l1s_Out.CCH_decoder = true;
      l1s1_ServingBurst(pec);
      l1s1_BaGroup(false);
      ++idle.Action;
      break;
    case 2:
    case 6:
    case 20:
    case 24:
      // The comparison covers the first two bursts, so the flag goes off with the third.
      if (idle.Action == 6 || idle.Action == 24) s_l1s_Out.CCH_compare = false;
      l1s1_ServingBurst(pec);
      ++idle.Action;
      break;
    case 3:
    case 7:
    case 21:
    case 25:
    case 8:
    case 26: {
      // Actions 8 and 26 close a block without its last burst and stay awake for one count less.
      const bool v_Early = idle.Action == 8 || idle.Action == 26;
      if (!v_Early) l1s1_ServingBurst(pec + 1u);
      l1s1_BlockEnd(v_Early ? 1 : 2);
      // The countdown has to move on before the rebuild, which would otherwise find the block just
      // played still due and raise a blocking error.
      idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] + idle.Periode[1]);
      l1s1_IntakeAndRebuild();
      break;
    }
    case 9:
    case 13:
      l1s6_19ToiHandlingSleepMode();
      l1s6_4FoiHandling();
      l1s1_15DspAllowDrx(1);
      l1s1_FirstBurst(idle.Action == 9 ? 1u : pec, idle.Action == 13);
      ++idle.Action;
      break;
    case 10:
    case 14:
      s_l1s_Out.CCH_decoder = true;
      l1s1_ServingBurst(pec);
      ++idle.Action;
      break;
    case 11:
    case 15:
      if (idle.Action == 15) s_l1s_Out.CCH_compare = false;
      l1s1_ServingBurst(pec);
      ++idle.Action;
      break;
    case 12:
    case 16:
    case 17:
      if (idle.Action != 17) l1s1_ServingBurst(pec + 1u);
      l1s1_BlockEnd(idle.Action == 17 ? 1 : 2);
      // Leads from the extra block to the normal paging block that follows it, not to the next
      // period.
      idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] + idle.dist_ext_to_normpag);
      if (idle.PagingAction >= 4) idle.PagingAction = static_cast<u8>(idle.PagingAction - 4);
      l1s1_IntakeAndRebuild();
      break;
    case 27:
      // The rebuild gives the BCCH priority in a shared frame, so the report due there is sent
      // from here.
      if (idle.Sleep[4] == idle.Sleep[0]) {
        l1s9_11SendMpMeasInd();
        idle.Sleep[4] = static_cast<s16>(idle.Sleep[4] + idle.Periode[4]);
      }
      l1s1_FirstFrameLoops(false);
      l1s1_FirstBurst(1, false);
      idle.check_for_si2ter_tc4 = (idle.SysInfo & 0x20) ? 1 : 0;
      idle.si2ter_tc4_not_found = 0;
      ++idle.Action;
      break;
    case 28:
    case 29:
      if (idle.Action == 28) s_l1s_Out.CCH_decoder = true;
      l1s1_ServingBurst(8);
      ++idle.Action;
      break;
    case 30:
    case 31: {
      if (idle.Action == 30) l1s1_ServingBurst(9);
      l1s1_BlockEnd(2);
      idle.CurSysInfoMapOld = idle.CurSysInfoMap;
      u16 v_Read = idle.SysInfo;
      if (v_Read & (0x04 | 0x80)) v_Read |= 0x04 | 0x80;  // same information in both
      if (v_Read & (0x08 | 0x100)) v_Read |= 0x08 | 0x100;
      // From 0x7E71, reading 0x02 gives 0x7E73, reading 0x04 marks 0x80 too and gives 0x7EF7, and
      // reading 0x08 marks 0x100 too and completes 0x7FFF.
      idle.CurSysInfoMap |= v_Read;
      if (idle.CurSysInfoMap == 0x7FFF) {
        // The map is restored before l1s1_1IdleBcchDist runs, since a full map would leave it no
        // position to find.
        idle.CurSysInfoMap = idle.SysInfoMap;
        idle.Sleep[0] = static_cast<s16>(idle.Sleep[0] + l1s1_1IdleBcchDist() + L1S_SI_RESTART);
      } else if (idle.CurSysInfoMap == 0xFFFF) {
        idle.CurSysInfoMap = idle.SysInfoMap;
        idle.Sleep[0] = L1S_NEVER;
      } else {
        idle.Sleep[0] = static_cast<s16>(idle.Sleep[0] + l1s1_1IdleBcchDist());
      }
      l1s1_IntakeAndRebuild();
      if (l1s1_Scheduled(idle.Sleep[0])) {
        // Cross-check of the distance arithmetic: the next block must start at T3 = 2, or at 6 for
        // a second block of a multiframe.
        const s32 v_T3 = (g.t3 + idle.Sleep[0] - (idle.OldSleepCounter - g.SleepCounter)) % 51;
        if (v_T3 != 2 && v_T3 != 6) l1s_Defense(DIN_BLOCKING_ERROR, 0x13010701);
      }
      break;
    }
    case 32: {
      l1s1_15DspAllowDrx(1);
      // Without a hopping function the block is read on the serving carrier. The carrier decides
      // the gain and the result code in every burst: serving and other carriers use neighbouring
      // codes, 13 and 14 here.
      const u16 v_Arfcn = g.calc_freq != nullptr ? g.calc_freq() : g.c0_arfcn;
      s_l1s_Cbch.Freq = v_Arfcn;
      s_l1s_Cbch.FreqBand = l1s8_BandOfArfcn(v_Arfcn);
      s_l1s_Cbch.BurstNumber = idle.Burst;
      s_l1s_Cbch.CCH_decoder = false;
      const bool v_Serving = v_Arfcn == g.c0_arfcn;
      s_l1s_Cbch.Agc = v_Serving ? g.c0_agc : g.cn_agc;
      dsp5_1CtrlRxNormalBurst(&s_l1s_Cbch);
      l1s56_17L1sExpect(v_Serving ? 13 : 14, &s_l1s_Cbch);
      idle.cbch_last_slot = idle.cbch_index;
      ++idle.Burst;
      ++idle.Action;
      break;
    }
    case 33:
    case 34:
    case 35:
    case 36: {
      const u16 v_Arfcn = g.calc_freq != nullptr ? g.calc_freq() : g.c0_arfcn;
      const bool v_Serving = v_Arfcn == g.c0_arfcn;
      if (idle.Action != 36) {
        s_l1s_Cbch.Freq = v_Arfcn;
        s_l1s_Cbch.FreqBand = l1s8_BandOfArfcn(v_Arfcn);
        s_l1s_Cbch.BurstNumber = idle.Burst;
        if (idle.Action == 33) s_l1s_Cbch.CCH_decoder = true;  // held for the block's last bursts
        s_l1s_Cbch.Agc = v_Serving ? g.c0_agc : g.cn_agc;
        dsp5_1CtrlRxNormalBurst(&s_l1s_Cbch);
        l1s56_17L1sExpect(idle.Action == 35 ? (v_Serving ? 17 : 18) : (v_Serving ? 15 : 16), &s_l1s_Cbch);
        ++idle.Burst;
      }
      if (idle.Action < 35) {
        ++idle.Action;
        break;
      }
      l1s1_BlockEnd(2);
      // cbch_block counts the four blocks of a message, one per multiframe; after the fourth the
      // next slot in the map is looked up.
      if (++idle.cbch_block < 4) {
        idle.Sleep[2] = static_cast<s16>(idle.Sleep[2] + 51);
      } else {
        idle.cbch_block = 0;
        idle.Sleep[2] = static_cast<s16>(idle.Sleep[2] + l1s1_NextCbchMessage());
      }
      l1s1_IntakeAndRebuild();
      break;
    }
    case 37:
      l1s1_IntakeAndRebuild();
      break;
    case 40:
      l1s9_11SendMpMeasInd();
      idle.Sleep[4] = static_cast<s16>(idle.Sleep[4] + idle.Periode[4]);
      l1s1_IntakeAndRebuild();
      // No burst was ordered in this step, so the sleep can be set right away.
      l1s1_8SeqSetSleepTime();
      break;
    case 41: {
      const t_BCCH_req& r = g.ncell_msg->bcchreq;
      // The four bursts need four free frames. A paging block within that span is accepted if the
      // neighbour's burst starts before 3650 quarter bits; BCCH, CBCH and report are not.
      const bool v_Clash =
          (idle.Sleep[1] - idle.OldSleepCounter + g.SleepCounter < 4 && static_cast<s16>(r.exec_time.qb) >= 3650) ||
          idle.Sleep[0] - idle.OldSleepCounter + g.SleepCounter < 4 ||
          idle.Sleep[2] - idle.OldSleepCounter + g.SleepCounter < 4 ||
          idle.Sleep[4] - idle.OldSleepCounter + g.SleepCounter < 4;
      if (v_Clash) {
        l1s9_15SendErrorInd(11);
        l1s1_DropNeighOrder();
        break;
      }
      s_l1s_Neigh.Tsc = static_cast<u8>(r.tsc);
      s_l1s_Neigh.Freq = r.agc_arfcn.arfcn;
      s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(r.agc_arfcn.arfcn);
      s_l1s_Neigh.Start = static_cast<s16>(r.exec_time.qb);
      s_l1s_Neigh.Agc = r.agc_arfcn.agc == L1_AGC_NONE ? l1s6_11GetAgc(r.agc_arfcn.arfcn) : r.agc_arfcn.agc;
      s_l1s_Neigh.BurstNumber = idle.Burst = 0;
      s_l1s_Neigh.CCH_decoder = false;
      dsp5_1CtrlRxNormalBurst(&s_l1s_Neigh);
      l1s56_17L1sExpect(84, &s_l1s_Neigh);
      ++idle.Burst;
      ++idle.Action;
      break;
    }
    case 42:
    case 43:
    case 44:
      s_l1s_Neigh.BurstNumber = idle.Burst;
      // Decoding is switched on with the fourth burst, which also registers the separate code 85.
      s_l1s_Neigh.CCH_decoder = idle.Action == 44;
      dsp5_1CtrlRxNormalBurst(&s_l1s_Neigh);
      l1s56_17L1sExpect(idle.Action == 44 ? 85 : 84, &s_l1s_Neigh);
      g.ncell_BCCH_active = 1;
      if (idle.Action < 44) {
        ++idle.Burst;
        ++idle.Action;
        break;
      }
      l1s1_DropNeighOrder();
      break;
    case 55:
    case 56: {
      const t_rx_SCH_req& r = g.ncell_msg->schreq;
      s_l1s_Neigh.Freq = r.agc_arfcn.arfcn;
      s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(r.agc_arfcn.arfcn);
      s_l1s_Neigh.Agc = r.agc_arfcn.agc == L1_AGC_NONE ? l1s6_11GetAgc(r.agc_arfcn.arfcn) : r.agc_arfcn.agc;
      s_l1s_Neigh.Start = static_cast<s16>(r.exec_time.qb);
      g.neigh_qb = r.exec_time.qb;
      // The burst's frame: the confirmation gives the cell's timing from it.
      if (idle.Action == 55) g.neigh_fn = g.fn_mod42432;
      g.ncell_SCH_active = 1;
      dsp2_6CtrlRxSch(&s_l1s_Neigh);
      // A request for one repetition is finished with this burst and code 81. Otherwise the first
      // attempt uses 80, and the next frame repeats it with 81.
      if (idle.Action == 55 && r.repetitions != 1) {
        l1s56_17L1sExpect(80, &s_l1s_Neigh);
        ++idle.Action;
      } else {
        l1s56_17L1sExpect(81, &s_l1s_Neigh);
        l1s1_DropNeighOrder();
      }
      break;
    }
    case 57:
      if (idle.NbMeasuresLeft == 0) {
        // A request without carriers: confirmed at once, empty.
        l1s1_SendPowerCnf();
        l1s1_DropNeighOrder();
      } else if (idle.NbMeasuresLeft > 5) {
        // Action stays at 57, so 12 carriers take three frames of 5, 5 and 2.
        l1s1_12MeasPowerCampaign(5);  // played again next frame
      } else {
        l1s1_13LastMeasPowerCampaign(idle.NbMeasuresLeft);
        l1s1_DropNeighOrder();
      }
      break;
    case 45: {
      // AGC acquisition: five measurements at rising gains; the result handling
      // writes the gain that fits into the order (unknown until then).
      t_agc_arfcn& a = l1s1_OrderGain();
      a.agc = L1S_AGC_UNKNOWN;
      g.neigh_power = L1_AGC_NONE;
      l1s1_AgcSearchWindow(a.arfcn);
      l1s1_14SynchMeasAgc();
      ++idle.Action;
      break;
    }
    case 46:
    case 47:
      ++idle.Action;  // the measurements' results come in
      break;
    case 48: {
      const t_l1s_NcellOrder* o = g.ncell_msg;
      if (o->s_MsgHeader.s_FsmHeader.v_OperationType == MP_freq_est_req) {
        idle.Action = 53;
        break;
      }
      // The search needs a frame count of 12 in the low four bits; bit 15 selects the variant that
      // reads the synchronisation burst at once.
      if ((o->fchreq.repetitions & 0xF) != 12) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x13010703);
        l1s1_DropNeighOrder();
        break;
      }
      idle.Action = (o->fchreq.repetitions & 0x8000) ? 50 : 49;
      break;
    }
    case 49:
    case 50:
      l1s1_StartNeighbourFch(idle.Action == 50, {76, 77, 79});
      break;
    case 51:
      // When the frames are used up, the fall-through closes the window in this same frame.
      if (l1s1_ContinueNeighbourFch()) break;
      [[fallthrough]];
    case 52:
      l1s1_CloseNeighbourFch(&idle.AwakeCounter);
      l1s1_DropNeighOrder();
      break;
    case 53:
    case 54: {
      // Frequency estimation (null mode): two measurements of the order's carrier.
      if (g.mode != L1S_MODE_NULL) {
        l1s_Defense(DIN_BLOCKING_ERROR, idle.Action == 53 ? 0x13010704 : 0x13010705);
        l1s1_DropNeighOrder();
        break;
      }
      const t_freq_req& r = g.ncell_msg->freqreq;
      s_l1s_Neigh.Start = static_cast<s16>(r.exec_time.qb);
      s_l1s_Neigh.Freq = r.agc_arfcn.arfcn;
      s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(r.agc_arfcn.arfcn);
      s_l1s_Neigh.Agc = r.agc_arfcn.agc == L1_AGC_NONE ? l1s6_11GetAgc(r.agc_arfcn.arfcn) : r.agc_arfcn.agc;
      dsp2_4CtrlMeasureFreq(&s_l1s_Neigh);
      if (idle.Action == 53) {
        l1s56_17L1sExpect(82, &s_l1s_Neigh);
        ++idle.Action;
      } else {
        l1s56_17L1sExpect(83, &s_l1s_Neigh);
        l1s1_DropNeighOrder();
      }
      break;
    }
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13010708);
      break;
  }
}

// ---- Idle measurements ---------------------------------------------------------------------------
s16 l1s5_ServingLevel(const s16* pp_Samples, u8 vp_Count) {
  s16 S = 0;
  for (int i = 0; i < 5; ++i) S = static_cast<s16>(S + pp_Samples[i]);
  s16 c = vp_Count;
  // Each empty slot adds 2048 to the sum, so its size tells how many real samples there are. Two
  // samples totalling -122 give 6144 - 122 = 6022, which lies below 7168: c becomes 2 and S goes
  // back to -122.
  if (c < 5) {
    if (S < 1024) {
      c = 5;
    } else if (S < 3072) {
      c = 4;
      S = static_cast<s16>(S - 2048);
    } else if (S < 5120) {
      c = 3;
      S = static_cast<s16>(S - 4096);
    } else if (S < 7168) {
      c = 2;
      S = static_cast<s16>(S - 6144);
    } else if (S < 9216) {
      c = 1;
      S = static_cast<s16>(S - 8192);
    }
  }
  // 510 stands for "no sample".
  if (c == 0) return 510;
  // A remainder at or below -c is rounded down to an even level: for S = -122 and c = 2, q is -30
  // and r is -2, so the result is -62. Otherwise the plain quotient is returned.
  const s16 q = static_cast<s16>(S / (2 * c));
  const s16 r = static_cast<s16>(S - 2 * c * q);
  if (r <= -c) return static_cast<s16>(2 * (q - 1));
  return static_cast<s16>(S / c);
}

s16 l1s5_NeighLevel(const s16* pp_Samples, u8 vp_Count) {
  s16 S = 0;
  for (int i = 0; i < 5; ++i) S = static_cast<s16>(S + pp_Samples[i]);
  // Above five samples the slots hold sums, so the total is divided by the real count. Below that
  // the sum's size gives the number of samples, as for the serving cell: one sample of -70 makes
  // 8122 and returns -70.
  if (vp_Count > 5) return static_cast<s16>(S / vp_Count);
  if (S < 1024) return static_cast<s16>((S - 2) / 5);
  if (S < 3072) return static_cast<s16>((S - 2048 + 2) >> 2);
  if (S < 5120) return static_cast<s16>((S - 4096 - 1) / 3);
  if (S < 7168) return static_cast<s16>((S - 6144 + 1) >> 1);
  if (S < 9216) return static_cast<s16>(S - 8192);
  return 510;
}

// Fills a report from the sample windows and resets the counters, but keeps the samples, so the
// next report still averages over older values where few new ones came in.
void l1s5_1TreatIdleMeasures(t_meas* pp_Meas) {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const u8 c = idle.NbBcchPower;
  idle.NbBcchPower = 0;
  const s16 v_Level = l1s5_ServingLevel(idle.BcchPower, c);
  // After more than five samples the slots hold sums. They are replaced by the average, so that
  // the next report starts from plain levels again.
  if (c > 5)
    for (s16& p : idle.BcchPower) p = v_Level;
  pp_Meas->rxlev_full = v_Level;
  pp_Meas->rxlev_sub = v_Level;
  u8 v_Out = 0, v_Seen = 0;
  // BaFreq may have holes marked 0xFFFF. Samples are found by slot number i, while the report is
  // packed by v_Out; the loop ends once ba_length carriers have been seen.
  for (u8 i = 0; i < L1_BA_MAX && v_Seen < g.ba_length; ++i) {
    if (g.BaFreq[i] == 0xFFFF) continue;
    ++v_Seen;
    s16* s = &idle.NeighPower[5 * i];
    const u8 n = idle.NbNeighPower[i];
    idle.NbNeighPower[i] = 0;
    const s16 v_N = l1s5_NeighLevel(s, n);
    if (n > 5)
      for (int k = 0; k < 5; ++k) s[k] = v_N;
    pp_Meas->rxlev_neighb[v_Out] = v_N;
    pp_Meas->freq_neighb[v_Out] = g.BaFreq[i];
    ++v_Out;
  }
  pp_Meas->length = static_cast<u16>(2 * v_Out + 5);
}

// Returns 255 where no quality can be given for the count vp_N. Outside mode 3, the counts 4 to 12
// are refused, and 13 to 24 are accepted for channel types other than 1.
u8 l1s5_2BerToRxQual(u16 vp_Ber, u8 vp_N) {
  if (s_l1s_Gl.chan_desc.mode == 3) return (vp_N >= 1 && vp_N <= 25) ? l1s6_22CalcBer2Rxqual(vp_Ber, vp_N) : 255;
  if (vp_N == 1 || vp_N == 2 || vp_N == 3 || vp_N == 25) return l1s6_22CalcBer2Rxqual(vp_Ber, vp_N);
  if (vp_N >= 13 && vp_N <= 24 && s_l1s_Gl.chan_desc.channel_type != 1) return l1s6_22CalcBer2Rxqual(vp_Ber, vp_N);
  return 255;
}
