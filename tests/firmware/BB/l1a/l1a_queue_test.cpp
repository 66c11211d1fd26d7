// The request queues between the layer-1 task and the frame-interrupt part,
// their execution-time check, the senders of the frame-interrupt part, the
// pick-up of LAPDm's uplink frames and the temperature exchange; on the real
// kernel in simulated time. A driver task plays the caller; a higher-priority
// task stands in for the layer-1 task (process 0) and the ADC handler
// (process 8) and records what they receive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "dpw0sleep.h"
#include "dsp.h"
#include "ha2d.h"
#include "hw.h"
#include "kernel_harness.h"
#include "l1_frame.h"
#include "task_rig.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_report.h"
#include "l1s.h"
#include "l1t.h"

namespace {

using Got = task_rig::Received;
// What the stand-ins for L1A's task and the ADC handler received in the run.
std::vector<Got>& g_Got = task_rig::received();

// Runs the body in the driver task; what it sends reaches the recorder (L1A's
// process and the ADC handler) at once.
void RunInTask(std::function<void()> body) {
  // The recorder runs at a higher priority than the driver, so a message is already in g_Got when
  // the sending call returns. That is why bodies can check g_Got right after a call, without
  // waiting.
  task_rig::run_in_task({.recorded = {PROCESS_L1A, PROCESS_HA2D}}, std::move(body));
}

// The cast is unchecked, so T has to be the message type that belongs to the code. A refused code
// gives null here too, and callers that dereference the result at once rely on passing a code that
// has a queue.
template <class T>
T* Alloc(t_OperationType code) {
  return static_cast<T*>(l1a2_17FifoAlloc(code));
}

// ---- allocation and posting ----

TEST(RequestQueues, ModeQueueOrderAwaitsItsConfirmation) {
  // v_l1a_WaitMsg is cleared first, so finding MP_mode_idle_cnf in it afterwards proves that the
  // allocation itself set it; nothing has been posted yet. The pointer check shows that the mode
  // queue hands out its fixed buffer a_l1s_BufMode.
  RunInTask([] {
    l1s7_0InitGlobal();
    v_l1a_WaitMsg = 0;
    auto* r = Alloc<t_mode_idle_req>(MP_mode_idle_req);
    ASSERT_EQ(static_cast<void*>(r), static_cast<void*>(a_l1s_BufMode));
    EXPECT_EQ(r->s_MsgHeader.s_FsmHeader.v_Length, 40);
    EXPECT_EQ(r->s_MsgHeader.s_FsmHeader.s_Transmitter, 0);
    EXPECT_EQ(r->s_MsgHeader.s_FsmHeader.s_Receiver, 0x55);
    EXPECT_EQ(r->s_MsgHeader.s_FsmHeader.v_OperationType, MP_mode_idle_req);
    EXPECT_EQ(r->s_MsgHeader.v_queue_id, 0);
    EXPECT_EQ(r->s_MsgHeader.v_message_id, 255);
    EXPECT_EQ(v_l1a_WaitMsg, MP_mode_idle_cnf);
  });
}

TEST(RequestQueues, MessageIdsRunTo254AndRestartWhileTheModeQueueKeeps255) {
  RunInTask([] {
    l1s7_0InitGlobal();
    v_l1a_MessageId = 0;
    std::vector<int> ids;
    for (int i = 0; i < 257; ++i) {
      // The id is read straight from the fresh allocation and the order is not posted, so the loop
      // exercises nothing but the counter.
      ids.push_back(Alloc<t_rx_FCH_req>(MP_rx_FCH_req)->s_MsgHeader.v_message_id);
      if (i == 100) {
        // The mode order in the middle of the run gets 255 and takes no number from the shared
        // count: the next FCH order still gets 101, which the loop over the first 255 ids
        // confirms.
        EXPECT_EQ(Alloc<t_mode_null_req>(MP_mode_null_req)->s_MsgHeader.v_message_id, 255);
      }
    }
    // 257 allocations give 0 to 254, then 0 and 1. The count therefore skips 255, the value mode
    // orders carry, and an answer with 255 can't be mistaken for one to a numbered order.
    for (int i = 0; i < 255; ++i) EXPECT_EQ(ids[i], i);
    EXPECT_EQ(ids[255], 0);
    EXPECT_EQ(ids[256], 1);
    // The other queues share the count.
    EXPECT_EQ(Alloc<t_BCCH_req>(MP_pack_rx_BCCH_req)->s_MsgHeader.v_message_id, 2);
    // This allocation takes number 3 although only its queue id is checked, which is why the
    // temperature order below is expected to get 4.
    EXPECT_EQ(Alloc<t_BCCH_req>(MP_pack_rx_BCCH_req)->s_MsgHeader.v_queue_id, 2);
    EXPECT_EQ(Alloc<t_temp_meas_cnf>(MP_temp_meas_cnf)->s_MsgHeader.v_message_id, 4);
  });
}

TEST(RequestQueues, PostingRingsTheDoorbellAndStopsASleep) {
  RunInTask([] {
    l1s7_0InitGlobal();
    // The level is read before posting and compared afterwards, so the test holds for whatever
    // level the driver task happens to run at.
    std::uint8_t level = hw_read8(0xFFFF8117);
    v_dpw_AskedSleepTime = 20;
    auto* r = Alloc<t_rx_SCH_req>(MP_rx_SCH_req);
    l1a2_16FifoSend(r);
    EXPECT_EQ(s_l1s_Fifo[1].count, 1);
    EXPECT_EQ(s_l1s_Fifo[0].count, 0);
    EXPECT_EQ(v_dpw_AskedSleepTime, 0xFFFF);  // sleep stopped
    EXPECT_EQ(hw_read8(0xFFFF8117), level);   // the interrupt level is back
  });
}

// With the request-queue class of the playback trace on, every posted order is
// recorded as a message record (type, length and operation type high byte
// first), and a cipher key it carries is written as zeros.
TEST(RequestQueues, PostedOrdersAreRecordedForPlaybackWithoutTheKey) {
  RunInTask([] {
    l1s7_0InitGlobal();
    // The trace selection is a global that outlives this body, so it is saved here and put back
    // once the second order has been posted.
    const std::uint16_t saved = v_l1t_SetupTrace;
    v_l1t_SetupTrace = 0;
    std::uint8_t* before = p_l1t_playback;
    l1a2_16FifoSend(Alloc<t_rx_SCH_req>(MP_rx_SCH_req));
    EXPECT_EQ(p_l1t_playback, before) << "class off: nothing recorded";
    // The order posted with the class off is still in its queue; the reset gives the second half a
    // fresh start, and the write position is taken again after it.
    l1s7_0InitGlobal();
    v_l1t_SetupTrace = L1T_CLASS_MSG_FIFO;
    before = p_l1t_playback;
    auto* c = Alloc<t_ciphering_req>(MP_ciphering_req);
    c->ciphering.ciphermode = 1;
    // Both bytes of the fill word are 0xA5, so the search below finds a leaked key byte whichever
    // byte order the record uses. The other fields are left at values that don't contain 0xA5.
    for (auto& w : c->ciphering.cipherkey) w = 0xA5A5;
    l1a2_16FifoSend(c);
    v_l1t_SetupTrace = saved;
    const std::uint16_t len = c->s_MsgHeader.s_FsmHeader.v_Length;
    // A record is one type byte followed by the whole message, hence 1 + len. Message offset n is
    // thus at before[n + 1]: the length at offset 0 is in bytes 1 and 2, the operation type at
    // offset 6 in bytes 7 and 8.
    ASSERT_EQ(p_l1t_playback, before + 1 + len);
    EXPECT_EQ(before[0], 1);  // message record
    EXPECT_EQ(before[1] << 8 | before[2], len);
    EXPECT_EQ(before[7] << 8 | before[8], MP_ciphering_req);
    for (std::uint16_t i = 1; i <= len; ++i) EXPECT_NE(before[i], 0xA5) << "key byte at " << i;
  });
}

// One code is a confirmation, which L1S sends rather than receives, the other is 0x5600. Both give
// null plus a blocking report; the probe has to exist before the calls, because it lets execution
// continue past that report.
TEST(RequestQueues, CodesWithoutARequestQueueAreRefused) {
  RunInTask([] {
    L1Reports r;
    EXPECT_EQ(l1a2_17FifoAlloc(MP_mode_idle_cnf), nullptr);
    EXPECT_EQ(l1a2_17FifoAlloc(0x5600), nullptr);
    EXPECT_TRUE(r.probe.Blocking(0x1B021100));
  });
}

TEST(RequestQueues, PostingSomethingElseThanAQueueBufferIsRefused) {
  RunInTask([] {
    l1s7_0InitGlobal();
    L1Reports rep;
    t_default other{};
    // The queue id is a valid one, so the refusal must come from the address: the message does not
    // lie in the buffer of queue 1. The count staying 0 shows that nothing was queued before the
    // report.
    other.s_MsgHeader.v_queue_id = 1;
    l1a2_16FifoSend(&other);
    EXPECT_EQ(s_l1s_Fifo[1].count, 0);
    EXPECT_TRUE(rep.probe.Blocking(0x1B021000));
  });
}

// ---- execution-time check ----

struct WindowCase {
  std::int32_t fn;     // L1S's frame
  std::int32_t ahead;  // the order's frame relative to it (modulo 42432)
  bool ready;
};

// An order is ready from 0 to 509 frames ahead; 510 and more, or one frame behind, is outside. The
// wrap is covered twice: 42430 + 509 gives frame 507, and 2715647, the last frame of the
// hyperframe, is followed by frame 0. In the last case 42431 ahead of 2000 is frame 1999, so it
// counts as one behind.
const WindowCase kWindow[] = {
    {1000, 0, true},
    {1000, 509, true},
    {1000, 510, false},
    {1000, -1, false},
    {42430, 509, true},
    {42430, 510, false},
    {42431 + 42432 * 63, 1, true},
    {2000, 42431, false},
};

std::uint16_t FrameAt(std::int32_t fn, std::int32_t ahead) {
  // The remainder of a negative number is negative in C++, so 42432 is added before the second
  // modulo. Frame 0 with -1 ahead gives -1, then 42431.
  return static_cast<std::uint16_t>(((fn + ahead) % 42432 + 42432) % 42432);
}

TEST(QueueCheck, NeighbourOrderOutsideTheWindowIsAnsweredWithError10) {
  RunInTask([] {
    for (const WindowCase& c : kWindow) {
      g_Got.clear();
      // Every case starts from reset queues, so an order marked ready by the previous case can't
      // make this one pass.
      l1s7_0InitGlobal();
      l1_rig::set_frame(c.fn);
      auto* r = Alloc<t_rx_FCH_req>(MP_rx_FCH_req);
      r->exec_time.tdma_frame = FrameAt(c.fn, c.ahead);
      std::uint8_t id = r->s_MsgHeader.v_message_id;
      l1a2_16FifoSend(r);
      l1s59_18CheckQueues();
      // The order leaves the queue in either case. What differs is where it ends: queue_idx[1]
      // becomes 1 when it may run, otherwise it stays 0 and an error indication goes to L1A.
      EXPECT_EQ(s_l1s_Fifo[1].count, 0);
      EXPECT_EQ(s_l1s_Gl.queue_idx[1], c.ready ? 1 : 0) << c.fn << "+" << c.ahead;
      if (c.ready) {
        EXPECT_TRUE(g_Got.empty());
        continue;
      }
      ASSERT_EQ(g_Got.size(), 1u) << c.fn << "+" << c.ahead;
      auto e = g_Got[0].As<t_error_ind>();
      EXPECT_EQ(g_Got[0].op, MP_error_ind);
      EXPECT_EQ(g_Got[0].transmitter, 0x55);
      EXPECT_EQ(g_Got[0].receiver, 0);
      EXPECT_EQ(e.error, 10);
      // The indication echoes the order's message id, so L1A can tell which order failed, and
      // carries the current frame instead of the requested one.
      EXPECT_EQ(e.s_MsgHeader.v_message_id, id);
      EXPECT_EQ(e.exec_time.tdma_frame, s_l1s_Gl.fn_mod42432);
      EXPECT_EQ(static_cast<void*>(s_l1s_Gl.ncell_msg), static_cast<void*>(a_l1s_BufNcell));
    }
  });
}

TEST(QueueCheck, ModeOrderOutsideTheWindowIsBlocking) {
  RunInTask([] {
    for (const WindowCase& c : kWindow) {
      L1Reports rep;
      l1s7_0InitGlobal();
      l1_rig::set_frame(c.fn);
      auto* r = Alloc<t_mode_SDCCH_req>(MP_mode_SDCCH_req);
      r->exec_time.tdma_frame = FrameAt(c.fn, c.ahead);
      l1a2_16FifoSend(r);
      l1s59_18CheckQueues();
      EXPECT_EQ(s_l1s_Gl.queue_idx[0], c.ready ? 1 : 0) << c.fn << "+" << c.ahead;
      // A late or early mode order has no error message to L1A: the outcome is a blocking report,
      // and g_Got stays empty in both cases.
      EXPECT_EQ(rep.probe.Blocking(0x133B1202), !c.ready) << c.fn << "+" << c.ahead;
      EXPECT_TRUE(g_Got.empty());
    }
  });
}

TEST(QueueCheck, PreemptiveNeighbourOrderOutsideTheWindowIsAnsweredWithPacketError10) {
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(500);
    auto* r = Alloc<t_BCCH_req>(MP_pack_rx_BCCH_req);
    // 1010 is 510 frames after 500, the first distance outside the window. The preemptive queue
    // has the same limit as the neighbour queue but answers with the packet variant of the error.
    r->exec_time.tdma_frame = 1010;
    std::uint8_t id = r->s_MsgHeader.v_message_id;
    l1a2_16FifoSend(r);
    l1s59_18CheckQueues();
    ASSERT_EQ(g_Got.size(), 1u);
    EXPECT_EQ(g_Got[0].op, MP_pack_error_ind);
    EXPECT_EQ(g_Got[0].As<t_pack_error_ind>().gprs_error_code, 10);
    EXPECT_EQ(g_Got[0].As<t_pack_error_ind>().s_MsgHeader.v_message_id, id);
    EXPECT_EQ(s_l1s_Gl.queue_idx[2], 0);
  });
}

