// DSP-result expectation queues and the dispatch of DSP results by their
// expected code. Runs in the DSP-result interrupt (the dispatch, the reads) and
// in the frame interrupt (appends, the wrap-around check); each queue pointer
// has one writer: wret/wdebug and the end marker the frame interrupt,
// rret/rdebug the result interrupt.
#include "basictypes.h"

#include "din3def.h"
#include "dsp.h"
#include "hw.h"
#include "l1s.h"
#include "l1s_priv.h"
#include "bai.h"
#include "l1a_mp.h"
#include "l1t.h"
#include "tra.h"

t_l1s_FreqOk v_l1s_freqOK{};

namespace {

constexpr u32 L1S_FRAME_TIMER = 0xFFFF9602;
constexpr u16 L1S_FRAME_STEPS = 20000;
constexpr std::size_t L1S_WRAP_FROM = 19;  // a write index of 19 or more wraps at the frame check
constexpr std::size_t L1S_LAST_SLOT = L1S_EXPECT_SLOTS - 1;

constexpr u32 L1S_ERR_QUEUE_OVERFLOW = 0x133A0A01;
constexpr u32 L1S_ERR_NOTHING_EXPECTED = 0x133C0101;
constexpr u32 L1S_ERR_CODE_ZERO = 0x133C0000;
// MP_error_ind cause: no frequency burst found.
constexpr u16 L1S_ERR_FCH_NOT_FOUND = 7;
// MP_error_ind cause: no synchronisation burst decoded.
constexpr u16 L1S_ERR_SCH_NOT_DECODED = 8;

// MP_error_ind cause: the frequency estimate failed (both or neither measurement heard the burst).
constexpr u16 L1S_ERR_FREQ_ESTIMATE = 9;
// MP_error_ind cause: a neighbour's BCCH block was not decoded.
constexpr u16 L1S_ERR_NEIGH_BCCH_LOST = 13;
// Gains: the marker of an acquisition in progress and the range a found gain is kept in.
constexpr s16 L1S_AGC_UNKNOWN = -180, L1S_LEVEL_MIN = -220, L1S_AGC_MAX = 101;

// Procedure identities of the frequency-burst search: a search started may
// report as continued or stopped.
constexpr u16 L1S_PROC_FCH_START = 0x4044, L1S_PROC_FCH_CONT = 0x4048, L1S_PROC_FCH_STOP = 0x404C;

constexpr u8 L1S_QUEUE_TCH = 3, L1S_QUEUE_TRACE = 6;
constexpr t_expect_code L1S_CODE_TCH_DECODE = 28, L1S_CODE_QUEUE6_TRACE = 40;

t_expect_code* l1s_Region(u8 q) { return &s_l1s_Gl.ret[L1S_EXPECT_SLOTS * q]; }
u16* l1s_DebugRegion(u8 q) { return &s_l1s_Gl.debug[L1S_EXPECT_SLOTS * q]; }
std::size_t l1s_WriteIndex(u8 q) { return static_cast<std::size_t>(s_l1s_Gl.wret[q] - l1s_Region(q)); }

void l1s_Blocking(u32 vp_Code) { l1t0_13Defense(DIN_BLOCKING_ERROR, vp_Code); }

// Modes a GSM row accepts (L1S mode numbers).
enum class t_l1s_Modes : u8 { Any, Idle, IdleAllCcch, AllCcch, Sdcch, Dedicated, Tch, BelowTch, NullIdle };

bool l1s_ModeIn(t_l1s_Modes vp_Set, u8 m) {
  switch (vp_Set) {
    case t_l1s_Modes::Any:
      return true;
    case t_l1s_Modes::Idle:
      return m == 2;
    case t_l1s_Modes::IdleAllCcch:
      return m >= 2 && m <= 4;
    case t_l1s_Modes::AllCcch:
      return m == 3 || m == 4;
    case t_l1s_Modes::Sdcch:
      return m == 6;
    case t_l1s_Modes::Dedicated:
      return m >= 6;
    case t_l1s_Modes::Tch:
      return m >= 9;
    case t_l1s_Modes::BelowTch:
      return m < 9;
    case t_l1s_Modes::NullIdle:
      return m == 1 || m == 2;
  }
  return false;
}

struct t_l1s_GsmRow {
  t_l1s_Modes v_Modes;
  u32 v_Defence;  // blocking when the mode is not among v_Modes
};

using M = t_l1s_Modes;
// The GSM rows, codes 0 to 87: the modes each accepts and its defence.
constexpr t_l1s_GsmRow a_l1s_GsmRows[88] = {
    {M::Any, 0},                   // 0: never expected (handled before)
    {M::IdleAllCcch, 0x133C0001},  // 1: first bursts of a CCCH or paging block
    {M::Idle, 0x133C0002},         // 2: normal paging block, early decode
    {M::Idle, 0x133C0003},         // 3: normal paging block, final decode
    {M::Idle, 0x133C0004},         // 4: paging block without paging expected, early
    {M::Idle, 0x133C0005},         // 5: the same, final
    {M::Idle, 0x133C0006},         // 6: extended-paging block, early
    {M::Idle, 0x133C0007},         // 7: the same, final
    {M::Any, 0},                   // 8: serving BCCH block, early
    {M::Any, 0},                   // 9: serving BCCH block, final (idle)
    {M::Any, 0},                   // 10: serving BCCH block, final (all CCCH)
    {M::AllCcch, 0x133C0008},      // 11: all-CCCH, own paging group
    {M::AllCcch, 0x133C0009},      // 12: all-CCCH, other CCCH block
    {M::IdleAllCcch, 0x133C000A},  // 13: burst information on C0
    {M::Idle, 0x133C000B},         // 14: burst information on another carrier
    {M::Idle, 0x133C000C},         // 15: cell broadcast, early, C0
    {M::Idle, 0x133C000C},         // 16: cell broadcast, early, other carrier
    {M::Idle, 0x133C000D},         // 17: cell broadcast, final, C0
    {M::Idle, 0x133C000D},         // 18: cell broadcast, final, other carrier
    {M::IdleAllCcch, 0x133C0010},  // 19: idle BA measurement
    {M::IdleAllCcch, 0x133C000E},  // 20: idle BA measurement, last of the list
    {M::IdleAllCcch, 0x133C0010},  // 21: as 19, last job of the frame
    {M::IdleAllCcch, 0x133C000E},  // 22: as 20, last job of the frame
    {M::Tch, 0x133C001B},          // 23: transmit burst 0 on TCH
    {M::Dedicated, 0x133C0011},    // 24: dedicated burst information, not C0
    {M::Tch, 0x133C0013},          // 25: TCH SUB-frame burst, not C0
    {M::Dedicated, 0x133C0012},    // 26: dedicated burst information on C0
    {M::Tch, 0x133C0014},          // 27: TCH SUB-frame burst on C0
    {M::Any, 0},                   // 28: traffic-channel decode (checks its own modes)
    {M::Any, 0},                   // 29: not expected
    {M::Any, 0},                   // 30: not expected
    {M::Sdcch, 0x133C0015},        // 31: SACCH in SDCCH mode, not C0
    {M::Dedicated, 0x133C0016},    // 32: SACCH in SDCCH mode, C0
    {M::Tch, 0x133C0017},          // 33: SACCH on TCH, not C0
    {M::Tch, 0x133C0018},          // 34: SACCH on TCH, C0
    {M::Sdcch, 0x133C0019},        // 35: SDCCH block, not C0
    {M::Sdcch, 0x133C001A},        // 36: SDCCH block, C0
    {M::Any, 0},                   // 37: not expected
    {M::Any, 0},                   // 38: not expected
    {M::Any, 0},                   // 39: not expected
    {M::Any, 0},                   // 40: queue 6 report
#define L1S_NEIGH_ROW \
  { M::Dedicated, 0x133C001C }
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,
    L1S_NEIGH_ROW,  // 41 to 73: dedicated neighbours
#undef L1S_NEIGH_ROW
    {M::Any, 0},                // 74: end of a reporting period without a measurement
    {M::BelowTch, 0x133C001E},  // 75: synchronisation AGC search
    {M::BelowTch, 0x133C001F},  // 76: frequency-burst search, single window
    {M::BelowTch, 0x133C0020},  // 77: frequency-burst search with SCH decode
    {M::Tch, 0x133C001D},       // 78: frequency-burst search in TCH mode
    {M::BelowTch, 0x133C0021},  // 79: immediate SCH decode after 77
    {M::Any, 0},                // 80: SCH, first try
    {M::Any, 0},                // 81: SCH, second try
    {M::Any, 0},                // 82: frequency measurement, first
    {M::Any, 0},                // 83: frequency measurement, second
    {M::Idle, 0x133C0022},      // 84: serving burst kept for statistics
    {M::Any, 0},                // 85: neighbour BCCH block
    {M::NullIdle, 0x133C0023},  // 86: power-campaign measurement
    {M::Any, 0},                // 87: last power-campaign measurement
};

// Codes with no handling: never expected, or results only consumed.
bool l1s_NothingToDo(t_expect_code c) { return c == 29 || c == 30 || (c >= 37 && c <= 39) || c == 88; }

// Sleep may be granted again after a search that needed the handset awake.
void l1s_AwakeRule() {
  if (s_l1s_Lo.idle.AwakeCounter <= 1) {
    s_l1s_Lo.idle.AwakeCounter = 0;
    l1s1_9DspReadSetSleepTime();
  }
}

// A frequency burst found: the neighbour's frame and quarter bit from its
// position (the burst ends 1,875 quarter bits before the window's reference).
void l1s_NeighbourTiming(u16 vp_Toi) {
  u32 x = static_cast<u32>(vp_Toi) + 1875;
  s_l1s_Gl.neigh_fn = static_cast<u16>(s_l1s_Gl.neigh_fn + x / 5000);
  s_l1s_Gl.neigh_qb = static_cast<u16>(x % 5000);
}

// Frequency-burst searches: 76 a single window, 77 with an immediate
// synchronisation-burst decode behind it (79), 78 in a TCH mode.
void l1s_FchResult(t_expect_code vp_Code) {
  t_dsp_SearchFch& r = a_Dsp_JobResult[s_l1s_Gl.QueueType].fch;
  dsp2_3ReadSearchFch(&r);  // the read gives the position in quarter bits
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (!r.fb_found) {
    l1s9_15SendErrorInd(L1S_ERR_FCH_NOT_FOUND);
    if (vp_Code == 77) l1s60_1GetExpectCode();  // the decode behind it is consumed unused
    ++s_l1s_Dbg.Fch_KO;
    if (vp_Code != 78) l1s_AwakeRule();
    return;
  }
  if (vp_Code == 78) {
    u32 x = static_cast<u32>(r.fb_TDMA_toi) + 3437;
    if (x < 5000) {
      s_l1s_Gl.neigh_qb = static_cast<u16>(x);
    } else {
      s_l1s_Gl.neigh_qb = static_cast<u16>(r.fb_TDMA_toi - 1563);
      ++s_l1s_Gl.neigh_fn;
    }
    l1s9_4SendMpRxFchCnf();
    ++s_l1s_Dbg.Fch_OK;
    return;
  }
  l1s_NeighbourTiming(r.fb_TDMA_toi);
  bool v_Confirm = true;
  if (vp_Code == 77) {
    if (s_l1s_Gl.mode == L1S_MODE_SDCCH && s_l1s_Gl.FCH_search_active)
      s_l1s_Lo.ded.fch_frame = 21;
    else if (idle.Sleep[3] != L1S_NEVER)
      idle.Action = 52;
    // Found too late for the planned decode: the burst is confirmed alone and
    // the decode's result consumed unused.
    v_Confirm = r.fb_TDMA_toi > s_l1s_Gl.FcbToiMax;
    if (v_Confirm) l1s60_1GetExpectCode();
  } else if (idle.Sleep[3] != L1S_NEVER) {
    idle.Action = 52;
  }
  if (v_Confirm) l1s9_4SendMpRxFchCnf();
  ++s_l1s_Dbg.Fch_OK;
  s_l1s_Dbg.Toi = static_cast<s16>(r.fb_TDMA_toi);
}

// A decoded synchronisation burst counts only above this signal-to-noise ratio.
constexpr u16 L1S_SCH_MIN_SNR = 2;

// A synchronisation burst decoded with too low a signal-to-noise ratio is traced.
void l1s_SchQuality(u8 vp_Bfi, u16 vp_Snr, u8 vp_TraceId) {
  if (vp_Bfi == 0 && vp_Snr <= L1S_SCH_MIN_SNR) tra1_2TraceApplOutput(0, 0, vp_TraceId, nullptr, 2, &vp_Snr);
}

// Synchronisation bursts: 79 the decode right after a frequency burst, 80 and
// 81 the two tries of a neighbour's burst.
void l1s_SchResult(t_expect_code vp_Code) {
  t_DspResult& r = a_Dsp_JobResult[s_l1s_Gl.QueueType];
  s_l1s_Gl.ncell_SCH_active = 0;
  if (vp_Code == 79) {
    dsp2_5ReadRxSchImmediate(&r.schImm);
    l1s_SchQuality(r.schImm.Bfi, r.schImm.Snr, 0xD1);
    if (r.schImm.Bfi == 0 && r.schImm.Snr > L1S_SCH_MIN_SNR) {
      ++s_l1s_Gl.neigh_fn;
      l1s9_19SendMpRxSchImCnf();
      ++s_l1s_Dbg.Sch_OK;
      s_l1s_Dbg.Toi = r.schImm.Toi;
      s_l1s_Dbg.Snr = r.schImm.Snr;
    } else {
      l1s9_15SendErrorInd(L1S_ERR_SCH_NOT_DECODED);
      ++s_l1s_Dbg.Sch_KO;
    }
    l1s1_9DspReadSetSleepTime();
    return;
  }
  dsp2_7ReadRxSch(&r.sch);
  l1s_SchQuality(r.sch.Bfi, r.sch.Snr, vp_Code == 80 ? 0xD2 : 0xD3);
  if (r.sch.Bfi == 0 && r.sch.Snr > L1S_SCH_MIN_SNR) {
    l1s9_3SendMpRxSchCnf();
    // The second try is not needed any more: its result is only consumed.
    if (vp_Code == 80) l1s10_4IgnoreDspRead(81);
    ++s_l1s_Dbg.Sch_OK;
    s_l1s_Dbg.Toi = r.sch.Toi;
    s_l1s_Dbg.Snr = r.sch.Snr;
    s_l1s_Dbg.Foi = r.sch.Foi;
  } else if (vp_Code == 80) {
    // The second try comes a frame later.
    ++s_l1s_Gl.neigh_fn;
    if (s_l1s_Gl.mode == L1S_MODE_NULL) s_l1s_Gl.InitialSynchroFlag = 1;
  } else {
    l1s9_15SendErrorInd(L1S_ERR_SCH_NOT_DECODED);
    ++s_l1s_Dbg.Sch_KO;
    // The very first synchronisation failed twice: the frequency control starts afresh.
    if (s_l1s_Gl.InitialSynchroFlag == 1) {
      BAI3_2ResetAFC();
      s_l1s_Lo.idle.AwakeCounter = 3;
    }
  }
  if (vp_Code == 81) {
    l1s1_9DspReadSetSleepTime();
    s_l1s_Gl.InitialSynchroFlag = 0;
  }
}

// Dedicated level samples: FULL into the serving sums (held pending while the
// adaptive-multi-rate frame type is unknown), SUB into the SUB sums.
void l1s_DedFull(s16 vp_Power) {
  t_ded_local& d = s_l1s_Lo.ded;
  if (s_l1s_Gl.chan_desc.mode == 3) {
    v_l1s_tmp_rxlev_undefined = static_cast<s16>(v_l1s_tmp_rxlev_undefined + vp_Power);
    ++v_l1s_tmp_nb_rxlev_undefined;
    return;
  }
  d.rxlev_serv = static_cast<s16>(d.rxlev_serv + vp_Power);
  ++d.nr_rxlev;
}
void l1s_DedSub(s16 vp_Power) {
  t_ded_local& d = s_l1s_Lo.ded;
  d.rxlev_sub = static_cast<s16>(d.rxlev_sub + vp_Power);
  d.rxlev_sub_no_dtx_dl = static_cast<s16>(d.rxlev_sub_no_dtx_dl + vp_Power);
  ++d.nr_rxlev_sub;
  ++d.nr_rxlev_sub_no_dtx_dl;
}
void l1s_AgcC0(s16 vp_Power) { s_l1s_Gl.c0_agc = l1s55_0AdjustAgc(vp_Power, s_l1s_Gl.c0_agc, 8); }
void l1s_AgcCn(s16 vp_Power) { s_l1s_Gl.cn_agc = l1s55_0AdjustAgc(vp_Power, s_l1s_Gl.cn_agc, 8); }

void l1s_InfoStatistics(const t_dsp_Rx_NB_Info& r) {
  s_l1s_Dbg.Toi = r.Toi;
  s_l1s_Dbg.Foi = r.Foi;
  s_l1s_Dbg.Foi_Im = r.Foi_Im;
  s_l1s_Dbg.Foi_Re = r.Foi_Re;
  s_l1s_Dbg.Snr = r.Snr;
}

// A cell-broadcast block's decode: on the serving carrier it counts for the
// frequency and time offsets and moves the serving gain, elsewhere it moves
// the other carriers' gain only.
void l1s_CbchDecode(bool vp_C0) {
  t_dsp_Rx_NB_Decode& r = a_Dsp_JobResult[s_l1s_Gl.QueueType].rxnbdecode;
  dsp5_5ReadRx_NB_Decode(&r);
  if (vp_C0) {
    l1s10_ServingDecode(r);
    l1s_AgcC0(r.PowerMeasure);
  } else {
    l1s_AgcCn(r.PowerMeasure);
  }
  s_l1s_Dbg.Toi = r.Toi;
  s_l1s_Dbg.Foi = r.Foi;
  s_l1s_Dbg.Snr = r.Snr;
}

// ---- Idle rows (paging, serving BCCH, BA samples) ----------------------------------------------

// Rebuild of the idle schedule while asleep.
void l1s_RebuildSleep() {
  if (s_l1s_Gl.SleepCounter > 0) l1s1_0IdleBuildMinSleepTime();
}

// An early decode that succeeded: the DSP ends its discontinuous reception
// through the sequencer's step `vp_Action`, or the sleep is handed over now.
void l1s_DrxEnd(u8 vp_Action) {
  if (s_l1s_AllowDRX.DRX_Mode == 1)
    s_l1s_Lo.idle.Action = vp_Action;
  else
    l1s1_9DspReadSetSleepTime();
}

// The BCCH position just read counts as unread again; a cycle that it had
// completed is set up anew.
void l1s_SiMapStep() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const bool v_Complete = idle.CurSysInfoMap == idle.SysInfoMap;
  idle.CurSysInfoMap = idle.CurSysInfoMapOld;
  if (v_Complete) {
    l1s1_2IdleSetBcch(nullptr);
    l1s_RebuildSleep();
  }
}

