// Packet transfer mode, frame interrupt: entry and reconfiguration, the
// uplink power per slot (GSM 05.08 10.2.1 open-loop control), the block plan
// (polling answers, dynamic and fixed allocation, the block to send, the
// purge to the multislot limits), the DSP allocation words and the burst
// programming of every frame.
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "hw.h"
#include "dsp.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"
#include "l1s_pdch.h"
#include "l1s_tran.h"
#include "l1t.h"
#include "rtkgener.h"
#include "tra.h"

// Plans each radio block of a packet transfer and hands the plan to the DSP. An order is copied
// into the transfer plan, its timeslots are turned into positions of a slot line that starts at
// first_slot, and the uplink sequencer is chosen. For each block l1s65_BlockStart copies this
// basis into ts_usage. Reserved receptions, polling answers and the sequencer then claim
// positions, the purge removes what the multislot limits forbid, and the rest becomes DSP words.
// The order of these steps matters, since each one reads the position codes left by those before
// it. Receive buffers alternate between two descriptors that stay reserved until their results
// have come.
t_dsp_UpdateAllocation s_l1s_Update;
t_dsp_RxGPRSParam s_l1s_RxGprs;
t_dsp_TxGPRSParam s_l1s_OutGprs;
t_dsp_StartPacketTransfer s_l1s_StartPdtch;
t_dsp_CtrlSetPower s_l1s_TxPower;
// Timeslot 0 is the highest bit of an allocation byte: 0x30 stands for timeslots 2 and 3.
const u8 a_l1s_TsBitmap[8] = {128, 64, 32, 16, 8, 4, 2, 1};
// alpha x 65536 / 10, rounded (alpha in tenths, GSM 05.08 10.2.1).
const u32 alpha_table[11] = {0x0, 0x199A, 0x3333, 0x4CCD, 0x6666, 0x8000, 0x999A, 0xB333, 0xCCCD, 0xE666, 0x10000};
// InstallUplink chooses the sequencer, and l1s65_BlockStart calls it only while an uplink TBF
// exists.
void (*pf_transfer_ul)() = l1s15_5DynamicSeq;

namespace {

t_tran_plan& P() { return s_l1s_Lo.tran.plan; }
u8 First() { return s_l1s_Gl.first_slot; }
// Position codes are compared as ranges here and in the planning below, so the numeric order of
// the L1S_TS values is part of the logic and must not change.
bool IsTx(u8 c) { return c >= L1S_TS_POLL && c <= L1S_TS_DYNAMIC; }
bool IsRx(u8 c) { return c >= L1S_TS_PACCH && c <= L1S_TS_USF; }
bool Low900(u8 band) { return band <= 2 || band == 16; }
// Action 2 keeps the stored uplink parameters and action 4 sends a single block; both count as an
// uplink TBF, as does action 0.
bool UplinkTbf() {
  const u8 u = P().tbf_mode.uplink_action;
  return u == 0 || u == 2 || u == 4;
}
bool DownlinkTbf() {
  const u8 d = P().tbf_mode.downlink_action;
  return d == 0 || d == 2 || d == 4;
}
// Code of a slot-line position (positions outside the line count as free).
u8 Code(s32 p) { return (p < 0 || p > 15) ? L1S_TS_FREE : P().ts_usage[p]; }

void Reject(t_pack_tx_PDCH_req* m, u8 cause) { l1s19_8SendMpPackTxPDCHRej(m, cause); }

}  // namespace

// ---- Timeslot of a quarter-bit offset ---------------------------------------------------------------
u8 l1s15_11CalcTs(u16 vp_Qb) {
  // A timeslot takes 625 quarter bits, so 4039 lies in timeslot 6. Everything from 4375 on counts
  // as timeslot 7, including offsets past the frame end.
  if (vp_Qb >= 4375) return 7;
  return static_cast<u8>(vp_Qb / 625);
}

// ---- Uplink power ------------------------------------------------------------------------------------
u8 l1s15_38PmaxToHalfdBm() {
  // Returns the permitted maximum in half dB, the unit of the power calculation. In the 900 branch
  // level 5 is 33 dBm and gives 66; in the other branch level 0 is 30 dBm and gives 60, and levels
  // 29 to 31 lie above that.
  const u8 l = P().pmax;
  s16 dbm;
  if (Low900(P().pdtch_freq_band)) {
    dbm = l < 3 ? 39 : (l > 18 ? 5 : static_cast<s16>(43 - 2 * l));
  } else if (l >= 29) {
    dbm = static_cast<s16>(94 - 2 * l);
  } else if (l >= 15) {
    dbm = 0;
  } else {
    dbm = static_cast<s16>(30 - 2 * l);
  }
  return static_cast<u8>((dbm & 0x7F) * 2);
}

// The way back from dBm to a power level; steps are 2 dB wide. 20 dBm gives level 12 in the 900
// branch and level 5 in the other. The caller still limits the result to the band's range.
u8 l1s15_39CnToLevel(s16 d) {
  if (Low900(P().pdtch_freq_band)) {
    if (d <= 5) return 19;
    if (d >= 33) return 2;
    return static_cast<u8>((40 - d) / 2 + 2);
  }
  if (d <= 0) return 15;
  if (d <= 31) return static_cast<u8>((31 - d) / 2);
  return static_cast<u8>((37 - d) / 2 + 29);
}

// Computes the open-loop power of each uplink slot and orders the DSP only when a value has
// changed. low_tx and high_tx must already be slot-line positions.
void l1s65_18TxPowerCoefficients() {
  t_tran_plan& p = P();
  if (p.low_tx == 255 || p.high_tx == 255) return;
  const u8 band = p.pdtch_freq_band;
  // The reference power in half dB: 39 dBm for the 900 bands, 36 dBm for the others.
  const u32 g0 = Low900(band) ? 78 : 72;
  const u32 a = alpha_table[p.alpha > 10 ? 10 : p.alpha];
  const u32 c = s_l1s_Gprs.c_algo.cn;
  bool changed = false;
  for (u8 pos = p.low_tx; pos <= p.high_tx && pos < 7; ++pos) {
    const u8 k = static_cast<u8>(pos - p.low_tx);
    // The power record holds four pairs of level and slot; further positions have no place in it.
    if (k >= 4) break;
    const s32 ts = pos + First() - 3;
    if (ts < 0 || ts > 7) continue;
    u8 level;
    // Gamma has five bits, so a larger value means that none was given and the permitted maximum
    // is used.
    if (p.gamma_ts[ts] > 31) {
      level = p.pmax;
    } else {
      const u32 gch = 4u * p.gamma_ts[ts];
      u32 pw;
      // The two branches keep the unsigned arithmetic from going negative. Example for 900: gamma
      // 10 is 40 half dB, alpha 5 is a factor of 0.5 and c is 84. Then y is 78 + 20 = 98 and pw is
      // 58, so 29 dBm and level 7.
      if (c > 124) {
        const u32 x = gch + ((a * (c - 124)) >> 16);
        pw = x >= g0 ? 0 : g0 - x;
      } else {
        const u32 y = g0 + ((a * (124 - c)) >> 16);
        pw = gch >= y ? 0 : y - gch;
      }
      // The permitted maximum caps the computed power; the comparison is in half dB on both sides.
      if (l1s15_38PmaxToHalfdBm() < pw) {
        level = p.pmax;
      } else {
        level = l1s15_39CnToLevel(static_cast<s16>((pw + 1) >> 1));
        l1s6_26CheckGmskTxPowerRange(&level, band);
      }
    }
    // The DSP wants the slot relative to first_slot. A moved slot therefore counts as a change
    // even if its level is the same.
    const u8 rel = static_cast<u8>(ts - First());
    if (level != p.PwrInd_old[2 * k]) {
      p.PwrInd_old[2 * k] = level;
      changed = true;
    }
    if (rel != p.PwrInd_old[2 * k + 1]) {
      p.PwrInd_old[2 * k + 1] = rel;
      changed = true;
    }
  }
  std::memcpy(s_l1s_TxPower.PwrInd, p.PwrInd_old, sizeof s_l1s_TxPower.PwrInd);
  // The slot count is compared as well, since fewer or more transmit slots need a new order even
  // with equal levels.
  if (p.nbr_tx_ts != p.TS_nb_old) {
    p.TS_nb_old = p.nbr_tx_ts;
    changed = true;
  }
  s_l1s_TxPower.TS_nb = p.TS_nb_old;
  s_l1s_TxPower.FreqBand = band;
  if (!changed) return;
  const u32 cv = c;
  tra1_2TraceApplOutput(L1S_PROCESS, 0, 0x74, nullptr, 4, &cv);
  tra1_2TraceApplOutput(L1S_PROCESS, 0, 9, nullptr, 8, s_l1s_TxPower.PwrInd);
  dsp7_2CtrlSetTxPower(&s_l1s_TxPower);
}

void l1s15_14CalcReducedAgc() {
  // Lowers the C0 gain by the PBCCH power reduction, rounded down to a multiple of 8: pb 3 gives
  // 8, pb 4 gives 16. The result does not fall below -220.
  const u8 pb = s_l1s_Gprs.global_power_control_param.pb & 15;
  s32 v = s_l1s_Gl.c0_agc - ((4 * pb) & ~7);
  if (v < -219) v = -220;
  P().cr_agc = static_cast<s16>(v);
}