struct GsmTimeCase {
  std::int32_t fn;
  t_gsm_time target;
  bool ready;
};

TEST(QueueCheck, OrdersWithAFullGsmTimeUseTheHyperframe) {
  // The target is the first number plus 42432 times the second, so {508, 1} is frame 42940, 509
  // after 42431. The last case tells this check from the modulo one: 100 against {100, 1} is 0
  // ahead modulo 42432 but really 42432 ahead, so it must be refused.
  const GsmTimeCase cases[] = {
      {42431, {508, 1}, true},     // 509 ahead across the 42432 wrap
      {42431, {509, 1}, false},    // 510 ahead
      {42431, {42430, 0}, false},  // one frame behind
      {2715647, {0, 0}, true},     // across the hyperframe
      {2715647, {508, 0}, true},   // 509 ahead across the hyperframe
      {100, {100, 1}, false},      // the same frame number one wrap later
  };
  RunInTask([&] {
    for (const GsmTimeCase& c : cases) {
      L1Reports rep;
      l1s7_0InitGlobal();
      l1_rig::set_frame(c.fn);
      auto* r = Alloc<t_mode_CCCH_req>(MP_mode_CCCH_req);
      r->gsm_time = c.target;
      l1a2_16FifoSend(r);
      l1s59_18CheckQueues();
      EXPECT_EQ(s_l1s_Gl.queue_idx[0], c.ready ? 1 : 0) << c.fn;
      EXPECT_EQ(rep.probe.Blocking(0x133B1201), !c.ready) << c.fn;
    }
  });
}

