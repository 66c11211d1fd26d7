// Packet transfer in the frame part, on the real kernel in simulated time: the
// block plan (polling answers, dynamic and fixed allocation, purge to the
// multislot limits, the DSP allocation words), the uplink power per slot of
// GSM 05.08 10.2.1, the fixed allocation's start after its starting time, and
// the transfer results (allocation read-back, T3180, receive skips, decoded
// blocks to the RLC, PTCCH/D timing advance, ignored results). A driver task
// runs the frame part's functions; a higher-priority task stands in for the MAC
// and the RLC and records what they receive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "../l1a/l1a_report.h"
#include "dsp.h"
#include "kernel_harness.h"
#include "l1_frame.h"
#include "task_rig.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_pdch.h"
#include "l1s_tran.h"
#include "hw_dspjob.h"

namespace {

using Msg = task_rig::Received;
std::vector<Msg>& g_Msgs = task_rig::received();

// The receiver of a block indication releases its blocks (one part kept per block, empty).
void ReleaseBlocks(t_MsgHeader* h, Msg& msg) {
  if (h->v_OperationType != MP_pack_rx_PDCH_ind) return;
  auto* m = reinterpret_cast<t_pack_rx_PDCH_ind*>(h);
  msg.parts.resize(m->pdu_received.length);
  for (std::uint16_t i = 0; i < m->pdu_received.length && i < 4; ++i)
    RtkReleaseMemory(m->pdu_received.pdu_down_array[i].pdu_down.pdu_block);
}

void RunInTask(std::function<void()> body) {
  task_rig::run_in_task({.recorded = {PROCESS_MAC, PROCESS_RLU, PROCESS_RLD, PROCESS_L1A}, .on_message = ReleaseBlocks},
                        std::move(body));
}

std::vector<Msg> Of(t_OperationType op) {
  std::vector<Msg> v;
  for (const Msg& m : g_Msgs)
    if (m.op == op) v.push_back(m);
  return v;
}

t_tran_plan& Plan() { return s_l1s_Lo.tran.plan; }

// A fresh layer 1 in transfer, first slot 0, the timing advance known.
void Fresh() {
  l1s7_0InitGlobal();
  std::memset(&Plan(), 0, sizeof Plan());
  std::memset(&s_l1s_Update, 0, sizeof s_l1s_Update);
  s_l1s_Gl.mode = L1S_MODE_TRANSFER;
  s_l1s_Gl.first_slot = 0;
  s_l1s_Gprs.current_ta = 5;
  t_tran_plan& p = Plan();
  p.tbf_mode = {255, 255, 0};
  p.pdtch_freq_band = 2;  // GSM 900
  p.pmax = 5;
  p.basis_low_tx = p.basis_high_tx = 255;
  p.low_tx = p.high_tx = 255;
  for (auto& b : p.basis_rx) b = L1S_TS_FREE;
  for (auto& u : p.ts_usage) u = L1S_TS_FREE;
  p.pbcch_ts = p.bcch_low_ts = p.bcch_high_ts = p.sch_ts = 255;
  p.poll_att[0].polling_ts = p.poll_att[1].polling_ts = 255;
  p.last_dl_TBF_queue = L1_PQ_DL_ACK_NACK;
  p.dl_ack_nack_cntr = 2;
  p.dyn_alloc_var.ts_first_usf_match = 8;
  p.t3180 = L1S_T3180_BLOCKS;
}

// A queued uplink record as a producer fills it.
t_req Rec(std::uint8_t producer, std::uint8_t queue, std::uint8_t id, std::uint16_t frame, std::uint16_t qb,
          std::uint8_t type = 0, std::uint8_t priority = 0, std::uint8_t first_byte = 0) {
  t_req r{};
  r.tx.s_MsgHeader.s_FsmHeader.v_Length = sizeof(t_pack_tx_PDCH_req);
  r.tx.s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, producer);
  r.tx.s_MsgHeader.s_FsmHeader.s_Receiver = Rtk_Identity(0, L1S_PROCESS);
  r.tx.s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_tx_PDCH_req;
  r.tx.s_MsgHeader.v_queue_id = queue;
  r.tx.s_MsgHeader.v_message_id = id;
  r.tx.exec_time = {frame, qb};
  r.tx.pdu_up.pacch_nb.type = type;
  r.tx.pdu_up.pacch_nb.priority = priority;
  r.tx.pdu_up.pacch_nb.data[0] = first_byte;
  return r;
}
void Send(t_req r) { l1s19_0FifoSend(&r); }

struct Rej {
  std::uint8_t to, id, cause;
};
std::vector<Rej> Rejections() {
  std::vector<Rej> v;
  for (const Msg& m : Of(MP_pack_tx_PDCH_rej)) {
    auto r = m.As<t_pack_tx_PDCH_rej>();
    v.push_back({m.to, r.s_MsgHeader.v_message_id, r.cause});
  }
  return v;
}

// ---- Block plan ----------------------------------------------------------------------------------------

TEST(PacketTransfer, ThreeUplinkSlotsOfADynamicAllocationPlanTheLowerTwo) {
  RunInTask([] {
    Fresh();
    t_tran_plan& p = Plan();
    p.tbf_mode = {255, 0, 2};
    p.ul_ts_alloc.ts = 0xE0;  // timeslots 0, 1, 2
    for (std::uint8_t r = 0; r < 3; ++r) p.basis_rx[r] = L1S_TS_USF;
    p.basis_low_tx = 3;
    p.basis_high_tx = 5;
    pf_transfer_ul = l1s15_5DynamicSeq;
    l1s65_BlockStart();
    EXPECT_EQ(p.nbr_rx_ts, 3);
    EXPECT_EQ(p.ts_usage[3], L1S_TS_DYNAMIC);
    EXPECT_EQ(p.ts_usage[4], L1S_TS_DYNAMIC);
    EXPECT_EQ(p.ts_usage[5], L1S_TS_FREE) << "the highest transmit slot goes";
    EXPECT_EQ(p.low_tx, 3);
    EXPECT_EQ(p.high_tx, 4);
    // Transmissions sharing an index with a USF reception stay 0x0B00; the
    // purged slot only monitors its USF.
    EXPECT_EQ(s_l1s_Update.BitField_Tx[0], 0x0B00);
    EXPECT_EQ(s_l1s_Update.BitField_Tx[1], 0x0B00);
    EXPECT_EQ(s_l1s_Update.BitField_Tx[2], L1S_TX_USF_ONLY);
    EXPECT_EQ(s_l1s_Update.BitField_Rx[0], 2);
    EXPECT_EQ(s_l1s_Update.BitField_Rx[2], 2);
  });
  // Nothing queued: the two slots carry the dummy control block, nothing is refused.
  EXPECT_TRUE(Of(MP_pack_tx_PDCH_rej).empty());
}

TEST(PacketTransfer, ReceptionBesideATransmitSlotIsNotPlanned) {
  RunInTask([] {
    Fresh();
    t_tran_plan& p = Plan();
    p.tbf_mode = {0, 255, 0};
    p.basis_rx[2] = L1S_TS_DL_TBF;
    p.basis_rx[3] = L1S_TS_DL_TBF;
    // A reception at r is dropped when position r + 1 transmits (code 3 or less).
    l1_rig::set_frame(100);
    Send(Rec(PROCESS_MAC, L1_PQ_DL_CTRL_ACK, 1, 100, 625, 1));  // access-burst answer on timeslot 1 (position 4)
    l1s65_BlockStart();
    EXPECT_EQ(p.ts_usage[4], L1S_TS_POLL);
    EXPECT_EQ(p.ts_usage[3], L1S_TS_FREE);
    EXPECT_EQ(p.ts_usage[2], L1S_TS_DL_TBF);
    EXPECT_EQ(p.nbr_rx_ts, 1);
  });
  auto cnf = Of(MP_pack_tx_PDCH_rej);
  EXPECT_TRUE(cnf.empty());
}

// Four receptions, a dynamic slot and a polling answer beside it are one slot more than the block
// takes: the dynamic slot goes, the answer stays (3GPP TS 44.060 10.4.5: the polled block is
// answered in its RRBP block; the data block waits for the next USF).
TEST(PacketTransfer, APollingAnswerBesideADynamicSlotKeepsItsSlotWhenOneMustGo) {
  RunInTask([] {
    Fresh();
    t_tran_plan& p = Plan();
    p.tbf_mode = {0, 0, 2};
    p.ul_ts_alloc.ts = a_l1s_TsBitmap[1];  // uplink timeslot 1: position 4
    for (std::uint8_t r = 0; r < 4; ++r) p.basis_rx[r] = L1S_TS_DL_TBF;
    p.basis_low_tx = 4;
    p.basis_high_tx = 5;
    pf_transfer_ul = l1s15_5DynamicSeq;
    l1_rig::set_frame(100);
    Send(Rec(PROCESS_RLD, L1_PQ_UL_CTRL_ACK, 10, 100, 1250));  // timeslot 2: position 5
    l1s65_BlockStart();
    EXPECT_EQ(p.nbr_rx_ts, 4);
    EXPECT_EQ(p.ts_usage[5], L1S_TS_POLL);
    EXPECT_EQ(p.ts_usage[4], L1S_TS_FREE) << "the dynamic slot goes";
    EXPECT_EQ(p.low_tx, 5);
    EXPECT_EQ(p.high_tx, 5);
    EXPECT_EQ(p.polling_cntr, 1);
  });
  for (const Rej& r : Rejections()) ADD_FAILURE() << "refused: id " << int(r.id) << " cause " << int(r.cause);
}

// Two polling answers due in one block on non-adjacent slots: the earlier one stays.
struct PollCase {
  const char* name;
  std::uint16_t qb9, qb10;  // positions of the answers of queues 9 and 10
  std::uint8_t kept_pos;    // position planned
  std::uint8_t refused_id;  // message id refused with cause 1
};
class PollPairs : public ::testing::TestWithParam<PollCase> {};

TEST_P(PollPairs, TheEarlierSlotIsKeptTheOtherRefusedWithCause1) {
  const PollCase c = GetParam();
  RunInTask([c] {
    Fresh();
    l1_rig::set_frame(200);
    Send(Rec(PROCESS_MAC, L1_PQ_DL_CTRL_ACK, 9, 200, c.qb9));
    Send(Rec(PROCESS_MAC, L1_PQ_UL_CTRL_ACK, 10, 200, c.qb10));
    l1s65_9PollingSeq();
    t_tran_plan& p = Plan();
    EXPECT_EQ(p.polling_cntr, 1);
    EXPECT_EQ(p.poll_att[0].polling_ts, c.kept_pos);
    EXPECT_EQ(p.ts_usage[c.kept_pos], L1S_TS_POLL);
  });
  auto rej = Rejections();
  ASSERT_EQ(rej.size(), 1u);
  EXPECT_EQ(rej[0].id, c.refused_id);
  EXPECT_EQ(rej[0].cause, 1);
  EXPECT_EQ(rej[0].to, PROCESS_MAC);
}
INSTANTIATE_TEST_SUITE_P(Table, PollPairs,
                         ::testing::Values(PollCase{"LaterFirst", 1250, 0, 3, 9},      // TS 2 then TS 0
                                           PollCase{"EarlierFirst", 0, 1250, 3, 10}),  // TS 0 then TS 2
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PacketTransfer, AdjacentPollingAnswersAreBothPlannedInSlotOrder) {
  RunInTask([] {
    Fresh();
    l1_rig::set_frame(200);
    Send(Rec(PROCESS_MAC, L1_PQ_DL_CTRL_ACK, 9, 200, 625));  // TS 1: position 4
    Send(Rec(PROCESS_MAC, L1_PQ_UL_CTRL_ACK, 10, 200, 0));   // TS 0: position 3
    l1s65_9PollingSeq();
    t_tran_plan& p = Plan();
    EXPECT_EQ(p.polling_cntr, 2);
    EXPECT_EQ(p.poll_att[0].polling_ts, 3);
    EXPECT_EQ(p.poll_att[1].polling_ts, 4);
    EXPECT_EQ(p.poll_att[0].pol_msg.s_MsgHeader.v_message_id, 10);
  });
  EXPECT_TRUE(Rejections().empty());
}

TEST(PacketTransfer, AThirdPollingAnswerIsRefusedWithCause1) {
  RunInTask([] {
    Fresh();
    l1_rig::set_frame(300);
    Send(Rec(PROCESS_MAC, L1_PQ_DL_CTRL_ACK, 9, 300, 0));
    Send(Rec(PROCESS_MAC, L1_PQ_UL_CTRL_ACK, 10, 300, 625));
    Send(Rec(PROCESS_RLD, L1_PQ_DL_ACK_NACK, 7, 300, 625));
    l1s65_9PollingSeq();
    EXPECT_EQ(Plan().polling_cntr, 2);
  });
  auto rej = Rejections();
  ASSERT_EQ(rej.size(), 1u);
  EXPECT_EQ(rej[0].id, 7);
  EXPECT_EQ(rej[0].cause, 1);
  EXPECT_EQ(rej[0].to, PROCESS_RLD);
}

TEST(PacketTransfer, NormalBurstPollBeforeTheTimingAdvanceIsRefusedAnAccessBurstIsSent) {
  RunInTask([] {
    Fresh();
    s_l1s_Gprs.current_ta = 255;
    l1_rig::set_frame(400);
    Send(Rec(PROCESS_MAC, L1_PQ_DL_CTRL_ACK, 9, 400, 0, 0));  // normal burst
    l1s65_9PollingSeq();
    EXPECT_EQ(Plan().polling_cntr, 0);
    Send(Rec(PROCESS_MAC, L1_PQ_DL_CTRL_ACK, 19, 400, 0, 1));  // access burst
    l1s65_9PollingSeq();
    t_tran_plan& p = Plan();
    ASSERT_EQ(p.polling_cntr, 1);
    p.poll_att[0].pol_msg.pdu_up.pacch_ab.data[0] = 0x5A;
    l1s15_16PurgeTxTimeslots();
    l1s65_6UpdateDspAllocation();
    EXPECT_EQ(s_l1s_Update.BitField_Tx[0], L1S_TX_AB8);
    EXPECT_EQ(s_l1s_Update.BlkAdr[0], 0x5Au);
    EXPECT_EQ(p.tx_pdch_cnf[0].sending, 1);
  });
  auto rej = Rejections();
  ASSERT_EQ(rej.size(), 1u);
  EXPECT_EQ(rej[0].id, 9);
  EXPECT_EQ(rej[0].cause, 3);
}

