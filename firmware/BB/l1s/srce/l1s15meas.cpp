// Packet transfer mode beside the radio blocks: the serving PBCCH countdown and
// the slots it takes, the PTCCH frame (PTCCH/U access burst in the mobile's
// turn, PTCCH/D timing-advance blocks, GSM 05.02 6.3.3 and 05.10 6.5), the idle
// frame (neighbour FCCH search and SCH, GSM 05.08 7), the measurement chosen per
// frame (interference on the PDCH in pairs over a PTCCH and an idle frame,
// else one BA-list carrier or the serving carrier, GSM 05.08 10.2.3), the
// periodic measurement and NC reports, and the results of those jobs.
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "dsp.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"
#include "l1s_pdch.h"
#include "l1s_priv.h"
#include "l1s_tran.h"
#include "l1t.h"

// Schedules the radio jobs that run beside the packet data blocks and evaluates their results. In
// a PTCCH or idle frame the slot jobs are handed to L1sChrono by position, and a measurement is
// started only when no such job claims the frame. Jobs that deliver a result are entered with an
// expected code, and l1s67_MeasResult later uses that code to choose the reader of the result
// record. The transfer plan, s_l1s_Gl and s_l1s_Gprs carry the state between these steps.
// l1s15_MeasEntry has to run before the first frame, and the pre-idle functions before the idle
// frame, which consumes and clears their flags.
t_dsp_RxParam s_l1s_RxPower;

