// The packet-data queues between the GPRS MAC/RLC and the frame part, on the
// real kernel in simulated time. A driver task plays both the producers (the
// MAC and RLC entry calls) and the frame interrupt's reads; a higher-priority
// task stands in for the MAC (process 2) and the RLC uplink and downlink
// (processes 6 and 7) and records what they receive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "../l1a/l1a_report.h"
#include "dpw0sleep.h"
#include "hw.h"
#include "kernel_harness.h"
#include "l1_frame.h"
#include "task_rig.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s_pdch.h"
#include "tshark.h"

namespace {

using Got = task_rig::Received;
std::vector<Got>& g_Got = task_rig::received();

// The receiver owns the blocks of a received block indication: their data is kept (24 octets
// each, in Received::parts) and their buffers released.
void TakeBlocks(t_MsgHeader* h, Got& got) {
  auto take = [&got](t_pdu_block* p) {
    if (p == nullptr) return;
    got.parts.emplace_back(p->data, p->data + 24);
    RtkReleaseMemory(p);
  };
  if (h->v_OperationType == MP_pack_rx_PCCCH_ind) {
    take(reinterpret_cast<t_pack_rx_PCCCH_ind*>(h)->pdu_down.pdu_block);
  } else if (h->v_OperationType == MP_pack_rx_PDCH_ind) {
    auto* m = reinterpret_cast<t_pack_rx_PDCH_ind*>(h);
    for (std::uint16_t i = 0; i < m->pdu_received.length && i < 4; ++i)
      take(m->pdu_received.pdu_down_array[i].pdu_down.pdu_block);
  }
}

void RunInTask(std::function<void()> body) {
  task_rig::run_in_task({.recorded = {PROCESS_MAC, PROCESS_RLU, PROCESS_RLD}, .on_message = TakeBlocks},
                        std::move(body));
}

// A block record as a producer fills it.
t_req Block(std::uint8_t producer, std::uint8_t queue, std::uint8_t id, std::uint16_t bsn, std::uint16_t frame = 0,
            std::uint16_t qb = 0, std::uint8_t type = 0) {
  t_req r{};
  r.tx.s_MsgHeader.s_FsmHeader.v_Length = sizeof(t_pack_tx_PDCH_req);
  r.tx.s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, producer);
  r.tx.s_MsgHeader.s_FsmHeader.s_Receiver = Rtk_Identity(0, L1S_PROCESS);
  r.tx.s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_tx_PDCH_req;
  r.tx.s_MsgHeader.v_queue_id = queue;
  r.tx.s_MsgHeader.v_message_id = id;
  r.tx.exec_time = {frame, qb};
  r.tx.pdu_up.pacch_nb.type = type;
  r.tx.pdu_up.pacch_nb.bsn = bsn;
  r.tx.pdu_up.pacch_nb.data[0] = static_cast<std::uint8_t>(bsn);
  return r;
}

t_req Clear(std::uint8_t producer) {
  t_req r{};
  r.clr.s_MsgHeader.s_FsmHeader.v_Length = sizeof(t_pack_clr_PDCH_req);
  r.clr.s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, producer);
  r.clr.s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_clr_PDCH_req;
  r.clr.s_MsgHeader.v_queue_id = L1_PQ_TBF_DATA;
  return r;
}

void Send(t_req r) { l1s19_0FifoSend(&r); }

std::vector<Got> Of(t_OperationType op) {
  std::vector<Got> v;
  for (const Got& g : g_Got)
    if (g.op == op) v.push_back(g);
  return v;
}

// ---- TBF data queue ----