TEST(QueueCheck, OrdersWithoutATimeAreReadyAtOnce) {
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(7000);
    auto* r = Alloc<t_mode_idle_req>(MP_mode_idle_req);
    // 30000 is 23000 frames after 7000, so the order would be refused if its time were checked.
    r->exec_time.tdma_frame = 30000;  // not looked at
    l1a2_16FifoSend(r);
    auto* t = Alloc<t_temp_meas_cnf>(MP_temp_meas_cnf);
    l1a2_16FifoSend(t);
    l1s59_18CheckQueues();
    EXPECT_EQ(s_l1s_Gl.queue_idx[0], 1);
    EXPECT_EQ(s_l1s_Gl.queue_idx[3], 1);
    EXPECT_TRUE(g_Got.empty());
  });
}

TEST(QueueCheck, TransferOrderFallsBackToItsSecondExecutionTime) {
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(20000);
    auto* r = Alloc<t_pack_mode_transfer_head>(MP_pack_mode_transfer_req);
    // The first time is 10000 frames ahead modulo 42432, outside the window, while the second is 3
    // ahead and accepted. The full GSM time of the second, {20003, 1}, lies 42435 frames ahead, so
    // the order counts as ready by its modulo frame.
    r->exec_time = {30000, 100};
    r->gsm_time = {30000, 2};
    r->exec_time_2 = {20003, 200};
    r->gsm_time_2 = {20003, 1};
    l1a2_16FifoSend(r);
    l1s59_18CheckQueues();
    EXPECT_EQ(s_l1s_Gl.queue_idx[0], 1);
    // The second time is copied over the first, both the modulo frame with its quarter bit and the
    // full GSM time, so that later readers of exec_time and gsm_time see the time that was chosen.
    EXPECT_EQ(r->exec_time.tdma_frame, 20003);
    EXPECT_EQ(r->exec_time.qb, 200);
    EXPECT_EQ(r->gsm_time.fn_div42432, 1);
  });
}