// A decoded paging block of the own group: forwarded unless empty; a normal
// block found empty lets the next one be compared with it.
void l1s_OwnPagingDecoded() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (l1s10_6FilterPaging() == 1 && idle.PagingAction == 0) {
    idle.PagingAction = 1;
    l1s_RebuildSleep();
  }
  l1s1_20SetNewPageMode();
  ++s_l1s_Dbg.Ccch_OK;
}

// A decoded block of a paging group the handset only watches (PagingAction 2, 3).
void l1s_WatchedPagingDecoded() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (idle.PagingAction == 2 && l1s10_5DetectEmptyPaging()) {
    idle.PagingAction = 3;
    l1s_RebuildSleep();
  }
  ++s_l1s_Dbg.Ccch_OK;
}

void l1s_BcchCount(bool vp_Ok) {
  const bool v_Idle = s_l1s_Gl.mode == L1S_MODE_IDLE;
  if (vp_Ok)
    ++(v_Idle ? s_l1s_Dbg.BcchS_OK : s_l1s_Dbg.FullBcchS_OK);
  else
    ++(v_Idle ? s_l1s_Dbg.BcchS_KO : s_l1s_Dbg.FullBcchS_KO);
}

// One power measurement of the BA list in idle, into the slot's five-value
// window; then the next non-empty slot, or after the list's last measurement
// the first, with the window's next field.
void l1s_IdleBaSample(bool vp_Last) {
  const u8 m = s_l1s_Gl.mode;
  if (m < L1S_MODE_IDLE || m > L1S_MODE_ACCESS) return;
  t_DspResult& R = a_Dsp_JobResult[s_l1s_Gl.QueueType];
  t_IDLE_local& idle = s_l1s_Lo.idle;
  t_seq_global& g = s_l1s_Gl;
  dsp1_1ReadPowerMeasure(&R.power);
  const s16 v = l1s56_21RestrictHalfDbPower(R.power.PowerValue / 4);
  u8 i = idle.dsp_read_ba_index;
  if (i >= L1_BA_MAX || idle.PtrNeighPower == nullptr) {
    l1s_Blocking(0x133C000F);  // a sample with no BA slot to go to
    return;
  }
  if (++idle.NbNeighPower[i] > 5)
    *idle.PtrNeighPower = static_cast<s16>(*idle.PtrNeighPower + v);
  else
    *idle.PtrNeighPower = v;
  g.BaAgc[i] = l1s55_0AdjustAgc(v, g.BaAgc[i], 8);
  s_l1s_Dbg.MeasuredPower = v;
  // The next slot holding a carrier; at most one turn of the list.
  if (vp_Last) {
    idle.NeighPowerFieldIndex = static_cast<u8>((idle.NeighPowerFieldIndex + 1) % 5);
    i = 0;
  } else {
    ++i;
  }
  u8 v_Steps = 0;
  while (i < L1_BA_MAX && g.BaFreq[i] == 0xFFFF && v_Steps++ < L1_BA_MAX) ++i;
  if (i >= L1_BA_MAX) i = 0;
  idle.dsp_read_ba_index = i;
  idle.PtrNeighPower = &idle.NeighPower[5 * i + idle.NeighPowerFieldIndex];
}