TEST(PacketQueues, AClearDropsTheBlocksQueuedBeforeItAndConfirmsBoth) {
  RunInTask([] {
    l1s7_0InitGlobal();
    s_l1s_PduTransmitted = {2, {7, 8, 0, 0, 0, 0}};
    for (std::uint16_t bsn = 1; bsn <= 3; ++bsn) Send(Block(PROCESS_RLU, L1_PQ_TBF_DATA, 0, bsn));
    Send(Clear(PROCESS_MAC));
    Send(Block(PROCESS_RLU, L1_PQ_TBF_DATA, 0, 9));
    t_pack_tx_PDCH_req* r = l1s69_1CheckRlcQueues(L1_PQ_TBF_DATA);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pdu_up.pacch_nb.bsn, 9);  // the three earlier blocks are gone
    EXPECT_EQ(l1s69_1CheckRlcQueues(L1_PQ_TBF_DATA), nullptr);
    EXPECT_EQ(s_l1s_PduTransmitted.length, 0);
  });
  auto cnf = Of(MP_pack_tx_PDCH_cnf);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(cnf[0].to, PROCESS_RLU);
  auto c = cnf[0].As<t_pack_tx_PDCH_cnf>();
  EXPECT_EQ(c.s_MsgHeader.v_queue_id, L1_PQ_TBF_DATA);
  EXPECT_EQ(c.pdu_transmitted.length, 2);  // the transmitted list as it was
  EXPECT_EQ(c.pdu_transmitted.bsn[0], 7);
  EXPECT_EQ(c.pdu_transmitted.bsn[1], 8);
  auto clr = Of(MP_pack_clr_PDCH_cnf);
  ASSERT_EQ(clr.size(), 1u);
  EXPECT_EQ(clr[0].to, PROCESS_MAC);
  EXPECT_EQ(clr[0].As<t_default>().s_MsgHeader.s_FsmHeader.s_Transmitter, L1S_PROCESS);
}

TEST(PacketQueues, APurgeOffersTheUnhandledBlocksAgain) {
  RunInTask([] {
    l1s7_0InitGlobal();
    for (std::uint16_t bsn = 1; bsn <= 3; ++bsn) Send(Block(PROCESS_RLU, L1_PQ_TBF_DATA, 0, bsn));
    EXPECT_EQ(l1s69_1CheckRlcQueues(L1_PQ_TBF_DATA)->pdu_up.pacch_nb.bsn, 1);
    EXPECT_EQ(l1s69_1CheckRlcQueues(L1_PQ_TBF_DATA)->pdu_up.pacch_nb.bsn, 2);
    l1s19_9PurgeTBFDataQueue();
    EXPECT_EQ(l1s69_1CheckRlcQueues(L1_PQ_TBF_DATA)->pdu_up.pacch_nb.bsn, 1);
    EXPECT_EQ(l1s69_1CheckRlcQueues(L1_PQ_TBF_DATA)->pdu_up.pacch_nb.bsn, 2);
    // Once handled, a block is not offered again; the peek does not advance.
    l1s19_2QueueHandled(L1_PQ_TBF_DATA);
    EXPECT_EQ(l1s69_14GetTbfDataQueue()->pdu_up.pacch_nb.bsn, 2);
    EXPECT_EQ(l1s69_14GetTbfDataQueue()->pdu_up.pacch_nb.bsn, 2);
    l1s19_9PurgeTBFDataQueue();
    EXPECT_EQ(l1s69_1CheckRlcQueues(L1_PQ_TBF_DATA)->pdu_up.pacch_nb.bsn, 2);
  });
  EXPECT_TRUE(g_Got.empty());
}

TEST(PacketQueues, AFullQueueRefusesTheNewRecordAndKeepsTheUnreadOnes) {
  L1Reports reports;
  RunInTask([] {
    l1s7_0InitGlobal();
    // The ring tells full from empty by one free entry: 13 records fit.
    for (std::uint16_t bsn = 1; bsn <= 14; ++bsn)
      Send(Block(PROCESS_RLU, L1_PQ_TBF_DATA, static_cast<std::uint8_t>(bsn), bsn));
    for (std::uint16_t bsn = 1; bsn <= 13; ++bsn) {
      t_pack_tx_PDCH_req* r = l1s69_1CheckRlcQueues(L1_PQ_TBF_DATA);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->pdu_up.pacch_nb.bsn, bsn);
      l1s19_2QueueHandled(L1_PQ_TBF_DATA);
    }
    EXPECT_EQ(l1s69_1CheckRlcQueues(L1_PQ_TBF_DATA), nullptr);
    // With room again the producer's next record is taken.
    Send(Block(PROCESS_RLU, L1_PQ_TBF_DATA, 15, 15));
    EXPECT_EQ(l1s69_1CheckRlcQueues(L1_PQ_TBF_DATA)->pdu_up.pacch_nb.bsn, 15);
  });
  auto rej = Of(MP_pack_tx_PDCH_rej);
  ASSERT_EQ(rej.size(), 1u);
  EXPECT_EQ(rej[0].to, PROCESS_RLU);
  auto r = rej[0].As<t_pack_tx_PDCH_rej>();
  EXPECT_EQ(r.cause, 2);
  EXPECT_EQ(r.s_MsgHeader.v_message_id, 14);
  EXPECT_EQ(r.pdu_rejected, 14);
  EXPECT_EQ(reports.NonBlocking(), std::vector<std::uint32_t>{L1S_ERR_FIFO_FULL});
}