// A downlink ack/nack due in every block and a waiting control message.
struct CreditCase {
  const char* name;
  std::uint8_t ctrl_priority, ack_priority;
  std::vector<std::uint8_t> served;  // queue of the answer in blocks 1..6
};
class AckNackCredit : public ::testing::TestWithParam<CreditCase> {};

TEST_P(AckNackCredit, QueuesServedBlockByBlock) {
  const CreditCase c = GetParam();
  std::vector<std::uint8_t> served;
  RunInTask([c, &served] {
    Fresh();
    for (std::uint16_t b = 0; b < c.served.size(); ++b) {
      const std::uint16_t fn = static_cast<std::uint16_t>(1000 + 4 * b);
      l1_rig::set_frame(fn);
      if (s_l1s_ControlMessageQueue.read_idx == s_l1s_ControlMessageQueue.write_idx)
        Send(Rec(PROCESS_MAC, L1_PQ_CTRL_MSG, 8, fn, 0, 0, c.ctrl_priority));
      Send(Rec(PROCESS_RLD, L1_PQ_DL_ACK_NACK, 7, fn, 0, 0, c.ack_priority));
      l1s65_9PollingSeq();
      served.push_back(Plan().polling_cntr == 1 ? Plan().poll_att[0].polling_queue_id : 0);
    }
  });
  EXPECT_EQ(served, c.served);
}
INSTANTIATE_TEST_SUITE_P(Table, AckNackCredit,
                         ::testing::Values(CreditCase{"ControlPriority2UsesTheCreditFirst", 2, 0, {7, 7, 8, 7, 8, 7}},
                                           CreditCase{"OtherControlPriorityAtOnce", 0, 0, {8, 7, 8, 7, 8, 7}},
                                           CreditCase{"AckNackPriority1AlwaysSent", 0, 1, {7, 7, 7, 7}}),
                         [](const auto& i) { return std::string(i.param.name); });

// A data block of the RLC uplink goes whole: the queue record holds its first 23 octets, the
// block it names (pdtch.p_data) all that its coding scheme carries (GSM 04.60 10.2.1: CS-1 23
// octets, CS-2 34, CS-3 40, CS-4 54); the DSP reads the transmit block from its number on.
TEST(PacketTransfer, DataBlockGoesWholeInEveryCodingScheme) {
  const std::size_t octets[4] = {23, 34, 40, 54};
  for (std::uint8_t cs = 0; cs < 4; ++cs) {
    SCOPED_TRACE(cs + 1);
    static t_pdtch_block whole{};
    whole.bsn = static_cast<u16>(20 + cs);
    whole.cs = cs;
    for (std::size_t k = 0; k < sizeof whole.data; ++k) whole.data[k] = static_cast<std::uint8_t>(0x80 + k);
    whole.data[0] = 0x08;  // CV 2
    RunInTask([cs] {
      Fresh();
      l1_rig::set_frame(500);
      t_req r = Rec(PROCESS_RLU, L1_PQ_TBF_DATA, 1, 0, 0);
      r.tx.pdu_up.pdtch.p_data = &whole;
      r.tx.pdu_up.pacch_nb.bsn = whole.bsn;
      r.tx.pdu_up.pacch_nb.cs = cs;
      std::memcpy(r.tx.pdu_up.pacch_nb.data, whole.data, sizeof r.tx.pdu_up.pacch_nb.data);
      Send(r);
      l1s15_40SelectQueueForTbf(3);
    });
    const t_tx_block& b = Plan().tx_ptr[3];
    EXPECT_EQ(b.bsn, whole.bsn);
    EXPECT_EQ(b.cs, cs);
    EXPECT_EQ(std::vector<std::uint8_t>(b.data, b.data + octets[cs]),
              std::vector<std::uint8_t>(whole.data, whole.data + octets[cs]));
  }
}

// Countdown value (bits 5..2 of the first RLC/MAC byte) against a waiting control block.
TEST(PacketTransfer, DataInCountdownIsNeverReplacedCountdown15LetsControlGoFirst) {
  RunInTask([] {
    Fresh();
    l1_rig::set_frame(500);
    Send(Rec(PROCESS_RLU, L1_PQ_TBF_DATA, 1, 0, 0, 0, 0, 0x3C));  // CV 15
    Send(Rec(PROCESS_MAC, L1_PQ_CTRL_MSG, 2, 500, 0));
    l1s15_40SelectQueueForTbf(3);
    EXPECT_EQ(Plan().ts_usage[3], L1S_TS_CTRL);
    EXPECT_EQ(Plan().tx_pdch_cnf[2].queue_id, L1_PQ_CTRL_MSG);
    l1s19_2QueueHandled(L1_PQ_CTRL_MSG);  // sent
    l1s19_9PurgeTBFDataQueue();
    Send(Rec(PROCESS_RLU, L1_PQ_TBF_DATA, 3, 0, 0, 0, 0, 0x08));  // behind: CV 2
    l1s19_2QueueHandled(L1_PQ_TBF_DATA);                          // the CV 15 block went
    Send(Rec(PROCESS_MAC, L1_PQ_CTRL_MSG, 4, 500, 0));
    Plan().ts_usage[4] = L1S_TS_FREE;
    l1s15_40SelectQueueForTbf(4);
    EXPECT_NE(Plan().ts_usage[4], L1S_TS_CTRL);
    EXPECT_NE(Plan().tx_ptr[4].p_data, nullptr);
  });
  auto rej = Rejections();
  ASSERT_EQ(rej.size(), 1u);
  EXPECT_EQ(rej[0].id, 4);
  EXPECT_EQ(rej[0].cause, 6);
}

// ---- Fixed allocation -----------------------------------------------------------------------------------

TEST(PacketTransfer, FixedBitmapIsUsedOneBitPerUplinkSlotAndExhaustionIsToldBeforeTheLastBit) {
  std::vector<std::vector<std::uint8_t>> tx;  // positions transmitting per block
  std::vector<std::size_t> exhaust_at;        // exhaustion indications after each block
  RunInTask([&] {
    Fresh();
    t_tran_plan& p = Plan();
    p.tbf_mode = {255, 0, 1};
    p.ul_ts_alloc.ts = 0x60;  // timeslots 1 and 2: positions 4 and 5
    p.basis_low_tx = 4;
    p.basis_high_tx = 5;
    p.ul_fixed_alloc.dl_control_timeslot = 0;
    p.basis_rx[0] = L1S_TS_PACCH;
    p.ul_fixed_alloc.ul_allocation_bitmap_length = 5;
    p.ul_fixed_alloc.a[0] = 0xD8;  // 1 1 0 1 1
    p.fixed_alloc_var = {};
    p.fixed_alloc_var.remaining_alloc = 5;
    p.fixed_alloc_var.mask = 128;
    p.fixed_alloc_var.ul_tbf_switch_on = 1;
    p.fixed_alloc_var.alloc_length = 5;
    pf_transfer_ul = l1s15_1FixedBlockSeq;
    for (int b = 0; b < 4; ++b) {
      l1_rig::set_frame(static_cast<std::uint16_t>(600 + 4 * b));
      l1s65_BlockStart();
      std::vector<std::uint8_t> pos;
      for (std::uint8_t i = 3; i < 7; ++i)
        if (p.ts_usage[i] == L1S_TS_FIXED) pos.push_back(i);
      tx.push_back(pos);
      exhaust_at.push_back(Of(MP_pack_exhaust_alloc_ind).size());
    }
    // Exhausted: the uplink timeslots are listened to as PACCH.
    EXPECT_EQ(p.basis_rx[1], L1S_TS_PACCH);
    EXPECT_EQ(p.basis_rx[2], L1S_TS_PACCH);
  });
  EXPECT_EQ(tx, (std::vector<std::vector<std::uint8_t>>{{4, 5}, {5}, {4}, {}}));
  EXPECT_EQ(exhaust_at, (std::vector<std::size_t>{0, 0, 1, 1}));
}

TEST(PacketTransfer, BlocksElapsedSinceAStartingTimeFollowThe52Multiframe) {
  RunInTask([] {
    EXPECT_EQ(l1s15_BlocksElapsed(600), 138);  // 2 x 48 + 24 + 12 + 6, remainder 2 frames
    EXPECT_EQ(l1s15_BlocksElapsed(13), 3);
    EXPECT_EQ(l1s15_BlocksElapsed(12), 3);
    EXPECT_EQ(l1s15_BlocksElapsed(52), 12);
    EXPECT_EQ(l1s15_BlocksElapsed(0), 0);
  });
}

struct LateCase {
  const char* name;
  std::uint16_t late;          // frames between the starting time and the next frame
  std::uint8_t ul_ts, period;  // uplink timeslot bitmap, block periods
  std::uint16_t remaining;
  std::uint8_t mask, index;
};
class LateStart : public ::testing::TestWithParam<LateCase> {};
TEST_P(LateStart, BitsAlreadyDueAreSkipped) {
  const LateCase c = GetParam();
  RunInTask([c] {
    Fresh();
    t_tran_plan& p = Plan();
    p.tbf_mode = {255, 0, 1};
    p.ul_ts_alloc.ts = c.ul_ts;
    p.ul_fixed_alloc.ul_blockperiod = c.period;
    p.ul_fixed_alloc.ul_allocation_bitmap_length = 128;
    l1_rig::set_frame(5000);
    p.starting_time = static_cast<std::uint16_t>(5001 - c.late);
    l1s15_FixedAllocStart();
    EXPECT_EQ(p.fixed_alloc_var.ul_tbf_switch_on, 1);
    EXPECT_EQ(p.fixed_alloc_var.remaining_alloc, c.remaining);
    if (c.remaining != 0) {
      EXPECT_EQ(p.fixed_alloc_var.mask, c.mask);
      EXPECT_EQ(p.fixed_alloc_var.bitmap_index, c.index);
    }
  });
}
INSTANTIATE_TEST_SUITE_P(Table, LateStart,
                         ::testing::Values(
                             // 600 frames: 138 blocks, x 3 timeslots = 414 bits: the whole bitmap.
                             LateCase{"SixHundredFramesThreeSlots", 600, 0xE0, 0, 0, 0, 0},
                             LateCase{"SixHundredFramesBlockPeriods", 600, 0xE0, 1, 0, 0, 0},
                             // 100 frames: 23 blocks; one slot: bit 23 next (byte 2, mask 1).
                             LateCase{"HundredFramesOneSlot", 100, 0x80, 0, 105, 1, 2},
                             // With block periods the walk goes from the end: bit 104 next.
                             LateCase{"HundredFramesBlockPeriods", 100, 0x80, 1, 105, 128, 13}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- Uplink power ------------------------------------------------------------------------------------------

TEST(PacketTransfer, UplinkPowerPerSlotFromGammaAlphaAndC) {
  RunInTask([] {
    Fresh();
    t_tran_plan& p = Plan();
    p.pdtch_freq_band = 2;  // GSM 900: Gamma0 = 39 dBm
    p.pmax = 5;             // 33 dBm
    p.alpha = 10;
    p.low_tx = 3;
    p.high_tx = 4;
    p.nbr_tx_ts = 2;
    p.gamma_ts[0] = 5;           // 10 dB
    p.gamma_ts[1] = 32;          // no gamma: PMAX
    s_l1s_Gprs.c_algo.cn = 124;  // C = -48 dBm
    l1s65_18TxPowerCoefficients();
    // alpha 1 at C = -48 dBm: P = Gamma0 - GammaCH = 29 dBm, level 7 (GSM 05.05).
    EXPECT_EQ(s_l1s_TxPower.PwrInd[0], 7);
    EXPECT_EQ(s_l1s_TxPower.PwrInd[1], 0);
    EXPECT_EQ(s_l1s_TxPower.PwrInd[2], 5);
    EXPECT_EQ(s_l1s_TxPower.PwrInd[3], 1);
    EXPECT_EQ(s_l1s_TxPower.TS_nb, 2);
    EXPECT_EQ(v_dsp_CtrlSetPwrInd[0], 7) << "sent to the DSP";
    // The same plan again: no power command.
    v_dsp_CtrlSetPwrInd[0] = 0xEE;
    l1s65_18TxPowerCoefficients();
    EXPECT_EQ(v_dsp_CtrlSetPwrInd[0], 0xEE);
    // A lower C (-58 dBm, 20 half-dB less) at alpha 0.5 raises the power by 5 dB.
    p.alpha = 5;
    s_l1s_Gprs.c_algo.cn = 104;
    l1s65_18TxPowerCoefficients();
    EXPECT_EQ(s_l1s_TxPower.PwrInd[0], 5);  // 29 + 5 = 34 dBm > PMAX 33 dBm: PMAX
  });
}

struct LevelCase {
  std::uint8_t band;
  std::int16_t dbm;
  std::uint8_t level;
};
TEST(PacketTransfer, DbmToPowerControlLevelFollowsGsm0505) {
  const LevelCase cases[] = {{2, 33, 2}, {2, 29, 7}, {2, 5, 19},  {2, 13, 15}, {4, 30, 0},
                             {4, 0, 15}, {4, 16, 7}, {4, 32, 31}, {4, 36, 29}};
  RunInTask([&] {
    Fresh();
    for (const LevelCase& c : cases) {
      Plan().pdtch_freq_band = c.band;
      EXPECT_EQ(l1s15_39CnToLevel(c.dbm), c.level) << int(c.band) << " " << c.dbm;
    }
    Plan().pdtch_freq_band = 2;
    Plan().pmax = 5;
    EXPECT_EQ(l1s15_38PmaxToHalfdBm(), 66);
    Plan().pdtch_freq_band = 4;
    Plan().pmax = 0;
    EXPECT_EQ(l1s15_38PmaxToHalfdBm(), 60);
    Plan().pmax = 30;
    EXPECT_EQ(l1s15_38PmaxToHalfdBm(), 68);
  });
}

// ---- Results ---------------------------------------------------------------------------------------------------

// The allocation answer as the DSP gives it: transmit bits low, receive bits high.
void AllocationResult(std::uint16_t word) {
  v_dsp_QueueId = 5;
  s_l1s_Gl.QueueType = 5;
  a_Dsp_JobResult[5].words[0] = word;
  l1s67_1HandleResults(L1S_RES_ALLOC_DYN);
}

TEST(PacketTransfer, T3180ExpiresOnceAfter251BlocksWithoutTransmission) {
  RunInTask([] {
    Fresh();
    Plan().tbf_mode = {255, 0, 2};
    for (int b = 0; b < 250; ++b) AllocationResult(0);
    EXPECT_TRUE(Of(MP_pack_T3180_expiry_ind).empty());
    AllocationResult(0);
    for (int b = 0; b < 20; ++b) AllocationResult(0);
    EXPECT_EQ(Of(MP_pack_T3180_expiry_ind).size(), 1u);
    AllocationResult(0x0001);  // a transmission restarts the count
    EXPECT_EQ(Plan().t3180, 250);
  });
  auto exp = Of(MP_pack_T3180_expiry_ind);
  ASSERT_EQ(exp.size(), 1u);
  EXPECT_EQ(exp[0].to, PROCESS_RLU);
}

TEST(PacketTransfer, OneReceptionFewerSkipsItsResultsAndTheIndicationCarriesOneBlockFewer) {
  RunInTask([] {
    Fresh();
    t_tran_plan& p = Plan();
    p.tbf_mode = {0, 0, 2};
    p.tfi = 3;
    // Two receptions commanded; the DSP turned the second slot into a transmission.
    s_l1s_Update.BitField_Rx[0] = 1;
    s_l1s_Update.BitField_Rx[1] = 1;
    p.nbr_rx_ts = 2;
    l1s65_TakeRxBuffers();  // descriptor 0 with two buffers; widx moves on
    p.widx = 0;
    t_rx_ptr& d = s_l1s_Lo.tran.ts_attribute.rx_ptr[0];
    for (int k = 0; k < 2; ++k) {
      auto* b = static_cast<t_pdu_block*>(d.pdu_down_array[k].pdu_block);
      ASSERT_NE(b, nullptr);
      b->data[0] = 0x00;    // RLC data block
      b->data[1] = 3 << 1;  // TFI 3
    }
    AllocationResult(0x0102);  // received slot 0, transmitted on index 1
    EXPECT_EQ(p.dyn_alloc_var.rx_to_skip, 1);
    EXPECT_EQ(p.dyn_alloc_var.dma_to_skip[0], 1);
    EXPECT_EQ(p.rx_ts_granted[0], 1);
    // The block results: the skipped slot's expectation is consumed, its buffer given back.
    s_l1s_Gl.QueueType = 4;
    l1s56_16ExpectOnQueue(L1S_RES_RX_BLOCK, 4, HW_DSPJOB_PACKET_RESULT);
    l1s56_16ExpectOnQueue(L1S_RES_RX_BLOCK, 4, HW_DSPJOB_PACKET_RESULT);
    (void)l1s60_1GetExpectCode();  // the one being treated
    l1s67_1HandleResults(L1S_RES_RX_BLOCK);
    EXPECT_EQ(d.pdu_down_array[1].pdu_block, nullptr);
    EXPECT_TRUE(l1s6_18CheckExpectedCodeArray()) << "the skipped expectation is gone";
    v_dsp_MsgLen = 8;
    std::memset(a_Dsp_JobResult[4].words, 0, sizeof a_Dsp_JobResult[4].words);
    l1s67_1HandleResults(L1S_RES_RX_SUMMARY);
    EXPECT_EQ(p.ridx, 1);
  });
  auto ind = Of(MP_pack_rx_PDCH_ind);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].to, PROCESS_RLD);
  EXPECT_EQ(ind[0].parts.size(), 1u);
}

