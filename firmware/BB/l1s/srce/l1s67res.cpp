// Results of packet transfer, DSP result interrupt: the allocation read-back
// (what the DSP received and sent of the planned block, USF match and T3180),
// the per-slot burst measurements, the decoded blocks that go to the RLC as
// MP_pack_rx_PDCH_ind, the BSNs of the data blocks sent, the timing advance of
// the PTCCH/D; and the transfer rows of the ignored results, which keep the
// receive bookkeeping and the buffers in step after the mode was left.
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
#include "rtkgener.h"
#include "tra.h"

namespace {

// Takes the DSP's answers to the packet channel jobs and turns them into bookkeeping, control-loop
// samples and messages. Two receive descriptors alternate: the allocation read-back fills the one
// at widx and sets how many block and summary events it will see, while burst, block and summary
// results work on the one at ridx. When its last event arrives the blocks go to the RLC and ridx
// flips. Receptions planned but not performed give no answer, so their queued expectations must be
// removed, or later results would be matched with the wrong code.
t_tran_plan& P() { return s_l1s_Lo.tran.plan; }

t_dsp_ReadAllocation s_Alloc;

// The result record of the queue being treated.
t_DspResult& Result() { return a_Dsp_JobResult[s_l1s_Gl.QueueType % 10]; }

// FoiNb also rises for a burst too weak to be summed. The frequency loop asks for a real sum of 40
// per counted burst, so weak bursts raise the bar: ten bursts need 400, which four bursts of 130
// reach and three do not.
void FoiToi(s16 vp_FoiRe, s16 vp_FoiIm, u16 vp_Snr, s16 vp_Toi) {
  ++s_l1s_Afc.FoiNb;
  if (vp_FoiRe >= 130) {
    s_l1s_Afc.SumFoiRe += vp_FoiRe;
    s_l1s_Afc.SumFoiIm += vp_FoiIm;
  }
  if (vp_Snr > 2) {
    ++s_l1s_Gl.toi_count;
    s_l1s_Gl.toi_sum = static_cast<s16>(s_l1s_Gl.toi_sum + vp_Toi);
  }
  s_l1s_Dbg.Toi = vp_Toi;
  s_l1s_Dbg.Snr = vp_Snr;
}

// Consumes one expectation of the current queue without a result (a reception
// the DSP did not perform never answers).
void SkipOne() { (void)l1s60_1GetExpectCode(); }

// skipped_rx remembers what was already removed, so calling this before each burst result removes
// the missing receptions once, until the counter is reset at the first burst of a frame.
void ConsumeRxSkips() {
  t_dyn_alloc_var& d = P().dyn_alloc_var;
  while (d.skipped_rx < d.rx_to_skip) {
    SkipOne();
    ++d.skipped_rx;
  }
}

// Allocation read-back, shared by the treated and the ignored rows.
void ReadAllocation(bool vp_Dynamic, bool vp_Ignored) {
  t_tran_plan& p = P();
  t_dyn_alloc_var& d = p.dyn_alloc_var;
  dsp13_2ReadTSAllocation(&s_Alloc);
  const u8 w = p.widx;
  p.rx_ts_granted[w] = 0;
  p.rx_dsp_events[w] = 0;
  p.tx_ts_granted = 0;
  d.rx_to_skip = 0;
  d.dma_to_skip[w] = 0;
  for (u8 i = 0; i < 4; ++i) {
    if (s_Alloc.RetTxBitField[i] != 0) {
      // Transmit slot i sits at position i + 3 of ts_usage. A polling answer is marked 0, which
      // makes Tx0 pass over it when it confirms the block.
      p.a_l1s_data[p.tx_ts_granted] = p.ts_usage[i + 3] == L1S_TS_POLL ? 0 : 1;
      ++p.tx_ts_granted;
    }
  }
  for (u8 i = 0; i < 8; ++i) {
    p.RetRxBitField[w][i] = s_Alloc.RetRxBitField[i];
    // Five positions are counted here, although all eight are kept for finding the slot of a burst
    // result.
    if (i < 5 && s_Alloc.RetRxBitField[i] != 0) ++p.rx_ts_granted[w];
  }
  // One event per granted block plus one for the summary: two granted slots give 3, and
  // DescriptorDone counts them down to 0.
  p.rx_dsp_events[w] = static_cast<u8>(p.rx_ts_granted[w] + 1);
  if (!vp_Dynamic) return;
  if (!vp_Ignored) {
    // A value of 8 means no match yet. The first slot sent fixes the match, and the grant length
    // is four blocks or one, depending on the granularity.
    for (u8 i = 0; i < 4 && d.ts_first_usf_match == 8; ++i)
      if (s_Alloc.RetTxBitField[i] != 0) {
        d.ts_first_usf_match = i;
        d.blocks_granted = p.ul_dynamic_alloc.uplink_granularity != 0 ? 4 : 1;
      }
    // T3180 restarts with each block in which something was sent and otherwise counts down. The
    // expiry is sent on the step from 0 to -1, and -1 then holds the timer stopped, so it is
    // reported once.
    if (p.tx_ts_granted != 0) {
      p.t3180 = L1S_T3180_BLOCKS;
    } else if (p.t3180 != -1) {
      --p.t3180;
      if (p.t3180 == -1) {
        l1s19_13SendT3180ExpiryInd();
        ++s_l1s_Dbg.NbT3180;
      }
    }
    if (s_l1s_Gl.TestMode != 0) {
      // A test data block sent by the DSP leaves its queue.
      for (u8 i = 0; i < 4; ++i) {
        const u16 w = s_l1s_Update.BitField_Tx[i];
        const u8 pos = static_cast<u8>(i + 3);
        if (s_Alloc.RetTxBitField[i] != 0 && (w == L1S_TX_NB_TEST || w == 0x0200) &&
            p.ts_usage[pos] == L1S_TS_DYNAMIC && p.tx_ptr[pos].p_data != a_l1s_DummyControlBlock)
          l1s19_19HandleDataQueueForTest(pos);
      }
    }
    if (p.tx_ts_granted == 0) {
      // The grant runs down in blocks without transmission; at 0 the match is forgotten and the
      // next slot sent sets a new one.
      if (d.blocks_granted != 0) --d.blocks_granted;
      if (d.blocks_granted == 0) d.ts_first_usf_match = 8;
    }
  }
  // A slot that was asked for but not received counts as a skip. The same number is used twice:
  // for the burst expectations of each frame and, through dma_to_skip, for the block expectations
  // after the fourth burst.
  for (u8 i = 0; i < 4; ++i)
    if (s_l1s_Update.BitField_Rx[i] != 0 && s_Alloc.RetRxBitField[i] == 0) ++d.rx_to_skip;
  d.dma_to_skip[w] = d.rx_to_skip;
  if (p.tx_ts_granted == 0 && d.tx_dma_proc_id != 0) {
    // The transmit job's result will not come: its expectation is removed.
    const u8 q = s_l1s_Gl.QueueType;
    a_Dsp_ProcId[1] = d.tx_dma_proc_id;
    // The expectation is looked up through these globals, so they are pointed at the transmit job
    // for one call; the queue type is restored because the current result is still being treated.
    s_l1s_Gl.QueueType = 1;
    SkipOne();
    s_l1s_Gl.QueueType = q;
  }
}

// The result does not name its slot, so the slot is found by walking the granted positions from
// idx_rx_slot. With positions 1 and 3 granted, the first result takes k = 1 and leaves the index
// at 2, and the next one takes k = 3. Positions count from first_slot, hence the limit of 8 -
// first_slot.
void RxBurst(u16 code) {
  t_tran_plan& p = P();
  t_dyn_alloc_var& d = p.dyn_alloc_var;
  const bool first = code == L1S_RES_RX_FIRST_CN || code == L1S_RES_RX_FIRST_C0;
  const bool cn = code == L1S_RES_RX_FIRST_CN || code == L1S_RES_RX_NEXT_CN;
  if (first) {
    p.idx_rx_slot = 0;
    d.skipped_rx = 0;
    if (cn) p.cn_agc_idx = 0;
  }
  ConsumeRxSkips();
  u8 k = p.idx_rx_slot;
  const u8 limit = static_cast<u8>(8 - s_l1s_Gl.first_slot);
  while (k < limit && k < 8 && p.RetRxBitField[p.ridx][k] == 0) ++k;
  if (k >= 8) k = 7;
  p.idx_rx_slot = static_cast<u8>(k + 1);
  t_dsp_Rx_NB_Info_GPRS r{};
  std::memcpy(&r, Result().words, sizeof r);
  dsp13_4ReadRx_NB_InfoGPRS(&r);
  s_l1s_Dbg.MeasuredPower = r.PowerMeasure;
  const u8 pc_meas_chan = s_l1s_Gprs.global_power_control_param.pc_meas_chan;
  if (code == L1S_RES_RX_FIRST_CN && pc_meas_chan == 1)
    l1s16_1AddPowerLevelForCFilter(r.PowerMeasure, s_l1s_Gl.c0_arfcn);
  if (code == L1S_RES_RX_FIRST_C0) {
    if (pc_meas_chan == 1) l1s16_1AddPowerLevelForCFilter(r.PowerMeasure, s_l1s_Gl.c0_arfcn);
    // Counts the frames of this block whose first burst was on C0; the block variance uses it to
    // choose the carrier kind and the number of samples.
    ++s_l1s_Gprs.sv.c0_count;
  }
  l1s66_8AddPowerLevelForBlVar(r.PowerMeasure, cn ? 1 : 0, static_cast<u8>(k & 3));
  if (cn) {
    // Off C0 each received burst adjusts its own gain, in order of arrival; the next receive
    // command uses their mean. On C0 a single gain serves all slots.
    s16& a = p.cn_multi_agc[p.cn_agc_idx & 7];
    a = l1s55_0AdjustAgc(r.PowerMeasure, a, 8);
    ++p.cn_agc_idx;
  } else {
    s_l1s_Gl.c0_agc = l1s55_0AdjustAgc(r.PowerMeasure, s_l1s_Gl.c0_agc, 8);
  }
  ++s_l1s_Afc.FoiNb;
  if (r.Foi_Re >= 130) {
    s_l1s_Afc.SumFoiRe += r.Foi_Re;
    s_l1s_Afc.SumFoiIm += r.Foi_Im;
  }
  const u8 ts = static_cast<u8>((s_l1s_Gl.first_slot + k) & 7);
  if (r.Snr > 2) {
    s_l1s_Gprs.toi_ms_sum[ts] = static_cast<s16>(s_l1s_Gprs.toi_ms_sum[ts] + r.Toi);
    ++s_l1s_Gprs.toi_ms_count[ts];
  }
}

// Block and summary results both end here, and the one that brings the count to 0 sends the
// message. ridx must flip after the sending, since the TFI filter reads its blocks through ridx.
void DescriptorDone() {
  t_tran_plan& p = P();
  if (p.rx_dsp_events[p.ridx] != 0) --p.rx_dsp_events[p.ridx];
  if (p.rx_dsp_events[p.ridx] != 0) return;
  l1s69_4SendMpPackRxPDCHInd();
  p.rx_due[p.ridx] = 0;
  p.ridx ^= 1;
}

void Summary() {
  t_tran_plan& p = P();
  t_dsp_Rx_NB_InfoBis_GPRS r{};
  dsp13_4bisReadRx_NB_InfoGPRS(&r);
  const u8 n = p.rx_ts_granted[p.ridx] > 4 ? 4 : p.rx_ts_granted[p.ridx];
  if (n > 0) {
    if (s_l1s_Gprs.global_power_control_param.pc_meas_chan == 1) l1s16_38ComputeCFilterTrans();
    const u16 q[4] = {r.RxQual1, r.RxQual2, r.RxQual3, r.RxQual4};
    const u8 bfi[4] = {r.Bfi1, r.Bfi2, r.Bfi3, r.Bfi4};
    for (u8 j = 0; j < n; ++j) {
      p.tfi_bfi[p.ridx][j] = bfi[j];
      if (bfi[j] == 0) {
        s_l1s_Gprs.rxqual = static_cast<u16>(s_l1s_Gprs.rxqual + q[j]);
        ++s_l1s_Gprs.nr_rxqual;
        ++s_l1s_Dbg.Pdtch_OK;
        // Only the first good block of the four bursts adds a variance sample; the flag is cleared
        // below for the next summary.
        if (p.bl_var_done == 0) {
          l1s66_9CalculateBlVar(j);
          p.bl_var_done = 1;
        }
      } else {
        ++s_l1s_Dbg.Pdtch_KO;
      }
    }
  }
  p.bl_var_done = 0;
  t_sign_var& sv = s_l1s_Gprs.sv;
  // The power sums belong to one radio block and start again from 0, whether or not a variance was
  // taken.
  sv.c0_count = 0;
  for (u8 i = 0; i < 4; ++i) {
    sv.c0_power_sum[i] = sv.cn_power_sum[i] = 0;
    sv.c0_power_square_sum[i] = sv.cn_power_square_sum[i] = 0;
  }
  // Comes after the error flags are stored, because if this is the last event the message is built
  // from them at once.
  DescriptorDone();
}

// Drops the last slot of descriptor d (a reception the DSP did not perform).
void DropLastSlot(u8 d) {
  t_tran_plan& p = P();
  if (p.rx_length[d] == 0) return;
  --p.rx_length[d];
  t_pdu_down& s = s_l1s_Lo.tran.ts_attribute.rx_ptr[d].pdu_down_array[p.rx_length[d] & 3];
  if (s.pdu_block != nullptr) l1s_FreeBlock(&s.pdu_block);
}

void Block() {
  t_tran_plan& p = P();
  t_dyn_alloc_var& d = p.dyn_alloc_var;
  // Missing receptions are taken off the end of the descriptor before the first block is read.
  // With three slots planned and one not received, rx_length goes from 3 to 2, one buffer is freed
  // and one expectation is removed.
  while (d.dma_to_skip[p.ridx] != 0) {
    DropLastSlot(p.ridx);
    --d.dma_to_skip[p.ridx];
    SkipOne();
  }
  dsp13_5ReadDMA();
  DescriptorDone();
}

void Tx0() {
  t_tran_plan& p = P();
  if (p.tx_ts_granted == 0) return;
  t_dsp_ReadTxGPRS r{};
  std::memcpy(&r, Result().words, sizeof r);
  dsp13_8ReadTx(&r);
  for (u8 k = 0; k < p.tx_ts_granted && k < 4; ++k) {
    if (p.a_l1s_data[k] != 1) continue;
    const u16 w = r.RetTxData[k];
    // Bit 15 separates the kinds of block: when set, the word stands for a control block,
    // otherwise it is stored as the BSN of a data block.
    if ((w & 0x8000) != 0) {
      if (w == 0xFF00) continue;  // the dummy block: nothing to confirm
      // Only marks the confirmation as due; the transfer sequencer sends it at the last burst of a
      // block.
      p.tx_pdch_cnf[2].sending = 1;
      l1s19_2QueueHandled(L1_PQ_CTRL_MSG);
    } else {
      t_pdu_transmitted& t = s_l1s_PduTransmitted;
      if (t.length < L1_PDU_TX_MAX) t.bsn[t.length++] = w;
      if (s_l1s_Gl.TestMode == 0) l1s19_2QueueHandled(L1_PQ_TBF_DATA);
    }
  }
}

void PtcchBurst(bool vp_C0) {
  t_dsp_Rx_NB_Info r = Result().rxnbinfo;
  dsp5_4ReadRx_NB_Info(&r);
  FoiToi(r.Foi_Re, r.Foi_Im, r.Snr, r.Toi);
  l1s15_AdjustPdchAgc(vp_C0, r.PowerMeasure);
}

void PtcchBlock(bool vp_C0) {
  const t_dsp_Rx_NB_Decode r = l1s15_ReadPdchBlock(vp_C0);
  if (r.Bfi != 0) {
    ++s_l1s_Dbg.Ptcch_KO;
    return;
  }
  ++s_l1s_Dbg.Ptcch_OK;
  const u8 tai = s_l1s_Gprs.tai;
  if (tai >= sizeof r.Data) return;  // no PTCCH index of this block
  // The value is in the low seven bits: 0x85 gives 5. It reaches the transmitter with the first
  // burst of a later block.
  const u8 v = r.Data[tai] & 0x7F;
  if (v == 127) return;  // no timing advance for this mobile: unchanged
  s_l1s_Gprs.current_ta = v > 63 ? 63 : v;
  tra1_2TraceApplOutput(L1S_PROCESS, 0, 0x0B, nullptr, 1, &s_l1s_Gprs.current_ta);
}

void BcchBurst(bool vp_Serving) {
  t_dsp_Rx_NB_Info r = Result().rxnbinfo;
  dsp5_4ReadRx_NB_Info(&r);
  // A neighbour's bursts have that cell's own timing and frequency, so they must not steer the
  // loops that follow the serving cell.
  if (!vp_Serving) return;
  FoiToi(r.Foi_Re, r.Foi_Im, r.Snr, r.Toi);
  s_l1s_Gl.c0_agc = l1s55_0AdjustAgc(r.PowerMeasure, s_l1s_Gl.c0_agc, 8);
}

// Read in place: the confirmation takes the block's octets from the record in the order the
// read puts them.
void BcchBlock(bool vp_Serving) {
  t_dsp_Rx_NB_Decode& r = Result().rxnbdecode;
  dsp5_5ReadRx_NB_Decode(&r);
  if (vp_Serving) {
    l1s17_14DecodeFoiToiHandling(r);
    s_l1s_Gl.c0_agc = l1s55_0AdjustAgc(r.PowerMeasure, s_l1s_Gl.c0_agc, 8);
  }
  if (r.Bfi != 0)
    l1s9_26SendMpPackErrorInd(13);
  else
    l1s9_32SendMpPackRxBcchCnf();
}

}  // namespace