// ---- Synchronisation and power-campaign rows -----------------------------------------------------

// A level measurement of the AGC acquisition (five, at gains 48 apart): the
// first that falls inside the measuring gain's window gives the order its gain.
void l1s_SynchAgcSample() {
  t_DspResult& R = a_Dsp_JobResult[s_l1s_Gl.QueueType];
  t_IDLE_local& idle = s_l1s_Lo.idle;
  dsp1_1ReadPowerMeasure(&R.power);
  const s16 v = static_cast<s16>(R.power.PowerValue / 4);
  s_l1s_Dbg.MeasuredPower = v;
  t_l1s_NcellOrder* o = s_l1s_Gl.ncell_msg;
  if (o == nullptr) return;
  t_agc_arfcn& a =
      o->s_MsgHeader.s_FsmHeader.v_OperationType == MP_freq_est_req ? o->freqreq.agc_arfcn : o->fchreq.agc_arfcn;
  if (a.agc != L1S_AGC_UNKNOWN) return;
  const s16 g = idle.dsp_read_synch_agc;
  if (v > g - 60 && v < g + 20) {
    a.agc = v < L1S_LEVEL_MIN ? L1S_LEVEL_MIN : (v > L1S_AGC_MAX ? L1S_AGC_MAX : v);
    s_l1s_Gl.neigh_power = v;
  }
  idle.dsp_read_synch_agc = static_cast<s16>(g + 48);
}

