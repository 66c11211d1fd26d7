// GPRS test mode in packet transfer (GSM 04.14 5.4): the uplink sequencer of the
// dynamic allocation with the test's transmit word (0x0A00 in test mode 2) and
// the block choice of the test: a queued control message first, then the test
// data block queued for the position's timeslot, else in test mode 1 the block
// received earlier on the same slot (loop-back), otherwise the dummy control block.
#include <cstring>

#include "basictypes.h"
#include "dsp.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s_pdch.h"
#include "l1s_tran.h"

namespace {
t_tran_plan& P() { return s_l1s_Lo.tran.plan; }
}  // namespace

void l1s15_45SelectQueueForTbfTest(u8 pos) {
  t_tran_plan& p = P();
  t_pack_tx_PDCH_req* m8 = l1s69_1CheckRlcQueues(L1_PQ_CTRL_MSG);
  t_pack_tx_PDCH_req* d = l1s19_17ReadTbfDataQueueForTest(pos);
  t_tx_block& b = p.tx_ptr[pos];
  if (m8 != nullptr) {
    l1s15_SendControl(pos, m8);
    if (d != nullptr) l1s19_19HandleDataQueueForTest(pos);  // the test block of this slot goes
    return;
  }
  if (d != nullptr) {
    l1s15_TakeDataBlock(b, d);
    return;
  }
  if (s_l1s_Gl.TestMode == 1 && p.nbr_rx_ts != 0) {
    const t_tbf_loop& l = p.tbf_loop[(4 * p.widx + p.nbr_rx_ts - 1) & 7];
    b.bsn = l.dummy_bsn;
    b.cs = l.cs;
    std::memcpy(b.data, l.data, sizeof l.data);
    b.p_data = &l;
    return;
  }
  l1s15_SendDummy(pos);
}

void l1s15_44DynamicTestSeq() {
  t_tran_plan& p = P();
  if (p.low_tx == 255) return;
  const u16 word = s_l1s_Gl.TestMode == 2 ? L1S_TX_NB_TEST : L1S_TX_NB_DYN;
  const u8 first = s_l1s_Gl.first_slot;
  for (u8 pos = p.low_tx; pos <= p.high_tx && pos < 7; ++pos) {
    const s32 ts = pos + first - 3;
    if (ts < 0 || ts > 7 || (p.ul_ts_alloc.ts & a_l1s_TsBitmap[ts]) == 0) continue;
    if (!l1s15_CanTransmit(pos)) {
      // A granted slot that cannot transmit still gives its test block up.
      if (l1s19_17ReadTbfDataQueueForTest(pos) != nullptr) l1s19_19HandleDataQueueForTest(pos);
      continue;
    }
    p.ts_usage[pos] = L1S_TS_DYNAMIC;
    ++p.nbr_tx_ts;
    s_l1s_Update.BitField_Tx[pos - 3] = word;
    l1s15_45SelectQueueForTbfTest(pos);
  }
}