namespace {

// Causes of MP_error_ind for a neighbour request of queue 1.
constexpr u16 kErrWrongPrimitive = 1, kErrNoFch = 7, kErrNoSch = 8, kErrNotInTime = 10, kErrPbcchConflict = 11;
constexpr s16 kFchStartQb = 3750;      // timeslot 6 of frame 24: the search covers the idle frame
constexpr u16 kIdleSchLimitQb = 3985;  // an SCH starting earlier is read in the idle frame
constexpr u16 kPreIdleSchHigh = 4609;  // pre-idle SCH beside a PBCCH at the frame start: 3985..4609
constexpr s16 kDummyStartQb = 4039;    // dummy pattern of the idle frame (timeslot 6)
constexpr u16 kNoQb = 65535;

t_tran_plan& P() { return s_l1s_Lo.tran.plan; }
t_ncell_queue_var& Ncell() { return s_l1s_Lo.tran.ncell_queue_var; }
t_scell_queue_var& Scell() { return s_l1s_Lo.tran.scell_queue_var; }
// QueueType selects the record, so the reference fits only the result being handled at that
// moment; the modulo keeps the index within 0 to 9.
t_DspResult& Result() { return a_Dsp_JobResult[s_l1s_Gl.QueueType % 10]; }

// Counter values 3 down to 0 stand for the four bursts of a block. The entry to transfer mode sets
// 255, so no burst is due until a BCCH read is planned.
bool BcchBurstDue() { return Ncell().bcch_frame_cntr < 4; }
bool PbcchReading() { return Scell().pbcch_action == L1S_PBCCH_READING; }
bool BcchOnSlot7() { return P().bcch_low_ts == 7 || P().bcch_high_ts == 7; }

// The neighbour order waiting at the head of request queue 1, or null.
t_l1s_NcellOrder* PendingNcell() {
  // The order is only looked at, not removed. One that belongs to a later frame stays in the queue
  // and is found again at the next call.
  if (s_l1s_Gl.queue_idx[1] == 0) return nullptr;
  s_l1s_Gl.ncell_msg = reinterpret_cast<t_l1s_NcellOrder*>(s_l1s_Fifo[1].buf);
  return s_l1s_Gl.ncell_msg;
}
void DropNcell(u16 vp_Cause) {
  // The queue is emptied before the error goes out, so a refused order is not read again in the
  // next frame.
  s_l1s_Gl.queue_idx[1] = 0;
  l1s9_15SendErrorInd(vp_Cause);
}

// The neighbour job record from the request's carrier and gain.
void NeighTarget(const t_agc_arfcn& a) {
  s_l1s_Neigh.Freq = a.arfcn;
  // A gain given in the request wins; L1_AGC_NONE asks l1s6_11GetAgc for the carrier's gain
  // instead.
  s_l1s_Neigh.Agc = a.agc == L1_AGC_NONE ? l1s6_11GetAgc(a.arfcn) : a.agc;
  s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(a.arfcn);
  s_l1s_Neigh.SchImmediate = false;
}

// Moves a read request from the queue into the running state. ncell_SCH_active stays 1 until
// NcellSch handles the result, and meanwhile it keeps the idle frame free of measurements.
void AcceptSch(const t_rx_SCH_req& r) {
  t_seq_global& g = s_l1s_Gl;
  NeighTarget(r.agc_arfcn);
  s_l1s_Neigh.Start = static_cast<s16>(r.exec_time.qb);
  g.neigh_qb = r.exec_time.qb;
  g.neigh_fn = g.fn_mod42432;
  g.ncell_SCH_active = 1;
  g.queue_idx[1] = 0;
}

// Quarter-bit start of the PBCCH slot of this frame's plan (none: 65535).
u16 PbcchQb(u8 vp_Pos) { return vp_Pos < 8 ? a_l1s_TStoQB[vp_Pos] : kNoQb; }

// The interference record of the PDCH carrier.
t_interf_info& TransferIntf() {
  // An index outside the table falls back to record 0, so the reference stays inside the array.
  t_interf_meas& im = s_l1s_Gprs.int_meas;
  return im.intf[im.transfer_index < L1S_INTF_RECORDS ? im.transfer_index : 0];
}

// The power results' shared part: the neighbour averaging of BA carrier i.
void BaSample(u8 i, s16 p) {
  t_l1s_Gprs& g = s_l1s_Gprs;
  // Five sample fields per carrier lie one after the other in a flat array: carrier 3 with field
  // index 2 uses element 17.
  s32& field = g.GprsNeighPower[5 * i + g.GprsNeighPowerFieldIndex % 5];
  if (g.GprsNbNeighPower[i] < 255) ++g.GprsNbNeighPower[i];
  // Samples 1 to 5 of a carrier overwrite their field and so discard older contents; from the
  // sixth on they are added. The counter stops at 255 and therefore cannot wrap back into the
  // overwriting range.
  field = g.GprsNbNeighPower[i] <= 5 ? p : field + p;
  if (g.nc_mode == 1) {
    if (g.NbNcPower[i] < 0xFFFF) ++g.NbNcPower[i];
    g.NcPower[i] = static_cast<u32>(static_cast<s32>(g.NcPower[i]) + p);
  }
  // The carrier's next measurement starts from the gain adapted to this level.
  s_l1s_Gl.BaAgc[i] = l1s55_0AdjustAgc(p, s_l1s_Gl.BaAgc[i], 8);
}

// The first BA carrier from `from` on whose frequency is set, within the list the
// measurements walk (33: none).
u8 NextCarrier(u32 vp_From) {
  // Both limits are needed: the list may be shorter than 33, and slots holding 0xFFFF are empty
  // and skipped. Callers must treat 33 as "no carrier", not as an index.
  const u32 end = s_l1s_Gl.ba_indexMax < 33 ? s_l1s_Gl.ba_indexMax : 33;
  for (u32 i = vp_From; i < end && i < L1_BA_MAX; ++i)
    if (s_l1s_Gl.BaFreq[i] != 0xFFFF) return static_cast<u8>(i);
  return 33;
}

// With no carrier left (33) the pointer goes to carrier 0's field, so it never points past the
// array.
void PointAt(u8 n) {
  t_l1s_Gprs& g = s_l1s_Gprs;
  g.PtrGprsNeighPower = &g.GprsNeighPower[5 * (n < 33 ? n : 0) + g.GprsNeighPowerFieldIndex % 5];
}

// The read index moves past carrier i; at the end of the list the next sample field starts.
void BaAdvance(bool vp_EndOfList) {
  // A result does not name its carrier. The read index must therefore take the same steps as the
  // start index in l1s65_15PowerMeasOnBaList, one per result, with the "last" code marking the end
  // of the list.
  t_l1s_Gprs& g = s_l1s_Gprs;
  u8& i = s_l1s_Lo.idle.dsp_read_ba_index;
  if (vp_EndOfList) {
    g.GprsNeighPowerFieldIndex = static_cast<u8>((g.GprsNeighPowerFieldIndex + 1) % 5);
    i = NextCarrier(0);
  } else {
    i = NextCarrier(static_cast<u32>(i) + 1);
  }
  PointAt(i);
}

// The power result through the driver (its level-range correction).
s16 ReadPower() {
  // The driver corrects a copy, so the DSP's record keeps its raw value.
  t_dsp_PwResult r = Result().power;
  dsp1_1ReadPowerMeasure(&r);
  return r.PowerValue;
}

// The sample is booked on the current read index before that index moves. With the index at 33 the
// sample is dropped, but the advance still takes place, so an end of list finds the first carrier
// again.
void BaPower(bool vp_EndOfList) {
  const s16 p = l1s56_21RestrictHalfDbPower(ReadPower() / 4);
  const u8 i = s_l1s_Lo.idle.dsp_read_ba_index;
  if (i < 33 && i < L1_BA_MAX) BaSample(i, p);
  s_l1s_Dbg.MeasuredPower = p;
  BaAdvance(vp_EndOfList);
}

// The serving carrier has its own ring of five fields. The first five samples overwrite and later
// ones add up: sample 5 is stored in field 4, sample 6 is added to field 0.
void ServingPower() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const s16 raw = static_cast<s16>(ReadPower() / 4);
  const s16 p = l1s56_21RestrictHalfDbPower(raw);
  if (idle.NbBcchPower < 255) ++idle.NbBcchPower;
  const u8 k = idle.IndexBcchPower % 5;
  idle.BcchPower[k] = static_cast<s16>(idle.NbBcchPower <= 5 ? p : idle.BcchPower[k] + p);
  idle.IndexBcchPower = static_cast<u8>((k + 1) % 5);
  // With pc_meas_chan 0 the C value is taken from this carrier. The filter gets the level before
  // the half-dB restriction, while the ring and the gain use the restricted one.
  if (s_l1s_Gprs.global_power_control_param.pc_meas_chan == 0) {
    l1s16_1AddPowerLevelForCFilter(raw, s_l1s_Gl.c0_arfcn);
    l1s16_38ComputeCFilterTrans();
  }
  s_l1s_Gl.c0_agc = l1s55_0AdjustAgc(p, s_l1s_Gl.c0_agc, 8);
  s_l1s_Dbg.MeasuredPower = p;
}