TEST(PacketQueues, FullAckAndControlQueuesRefuseToo) {
  L1Reports reports;
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(100);
    for (std::uint8_t i = 0; i < 8; ++i) Send(Block(PROCESS_RLD, L1_PQ_DL_ACK_NACK, i, i, 110));
    for (std::uint8_t i = 0; i < 3; ++i) Send(Block(PROCESS_MAC, L1_PQ_CTRL_MSG, i, i));
  });
  auto rej = Of(MP_pack_tx_PDCH_rej);
  ASSERT_EQ(rej.size(), 2u);
  EXPECT_EQ(rej[0].to, PROCESS_RLD);
  EXPECT_EQ(rej[0].As<t_pack_tx_PDCH_rej>().s_MsgHeader.v_message_id, 7);
  EXPECT_EQ(rej[1].to, PROCESS_MAC);
  EXPECT_EQ(rej[1].As<t_pack_tx_PDCH_rej>().s_MsgHeader.v_message_id, 2);
  EXPECT_EQ(reports.NonBlocking().size(), 2u);
}

// ---- control-message queue ----

TEST(PacketQueues, ControlMessagesCarryBit15AndReportsMaskIt) {
  RunInTask([] {
    l1s7_0InitGlobal();
    Send(Block(PROCESS_MAC, L1_PQ_CTRL_MSG, 4, 0x0123));
    Send(Block(PROCESS_MAC, L1_PQ_CTRL_MSG, 5, 0x0124, 0, 0, 1));
    t_pack_tx_PDCH_req* r = l1s69_1CheckRlcQueues(L1_PQ_CTRL_MSG);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pdu_up.pacch_nb.bsn, 0x8123);
    EXPECT_EQ(l1s69_1CheckRlcQueues(L1_PQ_CTRL_MSG), r);  // read without advancing
    l1s19_5SendMpPackTxPDCHCnf(L1_PQ_CTRL_MSG, PROCESS_MAC, r->pdu_up.pacch_nb.bsn);
    l1s19_2QueueHandled(L1_PQ_CTRL_MSG);
    r = l1s69_1CheckRlcQueues(L1_PQ_CTRL_MSG);
    ASSERT_NE(r, nullptr);
    l1s19_8SendMpPackTxPDCHRej(r, 2);  // a typed record reports no block number
    l1s19_12ClearCtrlMsgQueue();
    EXPECT_EQ(l1s69_1CheckRlcQueues(L1_PQ_CTRL_MSG), nullptr);
  });
  auto cnf = Of(MP_pack_tx_PDCH_cnf);
  ASSERT_EQ(cnf.size(), 1u);
  auto c = cnf[0].As<t_pack_tx_PDCH_cnf>();
  EXPECT_EQ(c.s_MsgHeader.v_queue_id, L1_PQ_CTRL_MSG);
  EXPECT_EQ(c.pdu_transmitted.length, 0);
  EXPECT_EQ(c.pdu_transmitted.bsn[0], 0x0123);
  auto rej = Of(MP_pack_tx_PDCH_rej);
  ASSERT_EQ(rej.size(), 1u);
  EXPECT_EQ(rej[0].As<t_pack_tx_PDCH_rej>().pdu_rejected, 0);
  EXPECT_EQ(rej[0].As<t_pack_tx_PDCH_rej>().s_MsgHeader.v_message_id, 5);
}

// ---- downlink ack/nack and control-ack queues ----