TEST(QueueCheck, AnOrderWhoseFrameASleepJumpedOverRunsOnWakeUp) {
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(1000);
    // This check at 1000 matters: it is the last one before the jump to 1010, which leaves 1001 to
    // 1009 unchecked. An order for 1005 falls into that gap and runs late instead of being
    // refused.
    l1s59_18CheckQueues();
    l1_rig::set_frame(1010);  // woken after 9 slept frames
    auto* r = Alloc<t_rx_FCH_req>(MP_rx_FCH_req);
    r->exec_time.tdma_frame = 1005;
    l1a2_16FifoSend(r);
    l1s59_18CheckQueues();
    EXPECT_EQ(s_l1s_Gl.queue_idx[1], 1);
    EXPECT_TRUE(g_Got.empty());
    // Without a sleep the same frame is missed.
    s_l1s_Gl.queue_idx[1] = 0;
    // The previous check was at 1010, so there is no gap now. Frame 1006 is 5 behind, just as 1005
    // was before, yet it is answered with error 10.
    l1_rig::set_frame(1011);
    r = Alloc<t_rx_FCH_req>(MP_rx_FCH_req);
    r->exec_time.tdma_frame = 1006;
    l1a2_16FifoSend(r);
    l1s59_18CheckQueues();
    EXPECT_EQ(s_l1s_Gl.queue_idx[1], 0);
    ASSERT_EQ(g_Got.size(), 1u);
    EXPECT_EQ(g_Got[0].As<t_error_ind>().error, 10);
  });
}

// ---- senders ----