// A neighbour's synchronisation burst, read in place: the confirmation takes the burst's time
// offset and BSIC from the result record.
void NcellSch() {
  t_dsp_RxSch& r = Result().sch;
  dsp2_7ReadRxSch(&r);
  // Cleared before the quality check, so a burst that failed also ends the job and later idle
  // frames can measure again.
  s_l1s_Gl.ncell_SCH_active = 0;
  // A burst counts only with a good checksum and an Snr of at least 3; otherwise the requester
  // gets the error instead of a confirmation.
  if (r.Bfi != 0 || r.Snr <= 2) {
    ++s_l1s_Dbg.Sch_KO;
    l1s9_15SendErrorInd(kErrNoSch);
    return;
  }
  ++s_l1s_Dbg.Sch_OK;
  s_l1s_Dbg.Toi = r.Toi;
  s_l1s_Dbg.Foi = r.Foi;
  s_l1s_Dbg.Snr = r.Snr;
  l1s9_3SendMpRxSchCnf();
}

// Turns the found offset, which counts from the start of the search, into a frame number and a
// quarter-bit position within that frame.
void NcellFch() {
  t_seq_global& g = s_l1s_Gl;
  t_dsp_SearchFch r = Result().fch;
  dsp2_3ReadSearchFch(&r);
  if (!r.fb_found) {
    ++s_l1s_Dbg.Fch_KO;
    l1s9_15SendErrorInd(kErrNoFch);
    return;
  }
  const u32 x = static_cast<u32>(r.fb_TDMA_toi) + static_cast<u32>(kFchStartQb);
  // A frame has 5000 quarter bits. Offset 1000 gives 4750 in the same frame; offset 2000 gives
  // 5750, which is position 750 of the next frame, so the frame number goes up by one, modulo
  // L1_FN_MOD.
  if (x < 5000) {
    g.neigh_qb = static_cast<u16>(x);
  } else {
    g.neigh_qb = static_cast<u16>(r.fb_TDMA_toi - 1250);
    g.neigh_fn = static_cast<u16>((g.neigh_fn + 1) % L1_FN_MOD);
  }
  ++s_l1s_Dbg.Fch_OK;
  l1s9_4SendMpRxFchCnf();
}

// Window k belongs to timeslot first_slot + k. With first slot 6, StartRecords sets two windows,
// so the results go to timeslots 6 and 7.
void Interference() {
  t_dsp_InterfResult r{};
  dsp1_5ReadInterferenceMeasure(&r);
  const u8 rec = s_l1s_Gprs.int_meas.transfer_index < L1S_INTF_RECORDS ? s_l1s_Gprs.int_meas.transfer_index : 0;
  for (u8 k = 0; k < s_l1s_Int.TS_Inter && k < 8; ++k)
    l1s16_5AddPowerLevelForGammaFilter(static_cast<s16>(r.Interference_meas[k] / 4),
                                       static_cast<u8>((s_l1s_Gl.first_slot + k) & 7), rec);
}

// The first three bursts of a block serve only frequency, timing and gain; the decoded data come
// with the last burst in PbcchBlock.
void PbcchBurst(bool vp_C0) {
  t_dsp_Rx_NB_Info r = Result().rxnbinfo;
  dsp5_4ReadRx_NB_Info(&r);
  l1s17_13FoiToiHandling(r);
  l1s15_AdjustPdchAgc(vp_C0, r.PowerMeasure);
}

void PbcchBlock(bool vp_C0) {
  const t_dsp_Rx_NB_Decode r = l1s15_ReadPdchBlock(vp_C0);
  l1s17_PbcchBlockDone(r.Bfi);
  t_scell_queue_var& s = Scell();
  const s16 d = l1s16_22IdlePbcchDist();
  // Without a further block no new countdown starts, and the slots stay free for other jobs.
  if (d == L1S_NEVER) {
    s.pbcch_act_fn = L1S_NEVER;
    return;
  }
  s.pbcch_act_fn = static_cast<u16>(d);
  s.pbcch_action = L1S_PBCCH_COUNTING;
  P().pbcch_ts = 255;
  // A PBCCH timeslot before first_slot lies at the end of the preceding slot line, so the
  // countdown has to end one count earlier.
  if (s_l1s_Gl.pbcch_ts < s_l1s_Gl.first_slot && s.pbcch_act_fn > 0) --s.pbcch_act_fn;
}

}  // namespace

// Two gains are kept, one for the C0 carrier and one for the carriers sent with reduced power.
// vp_C0 must match the carrier the burst was received on, or the wrong gain is adapted.
void l1s15_AdjustPdchAgc(bool vp_C0, s16 vp_Power) {
  s16& agc = vp_C0 ? s_l1s_Gl.c0_agc : P().cr_agc;
  agc = l1s55_0AdjustAgc(vp_Power, agc, 8);
}

// Offsets and gain are handled here, so callers only evaluate the returned block and must not
// adjust the gain a second time.
t_dsp_Rx_NB_Decode l1s15_ReadPdchBlock(bool vp_C0) {
  t_dsp_Rx_NB_Decode r = Result().rxnbdecode;
  dsp5_5ReadRx_NB_Decode(&r);
  l1s17_14DecodeFoiToiHandling(r);
  l1s15_AdjustPdchAgc(vp_C0, r.PowerMeasure);
  return r;
}