TEST(PacketQueues, TwoAckAnswersForOneFrameAndTimeslotRejectTheOlder) {
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(1000);
    Send(Block(PROCESS_RLD, L1_PQ_DL_ACK_NACK, 1, 11, 1000, 1250));
    Send(Block(PROCESS_RLD, L1_PQ_DL_ACK_NACK, 2, 12, 1000, 1250));
    t_pack_tx_PDCH_req* r = l1s69_1CheckRlcQueues(L1_PQ_DL_ACK_NACK);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->s_MsgHeader.v_message_id, 2);
    EXPECT_EQ(l1s69_1CheckRlcQueues(L1_PQ_DL_ACK_NACK), nullptr);
  });
  auto rej = Of(MP_pack_tx_PDCH_rej);
  ASSERT_EQ(rej.size(), 1u);
  auto r = rej[0].As<t_pack_tx_PDCH_rej>();
  EXPECT_EQ(r.cause, 5);
  EXPECT_EQ(r.s_MsgHeader.v_message_id, 1);
  EXPECT_EQ(r.s_MsgHeader.v_queue_id, L1_PQ_DL_ACK_NACK);
  EXPECT_EQ(r.exec_time.tdma_frame, 1000);
  EXPECT_EQ(r.exec_time.qb, 1250);
  EXPECT_EQ(r.pdu_rejected, 11);
  EXPECT_EQ(rej[0].to, PROCESS_RLD);
}

TEST(PacketQueues, AnswersTooFarAheadOrMissedAreRejectedNearOnesWait) {
  struct Case {
    std::uint16_t now, frame;
    bool rejected;
  };
  const Case cases[] = {
      {1000, 1040, true},   // 40 ahead
      {1000, 1033, true},   // 33 ahead
      {1000, 1032, false},  // 32 ahead waits
      {1000, 999, true},    // missed: counts as far ahead
      {42430, 10, false},   // 14 ahead across the wrap
      {10, 42430, true},    // behind across the wrap
  };
  for (const Case& c : cases) {
    for (std::uint8_t q : {L1_PQ_DL_ACK_NACK, L1_PQ_DL_CTRL_ACK, L1_PQ_UL_CTRL_ACK}) {
      RunInTask([&] {
        l1s7_0InitGlobal();
        l1_rig::set_frame(c.now);
        Send(Block(PROCESS_RLD, q, 3, 30, c.frame, 0));
        EXPECT_EQ(l1s69_1CheckRlcQueues(q), nullptr);
        // A waiting answer comes out on its frame.
        l1_rig::set_frame(c.frame);
        t_pack_tx_PDCH_req* r = l1s69_1CheckRlcQueues(q);
        EXPECT_EQ(r != nullptr, !c.rejected) << c.now << " " << c.frame;
      });
      auto rej = Of(MP_pack_tx_PDCH_rej);
      ASSERT_EQ(rej.size(), c.rejected ? 1u : 0u) << c.now << " " << c.frame << " queue " << int(q);
      if (c.rejected) {
        EXPECT_EQ(rej[0].As<t_pack_tx_PDCH_rej>().cause, 2);
      }
    }
  }
}

TEST(PacketQueues, AnAckForALaterTimeslotOfTheFrameStaysQueued) {
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(2000);
    Send(Block(PROCESS_RLD, L1_PQ_DL_ACK_NACK, 1, 21, 2000, 625));
    Send(Block(PROCESS_RLD, L1_PQ_DL_ACK_NACK, 2, 22, 2000, 1875));
    Send(Block(PROCESS_RLD, L1_PQ_DL_ACK_NACK, 3, 23, 2010, 625));
    t_pack_tx_PDCH_req* r = l1s69_1CheckRlcQueues(L1_PQ_DL_ACK_NACK);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->s_MsgHeader.v_message_id, 1);
    r = l1s69_1CheckRlcQueues(L1_PQ_DL_ACK_NACK);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->s_MsgHeader.v_message_id, 2);
    EXPECT_EQ(l1s69_1CheckRlcQueues(L1_PQ_DL_ACK_NACK), nullptr);
    l1_rig::set_frame(2010);
    r = l1s69_1CheckRlcQueues(L1_PQ_DL_ACK_NACK);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->s_MsgHeader.v_message_id, 3);
    // Everything was consumed: the ring is empty again.
    EXPECT_EQ(s_l1s_DownlinkAckNackQueue.read_idx, s_l1s_DownlinkAckNackQueue.write_idx);
  });
  EXPECT_TRUE(Of(MP_pack_tx_PDCH_rej).empty());
}