// The second frequency measurement: the estimate holds when exactly one of
// the two heard the frequency burst; the DSP's frequency is then corrected.
void l1s_FreqEstimate() {
  t_DspResult& R = a_Dsp_JobResult[s_l1s_Gl.QueueType];
  t_IDLE_local& idle = s_l1s_Lo.idle;
  dsp2_10ReadMeasureFreq(&R.freq);
  const bool v_Second = R.freq.FbQual != 0;
  const bool v_First = v_l1s_freqOK.ok != 0;
  if (v_First != v_Second) {
    const s16 v_Foi = v_Second ? R.freq.Foi : v_l1s_freqOK.foi;
    s_l1s_AfcTrace.DeltaF = v_Foi;
    s_l1s_AfcTrace.FoiCorrection = v_Foi;
    if (v_First)
      tra1_2TraceApplOutput(0x55, 0, 2, nullptr, sizeof s_l1s_AfcTrace, &s_l1s_AfcTrace);
    else
      tra1_2TraceApplOutput(0x55, 0, 2, nullptr, sizeof v_Foi, &v_Foi);
    s_l1s_Foi = {v_Foi, s_l1s_Gl.FreqBand};
    dsp7_4CtrlAdjustFoi(&s_l1s_Foi);
    ++idle.nb_freq_estim_ok;
    l1s9_5SendMpFreqEstCnf();
    ++s_l1s_Dbg.Freq_OK;
  } else {
    l1s9_15SendErrorInd(L1S_ERR_FREQ_ESTIMATE);
    if (s_l1s_Gl.mode == L1S_MODE_NULL && idle.nb_freq_estim_ok != 0) {
      BAI3_2ResetAFC();
      idle.AwakeCounter = 3;
    }
    ++s_l1s_Dbg.Freq_KO;
  }
  l1s1_9DspReadSetSleepTime();
}