// ---- Countdowns and slot attributes ------------------------------------------------------------------
void l1s65_PbcchCountdown() {
  t_scell_queue_var& s = Scell();
  const u8 first = s_l1s_Gl.first_slot;
  const u8 ts = s_l1s_Gl.pbcch_ts;
  switch (s.pbcch_action) {
    case L1S_PBCCH_COUNTING:
      // The position is published from count 3 on and is 255 before that, so the planning sees the
      // coming read early. With first slot 5 and PBCCH timeslot 2 it is 8 - 5 + 2 = 5.
      if (s.pbcch_act_fn > 3 || ts > 7 || first > 7)
        s.pbcch_act_ts = 255;
      else
        s.pbcch_act_ts = ts >= first ? static_cast<u8>(ts - first) : static_cast<u8>(8 - first + ts);
      if (s.pbcch_act_fn > 0) --s.pbcch_act_fn;
      // Count 1 gives the position and switches to reading within the same call, so the burst can
      // be started in this frame.
      if (s.pbcch_act_fn == 0) s.pbcch_action = L1S_PBCCH_READING;
      break;
    case L1S_PBCCH_READING:
      break;
    case L1S_PBCCH_READ:
      s.pbcch_action = L1S_PBCCH_IDLE;
      s.pbcch_act_fn = L1S_NEVER;
      break;
    case L1S_PBCCH_IDLE:
      P().pbcch_ts = 255;
      s.pbcch_act_ts = 255;
      // The flag allows one new search for the next block and is cleared first, so a search
      // without result is not repeated at each call.
      if (s.pbcch_supressed != 0) {
        s.pbcch_supressed = 0;
        const s16 d = l1s16_22IdlePbcchDist();
        if (d == L1S_NEVER) break;  // no further PBCCH block
        s.pbcch_action = L1S_PBCCH_COUNTING;
        s.pbcch_act_fn = static_cast<u16>(d);
        if (ts < first && s.pbcch_act_fn > 0) --s.pbcch_act_fn;
      }
      break;
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_TRAN_PBCCH_ACTION);
      break;
  }
}

// Tells whether a PTCCH burst fits at slot-line position s. The position and both its neighbours
// must be free of BCCH and PBCCH reception; 255 and positions from 6 on are refused.
bool l1s15_37ActionOn(u8 s) {
  const t_tran_plan& p = P();
  if (s == 255 || s >= 6) return false;
  const s32 lo = p.bcch_low_ts, hi = p.bcch_high_ts, v = s;
  if (lo != 255) {
    // A BCCH ending at position 0 has crossed the frame boundary, so positions 0 and 1 are
    // blocked.
    if (hi == 0) {
      if (v <= 1) return false;
    } else if (hi == 7) {
      // A BCCH at position 7 also touches position 0. With low 6 and high 7, positions 0 and 5 are
      // refused.
      if (v == 0 || lo <= v + 1) return false;
    } else if (hi + 1 >= v && lo <= v + 1) {
      return false;
    }
  }
  if (PbcchReading()) {
    const s32 q = Scell().pbcch_act_ts;
    if (q >= v - 1 && q <= v + 1) return false;
  }
  return true;
}

// ---- Slot actions ----------------------------------------------------------------------------------
void l1s15_20RxBcch() {
  t_ncell_queue_var& q = Ncell();
  t_dsp_RxParam& r = s_l1s_RxSignal;
  r.Start = static_cast<s16>(q.bcch_act_qb);
  r.Freq = q.arfcn;
  r.Agc = q.agc == 4095 ? l1s6_11GetAgc(q.arfcn) : q.agc;
  // The counter runs down while burst numbers run up: 3 gives burst 0, 0 gives burst 3, with which
  // the decoder is started. The subtraction relies on BcchBurstDue having limited the counter to
  // 3.
  const u8 b = static_cast<u8>(3 - q.bcch_frame_cntr);
  r.BurstNumber = b;
  r.CmiBuffId = 4;
  r.Tsc = q.tsc;
  r.FreqBand = q.freqband;
  r.CCH_decoder = b == 3;
  dsp13_6CtrlRxSignaling(&r);
  const bool serving = q.arfcn == s_l1s_Gl.c0_arfcn;
  const u16 code = b == 3 ? (serving ? 164 : 166) : (serving ? 165 : 167);
  // The expectation is entered after the driver call, since it takes the queue and process number
  // from the job record.
  l1s56_16ExpectOnQueue(code, static_cast<u8>(r.QueueType & 0x0F), r.ProcId);
  if (b == 3) q.bcch_state = L1S_BCCH_DELAY;
}

// When the PBCCH timeslot lies before first_slot, its burst already falls in the next TDMA frame.
// Burst number and hopping frequency must then both be those of that frame.
void l1s15_27RxPbcch() {
  t_tran_plan& p = P();
  t_scell_queue_var& s = Scell();
  const t_l1s_Gprs& g = s_l1s_Gprs;
  t_dsp_RxParam& r = s_l1s_Out_Pbcch;
  const bool next_frame = s_l1s_Gl.pbcch_ts < s_l1s_Gl.first_slot;
  r.Start = static_cast<s16>(PbcchQb(s.pbcch_act_ts) == kNoQb ? 0 : PbcchQb(s.pbcch_act_ts));
  u8 b = p.burst_number & 3;
  if (next_frame) b = static_cast<u8>((b + 1) & 3);
  r.BurstNumber = b;
  r.CmiBuffId = 3;
  r.Tsc = g.pbcch_tsc;
  r.FreqBand = g.pbcch_freq_band;
  const t_ma_list* ma = g.ma_list[32];
  // Without a hopping list in entry 32 the PBCCH is read on the C0 carrier.
  if (ma == nullptr)
    r.Freq = s_l1s_Gl.c0_arfcn;
  else
    r.Freq = next_frame ? l1s16_29CalcArfcnNextFrame(ma, g.pbcch_maio, g.pbcch_hsn)
                        : l1s66_19CalcArfcn(ma, g.pbcch_maio, g.pbcch_hsn);
  const bool c0 = r.Freq == s_l1s_Gl.c0_arfcn;
  r.Agc = c0 ? s_l1s_Gl.c0_agc : p.cr_agc;
  r.CCH_decoder = b == 3;
  dsp13_6CtrlRxSignaling(&r);
  const u16 code =
      b == 3 ? (c0 ? L1S_RES_PBCCH_C0_LAST : L1S_RES_PBCCH_CN_LAST) : (c0 ? L1S_RES_PBCCH_C0 : L1S_RES_PBCCH_CN);
  l1s56_16ExpectOnQueue(code, static_cast<u8>(r.QueueType & 0x0F), r.ProcId);
  // With the last burst started the reading state ends, so no fifth burst is scheduled while the
  // result is still due.
  if (b == 3) s.pbcch_action = L1S_PBCCH_READ;
}