// ---- Block variance (SIGN_VAR of GSM 05.08 10.2.3.1.2) ------------------------------------------------
void l1s66_8AddPowerLevelForBlVar(s16 x, u8 vp_NotC0, u8 k) {
  t_sign_var& sv = s_l1s_Gprs.sv;
  // Squared in 32 bits and kept unsigned, as the product does not fit the 16-bit type of the
  // sample.
  const u32 sq = static_cast<u32>(static_cast<s32>(x) * x);
  if (vp_NotC0 == 0) {
    sv.c0_power_sum[k & 3] = static_cast<s16>(sv.c0_power_sum[k & 3] + x);
    sv.c0_power_square_sum[k & 3] += sq;
  } else {
    sv.cn_power_sum[k & 3] = static_cast<s16>(sv.cn_power_sum[k & 3] + x);
    sv.cn_power_square_sum[k & 3] += sq;
  }
}

// c0_count selects the samples: 0 takes four off C0, 1 three off C0, 3 three on C0 and 4 four on
// C0; 2 leaves no kind with three. The factors 170 and 256 are about 512 / (n - 1), so sums over 4
// and 3 samples weigh alike. Powers 10, 12, 10, 12 give 488 - 44 * 44 / 4 = 4 and add 680.
void l1s66_9CalculateBlVar(u8 k) {
  t_sign_var& sv = s_l1s_Gprs.sv;
  const u8 i = k & 3;
  const bool c0 = sv.c0_count >= 3;
  const u32 n = (sv.c0_count == 0 || sv.c0_count == 4) ? 4 : 3;
  if (sv.c0_count == 2 || sv.c0_count > 4) return;  // no carrier kind holds three bursts
  const s32 sum = c0 ? sv.c0_power_sum[i] : sv.cn_power_sum[i];
  const u32 sq = c0 ? sv.c0_power_square_sum[i] : sv.cn_power_square_sum[i];
  const u32 sum2 = static_cast<u32>(sum * sum) / n;
  const u32 var = sq > sum2 ? sq - sum2 : 0;
  sv.block_var_sum += (n == 4 ? 170u : 256u) * var;
  ++sv.block_count;
}