TEST(PacketQueues, AControlAckBehindAWaitingOneIsTakenAndPassedLater) {
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(500);
    Send(Block(PROCESS_MAC, L1_PQ_UL_CTRL_ACK, 1, 0, 510));
    Send(Block(PROCESS_MAC, L1_PQ_UL_CTRL_ACK, 2, 0, 500));
    t_pack_tx_PDCH_req* r = l1s69_1CheckRlcQueues(L1_PQ_UL_CTRL_ACK);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->s_MsgHeader.v_message_id, 2);
    EXPECT_EQ(l1s69_1CheckRlcQueues(L1_PQ_UL_CTRL_ACK), nullptr);
    l1_rig::set_frame(510);
    r = l1s69_1CheckRlcQueues(L1_PQ_UL_CTRL_ACK);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->s_MsgHeader.v_message_id, 1);
    l1_rig::set_frame(511);
    EXPECT_EQ(l1s69_1CheckRlcQueues(L1_PQ_UL_CTRL_ACK), nullptr);
    EXPECT_EQ(s_l1s_UplinkControlAckQueue.read_idx, s_l1s_UplinkControlAckQueue.write_idx);
  });
  EXPECT_TRUE(Of(MP_pack_tx_PDCH_rej).empty());
}

// ---- TLLI update ----

TEST(PacketQueues, ATlliUpdateRewritesTheDummyControlBlock) {
  RunInTask([] {
    l1s7_0InitGlobal();
    t_req r{};
    r.tlli.s_MsgHeader.s_FsmHeader.v_Length = sizeof(t_pack_update_TLLI_req);
    r.tlli.s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, PROCESS_MAC);
    r.tlli.s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_update_TLLI_req;
    r.tlli.s_MsgHeader.v_queue_id = L1_PQ_TLLI_UPDATE;
    r.tlli.TLLI = 0x12345678;
    l1s19_0FifoSend(&r);
    EXPECT_EQ(s_l1s_Lo.tran.tlli, 0x12345678u);
  });
  const std::vector<std::uint8_t> want = {0x0C, 0x48, 0xD1, 0x59, 0xE3};
  EXPECT_EQ(std::vector<std::uint8_t>(a_l1s_DummyControlBlock + 4, a_l1s_DummyControlBlock + 9), want);
  auto cnf = Of(MP_pack_update_TLLI_cnf);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(cnf[0].to, PROCESS_MAC);
  if (!tshark::present()) return;
  // The RLC/MAC block behind the DSP header, as sent on the air.
  std::vector<std::uint8_t> block(a_l1s_DummyControlBlock + 3, a_l1s_DummyControlBlock + L1_DUMMY_CTRL_BLOCK_SIZE);
  ASSERT_EQ(block.size(), 23u);
  std::string text = tshark::dissect(block, "gsm_rlcmac_ul");
  EXPECT_NE(text.find("PACKET_UPLINK_DUMMY_CONTROL_BLOCK"), std::string::npos) << text;
  EXPECT_NE(text.find("TLLI: 0x12345678"), std::string::npos) << text;
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
}

TEST(PacketQueues, ARecordStopsAPendingSleepATlliUpdateDoesNot) {
  RunInTask([] {
    l1s7_0InitGlobal();
    v_dpw_AskedSleepTime = 20;
    t_req r{};
    r.tlli.s_MsgHeader.s_FsmHeader.v_Length = sizeof(t_pack_update_TLLI_req);
    r.tlli.s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, PROCESS_MAC);
    r.tlli.s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_update_TLLI_req;
    r.tlli.s_MsgHeader.v_queue_id = L1_PQ_TLLI_UPDATE;
    const std::uint8_t level = hw_read8(0xFFFF8117);
    l1s19_0FifoSend(&r);
    EXPECT_EQ(v_dpw_AskedSleepTime, 20);
    Send(Block(PROCESS_RLU, L1_PQ_TBF_DATA, 0, 1));
    EXPECT_EQ(v_dpw_AskedSleepTime, 0xFFFF);
    EXPECT_EQ(hw_read8(0xFFFF8117), level);  // the interrupt level is back
  });
}

// ---- defences ----