// ---- Multislot plan ------------------------------------------------------------------------------------
void l1s15_13ComputeMultislotRxTx(u8 vp_FirstSlot) {
  // Works in timeslot numbers; ToSlotLine must follow once before the result can be used as
  // positions. ResetPlan has to run before it, because the lowest and highest slots are only set
  // from 255.
  t_tran_plan& p = P();
  u8* dl = s_l1s_Gprs.dl_ts_alloc;
  for (u8 i = 0; i < 8; ++i) dl[i] = 0;
  u8 low_end = 255, low_dl = 255;
  p.nbr_tx_ts = 0;
  if (UplinkTbf()) {
    t_ul_fixed_alloc& f = p.ul_fixed_alloc;
    const u8 ctl = f.dl_control_timeslot;
    // Fixed allocation may name one downlink timeslot for control. It is used only if it is a real
    // timeslot and still available; otherwise it is marked 255.
    const bool ctl_ok = p.tbf_mode.mac_mode == 1 && ctl < 8 && (p.ts_available & a_l1s_TsBitmap[ctl]) != 0;
    if (ctl_ok) {
      p.basis_rx[ctl] = L1S_TS_PACCH;
      dl[ctl] = 1;
    } else {
      f.dl_control_timeslot = 255;
    }
    // A kept fixed allocation whose bitmap is used up has nothing to send, so its uplink timeslots
    // are listened to for control blocks as well.
    const bool no_bitmap_left = p.tbf_mode.uplink_action == 2 && p.fixed_alloc_var.remaining_alloc == 0;
    for (u8 ts = 0; ts < 8; ++ts) {
      if ((p.ul_ts_alloc.ts & a_l1s_TsBitmap[ts]) == 0) continue;
      // In the dynamic modes each uplink timeslot must also be received, because its USF grants
      // the next block.
      if (p.tbf_mode.mac_mode == 2 || p.tbf_mode.mac_mode == 3) {
        p.basis_rx[ts] = L1S_TS_USF;
        dl[ts] = 1;
      } else if (!ctl_ok || no_bitmap_left) {
        p.basis_rx[ts] = L1S_TS_PACCH;
        dl[ts] = 1;
      }
      ++p.nbr_tx_ts;
      if (p.basis_low_tx == 255) p.basis_low_tx = ts;
      p.basis_high_tx = ts;
    }
    low_end = p.basis_low_tx;
    if (f.dl_control_timeslot < low_end) low_end = f.dl_control_timeslot;
  }
  if (DownlinkTbf()) {
    for (u8 ts = 0; ts < 8; ++ts) {
      if ((p.dl_ts_alloc.ts & a_l1s_TsBitmap[ts]) == 0) continue;
      // The downlink comes second and overwrites the code, so a timeslot used in both directions
      // ends as a downlink TBF reception.
      p.basis_rx[ts] = L1S_TS_DL_TBF;
      dl[ts] = 1;
      if (low_dl == 255) low_dl = ts;
      p.high_rx = ts;
    }
  }
  // The slot line starts at the lowest timeslot used: uplink 3 and 4 with downlink 2 and 3 gives
  // 2. A timeslot release passes 0 here and keeps the numbering in force.
  if (vp_FirstSlot == 1) {
    const u8 f = low_end < low_dl ? low_end : low_dl;
    s_l1s_Gl.first_slot = f == 255 ? 0 : f;
  }
}

// Moves the plan from timeslot numbers to slot-line positions.
namespace {
// Transmit positions lie three behind the receive ones: with first slot 2, uplink timeslot 3
// becomes position 4, while downlink timeslot 3 becomes position 1. The receive codes are shifted
// in place, which works because each read is at or ahead of the write. A second call would shift
// the plan again.
void ToSlotLine() {
  t_tran_plan& p = P();
  const u8 f = First();
  if (p.basis_low_tx != 255) p.basis_low_tx = static_cast<u8>(p.basis_low_tx - f + 3);
  if (p.basis_high_tx != 255) p.basis_high_tx = static_cast<u8>(p.basis_high_tx - f + 3);
  p.low_tx = p.basis_low_tx;
  p.high_tx = p.basis_high_tx;
  for (u8 i = 0; i < 8; ++i) p.basis_rx[i] = static_cast<u8>(i + f < 8 ? p.basis_rx[i + f] : L1S_TS_FREE);
}

void InstallUplink() {
  t_tran_plan& p = P();
  p.exp_code_upd_alloc = L1S_RES_ALLOC_FIXED;
  if (!UplinkTbf()) return;
  if (p.tbf_mode.mac_mode == 1) {
    // With block periods one bitmap bit covers all slots of a block; otherwise each slot position
    // has its own bit. The two sequencers walk the bitmap in opposite directions.
    pf_transfer_ul = p.ul_fixed_alloc.ul_blockperiod != 0 ? l1s15_2FixedBlockPeriodSeq : l1s15_1FixedBlockSeq;
  } else if (p.tbf_mode.mac_mode == 2 || p.tbf_mode.mac_mode == 3) {
    // In test mode 2 an installed test sequencer survives a reconfiguration.
    if (!(s_l1s_Gl.TestMode == 2 && pf_transfer_ul == l1s15_44DynamicTestSeq)) pf_transfer_ul = l1s15_5DynamicSeq;
    // The expected result code must match the sequencer, since the DSP's answer to the allocation
    // is evaluated by it.
    p.exp_code_upd_alloc = L1S_RES_ALLOC_DYN;
  }
}

// Derives the DSP start order and the records of the PTCCH and interference jobs from the plan.
// first_slot has to be final by now, because slots are given relative to it.
void StartRecords() {
  t_tran_plan& p = P();
  s_l1s_Ra.Bsic = p.bsic;
  s_l1s_Ra.BurstNumber = 0;
  // The random access data have 11 or 7 bits set, matching the access burst type.
  s_l1s_Ra.RachData = p.access_burst_type != 0 ? 2047 : 127;
  s_l1s_Ra.ChannelMode = 2;
  s_l1s_Ra.FreqBand = p.pdtch_freq_band;
  s_l1s_Ra.AccessType = p.access_burst_type;
  s_l1s_TxPower.FreqBand = p.pdtch_freq_band;
  // Interference windows of the PTCCH and idle frames: the allocation's slots, four at most.
  s_l1s_Int.FreqBand = p.pdtch_freq_band;
  s_l1s_Int.Start = 0;
  s_l1s_Int.EndReportingPeriod = 0;
  // The windows must not run past timeslot 7: first slot 6 leaves two windows, first slot 2 the
  // full four.
  s_l1s_Int.TS_Inter =
      static_cast<u8>(s_l1s_Gl.first_slot >= 5 && s_l1s_Gl.first_slot < 8 ? 8 - s_l1s_Gl.first_slot : 4);
  t_dsp_StartPacketTransfer& s = s_l1s_StartPdtch;
  std::memset(&s, 0, sizeof s);
  s.Ttb = 1;
  const u8 mm = p.tbf_mode.mac_mode;
  if (mm >= 1 && mm <= 3) {
    s.TransferMode = mm;
    s.USF_granularity = p.ul_dynamic_alloc.uplink_granularity;
  } else {
    s.TransferMode = 1;
  }
  const u8 ua = p.tbf_mode.uplink_action;
  if ((ua == 0 || ua == 2) && (mm == 2 || mm == 3))
    for (u8 ts = 0; ts < 8 && s.TS_USFNb < 4; ++ts)
      if ((p.ul_ts_alloc.ts & a_l1s_TsBitmap[ts]) != 0 && ts >= First()) {
        // Each entry pairs a USF value with its slot relative to first_slot; at most four fit.
        s.USF[2 * s.TS_USFNb] = p.ul_dynamic_alloc.usf_ts[ts];
        s.USF[2 * s.TS_USFNb + 1] = static_cast<u8>(ts - First());
        ++s.TS_USFNb;
      }
  dsp6_6CtrlStartPDTCH(&s);
}

// The request's fields (steps common to entry and reconfiguration).
void TakeRequest(const t_pack_mode_transfer_req& r, bool vp_FromTransfer) {
  t_tran_plan& p = P();
  t_l1s_Gprs& g = s_l1s_Gprs;
  // During a transfer a timing advance of 255 means that the order carries none, and the value in
  // force stays.
  if (!(vp_FromTransfer && r.packet_ta.ta == 255)) l1s16_21TaHandling(r.packet_ta.ta);
  s_l1s_Lo.tran.pdtch_maio = r.freq_alloc.maio;
  s_l1s_Lo.tran.pdtch_hsn = r.freq_alloc.hsn;
  // The PDTCH's carriers (allocation 33, every transfer block's frequency): from a running
  // transfer an unchanged list keeps its block, on entry it is new.
  l1s16_19HoppingInitFromAlloc(33, vp_FromTransfer ? 1 : 2, r.freq_alloc);
  p.pdtch_freq_band = r.freq_alloc.freq_band;
  s_l1s_Gl.FreqBand = r.freq_alloc.freq_band;
  std::memcpy(p.gamma_ts, r.gamma, sizeof p.gamma_ts);
  // Limited to 10, the last entry of alpha_table.
  p.alpha = r.alpha > 10 ? 10 : r.alpha;
  p.pmax = r.pmax;
  // The band has to be stored before this call, because the permitted range of levels depends on
  // it.
  l1s6_26CheckGmskTxPowerRange(&p.pmax, p.pdtch_freq_band);
  p.access_burst_type = r.access_burst_type;
  p.tsc = r.tsc;
  p.bsic = r.bsic;
  g.int_meas_index = r.int_meas_index;
  p.tbf_mode.uplink_action = r.ul_action;
  p.tbf_mode.downlink_action = r.dl_action;
  g.tbf_mode.uplink_action = r.ul_action;
  g.tbf_mode.downlink_action = r.dl_action;
  // Action 2 continues the running uplink TBF, so its allocation, USF values and starting time
  // must not be overwritten by the order's fields.
  if (r.ul_action != 2) {
    p.tbf_mode.mac_mode = r.mac_mode;
    p.ul_fixed_alloc.dl_control_timeslot = r.ul_downlink_control_ts;
    p.ul_fixed_alloc.ul_blockperiod = r.ul_blocks_or_block_periods;
    p.ul_fixed_alloc.ul_allocation_bitmap_length = r.ul_allocation_bitmap_length;
    std::memcpy(p.ul_fixed_alloc.a, r.ul_allocation_bitmap, sizeof p.ul_fixed_alloc.a);
    p.starting_time = r.starting_time;
    std::memcpy(p.ul_dynamic_alloc.usf_ts, r.usf, sizeof p.ul_dynamic_alloc.usf_ts);
    p.ul_dynamic_alloc.uplink_granularity = r.usf_granularity;
    p.ul_ts_alloc.tfi = r.ul_tfi;
    p.ul_ts_alloc.ts = r.ul_ts_alloc;
    g.packet_ta.ul_ta_index = r.packet_ta.ul_ta_index;
    g.packet_ta.ul_ta_tn = r.packet_ta.ul_ta_tn;
  }
  if (r.dl_action != 2) {
    p.dl_ts_alloc.tfi = r.dl_tfi;
    p.dl_ts_alloc.ts = r.dl_ts_alloc;
    g.packet_ta.dl_ta_index = r.packet_ta.dl_ta_index;
    g.packet_ta.dl_ta_tn = r.packet_ta.dl_ta_tn;
  }
  // This must follow the copying above, as it replaces the ordered allocation by one of its own.
  if (r.ul_action == 4) {
    // A single block: a fixed allocation of one block on the lowest uplink timeslot.
    p.tbf_mode.mac_mode = 1;
    u8 low = 255;
    for (u8 ts = 0; ts < 8 && low == 255; ++ts)
      if ((p.ul_ts_alloc.ts & a_l1s_TsBitmap[ts]) != 0) low = ts;
    p.ul_fixed_alloc.dl_control_timeslot = low;
    p.ul_fixed_alloc.ul_blockperiod = 0;
    p.ul_fixed_alloc.ul_allocation_bitmap_length = 1;
    // Only the first bit of the bitmap is set, and the length of 1 ends the allocation after that
    // bit.
    p.ul_fixed_alloc.a[0] = 128;
  }
  // A new uplink starts its bitmap walk from zero, while a continued one keeps its place.
  if (r.ul_action != 2) {
    std::memset(&p.fixed_alloc_var, 0, sizeof p.fixed_alloc_var);
    p.t3180 = L1S_T3180_BLOCKS;
  }
  // 255 stands for no downlink TBF.
  p.tfi = DownlinkTbf() ? p.dl_ts_alloc.tfi : 255;
}

void ResetPlan() {
  // 255 marks an empty range. The remembered power values are cleared too, so the next power
  // calculation compares against an empty record and not against the old plan.
  t_tran_plan& p = P();
  p.nbr_tx_ts = 0;
  p.basis_low_tx = p.basis_high_tx = 255;
  p.low_tx = p.high_tx = 255;
  p.high_rx = 255;
  for (u8 i = 0; i < 8; ++i) {
    p.basis_rx[i] = L1S_TS_FREE;
    p.PwrInd_old[i] = 0;
  }
  p.TS_nb_old = 0;
}

const t_pack_mode_transfer_req& Request() {
  return *reinterpret_cast<const t_pack_mode_transfer_req*>(s_l1s_Fifo[L1_QUEUE_MODE].buf);
}

// Empties an expectation queue that should hold nothing at the entry.
void DrainExpectQueue(u8 q, u32 code) {
  // Setting the read index to the write index discards the entries left over. This is reported but
  // not fatal, since the new mode would otherwise wait for results of the old one.
  if (s_l1s_Gl.rret[q] == s_l1s_Gl.wret[q]) return;
  l1s_Defense(DIN_NON_BLOCKING_ERROR, code);
  s_l1s_Gl.rret[q] = s_l1s_Gl.wret[q];
  s_l1s_Gl.rdebug[q] = s_l1s_Gl.wdebug[q];
}
}  // namespace