// A power-campaign measurement into the prepared confirmation; the last one
// of the request sends it. The confirmation's room is never overrun.
void l1s_PowerCampaignSample(bool vp_Last) {
  l1s1_StorePowerSample(a_Dsp_JobResult[s_l1s_Gl.QueueType].power, s_l1s_Lo.idle.PtrCnfMeasures, vp_Last);
  if (!vp_Last) return;
  l1s1_SendPowerCnf();
  l1s1_9DspReadSetSleepTime();
}

// The GSM rows the result decoding handles; false for a row whose result needs
// no handling beyond its mode check (consumed).
bool l1s_DecodeRow(t_expect_code vp_Code) {
  t_DspResult& R = a_Dsp_JobResult[s_l1s_Gl.QueueType];
  t_ded_local& d = s_l1s_Lo.ded;
  const bool v_PwrcOff = s_l1s_Gl.chan_desc.pwrc == 0;
  switch (vp_Code) {
    case 1:  // first burst of a CCCH or BCCH block
      dsp5_4ReadRx_NB_Info(&R.rxnbinfo);
      l1s10_BcchCarrierBurst(R.rxnbinfo);
      return true;
    case 2:  // own paging block, early decode
    case 4:  // watched paging block, early decode
      l1s10_2RxNbDecodeCcch();
      if (R.rxnbdecode.Bfi != 0) return true;
      s_l1s_Gl.bfi = 0;
      l1s6_7DscHandling();
      if (vp_Code == 2)
        l1s_OwnPagingDecoded();
      else
        l1s_WatchedPagingDecoded();
      l1s10_3CancelDspRead(vp_Code, vp_Code + 1u);
      l1s_DrxEnd(vp_Code == 2 ? 8 : 26);
      return true;
    case 3:  // own paging block, final decode
    case 5:  // watched paging block, final decode
      l1s10_2RxNbDecodeCcch();
      s_l1s_Gl.bfi = R.rxnbdecode.Bfi;
      l1s6_7DscHandling();
      if (R.rxnbdecode.Bfi != 0)
        ++s_l1s_Dbg.Ccch_KO;
      else if (vp_Code == 3)
        l1s_OwnPagingDecoded();
      else
        l1s_WatchedPagingDecoded();
      l1s1_9DspReadSetSleepTime();
      return true;
    case 6:  // extended-paging block, early decode
      l1s10_2RxNbDecodeCcch();
      if (R.rxnbdecode.Bfi != 0) return true;
      l1s10_6FilterPaging();
      l1s10_3CancelDspRead(6, 7);
      l1s_DrxEnd(17);
      ++s_l1s_Dbg.Ccch_OK;
      return true;
    case 8: {  // serving BCCH block, early decode
      l1s10_2RxNbDecodeCcch();
      if (R.rxnbdecode.Bfi != 0) return true;
      t_IDLE_local& idle = s_l1s_Lo.idle;
      l1s9_7SendMpRxBcchInd();
      l1s10_3CancelDspRead(8, 9);
      if (idle.check_for_si2ter_tc4 && R.rxnbdecode.Data[2] != 3) idle.si2ter_tc4_not_found = 1;
      if (s_l1s_AllowDRX.DRX_Mode == 1) {
        if (idle.Burst != 1) idle.Action = 31;
        return true;
      }
      if (idle.si2ter_tc4_not_found) {
        if (s_l1s_Gl.mode == L1S_MODE_IDLE) l1s_SiMapStep();
        idle.si2ter_tc4_not_found = 0;
      }
      l1s1_9DspReadSetSleepTime();
      l1s_BcchCount(true);
      return true;
    }
    case 9:     // serving BCCH block, final decode (idle)
    case 10: {  // the same in the all-CCCH modes
      l1s10_2RxNbDecodeCcch();
      t_IDLE_local& idle = s_l1s_Lo.idle;
      const bool v_Idle = s_l1s_Gl.mode == L1S_MODE_IDLE;
      if (R.rxnbdecode.Bfi == 0) {
        l1s9_7SendMpRxBcchInd();
        if (idle.check_for_si2ter_tc4) {
          if (R.rxnbdecode.Data[2] == 3)
            idle.check_for_si2ter_tc4 = 0;
          else if (v_Idle)
            l1s_SiMapStep();
        }
      } else {
        l1s9_15SendErrorInd(MP_ERR_BCCH_LOST);
        if (v_Idle) l1s_SiMapStep();
      }
      l1s_BcchCount(R.rxnbdecode.Bfi == 0);
      l1s1_9DspReadSetSleepTime();
      return true;
    }
    case 19:  // BA measurements in idle
    case 20:
    case 21:
    case 22:
      if (vp_Code >= 21) l1s1_9DspReadSetSleepTime();
      l1s_IdleBaSample(vp_Code == 20 || vp_Code == 22);
      return true;
    case 7:  // extended-paging block, final decode
      l1s10_2RxNbDecodeCcch();
      if (R.rxnbdecode.Bfi == 0) {
        l1s10_6FilterPaging();
        ++s_l1s_Dbg.Ccch_OK;
      } else {
        ++s_l1s_Dbg.Ccch_KO;
      }
      l1s1_9DspReadSetSleepTime();
      return true;
    case 11:  // all-CCCH: own paging group
      l1s10_2RxNbDecodeCcch();
      if (R.rxnbdecode.Bfi == 0)
        ++s_l1s_Dbg.FullCcch_OK;
      else
        ++s_l1s_Dbg.FullCcch_KO;
      s_l1s_Gl.bfi = R.rxnbdecode.Bfi;
      l1s6_7DscHandling();
      if (R.rxnbdecode.Bfi == 0) {
        l1s10_6FilterPaging();
        if (s_l1s_Gl.mode == L1S_MODE_IDLE_ALL_CCCH) l1s1_20SetNewPageMode();
      }
      return true;
    case 12: {  // all-CCCH: other CCCH block
      t_dsp_Rx_NB_Decode& r = R.rxnbdecode;
      dsp5_5ReadRx_NB_Decode(&r);
      l1s10_ServingDecode(r);
      l1s_AgcC0(r.PowerMeasure);
      if (r.Bfi == 0) {
        ++s_l1s_Dbg.FullCcch_OK;
        l1s10_6FilterPaging();
      } else {
        ++s_l1s_Dbg.FullCcch_KO;
      }
      return true;
    }
    case 15:    // cell-broadcast block, early decode, C0
    case 16: {  // the same on another carrier
      t_dsp_Rx_NB_Decode& r = R.rxnbdecode;
      l1s_CbchDecode(vp_Code == 15);
      if (r.Bfi != 0) return true;
      l1s9_14SendMpRxCbchInd();
      l1s10_3CancelDspRead(15, 18);
      ++s_l1s_Dbg.Smscb_OK;
      // Decoded early: the block's last bursts are not needed.
      if (s_l1s_AllowDRX.DRX_Mode == 1) {
        if (s_l1s_Lo.idle.Burst != 1) s_l1s_Lo.idle.Action = 36;
      } else {
        l1s1_9DspReadSetSleepTime();
      }
      return true;
    }
    case 17:    // cell-broadcast block, final decode, C0
    case 18: {  // the same on another carrier
      l1s_CbchDecode(vp_Code == 17);
      l1s9_14SendMpRxCbchInd();  // decoded or not: the reader learns of a lost block
      if (R.rxnbdecode.Bfi == 0)
        ++s_l1s_Dbg.Smscb_OK;
      else
        ++s_l1s_Dbg.Smscb_KO;
      l1s1_9DspReadSetSleepTime();
      return true;
    }
    case 13:  // burst information on C0
      dsp5_4ReadRx_NB_Info(&R.rxnbinfo);
      l1s10_7RxNbInfo();
      l1s_AgcC0(R.rxnbinfo.PowerMeasure);
      return true;
    case 14:  // burst information on another carrier
      dsp5_4ReadRx_NB_Info(&R.rxnbinfo);
      l1s_AgcCn(R.rxnbinfo.PowerMeasure);
      l1s_InfoStatistics(R.rxnbinfo);
      return true;
    case 24:
    case 25:
    case 26:
    case 27: {  // dedicated burst information
      dsp5_4ReadRx_NB_Info(&R.rxnbinfo);
      l1s10_7RxNbInfo();
      const s16 p = R.rxnbinfo.PowerMeasure;
      const bool c0 = vp_Code == 26 || vp_Code == 27;
      if (!c0 || v_PwrcOff) {
        if (vp_Code == 24 || vp_Code == 26)
          l1s_DedFull(p);
        else
          l1s_DedSub(p);
      }
      if (vp_Code == 24 && s_l1s_Gl.mode < L1S_MODE_TCH_FR) l1s_AgcCn(p);
      if (vp_Code == 25) l1s_AgcCn(p);
      if (vp_Code == 26 && s_l1s_Gl.mode < L1S_MODE_TCH_FR) l1s_AgcC0(p);
      if (vp_Code == 27) l1s_AgcC0(p);
      return true;
    }
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36: {  // SACCH and SDCCH blocks
      t_dsp_Rx_NB_Decode& r = R.rxnbdecode;
      dsp5_5ReadRx_NB_Decode(&r);
      const bool c0 = vp_Code == 32 || vp_Code == 34 || vp_Code == 36;
      if (!c0 || v_PwrcOff) {
        if (vp_Code == 33 || vp_Code == 34) {
          l1s_DedSub(r.PowerMeasure);
        } else {
          d.rxlev_serv = static_cast<s16>(d.rxlev_serv + r.PowerMeasure);
          ++d.nr_rxlev;
        }
      }
      if (c0)
        l1s_AgcC0(r.PowerMeasure);
      else
        l1s_AgcCn(r.PowerMeasure);
      if (vp_Code <= 34)
        l1s10_8RxNbDecodeSacch();
      else
        l1s10_9RxNbDecodeSdcch();
      return true;
    }
    case 23:  // transmit burst 0 on the traffic channel
      l1s10_12TxBurst0Result();
      return true;
    case 28:  // traffic-channel frame decode
      l1s10_13RxTchDecode();
      return true;
    case 74:  // end of a reporting period without a measurement
      l1s10_10ServCellMeas();
      l1s10_11NeighCellMeas();
      l1s9_6SendMpRxSacchInd();
      return true;
    case 75:  // AGC acquisition of a neighbour
      l1s_SynchAgcSample();
      return true;
    case 82:  // frequency measurement, first
      dsp2_10ReadMeasureFreq(&R.freq);
      v_l1s_freqOK = {0, 0};
      if (R.freq.FbQual != 0) {
        v_l1s_freqOK = {1, R.freq.Foi};
        ++s_l1s_Dbg.Freq_OK;
      }
      return true;
    case 83:  // frequency measurement, second: the estimate
      l1s_FreqEstimate();
      return true;
    case 85: {  // neighbour BCCH block
      t_dsp_Rx_NB_Decode& r = R.rxnbdecode;
      dsp5_5ReadRx_NB_Decode(&r);
      s_l1s_Dbg.Toi = r.Toi;
      s_l1s_Dbg.Foi = r.Foi;
      s_l1s_Dbg.Snr = r.Snr;
      if (r.Bfi == 0) {
        l1s9_8SendMpRxBcchCnf();
        ++s_l1s_Dbg.BcchN_OK;
      } else {
        l1s9_15SendErrorInd(L1S_ERR_NEIGH_BCCH_LOST);
        ++s_l1s_Dbg.BcchN_KO;
      }
      l1s1_9DspReadSetSleepTime();
      return true;
    }
    case 86:  // power campaign measurement
    case 87:  // the campaign's last measurement of the request
      l1s_PowerCampaignSample(vp_Code == 87);
      return true;
    case 84:  // serving burst kept for statistics
      dsp5_4ReadRx_NB_Info(&R.rxnbinfo);
      l1s_InfoStatistics(R.rxnbinfo);
      return true;
    default:
      break;
  }
  if (vp_Code >= 41 && vp_Code <= 73) {  // dedicated neighbour sample of BA entry code - 41
    const u8 i = static_cast<u8>(vp_Code - 41);
    dsp1_1ReadPowerMeasure(&R.power);
    const s16 v = l1s56_21RestrictHalfDbPower(R.power.PowerValue / 4);
    d.rxlev_n[i] = static_cast<s16>(d.rxlev_n[i] + v);
    s_l1s_Gl.BaAgc[i] = l1s55_0AdjustAgc(v, s_l1s_Gl.BaAgc[i], 8);
    ++d.nr_meas[i];
    s_l1s_Dbg.MeasuredPower = v;
    if (R.power.EndReportingPeriod) {
      l1s10_11NeighCellMeas();
      ++d.pwr_meas_end_rep_period;
      if (d.decode_tch_end_rep_period != 0 && d.pwr_meas_end_rep_period != 0) l1s9_6SendMpRxSacchInd();
    }
    return true;
  }
  return false;
}

