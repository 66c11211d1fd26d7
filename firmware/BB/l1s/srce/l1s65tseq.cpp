// Packet transfer mode, frame interrupt: the per-frame dispatch over the
// 26-frame half of the PDCH's 52-multiframe (radio blocks on frames 0-11 and
// 13-24, the PTCCH frame 12, the idle frame 25), the receive and transmit
// bursts of each block in timeslot order, and the PTCCH uplink turn and
// downlink timing-advance blocks (GSM 05.02 6.3.3, 05.10 6.5).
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

t_dsp_RxParam s_l1s_RxPtcch;
t_dsp_RxParam s_l1s_RxSignal;

namespace {

t_tran_plan& P() { return s_l1s_Lo.tran.plan; }

// The expectation goes to the queue named by the n-th group of four bits of the job's QueueType.
void ExpectN(u16 code, u16 vp_QueueType, u16 vp_ProcId, u8 n) {
  l1s56_16ExpectOnQueue(code, static_cast<u8>((vp_QueueType >> (4 * n)) & 0x0F), vp_ProcId);
}

u16 Freq() { return l1s8_20GprsTxFreq(); }

void RxNormalBursts() {
  t_tran_plan& p = P();
  t_dsp_RxGPRSParam& r = s_l1s_RxGprs;
  r.EndReportingPeriod = 0;
  r.BurstNumber = p.burst_number;
  r.FreqBand = p.pdtch_freq_band;
  r.Freq = Freq();
  const bool c0 = r.Freq == s_l1s_Gl.c0_arfcn;
  if (c0) {
    r.Agc = s_l1s_Gl.c0_agc;
  } else {
    s32 sum = 0;
    const u8 n = p.nbr_rx_ts > 8 ? 8 : p.nbr_rx_ts;
    for (u8 k = 0; k < n; ++k) sum += p.cn_multi_agc[k];
    s_l1s_Gl.cn_agc = static_cast<s16>(n != 0 ? sum / n : s_l1s_Gl.cn_agc);
    r.Agc = s_l1s_Gl.cn_agc;
  }
  dsp13_3CtrlRxGPRSNormalBurst(&r);
  // The DSP answers each received slot of each burst.
  for (u8 k = 0; k < p.nbr_rx_ts; ++k)
    ExpectN(k == 0 ? (c0 ? L1S_RES_RX_FIRST_C0 : L1S_RES_RX_FIRST_CN) : (c0 ? L1S_RES_RX_NEXT_C0 : L1S_RES_RX_NEXT_CN),
            r.QueueType, r.ProcId, 0);
}

void TxNormalBursts() {
  t_tran_plan& p = P();
  t_dsp_TxGPRSParam& t = s_l1s_OutGprs;
  t.BurstNumber = p.burst_number;
  t.FreqBand = p.pdtch_freq_band;
  t.Freq = Freq();
  if (p.burst_number == 0) t.TimingAdvance = s_l1s_Gprs.current_ta == 255 ? 0 : s_l1s_Gprs.current_ta;
  dsp13_7CtrlTxGPRSNormalBurst(&t);
  if (p.burst_number == 0) {
    ExpectN(L1S_RES_TX0, t.QueueType, t.ProcId, 0);
    p.dyn_alloc_var.tx_dma_proc_id = t.ProcId;
  }
}

bool BcchBurstDue() { return s_l1s_Lo.tran.ncell_queue_var.bcch_frame_cntr < 4; }

bool PbcchReading() { return s_l1s_Lo.tran.scell_queue_var.pbcch_action == L1S_PBCCH_READING; }

// The receive action covers every receive slot of the block; after the fourth
// burst the decoded blocks and the summary of the block are announced.
void RxAction() {
  t_tran_plan& p = P();
  RxNormalBursts();
  if (p.burst_number != 3) return;
  for (u8 k = 0; k < p.nbr_rx_ts; ++k) ExpectN(L1S_RES_RX_BLOCK, s_l1s_RxGprs.QueueType, s_l1s_RxGprs.ProcId, 2);
  ExpectN(L1S_RES_RX_SUMMARY, s_l1s_RxGprs.QueueType, s_l1s_RxGprs.ProcId, 1);
}

// Before the idle frame a neighbour FCCH search or SCH prepared for the idle
// frame starts beside the last transmit slots of frame 24, which keep their
// fourth burst: every transmit code (polling answer, fixed, control, dynamic)
// belongs to a block whose first three bursts already went in frames 21-23 and
// whose producer is told it was sent, so a block cut there would be lost on the
// air (resent only in acknowledged mode, never in unacknowledged mode, and a
// polled final acknowledgement lost that way ends the uplink TBF at the handset
// while the network asks in vain). The search keeps the rest of its window.
//
// The slot actions of a block frame in timeslot order, then the frame's
// measurement on the BA list (not while a neighbour job waits for the idle frame).
void Bursts() {
  t_tran_plan& p = P();
  L1sChrono c;
  if (p.nbr_rx_ts != 0) c.Add(p.low_rx, RxAction);
  if (p.nbr_tx_ts != 0 && p.low_tx != 255) c.Add(p.low_tx, TxNormalBursts);
  if (BcchBurstDue() && p.bcch_low_ts != 255) c.Add(p.bcch_low_ts, l1s15_20RxBcch);
  if (PbcchReading() && p.pbcch_ts != 255) c.Add(p.pbcch_ts, l1s15_27RxPbcch);
  c.Run();
  if (!(s_l1s_Gl.t2 == 24 && l1s65_NcellPreparedForIdle())) l1s65_15PowerMeasOnBaList();
}

void MandMeasTs() {
  t_tran_plan& p = P();
  p.meas_possible_in_frame = 0;
  const bool pbcch_ok = p.pbcch_ts == 255 || p.pbcch_ts < p.basis_mand_meas_ts;
  const bool bcch_ok = p.bcch_low_ts == 255 || s_l1s_Lo.tran.ncell_queue_var.bcch_frame_cntr >= 4 ||
                       (p.bcch_high_ts < p.basis_mand_meas_ts && p.bcch_high_ts != 0);
  if (!pbcch_ok || !bcch_ok) return;
  p.ts_usage[p.basis_mand_meas_ts] = L1S_TS_MAND_MEAS;
  p.meas_start = static_cast<u16>(a_l1s_TStoQB[p.basis_mand_meas_ts & 7] + 375);
  p.meas_possible_in_frame = 1;
}

void LastBurst() {
  t_tran_plan& p = P();
  ++p.burst_number;
  if (p.nbr_rx_ts != 0)
    l1s65_TakeRxBuffers();
  else
    p.rx_length[p.widx] = 0;
  MandMeasTs();
  Bursts();
  if (s_l1s_Gl.t2 == 24) l1s15_31NcellQueuePreIdleHWLCalls();
  for (u8 k = 0; k < 3; ++k)
    if (p.tx_pdch_cnf[k].sending == 1) l1s19_15PollingMpPackTxPDCHCnf(&p.tx_pdch_cnf[k]);
}

void MiddleBurst() {
  t_tran_plan& p = P();
  ++p.burst_number;
  MandMeasTs();
  Bursts();
}

}  // namespace