// ---- Fixed allocation start ----------------------------------------------------------------------------
u16 l1s15_BlocksElapsed(u16 e) {
  // Counts radio blocks in a number of frames, leaving out the PTCCH and idle frames: 13 frames
  // hold 3 blocks, 52 hold 12. For 70 frames: 52 give 12, 13 give 3 and the remaining 5 give 1, so
  // 16 blocks.
  u16 blocks = 0;
  static const u16 k_Frames[5] = {208, 104, 52, 26, 13};
  static const u16 k_Blocks[5] = {48, 24, 12, 6, 3};
  for (u8 i = 0; i < 5; ++i) {
    blocks = static_cast<u16>(blocks + (e / k_Frames[i]) * k_Blocks[i]);
    e = static_cast<u16>(e % k_Frames[i]);
  }
  return static_cast<u16>(blocks + e / 4);
}

namespace {
// Points mask/bitmap_index at bit `c` of the bitmap (walking forwards).
void PointAt(t_fixed_alloc_var& v, u16 c) {
  // Bit 0 is the highest bit of byte 0; bit 10 gives mask 32 in byte 1.
  v.mask = static_cast<u8>(128u >> (c & 7));
  v.bitmap_index = static_cast<u8>(c >> 3);
}
}  // namespace

void l1s15_FixedAllocStart() {
  t_tran_plan& p = P();
  t_fixed_alloc_var& v = p.fixed_alloc_var;
  t_ul_fixed_alloc& f = p.ul_fixed_alloc;
  // The bitmap holds 128 bits: a longer length is cut, never read past.
  if (f.ul_allocation_bitmap_length > 128) f.ul_allocation_bitmap_length = 128;
  const bool periods = f.ul_blockperiod != 0;
  if (periods) {
    const u16 last = static_cast<u16>(f.ul_allocation_bitmap_length == 0 ? 0 : f.ul_allocation_bitmap_length - 1);
    // Block periods are read from the last bit towards the first. A length of 20 starts at bit 19,
    // which is mask 16 in byte 2.
    v.mask = static_cast<u8>(128u >> (last & 7));
    v.bitmap_index = static_cast<u8>(last >> 3);
  } else {
    v.mask = 128;
    v.bitmap_index = 0;
  }
  const u16 fn1 = static_cast<u16>((s_l1s_Gl.fn_mod42432 + 1) % L1_FN_MOD);
  const bool has_start = p.starting_time != 0xFFFF;
  // The distance is taken modulo L1_FN_MOD from the next frame on. A start lying just behind
  // therefore gives a very large number, and anything above 510 counts as passed.
  const u16 d = has_start ? static_cast<u16>((p.starting_time + L1_FN_MOD - fn1) % L1_FN_MOD) : 0;
  const bool passed = has_start && d > 510;
  if (p.tbf_mode.uplink_action == 4) {
    t_pack_tx_PDCH_req* m = l1s69_1CheckRlcQueues(L1_PQ_CTRL_MSG);
    // A single block allocation makes sense only with its control message waiting. If the start
    // has passed, the message is refused and the length 0 keeps anything from being sent.
    if (m == nullptr) {
      l1s_Defense(DIN_NON_BLOCKING_ERROR, L1S_ERR_TRAN_NO_SINGLE_BLOCK);
    } else if (passed) {
      Reject(m, L1S_TREJ_START_PASSED);
      l1s19_2QueueHandled(L1_PQ_CTRL_MSG);
      f.ul_allocation_bitmap_length = 0;
    }
  }
  v.remaining_alloc = f.ul_allocation_bitmap_length;
  if (has_start) {
    v.first_alloc_fn = p.starting_time;
    if (passed) {
      v.ul_tbf_switch_on = 1;
      // Joins an allocation that has already begun: the blocks missed are counted and their bits
      // skipped.
      const u16 e = static_cast<u16>((fn1 + L1_FN_MOD - p.starting_time) % L1_FN_MOD);
      const u16 blocks = l1s15_BlocksElapsed(e);
      u32 n = 0;
      for (u8 ts = 0; ts < 8; ++ts)
        if ((p.ul_ts_alloc.ts & a_l1s_TsBitmap[ts]) != 0) ++n;
      // Per block period one bit is spent per block, otherwise one per uplink slot and block: 3
      // blocks on 2 timeslots skip 6 bits.
      const u32 due = periods ? blocks : blocks * n;
      if (due >= v.remaining_alloc) {
        v.remaining_alloc = 0;
      } else {
        v.remaining_alloc = static_cast<u16>(v.remaining_alloc - due);
        if (periods) {
          // Reading backwards, the next bit follows from what is left: 20 bits with 4 missed leave
          // 16, so the walk goes on at bit 15.
          const u16 last = static_cast<u16>(v.remaining_alloc - 1);
          v.mask = static_cast<u8>(128u >> (last & 7));
          v.bitmap_index = static_cast<u8>(last >> 3);
        } else {
          PointAt(v, static_cast<u16>(due));
        }
      }
    }
  } else {
    // Without a starting time the allocation is active at once and counts from the order's
    // execution frame.
    v.ul_tbf_switch_on = 1;
    v.first_alloc_fn = Request().exec_time.tdma_frame;
  }
  // The full length is kept beside the remaining one, because the repetition logic needs it to
  // find the allocation's boundaries.
  v.alloc_length = f.ul_allocation_bitmap_length;
}