TEST(Senders, AccessBurstIndicationsCarryTheFrame) {
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(2715647);
    l1s9_35SendMpAloha51Ind(0x5A);
    l1s9_34SendMpPackAloha51Ind(0x11);
    l1_rig::set_frame(1);
    // The frame reported is the current one less the age, modulo 42432: 1 - 3 = -2 gives 42430.
    // The last argument selects the bit reordering; the next call passes 0 and gets 0x5A7 back
    // unchanged.
    l1s9_29SendMpPackAloha52Ind(0x5A7, 3, 1);  // 11-bit burst, 3 frames ago
    l1s9_29SendMpPackAloha52Ind(0x5A7, 0, 0);
    ASSERT_EQ(g_Got.size(), 4u);
    auto a = g_Got[0].As<t_aloha_51_ind>();
    EXPECT_EQ(g_Got[0].op, MP_aloha_51_ind);
    EXPECT_EQ(g_Got[0].bytes.size(), 24u);
    EXPECT_EQ(a.fn, 2715647u);
    EXPECT_EQ(a.random_reference, 0x5A);
    EXPECT_EQ(a.exec_time.tdma_frame, 2715647 % 42432);
    EXPECT_EQ(g_Got[1].op, MP_pack_aloha_51_ind);
    EXPECT_EQ(g_Got[1].As<t_pack_aloha_51_ind>().random_reference, 0x11);
    auto b = g_Got[2].As<t_pack_aloha_52_ind>();
    EXPECT_EQ(g_Got[2].op, MP_pack_aloha_52_ind);
    EXPECT_EQ(g_Got[2].bytes.size(), 20u);
    EXPECT_EQ(b.exec_time.tdma_frame, 42430);
    // Bits 10-8 (101) to 2-0, bits 7-0 (0xA7) to 10-3.
    EXPECT_EQ(b.random_reference, 0x53D);
    EXPECT_EQ(g_Got[3].As<t_pack_aloha_52_ind>().random_reference, 0x5A7);
  });
}

TEST(Senders, SchConfirmationKeepsTheQuarterBitInTheFrame) {
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(3000);
    auto* r = Alloc<t_rx_SCH_req>(MP_rx_SCH_req);
    std::uint8_t id = r->s_MsgHeader.v_message_id;
    // The queue check would normally set the current order. Here it is set by hand, because the
    // sender takes the message id for its answer from it.
    s_l1s_Gl.ncell_msg = reinterpret_cast<t_l1s_NcellOrder*>(r);
    s_l1s_Gl.QueueType = 1;
    u16* w = a_Dsp_JobResult[1].words;
    std::memset(w, 0, sizeof a_Dsp_JobResult[1]);
    w[2] = static_cast<u16>(-200);  // time offset
    w[9] = 0x2D00;                  // BSIC 45
    w[11] = 1234;                   // T1
    w[12] = 0x1704;                 // T2 23, T3' 4
    // The DSP's time offset is added to this position, and a frame has 5000 quarter bits. 100 -
    // 200 = -100 becomes 4900 in the frame before, 42431; in the second call 4950 + 60 = 5010
    // becomes 10 in the frame after 42431, which is 0.
    s_l1s_Gl.neigh_fn = 0;
    s_l1s_Gl.neigh_qb = 100;
    l1s9_3SendMpRxSchCnf();
    s_l1s_Gl.neigh_fn = 42431;
    s_l1s_Gl.neigh_qb = 4950;
    w[2] = 60;
    l1s9_3SendMpRxSchCnf();
    ASSERT_EQ(g_Got.size(), 2u);
    auto s = g_Got[0].As<t_SCH_cnf>();
    EXPECT_EQ(s.s_MsgHeader.v_message_id, id);
    EXPECT_EQ(s.exec_time.tdma_frame, 42431);
    EXPECT_EQ(s.exec_time.qb, 4900);
    EXPECT_EQ(s.data.t1, 1234);
    EXPECT_EQ(s.data.t2, 23);
    EXPECT_EQ(s.data.t3p, 4);
    EXPECT_EQ(s.data.bsic, 45);
    EXPECT_EQ(s.power, 4095);
    auto s2 = g_Got[1].As<t_SCH_cnf>();
    EXPECT_EQ(s2.exec_time.tdma_frame, 0);
    EXPECT_EQ(s2.exec_time.qb, 10);
  });
}