void l1s_GsmResult(t_expect_code vp_Code) {
  if (vp_Code == 0) {
    l1s_Blocking(L1S_ERR_CODE_ZERO);
    return;
  }
  if (vp_Code == L1S_CODE_QUEUE6_TRACE) {
    // A DSP report that is only traced: the first 8 bytes of the record.
    tra1_2TraceApplOutput(0x55, 0, 0x48, nullptr, 8, &a_Dsp_JobResult[s_l1s_Gl.QueueType]);
    return;
  }
  if (l1s_NothingToDo(vp_Code)) return;
  const t_l1s_GsmRow& r = a_l1s_GsmRows[vp_Code];
  // A neighbour sample of the dedicated BA measurement whose job was programmed before the channel
  // was released arrives in the next mode: it belongs to no reporting period any more and is dropped.
  if (vp_Code >= 41 && vp_Code <= 73 && !l1s_ModeIn(r.v_Modes, s_l1s_Gl.mode)) return;
  // A mode outside the row's list is an inconsistency; handling continues.
  if (!l1s_ModeIn(r.v_Modes, s_l1s_Gl.mode)) l1s_Blocking(r.v_Defence);
  if (vp_Code >= 76 && vp_Code <= 78)
    l1s_FchResult(vp_Code);
  else if (vp_Code >= 79 && vp_Code <= 81)
    l1s_SchResult(vp_Code);
  else
    (void)l1s_DecodeRow(vp_Code);
}