void l1s65_BcchCountdown() {
  t_ncell_queue_var& q = s_l1s_Lo.tran.ncell_queue_var;
  const u16 fn = s_l1s_Gl.fn_mod42432;
  switch (q.bcch_state) {
    case L1S_BCCH_DUE:
      if (static_cast<u16>(q.bcch_act_fn - fn) == 1 || (q.bcch_act_fn == 0 && fn == L1_FN_MOD - 1)) {
        q.bcch_frame_cntr = 128;
        q.bcch_state = L1S_BCCH_ACT;
      }
      break;
    case L1S_BCCH_ACT:
      q.bcch_frame_cntr = fn == q.bcch_act_fn ? 6 : static_cast<u8>(q.bcch_frame_cntr - 1);
      break;
    case L1S_BCCH_DELAY:
      q.bcch_frame_cntr = 255;
      q.bcch_state = L1S_BCCH_NONE;
      break;
    case L1S_BCCH_NONE:
      P().bcch_low_ts = P().bcch_high_ts = 255;
      break;
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_TRAN_BCCH_STATE);
      break;
  }
}

void l1s15_26SetPbcchBcchAttributes() {
  t_tran_plan& p = P();
  const t_ncell_queue_var& q = s_l1s_Lo.tran.ncell_queue_var;
  if (q.bcch_state == L1S_BCCH_ACT && q.bcch_frame_cntr < 7) {
    const u8 ts = l1s15_11CalcTs(q.bcch_act_qb);
    p.ts_usage[ts] = L1S_TS_BCCH;
    p.bcch_low_ts = p.bcch_high_ts = ts;
    if (q.bcch_act_qb != a_l1s_TStoQB[ts]) {
      // The burst runs into the next slot (from slot 7 into position 0 of the next frame).
      const u8 next = ts == 7 ? 0 : static_cast<u8>(ts + 1);
      p.ts_usage[next] = L1S_TS_BCCH;
      p.bcch_high_ts = next;
    }
  }
  t_scell_queue_var& s = s_l1s_Lo.tran.scell_queue_var;
  if (s.pbcch_action != L1S_PBCCH_READING || s.pbcch_act_ts > 7) return;
  const s32 v = s.pbcch_act_ts;
  bool give_up = false;
  if (q.bcch_state == L1S_BCCH_ACT) {
    // While the counter waits for the first burst the slots are those of the coming reading.
    s32 lo = p.bcch_low_ts, hi = p.bcch_high_ts;
    if (q.bcch_frame_cntr >= 7) {
      lo = hi = l1s15_11CalcTs(q.bcch_act_qb);
      if (q.bcch_act_qb != a_l1s_TStoQB[lo]) hi = lo == 7 ? 0 : lo + 1;
    }
    const bool edge_ok = (hi == 0 && v > 1 && v + 1 < lo) || (hi == 7 && v != 0 && v + 1 < lo);
    give_up = v - lo == 7 || ((hi == 0 || hi == 7) && !edge_ok) || (v <= hi + 1 && v + 1 >= lo);
  } else if (q.bcch_state == L1S_BCCH_NONE) {
    const s32 lo = p.bcch_low_ts, hi = p.bcch_high_ts;
    give_up = (lo == 7 || hi == 7) && (lo != 7 || v < 2) && (hi != 7 || v == 0);
  }
  if (give_up) {
    // Read again at the next PBCCH occasion.
    s.pbcch_action = L1S_PBCCH_IDLE;
    s.pbcch_supressed = 1;
    return;
  }
  p.ts_usage[v] = L1S_TS_PBCCH;
  p.pbcch_ts = static_cast<u8>(v);
}