TEST(PacketTransfer, BlocksOfAnotherTfiAreFilteredControlBlocksPass) {
  RunInTask([] {
    Fresh();
    t_tran_plan& p = Plan();
    p.tfi = 3;
    p.nbr_rx_ts = 3;
    l1s65_TakeRxBuffers();
    t_rx_ptr& d = s_l1s_Lo.tran.ts_attribute.rx_ptr[0];
    const std::uint8_t first[3][2] = {{0x00, 3 << 1}, {0x00, 4 << 1}, {0x40, 0}};  // own, other TFI, control
    for (int k = 0; k < 3; ++k) {
      auto* b = static_cast<t_pdu_block*>(d.pdu_down_array[k].pdu_block);
      b->data[0] = first[k][0];
      b->data[1] = first[k][1];
    }
    EXPECT_EQ(l1s15_12TfiFilter(0), 0);
    EXPECT_EQ(l1s15_12TfiFilter(1), 2);
    EXPECT_EQ(l1s15_12TfiFilter(2), 0);
    l1s69_4SendMpPackRxPDCHInd();
  });
  auto ind = Of(MP_pack_rx_PDCH_ind);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].parts.size(), 2u);
}

TEST(PacketTransfer, AnEmptyPool20DropsThatSlotsReceptionWithANonBlockingReport) {
  L1Reports reports;
  RunInTask([] {
    Fresh();
    std::vector<void*> held;
    while (void* b = RtkGetPoolMemoryNoTrap(L1_PDU_BLOCK_POOL)) held.push_back(b);
    RtkReleaseMemory(held.back());  // one buffer left
    held.pop_back();
    t_tran_plan& p = Plan();
    p.nbr_rx_ts = 2;
    l1s65_TakeRxBuffers();
    t_rx_ptr& d = s_l1s_Lo.tran.ts_attribute.rx_ptr[0];
    EXPECT_NE(d.pdu_down_array[0].pdu_block, nullptr);
    EXPECT_EQ(d.pdu_down_array[1].pdu_block, nullptr);
    EXPECT_NE(s_l1s_RxGprs.BLK_adr[0], 0u);
    EXPECT_EQ(s_l1s_RxGprs.BLK_adr[1], 0u) << "never a null address to the DSP";
    p.rx_ts_granted[0] = 2;
    l1s69_4SendMpPackRxPDCHInd();
    for (void* b : held) RtkReleaseMemory(b);
  });
  EXPECT_EQ(reports.NonBlocking(), std::vector<std::uint32_t>{L1S_ERR_TRAN_POOL_EMPTY});
  auto ind = Of(MP_pack_rx_PDCH_ind);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].parts.size(), 1u);
}

struct TaCase {
  const char* name;
  std::uint8_t before, byte, after;
};
class PtcchTa : public ::testing::TestWithParam<TaCase> {};
TEST_P(PtcchTa, TimingAdvanceFromTheMobilesByte) {
  const TaCase c = GetParam();
  RunInTask([c] {
    Fresh();
    s_l1s_Gprs.tai = 5;
    s_l1s_Gprs.current_ta = c.before;
    v_dsp_QueueId = 0;
    s_l1s_Gl.QueueType = 0;
    t_dsp_Rx_NB_Decode& r = a_Dsp_JobResult[0].rxnbdecode;
    std::memset(&r, 0, sizeof r);
    r.Foi_Re = 1;
    // The DSP delivers the block's bytes pairwise swapped; byte 5 is the odd one of pair 2.
    r.Data[4] = c.byte;
    l1s67_1HandleResults(177);
    EXPECT_EQ(s_l1s_Gprs.current_ta, c.after);
  });
}
INSTANTIATE_TEST_SUITE_P(Table, PtcchTa,
                         ::testing::Values(TaCase{"NoUpdate", 12, 0x7F, 12}, TaCase{"Seventy", 12, 70, 63},
                                           TaCase{"Twenty", 12, 20, 20}),
                         [](const auto& i) { return std::string(i.param.name); });

// An ignored block result gives back the buffers of its own block only, the oldest whose results
// are due; a block taken after it keeps its buffers, and a second give-back is harmless.
TEST(PacketTransfer, IgnoredResultsGiveBackTheirOwnBlocksBuffersAndASecondFreeIsHarmless) {
  RunInTask([] {
    Fresh();
    t_tran_plan& p = Plan();
    p.nbr_rx_ts = 4;
    l1s65_TakeRxBuffers();
    l1s65_TakeRxBuffers();
    const t_rx_ptr* rx = s_l1s_Lo.tran.ts_attribute.rx_ptr;
    for (int d = 0; d < 2; ++d)
      for (const t_pdu_down& b : rx[d].pdu_down_array) EXPECT_NE(b.pdu_block, nullptr);
    l1s17_3HandleResults(L1S_RES_RX_SUMMARY + L1S_EXPECT_IGNORED);
    for (const t_pdu_down& b : rx[0].pdu_down_array) EXPECT_EQ(b.pdu_block, nullptr);
    for (const t_pdu_down& b : rx[1].pdu_down_array) EXPECT_NE(b.pdu_block, nullptr) << "the later block's";
    l1s17_3HandleResults(L1S_RES_RX_SUMMARY + L1S_EXPECT_IGNORED);  // the later block's own
    l1s17_3HandleResults(L1S_RES_RX_BLOCK + L1S_EXPECT_IGNORED);    // a second give-back: nothing due
    for (int d = 0; d < 2; ++d)
      for (const t_pdu_down& b : rx[d].pdu_down_array) EXPECT_EQ(b.pdu_block, nullptr);
    // Every buffer is back in the pool.
    std::vector<void*> held;
    while (void* b = RtkGetPoolMemoryNoTrap(L1_PDU_BLOCK_POOL)) held.push_back(b);
    EXPECT_GE(held.size(), 8u);
    for (void* b : held) RtkReleaseMemory(b);
  });
}

TEST(PacketTransfer, CyclicHoppingFourCarriersMaio1AtFrame10TakesIndex3) {
  RunInTask([] {
    t_ma_list ma{};
    ma.nb_freq = 4;
    ma.twoNbinLessOne = 3;
    const std::uint16_t arfcn[4] = {10, 20, 30, 40};
    std::memcpy(ma.arfcn, arfcn, sizeof arfcn);
    l1_rig::set_frame(10);
    s_l1s_Gl.t1 = 0;
    s_l1s_Gl.t2 = 10;
    s_l1s_Gl.t3 = 10;
    EXPECT_EQ(l1s66_19CalcArfcn(&ma, 1, 0), 40);  // (10 + 1) mod 4 = 3
  });
}

}  // namespace

namespace {

// ---- Entry and the frames of a block ----------------------------------------------------------------------

// A transfer order at the head of the mode queue.
t_pack_mode_transfer_req& Order() {
  return *reinterpret_cast<t_pack_mode_transfer_req*>(s_l1s_Fifo[L1_QUEUE_MODE].buf);
}

void DownAndUpOnTs2And3(std::uint32_t fn) {
  t_pack_mode_transfer_req& r = Order();
  std::memset(&r, 0, sizeof r);
  r.gsm_time.fn_mod42432 = static_cast<std::uint16_t>(fn % 42432);
  r.gsm_time.fn_div42432 = static_cast<std::uint16_t>(fn / 42432);
  r.dl_action = 0;
  r.ul_action = 0;
  r.mac_mode = 2;
  r.dl_tfi = 3;
  r.dl_ts_alloc = 0x30;
  r.ul_ts_alloc = 0x30;
  r.usf[2] = 5;
  r.usf[3] = 6;
  r.tlli = 0x12345678;
  r.packet_ta = {3, 0, 2, 0, 2};
  r.bts_down_pwr_control[0] = 255;
  std::memset(r.gamma, 5, sizeof r.gamma);
  r.alpha = 10;
  r.pmax = 5;
  r.bsic = 7;
  r.tsc = 2;
  r.starting_time = 0xFFFF;
  r.freq_alloc.freq_band = 2;
  r.freq_alloc.nb_freq = 255;
}

// The live expectations of one queue, oldest first.
std::vector<std::uint16_t> Expected(std::uint8_t q) {
  std::vector<std::uint16_t> v;
  const std::size_t base = q * L1S_EXPECT_SLOTS;
  std::size_t i = static_cast<std::size_t>(s_l1s_Gl.rret[q] - s_l1s_Gl.ret);
  const std::size_t w = static_cast<std::size_t>(s_l1s_Gl.wret[q] - s_l1s_Gl.ret);
  while (i != w) {
    if (s_l1s_Gl.ret[i] != 0 && s_l1s_Gl.ret[i] != L1S_EXPECT_CANCELLED) v.push_back(s_l1s_Gl.ret[i]);
    i = i + 1 >= base + L1S_EXPECT_SLOTS ? base : i + 1;
  }
  return v;
}

TEST(PacketTransfer, EntryTakesTheOrderOverOnTheSlotLine) {
  RunInTask([] {
    l1s7_0InitGlobal();
    s_l1s_Lo.tran.last_mode = L1S_MODE_PACK_IDLE_52;
    s_l1s_Gl.mode = L1S_MODE_TRANSFER_ORDERED;  // as the control loop runs the entry
    DownAndUpOnTs2And3(26 * 7 + 25);            // an idle frame
    l1s15_0TranInit();
    const t_tran_plan& p = Plan();
    EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_TRANSFER);
    EXPECT_EQ(s_l1s_Gl.first_slot, 2);
    EXPECT_EQ(p.fn_mod416_div26, 8) << "7, plus the advance of the entry's idle frame";
    EXPECT_EQ(p.basis_rx[0], L1S_TS_DL_TBF) << "the downlink TBF overrides the USF monitoring";
    EXPECT_EQ(p.basis_rx[1], L1S_TS_DL_TBF);
    EXPECT_EQ(p.basis_rx[2], L1S_TS_FREE);
    EXPECT_EQ(p.basis_low_tx, 3);
    EXPECT_EQ(p.basis_high_tx, 4);
    EXPECT_EQ(p.exp_code_upd_alloc, L1S_RES_ALLOC_DYN);
    EXPECT_EQ(pf_transfer_ul, &l1s15_5DynamicSeq);
    EXPECT_EQ(p.t3180, 250);
    EXPECT_EQ(p.tfi, 3);
    EXPECT_EQ(s_l1s_Gprs.current_ta, 3);
    // The DSP's start: dynamic allocation, the USF of each uplink timeslot with its relative slot.
    EXPECT_EQ(s_l1s_StartPdtch.TransferMode, 2);
    EXPECT_EQ(s_l1s_StartPdtch.TS_USFNb, 2);
    EXPECT_EQ(s_l1s_StartPdtch.USF[0], 5);
    EXPECT_EQ(s_l1s_StartPdtch.USF[1], 0);
    EXPECT_EQ(s_l1s_StartPdtch.USF[2], 6);
    EXPECT_EQ(s_l1s_StartPdtch.USF[3], 1);
    // The TLLI in the PACKET UPLINK DUMMY CONTROL BLOCK (bytes 4 to 8 of the DSP block).
    const std::uint8_t tlli[5] = {0x0C, 0x48, 0xD1, 0x59, 0xE3};
    EXPECT_EQ(0, std::memcmp(a_l1s_DummyControlBlock + 4, tlli, 5));
  });
}