// ---- Entry and reconfiguration ---------------------------------------------------------------------------
void l1s15_0TranInit() {
  // Enters transfer mode or takes a new order during one. The frame number comes first, as the
  // multiframe index and the starting time depend on it. The plan is then built as timeslots,
  // moved to the slot line, and only after that used to start the DSP.
  const t_pack_mode_transfer_req& r = Request();
  t_tran_local& t = s_l1s_Lo.tran;
  t_tran_plan& p = t.plan;
  t_l1s_Gprs& g = s_l1s_Gprs;
  const bool from_transfer = t.last_mode == L1S_MODE_TRANSFER;
  g.rxqual = g.nr_rxqual = 0;
  if (!from_transfer) {
    // Results of the former mode can no longer be evaluated, so both queues are emptied; during a
    // transfer they may belong to blocks that are still running.
    DrainExpectQueue(4, L1S_ERR_TRAN_QUEUE4);
    DrainExpectQueue(3, L1S_ERR_TRAN_QUEUE3);
  }
  s_l1s_Gl.fn_mod42432 = r.gsm_time.fn_mod42432;
  s_l1s_Gl.fn = static_cast<s32>(42432 * static_cast<s32>(r.gsm_time.fn_div42432) + r.gsm_time.fn_mod42432);
  l1s6_14SetT123();
  l1s18_4ContMeasure(t.last_mode, L1S_MODE_TRANSFER);
  // The TLLI of the uplink dummy control block.
  t.tlli = r.tlli;
  // The TLLI does not start on an octet boundary: its upper 26 bits go into octets 4 to 7 behind a
  // fixed prefix, its lower 6 bits into the top of octet 8.
  const u32 w = 0x0C000000u | (r.tlli >> 6);
  a_l1s_DummyControlBlock[4] = static_cast<u8>(w >> 24);
  a_l1s_DummyControlBlock[5] = static_cast<u8>(w >> 16);
  a_l1s_DummyControlBlock[6] = static_cast<u8>(w >> 8);
  a_l1s_DummyControlBlock[7] = static_cast<u8>(w);
  a_l1s_DummyControlBlock[8] = static_cast<u8>((r.tlli << 2) | 3);
  // Confirmations still open must go out before the plan is overwritten, or their senders would
  // wait for them in vain.
  if (from_transfer) {
    for (u8 k = 0; k < 2; ++k)
      if (p.tx_pdch_cnf[k].sending == 1) l1s19_15PollingMpPackTxPDCHCnf(&p.tx_pdch_cnf[k]);
    if (s_l1s_PduTransmitted.length != 0) l1s19_5SendMpPackTxPDCHCnf(L1_PQ_TBF_DATA, L1_PROC_RLU, 0);
  }
  TakeRequest(r, from_transfer);
  for (t_tx_pdch_cnf& c : p.tx_pdch_cnf) c.sending = 0;
  s_l1s_PduTransmitted.length = 0;
  // 8 means that no first slot is known yet; the multislot computation below sets it.
  s_l1s_Gl.first_slot = 8;
  p.dyn_alloc_var.ts_first_usf_match = 255;
  p.dyn_alloc_var.tx_dma_proc_id = 0;
  // The new plan's blocks start on a descriptor no earlier block's results are still due on;
  // with both due, on the oldest block's, whose results come first and free it first.
  if (!from_transfer) p.rx_due[0] = p.rx_due[1] = 0;
  if (p.rx_due[0] == 0 || p.rx_due[1] == 0)
    p.widx = p.rx_due[0] != 0 ? 1 : 0;
  else
    p.widx = l1s15_OldestDueRx();
  p.ridx = p.widx;
  p.rx_ts_granted[0] = p.rx_ts_granted[1] = 255;
  // All eight bits set: every timeslot is available until some are released.
  p.ts_available = 255;
  ResetPlan();
  for (u8 i = 0; i < 16; ++i) p.ts_usage[i] = L1S_TS_FREE;
  std::memset(s_l1s_Update.BitField_Rx, 0, sizeof s_l1s_Update.BitField_Rx);
  std::memset(s_l1s_Update.BitField_Tx, 0, sizeof s_l1s_Update.BitField_Tx);
  l1s15_13ComputeMultislotRxTx(1);
  t.msclass_result = 0;
  p.fn_mod416_div26 = static_cast<u8>((s_l1s_Gl.fn / 26) % 16);
  // In the idle frame the index already belongs to the next period, as l1s65_IdleFrame would have
  // advanced it. Frame 51 gives 51 / 26 = 1 and is raised to 2.
  if (s_l1s_Gl.t2 == 25) p.fn_mod416_div26 = static_cast<u8>((p.fn_mod416_div26 + 1) % 16);
  if (!from_transfer) {
    l1s19_10InitAckNackQueues();
    l1s6_13FoiReset(1);
    v_l1s_FoiStabilized = 0;
    s_l1s_Gl.TestMode = 0;
  }
  s_l1s_Gl.mode = L1S_MODE_TRANSFER;
  l1s15_14CalcReducedAgc();
  // A value of 255 means no downlink power control, so no reduction is applied; other values are
  // doubled.
  g.p0_dB = static_cast<u8>(r.bts_down_pwr_control[0] < 255 ? 2 * r.bts_down_pwr_control[0] : 0);
  for (s16& a : p.cn_multi_agc) a = static_cast<s16>(s_l1s_Gl.c0_agc - 2 * g.p0_dB);
  t.ncell_queue_var.bcch_state = L1S_BCCH_NONE;
  t.ncell_queue_var.bcch_frame_cntr = 255;
  t.scell_queue_var.pbcch_action = 254;
  t.scell_queue_var.pbcch_act_fn = L1S_NEVER;
  p.last_dl_TBF_queue = L1_PQ_DL_ACK_NACK;
  p.dl_ack_nack_cntr = 2;
  p.poll_att[0].polling_ts = p.poll_att[1].polling_ts = 255;
  p.pbcch_ts = p.bcch_low_ts = p.bcch_high_ts = p.sch_ts = 255;
  t.ts_attribute.release_flag = 0;
  p.nbr_scell_meas = 0;
  l1s16_8UpdateTaParameters();
  ToSlotLine();
  p.basis_mand_meas_ts = 6;
  InstallUplink();
  // A continued uplink (action 2) is left out, since its bitmap position must survive the
  // reconfiguration.
  if (p.tbf_mode.mac_mode == 1 && UplinkTbf() && p.tbf_mode.uplink_action != 2) l1s15_FixedAllocStart();
  l1s16_0InitCFilter(s_l1s_Gl.c0_arfcn);
  l1s16_4InitGammaFilter(s_l1s_Gl.c0_arfcn);
  l1s16_7InitSignVar();
  l1s16_11InitQualityReport();
  l1s16_15InitToi(s_l1s_Gl.c0_arfcn);
  l1s15_MeasEntry(from_transfer);
  StartRecords();
  s_l1s_Update.Bsic = p.bsic;
  s_l1s_Update.Tsc = p.tsc;
  // Without an uplink slot there is no power to compute, and no order goes to the DSP.
  if (p.nbr_tx_ts != 0) l1s65_18TxPowerCoefficients();
  t.qb = r.exec_time.qb;
}

void l1s65_41TranInitFast() {
  // The short path during a transfer, for a new order or for a release of timeslots. A release has
  // no request to read, so the stored parameters stay and only the allocations shrink.
  t_tran_local& t = s_l1s_Lo.tran;
  t_tran_plan& p = t.plan;
  s_l1s_Gprs.rxqual = s_l1s_Gprs.nr_rxqual = 0;
  const bool release = t.ts_attribute.release_flag != 0;
  // The frame boundary moves by this order's own realignment (the entry's move is done).
  t.qb = release ? 0 : Request().exec_time.qb;
  if (!release) {
    TakeRequest(Request(), true);
    s_l1s_Update.Bsic = p.bsic;
    s_l1s_Update.Tsc = p.tsc;
    // A new downlink TBF starts with fresh credit for its ack/nacks against control messages; a
    // continued one keeps its count.
    if (p.tbf_mode.downlink_action != 2) {
      p.last_dl_TBF_queue = L1_PQ_DL_ACK_NACK;
      p.dl_ack_nack_cntr = 2;
    }
  }
  ResetPlan();
  if (!release) {
    s_l1s_Gl.first_slot = 8;
    p.ts_available = 255;
    l1s15_13ComputeMultislotRxTx(1);
  } else {
    // Timeslots no longer available are removed from both directions. first_slot stays as it was,
    // so the frame boundary does not move on a release.
    p.ul_ts_alloc.ts &= p.ts_available;
    p.dl_ts_alloc.ts &= p.ts_available;
    l1s15_13ComputeMultislotRxTx(0);
  }
  t.msclass_result = 0;
  l1s16_8UpdateTaParameters();
  ToSlotLine();
  InstallUplink();
  if (p.tbf_mode.mac_mode == 1 && UplinkTbf()) l1s15_FixedAllocStart();
  StartRecords();
  l1s65_18TxPowerCoefficients();
}

// ---- Polling answers --------------------------------------------------------------------------------------
void l1s15_43SelectPollingQueue(u8 vp_Queue, u8 pos, t_pack_tx_PDCH_req* m) {
  // At most two answers fit in a block, and they must lie on neighbouring positions.
  t_tran_plan& p = P();
  t_polling_attribute& a0 = p.poll_att[0];
  if (p.polling_cntr == 0) {
    // The message is copied, so the caller can empty its queue entry right after.
    a0.pol_msg = *m;
    a0.polling_queue_id = vp_Queue;
    a0.polling_ts = pos;
    p.polling_cntr = 1;
    ++p.nbr_tx_ts;
    return;
  }
  const u8 p0 = a0.polling_ts;
  // Of two answers too far apart the earlier position wins. With one planned at 3, a new one at 5
  // is refused; with one planned at 5, a new one at 3 takes its place and the planned one is
  // refused.
  if (pos > p0 && pos - p0 >= 2) {
    Reject(m, L1S_TREJ_POLL_SLOT);
  } else if (pos < p0 && p0 - pos >= 2) {
    Reject(&a0.pol_msg, L1S_TREJ_POLL_SLOT);
    a0.pol_msg = *m;
    a0.polling_queue_id = vp_Queue;
    a0.polling_ts = pos;
  } else if (p.polling_cntr >= 2) {
    // Two answers are planned already: a third is refused, never planned over the second.
    Reject(m, L1S_TREJ_POLL_SLOT);
  } else {
    t_polling_attribute& a1 = p.poll_att[1];
    a1.pol_msg = *m;
    a1.polling_queue_id = vp_Queue;
    a1.polling_ts = pos;
    p.polling_cntr = 2;
    ++p.nbr_tx_ts;
  }
}