void l1s17_13FoiToiHandling(const t_dsp_Rx_NB_Info& r) { FoiToi(r.Foi_Re, r.Foi_Im, r.Snr, r.Toi); }
void l1s17_14DecodeFoiToiHandling(const t_dsp_Rx_NB_Decode& r) { FoiToi(r.Foi_Re, r.Foi_Im, r.Snr, r.Toi); }

// Returns 0 to keep the block and 2 to drop it. The TFI is in bits 1 to 5 of the second octet:
// 0x0A gives 5.
u8 l1s15_12TfiFilter(u8 j) {
  const void* b = s_l1s_Lo.tran.ts_attribute.rx_ptr[P().ridx].pdu_down_array[j & 3].pdu_block;
  if (b == nullptr) return 2;
  const u8* d = static_cast<const t_pdu_block*>(b)->data;
  const u8 payload = static_cast<u8>(d[0] >> 6);
  if (payload == 1 || payload == 2) return 0;  // RLC/MAC control blocks
  return ((d[1] >> 1) & 0x1F) == P().tfi ? 0 : 2;
}

void l1s69_4SendMpPackRxPDCHInd() {
  t_tran_plan& p = P();
  const u8 d = p.ridx;
  t_rx_ptr& rx = s_l1s_Lo.tran.ts_attribute.rx_ptr[d];
  auto* m = static_cast<t_pack_rx_PDCH_ind*>(RtkGetMemory(static_cast<u16>(sizeof(t_pack_rx_PDCH_ind))));
  if (m == nullptr) {
    // Without a message nobody would take these blocks over, so they go back to the pool here.
    for (t_pdu_down& s : rx.pdu_down_array)
      if (s.pdu_block != nullptr) l1s_FreeBlock(&s.pdu_block);
    return;
  }
  std::memset(m, 0, sizeof *m);
  m->s_MsgHeader.s_FsmHeader.v_Length = sizeof *m;
  m->s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, L1S_PROCESS);
  m->s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_rx_PDCH_ind;
  m->exec_time.tdma_frame = p.rx_fn[d];
  u16 n = 0;
  const u8 len = p.rx_length[d] > 4 ? 4 : p.rx_length[d];
  for (u8 j = 0; j < len; ++j) {
    t_pdu_down& s = rx.pdu_down_array[j];
    if (s.pdu_block == nullptr) continue;  // dropped slot (no buffer)
    {
      // Every block received, before the TFI filter: frame number, slot, BFI, first three octets.
      const u8* o = static_cast<const t_pdu_block*>(s.pdu_block)->data;
      const u8 t[7] = {
          static_cast<u8>(p.rx_fn[d]), static_cast<u8>(p.rx_fn[d] >> 8), j, p.tfi_bfi[d][j], o[0], o[1], o[2]};
      tra1_2TraceApplOutput(L1S_PROCESS, 0, L1S_TRACE_RX_BLOCK, nullptr, sizeof t, t);
    }
    // A block with its error flag set is passed on unfiltered, as its TFI bits cannot be relied
    // on.
    if (p.tfi_bfi[d][j] == 0 && l1s15_12TfiFilter(j) != 0) {
      l1s_FreeBlock(&s.pdu_block);  // a block of another TFI
      continue;
    }
    if (s_l1s_Gl.TestMode == 1) {
      // Kept for the loop-back of test mode 1.
      t_tbf_loop& l = p.tbf_loop[(4 * d + j) & 7];
      const t_pdu_block* b = static_cast<const t_pdu_block*>(s.pdu_block);
      l.dummy_bsn = L1S_LOOP_BSN;
      l.cs = b->cs;
      std::memcpy(l.data, b->data, sizeof l.data);
    }
    t_pdu_down_entry& e = m->pdu_received.pdu_down_array[n++];
    e.exec_time.tdma_frame = p.rx_fn[d];
    // A timeslot lasts 625 quarter bits: first slot 6 and j = 3 wrap to slot 1, so 625.
    e.exec_time.qb = static_cast<u16>(625 * ((p.rx_first_slot[d] + j) & 7));
    e.pdu_down.tfi_bfi = p.tfi_bfi[d][j];
    e.pdu_down.pdu_block = static_cast<t_pdu_block*>(s.pdu_block);
    s.pdu_block = nullptr;  // the RLC owns it now
  }
  m->pdu_received.length = n;
  // If every block was dropped or filtered out, the empty message is released instead of sent.
  if (n == 0) {
    RtkReleaseMemory(m);
    return;
  }
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, L1S_PROCESS), Rtk_Identity(0, L1_PROC_RLD), MP_pack_rx_PDCH_ind,
                          &m->s_MsgHeader.s_FsmHeader);
}

