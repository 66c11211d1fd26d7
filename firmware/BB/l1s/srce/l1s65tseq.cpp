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

// One burst of a neighbour's (or the serving cell's) BCCH block.
void RxBcch() {
  t_ncell_queue_var& q = s_l1s_Lo.tran.ncell_queue_var;
  t_dsp_RxParam& r = s_l1s_RxSignal;
  r.Start = static_cast<s16>(q.bcch_act_qb);
  r.Freq = q.arfcn;
  r.Agc = q.agc == 4095 ? l1s6_11GetAgc(q.arfcn) : q.agc;
  const u8 b = static_cast<u8>(3 - q.bcch_frame_cntr);
  r.BurstNumber = b;
  r.CmiBuffId = 4;
  r.Tsc = q.tsc;
  r.FreqBand = q.freqband;
  r.CCH_decoder = b == 3;
  dsp13_6CtrlRxSignaling(&r);
  const bool serving = q.arfcn == s_l1s_Gl.c0_arfcn;
  const u16 code = b == 3 ? (serving ? 164 : 166) : (serving ? 165 : 167);
  l1s56_16ExpectOnQueue(code, static_cast<u8>(r.QueueType & 0x0F), r.ProcId);
  if (b == 3) q.bcch_state = L1S_BCCH_DELAY;
}

bool BcchBurstDue() { return s_l1s_Lo.tran.ncell_queue_var.bcch_frame_cntr < 4; }

// The slot actions of a block frame in timeslot order: receptions first (they
// start at the allocation's first slot), then the transmissions three slots later.
void Bursts() {
  t_tran_plan& p = P();
  const bool rx = p.nbr_rx_ts != 0;
  const bool tx = p.nbr_tx_ts != 0 && p.low_tx != 255;
  const bool bcch = BcchBurstDue() && p.bcch_low_ts != 255;
  bool bcch_done = false;
  if (bcch && (!rx || p.bcch_low_ts < p.low_rx)) {
    RxBcch();
    bcch_done = true;
  }
  if (rx && (!tx || p.low_rx <= p.low_tx)) {
    RxNormalBursts();
    if (p.burst_number == 3) {
      for (u8 k = 0; k < p.nbr_rx_ts; ++k) ExpectN(L1S_RES_RX_BLOCK, s_l1s_RxGprs.QueueType, s_l1s_RxGprs.ProcId, 2);
      ExpectN(L1S_RES_RX_SUMMARY, s_l1s_RxGprs.QueueType, s_l1s_RxGprs.ProcId, 1);
    }
  }
  if (bcch && !bcch_done && (!tx || p.bcch_low_ts < p.low_tx)) {
    RxBcch();
    bcch_done = true;
  }
  if (tx) TxNormalBursts();
  if (bcch && !bcch_done) RxBcch();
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
  for (u8 k = 0; k < 3; ++k)
    if (p.tx_pdch_cnf[k].sending == 1) l1s19_15PollingMpPackTxPDCHCnf(&p.tx_pdch_cnf[k]);
}

void MiddleBurst() {
  t_tran_plan& p = P();
  ++p.burst_number;
  MandMeasTs();
  Bursts();
}

void ConfirmTransmitted() {
  if (s_l1s_PduTransmitted.length == 0) return;
  l1s19_5SendMpPackTxPDCHCnf(L1_PQ_TBF_DATA, L1_PROC_RLU, 0);
  s_l1s_PduTransmitted.length = 0;
}

// The PTCCH/U and PTCCH/D slots: only from the allocation's first slot on, below
// position 6 (the frame's end).
bool ActionOn(u8 s) { return s != 255 && s < 6; }

void PtcchFrame() {
  t_tran_plan& p = P();
  t_l1s_Gprs& g = s_l1s_Gprs;
  if (BcchBurstDue() && p.bcch_low_ts != 255) RxBcch();
  if (p.fn_mod416_div26 == g.tai && g.ta_ts != 255 && ActionOn(static_cast<u8>(g.ta_ts + 3))) {
    s_l1s_Ra.Freq = Freq();
    g.ptcch_burst_number = 0;
    dsp3_0CtrlTxRach(&s_l1s_Ra);
  }
  if (g.ptcch_burst_number != 255 && p.fn_mod416_div26 == g.dl_ptcch_blk) {
    const u8 b = g.ptcch_burst_number;
    g.dl_ptcch_blk = static_cast<u8>((g.dl_ptcch_blk + 1) % 16);
    s_l1s_RxPtcch.BurstNumber = b;
    ++g.ptcch_burst_number;
    s_l1s_RxPtcch.CCH_decoder = b == 3;
    if (b == 3) {
      g.dl_ptcch_blk = static_cast<u8>((g.dl_ptcch_blk + 12) % 16);
      g.ptcch_burst_number = 255;
    }
    if (ActionOn(g.ta_ts)) {
      t_dsp_RxParam& r = s_l1s_RxPtcch;
      r.Start = static_cast<s16>(a_l1s_TStoQB[g.ta_ts & 7]);
      r.Freq = Freq();
      r.CmiBuffId = 2;
      r.Tsc = p.tsc;
      r.FreqBand = p.pdtch_freq_band;
      const bool c0 = r.Freq == s_l1s_Gl.c0_arfcn;
      r.Agc = c0 ? s_l1s_Gl.c0_agc : p.cr_agc;
      dsp13_6CtrlRxSignaling(&r);
      const u16 code = b == 3 ? (c0 ? 177 : 156) : (c0 ? 176 : 155);
      l1s56_16ExpectOnQueue(code, static_cast<u8>(r.QueueType & 0x0F), r.ProcId);
    }
  }
  ConfirmTransmitted();
  if (p.fn_mod416_div26 % 2 == 0) l1s6_4FoiHandling();
  --s_l1s_Lo.tran.SleepMeas;
  if (p.fn_mod416_div26 == 0 || p.fn_mod416_div26 == 8) l1s16_16ToiHandling();
  if (s_l1s_Lo.tran.SleepMeas <= 0) {
    l1s9_25SendMpPackMeasInd();
    s_l1s_Lo.tran.SleepMeas = 8;
  }
}

void IdleFrame() {
  t_tran_plan& p = P();
  if (BcchBurstDue() && p.bcch_low_ts != 255) RxBcch();
  ConfirmTransmitted();
  s_l1s_Gl.FCH_search_active = 0;
  p.fn_mod416_div26 = static_cast<u8>((p.fn_mod416_div26 + 1) % 16);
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
  if (q.bcch_state != L1S_BCCH_ACT || q.bcch_frame_cntr >= 7) return;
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

void l1s65_10TranSeq() {
  t_tran_plan& p = P();
  const u8 t2 = s_l1s_Gl.t2;
  const bool tx = p.nbr_tx_ts != 0;
  l1s65_BcchCountdown();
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
      if (tx) l1s65_18TxPowerCoefficients();
      LastBurst();
      break;
    case 12:
      PtcchFrame();
      break;
    case 25:
      IdleFrame();
      break;
    default:
      MiddleBurst();
      break;
  }
}