void l1s15_34RxSch() {
  dsp2_6CtrlRxSch(&s_l1s_Neigh);
  l1s56_17L1sExpect(L1S_RES_NCELL_SCH, &s_l1s_Neigh);
}

// Relies on l1s65_PtcchFrame having filled frequency, burst number and start; only the gain is
// chosen here, by the carrier.
void l1s15_35RxPtcch() {
  t_dsp_RxParam& r = s_l1s_RxPtcch;
  const bool c0 = r.Freq == s_l1s_Gl.c0_arfcn;
  r.Agc = c0 ? s_l1s_Gl.c0_agc : P().cr_agc;
  dsp13_6CtrlRxSignaling(&r);
  const bool last = r.BurstNumber == 3;
  const u16 code = last ? (c0 ? 177 : 156) : (c0 ? 176 : 155);
  l1s56_16ExpectOnQueue(code, static_cast<u8>(r.QueueType & 0x0F), r.ProcId);
}

void l1s15_36TxPtcch() { dsp3_0CtrlTxRach(&s_l1s_Ra); }

void l1s15_46DummyPattern() { dsp1_6CtrlInsertDummyPattern(&s_l1s_Dummy); }

void l1s15_33ChronologicalHWLCallsPtcch() {
  const t_tran_plan& p = P();
  const t_l1s_Gprs& g = s_l1s_Gprs;
  L1sChrono c;
  if (BcchBurstDue()) c.Add(p.bcch_low_ts, l1s15_20RxBcch);
  if (PbcchReading()) c.Add(Scell().pbcch_act_ts, l1s15_27RxPbcch);
  // The uplink runs three timeslots behind the downlink, hence the same offset of 3 that transmit
  // positions have on the slot line.
  if (p.PTCCHU_active) c.Add(static_cast<u8>(g.ta_ts + 3), l1s15_36TxPtcch);
  if (p.PTCCHD_active) c.Add(g.ta_ts, l1s15_35RxPtcch);
  c.Run();
}

void l1s15_32ChronologicalHWLCallsIdle() {
  const t_tran_plan& p = P();
  L1sChrono c;
  if (BcchBurstDue()) c.Add(p.bcch_low_ts, l1s15_20RxBcch);
  if (PbcchReading()) c.Add(Scell().pbcch_act_ts, l1s15_27RxPbcch);
  if (s_l1s_Gl.ncell_SCH_active == 1 && p.sch_ts != 255) c.Add(p.sch_ts, l1s15_34RxSch);
  if (p.insert_dummy_flag) c.Add(p.dummy_ts, l1s15_46DummyPattern);
  c.Run();
}

// ---- Neighbour requests around the idle frame ----------------------------------------------------------
void l1s15_22NcellQueuePreIdleFrame() {
  // Looks one step ahead of the idle frame. It accepts a frequency burst search, or a
  // synchronisation burst starting at quarter bit 3750 or later, and
  // l1s15_31NcellQueuePreIdleHWLCalls then starts it.
  t_seq_global& g = s_l1s_Gl;
  t_tran_plan& p = P();
  const t_scell_queue_var& s = Scell();
  p.ncell_SCH_pre_idle = 0;
  t_l1s_NcellOrder* m = PendingNcell();
  if (m == nullptr) return;
  switch (m->s_MsgHeader.s_FsmHeader.v_OperationType) {
    case MP_rx_FCH_req: {
      const t_rx_FCH_req& r = m->fchreq;
      if (!l1s4_12ExecTimeValid(r.exec_time.tdma_frame)) {
        DropNcell(kErrNotInTime);
        return;
      }
      // An order for a later frame stays queued; an expired one has been refused just before.
      if (r.exec_time.tdma_frame != g.fn_mod42432) return;
      if (s.pbcch_act_fn <= 1) {
        DropNcell(kErrPbcchConflict);
        return;
      }
      NeighTarget(r.agc_arfcn);
      s_l1s_Neigh.Start = kFchStartQb;
      // The order is left in the queue on purpose of the later step: in the idle frame
      // l1s15_23NcellQueueIdleFrame finds it there and stops the search.
      g.FCH_search_active = 1;
      g.neigh_qb = static_cast<u16>(kFchStartQb);
      g.neigh_fn = g.fn_mod42432;
      return;
    }
    case MP_rx_SCH_req: {
      const t_rx_SCH_req& r = m->schreq;
      if (r.exec_time.tdma_frame != g.fn_mod42432 || r.exec_time.qb < static_cast<u16>(kFchStartQb)) return;
      if (s.pbcch_act_fn <= 1 && PbcchQb(s.pbcch_act_ts) <= 625) {
        // With a PBCCH at the start of the coming frame, only a burst between 3985 and 4609 still
        // fits, and only if the countdown stands at exactly 1.
        const bool fits = s.pbcch_act_fn == 1 && r.exec_time.qb >= kIdleSchLimitQb && r.exec_time.qb <= kPreIdleSchHigh;
        if (!fits) {
          DropNcell(kErrPbcchConflict);
          return;
        }
      }
      AcceptSch(r);
      p.ncell_SCH_pre_idle = 1;
      return;
    }
    default:
      DropNcell(kErrWrongPrimitive);
      return;
  }
}