void l1s67_1HandleResults(u16 code) {
  switch (code) {
    case L1S_RES_ALLOC_FIXED:
      ReadAllocation(false, false);
      break;
    case L1S_RES_ALLOC_DYN:
      ReadAllocation(true, false);
      break;
    case L1S_RES_RX_NEXT_CN:
    case L1S_RES_RX_NEXT_C0:
    case L1S_RES_RX_FIRST_CN:
    case L1S_RES_RX_FIRST_C0:
      RxBurst(code);
      break;
    case L1S_RES_RX_SUMMARY:
      Summary();
      break;
    case L1S_RES_RX_BLOCK:
      Block();
      break;
    case L1S_RES_TX0:
      Tx0();
      break;
    case 155:
    case 176:
      PtcchBurst(code == 176);
      break;
    case 156:
    case 177:
      PtcchBlock(code == 177);
      break;
    case 165:
    case 167:
      BcchBurst(code == 165);
      break;
    case 164:
    case 166:
      BcchBlock(code == 164);
      break;
    default:
      if (code > 177 || code < 150) {
        l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_TRAN_CODE);
        break;
      }
      l1s67_MeasResult(code);  // measurement, neighbour and PBCCH rows
      break;
  }
}

void l1s17_3HandleResults(u16 code) {
  t_tran_plan& p = P();
  t_dyn_alloc_var& d = p.dyn_alloc_var;
  if (code >= 366) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13110302);
    return;
  }
  switch (code) {
    case 333:
      d.rx_to_skip = 0;
      d.dma_to_skip[p.widx] = 0;
      break;
    case 345:
    case 346:
      // These codes start a frame's receptions, so the count restarts; 334 and 335 continue it.
      d.skipped_rx = 0;
      ConsumeRxSkips();
      break;
    case 334:
    case 335:
      ConsumeRxSkips();
      break;
    case 336: {
      // The block results its own block's receptions skipped never come: their expectations go.
      const u8 o = l1s15_OldestDueRx();
      if (o <= 1)
        while (p.rx_due_skip[o] != 0) {
          --p.rx_due_skip[o];
          SkipOne();
        }
      l1s15_IgnoredRxResult(false);
      break;
    }
    case 344:
      l1s15_IgnoredRxResult(true);
      break;
    case 353:
      ReadAllocation(true, true);
      break;
    case 299:
      l1s17_IgnoredFch116();
      break;
    case L1S_RES_BA_MEAS + L1S_EXPECT_IGNORED:
    case L1S_RES_BA_MEAS_LAST + L1S_EXPECT_IGNORED:
      l1s67_IgnoredMeasResult(code);
      break;
    default:
      break;  // dropped
  }
}