// The PDTCH's carriers come with the transfer order (allocation 33): without a list the BCCH
// carrier, else the order's list, which the transmit frequency is taken from.
struct PdtchList {
  std::uint8_t nb_freq;
  std::vector<std::uint16_t> ma;
  std::vector<std::uint16_t> expected;
};
class EntryPdtchList : public ::testing::TestWithParam<PdtchList> {};
TEST_P(EntryPdtchList, TheOrdersCarriersAreInstalled) {
  const PdtchList c = GetParam();
  RunInTask([c] {
    l1s7_0InitGlobal();
    s_l1s_Gl.c0_arfcn = 20;
    s_l1s_Lo.tran.last_mode = L1S_MODE_PACK_IDLE_52;
    s_l1s_Gl.mode = L1S_MODE_TRANSFER_ORDERED;
    DownAndUpOnTs2And3(26 * 7 + 25);
    Order().freq_alloc.nb_freq = c.nb_freq;
    Order().freq_alloc.hsn = 0;
    Order().freq_alloc.maio = 0;
    std::copy(c.ma.begin(), c.ma.end(), Order().freq_alloc.ma);
    l1s15_0TranInit();
    const t_ma_list* ma = s_l1s_Gprs.ma_list[33];
    ASSERT_NE(ma, nullptr);
    EXPECT_EQ(std::vector<std::uint16_t>(ma->arfcn, ma->arfcn + ma->nb_freq), c.expected);
    if (c.expected.size() == 1) {
      EXPECT_EQ(l1s8_20GprsTxFreq(), c.expected[0]);
    }
    RtkReleaseMemory(s_l1s_Gprs.ma_list[33]);
    s_l1s_Gprs.ma_list[33] = nullptr;
  });
}
INSTANTIATE_TEST_SUITE_P(Table, EntryPdtchList,
                         ::testing::Values(PdtchList{255, {}, {20}}, PdtchList{0, {}, {20}}, PdtchList{1, {40}, {40}},
                                           PdtchList{3, {40, 50, 60}, {40, 50, 60}}));

TEST(PacketTransfer, ASingleBlockWhoseStartingTimeHasPassedIsRefusedWithCause2) {
  RunInTask([] {
    l1s7_0InitGlobal();
    s_l1s_Lo.tran.last_mode = L1S_MODE_PACK_IDLE_52;
    s_l1s_Gl.mode = L1S_MODE_TRANSFER_ORDERED;  // as the control loop runs the entry
    DownAndUpOnTs2And3(10000);
    t_pack_mode_transfer_req& r = Order();
    r.dl_action = 255;
    r.ul_action = 4;
    r.ul_ts_alloc = 0x20;
    r.starting_time = static_cast<std::uint16_t>(10001 - 600);
    l1_rig::set_frame(10000);
    Send(Rec(PROCESS_MAC, L1_PQ_CTRL_MSG, 44, 0, 0));
    l1s15_0TranInit();
    EXPECT_EQ(Plan().fixed_alloc_var.remaining_alloc, 0);
    EXPECT_EQ(pf_transfer_ul, &l1s15_1FixedBlockSeq);
  });
  auto rej = Rejections();
  ASSERT_EQ(rej.size(), 1u);
  EXPECT_EQ(rej[0].id, 44);
  EXPECT_EQ(rej[0].cause, 2);
}

TEST(PacketTransfer, ABlockAnnouncesItsResultsInTheOrderTheDspGivesThem) {
  RunInTask([] {
    l1s7_0InitGlobal();
    s_l1s_Lo.tran.last_mode = L1S_MODE_PACK_IDLE_52;
    s_l1s_Gl.mode = L1S_MODE_TRANSFER_ORDERED;  // as the control loop runs the entry
    DownAndUpOnTs2And3(26 * 16 * 3);            // t2 = 0
    p_dsp_TxBuffPtr = a_dsp_TxBuffer + DSP_TX_HALF * v_dsp_DownBuffer;
    l1s15_0TranInit();
    for (std::uint32_t fn = 26 * 16 * 3; fn < 26 * 16 * 3 + 4; ++fn) {
      // Each frame's commands go into an emptied half of the command buffer (the flush's work).
      p_dsp_TxBuffPtr = a_dsp_TxBuffer + DSP_TX_HALF * v_dsp_DownBuffer;
      l1_rig::set_frame(static_cast<std::uint16_t>(fn));
      l1s6_14SetT123();
      l1s65_10TranSeq();
    }
    const t_tran_plan& p = Plan();
    EXPECT_EQ(p.nbr_rx_ts, 2);
    EXPECT_EQ(p.nbr_tx_ts, 2);
    // The allocation, then per burst the two receive slots (on the BCCH carrier, which the order
    // names by giving no list: first one 163, then 152), the transmission of burst 0, and after
    // burst 3 one block per slot and the summary. Frame 2 adds a serving-carrier measurement
    // (159) after its bursts (the BA list is empty).
    EXPECT_EQ(Expected(5), (std::vector<std::uint16_t>{L1S_RES_ALLOC_DYN}));
    EXPECT_EQ(Expected(0), (std::vector<std::uint16_t>{163, 152, 163, 152, 163, 152, 159, 163, 152}));
    EXPECT_EQ(Expected(1), (std::vector<std::uint16_t>{L1S_RES_TX0}));
    EXPECT_EQ(Expected(4), (std::vector<std::uint16_t>{L1S_RES_RX_BLOCK, L1S_RES_RX_BLOCK}));
    EXPECT_EQ(Expected(3), (std::vector<std::uint16_t>{L1S_RES_RX_SUMMARY}));
    // The two receive buffers of the block are in the command, the descriptor toggled.
    EXPECT_NE(s_l1s_RxGprs.BLK_adr[0], 0u);
    EXPECT_NE(s_l1s_RxGprs.BLK_adr[1], 0u);
    EXPECT_EQ(s_l1s_RxGprs.BLK_adr[2], 0u);
    EXPECT_EQ(p.widx, 1);
    EXPECT_EQ(p.rx_length[0], 2);
    l1s15_FreeRxBuffers();
  });
}

}  // namespace

namespace {

// ---- New orders while block results are due -----------------------------------------------------------------

constexpr std::uint32_t kFn0 = 26 * 16 * 3;  // t2 = 0

// A transfer order (both TBFs on timeslots 2 and 3, downlink TFI 3) taking effect in frame fn.
void OrderAt(std::uint32_t fn) {
  s_l1s_Gl.mode = L1S_MODE_TRANSFER_ORDERED;  // as the control loop runs the entry
  DownAndUpOnTs2And3(fn);
  p_dsp_TxBuffPtr = a_dsp_TxBuffer + DSP_TX_HALF * v_dsp_DownBuffer;
  l1s15_0TranInit();
}

// One frame of the transfer sequence, after the frame check's wrap of the expectation queues.
void FrameAt(std::uint32_t fn) {
  l1s58_10CheckWraparound();
  // Each frame's commands go into an emptied half of the command buffer (the flush's work).
  p_dsp_TxBuffPtr = a_dsp_TxBuffer + DSP_TX_HALF * v_dsp_DownBuffer;
  l1_rig::set_frame(static_cast<std::uint16_t>(fn));
  l1s6_14SetT123();
  l1s65_10TranSeq();
}

// The DSP's answers to the bursts, transmissions and measurements of the frames so far are not
// what these tests follow: their expectations go unread (the block, summary and allocation
// queues 3 to 5 stay).
void DropBurstAnswers() {
  for (std::uint8_t q = 0; q < 3; ++q) {
    s_l1s_Gl.rret[q] = s_l1s_Gl.wret[q];
    s_l1s_Gl.rdebug[q] = s_l1s_Gl.wdebug[q];
  }
}

// The four frames of a block period from frame `from`.
void BlockAt(std::uint32_t from) {
  for (std::uint32_t fn = from; fn < from + 4; ++fn) FrameAt(fn);
}

// The DSP's answer on `queue`, handled as the frame part takes it: the next expectation of the
// queue names it (the DSP's words all zero: a block read leaves what its buffer holds).
void DspAnswers(std::uint8_t queue, std::uint16_t word0 = 0) {
  v_dsp_QueueId = queue;
  v_dsp_MsgLen = 8;
  std::memset(a_Dsp_JobResult[queue].words, 0, sizeof a_Dsp_JobResult[queue].words);
  a_Dsp_JobResult[queue].words[0] = word0;
  l1s60_0HandleResults(queue);
}

// A block period with the DSP's allocation answer `alloc` (high octet: the receptions it
// performs) in its second frame, while the block's descriptor is the one being planned.
void BlockAnsweredAt(std::uint32_t from, std::uint16_t alloc) {
  FrameAt(from);
  DspAnswers(5, alloc);
  for (std::uint32_t fn = from + 1; fn < from + 4; ++fn) FrameAt(fn);
  DropBurstAnswers();
}

// The results of a block whose `received` receptions the DSP performed: one block result each
// and the summary.
void BlockResults(int received) {
  for (int k = 0; k < received; ++k) DspAnswers(4);
  DspAnswers(3);
}

// Descriptor d's buffers now, each marked as an RLC data block of TFI 3.
std::vector<void*> Buffers(std::uint8_t d) {
  std::vector<void*> v;
  for (t_pdu_down& b : s_l1s_Lo.tran.ts_attribute.rx_ptr[d].pdu_down_array)
    if (b.pdu_block != nullptr) {
      v.push_back(b.pdu_block);
      static_cast<t_pdu_block*>(b.pdu_block)->data[0] = 0x00;
      static_cast<t_pdu_block*>(b.pdu_block)->data[1] = 3 << 1;
    }
  return v;
}

// Pool-20 buffers free now.
std::size_t FreeBlockBuffers() {
  std::vector<void*> held;
  while (void* b = RtkGetPoolMemoryNoTrap(L1_PDU_BLOCK_POOL)) held.push_back(b);
  for (void* b : held) RtkReleaseMemory(b);
  return held.size();
}

bool InPool(void* p) {
  std::vector<void*> held;
  while (void* b = RtkGetPoolMemoryNoTrap(L1_PDU_BLOCK_POOL)) held.push_back(b);
  const bool in = std::count(held.begin(), held.end(), p) != 0;
  for (void* b : held) RtkReleaseMemory(b);
  return in;
}

// A new transfer order while a block's results are still due makes them ignored. The first block
// planned after the order takes the other descriptor; the old block's ignored results give back
// only the old block's buffers, so the new block's buffers, which the DSP writes into, stay out of
// the pool and the new block goes to the RLC once.
TEST(PacketTransfer, TheBlockPlannedAfterANewOrderKeepsItsBuffersAndIsDeliveredOnce) {
  RunInTask([] {
    l1s7_0InitGlobal();
    s_l1s_Lo.tran.last_mode = L1S_MODE_PACK_IDLE_52;
    OrderAt(kFn0);
    BlockAt(kFn0);  // the old block, on descriptor 0: its results are due
    t_tran_plan& p = Plan();
    t_rx_ptr* rx = s_l1s_Lo.tran.ts_attribute.rx_ptr;
    ASSERT_EQ(p.rx_length[0], 2);
    // The new order: every result still due is ignored, the plan starts again.
    s_l1s_Lo.tran.last_mode = L1S_MODE_TRANSFER;
    l1s8_2ModeIgnDspRead();
    OrderAt(kFn0 + 4);
    BlockAt(kFn0 + 4);
    ASSERT_EQ(p.rx_length[1], 2) << "the new block is on descriptor 1";
    void* const kept[2] = {rx[1].pdu_down_array[0].pdu_block, rx[1].pdu_down_array[1].pdu_block};
    ASSERT_NE(kept[0], nullptr);
    ASSERT_NE(kept[1], nullptr);
    // The old block's results, ignored.
    l1s17_3HandleResults(L1S_RES_RX_BLOCK + L1S_EXPECT_IGNORED);
    l1s17_3HandleResults(L1S_RES_RX_BLOCK + L1S_EXPECT_IGNORED);
    l1s17_3HandleResults(L1S_RES_RX_SUMMARY + L1S_EXPECT_IGNORED);
    EXPECT_EQ(rx[0].pdu_down_array[0].pdu_block, nullptr);
    EXPECT_EQ(rx[0].pdu_down_array[1].pdu_block, nullptr);
    EXPECT_EQ(rx[1].pdu_down_array[0].pdu_block, kept[0]);
    EXPECT_EQ(rx[1].pdu_down_array[1].pdu_block, kept[1]);
    // None of the new block's buffers is back in the pool.
    for (void* k : kept) EXPECT_FALSE(InPool(k));
    // The DSP decodes the new block (an RLC data block of the order's TFI 3 in each buffer), then
    // its allocation answer (both slots received), block results and summary come.
    (void)Buffers(1);
    const std::uint8_t w = p.widx;
    p.widx = 1;  // the answer is read while its block's descriptor is the one being planned
    AllocationResult(0x0300);
    p.widx = w;
    ASSERT_EQ(p.rx_ts_granted[1], 2);
    s_l1s_Gl.QueueType = 4;
    v_dsp_MsgLen = 8;
    std::memset(a_Dsp_JobResult[4].words, 0, sizeof a_Dsp_JobResult[4].words);
    l1s67_1HandleResults(L1S_RES_RX_BLOCK);
    l1s67_1HandleResults(L1S_RES_RX_BLOCK);
    l1s67_1HandleResults(L1S_RES_RX_SUMMARY);
    l1s15_FreeRxBuffers();
  });
  auto ind = Of(MP_pack_rx_PDCH_ind);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].to, PROCESS_RLD);
  EXPECT_EQ(ind[0].parts.size(), 2u);
}