TEST(Senders, FchAndFrequencyConfirmationsTakeThePendingPower) {
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(77);
    auto* r = Alloc<t_rx_FCH_req>(MP_rx_FCH_req);
    s_l1s_Gl.ncell_msg = reinterpret_cast<t_l1s_NcellOrder*>(r);
    s_l1s_Gl.neigh_fn = 42431;
    s_l1s_Gl.neigh_qb = 1250;
    s_l1s_Gl.neigh_power = -150;
    l1s9_4SendMpRxFchCnf();
    // Sending uses up the pending power and puts 4095 back, the value that stands for none
    // pending. The second confirmation therefore needs a new value, and the SCH test above sees
    // 4095 in its power field.
    EXPECT_EQ(s_l1s_Gl.neigh_power, 4095);
    s_l1s_Gl.neigh_power = -160;
    l1s9_5SendMpFreqEstCnf();
    EXPECT_EQ(s_l1s_Gl.neigh_power, 4095);
    ASSERT_EQ(g_Got.size(), 2u);
    auto f = g_Got[0].As<t_FCH_cnf>();
    EXPECT_EQ(f.exec_time.tdma_frame, 42431);
    EXPECT_EQ(f.exec_time.qb, 1250);
    EXPECT_EQ(f.power, -150);
    EXPECT_EQ(f.s_MsgHeader.v_message_id, r->s_MsgHeader.v_message_id);
    EXPECT_EQ(g_Got[1].As<t_freq_cnf>().power, -160);
  });
}

TEST(Senders, BlocksCarryTheTwelveDataWordsOfTheResult) {
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(51);
    s_l1s_Gl.QueueType = 2;
    // Each word holds its own index plus 0x100, so a wrong offset shows at once: data[0] must be
    // 0x107, which means words 7 to 18 are copied and the ones before are left out.
    for (int i = 0; i < 44; ++i) a_Dsp_JobResult[2].words[i] = static_cast<u16>(0x100 + i);
    l1s9_9SendMpRxPagchInd();
    l1s9_7SendMpRxBcchInd();
    ASSERT_EQ(g_Got.size(), 2u);
    EXPECT_EQ(g_Got[0].op, MP_rx_PAGCH_ind);
    EXPECT_EQ(g_Got[1].op, MP_rx_BCCH_ind);
    auto p = g_Got[0].As<t_PAGCH_ind>();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(p.data[i], 0x107 + i);
    EXPECT_EQ(p.exec_time.tdma_frame, 51);
  });
}

TEST(Senders, ModeConfirmationsOfIdleCarryTheNewCellsFrame) {
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(400);
    s_l1s_Gl.neigh_fn = 12345;
    // The idle confirmation takes its frame from neigh_fn, 12345, whereas the null confirmation
    // below carries the current frame, 400.
    l1s9_2SendMpModeChgCnf(MP_mode_idle_cnf);
    l1s9_2SendMpModeChgCnf(MP_mode_SDCCH_cnf);
    l1s9_2SendMpModeChgCnf(MP_mode_null_cnf);
    ASSERT_EQ(g_Got.size(), 3u);
    EXPECT_EQ(g_Got[0].As<t_default>().exec_time.tdma_frame, 12345);
    EXPECT_EQ(g_Got[1].bytes.size(), 20u);
    EXPECT_EQ(g_Got[1].As<t_mode_SDCCH_cnf>().c_value, 255);
    EXPECT_EQ(g_Got[2].op, MP_mode_null_cnf);
    EXPECT_EQ(g_Got[2].As<t_default>().exec_time.tdma_frame, 400);
  });
}

TEST(Senders, PacketErrorsAnswerThePreemptiveOrderExceptError32) {
  RunInTask([] {
    l1s7_0InitGlobal();
    l1_rig::set_frame(90);
    // Presetting the counter gives the order id 17, which can't be confused with a default of 0 or
    // with the 255 of error 32.
    v_l1a_MessageId = 17;
    auto* r = Alloc<t_BCCH_req>(MP_pack_rx_BCCH_req);
    s_l1s_Gl.high_prio_ncell_msg = reinterpret_cast<t_l1s_NcellOrder*>(r);
    l1s9_26SendMpPackErrorInd(5);
    l1s9_26SendMpPackErrorInd(32);
    s_l1s_Gl.ncell_msg = reinterpret_cast<t_l1s_NcellOrder*>(r);
    s_l1s_Gl.neigh_power = -200;
    l1s9_31SendMpPackRxAgcCnf(-123);
    ASSERT_EQ(g_Got.size(), 3u);
    EXPECT_EQ(g_Got[0].As<t_pack_error_ind>().s_MsgHeader.v_message_id, 17);
    EXPECT_EQ(g_Got[0].As<t_pack_error_ind>().gprs_error_code, 5);
    EXPECT_EQ(g_Got[1].As<t_pack_error_ind>().s_MsgHeader.v_message_id, 255);
    auto a = g_Got[2].As<t_pack_rx_AGC_cnf>();
    EXPECT_EQ(g_Got[2].op, MP_pack_rx_AGC_cnf);
    EXPECT_EQ(a.s_MsgHeader.v_message_id, 17);
    EXPECT_EQ(a.exec_time.tdma_frame, 90);
    EXPECT_EQ(a.exec_time.qb, 0);
    // The value is the argument, not the pending -200, but the pending one is still cleared to
    // 4095.
    EXPECT_EQ(a.value, -123);
    EXPECT_EQ(s_l1s_Gl.neigh_power, 4095);  // the pending gain was kept
    EXPECT_EQ(l1s7_1GetFramenum(), 90u);
  });
}

// ---- LAPDm's uplink frames ----