TEST(PacketQueues, UnknownQueuesAndOperationsAreBlockingErrors) {
  {
    L1Reports reports;
    RunInTask([] {
      l1s7_0InitGlobal();
      Send(Block(PROCESS_RLU, 12, 0, 1));
    });
    EXPECT_TRUE(reports.probe.Blocking(L1S_ERR_FIFO_QUEUE_ID));
  }
  {
    L1Reports reports;
    RunInTask([] {
      l1s7_0InitGlobal();
      Send(Block(PROCESS_RLU, L1_PQ_TLLI_UPDATE, 0, 1));
    });
    EXPECT_TRUE(reports.probe.Blocking(L1S_ERR_FIFO_TLLI_OP));
    EXPECT_TRUE(Of(MP_pack_update_TLLI_cnf).empty());
  }
  {
    L1Reports reports;
    RunInTask([] {
      l1s7_0InitGlobal();
      EXPECT_EQ(l1s69_1CheckRlcQueues(5), nullptr);
    });
    EXPECT_TRUE(reports.probe.Blocking(L1S_ERR_CHECK_RLC_QUEUE));
  }
}

// ---- downlink indications ----

TEST(PacketQueues, APccchBlockIsStampedWithTheFirstFrameOfItsRadioBlock) {
  struct Case {
    std::uint16_t now, first;
  };
  // Radio blocks of the 52-multiframe start at positions 0, 4, 8 of each 13
  // (GSM 05.02 6.3.2.2): the frame four before the result's is brought back to
  // its block's first frame; position 12 (idle or PTCCH frame) stays.
  const Case cases[] = {{7, 0}, {11, 4}, {15, 8}, {20, 13}, {16, 12}, {22, 17}, {4, 42427}, {0, 42427}};
  for (const Case& c : cases) {
    RunInTask([&] {
      l1s7_0InitGlobal();
      l1_rig::set_frame(c.now);
      s_l1s_Gl.first_slot = 3;
      s_l1s_Gl.mode = 0x21;
      std::uint8_t data[24];
      for (int i = 0; i < 24; ++i) data[i] = static_cast<std::uint8_t>(0xA0 + i);
      l1s19_7SendMpPackRxPCCCHInd(3, data);
    });
    auto ind = Of(MP_pack_rx_PCCCH_ind);
    ASSERT_EQ(ind.size(), 1u);
    EXPECT_EQ(ind[0].to, PROCESS_RLD);
    auto m = ind[0].As<t_pack_rx_PCCCH_ind>();
    EXPECT_EQ(m.exec_time.tdma_frame, c.first) << c.now;
    EXPECT_EQ(m.exec_time.qb, 1875);
    EXPECT_EQ(m.pdu_down.full_pccch, 1);
    EXPECT_EQ(m.pdu_down.tfi_bfi, 1);
    ASSERT_EQ(ind[0].parts.size(), 1u);
    ASSERT_EQ(ind[0].parts[0].size(), 24u);
    EXPECT_EQ(ind[0].parts[0][0], 0xA0);
    EXPECT_EQ(ind[0].parts[0][23], 0xA0 + 23);
  }
}

TEST(PacketQueues, ADownlinkSingleBlockReachesTheRlcWithItsData) {
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(300);
    std::uint8_t data[24];
    for (int i = 0; i < 24; ++i) data[i] = static_cast<std::uint8_t>(i + 1);
    l1s19_16DLSingleMpPackRxPDCHInd(0, 296, 2500, data);
  });
  auto ind = Of(MP_pack_rx_PDCH_ind);
  ASSERT_EQ(ind.size(), 1u);
  auto m = ind[0].As<t_pack_rx_PDCH_ind>();
  EXPECT_EQ(m.exec_time.tdma_frame, 296);
  EXPECT_EQ(m.pdu_received.length, 1);
  EXPECT_EQ(m.pdu_received.pdu_down_array[0].exec_time.tdma_frame, 296);
  EXPECT_EQ(m.pdu_received.pdu_down_array[0].exec_time.qb, 2500);
  EXPECT_EQ(m.pdu_received.pdu_down_array[0].pdu_down.tfi_bfi, 0);
  EXPECT_EQ(m.pdu_received.pdu_down_array[0].pdu_down.full_pccch, 0);
  ASSERT_EQ(ind[0].parts.size(), 1u);
  ASSERT_EQ(ind[0].parts[0].size(), 24u);
  EXPECT_EQ(ind[0].parts[0][0], 1);
  EXPECT_EQ(ind[0].parts[0][23], 24);
}

}  // namespace