void l1s15_19SchedulePollingQueue(u8 vp_Queue, t_pack_tx_PDCH_req* m) {
  t_tran_plan& p = P();
  // The message names its slot by a quarter-bit offset, which becomes a transmit position three
  // behind the receive one. A timeslot before first_slot has no position in this line and is
  // refused.
  const u8 ts = l1s15_11CalcTs(m->exec_time.qb);
  if (ts < First()) {
    Reject(m, L1S_TREJ_POLL_SLOT);
  } else {
    const s32 pos = ts - First() + 3;
    // Codes up to 1 at the position or beside it mean a reception of BCCH or PBCCH too close to
    // transmit.
    const bool beside_free = Code(pos - 1) > 1 && Code(pos) > 1 && Code(pos + 1) > 1;
    if (pos >= 6 || (p.polling_cntr != 0 && pos == p.poll_att[0].polling_ts)) {
      Reject(m, L1S_TREJ_POLL_SLOT);
    } else if (!beside_free) {
      Reject(m, L1S_TREJ_NEXT_TO_BCCH);
    } else if (m->pdu_up.pacch_nb.type == 0 && s_l1s_Gprs.current_ta == 255) {
      // A normal burst needs a known timing advance. An access burst is sent without one and
      // passes this check.
      Reject(m, L1S_TREJ_NO_TA);
    } else {
      l1s15_43SelectPollingQueue(vp_Queue, static_cast<u8>(pos), m);
    }
  }
  // The entry leaves the queue on each path, whether planned or refused; otherwise the same poll
  // would be found again.
  l1s19_2QueueHandled(vp_Queue);
}

// Plans the polling answers of this block, before the uplink sequencer fills what is left. Control
// acknowledgements go first, then ack/nacks compete with a waiting control message.
void l1s65_9PollingSeq() {
  t_tran_plan& p = P();
  p.poll_att[0].polling_ts = p.poll_att[1].polling_ts = 255;
  p.polling_cntr = 0;
  for (u8 i = 0; i < 4; ++i) s_l1s_Update.BitField_Tx[i] = 0;
  for (u32& a : s_l1s_Update.BlkAdr) a = 0;
  if (t_pack_tx_PDCH_req* m = l1s69_1CheckRlcQueues(L1_PQ_DL_CTRL_ACK))
    l1s15_19SchedulePollingQueue(L1_PQ_DL_CTRL_ACK, m);
  if (p.polling_cntr < 2)
    if (t_pack_tx_PDCH_req* m = l1s69_1CheckRlcQueues(L1_PQ_UL_CTRL_ACK))
      l1s15_19SchedulePollingQueue(L1_PQ_UL_CTRL_ACK, m);
  if (p.polling_cntr < 2) {
    // Every entry of queue 7 due now is scheduled or refused; a waiting control
    // message may take an ack/nack's place (credit and priority decide).
    for (u8 guard = 0; guard < L1_ACK_NACK_ENTRIES + 1; ++guard) {
      t_pack_tx_PDCH_req* m7 = l1s69_1CheckRlcQueues(L1_PQ_DL_ACK_NACK);
      if (m7 == nullptr) break;
      t_pack_tx_PDCH_req* m8 = l1s69_1CheckRlcQueues(L1_PQ_CTRL_MSG);
      // The ack/nack goes out if nothing competes, if it has priority 1, or if a control message
      // was sent last time. Otherwise a control message of priority 2 still waits while credit is
      // left, and any other takes the slot.
      if (m8 == nullptr || m7->pdu_up.pacch_nb.priority == 1 || p.last_dl_TBF_queue == L1_PQ_CTRL_MSG) {
        if (p.dl_ack_nack_cntr != 0) --p.dl_ack_nack_cntr;
        p.last_dl_TBF_queue = L1_PQ_DL_ACK_NACK;
        l1s15_19SchedulePollingQueue(L1_PQ_DL_ACK_NACK, m7);
      } else if (p.dl_ack_nack_cntr != 0 && m8->pdu_up.pacch_nb.priority == 2) {
        --p.dl_ack_nack_cntr;
        p.last_dl_TBF_queue = L1_PQ_DL_ACK_NACK;
        l1s15_19SchedulePollingQueue(L1_PQ_DL_ACK_NACK, m7);
      } else {
        p.last_dl_TBF_queue = L1_PQ_CTRL_MSG;
        // The control message takes over the polled frame and slot of the ack/nack, because the
        // network expects an answer exactly there.
        m8->exec_time.qb = m7->exec_time.qb;
        m8->exec_time.tdma_frame = m7->exec_time.tdma_frame;
        // The ack/nack gives its slot up: it leaves its queue unsent.
        Reject(m7, L1S_TREJ_POLL_SLOT);
        l1s19_2QueueHandled(L1_PQ_DL_ACK_NACK);
        l1s15_19SchedulePollingQueue(L1_PQ_CTRL_MSG, m8);
      }
    }
  }
  if (p.polling_cntr == 2) {
    // Two answers fill the block: a further ack/nack due now is refused, never planned.
    for (u8 guard = 0; guard < L1_ACK_NACK_ENTRIES + 1; ++guard) {
      t_pack_tx_PDCH_req* m7 = l1s69_1CheckRlcQueues(L1_PQ_DL_ACK_NACK);
      if (m7 == nullptr) break;
      Reject(m7, L1S_TREJ_POLL_SLOT);
      l1s19_2QueueHandled(L1_PQ_DL_ACK_NACK);
    }
  }
  if (p.polling_cntr >= 1) p.ts_usage[p.poll_att[0].polling_ts] = L1S_TS_POLL;
  if (p.polling_cntr == 2) {
    p.ts_usage[p.poll_att[1].polling_ts] = L1S_TS_POLL;
    // Ordered by position, so that entry 0 is the earlier answer.
    if (p.poll_att[0].polling_ts > p.poll_att[1].polling_ts) {
      const t_polling_attribute tmp = p.poll_att[0];
      p.poll_att[0] = p.poll_att[1];
      p.poll_att[1] = tmp;
    }
  }
}

namespace {
// The control block `nb` with the quality report of kind vp_Kind written into its data.
t_PACCH_NB WithQualityReport(const t_pacch_nb& nb, u8 vp_Kind) {
  // The report is written into a copy, so the queued message stays as its sender built it.
  t_PACCH_NB q{};
  q.priority = nb.priority;
  q.type = nb.type;
  q.byte_offset = nb.byte_offset;
  q.bit_offset = nb.bit_offset;
  q.sign_var_insert = nb.sign_var_insert;
  q.i_level_insert = nb.i_level_insert;
  std::memcpy(q.data, nb.data, sizeof q.data);
  l1s16_12FormatQualityReport(vp_Kind, &q);
  return q;
}
}  // namespace

void l1s15_42SendPollingQueue() {
  t_tran_plan& p = P();
  // Called at the end of the purge, so only answers that kept their slot are written and marked
  // for confirmation.
  for (u8 k = 0; k < p.polling_cntr && k < 2; ++k) {
    t_polling_attribute& a = p.poll_att[k];
    if (a.polling_ts == 255) continue;
    t_pacch_nb& nb = a.pol_msg.pdu_up.pacch_nb;
    if (nb.type == 0) {
      const t_PACCH_NB q =
          WithQualityReport(nb, a.polling_queue_id == L1_PQ_DL_ACK_NACK ? L1S_QREP_DL_ACK : L1S_QREP_STORED);
      std::memcpy(nb.data, q.data, sizeof nb.data);
    }
    // The DSP words are numbered from 0, transmit positions from 3: position 4 uses word 1.
    const u8 i = static_cast<u8>(a.polling_ts - 3);
    u16 bsn;
    t_tx_block& b = p.tx_ptr[a.polling_ts];
    if (nb.type == 0) {
      s_l1s_Update.BitField_Tx[i] = L1S_TX_NB;
      bsn = nb.bsn;
      b.bsn = nb.bsn;
      b.cs = 0;  // control blocks go in CS-1 (GSM 04.60 10.2.1): 23 octets, all the record has
      std::memcpy(b.data, nb.data, sizeof nb.data);
      b.p_data = nullptr;
    } else {
      const t_pacch_ab& ab = a.pol_msg.pdu_up.pacch_ab;
      // An answer by access burst carries its data in two octets; the word tells the DSP whether
      // 11 or 8 bits are sent.
      s_l1s_Update.BitField_Tx[i] = p.access_burst_type != 0 ? L1S_TX_AB11 : L1S_TX_AB8;
      bsn = 0;
      b.bsn = 0;
      b.cs = 0;
      b.data[0] = ab.data[0];
      b.data[1] = ab.data[1];
      b.p_data = nullptr;
    }
    // Entries 0 and 1 confirm the polling answers; entry 2 is kept for the control block in
    // SendControl.
    t_tx_pdch_cnf& c = p.tx_pdch_cnf[k];
    c.exec_time = a.pol_msg.exec_time;
    c.queue_id = a.polling_queue_id;
    c.receiver = static_cast<u16>(a.pol_msg.s_MsgHeader.s_FsmHeader.s_Transmitter & 0xFF);
    c.bsn = bsn;
    c.message_id = a.pol_msg.s_MsgHeader.v_message_id;
    c.sending = 1;
  }
}