void l1s15_31NcellQueuePreIdleHWLCalls() {
  const t_seq_global& g = s_l1s_Gl;
  // A running search goes first; a synchronisation burst is started here only if it was accepted
  // for the pre-idle frame, not one planned inside the idle frame.
  if (g.FCH_search_active == 1) {
    dsp2_1CtrlStartSearchFch(&s_l1s_Neigh);
    l1s56_17L1sExpect(L1S_RES_NCELL_FCH, &s_l1s_Neigh);
  } else if (g.ncell_SCH_active == 1 && P().ncell_SCH_pre_idle == 1) {
    dsp2_6CtrlRxSch(&s_l1s_Neigh);
    l1s56_17L1sExpect(L1S_RES_NCELL_SCH, &s_l1s_Neigh);
  }
}

bool l1s65_NcellPreparedForIdle() { return s_l1s_Gl.FCH_search_active == 1 || P().ncell_SCH_pre_idle == 1; }

void l1s15_23NcellQueueIdleFrame() {
  t_seq_global& g = s_l1s_Gl;
  t_tran_plan& p = P();
  // The plan still holds the last idle frame's values, and every early return below must leave no
  // dummy pattern and no slot behind.
  p.insert_dummy_flag = 0;
  p.sch_ts = 255;
  t_l1s_NcellOrder* m = PendingNcell();
  if (m == nullptr) return;
  switch (m->s_MsgHeader.s_FsmHeader.v_OperationType) {
    case MP_rx_FCH_req:
      if (g.FCH_search_active) l1s4_StopNeighbourFch();
      return;
    case MP_rx_SCH_req: {
      const t_rx_SCH_req& r = m->schreq;
      if (!l1s4_12ExecTimeValid(r.exec_time.tdma_frame)) {
        DropNcell(kErrNotInTime);
        return;
      }
      if (r.exec_time.tdma_frame != g.fn_mod42432 || r.exec_time.qb >= kIdleSchLimitQb) return;
      const s32 start = r.exec_time.qb;
      const u16 q = PbcchQb(p.pbcch_ts);
      // The PBCCH must keep clear of the burst on both sides. For a burst at 2500 a PBCCH starting
      // between 1523 and 3515 makes the request fail.
      if (q != kNoQb && static_cast<s32>(q) >= start - 977 && static_cast<s32>(q) <= start + 1015) {
        DropNcell(kErrPbcchConflict);
        return;
      }
      AcceptSch(r);
      p.sch_ts = l1s15_11CalcTs(r.exec_time.qb);
      // The dummy pattern is added only for a burst starting between 2412 and 3363 with no PBCCH
      // at or after it. A start of 2500 gives position 4 for the burst and 6 for the pattern.
      if ((q == kNoQb || static_cast<s32>(q) < start) && start >= 2412 && start <= 3363) {
        s_l1s_Dummy.Start = kDummyStartQb;
        p.dummy_ts = l1s15_11CalcTs(static_cast<u16>(kDummyStartQb));
        p.insert_dummy_flag = 1;
      }
      return;
    }
    default:
      DropNcell(kErrWrongPrimitive);
      return;
  }
}

// ---- Measurements --------------------------------------------------------------------------------------
void l1s15_24IntMeas() {
  t_interf_info& r = TransferIntf();
  s_l1s_Int.Freq = l1s8_20GprsTxFreq();
  if (s_l1s_Int.Freq == s_l1s_Gl.c0_arfcn) {
    if (r.nr_c0_measurement < 255) ++r.nr_c0_measurement;
    s_l1s_Int.Agc = s_l1s_Gl.c0_agc;
  } else {
    s_l1s_Int.Agc = s_l1s_Gl.cn_agc;
  }
  s_l1s_Gprs.int_meas.TS_Inter = s_l1s_Int.TS_Inter;
  dsp1_4CtrlInterferenceMeasure(&s_l1s_Int);
  l1s56_16ExpectOnQueue(L1S_RES_INTERF, static_cast<u8>(s_l1s_Int.QueueType & 0x0F), s_l1s_Int.ProcId);
}

void l1s65_15PowerMeasOnBaList() {
  t_tran_plan& p = P();
  t_seq_global& g = s_l1s_Gl;
  if (p.meas_possible_in_frame != 1) return;
  t_dsp_RxParam& r = s_l1s_RxPower;
  r.EndReportingPeriod = 0;
  r.Start = static_cast<s16>(p.meas_start);
  const bool ba = g.ba_indexMax != 0 && l1s8_NextBaSlot(g.ba_index, nullptr) != 0xFF;
  u16 code;
  // Serving carrier measurements still owed go first if C is measured on this carrier, or if the
  // BA list is empty and nothing else could be measured.
  if (p.nbr_scell_meas != 0 && (s_l1s_Gprs.global_power_control_param.pc_meas_chan == 0 || !ba)) {
    r.Freq = g.c0_arfcn;
    r.Agc = g.c0_agc;
    code = L1S_RES_SERV_MEAS;
    --p.nbr_scell_meas;
  } else if (ba) {
    const u8 i = l1s8_NextBaSlot(g.ba_index, nullptr);
    r.Freq = g.BaFreq[i];
    r.Agc = g.BaAgc[i];
    u8 wraps = 0;
    // Looking ahead tells whether this is the list's last carrier. With carriers in slots 0, 1 and
    // 4, the step after 4 wraps, so its result gets the "last" code and the reader changes to the
    // next sample field.
    const u8 next = l1s8_NextBaSlot(static_cast<u8>(i + 1), &wraps);
    g.ba_index = next == 0xFF ? 0 : next;
    code = wraps != 0 ? L1S_RES_BA_MEAS_LAST : L1S_RES_BA_MEAS;
  } else {
    return;
  }
  r.FreqBand = l1s8_BandOfArfcn(r.Freq);
  dsp1_0CtrlPowerMeasure(&r);
  l1s56_17L1sExpect(code, &r);
}