// The old block performed one of its two receptions (the DSP said so in its allocation answer),
// so one block result of it never comes: its first ignored block result removes the other's
// expectation, by the old block's own count. The new block performs both (none to skip): with its
// count the old block's second expectation would stay and take the new block's first result as
// an ignored one, giving its buffers back.
TEST(PacketTransfer, AnIgnoredBlockResultSkipsTheReceptionsOfItsOwnBlock) {
  RunInTask([] {
    l1s7_0InitGlobal();
    s_l1s_Lo.tran.last_mode = L1S_MODE_PACK_IDLE_52;
    OrderAt(kFn0);
    BlockAnsweredAt(kFn0, 0x0100);  // the old block, on descriptor 0: one reception performed
    t_tran_plan& p = Plan();
    ASSERT_EQ(p.dyn_alloc_var.dma_to_skip[0], 1);
    s_l1s_Lo.tran.last_mode = L1S_MODE_TRANSFER;
    l1s8_2ModeIgnDspRead();
    OrderAt(kFn0 + 4);
    BlockAnsweredAt(kFn0 + 4, 0x0300);  // the new block, on descriptor 1: both performed
    ASSERT_EQ(p.dyn_alloc_var.dma_to_skip[1], 0);
    const std::vector<void*> kept = Buffers(1);
    ASSERT_EQ(kept.size(), 2u);
    BlockResults(1);  // the old block's, ignored
    for (void* k : kept) EXPECT_FALSE(InPool(k)) << "the new block's buffers stay out of the pool";
    BlockResults(2);  // the new block's
    EXPECT_EQ(s_l1s_Gl.rret[4], s_l1s_Gl.wret[4]) << "no block result is still expected";
    EXPECT_EQ(s_l1s_Gl.rret[3], s_l1s_Gl.wret[3]) << "no summary is still expected";
    l1s15_FreeRxBuffers();
  });
  auto ind = Of(MP_pack_rx_PDCH_ind);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].parts.size(), 2u);
}