// ---- Block to send ------------------------------------------------------------------------------------------
namespace {
void SendControl(u8 pos, t_pack_tx_PDCH_req* m8) {
  t_tran_plan& p = P();
  t_pacch_nb& nb = m8->pdu_up.pacch_nb;
  const t_PACCH_NB q = WithQualityReport(nb, L1S_QREP_STORED);
  // Replaces the code that the sequencer set before, so the slot shows that it carries a control
  // block.
  p.ts_usage[pos] = L1S_TS_CTRL;
  t_tx_block& b = p.tx_ptr[pos];
  b.bsn = nb.bsn;
  b.cs = 0;  // CS-1, as every control block
  std::memcpy(b.data, q.data, sizeof q.data);
  b.p_data = nullptr;
  t_tx_pdch_cnf& c = p.tx_pdch_cnf[2];
  c.exec_time = m8->exec_time;
  c.queue_id = L1_PQ_CTRL_MSG;
  c.receiver = static_cast<u16>(m8->s_MsgHeader.s_FsmHeader.s_Transmitter & 0xFF);
  c.bsn = nb.bsn;
  c.message_id = m8->s_MsgHeader.v_message_id;
}

void SendDummy(u8 pos) {
  // Keeps a granted slot in use when neither data nor a control message waits.
  t_tx_block& b = P().tx_ptr[pos];
  b.bsn = 0xFF00;  // the DSP reports the dummy block's number as 0xFF00
  b.cs = 0;
  std::memcpy(b.data, a_l1s_DummyControlBlock + 3, sizeof(t_pacch_nb::data));
  b.p_data = a_l1s_DummyControlBlock;
}
}  // namespace

void l1s15_TakeDataBlock(t_tx_block& sp_Block, const t_pack_tx_PDCH_req* pp_Msg) {
  t_tx_block& b = sp_Block;
  const t_pack_tx_PDCH_req* d = pp_Msg;
  const t_pacch_nb& nb = d->pdu_up.pacch_nb;
  b.bsn = nb.bsn;
  b.cs = nb.cs;
  b.p_data = d;
  // The record holds the first 23 octets; the producer's block all that the coding scheme carries
  // (CS-2 to CS-4 more than 23).
  const auto* whole = static_cast<const t_pdtch_block*>(d->pdu_up.pdtch.p_data);
  // Without a producer's block only the octets in the message itself are copied. The length comes
  // from the coding scheme, masked to the four schemes of the table.
  if (whole != nullptr)
    std::memcpy(b.data, whole->data, a_l1_PdtchBlockOctets[nb.cs & 3]);
  else
    std::memcpy(b.data, nb.data, sizeof nb.data);
}

void l1s15_SendControl(u8 pos, t_pack_tx_PDCH_req* m8) { SendControl(pos, m8); }
void l1s15_SendDummy(u8 pos) { SendDummy(pos); }

// Decides between data and control for one slot; with neither waiting the dummy block goes.
void l1s15_40SelectQueueForTbf(u8 pos) {
  t_tran_plan& p = P();
  t_pack_tx_PDCH_req* d = l1s69_1CheckRlcQueues(L1_PQ_TBF_DATA);
  t_pack_tx_PDCH_req* m8 = l1s69_1CheckRlcQueues(L1_PQ_CTRL_MSG);
  if (d == nullptr) {
    if (m8 != nullptr)
      SendControl(pos, m8);
    else
      SendDummy(pos);
    return;
  }
  // The countdown value lies in bits 2 to 5 of the first octet: 0x3C gives 15, not yet counting
  // down, and 0x14 gives 5.
  const u8 cv = static_cast<u8>((d->pdu_up.pacch_nb.data[0] >> 2) & 0x0F);
  if (cv < 15 || m8 == nullptr) {
    l1s15_TakeDataBlock(p.tx_ptr[pos], d);
    if (cv < 15 && m8 != nullptr) {
      // In countdown no control block takes a data block's place.
      Reject(m8, L1S_TREJ_COUNTDOWN);
      l1s19_2QueueHandled(L1_PQ_CTRL_MSG);
    }
  } else {
    // Countdown 15: the control block goes first, the data block waits (purged back).
    SendControl(pos, m8);
  }
}

// ---- Uplink sequencers ---------------------------------------------------------------------------------------
namespace {
bool CanTransmit(u8 pos) {
  // A position is usable if its own code is above 3, both neighbours are above 2 and a timing
  // advance is known.
  return Code(pos) > 3 && Code(pos - 1) > 2 && Code(pos + 1) > 2 && s_l1s_Gprs.current_ta != 255;
}
}  // namespace

bool l1s15_CanTransmit(u8 pos) { return CanTransmit(pos); }

// Lays a block ready on each allocated position that can transmit. Whether it really goes out
// depends on the USF received for it.
void l1s15_5DynamicSeq() {
  t_tran_plan& p = P();
  if (p.low_tx == 255) return;
  for (u8 pos = p.low_tx; pos <= p.high_tx && pos < 7; ++pos) {
    // Undoes the slot-line shift: with first slot 2, position 4 is timeslot 3.
    const s32 ts = pos + First() - 3;
    if (ts < 0 || ts > 7 || (p.ul_ts_alloc.ts & a_l1s_TsBitmap[ts]) == 0) continue;
    if (!CanTransmit(pos)) continue;
    p.ts_usage[pos] = L1S_TS_DYNAMIC;
    ++p.nbr_tx_ts;
    s_l1s_Update.BitField_Tx[pos - 3] = L1S_TX_NB_DYN;
    l1s15_40SelectQueueForTbf(pos);
  }
}

namespace {
// The uplink timeslots' receive positions become PACCH (exhausted bitmap) or free.
void PacchOnUplink(bool vp_On) {
  t_tran_plan& p = P();
  for (u8 ts = First(); ts < 8; ++ts) {
    if ((p.ul_ts_alloc.ts & a_l1s_TsBitmap[ts]) == 0) continue;
    const u8 r = static_cast<u8>(ts - First());
    // Only free positions are turned into receptions, so a downlink TBF on the same timeslot
    // stays. The basis changes for the following blocks and ts_usage for this one.
    if (vp_On && p.basis_rx[r] == L1S_TS_FREE) {
      p.basis_rx[r] = L1S_TS_PACCH;
      p.ts_usage[r] = L1S_TS_PACCH;
      s_l1s_Gprs.dl_ts_alloc[ts] = 1;
    } else if (!vp_On && p.basis_rx[r] == L1S_TS_PACCH && ts != p.ul_fixed_alloc.dl_control_timeslot) {
      p.basis_rx[r] = L1S_TS_FREE;
      p.ts_usage[r] = L1S_TS_FREE;
      s_l1s_Gprs.dl_ts_alloc[ts] = 0;
    }
  }
}

void Transmit4(u8 pos) {
  // The code is set before the block is chosen, because a control block overwrites it.
  P().ts_usage[pos] = L1S_TS_FIXED;
  ++P().nbr_tx_ts;
  s_l1s_Update.BitField_Tx[pos - 3] = L1S_TX_NB;
  l1s15_40SelectQueueForTbf(pos);
}

template <void (*Ctrl)()>
void FixedFrame() {
  t_tran_plan& p = P();
  t_fixed_alloc_var& v = p.fixed_alloc_var;
  // The allocation sleeps until a block starts exactly in its starting frame; from then on the
  // flag keeps it active.
  if (v.ul_tbf_switch_on == 0) {
    if (p.starting_time != s_l1s_Gl.fn_mod42432) return;
    v.ul_tbf_switch_on = 1;
  }
  if (v.rep_start_flag == 0) Ctrl();
  // The control function has only found that the repetition starts and has refilled the bit count.
  // It is called again after the change, so this same block already transmits.
  if (v.rep_start_flag == 1) {
    if (p.ul_fixed_alloc.dl_control_timeslot != 255) PacchOnUplink(false);
    l1s9_1SendCnfMsg(MP_pack_start_repeat_alloc_ind);
    v.rep_flag = v.rep_start_flag = 0;
    v.ts_override = v.pre_ts_override;
    Ctrl();
  }
}
}  // namespace