Msg_t* Frame(std::uint8_t sapi_marker) {
  // The marker goes into both the first octet and T200Ref, so a test can tell from the octet which
  // frame was taken and from the timer callback which frame started T200. The memory comes from
  // the kernel and passes to whichever queue or buffer the frame is put in.
  auto* m = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_DataReq_t>));
  std::memset(m, 0, L1_MSG_LENGTH<Ph_DataReq_t>);
  m->Body.Ph_DataReq.Data[0] = sapi_marker;
  m->Body.Ph_DataReq.T200Ref = sapi_marker;
  return m;
}
std::vector<int> g_T200;
void StartT200(Ph_DataReq_t* d) { g_T200.push_back(d->T200Ref); }

TEST(LapdmFrames, SacchAlternatesSapisOnATrafficChannel) {
  RunInTask([] {
    l1s7_0InitGlobal();
    t_RtkQueueEnv sapi3{};
    // The queue lives on the driver task's stack while l1_Sapi3Queue is global, so the pointer has
    // to be cleared before the body ends.
    RtkInitQueueEnv(&sapi3);
    l1_Sapi3Queue = &sapi3;
    g_T200.clear();
    p_l1s_StartTimer = StartT200;
    for (int i = 0; i < 3; ++i) RtkQueueEnv(&sapi3, Frame(3));
    s_l1s_Gl.mode = 9;  // TCH full rate
    std::vector<int> sapis;
    for (int i = 0; i < 4; ++i) {
      // The SAPI 0 buffer is refilled whenever it is empty, so both kinds are waiting on each
      // round and the order 0, 3, 0, 3 comes from the alternation, not from a lack of frames.
      if (l1_AssocSapi0Buffer == nullptr) l1_AssocSapi0Buffer = Frame(0);  // LAPDm's latest report
      u8* d = l1s9_17CheckSacchQueue();
      sapis.push_back(d ? d[0] : -1);
    }
    EXPECT_EQ(sapis, (std::vector<int>{0, 3, 0, 3}));
    EXPECT_EQ(g_T200, (std::vector<int>{0, 3, 0, 3}));
    // On an SDCCH, SAPI 0 first; SAPI 3 only when no SAPI 0 frame waits.
    s_l1s_Gl.mode = 6;
    l1_AssocSapi0Buffer = Frame(0);
    EXPECT_EQ(l1s9_17CheckSacchQueue()[0], 0);
    // Two of the three SAPI 3 frames were used above, so one is still queued, and this call
    // returns null all the same.
    EXPECT_EQ(l1s9_17CheckSacchQueue(), nullptr);  // SAPI 0's turn, nothing waits
    l1_Sapi3Queue = nullptr;
    l1_AssocSapi0Buffer = nullptr;
    p_l1s_StartTimer = nullptr;
    l1s9_17CheckSacchQueue();  // frees the last frame
  });
}

TEST(LapdmFrames, MainChannelTakesSapi3OnlyOffTraffic) {
  RunInTask([] {
    l1s7_0InitGlobal();
    t_RtkQueueEnv main{}, sapi3{};
    RtkInitQueueEnv(&main);
    RtkInitQueueEnv(&sapi3);
    l1_MainSapi0Queue = &main;
    l1_Sapi3Queue = &sapi3;
    g_T200.clear();
    p_l1s_StartTimer = StartT200;
    RtkQueueEnv(&main, Frame(0));
    RtkQueueEnv(&sapi3, Frame(3));
    RtkQueueEnv(&sapi3, Frame(3));
    s_l1s_Gl.mode = 6;  // SDCCH
    EXPECT_EQ(l1s9_16CheckServCellQueue()[0], 0);
    EXPECT_EQ(l1s9_16CheckServCellQueue()[0], 3);
    s_l1s_Gl.mode = 9;  // FACCH: no SAPI 3
    // The second SAPI 3 frame is still waiting, so the null result comes from the traffic mode and
    // not from an empty queue. It also starts no timer, as the list below shows.
    EXPECT_EQ(l1s9_16CheckServCellQueue(), nullptr);
    EXPECT_EQ(g_T200, (std::vector<int>{0, 3}));
    l1_MainSapi0Queue = nullptr;
    l1_Sapi3Queue = nullptr;
    p_l1s_StartTimer = nullptr;
  });
}