// The measurement of a PTCCH or an idle frame: interference measurements in
// pairs (the pair's two halves in a PTCCH and an idle frame), the BA list between.
namespace {
// A pair is closed only by a frame of the other kind. If a PTCCH frame opened it and the idle
// frame is taken by another job, the next PTCCH frame measures a BA carrier and the next free idle
// frame closes the pair.
void FrameMeasurement(bool vp_Idle) {
  t_interf_info& r = TransferIntf();
  if (r.first_meas_done == 0) {
    r.first_meas_done = 1;
    r.first_meas_idle = vp_Idle ? 1 : 0;
    l1s15_24IntMeas();
  } else if ((r.first_meas_idle != 0) != vp_Idle) {
    l1s15_24IntMeas();
    r.first_meas_done = 0;
  } else {
    l1s65_15PowerMeasOnBaList();
  }
}
}  // namespace

void l1s65_ConfirmTransmitted() {
  // The length doubles as the pending mark; clearing it after the confirmation keeps a block from
  // being confirmed twice.
  if (s_l1s_PduTransmitted.length == 0) return;
  l1s19_5SendMpPackTxPDCHCnf(L1_PQ_TBF_DATA, L1_PROC_RLU, 0);
  s_l1s_PduTransmitted.length = 0;
}

// ---- The PTCCH and idle frames ---------------------------------------------------------------------------
void l1s65_PtcchFrame() {
  t_tran_plan& p = P();
  t_l1s_Gprs& g = s_l1s_Gprs;
  p.PTCCHD_active = p.PTCCHU_active = 0;
  // 255 has to be kept apart: adding 3 would wrap to 2, which looks like a usable position.
  const u8 ul = g.ta_ts == 255 ? 255 : static_cast<u8>(g.ta_ts + 3);
  if (p.fn_mod416_div26 == g.tai && l1s15_37ActionOn(ul)) {
    s_l1s_Ra.Freq = l1s8_20GprsTxFreq();
    p.PTCCHU_active = 1;
    // The own access burst arms the reading of the downlink block that answers it.
    g.ptcch_burst_number = 0;
  }
  if (g.ptcch_burst_number != 255 && p.fn_mod416_div26 == g.dl_ptcch_blk) {
    const u8 b = g.ptcch_burst_number;
    g.dl_ptcch_blk = static_cast<u8>((g.dl_ptcch_blk + 1) % 16);
    t_dsp_RxParam& r = s_l1s_RxPtcch;
    r.BurstNumber = b;
    ++g.ptcch_burst_number;
    r.CCH_decoder = b == 3;
    if (b >= 3) {
      // Four bursts moved the index on by four; adding 12 modulo 16 takes it back to the block's
      // start. From start 4 it goes to 8 and then back to 4.
      g.dl_ptcch_blk = static_cast<u8>((g.dl_ptcch_blk + 12) % 16);
      g.ptcch_burst_number = 255;
    }
    // The burst count goes on even if a burst cannot be received, so the following ones keep their
    // right number.
    if (l1s15_37ActionOn(g.ta_ts)) {
      r.Start = static_cast<s16>(a_l1s_TStoQB[g.ta_ts & 7]);
      r.Freq = l1s8_20GprsTxFreq();
      r.CmiBuffId = 2;
      r.Tsc = p.tsc;
      r.FreqBand = p.pdtch_freq_band;
      p.PTCCHD_active = 1;
    }
  }
  l1s15_33ChronologicalHWLCallsPtcch();
  l1s65_ConfirmTransmitted();
  if (!p.PTCCHU_active && !p.PTCCHD_active && !BcchBurstDue() && !BcchOnSlot7() && !PbcchReading())
    FrameMeasurement(false);
  if (p.fn_mod416_div26 % 2 == 0) l1s6_4FoiHandling();
  s8& sleep = s_l1s_Lo.tran.SleepMeas;
  --sleep;
  const u8 h = p.fn_mod416_div26;
  if (h == 0 || h == 8) l1s16_16ToiHandling();
  if (h % 4 == 0 && g.nc_mode == 1) {
    if (g.nc_rep_cnt > 0 && g.nc_rep_cnt != 0xFFFF) --g.nc_rep_cnt;
    if (g.nc_rep_cnt == 0) {
      // The count falls every fourth PTCCH frame, that is every 104 frames or 0.48 s. A period
      // value of 3 gives 8 counts, about 3.84 s.
      g.nc_rep_cnt = static_cast<u16>(1u << (g.nc_reporting_period_t & 7));
      l1s9_23SendMpPackNC12MeasInd();
      if (sleep <= 0) ++sleep;  // the measurement indication waits one PTCCH frame
    }
  }
  if (sleep <= 0) {
    l1s9_25SendMpPackMeasInd();
    sleep = 8;
  }
}