void l1s15_3FixedBlockCtrl() {
  t_tran_plan& p = P();
  t_fixed_alloc_var& v = p.fixed_alloc_var;
  if (p.low_tx == 255) return;
  // The bitmap has a bit for each position between the lowest and the highest, including those not
  // allocated.
  const u8 n = static_cast<u8>(p.high_tx - p.low_tx + 1);
  const u16 len = p.ul_fixed_alloc.ul_allocation_bitmap_length;
  if (v.remaining_alloc == 0) {
    if (v.rep_flag != 1) {
      // Until a repetition is ordered, the silent frames are counted, so that a late repetition
      // can find its place in the bitmap.
      v.passed_frames_cntr = static_cast<u16>(v.passed_frames_cntr + 4);
    } else {
      v.mask = 128;
      v.bitmap_index = 0;
      const u32 s = v.first_alloc_fn, l = v.last_alloc_fn;
      // Frame numbers wrap, so the repeat start is moved on by one cycle if it lies below the
      // first frame. With first 42400, last 20 and repeat start 10, it becomes 42442 and lies
      // before 42452, the unwrapped last frame.
      const u32 e = v.fn_rep_start + (s > v.fn_rep_start ? L1_FN_MOD : 0);
      if ((s <= l && l >= e) || (s > l && l + L1_FN_MOD >= e)) {
        v.rep_start_flag = 1;
        // Bits that passed while waiting are skipped: 2 positions and 12 frames make 3 blocks and
        // 6 bits.
        const u32 c = static_cast<u32>(n) * (v.passed_frames_cntr / 4);
        v.remaining_alloc = c < len ? static_cast<u16>(len - c) : 0;
        if (c < len) PointAt(v, static_cast<u16>(c));
      } else if (v.alloc_boundary_cntr == 0) {
        // Without that overlap the repetition begins at the next boundary of the allocation, with
        // the full bitmap.
        v.remaining_alloc = len;
        v.rep_start_flag = 1;
      }
    }
    // The boundary counter measures one allocation length in blocks, so the repeat stays aligned
    // to the original rhythm.
    if (v.alloc_boundary_cntr == 0) v.alloc_boundary_cntr = static_cast<u8>(v.alloc_length / n);
    --v.alloc_boundary_cntr;
    return;
  }
  v.passed_frames_cntr = 0;
  v.alloc_boundary_cntr = static_cast<u8>(v.alloc_length / n);
  // The last frame of this block, three after its first; the repetition check above compares
  // against it.
  v.last_alloc_fn = static_cast<u16>((s_l1s_Gl.fn_mod42432 + 3) % L1_FN_MOD);
  for (u8 pos = p.low_tx; pos <= p.high_tx && pos < 7; ++pos) {
    const s32 ts = pos + First() - 3;
    const bool uplink = ts >= 0 && ts <= 7 && (p.ul_ts_alloc.ts & a_l1s_TsBitmap[ts]) != 0;
    const bool override = uplink && (v.ts_override & a_l1s_TsBitmap[ts]) != 0;
    if (v.remaining_alloc == 0) {
      // The bitmap may end in the middle of a block. The remaining positions can then still be
      // used by an override.
      if (override && CanTransmit(pos)) Transmit4(pos);
      continue;
    }
    // Sent with the last bit, before it is used up, so the layer above learns of the end in time.
    if (v.remaining_alloc == 1) l1s19_11SendMpPackExhaustAllocInd();
    // The bitmap index never passes the 16 bytes of the bitmap.
    const bool bit = v.bitmap_index < 16 && (p.ul_fixed_alloc.a[v.bitmap_index] & v.mask) != 0;
    if (uplink && (bit || override) && CanTransmit(pos)) Transmit4(pos);
    if (v.remaining_alloc != 0) {
      // A bit is spent per position even if nothing was sent there; otherwise the following slots
      // would read the wrong bits.
      --v.remaining_alloc;
      v.mask = static_cast<u8>(v.mask >> 1);
      if (v.mask == 0) {
        v.mask = 128;
        ++v.bitmap_index;
      }
    }
  }
  // With nothing left to send, the uplink timeslots are received so that a new assignment can be
  // heard.
  if (v.remaining_alloc == 0) PacchOnUplink(true);
}

void l1s15_4FixedBlockPeriodCtrl() {
  t_tran_plan& p = P();
  t_fixed_alloc_var& v = p.fixed_alloc_var;
  if (p.low_tx == 255) return;
  const u16 len = p.ul_fixed_alloc.ul_allocation_bitmap_length;
  if (v.remaining_alloc == 0) {
    if (v.rep_flag != 1) {
      v.passed_frames_cntr = static_cast<u16>(v.passed_frames_cntr + 4);
    } else if (v.alloc_boundary_cntr == 0) {
      const u16 done = static_cast<u16>(v.passed_frames_cntr / 4);
      // One bit per block here, so the blocks that passed are subtracted directly.
      v.remaining_alloc = done < len ? static_cast<u16>(len - done) : 0;
      if (v.remaining_alloc != 0) {
        // Adding 7 modulo 8 is the same as subtracting 1: with 10 bits left the walk resumes at
        // bit 9, mask 64 in byte 1.
        v.mask = static_cast<u8>(128u >> ((v.remaining_alloc + 7) & 7));
        v.bitmap_index = static_cast<u8>((v.remaining_alloc - 1) >> 3);
      }
      v.rep_start_flag = 1;
    }
    if (v.alloc_boundary_cntr == 0) v.alloc_boundary_cntr = static_cast<u8>(v.alloc_length);
    if (v.alloc_boundary_cntr != 0) --v.alloc_boundary_cntr;
    return;
  }
  if (v.remaining_alloc == 1) l1s19_11SendMpPackExhaustAllocInd();
  v.passed_frames_cntr = 0;
  v.alloc_boundary_cntr = static_cast<u8>(v.alloc_length);
  v.last_alloc_fn = static_cast<u16>((s_l1s_Gl.fn_mod42432 + 3) % L1_FN_MOD);
  // Read once, since the same bit decides for all slots of this block.
  const bool bit = v.bitmap_index < 16 && (p.ul_fixed_alloc.a[v.bitmap_index] & v.mask) != 0;
  for (u8 pos = p.low_tx; pos <= p.high_tx && pos < 7; ++pos) {
    const s32 ts = pos + First() - 3;
    const bool uplink = ts >= 0 && ts <= 7 && (p.ul_ts_alloc.ts & a_l1s_TsBitmap[ts]) != 0;
    const bool override = uplink && (v.ts_override & a_l1s_TsBitmap[ts]) != 0;
    if (uplink && (bit || override) && CanTransmit(pos)) Transmit4(pos);
  }
  // One bit per block, from the end of the bitmap towards its start.
  --v.remaining_alloc;
  // Walking backwards, the step from a byte's first bit leads to the last bit of the byte before:
  // bit 8 in byte 1 is followed by bit 7 in byte 0.
  if (v.mask == 128) {
    v.mask = 1;
    if (v.bitmap_index != 0) --v.bitmap_index;
  } else {
    v.mask = static_cast<u8>(v.mask << 1);
  }
  if (v.remaining_alloc == 0) PacchOnUplink(true);
}

void l1s15_1FixedBlockSeq() { FixedFrame<l1s15_3FixedBlockCtrl>(); }
void l1s15_2FixedBlockPeriodSeq() { FixedFrame<l1s15_4FixedBlockPeriodCtrl>(); }

// ---- Purge and DSP allocation ----------------------------------------------------------------------------------
namespace {
void RemoveTx(u8 pos) {
  t_tran_plan& p = P();
  if (p.ts_usage[pos] == L1S_TS_POLL) {
    // A polling answer must be refused to its sender, not just dropped. If the first one goes, the
    // second moves into its place, because the sending loop counts entries from 0.
    for (u8 k = 0; k < 2; ++k) {
      t_polling_attribute& a = p.poll_att[k];
      if (a.polling_ts != pos) continue;
      Reject(&a.pol_msg, L1S_TREJ_POLL_SLOT);
      a.polling_ts = 255;
      if (p.polling_cntr != 0) --p.polling_cntr;
      if (k == 0 && p.poll_att[1].polling_ts != 255) {
        p.poll_att[0] = p.poll_att[1];
        p.poll_att[1].polling_ts = 255;
      }
      break;
    }
  }
  p.ts_usage[pos] = L1S_TS_FREE;
  s_l1s_Update.BitField_Tx[pos - 3] = 0;
  if (p.nbr_tx_ts != 0) --p.nbr_tx_ts;
}
}  // namespace

void l1s15_16PurgeTxTimeslots() {
  t_tran_plan& p = P();
  u8 count = 0;
  // Positions 3 to 6 are the only ones that can transmit. Of more than two, the highest are
  // removed until two are left.
  for (u8 pos = 3; pos <= 6; ++pos)
    if (IsTx(p.ts_usage[pos])) ++count;
  // Over the slots the block takes, the highest go first, polling answers last: a polled block is
  // answered in its RRBP block (3GPP TS 44.060 10.4.5), a data block waits for its next USF.
  for (u8 pass = 0; pass < 2; ++pass)  // pass 0 spares the polling answers
    for (u8 pos = 6; count > 2 && pos >= 3; --pos) {
      if (!IsTx(p.ts_usage[pos]) || (pass == 0 && p.ts_usage[pos] == L1S_TS_POLL)) continue;
      RemoveTx(pos);
      --count;
    }
  u8 first = 255, last = 255;
  for (u8 pos = 3; pos <= 5; ++pos)
    if (IsTx(p.ts_usage[pos])) {
      if (first == 255) first = pos;
      last = pos;
    }
  // Two transmissions must be neighbours, and with four or more receptions only one fits. A
  // polling answer is kept before a data block; otherwise the earlier slot stays.
  if (count == 2 && first != 255 && last != first && (last - first >= 2 || p.nbr_rx_ts + 2 >= 6)) {
    if (p.ts_usage[last] == L1S_TS_POLL && p.ts_usage[first] != L1S_TS_POLL) {
      RemoveTx(first);
      first = last;
    } else {
      RemoveTx(last);
      last = first;
    }
  }
  // From here on the range covers the slots really used in this block and no longer the
  // allocation.
  p.low_tx = first;
  p.high_tx = last;
  // Must come last, since the answers may only be written once their slots are certain.
  if (p.polling_cntr != 0) l1s15_42SendPollingQueue();
}