// Two blocks' results are due at a new order, the older on descriptor 1 (the DSP is late). The new
// plan starts on the older block's descriptor, whose results come first. When they have come by
// the new block's last burst, the new block takes it and is delivered; when neither has, the new
// block gets no buffer (both descriptors' buffers stay with the DSP) and delivers nothing. Either
// way no buffer goes back to the pool while the DSP may still write into it, and every one is back
// at the end.
struct DueCase {
  const char* name;
  bool older_results_before_the_take;
  std::size_t delivered_parts;  // of the new block (0: no indication)
};
class NewOrderWithBothDescriptorsDue : public ::testing::TestWithParam<DueCase> {};
TEST_P(NewOrderWithBothDescriptorsDue, NoBufferTheDspHoldsGoesBack) {
  const DueCase c = GetParam();
  L1Reports reports;
  RunInTask([c] {
    l1s7_0InitGlobal();
    const std::size_t free_at_start = FreeBlockBuffers();
    s_l1s_Lo.tran.last_mode = L1S_MODE_PACK_IDLE_52;
    OrderAt(kFn0);
    BlockAnsweredAt(kFn0, 0x0300);  // on descriptor 0
    (void)Buffers(0);
    BlockResults(2);                    // in time
    BlockAnsweredAt(kFn0 + 4, 0x0300);  // on descriptor 1: its results come late
    BlockAnsweredAt(kFn0 + 8, 0x0300);  // on descriptor 0 again
    t_tran_plan& p = Plan();
    ASSERT_NE(p.rx_due[0], 0);
    ASSERT_NE(p.rx_due[1], 0);
    const std::vector<void*> older = Buffers(1), newer = Buffers(0);
    s_l1s_Lo.tran.last_mode = L1S_MODE_TRANSFER;
    l1s8_2ModeIgnDspRead();
    OrderAt(kFn0 + 13);  // the next block period (frame 12 is the idle frame)
    EXPECT_EQ(p.widx, 1) << "the plan starts on the older block's descriptor";
    FrameAt(kFn0 + 13);
    DspAnswers(5, 0x0300);
    FrameAt(kFn0 + 14);
    FrameAt(kFn0 + 15);
    DropBurstAnswers();
    if (c.older_results_before_the_take) {
      BlockResults(2);  // the older block's, ignored
      for (void* b : older) EXPECT_TRUE(InPool(b));
    }
    FrameAt(kFn0 + 16);  // the new block's take
    for (void* b : newer) EXPECT_FALSE(InPool(b)) << "the DSP may still write the newer block's buffers";
    if (!c.older_results_before_the_take) {
      for (void* b : older) EXPECT_FALSE(InPool(b)) << "the DSP may still write the older block's buffers";
      for (std::uint32_t a : s_l1s_RxGprs.BLK_adr) EXPECT_EQ(a, 0u) << "the new block gets no buffer";
      BlockResults(2);  // the older block's, ignored
    }
    const std::vector<void*> mine = Buffers(1);
    BlockResults(2);  // the newer block's, ignored
    for (void* b : newer) EXPECT_TRUE(InPool(b));
    for (void* b : mine) EXPECT_FALSE(InPool(b)) << "the new block's buffers stay out of the pool";
    BlockResults(2);  // the new block's
    EXPECT_EQ(FreeBlockBuffers(), free_at_start) << "every buffer is back";
  });
  EXPECT_EQ(reports.NonBlocking(), c.older_results_before_the_take ? std::vector<std::uint32_t>{}
                                                                   : std::vector<std::uint32_t>{L1S_ERR_TRAN_RX_BUSY});
  auto ind = Of(MP_pack_rx_PDCH_ind);
  // The first block's, then the new block's when it had buffers.
  ASSERT_EQ(ind.size(), c.delivered_parts != 0 ? 2u : 1u);
  if (c.delivered_parts != 0) {
    EXPECT_EQ(ind[1].parts.size(), c.delivered_parts);
  }
}
INSTANTIATE_TEST_SUITE_P(Table, NewOrderWithBothDescriptorsDue,
                         ::testing::Values(DueCase{"OlderResultsBeforeTheTake", true, 2},
                                           DueCase{"NoResultBeforeTheTake", false, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PacketTransfer, ANeighbourBcchBlockTakesItsSlotsAndIsReadOverFourFrames) {
  RunInTask([] {
    l1s7_0InitGlobal();
    s_l1s_Lo.tran.last_mode = L1S_MODE_PACK_IDLE_52;
    s_l1s_Gl.mode = L1S_MODE_TRANSFER_ORDERED;
    const std::uint32_t f0 = 26 * 16 * 3;  // t2 = 0
    DownAndUpOnTs2And3(f0);
    Order().ul_action = 255;  // downlink only: positions 0 and 1
    p_dsp_TxBuffPtr = a_dsp_TxBuffer + DSP_TX_HALF * v_dsp_DownBuffer;
    l1s15_0TranInit();
    // A neighbour's BCCH burst starting inside timeslot 4 (position 4 and 5).
    t_ncell_queue_var& q = s_l1s_Lo.tran.ncell_queue_var;
    q.bcch_act_fn = static_cast<std::uint16_t>(f0 + 2);
    q.bcch_act_qb = 2600;
    q.bcch_state = L1S_BCCH_DUE;
    q.arfcn = 20;
    q.agc = -100;
    std::vector<std::uint8_t> counters;
    std::vector<std::uint8_t> usage4;
    std::vector<std::uint16_t> bcch;
    for (std::uint32_t fn = f0; fn < f0 + 11; ++fn) {
      p_dsp_TxBuffPtr = a_dsp_TxBuffer + DSP_TX_HALF * v_dsp_DownBuffer;
      l1_rig::set_frame(static_cast<std::uint16_t>(fn));
      l1s6_14SetT123();
      l1s65_10TranSeq();
      counters.push_back(q.bcch_frame_cntr);
      usage4.push_back(Plan().ts_usage[4]);
      // The frame's results are not answered here: keep what the BCCH bursts announced.
      for (std::uint16_t c : Expected(0))
        if (c >= 164 && c <= 167) bcch.push_back(c);
      l1s6_19InitExpectQueues();
    }
    // Due one frame before its frame, then counted down; bursts at 3, 2, 1, 0.
    EXPECT_EQ(counters, (std::vector<std::uint8_t>{255, 128, 6, 5, 4, 3, 2, 1, 0, 255, 255}));
    EXPECT_EQ(q.bcch_state, L1S_BCCH_NONE);
    EXPECT_EQ(usage4[4], L1S_TS_BCCH) << "the block starting at frame 4 keeps the slots free";
    EXPECT_EQ(Plan().bcch_low_ts, 255) << "given back once the reading is over";
    // Four bursts on queue 0 behind the PDCH bursts: 167 three times, then the block 166.
    EXPECT_EQ(bcch, (std::vector<std::uint16_t>{167, 167, 167, 166}));
    l1s15_FreeRxBuffers();
  });
}

}  // namespace

namespace {

// ---- The FCH search with a second window (code 116 and its ignored form 299) ----------------------------

struct FchCase {
  const char* name;
  bool ignored, found;
  std::uint16_t toi;       // as the DSP gives it (bits; the read makes quarter bits)
  std::size_t consumed;    // expectations consumed beside the treated one
  t_OperationType answer;  // 0: none
};
class Fch116 : public ::testing::TestWithParam<FchCase> {};
TEST_P(Fch116, TheSecondWindowIsConsumedBeyondFcbToiMax) {
  const FchCase c = GetParam();
  std::size_t left = 0;
  RunInTask([&] {
    l1s7_0InitGlobal();
    s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
    s_l1s_Gl.FcbToiMax = 2000;
    s_l1s_Gl.QueueType = 0;
    v_dsp_QueueId = 0;
    l1s56_16ExpectOnQueue(116, 0, 2);  // the second window (the first one's is being treated)
    const t_expect_code code = c.ignored ? 116 + L1S_EXPECT_IGNORED : 116;
    t_dsp_SearchFch& r = a_Dsp_JobResult[0].fch;
    r.fb_found = c.found;
    r.Flag = 0x80;
    r.fb_TDMA_toi = c.toi;
    if (c.ignored)
      l1s17_3HandleResults(code);
    else
      l1s17_0HandleResults(code);
    left = Expected(0).size();
  });
  EXPECT_EQ(left, 1 - c.consumed);
  auto to_l1a = [] {
    std::vector<t_OperationType> v;
    for (const Msg& m : g_Msgs)
      if (m.to == PROCESS_L1A) v.push_back(m.op);
    return v;
  }();
  if (c.answer == 0)
    EXPECT_TRUE(to_l1a.empty());
  else
    EXPECT_EQ(to_l1a, std::vector<t_OperationType>{c.answer});
}
INSTANTIATE_TEST_SUITE_P(Table, Fch116,
                         ::testing::Values(FchCase{"BeyondMaxConfirmed", false, true, 501, 1, MP_rx_FCH_cnf},
                                           FchCase{"WithinMaxLeftToTheSecond", false, true, 500, 0, 0},
                                           FchCase{"NoneFound", false, false, 0, 1, MP_error_ind},
                                           FchCase{"IgnoredBeyondMax", true, true, 501, 1, 0},
                                           FchCase{"IgnoredWithinMax", true, true, 500, 0, 0},
                                           FchCase{"IgnoredNoneFound", true, false, 0, 1, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// ---- PTCCH, idle frames and measurements -----------------------------------------------------------------

constexpr std::uint16_t kServing = 1000;  // the serving BCCH carrier: not the PDCH's

// Layer 1 entered into transfer at frame f0 (t2 = 0): downlink and uplink on timeslots 2 and 3
// (first slot 2), the PTCCH on timeslot 2 (position 0) with index 0.
void Enter(std::uint32_t f0) {
  l1s7_0InitGlobal();
  s_l1s_Lo.tran.last_mode = L1S_MODE_PACK_IDLE_52;
  s_l1s_Gl.mode = L1S_MODE_TRANSFER_ORDERED;
  DownAndUpOnTs2And3(f0);
  p_dsp_TxBuffPtr = a_dsp_TxBuffer + DSP_TX_HALF * v_dsp_DownBuffer;
  l1s15_0TranInit();
  s_l1s_Gl.c0_arfcn = kServing;
}

// Every live expectation, all queues.
std::vector<std::uint16_t> AllExpected() {
  std::vector<std::uint16_t> v;
  for (std::uint8_t q = 0; q < L1S_EXPECT_QUEUES; ++q)
    for (std::uint16_t c : Expected(q)) v.push_back(c);
  return v;
}

// One frame of the sequencer: the codes it announced (the results are not answered, the
// block's receive buffers go back at once).
std::vector<std::uint16_t> Frame(std::uint32_t fn) {
  p_dsp_TxBuffPtr = a_dsp_TxBuffer + DSP_TX_HALF * v_dsp_DownBuffer;
  l1_rig::set_frame(static_cast<std::uint16_t>(fn % 42432));
  s_l1s_Gl.fn = static_cast<std::int32_t>(fn);
  l1s6_14SetT123();
  l1s65_10TranSeq();
  std::vector<std::uint16_t> v = AllExpected();
  l1s6_19InitExpectQueues();
  l1s15_FreeRxBuffers();
  return v;
}

bool Has(const std::vector<std::uint16_t>& v, std::uint16_t c) { return std::find(v.begin(), v.end(), c) != v.end(); }

std::vector<t_OperationType> ToL1a() {
  std::vector<t_OperationType> v;
  for (const Msg& m : g_Msgs)
    if (m.to == PROCESS_L1A) v.push_back(m.op);
  return v;
}

// The PTCCH frame of 26-frame half h (fn_mod416_div26 = h) after the entry at f0.
std::vector<std::uint16_t> PtcchFrame(std::uint32_t f0, std::uint8_t h) {
  Plan().fn_mod416_div26 = h;
  return Frame(f0 + 26u * h + 12);
}

// GSM 05.02 6.3.3: the access burst in the mobile's PTCCH/U turn, then the PTCCH/D
// block of the four PTCCH frames that follow its group (the TA message block).
TEST(TransferPtcch, AccessBurstInItsTurnThenFourDownlinkBurstsOfTheNextBlock) {
  std::vector<std::vector<std::uint16_t>> codes;
  RunInTask([&] {
    const std::uint32_t f0 = 26 * 16 * 3;
    Enter(f0);
    const t_l1s_Gprs& g = s_l1s_Gprs;
    ASSERT_EQ(g.ta_ts, 0);
    ASSERT_EQ(g.tai, 0);
    EXPECT_EQ(g.dl_ptcch_blk, 4) << "the block after the group of index 0";
    for (std::uint8_t h = 0; h < 9; ++h) {
      codes.push_back(PtcchFrame(f0, h));
      if (h == 0) {
        EXPECT_EQ(Plan().PTCCHU_active, 1);
        EXPECT_EQ(g.ptcch_burst_number, 0);
      }
    }
    EXPECT_EQ(g.dl_ptcch_blk, 4) << "the next reading starts at the same block";
    EXPECT_EQ(g.ptcch_burst_number, 255);
  });
  auto ptcch = [](const std::vector<std::uint16_t>& v) {
    std::vector<std::uint16_t> o;
    for (std::uint16_t c : v)
      if (c == 155 || c == 156 || c == 176 || c == 177) o.push_back(c);
    return o;
  };
  for (std::uint8_t h : {0, 1, 2, 3, 8}) EXPECT_TRUE(ptcch(codes[h]).empty()) << "half " << int(h);
  for (std::uint8_t h : {4, 5, 6}) EXPECT_EQ(ptcch(codes[h]), std::vector<std::uint16_t>{155}) << "half " << int(h);
  EXPECT_EQ(ptcch(codes[7]), std::vector<std::uint16_t>{156}) << "the fourth burst is decoded";
}

TEST(TransferPtcch, NoAccessBurstWhenItsSlotIsPosition6OrLaterAndNoDownlinkReading) {
  std::vector<std::uint16_t> all;
  RunInTask([&] {
    const std::uint32_t f0 = 26 * 16 * 3;
    Enter(f0);
    s_l1s_Gprs.ta_ts = 3;  // access burst at position 6
    for (std::uint8_t h = 0; h < 9; ++h) {
      for (std::uint16_t c : PtcchFrame(f0, h)) all.push_back(c);
      EXPECT_EQ(Plan().PTCCHU_active, 0);
    }
    EXPECT_EQ(s_l1s_Gprs.ptcch_burst_number, 255);
  });
  EXPECT_FALSE(Has(all, 155));
  EXPECT_FALSE(Has(all, 156));
}

struct ActionCase {
  const char* name;
  std::uint8_t lo, hi, pbcch;  // BCCH slots, PBCCH position read (255: none)
  std::uint8_t s;
  bool on;
};
class TransferActionOn : public ::testing::TestWithParam<ActionCase> {};
TEST_P(TransferActionOn, PtcchSlotBesideBcchAndPbcch) {
  const ActionCase c = GetParam();
  bool on = !c.on;
  RunInTask([&] {
    Fresh();
    Plan().bcch_low_ts = c.lo;
    Plan().bcch_high_ts = c.hi;
    s_l1s_Lo.tran.scell_queue_var.pbcch_action = c.pbcch == 255 ? L1S_PBCCH_IDLE : L1S_PBCCH_READING;
    s_l1s_Lo.tran.scell_queue_var.pbcch_act_ts = c.pbcch;
    on = l1s15_37ActionOn(c.s);
  });
  EXPECT_EQ(on, c.on);
}
INSTANTIATE_TEST_SUITE_P(Table, TransferActionOn,
                         ::testing::Values(ActionCase{"NoSlot", 255, 255, 255, 255, false},
                                           ActionCase{"Position6", 255, 255, 255, 6, false},
                                           ActionCase{"Free", 255, 255, 255, 2, true},
                                           ActionCase{"BcchIntoPosition0Blocks1", 7, 0, 255, 1, false},
                                           ActionCase{"BcchIntoPosition0Leaves2", 7, 0, 255, 2, true},
                                           ActionCase{"BcchOnSlot7Blocks0", 7, 7, 255, 0, false},
                                           ActionCase{"BcchOnSlot7Leaves5", 7, 7, 255, 5, true},
                                           ActionCase{"BcchOn3Blocks2", 3, 3, 255, 2, false},
                                           ActionCase{"BcchOn3Blocks4", 3, 3, 255, 4, false},
                                           ActionCase{"BcchOn3Leaves5", 3, 3, 255, 5, true},
                                           ActionCase{"PbcchOn2Blocks3", 255, 255, 2, 3, false},
                                           ActionCase{"PbcchOn2Leaves4", 255, 255, 2, 4, true}),
                         [](const auto& i) { return std::string(i.param.name); });

// GSM 05.08 10.2.3.2: the interference of the PDCH in pairs, one half in a PTCCH frame and
// one in an idle frame; a frame where the pair cannot go on measures the BA list.
TEST(TransferMeasurement, InterferencePairsSpanAPtcchAndAnIdleFrame) {
  std::vector<std::vector<std::uint16_t>> codes;
  RunInTask([&] {
    const std::uint32_t f0 = 26 * 16 * 3;
    Enter(f0);
    s_l1s_Gl.BaFreq[0] = 30;
    s_l1s_Gl.ba_indexMax = 1;
    Plan().meas_possible_in_frame = 1;
    const t_interf_info& r = s_l1s_Gprs.int_meas.intf[0];
    // Halves 1 and 2: no PTCCH job of this mobile (its turn is half 0).
    codes.push_back(PtcchFrame(f0, 1));  // first half of a pair
    EXPECT_EQ(r.first_meas_done, 1);
    EXPECT_EQ(r.first_meas_idle, 0);
    s_l1s_Gl.FCH_search_active = 1;        // the idle frame searches a neighbour's FCCH
    codes.push_back(Frame(f0 + 26 + 25));  // nothing measured
    codes.push_back(PtcchFrame(f0, 2));    // the pair waits, the BA list instead
    codes.push_back(Frame(f0 + 52 + 25));  // idle: the second half
    EXPECT_EQ(r.first_meas_done, 0);
  });
  ASSERT_EQ(codes.size(), 4u);
  EXPECT_TRUE(Has(codes[0], L1S_RES_INTERF));
  EXPECT_FALSE(Has(codes[1], L1S_RES_INTERF));
  EXPECT_FALSE(Has(codes[1], L1S_RES_BA_MEAS_LAST));
  EXPECT_FALSE(Has(codes[2], L1S_RES_INTERF));
  EXPECT_TRUE(Has(codes[2], L1S_RES_BA_MEAS_LAST)) << "the only carrier ends the list";
  EXPECT_TRUE(Has(codes[3], L1S_RES_INTERF));
}

struct BaCase {
  const char* name;
  std::uint8_t pc_meas_chan, scell;
  std::vector<std::uint16_t> ba;  // BA slots (0xFFFF: empty)
  std::vector<std::uint16_t> codes, freqs;
};
class TransferBaList : public ::testing::TestWithParam<BaCase> {};
TEST_P(TransferBaList, ServingOrNextCarrierPerMeasurement) {
  const BaCase c = GetParam();
  std::vector<std::uint16_t> codes, freqs;
  RunInTask([&] {
    Fresh();
    s_l1s_Gl.c0_arfcn = kServing;
    for (std::size_t i = 0; i < c.ba.size(); ++i) s_l1s_Gl.BaFreq[i] = c.ba[i];
    s_l1s_Gl.ba_indexMax = static_cast<std::uint8_t>(c.ba.size());
    s_l1s_Gprs.global_power_control_param.pc_meas_chan = c.pc_meas_chan;
    Plan().nbr_scell_meas = c.scell;
    Plan().meas_possible_in_frame = 1;
    for (int k = 0; k < 4; ++k) {
      s_l1s_RxPower.Freq = 0;
      l1s65_15PowerMeasOnBaList();
      for (std::uint16_t x : AllExpected()) {
        codes.push_back(x);
        freqs.push_back(s_l1s_RxPower.Freq);
      }
      l1s6_19InitExpectQueues();
    }
  });
  EXPECT_EQ(codes, c.codes);
  EXPECT_EQ(freqs, c.freqs);
}
INSTANTIATE_TEST_SUITE_P(
    Table, TransferBaList,
    ::testing::Values(
        BaCase{"EmptyListServingWhilePending", 1, 2, {}, {159, 159}, {kServing, kServing}},
        BaCase{"TwoCarriersTheSecondEndsTheList", 1, 0, {30, 40}, {157, 160, 157, 160}, {30, 40, 30, 40}},
        BaCase{"EmptySlotsSkipped", 1, 0, {30, 0xFFFF, 50}, {157, 160, 157, 160}, {30, 50, 30, 50}},
        BaCase{"CMeasuredOnTheServingCarrierFirst", 0, 1, {30}, {159, 160, 160, 160}, {kServing, 30, 30, 30}},
        BaCase{"CFromThePdchBaListFirst", 1, 1, {30}, {160, 160, 160, 160}, {30, 30, 30, 30}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(TransferMeasurement, BaResultsAverageTheCarrierAndTheListEndStartsTheNextField) {
  RunInTask([] {
    Fresh();
    t_l1s_Gprs& g = s_l1s_Gprs;
    s_l1s_Gl.BaFreq[0] = 30;
    s_l1s_Gl.BaFreq[1] = 40;
    s_l1s_Gl.ba_indexMax = 2;
    g.nc_mode = 1;
    s_l1s_Lo.idle.dsp_read_ba_index = 0;
    s_l1s_Gl.QueueType = 0;
    v_dsp_QueueId = 0;
    a_Dsp_JobResult[0].words[0] = static_cast<std::uint16_t>(-400);  // -100 half dB
    l1s67_1HandleResults(L1S_RES_BA_MEAS);
    EXPECT_EQ(g.GprsNeighPower[0], -100);
    EXPECT_EQ(g.GprsNbNeighPower[0], 1);
    EXPECT_EQ(g.NbNcPower[0], 1) << "NC mode 1: the NC average too";
    EXPECT_EQ(static_cast<std::int32_t>(g.NcPower[0]), -100);
    EXPECT_EQ(s_l1s_Lo.idle.dsp_read_ba_index, 1);
    a_Dsp_JobResult[0].words[0] = static_cast<std::uint16_t>(-480);  // -120
    l1s67_1HandleResults(L1S_RES_BA_MEAS_LAST);
    EXPECT_EQ(g.GprsNeighPower[5], -120);
    EXPECT_EQ(g.GprsNeighPowerFieldIndex, 1);
    EXPECT_EQ(s_l1s_Lo.idle.dsp_read_ba_index, 0);
    EXPECT_EQ(g.PtrGprsNeighPower, &g.GprsNeighPower[1]) << "carrier 0, the next field";
    // Without NC measurements only the GPRS average; a result ignored after the mode was
    // left measures nothing but keeps the index in step.
    g.nc_mode = 0;
    l1s67_1HandleResults(L1S_RES_BA_MEAS);
    EXPECT_EQ(g.NbNcPower[0], 1);
    EXPECT_EQ(g.GprsNbNeighPower[0], 2);
    l1s17_3HandleResults(L1S_RES_BA_MEAS_LAST + L1S_EXPECT_IGNORED);
    EXPECT_EQ(g.GprsNbNeighPower[1], 1);
    EXPECT_EQ(g.GprsNeighPowerFieldIndex, 2);
    EXPECT_EQ(s_l1s_Lo.idle.dsp_read_ba_index, 0);
    // The serving carrier: its own five samples.
    s_l1s_Lo.idle.NbBcchPower = 0;
    s_l1s_Lo.idle.IndexBcchPower = 0;
    a_Dsp_JobResult[0].words[0] = static_cast<std::uint16_t>(-320);  // -80
    l1s67_1HandleResults(L1S_RES_SERV_MEAS);
    EXPECT_EQ(s_l1s_Lo.idle.BcchPower[0], -80);
    EXPECT_EQ(s_l1s_Lo.idle.NbBcchPower, 1);
    EXPECT_EQ(s_l1s_Lo.idle.IndexBcchPower, 1);
  });
}

// The measurement report every 8 PTCCH frames (208 frames); an NC report due in the same
// frame goes first and the measurement report one PTCCH frame later.
TEST(TransferMeasurement, NcReportFirstTheMeasurementReportOnePtcchFrameLater) {
  std::vector<std::vector<t_OperationType>> per_frame;
  RunInTask([&] {
    const std::uint32_t f0 = 26 * 16 * 3;
    Enter(f0);
    s_l1s_Gprs.nc_mode = 1;
    s_l1s_Gprs.nc_reporting_period_t = 0;  // 0.48 s: every 4 PTCCH frames
    s_l1s_Gprs.nc_rep_cnt = 1;
    s_l1s_Lo.tran.SleepMeas = 1;
    for (std::uint8_t h = 0; h < 2; ++h) {
      const std::size_t before = g_Msgs.size();
      (void)PtcchFrame(f0, h);
      std::vector<t_OperationType> v;
      for (std::size_t i = before; i < g_Msgs.size(); ++i)
        if (g_Msgs[i].op == MP_pack_nc12_meas_ind || g_Msgs[i].op == MP_pack_meas_ind) v.push_back(g_Msgs[i].op);
      per_frame.push_back(v);
    }
    EXPECT_EQ(s_l1s_Lo.tran.SleepMeas, 8);
    EXPECT_EQ(s_l1s_Gprs.nc_rep_cnt, 1) << "reloaded with 2^NC_REPORTING_PERIOD_T";
  });
  ASSERT_EQ(per_frame.size(), 2u);
  EXPECT_EQ(per_frame[0], std::vector<t_OperationType>{MP_pack_nc12_meas_ind});
  EXPECT_EQ(per_frame[1], std::vector<t_OperationType>{MP_pack_meas_ind});
}

// ---- Neighbour FCCH and SCH around the idle frame ------------------------------------------------------

void NcellOrder(t_OperationType op, std::uint32_t fn, std::uint16_t qb) {
  auto* o = reinterpret_cast<t_l1s_NcellOrder*>(s_l1s_Fifo[1].buf);
  std::memset(o, 0, sizeof(t_rx_SCH_req));
  o->s_MsgHeader.s_FsmHeader.v_OperationType = op;
  o->fchreq.exec_time.tdma_frame = static_cast<std::uint16_t>(fn % 42432);
  o->fchreq.exec_time.qb = qb;
  o->fchreq.agc_arfcn.arfcn = 60;
  o->fchreq.agc_arfcn.agc = -120;
  o->fchreq.repetitions = 1;
  s_l1s_Gl.queue_idx[1] = 1;
}

std::vector<std::uint16_t> ErrorCauses() {
  std::vector<std::uint16_t> v;
  for (const Msg& m : g_Msgs)
    if (m.op == MP_error_ind) v.push_back(m.As<t_error_ind>().error);
  return v;
}

// GSM 05.08 7.1: the FCCH search spans the idle frame from timeslot 6 of the frame before.
TEST(TransferNeighbour, FchSearchFromFrame24IsStoppedInTheIdleFrameAndItsPositionTaken) {
  std::vector<std::uint16_t> f24, f25;
  RunInTask([&] {
    const std::uint32_t f0 = 26 * 16 * 3;
    Enter(f0);
    s_l1s_Gl.BaFreq[0] = 30;
    s_l1s_Gl.ba_indexMax = 1;
    NcellOrder(MP_rx_FCH_req, f0 + 24, 0);
    f24 = Frame(f0 + 24);
    EXPECT_EQ(s_l1s_Neigh.Start, 3750);
    EXPECT_EQ(s_l1s_Neigh.Freq, 60);
    EXPECT_EQ(s_l1s_Gl.queue_idx[1], 1) << "kept until the search is stopped";
    f25 = Frame(f0 + 25);
    EXPECT_EQ(s_l1s_Neigh.Start, 3750 + 120);
    EXPECT_EQ(s_l1s_Gl.queue_idx[1], 0);
    EXPECT_EQ(s_l1s_Gl.FCH_search_active, 0);
    // Found 1500 quarter bits into the window: timeslot 0 of the frame after the idle frame.
    s_l1s_Gl.QueueType = 0;
    t_dsp_SearchFch& r = a_Dsp_JobResult[0].fch;
    r.fb_found = true;
    r.Flag = 0x80;
    r.fb_TDMA_toi = 1500 / 4;
    l1s67_1HandleResults(L1S_RES_NCELL_FCH);
    EXPECT_EQ(s_l1s_Gl.neigh_qb, 250);
    EXPECT_EQ(s_l1s_Gl.neigh_fn, (f0 + 25) % 42432);
  });
  EXPECT_TRUE(Has(f24, L1S_RES_NCELL_FCH));
  EXPECT_FALSE(Has(f24, L1S_RES_BA_MEAS_LAST)) << "no BA window beside the search";
  EXPECT_FALSE(Has(f25, L1S_RES_INTERF)) << "no measurement in the searched idle frame";
  EXPECT_EQ(ToL1a(), std::vector<t_OperationType>{MP_rx_FCH_cnf});
}

// 3GPP TS 44.060 10.4.5: a polled block is answered whole in its RRBP block. A polling answer on
// position 5 in the block of frames 21 to 24 keeps its fourth burst beside the FCCH search the
// idle frame starts from timeslot 6 of frame 24: without it the network would get no answer while
// the RLC was told the block went (an uplink TBF's final acknowledgement lost that way ends it).
TEST(TransferNeighbour, APollingAnswerKeepsItsLastBurstBesideTheIdleFramesSearch) {
  std::uint8_t last_burst = 0xFF;
  RunInTask([&] {
    const std::uint32_t f0 = 26 * 16 * 3;
    Enter(f0);
    s_l1s_Gl.BaFreq[0] = 30;
    s_l1s_Gl.ba_indexMax = 1;
    Plan().ul_ts_alloc.ts = a_l1s_TsBitmap[4];  // the uplink TBF on the polled timeslot alone
    Send(Rec(PROCESS_RLD, L1_PQ_UL_CTRL_ACK, 10, static_cast<std::uint16_t>((f0 + 21) % 42432), 2500));  // TS 4
    NcellOrder(MP_rx_FCH_req, f0 + 24, 0);
    for (std::uint32_t f = f0 + 21; f < f0 + 24; ++f) Frame(f);
    EXPECT_EQ(Plan().poll_att[0].polling_ts, 5);
    s_l1s_OutGprs.BurstNumber = 0xFF;
    Frame(f0 + 24);
    EXPECT_EQ(s_l1s_Gl.FCH_search_active, 1) << "the search was prepared for the idle frame";
    last_burst = s_l1s_OutGprs.BurstNumber;
  });
  EXPECT_EQ(last_burst, 3) << "the answer's fourth burst was programmed";
  for (const Rej& r : Rejections()) ADD_FAILURE() << "refused: id " << int(r.id) << " cause " << int(r.cause);
}

struct NcellCase {
  const char* name;
  t_OperationType op;
  std::int32_t frame;      // relative to frame 24 of the half
  std::uint16_t qb;        // requested start
  std::uint16_t pbcch_fn;  // frames to the PBCCH from frame 24 (32767: none)
  std::uint8_t pbcch_pos;  // PBCCH position read in the idle frame (255: none)
  std::uint16_t code;      // the job announced (0: none)
  std::vector<std::uint16_t> causes;
  bool dummy;
};
class TransferNcell : public ::testing::TestWithParam<NcellCase> {};
TEST_P(TransferNcell, RequestsAroundTheIdleFrame) {
  const NcellCase c = GetParam();
  std::vector<std::uint16_t> codes;
  bool dummy = false;
  RunInTask([&] {
    const std::uint32_t f0 = 26 * 16 * 3;
    Enter(f0);
    t_scell_queue_var& s = s_l1s_Lo.tran.scell_queue_var;
    if (c.pbcch_fn != 32767) {
      // Counting down to a PBCCH on the first slot (position 0, the frame's start).
      s_l1s_Gl.pbcch_ts = s_l1s_Gl.first_slot;
      s.pbcch_action = L1S_PBCCH_COUNTING;
      s.pbcch_act_fn = static_cast<std::uint16_t>(c.pbcch_fn + 1);  // one frame goes at frame 24's start
    }
    NcellOrder(c.op, static_cast<std::uint32_t>(static_cast<std::int32_t>(f0 + 24) + c.frame), c.qb);
    for (std::uint16_t x : Frame(f0 + 24)) codes.push_back(x);
    if (c.pbcch_pos != 255) {
      s.pbcch_action = L1S_PBCCH_READING;
      s.pbcch_act_ts = c.pbcch_pos;
    }
    for (std::uint16_t x : Frame(f0 + 25)) codes.push_back(x);
    dummy = Plan().insert_dummy_flag == 1 && Plan().dummy_ts == 6;
  });
  if (c.code != 0)
    EXPECT_TRUE(Has(codes, c.code));
  else
    EXPECT_FALSE(Has(codes, L1S_RES_NCELL_SCH) || Has(codes, L1S_RES_NCELL_FCH));
  EXPECT_EQ(ErrorCauses(), c.causes);
  EXPECT_EQ(dummy, c.dummy);
}
INSTANTIATE_TEST_SUITE_P(
    Table, TransferNcell,
    ::testing::Values(
        NcellCase{"FchBesideTheNextPbcchRefused", MP_rx_FCH_req, 0, 0, 1, 255, 0, {11}, false},
        NcellCase{"FchOutOfTimeRefused", MP_rx_FCH_req, -2000, 0, 32767, 255, 0, {10}, false},
        NcellCase{"SchLateInFrame24", MP_rx_SCH_req, 0, 4000, 32767, 255, L1S_RES_NCELL_SCH, {}, false},
        NcellCase{"SchBesideAPbcchAtTheFrameStartRefused", MP_rx_SCH_req, 0, 3800, 1, 255, 0, {11}, false},
        NcellCase{
            "SchBesideAPbcchAtTheFrameStartInItsWindow", MP_rx_SCH_req, 0, 4000, 1, 255, L1S_RES_NCELL_SCH, {}, false},
        NcellCase{"SchInTheIdleFrame", MP_rx_SCH_req, 1, 1000, 32767, 255, L1S_RES_NCELL_SCH, {}, false},
        NcellCase{"SchWithTheDummyPattern", MP_rx_SCH_req, 1, 2500, 32767, 255, L1S_RES_NCELL_SCH, {}, true},
        NcellCase{"SchOnThePbcchSlotRefused", MP_rx_SCH_req, 1, 2000, 32767, 2, 0, {11}, false},
        NcellCase{"SchAfterThePbcchWithTheDummy", MP_rx_SCH_req, 1, 3000, 32767, 0, L1S_RES_NCELL_SCH, {}, true},
        NcellCase{"AnotherPrimitiveRefused", MP_rx_BCCH_req, 0, 0, 32767, 255, 0, {1}, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(TransferNeighbour, SchResultConfirmedOrRefused) {
  RunInTask([] {
    Fresh();
    s_l1s_Gl.QueueType = 0;
    for (std::uint8_t bfi : {0, 1}) {
      s_l1s_Gl.ncell_SCH_active = 1;
      t_dsp_RxSch& r = a_Dsp_JobResult[0].sch;
      std::memset(&r, 0, sizeof r);
      r.Snr = 10;
      r.Bfi = bfi;
      l1s67_1HandleResults(L1S_RES_NCELL_SCH);
      EXPECT_EQ(s_l1s_Gl.ncell_SCH_active, 0);
    }
  });
  EXPECT_EQ(ToL1a(), (std::vector<t_OperationType>{MP_rx_SCH_cnf, MP_error_ind}));
  EXPECT_EQ(ErrorCauses(), std::vector<std::uint16_t>{8});
}

// A block on the last transmit slots of frame 24 keeps its fourth burst beside a neighbour job
// the idle frame starts less than two timeslots after them: its first three bursts went in frames
// 21-23 and its producer is told it was sent, so a cut block would be lost on the air (never resent
// in unacknowledged mode). The BA window of the frame is left out.
struct GiveWayCase {
  const char* name;
  std::uint8_t pos;
  std::uint8_t usage;
};
class TransferGiveWay : public ::testing::TestWithParam<GiveWayCase> {};
TEST_P(TransferGiveWay, TransmissionBeforeTheIdleFrame) {
  const GiveWayCase c = GetParam();
  std::vector<std::uint16_t> codes;
  bool sent = false;
  RunInTask([&] {
    Fresh();
    t_tran_plan& p = Plan();
    p.nbr_tx_ts = 1;
    p.low_tx = p.high_tx = c.pos;
    p.ts_usage[c.pos] = c.usage;
    p.burst_number = 2;
    p.meas_possible_in_frame = 1;
    p.nbr_scell_meas = 1;
    s_l1s_Gl.FCH_search_active = 1;
    s_l1s_Gl.neigh_qb = 3750;
    s_l1s_OutGprs.BurstNumber = 99;  // the transmit command of the burst writes 3
    codes = Frame(24);
    sent = s_l1s_OutGprs.BurstNumber == 3;
  });
  EXPECT_TRUE(sent) << "the block's fourth burst was programmed";
  EXPECT_TRUE(Has(codes, L1S_RES_NCELL_FCH));
  EXPECT_FALSE(Has(codes, L1S_RES_SERV_MEAS));
}
INSTANTIATE_TEST_SUITE_P(Table, TransferGiveWay,
                         ::testing::Values(GiveWayCase{"Position4TwoSlotsBefore", 4, L1S_TS_DYNAMIC},
                                           GiveWayCase{"DynamicOnPosition5", 5, L1S_TS_DYNAMIC},
                                           GiveWayCase{"DynamicOnPosition6", 6, L1S_TS_DYNAMIC},
                                           GiveWayCase{"FixedOnPosition5", 5, L1S_TS_FIXED},
                                           GiveWayCase{"ControlOnPosition6", 6, L1S_TS_CTRL}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TransferNeighbour, ABcchReadingDueAtFrame0StartsAfterFrame42431) {
  RunInTask([] {
    Fresh();
    t_ncell_queue_var& q = s_l1s_Lo.tran.ncell_queue_var;
    q.bcch_state = L1S_BCCH_DUE;
    q.bcch_act_fn = 0;
    l1_rig::set_frame(42430);
    l1s65_BcchCountdown();
    EXPECT_EQ(q.bcch_state, L1S_BCCH_DUE);
    l1_rig::set_frame(42431);
    l1s65_BcchCountdown();
    EXPECT_EQ(q.bcch_state, L1S_BCCH_ACT);
    EXPECT_EQ(q.bcch_frame_cntr, 128);
    l1_rig::set_frame(0);
    l1s65_BcchCountdown();
    EXPECT_EQ(q.bcch_frame_cntr, 6);
  });
}

// A neighbour burst starting inside timeslot 7 runs into position 0 of the next frame: the
// receptions at positions 0 and 1 of that block are given up, position 2 is kept.
TEST(TransferNeighbour, ABcchBurstInsideSlot7TakesPositions7And0) {
  RunInTask([] {
    Fresh();
    t_tran_plan& p = Plan();
    p.tbf_mode = {0, 255, 0};
    for (std::uint8_t r = 0; r < 3; ++r) p.basis_rx[r] = L1S_TS_DL_TBF;
    t_ncell_queue_var& q = s_l1s_Lo.tran.ncell_queue_var;
    q.bcch_state = L1S_BCCH_ACT;
    q.bcch_frame_cntr = 5;
    q.bcch_act_qb = 4500;
    l1_rig::set_frame(100);
    l1s65_BlockStart();
    EXPECT_EQ(p.bcch_low_ts, 7);
    EXPECT_EQ(p.bcch_high_ts, 0);
    EXPECT_EQ(p.ts_usage[7], L1S_TS_BCCH);
    EXPECT_EQ(p.nbr_rx_ts, 1);
    EXPECT_EQ(p.low_rx, 2);
    l1s15_FreeRxBuffers();
  });
}

// ---- The serving PBCCH ---------------------------------------------------------------------------------

TEST(TransferPbcch, CountdownPlacesTheSlotInTheLastThreeFramesThenReads) {
  RunInTask([] {
    Fresh();
    t_scell_queue_var& s = s_l1s_Lo.tran.scell_queue_var;
    s_l1s_Gl.first_slot = 2;
    s_l1s_Gl.pbcch_ts = 4;
    s.pbcch_action = L1S_PBCCH_COUNTING;
    s.pbcch_act_fn = 5;
    std::vector<std::uint8_t> ts, action;
    for (int k = 0; k < 5; ++k) {
      l1s65_PbcchCountdown();
      ts.push_back(s.pbcch_act_ts);
      action.push_back(s.pbcch_action);
    }
    EXPECT_EQ(ts, (std::vector<std::uint8_t>{255, 255, 2, 2, 2}));
    EXPECT_EQ(action, (std::vector<std::uint8_t>{5, 5, 5, 5, 6}));
    // A PBCCH timeslot before the first slot lies in the next frame's window.
    s_l1s_Gl.pbcch_ts = 1;
    s.pbcch_action = L1S_PBCCH_COUNTING;
    s.pbcch_act_fn = 2;
    l1s65_PbcchCountdown();
    EXPECT_EQ(s.pbcch_act_ts, 7);
    // After the block: idle, nothing planned.
    s.pbcch_action = L1S_PBCCH_READ;
    l1s65_PbcchCountdown();
    EXPECT_EQ(s.pbcch_action, L1S_PBCCH_IDLE);
    EXPECT_EQ(s.pbcch_act_fn, L1S_NEVER);
  });
}

struct PbcchCase {
  const char* name;
  std::uint16_t bcch_qb;  // start of the neighbour BCCH burst in BCCH_ACT
  std::uint8_t pbcch;     // PBCCH position
  bool kept;
};
class TransferPbcchSlot : public ::testing::TestWithParam<PbcchCase> {};
TEST_P(TransferPbcchSlot, GivenUpBesideABcchReading) {
  const PbcchCase c = GetParam();
  bool kept = !c.kept;
  std::uint8_t supressed = 0;
  RunInTask([&] {
    Fresh();
    t_ncell_queue_var& q = s_l1s_Lo.tran.ncell_queue_var;
    q.bcch_state = L1S_BCCH_ACT;
    q.bcch_frame_cntr = 3;
    q.bcch_act_qb = c.bcch_qb;
    t_scell_queue_var& s = s_l1s_Lo.tran.scell_queue_var;
    s.pbcch_action = L1S_PBCCH_READING;
    s.pbcch_act_ts = c.pbcch;
    l1s15_26SetPbcchBcchAttributes();
    kept = Plan().pbcch_ts == c.pbcch && Plan().ts_usage[c.pbcch] == L1S_TS_PBCCH;
    supressed = s.pbcch_supressed;
    if (!c.kept) {
      EXPECT_EQ(s.pbcch_action, L1S_PBCCH_IDLE);
    }
  });
  EXPECT_EQ(kept, c.kept);
  EXPECT_EQ(supressed, c.kept ? 0 : 1);
}
INSTANTIATE_TEST_SUITE_P(Table, TransferPbcchSlot,
                         ::testing::Values(PbcchCase{"BcchOn3PbcchOn4GivenUp", 1875, 4, false},
                                           PbcchCase{"BcchOn3PbcchOn2GivenUp", 1875, 2, false},
                                           PbcchCase{"BcchOn3PbcchOn6Kept", 1875, 6, true},
                                           PbcchCase{"BcchOn3And4PbcchOn5GivenUp", 2000, 5, false},
                                           PbcchCase{"BcchOn7IntoPosition0PbcchOn4Kept", 4500, 4, true},
                                           PbcchCase{"BcchOn7IntoPosition0PbcchOn1GivenUp", 4500, 1, false},
                                           PbcchCase{"BcchOn0PbcchOn7GivenUp", 0, 7, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TransferPbcch, BlockGoesUpOrIsReportedBad) {
  RunInTask([] {
    Fresh();
    s_l1s_Gl.QueueType = 0;
    for (std::uint8_t bfi : {0, 1}) {
      t_dsp_Rx_NB_Decode& r = a_Dsp_JobResult[0].rxnbdecode;
      std::memset(&r, 0, sizeof r);
      r.Bfi = bfi;
      r.Foi_Re = 1;
      l1s67_1HandleResults(L1S_RES_PBCCH_CN_LAST);
    }
  });
  EXPECT_EQ(ToL1a(), (std::vector<t_OperationType>{MP_pack_rx_PBCCH_ind, MP_pack_error_ind}));
}

}  // namespace

namespace {

// ---- GPRS test mode (GSM 04.14 5.4) --------------------------------------------------------------------

// Uplink on timeslots 0 and 1 (positions 3 and 4, USF monitored on 0 and 1) in test mode `mode`.
void TestModeOn(std::uint8_t mode) {
  Fresh();
  t_tran_plan& p = Plan();
  p.tbf_mode = {255, 0, 2};
  p.ul_ts_alloc.ts = 0xC0;
  p.basis_rx[0] = p.basis_rx[1] = L1S_TS_USF;
  p.basis_low_tx = 3;
  p.basis_high_tx = 4;
  s_l1s_Gl.TestMode = mode;
  pf_transfer_ul = l1s15_44DynamicTestSeq;
  l1_rig::set_frame(100);
}

// A test data block for the uplink timeslot `ts` (its quarter bit), first byte `first`.
t_req TestBlock(std::uint8_t id, std::uint8_t ts, std::uint8_t first) {
  t_req r = Rec(PROCESS_RLU, L1_PQ_TBF_DATA, id, 100, static_cast<std::uint16_t>(625 * ts), 0, 0, first);
  r.tx.pdu_up.pacch_nb.bsn = id;
  return r;
}

TEST(TransferTestMode, Mode2SendsEachSlotsOwnTestBlockAndTheSentOnesLeaveTheQueue) {
  RunInTask([] {
    TestModeOn(2);
    Send(TestBlock(1, 1, 0x11));  // queued first, for timeslot 1
    Send(TestBlock(2, 0, 0x22));  // for timeslot 0
    l1s65_BlockStart();
    const t_tran_plan& p = Plan();
    EXPECT_EQ(s_l1s_Update.BitField_Tx[0], L1S_TX_NB_TEST);
    EXPECT_EQ(s_l1s_Update.BitField_Tx[1], L1S_TX_NB_TEST);
    EXPECT_EQ(p.tx_ptr[3].data[0], 0x22) << "timeslot 0 sends its own block, not the older one";
    EXPECT_EQ(p.tx_ptr[4].data[0], 0x11);
    // The DSP saw the USF on timeslot 0 only: that block leaves, the other waits.
    AllocationResult(0x0001);
    const t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
    EXPECT_NE(f.read_idx_start, f.write_idx);
    l1s19_9PurgeTBFDataQueue();
    ASSERT_NE(l1s19_17ReadTbfDataQueueForTest(4), nullptr);
    EXPECT_EQ(l1s19_17ReadTbfDataQueueForTest(3), nullptr) << "timeslot 0's block is gone";
    AllocationResult(0x0002);
    EXPECT_EQ(f.read_idx_start, f.write_idx) << "both handled, the queue is empty";
  });
  EXPECT_TRUE(Of(MP_pack_tx_PDCH_rej).empty());
}

TEST(TransferTestMode, AControlMessageGoesFirstAndItsSlotsTestBlockIsDropped) {
  RunInTask([] {
    TestModeOn(2);
    Plan().basis_high_tx = 3;
    Send(TestBlock(1, 0, 0x11));
    Send(Rec(PROCESS_MAC, L1_PQ_CTRL_MSG, 9, 100, 0, 0, 0, 0x40));
    l1s65_BlockStart();
    EXPECT_EQ(Plan().ts_usage[3], L1S_TS_CTRL);
    EXPECT_EQ(Plan().tx_ptr[3].data[0], 0x40);
    const t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
    EXPECT_EQ(f.read_idx_start, f.write_idx);
  });
}

TEST(TransferTestMode, ASlotThatCannotTransmitGivesItsTestBlockUp) {
  RunInTask([] {
    TestModeOn(2);
    s_l1s_Gprs.current_ta = 255;  // no timing advance: nothing is sent
    Send(TestBlock(1, 0, 0x11));
    l1s65_BlockStart();
    EXPECT_EQ(Plan().nbr_tx_ts, 0);
    const t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
    EXPECT_EQ(f.read_idx_start, f.write_idx);
  });
}

TEST(TransferTestMode, Mode1SendsTheReceivedBlockBackAndNeverConfirmsIt) {
  RunInTask([] {
    TestModeOn(1);
    t_tran_plan& p = Plan();
    p.tbf_mode = {0, 0, 2};
    p.tfi = 3;
    p.nbr_rx_ts = 1;
    l1s65_TakeRxBuffers();  // descriptor 0, one block
    auto* b = static_cast<t_pdu_block*>(s_l1s_Lo.tran.ts_attribute.rx_ptr[0].pdu_down_array[0].pdu_block);
    ASSERT_NE(b, nullptr);
    b->cs = 1;
    b->data[0] = 0x00;
    b->data[1] = 3 << 1;
    b->data[2] = 0x5A;
    p.ridx = 0;
    l1s69_4SendMpPackRxPDCHInd();
    // Later a block of descriptor 0 again, receiving one slot: the block goes back as it came.
    p.widx = 0;
    p.basis_rx[0] = L1S_TS_DL_TBF;
    p.basis_rx[1] = L1S_TS_FREE;
    p.basis_low_tx = p.basis_high_tx = 4;
    l1s65_BlockStart();
    ASSERT_EQ(p.ts_usage[4], L1S_TS_DYNAMIC);
    EXPECT_EQ(s_l1s_Update.BitField_Tx[1], 0x0300) << "test mode 1 keeps the dynamic word";
    EXPECT_EQ(p.tx_ptr[4].bsn, L1S_LOOP_BSN);
    EXPECT_EQ(p.tx_ptr[4].cs, 1);
    EXPECT_EQ(p.tx_ptr[4].data[2], 0x5A);
    // The DSP reports the loop-back block by its marker: nothing to confirm to the RLC.
    AllocationResult(0x0002);
    v_dsp_QueueId = 1;
    s_l1s_Gl.QueueType = 1;
    std::memset(a_Dsp_JobResult[1].words, 0, sizeof a_Dsp_JobResult[1].words);
    a_Dsp_JobResult[1].words[0] = L1S_LOOP_BSN;
    l1s67_1HandleResults(L1S_RES_TX0);
    EXPECT_EQ(s_l1s_PduTransmitted.length, 0);
  });
}

}  // namespace

namespace {

// The MAC's timing advance and power update (MP_pack_update_TA_Tx_req, by L1A from
// MACPH_PACK_UPDATE_TA_TX_REQ): in transfer bit 1 of the flags takes the timing advance (at most
// 63, GSM 05.10 5.6) and its PTCCH index and timeslots, bit 0 the power parameters (ALPHA at most
// 1.0, GSM 05.08 10.2.1); in every mode the order is confirmed, since L1A takes no further request
// of its mode queue before the confirmation.
TEST(PacketTransfer, TimingAdvanceAndPowerUpdateIsTakenInTransferAndAlwaysConfirmed) {
  struct Case {
    const char* name;
    std::uint8_t mode, flags;
    bool ta_taken, power_taken;
  };
  const Case cases[] = {
      {"transfer, both", L1S_MODE_TRANSFER, 3, true, true},
      {"transfer, timing advance only", L1S_MODE_TRANSFER, 2, true, false},
      {"transfer, power only", L1S_MODE_TRANSFER, 1, false, true},
      {"packet idle", L1S_MODE_PACK_IDLE_52, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_Msgs.clear();
    RunInTask([&c] {
      Fresh();
      s_l1s_Gl.mode = c.mode;
      s_l1s_Gprs.packet_ta = {255, 255, 255, 255, 255};
      t_pack_update_TA_Tx_req r{};
      r.s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_update_TA_Tx_req;
      r.packet_ta = {70, 3, 2, 3, 2};
      r.global_power_control_param.alpha = 12;
      for (std::uint8_t i = 0; i < 8; ++i) r.gamma[i] = static_cast<std::uint8_t>(10 + i);
      r.pmax = 7;
      r.ta_tx_update = c.flags;
      l1s8_16GprsModeQueueMessage(&r.s_MsgHeader);
      EXPECT_EQ(s_l1s_Gprs.current_ta, c.ta_taken ? 63 : 5);
      EXPECT_EQ(s_l1s_Gprs.packet_ta.ul_ta_index, c.ta_taken ? 3 : 255);
      EXPECT_EQ(Plan().alpha, c.power_taken ? 10 : 0);
      EXPECT_EQ(Plan().gamma_ts[7], c.power_taken ? 17 : 0);
      EXPECT_EQ(Plan().pmax, c.power_taken ? 7 : 5);
    });
    EXPECT_EQ(Of(MP_pack_update_TA_Tx_cnf).size(), 1u);
  }
}

}  // namespace