// The ignore branch: results whose expectation was ignored (a code plus 183),
// consumed without their handling; 88 has none either. The record is taken as
// the driver delivered it (no read conversion).
void l1s_IgnoredResult(t_expect_code vp_Code) {
  const t_DspResult& r = a_Dsp_JobResult[s_l1s_Gl.QueueType];
  switch (vp_Code) {
    case 185:
    case 187:
    case 189:
    case 191:
      // An early paging decode that succeeded makes the final one of its block needless.
      if (r.rxnbdecode.Bfi == 0) l1s10_3CancelDspRead(185, 192);
      return;
    case 198:
    case 199:
      // The same for an early cell-broadcast decode.
      if (r.rxnbdecode.Bfi == 0) l1s10_3CancelDspRead(198, 201);
      return;
    case 260:
      // A frequency-burst search followed by its synchronisation-burst decode:
      // without a burst, or with one found too late (the raw position is in
      // symbols, four quarter bits each), the decode's result is consumed here.
      if (!r.fch.fb_found || 4u * r.fch.fb_TDMA_toi > s_l1s_Gl.FcbToiMax) l1s60_1GetExpectCode();
      return;
    case 202:
    case 203:
    case 204:
    case 205:
      // The BA list changed while the samples were pending: still stored,
      // on the slots the new list gives.
      l1s_IdleBaSample(vp_Code == 203 || vp_Code == 205);
      return;
    case 264:
    case 266:
      l1s1_9DspReadSetSleepTime();
      return;
    default:
      return;
  }
}

void l1s_HandlingTime() {
  s_l1s_Dbg.DSP_Result_L1_Exit = hw_read16(L1S_FRAME_TIMER);
  u16 v_Entry = s_l1s_Dbg.DSP_Result_L1_Entry, v_Exit = s_l1s_Dbg.DSP_Result_L1_Exit;
  // A handling that crossed a frame boundary ends in the next frame's count.
  u16 v_Length = static_cast<u16>(v_Exit < v_Entry ? v_Exit + L1S_FRAME_STEPS - v_Entry : v_Exit - v_Entry);
  s_l1s_Dbg.DSP_Result_L1_Length = v_Length;
  if (v_Length > s_l1s_Dbg.DSP_Result_L1_MaxLength) {
    s_l1s_Dbg.DSP_Result_L1_MaxLength = v_Length;
    s_l1s_Dbg.Dbg4 = v_Length;
  }
}

}  // namespace

void l1s6_19InitExpectQueues() {
  for (t_expect_code& c : s_l1s_Gl.ret) c = 0xFFFF;
  for (u8 q = 0; q < L1S_EXPECT_QUEUES; ++q) {
    s_l1s_Gl.wret[q] = s_l1s_Gl.rret[q] = l1s_Region(q);
    s_l1s_Gl.wdebug[q] = s_l1s_Gl.rdebug[q] = l1s_DebugRegion(q);
  }
}

void l1s56_16ExpectOnQueue(u32 code, u8 queue, u16 procId) {
  u8 q = static_cast<u8>(queue & 0x0F);
  if (q >= L1S_EXPECT_QUEUES) {
    l1s_Blocking(L1S_ERR_QUEUE_OVERFLOW);
    return;
  }
  // The last slot of the region is kept for the end marker of the frame check:
  // a seventh expectation after a write index of 18 would leave none.
  if (l1s_WriteIndex(q) >= L1S_LAST_SLOT) {
    l1s_Blocking(L1S_ERR_QUEUE_OVERFLOW);
    return;
  }
  *s_l1s_Gl.wret[q]++ = static_cast<t_expect_code>(code);
  *s_l1s_Gl.wdebug[q]++ = procId;
}