void l1s65_6UpdateDspAllocation() {
  t_tran_plan& p = P();
  t_dsp_UpdateAllocation& u = s_l1s_Update;
  for (u8 r = 0; r < 8; ++r) {
    // Only positions 0 to 4 can receive; later ones are given to the DSP as free.
    const u8 c = r <= 4 ? p.ts_usage[r] : L1S_TS_FREE;
    u.BitField_Rx[r] = (c == L1S_TS_PACCH || c == L1S_TS_DL_TBF) ? 1 : (c == L1S_TS_USF ? 2 : 0);
  }
  for (u8 i = 4; i < 8; ++i) u.BitField_Tx[i] = 0;
  if (p.low_tx != 255)
    for (u8 pos = p.low_tx; pos <= p.high_tx && pos < 7; ++pos) {
      const u8 i = static_cast<u8>(pos - 3);
      const u16 w = u.BitField_Tx[i];
      const t_tx_block& b = p.tx_ptr[pos];
      if (w == L1S_TX_NB || w == L1S_TX_NB_DYN || w == L1S_TX_NB_TEST) {
        // The DSP reads the block from the sequence-number field on.
        u.BlkAdr[i] = hw_dsp_bind(&p.tx_ptr[pos], sizeof p.tx_ptr[pos]);
      } else if (w == L1S_TX_AB8) {
        u.BlkAdr[i] = b.data[0];
      } else if (w == L1S_TX_AB11) {
        // The 11 bits are made of the first octet and the top three bits of the second: 0x12 and
        // 0xA0 give 0x512.
        u.BlkAdr[i] = static_cast<u32>(b.data[0] + ((b.data[1] >> 5) << 8));
      }
    }
  const u8 mm = p.tbf_mode.mac_mode;
  if (mm == 2 || mm == 3) {
    for (u8 i = 0; i < 4; ++i) {
      u16& w = u.BitField_Tx[i];
      // In the dynamic modes the transmit word also depends on whether the same index is received,
      // so the words are exchanged only after the receive field has been filled.
      if (u.BitField_Rx[i] == 0) {
        if (w == L1S_TX_NB_DYN) w = 0x0300;
        if (w == L1S_TX_NB_TEST) w = 0x0200;
      } else {
        if (w == L1S_TX_NB) w = 0x0C00;
        if (w == L1S_TX_AB8) w = 0x8C00;
        if (w == L1S_TX_AB11) w = 0xCC00;
      }
    }
    // A USF is also read where nothing can be sent, so the position needs a word of its own
    // instead of 0.
    for (u8 i = 0; i < 4; ++i)
      if (u.BitField_Rx[i] == 2 && u.BitField_Tx[i] == 0) u.BitField_Tx[i] = L1S_TX_USF_ONLY;
  }
  if (p.nbr_tx_ts != 0 && p.nbr_rx_ts == 0) u.BitField_Rx[1] = 3;
}

// ---- Block start ---------------------------------------------------------------------------------------------------
void l1s65_BlockStart() {
  t_tran_plan& p = P();
  // Both counters start at zero here, as the polling and the sequencer add their slots to them.
  p.nbr_tx_ts = p.nbr_rx_ts = 0;
  for (t_tx_pdch_cnf& c : p.tx_pdch_cnf) c.sending = 0;
  // The basis outlives the block, while ts_usage is a working copy in which the steps below may
  // cancel or claim positions.
  for (u8 i = 0; i < 8; ++i) p.ts_usage[i] = p.basis_rx[i];
  for (u8 i = 8; i < 16; ++i) p.ts_usage[i] = L1S_TS_FREE;
  p.low_tx = p.basis_low_tx;
  p.high_tx = p.basis_high_tx;
  // BCCH and PBCCH go in first, because the polling, the receptions and the sequencer all test for
  // their codes.
  l1s15_26SetPbcchBcchAttributes();
  l1s19_9PurgeTBFDataQueue();
  l1s65_9PollingSeq();
  p.low_rx = 255;
  for (u8 r = 0; r <= 3; ++r) {
    if (!IsRx(p.ts_usage[r])) continue;
    // A reception is given up if the next position holds a polling answer or a BCCH or PBCCH, as
    // there would be no time to change over.
    bool cancel = p.ts_usage[r + 1] <= L1S_TS_POLL;
    // Position 0 directly follows position 7 of the preceding line, so a reading there also blocks
    // it.
    if (r == 0) cancel = cancel || p.bcch_low_ts == 7 || p.bcch_high_ts == 7 || p.pbcch_ts == 7;
    if (r > 0) cancel = cancel || p.ts_usage[r - 1] <= L1S_TS_PBCCH;
    if (r == 1) cancel = cancel || p.bcch_high_ts == 0;
    if (cancel) {
      p.ts_usage[r] = L1S_TS_FREE;
      continue;
    }
    ++p.nbr_rx_ts;
    if (p.low_rx == 255) p.low_rx = r;
  }
  // Position 4 is the fifth receive position the DSP knows.
  if (IsRx(p.ts_usage[4])) {
    ++p.nbr_rx_ts;
    if (p.low_rx == 255) p.low_rx = 4;
  }
  // The sequencer runs after the receptions are settled, since CanTransmit looks at the
  // neighbouring codes.
  if (UplinkTbf()) pf_transfer_ul();
  l1s15_16PurgeTxTimeslots();
  // A polling answer may use a slot outside the uplink allocation, so the powers are computed
  // again for the new range.
  if (p.polling_cntr != 0) l1s65_18TxPowerCoefficients();
  l1s65_6UpdateDspAllocation();
  p.dyn_alloc_var.tx_dma_proc_id = 0;
  // Frame and first slot are stored with the descriptor, as the results come later, when the plan
  // may already have changed.
  p.rx_fn[p.widx] = s_l1s_Gl.fn_mod42432;
  p.rx_first_slot[p.widx] = First();
  dsp13_1CtrlUpdateTSAllocation(&s_l1s_Update);
  l1s56_16ExpectOnQueue(p.exp_code_upd_alloc, static_cast<u8>(s_l1s_Update.QueueType & 0x0F), s_l1s_Update.ProcId);
  p.burst_number = 0;
}

// ---- Receive buffers ---------------------------------------------------------------------------------------------
void l1s65_TakeRxBuffers() {
  t_tran_plan& p = P();
  t_rx_ptr& d = s_l1s_Lo.tran.ts_attribute.rx_ptr[p.widx];
  if (p.rx_due[p.widx] != 0) {
    // The results of a block planned before a new order are still due on this descriptor (the
    // other's too): the DSP may still write into its buffers, which stay that block's. This block
    // gets no buffer (the DSP writes nothing) and delivers nothing; its results, which come after
    // the older ones, find the descriptor with no block.
    l1s_Defense(DIN_NON_BLOCKING_ERROR, L1S_ERR_TRAN_RX_BUSY);
    for (u32& a : s_l1s_RxGprs.BLK_adr) a = 0;
    p.rx_length[p.widx] = 0;
    // The index also changes when the block gets no buffer, so blocks and descriptors go on
    // alternating.
    p.widx ^= 1;
    return;
  }
  u8 n = p.nbr_rx_ts;
  if (n > L1S_MAX_RX_SLOTS) {
    // More receptions than a descriptor holds is an inconsistency of the plan.
    l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_TRAN_RX_SLOTS);
    n = L1S_MAX_RX_SLOTS;
  }
  for (u8 k = 0; k < L1S_MAX_RX_SLOTS; ++k) {
    // Blocks left from an earlier use are given back first, or overwriting the pointer would lose
    // them to the pool.
    if (d.pdu_down_array[k].pdu_block != nullptr) l1s_FreeBlock(&d.pdu_down_array[k].pdu_block);
    s_l1s_RxGprs.BLK_adr[k] = 0;
  }
  for (u8 k = 0; k < n; ++k) {
    void* b = RtkGetPoolMemoryNoTrap(L1_PDU_BLOCK_POOL);
    if (b == nullptr) {
      // Pool empty: this slot's block is dropped (no address for the DSP, no
      // entry in the indication), never written to a null address.
      l1s_Defense(DIN_NON_BLOCKING_ERROR, L1S_ERR_TRAN_POOL_EMPTY);
      continue;
    }
    std::memset(b, 0, sizeof(t_pdu_block));
    d.pdu_down_array[k].pdu_block = b;
    s_l1s_RxGprs.BLK_adr[k] = hw_dsp_bind(b, sizeof(t_pdu_block));
  }
  p.rx_length[p.widx] = n;
  // 0 means that nothing is due, so the running number skips it when it wraps.
  if (++p.rx_take == 0) p.rx_take = 1;
  p.rx_due[p.widx] = p.rx_take;
  // The block's allocation answer came during its period, read into this descriptor.
  p.rx_due_skip[p.widx] = p.dyn_alloc_var.dma_to_skip[p.widx];
  p.widx ^= 1;
}

u8 l1s15_OldestDueRx() {
  const t_tran_plan& p = P();
  // The difference is taken modulo 256, so the order survives the wrap: 250 and 3 differ by 9, and
  // descriptor 0 is the older one.
  if (p.rx_due[0] != 0 && p.rx_due[1] != 0) return static_cast<u8>(p.rx_due[1] - p.rx_due[0]) < 128 ? 0 : 1;
  if (p.rx_due[0] != 0) return 0;
  if (p.rx_due[1] != 0) return 1;
  return 255;
}

// A block or summary result ignored (a new transfer order came while it was due): its block is
// the oldest whose results are due, and only that block's descriptor gives its buffers back. A
// block planned after the order keeps its buffers, which the DSP writes into.
void l1s15_IgnoredRxResult(bool vp_Summary) {
  t_tran_plan& p = P();
  const u8 d = l1s15_OldestDueRx();
  if (d > 1) return;  // no block's results are due: nothing to give back
  for (t_pdu_down& s : s_l1s_Lo.tran.ts_attribute.rx_ptr[d].pdu_down_array)
    if (s.pdu_block != nullptr) l1s_FreeBlock(&s.pdu_block);
  if (vp_Summary) p.rx_due[d] = 0;  // the summary is the block's last result
}

void l1s15_FreeRxBuffers() {
  // Gives back the buffers of both descriptors without touching rx_due, so the DSP must no longer
  // be writing into them.
  for (t_rx_ptr& rx : s_l1s_Lo.tran.ts_attribute.rx_ptr)
    for (t_pdu_down& d : rx.pdu_down_array)
      if (d.pdu_block != nullptr) l1s_FreeBlock(&d.pdu_block);
}