// With the incoming-message class of the playback trace on, each frame handed
// to the DSP leaves its image: 36 bytes from LAPDm (1) to L1S (0x55), the 23
// octets and one pad byte.
TEST(LapdmFrames, EachFrameTakenLeavesItsImageForPlayback) {
  RunInTask([] {
    l1s7_0InitGlobal();
    t_RtkQueueEnv main{};
    RtkInitQueueEnv(&main);
    l1_MainSapi0Queue = &main;
    Msg_t* f = Frame(0x41);
    for (int i = 1; i < 23; ++i) f->Body.Ph_DataReq.Data[i] = static_cast<u8>(i);
    RtkQueueEnv(&main, f);
    s_l1s_Gl.mode = 6;
    const std::uint16_t saved = v_l1t_SetupTrace;
    v_l1t_SetupTrace = L1T_CLASS_MSG_OTHER_IN;
    std::uint8_t* before = p_l1t_playback;
    ASSERT_NE(l1s9_16CheckServCellQueue(), nullptr);
    l1_AssocSapi0Buffer = Frame(0x42);
    // The position after the first record is kept, so each record can be checked on its own: 1
    // type byte plus 36 message bytes is 37 per frame.
    std::uint8_t* second = p_l1t_playback;
    ASSERT_NE(l1s9_17CheckSacchQueue(), nullptr);
    v_l1t_SetupTrace = saved;
    ASSERT_EQ(second, before + 37);
    ASSERT_EQ(p_l1t_playback, second + 37);
    // Type 1, then high byte first: length 36, transmitter 1, receiver 0x55, operation type
    // 0x5526.
    const std::uint8_t header[] = {1, 0, 36, 0, 1, 0, 0x55, 0x55, 0x26};
    EXPECT_EQ(0, std::memcmp(before, header, sizeof header));
    // The octets start at message offset 12, so at 13 in the record; 23 of them end at 35, and the
    // pad byte at 36 is the last.
    EXPECT_EQ(before[1 + 12], 0x41);
    for (int i = 1; i < 23; ++i) EXPECT_EQ(before[1 + 12 + i], i);
    EXPECT_EQ(before[1 + 12 + 23], 0);
    EXPECT_EQ(second[7] << 8 | second[8], MP_tx_SACCH_req);
    EXPECT_EQ(second[1 + 12], 0x42);
    l1_MainSapi0Queue = nullptr;
    l1s9_16CheckServCellQueue();  // frees the last frames
    l1s9_17CheckSacchQueue();
  });
}

// ---- temperature exchange ----

TEST(Temperature, TheTaskAsksTheAdcHandlerForTheTemperatureInput) {
  RunInTask([] { l1a1_46Ha2dReadReq(); });
  // The checks can stand outside the body because the recorded messages outlast the run.
  ASSERT_EQ(g_Got.size(), 1u);
  EXPECT_EQ(g_Got[0].op, MOBI_HA2D_READ_REQ);
  EXPECT_EQ(g_Got[0].receiver, PROCESS_HA2D);
  const std::vector<std::uint8_t>& b = g_Got[0].bytes;
  ASSERT_GE(b.size(), 8u + 9u);
  std::uint32_t channel = 0;
  // The body starts after the 8-byte header: four bytes of channel, two of request identity, low
  // byte first, and three single bytes, which make up the 9 required above.
  std::memcpy(&channel, &b[8], 4);
  EXPECT_EQ(channel, 2u);
  EXPECT_EQ(b[12] | (b[13] << 8), 1);  // request identity
  EXPECT_EQ(b[14], 0);                 // requester: L1A
  EXPECT_EQ(b[15], 1);                 // in physical units
  EXPECT_EQ(b[16], 0);                 // measured at once
}

TEST(Temperature, TheReadingReachesL1SThroughTheTemperatureQueue) {
  RunInTask([] {
    l1s7_0InitGlobal();
    // Camped on a GSM 900 carrier: the crystal's drift estimate that the reading feeds needs the
    // band's frequency step.
    s_l1s_Gl.FreqBand = 2;
    struct {
      t_MsgHeader h;
      t_ha2d_ReadCnf c;
    } cnf{};
    cnf.h.v_Length = 8 + 11;
    // The confirmation mirrors the request of the test above: channel 2, identity 1, requester 0,
    // with the reading in between.
    cnf.c = {2, 2512345, 1, 0};
    l1a1_47Ha2dReadCnf(&cnf.h);
    EXPECT_EQ(s_l1s_Fifo[3].count, 1);
    auto* t = reinterpret_cast<t_temp_meas_cnf*>(a_l1s_BufTempMeas);
    EXPECT_EQ(t->s_MsgHeader.s_FsmHeader.v_OperationType, MP_temp_meas_cnf);
    EXPECT_EQ(t->temperature, 2512345);
    l1s59_18CheckQueues();
    EXPECT_EQ(s_l1s_Gl.queue_idx[3], 1);
    l1s9_46CheckTempMeasQueue();
    EXPECT_EQ(s_l1s_Gl.queue_idx[3], 0);
    // Another code in the temperature queue is an inconsistency.
    L1Reports rep;
    // The buffer is reused with a foreign code and marked ready by hand, which skips posting and
    // the queue check, so the report can come only from the pick-up itself.
    t->s_MsgHeader.s_FsmHeader.v_OperationType = MP_mode_idle_req;
    s_l1s_Gl.queue_idx[3] = 1;
    l1s9_46CheckTempMeasQueue();
    EXPECT_TRUE(rep.probe.Blocking(0x13092E00));
  });
}

}  // namespace
