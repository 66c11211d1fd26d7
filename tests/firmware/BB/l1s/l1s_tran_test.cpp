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
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_pdch.h"
#include "l1s_tran.h"

namespace {

constexpr std::uint8_t kRecvTask = 5;
constexpr std::uint8_t kDriverTask = 6;
constexpr std::uint8_t kIdleSem = 3;

struct Msg {
  t_OperationType op;
  std::uint8_t to;
  std::vector<std::uint8_t> bytes;
  std::uint16_t blocks = 0;  // blocks of an MP_pack_rx_PDCH_ind
  template <class T>
  T As() const {
    T t{};
    std::memcpy(&t, bytes.data(), std::min(sizeof t, bytes.size()));
    return t;
  }
};
std::vector<Msg> g_Msgs;
std::function<void()> g_Run;
bool g_Ran = false;

void Recv(t_RtkObject* o) {
  if (o->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  t_MsgHeader* h = o->u_ReceivedObj.p_Message;
  const auto* b = reinterpret_cast<const std::uint8_t*>(h);
  g_Msgs.push_back({h->v_OperationType, static_cast<std::uint8_t>(h->s_Receiver & 0xFF), {b, b + h->v_Length}});
  if (h->v_OperationType == MP_pack_rx_PDCH_ind) {
    auto* m = reinterpret_cast<t_pack_rx_PDCH_ind*>(h);
    g_Msgs.back().blocks = m->pdu_received.length;
    for (std::uint16_t i = 0; i < m->pdu_received.length && i < 4; ++i)
      RtkReleaseMemory(m->pdu_received.pdu_down_array[i].pdu_down.pdu_block);
  }
}
const t_ProcessDescriptor kProcs[] = {{{.p_Function = Recv}, nullptr, RTK_PROCESS_PLAIN, PROCESS_MAC},
                                      {{.p_Function = Recv}, nullptr, RTK_PROCESS_PLAIN, PROCESS_RLU},
                                      {{.p_Function = Recv}, nullptr, RTK_PROCESS_PLAIN, PROCESS_RLD},
                                      {{.p_Function = Recv}, nullptr, RTK_PROCESS_PLAIN, PROCESS_L1A}};
const t_TaskDescriptor kRecvDesc = {kProcs, kRecvTask, kRecvTask, 4};
void RecvBody() { Rtk05_1RunProcess(&kRecvDesc); }
void DriverBody() {
  g_Run();
  g_Ran = true;
  kh::finish();
  for (;;) RtkSemConsume(kIdleSem);
}

void RunInTask(std::function<void()> body) {
  g_Msgs.clear();
  g_Ran = false;
  g_Run = std::move(body);
  kh::init({{kRecvTask, 200, RecvBody}, {kDriverTask, 100, DriverBody}});
  kh::bind(PROCESS_MAC, &kRecvDesc, 0);
  kh::bind(PROCESS_RLU, &kRecvDesc, 1);
  kh::bind(PROCESS_RLD, &kRecvDesc, 2);
  kh::bind(PROCESS_L1A, &kRecvDesc, 3);
  RtkInitSem(kIdleSem, 0, 1);
  kh::run(board::from_ms(100));
  for (const kh::KernelError& e : kh::errors()) ADD_FAILURE() << "kernel error 0x" << std::hex << e.word;
  EXPECT_TRUE(g_Ran) << "the driver task ran to its end";
}

std::vector<Msg> Of(t_OperationType op) {
  std::vector<Msg> v;
  for (const Msg& m : g_Msgs)
    if (m.op == op) v.push_back(m);
  return v;
}

t_tran_plan& Plan() { return s_l1s_Lo.tran.plan; }

void SetFrame(std::uint16_t fn) {
  s_l1s_Gl.fn = fn;
  s_l1s_Gl.fn_mod42432 = fn;
}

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
    SetFrame(100);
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
    SetFrame(200);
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
    SetFrame(200);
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
    SetFrame(300);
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
    SetFrame(400);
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
      SetFrame(fn);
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

// Countdown value (bits 5..2 of the first RLC/MAC byte) against a waiting control block.
TEST(PacketTransfer, DataInCountdownIsNeverReplacedCountdown15LetsControlGoFirst) {
  RunInTask([] {
    Fresh();
    SetFrame(500);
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
      SetFrame(static_cast<std::uint16_t>(600 + 4 * b));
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
    SetFrame(5000);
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
    l1s56_16ExpectOnQueue(L1S_RES_RX_BLOCK, 4, 0x5050);
    l1s56_16ExpectOnQueue(L1S_RES_RX_BLOCK, 4, 0x5050);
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
  EXPECT_EQ(ind[0].blocks, 1);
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
  EXPECT_EQ(ind[0].blocks, 2);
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
  EXPECT_EQ(ind[0].blocks, 1);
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

TEST(PacketTransfer, IgnoredResultsGiveTheBuffersBackAndASecondFreeIsHarmless) {
  RunInTask([] {
    Fresh();
    t_tran_plan& p = Plan();
    p.nbr_rx_ts = 4;
    l1s65_TakeRxBuffers();
    l1s65_TakeRxBuffers();
    for (const t_rx_ptr& rx : s_l1s_Lo.tran.ts_attribute.rx_ptr)
      for (const t_pdu_down& d : rx.pdu_down_array) EXPECT_NE(d.pdu_block, nullptr);
    l1s17_3HandleResults(L1S_RES_RX_SUMMARY + 183);
    for (const t_rx_ptr& rx : s_l1s_Lo.tran.ts_attribute.rx_ptr)
      for (const t_pdu_down& d : rx.pdu_down_array) EXPECT_EQ(d.pdu_block, nullptr);
    l1s17_3HandleResults(L1S_RES_RX_BLOCK + 183);  // a second give-back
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
    SetFrame(10);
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
    SetFrame(10000);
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
      SetFrame(static_cast<std::uint16_t>(fn));
      l1s6_14SetT123();
      l1s65_10TranSeq();
    }
    const t_tran_plan& p = Plan();
    EXPECT_EQ(p.nbr_rx_ts, 2);
    EXPECT_EQ(p.nbr_tx_ts, 2);
    // The allocation, then per burst the two receive slots (first one 162, then 151),
    // the transmission of burst 0, and after burst 3 one block per slot and the summary.
    // Frame 2 adds a serving-carrier measurement (159) after its bursts (the BA list is empty).
    EXPECT_EQ(Expected(5), (std::vector<std::uint16_t>{L1S_RES_ALLOC_DYN}));
    EXPECT_EQ(Expected(0), (std::vector<std::uint16_t>{162, 151, 162, 151, 162, 151, 159, 162, 151}));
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
      SetFrame(static_cast<std::uint16_t>(fn));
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