void l1s65_10TranSeq() {
  t_tran_plan& p = P();
  const u8 t2 = s_l1s_Gl.t2;
  const bool tx = p.nbr_tx_ts != 0;
  l1s65_BcchCountdown();
  l1s65_PbcchCountdown();
  if (t2 == 12 || t2 == 25) l1s15_26SetPbcchBcchAttributes();
  switch (t2) {
    case 4:
      if (p.fn_mod416_div26 % 2 == 0) l1s6_23TempMeasOrder();
      [[fallthrough]];
    case 0:
    case 8:
    case 13:
    case 17:
    case 21:
      l1s65_BlockStart();
      MandMeasTs();
      Bursts();
      break;
    case 2:
    case 19:
      ++p.nbr_scell_meas;
      if (tx) l1s65_18TxPowerCoefficients();
      MiddleBurst();
      break;
    case 6:
    case 15:
      if (tx) l1s65_18TxPowerCoefficients();
      MiddleBurst();
      break;
    case 3:
    case 7:
    case 16:
    case 20:
      LastBurst();
      break;
    case 11:
      ++p.nbr_scell_meas;
      if (tx) l1s65_18TxPowerCoefficients();
      if (p.fn_mod416_div26 == s_l1s_Gprs.tai && s_l1s_Gprs.ta_ts != 255) {
        // The PTCCH access burst of the next frame goes at PMAX.
        t_dsp_CtrlSetPower pw{};
        pw.PwrInd[0] = p.pmax;
        pw.PwrInd[1] = s_l1s_Gprs.ta_ts;
        pw.TS_nb = 8;
        pw.FreqBand = p.pdtch_freq_band;
        dsp7_2CtrlSetTxPower(&pw);
        p.TS_nb_old = 0xFF;  // the next block's plan is sent again
      }
      LastBurst();
      break;
    case 24:
      (void)l1s58_14CheckHighPrioNcellQueue();
      if (tx) l1s65_18TxPowerCoefficients();
      l1s15_22NcellQueuePreIdleFrame();
      LastBurst();
      break;
    case 12:
      l1s65_PtcchFrame();
      break;
    case 25:
      l1s65_IdleFrame();
      break;
    default:
      MiddleBurst();
      break;
  }
}