void l1s65_IdleFrame() {
  t_tran_plan& p = P();
  t_seq_global& g = s_l1s_Gl;
  l1s65_ConfirmTransmitted();
  l1s15_23NcellQueueIdleFrame();
  l1s15_32ChronologicalHWLCallsIdle();
  if (!BcchBurstDue() && !BcchOnSlot7() && !PbcchReading() && !p.ncell_SCH_pre_idle && !g.ncell_SCH_active &&
      !g.FCH_search_active)
    FrameMeasurement(true);
  // These flags are cleared only after the measurement decision above has tested them.
  // ncell_SCH_active is not cleared, as its result is still due.
  p.ncell_SCH_pre_idle = 0;
  p.sch_ts = 255;
  g.FCH_search_active = 0;
  // The 26-frame period ends with the idle frame, so the next PTCCH frame already sees the new
  // index.
  p.fn_mod416_div26 = static_cast<u8>((p.fn_mod416_div26 + 1) % 16);
}

// ---- Entry -----------------------------------------------------------------------------------------------
void l1s15_MeasEntry(bool vp_FromTransfer) {
  t_l1s_Gprs& g = s_l1s_Gprs;
  t_tran_local& t = s_l1s_Lo.tran;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  g.nc_rep_cnt = static_cast<u16>(1u << (g.nc_reporting_period_t & 7));
  if (t.last_mode < L1S_MODE_PACK_IDLE_51) {
    // From a GSM mode: the GPRS neighbour averaging restarts.
    l1s16_31ResetNcellPower51();
    // A filler value; the first five serving samples overwrite it because the sample count is set
    // to 0.
    for (s16& b : idle.BcchPower) b = 2048;
    idle.NbBcchPower = idle.IndexBcchPower = 0;
    idle.dsp_read_ba_index = NextCarrier(0);
    PointAt(idle.dsp_read_ba_index);
  }
  if (g.nc_mode != 0)
    for (u32 k = 0; k < 33; ++k) g.NcPower[k] = g.NbNcPower[k] = 0;
  t_scell_queue_var& s = t.scell_queue_var;
  s.pbcch_act_ts = 255;
  s.pbcch_supressed = 0;
  s.pbcch_act_fn = L1S_NEVER;
  s.pbcch_action = L1S_PBCCH_IDLE;
  t.plan.PTCCHD_active = t.plan.PTCCHU_active = 0;
  t.plan.ncell_SCH_pre_idle = t.plan.insert_dummy_flag = 0;
  t.plan.dummy_ts = 255;
  t_psi_to_decode& psi = s_l1s_Gl.psi_to_decode;
  // On a fresh entry the PBCCH stays idle; only a change from a running transfer computes the
  // distance to the next block here.
  if (!vp_FromTransfer) {
    psi.psi_to_decode = 3;
    return;
  }
  s16 d;
  if (psi.psi_to_decode != 2 && psi.psi_to_decode != 3)
    d = l1s16_23SynchronizeHrLrPsi((psi.period_start & 1) == 0 ? s_l1s_Gl.fn + 6240 : s_l1s_Gl.fn);
  else
    d = l1s16_20IdleSetPbcch(&psi);
  if (d == L1S_NEVER || d < 0) return;
  s.pbcch_act_fn = static_cast<u16>(d);
  s.pbcch_action = L1S_PBCCH_COUNTING;
  // With the PBCCH before first_slot the distance is shortened by two but never below 0: 5 becomes
  // 3, 1 becomes 0.
  if (s_l1s_Gl.pbcch_ts < s_l1s_Gl.first_slot) s.pbcch_act_fn = static_cast<u16>(d > 1 ? d - 2 : (d > 0 ? d - 1 : 0));
}

// ---- Results ---------------------------------------------------------------------------------------------
void l1s67_MeasResult(u16 code) {
  switch (code) {
    case L1S_RES_BA_MEAS:
      BaPower(false);
      break;
    case L1S_RES_BA_MEAS_LAST:
      // Index 33 is allowed, since it means no carrier and BaPower drops the sample; only larger
      // values are an error.
      if (s_l1s_Lo.idle.dsp_read_ba_index > 33) {
        l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_TRAN_BA_INDEX);
        break;
      }
      BaPower(true);
      break;
    case L1S_RES_SERV_MEAS:
      ServingPower();
      break;
    case L1S_RES_NCELL_SCH:
      NcellSch();
      break;
    case L1S_RES_NCELL_FCH:
      NcellFch();
      break;
    case L1S_RES_INTERF:
      Interference();
      break;
    case L1S_RES_PBCCH_C0:
    case L1S_RES_PBCCH_CN:
      PbcchBurst(code == L1S_RES_PBCCH_C0);
      break;
    case L1S_RES_PBCCH_C0_LAST:
    case L1S_RES_PBCCH_CN_LAST:
      PbcchBlock(code == L1S_RES_PBCCH_C0_LAST);
      break;
    default:
      break;
  }
}

void l1s67_IgnoredMeasResult(u16 code) {
  // The job was started although its result is not used, so the read index must still move.
  // Otherwise the following levels would be booked on the wrong carrier.
  if (code == L1S_RES_BA_MEAS + L1S_EXPECT_IGNORED) {
    BaAdvance(false);
  } else if (code == L1S_RES_BA_MEAS_LAST + L1S_EXPECT_IGNORED) {
    BaAdvance(true);
  }
}