void l1s56_17L1sExpect(u32 code, t_dsp_RxParam* job) {
  l1s56_16ExpectOnQueue(code, static_cast<u8>(job->QueueType & 0x0F), job->ProcId);
}

void l1s66_14L1sExpect_N(u32 code, t_dsp_RxParam* job, u32 n) {
  // A descriptor holds four groups of four bits at most.
  u8 v_Queue = n < 4 ? static_cast<u8>((job->QueueType >> (4 * n)) & 0x0F) : 0xFF;
  l1s56_16ExpectOnQueue(code, v_Queue, job->ProcId);
}

void l1s58_10CheckWraparound() {
  for (u8 q = 0; q < L1S_EXPECT_QUEUES; ++q) {
    std::size_t v_Index = l1s_WriteIndex(q);
    if (v_Index > L1S_LAST_SLOT) {
      l1s_Blocking(L1S_ERR_QUEUE_OVERFLOW);
    } else if (v_Index >= L1S_WRAP_FROM) {
      // The marker goes in first: a reader reaching it finds the region start valid.
      *s_l1s_Gl.wret[q] = 0;
      s_l1s_Gl.wret[q] = l1s_Region(q);
      s_l1s_Gl.wdebug[q] = l1s_DebugRegion(q);
    }
  }
}

t_expect_code l1s60_1GetExpectCode() {
  u8 q = s_l1s_Gl.QueueType;
  for (;;) {
    // A reader that had taken every code when the frame check wrapped the ring
    // stands on its end marker: it goes to the region start before reading,
    // so the marker is never taken for a code.
    if (*s_l1s_Gl.rret[q] == 0 && s_l1s_Gl.rret[q] != l1s_Region(q)) {
      s_l1s_Gl.rret[q] = l1s_Region(q);
      s_l1s_Gl.rdebug[q] = l1s_DebugRegion(q);
    }
    if (s_l1s_Gl.rret[q] == s_l1s_Gl.wret[q]) {
      l1s_Blocking(L1S_ERR_NOTHING_EXPECTED);
      return L1S_EXPECT_NONE;
    }
    t_expect_code v_Code = *s_l1s_Gl.rret[q]++;
    u16 v_Proc = *s_l1s_Gl.rdebug[q]++;
    if (*s_l1s_Gl.rret[q] == 0) {
      s_l1s_Gl.rret[q] = l1s_Region(q);
      s_l1s_Gl.rdebug[q] = l1s_DebugRegion(q);
    }
    if (v_Code == L1S_EXPECT_CANCELLED) continue;
    if (q == 0 && a_Dsp_ProcId[0] != v_Proc) {
      bool v_SearchGoesOn = v_Proc == L1S_PROC_FCH_START &&
                            (a_Dsp_ProcId[0] == L1S_PROC_FCH_CONT || a_Dsp_ProcId[0] == L1S_PROC_FCH_STOP);
      if (!v_SearchGoesOn) {
        // The DSP answered another job than the one expected: it is reset, and
        // the result is only consumed (its ignored form), never taken as data.
        DSP0_5MakeReset();
        if (v_Code < L1S_EXPECT_IGNORED) v_Code = static_cast<t_expect_code>(v_Code + L1S_EXPECT_IGNORED);
      }
    }
    return v_Code;
  }
}

bool l1s6_18CheckExpectedCodeArray() {
  for (u8 q = 0; q < L1S_EXPECT_QUEUES; ++q) {
    const t_expect_code* p = s_l1s_Gl.rret[q];
    // At most one pass over the region: the live part is shorter than it.
    for (std::size_t n = 0; p != s_l1s_Gl.wret[q] && n < L1S_EXPECT_SLOTS; ++n) {
      if (*p == 0) {
        p = l1s_Region(q);
        continue;
      }
      if (*p != L1S_EXPECT_CANCELLED) return false;
      ++p;
    }
  }
  return true;
}

void l1s10_3CancelDspRead(u32 low, u32 high) {
  t_expect_code* p = l1s_Region(s_l1s_Gl.QueueType);
  for (std::size_t i = 0; i < L1S_EXPECT_SLOTS; ++i)
    if (p[i] >= low && p[i] <= high) p[i] = L1S_EXPECT_CANCELLED;
}

void l1s10_4IgnoreDspRead(u32 code) {
  t_expect_code* p = l1s_Region(s_l1s_Gl.QueueType);
  for (std::size_t i = 0; i < L1S_EXPECT_SLOTS; ++i)
    if (p[i] == code) p[i] = static_cast<t_expect_code>(code + L1S_EXPECT_IGNORED);
}

void l1s60_0HandleResults(u8 vp_Queue) {
  s_l1s_Dbg.DSP_Result_L1_Entry = hw_read16(L1S_FRAME_TIMER);
  s_l1s_Gl.QueueType = vp_Queue;
  if (v_l1t_SetupTrace & L1T_CLASS_RESULT_ENTRY) l1t0_2PlayBackShort(L1T_TYPE_RESULT_ENTRY, vp_Queue);
  t_expect_code v_Code;
  if (vp_Queue == L1S_QUEUE_TRACE)
    v_Code = L1S_CODE_QUEUE6_TRACE;
  else if (vp_Queue == L1S_QUEUE_TCH && s_l1s_Gl.rret[L1S_QUEUE_TCH] == s_l1s_Gl.wret[L1S_QUEUE_TCH])
    v_Code = L1S_CODE_TCH_DECODE;
  else
    v_Code = l1s60_1GetExpectCode();

  if (v_Code == L1S_EXPECT_NONE) {
    // Nothing was expected (reported): the result is not handled.
  } else if ((v_Code >= 89 && v_Code <= 149) || (v_Code >= 178 && v_Code <= 182)) {
    l1s17_0HandleResults(v_Code);
  } else if (v_Code >= 150 && v_Code <= 177) {
    l1s67_1HandleResults(v_Code);
  } else if (v_Code >= 272) {
    l1s17_3HandleResults(v_Code);
  } else if (v_Code <= 87) {
    l1s_GsmResult(v_Code);
  } else {
    l1s_IgnoredResult(v_Code);
  }
  if (s_l1s_Dbg.DSP_Result_L1_Entry <= L1S_FRAME_STEPS) l1s_HandlingTime();
}
