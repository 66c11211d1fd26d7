// L1A's GPRS handlers through the dispatch of the layer-1 task on the real
// kernel: a driver task (task 1, L1A's) plays L1A, nothing takes the orders of
// the mode queue (the doorbell counts what was posted), a higher-priority task
// stands in for RR and the MAC and records what they receive, and another
// stands for the LLC waiting on its semaphore (64). The neighbour cells' sequencers and the packet
// control step are driven with L1S results built here, their orders read off the queues' buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "kernel_harness.h"
#include "task_rig.h"
#include "dsp.h"
#include "l1_cells.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_pack.h"
#include "l1a_prim.h"
#include "l1a_report.h"
#include "l1a_task.h"
#include "l1s.h"

namespace {

// Feeds L1A with MAC and RR requests and with L1S results, then checks the orders it leaves in the
// queue buffers and the messages it sends. A test runs its body in the driver task through
// RunInTask, sets the state with PacketCamp, and passes requests through Handle or results
// straight to a handler. Orders are read inside the body with ModeOrder or Take; answers to RR and
// the MAC and the LLC's release are mostly checked after the run. As no task drains the queues, a
// test that posts twice clears the queue count itself.
constexpr std::uint8_t kDriverTask = 1;  // L1A's task: its timers run there
constexpr std::uint8_t kLlcTask = 6;
constexpr std::uint8_t kLlcSem = 64;
constexpr std::uint16_t kServing = 62;
// The low three bits are 5, the training sequence that an idle order on the serving cell must
// carry.
constexpr std::uint8_t kBsic = 0x2D;

using Got = task_rig::Received;
// What the stand-ins for RR and the MAC received in the run.
std::vector<Got>& g_Got = task_rig::received();
bool g_LlcReleased;

// The semaphore starts at 0, so the first call blocks until L1A releases it. The task then parks
// on the idle semaphore for good, because a task body must not return.
void LlcBody() {
  RtkSemConsume(kLlcSem);
  g_LlcReleased = true;
  for (;;) RtkSemConsume(task_rig::kIdleSem);
}

void RunInTask(std::function<void()> body) {
  g_LlcReleased = false;
  task_rig::run_in_task({.recorded = {PROCESS_RR, PROCESS_MAC},
                         .driver_task = kDriverTask,
                         .more_tasks = {{kLlcTask, 150, LlcBody}},
                         .after_init = [] { RtkInitSem(kLlcSem, 0, 1); }},
                        std::move(body));
}

// The main context's p_Packet points here, so a test can set inputs and read results without going
// through the pointer. It outlives a run, which is why PacketCamp resets it.
t_l1a_CtxMainPacket g_Pack;

// L1A in a packet mode on the serving cell, with its packet context.
void PacketCamp(std::uint8_t mode, std::uint16_t ref_time) {
  // Both initialisations come first, so that the mode, the awaited message and the reference time
  // set below stand whatever they leave behind.
  l1s7_0InitGlobal();
  l1a2_0Init();
  for (u16& a : a_l1a_MonCellArray) a = L1_NONE_U16;
  v_l1a_Mode = mode;
  v_l1a_WaitMsg = 0;
  v_l1a_RefTime = ref_time;
  // The cell must be held before the lines below, which write through its Near context and through
  // the main context.
  t_l1a_CtxCell* c = l1_rig::hold_synchronised_serving_cell(kServing);
  c->Near->BSIC = kBsic;
  g_Pack = t_l1a_CtxMainPacket{};
  // Zero is a valid frame number, so the zeroed context would claim an earlier fixed allocation
  // starting at frame 0; the explicit value says there is none.
  g_Pack.FixedConcatParam.FixedUlStartTime = L1A_START_NONE;
  // 1 stands for the 52-multiframe and 0 for the 51-multiframe. Tests of the CCCH side set 0 after
  // this call.
  g_Pack.MultiframeConfig = 1;
  p_l1a_MainCtx->p_Packet = &g_Pack;
  // Quarter-bit offsets in the orders count from this timeslot: from 0, a move to timeslot 2 is 2
  // * 625 = 1250.
  p_l1a_MainCtx->TimeSlotNumber = 0;
  s_l1a_TimerListCtx = t_l1a_TimerListCtx{};
}

// A primitive of the MAC in a pool block, as the task's loop gets it.
Msg_t* MacPrimitive(t_OperationType op, const void* body, std::size_t size) {
  // One block holds the header and, right behind it, the body. The caller owns it until it goes to
  // Handle, which releases it; tests that call the control step directly release it themselves or
  // leave that to L1A.
  auto* m = static_cast<Msg_t*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + size)));
  std::memset(m, 0, sizeof(t_MsgHeader) + size);
  m->Header.v_OperationType = op;
  m->Header.s_Transmitter = Rtk_Identity(0, PROCESS_MAC);
  m->Header.v_Length = static_cast<u16>(sizeof(t_MsgHeader) + size);
  std::memcpy(&m->Body, body, size);
  return m;
}

// Handles a primitive as the loop does: dispatch, then the loop's release.
void Handle(Msg_t* m) {
  // Both dispatchers see each message, in this order, as with the loop of the task. A held request
  // is still named by p_In after the release below, so tests compare that pointer but do not read
  // through it.
  l1a0_1Protocol(m);
  l1a7_1Protocol(m);
  RtkReleaseMemory(m);
}

// Dresses a result built on the caller's stack as a message from L1S. The cast works because the
// header is the first member. The structure is no pool block, so it must not go through Handle,
// whose release would give it to the kernel's memory pool, and it must live until the handler
// returns.
template <class T>
Msg_t* Result(t_OperationType op, T& r) {
  r.s_MsgHeader.s_FsmHeader.v_OperationType = op;
  r.s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, L1S_PROCESS);
  r.s_MsgHeader.s_FsmHeader.v_Length = sizeof r;
  return reinterpret_cast<Msg_t*>(&r);
}

// Nothing takes the orders, so the count only grows until a test sets it to 0. Checking it first
// matters, since the buffer keeps the bytes of an earlier order.
unsigned ModeOrders() { return s_l1s_Fifo[L1_QUEUE_MODE].count; }
template <class T>
const T& ModeOrder() {
  // Returns a view of the start of the mode queue's buffer, not a copy. A reference taken before
  // another order is posted shows the new order afterwards, so read the fields before going on.
  return *reinterpret_cast<const T*>(a_l1s_BufMode);
}

// A dynamic downlink and uplink allocation on timeslots 2 and 3.
t_l1a_Macph_PackTransferReq Transfer(std::uint16_t start) {
  // Tests start from this request and change single fields, mostly the start time, to reach the
  // posted, held and rejected paths.
  t_l1a_Macph_PackTransferReq r{};
  r.TBF_Mode = {0, 0, 0};
  // Bit 7 is timeslot 0, so 0x30 sets timeslots 2 and 3. The first of them, 2, is the one the
  // handset aligns to.
  r.DL_Allocation.DL_TimeslotAllocation = 0x30;
  r.DL_Allocation.DL_TFI = 5;
  // 0x20 is timeslot 2, the one whose USF is filled in below.
  r.UL_Allocation.UL_TimeslotAllocation = 0x20;
  r.UL_Allocation.UL_TFI = 9;
  r.UL_Allocation.TLLI = 0x12345678;
  r.UL_Allocation.UL_DynamicAllocation.UL_USF[2] = 4;
  r.StartTime = start;
  r.Tsc = 5;
  r.PMAX = 33;
  r.FreqAlloc.NbFreq = 255;
  // With 255 here a held request simply waits. 254 makes L1A send a control acknowledgement first,
  // which a later test relies on.
  r.FreqAllocBefore.NbFreq = 255;
  return r;
}

// Keeps the order of arrival, so index 0 is the first message of that type in the run. Tests can
// then match each answer to its request without minding other messages.
std::vector<Got> Of(t_OperationType op) {
  std::vector<Got> v;
  for (const Got& g : g_Got)
    if (g.op == op) v.push_back(g);
  return v;
}

// ---- transfer requests ----

TEST(L1aGprsTransfer, ARequestNearItsStartIsPostedAtOnceAndReleasesTheLlc) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);  // 1000 = 12 mod 13
    // Eight frames ahead is near enough to post at once; the next test uses 100 frames ahead and
    // sees the request held.
    auto r = Transfer(1008);
    Handle(MacPrimitive(MACPH_PACK_TRANSFER_REQ, &r, sizeof r));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_pack_mode_transfer_req>();
    EXPECT_EQ(o.s_MsgHeader.s_FsmHeader.v_OperationType, MP_pack_mode_transfer_req);
    // 1008 + 1 is the first frame of a radio block (GSM 05.02: 0, 4, 8 of 13).
    EXPECT_EQ(o.exec_time.tdma_frame, 1008);
    EXPECT_EQ(o.gsm_time.fn_mod42432, 1008);
    EXPECT_EQ(o.exec_time.qb, 2 * 625);  // aligned from timeslot 0 to 2
    // The second time is the next frame that comes just before a multiple of 13: 1014 is 78 * 13.
    EXPECT_EQ(o.exec_time_2.tdma_frame, 1013);
    EXPECT_EQ((o.exec_time_2.tdma_frame + 1) % 13, 0);
    EXPECT_EQ(o.starting_time, 1008);
    EXPECT_EQ(o.tlli, 0x12345678u);
    EXPECT_EQ(o.dl_ts_alloc, 0x30);
    EXPECT_EQ(o.ul_ts_alloc, 0x20);
    EXPECT_EQ(o.usf[2], 4);
    EXPECT_EQ(o.bsic, kBsic);
    EXPECT_EQ(o.freq_alloc.nb_freq, 255);
    EXPECT_EQ(p_l1a_MainCtx->TimeSlotNumber, 2);
    EXPECT_EQ(g_Pack.DL_TimeSlotFrameAllign, 2);
    EXPECT_EQ(g_Pack.UL_TimeSlotFrameAllign, 2);
    EXPECT_EQ(v_l1a_WaitMsg, MP_pack_mode_transfer_cnf);
    // The move from timeslot 0 to 2 is 1250 quarter bits, the same figure as in the order's
    // execution time.
    EXPECT_EQ(v_l1a_QbOffset, 1250);
    EXPECT_EQ(s_l1a_TimerListCtx.PackTransfer.p_In, nullptr);
  });
  EXPECT_TRUE(g_LlcReleased) << "semaphore 64 released on entering the packet channel";
  EXPECT_TRUE(g_Got.empty());
}

TEST(L1aGprsTransfer, AFarRequestIsHeldAndASecondOneWithdrawsItWithCause3) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);
    auto r = Transfer(1100);
    Msg_t* first = MacPrimitive(MACPH_PACK_TRANSFER_REQ, &r, sizeof r);
    Handle(first);
    EXPECT_EQ(ModeOrders(), 0u);
    // State 3 with p_In set means the request waits on its timer. Nothing has been ordered, so the
    // LLC must still be blocked.
    EXPECT_EQ(s_l1a_TimerListCtx.PackTransfer.p_In, first);
    EXPECT_EQ(s_l1a_TimerListCtx.PackTransfer.State, 3);
    EXPECT_FALSE(g_LlcReleased);
    // A request without a start time need not wait, so it goes out at once. The held one must be
    // withdrawn first, which gives the single rejection checked after the run.
    auto r2 = Transfer(L1A_START_NONE);
    Handle(MacPrimitive(MACPH_PACK_TRANSFER_REQ, &r2, sizeof r2));
    EXPECT_EQ(s_l1a_TimerListCtx.PackTransfer.p_In, nullptr);
    ASSERT_EQ(ModeOrders(), 1u);
    EXPECT_EQ(ModeOrder<t_pack_mode_transfer_req>().starting_time, L1A_START_NONE);
  });
  auto rej = Of(MACPH_PACK_TRANSFER_REJ);
  ASSERT_EQ(rej.size(), 1u);
  EXPECT_EQ(rej[0].to, PROCESS_MAC);
  EXPECT_EQ(rej[0].Body<t_l1a_Macph_PackTransferRej>().Cause, 3);
  EXPECT_TRUE(g_LlcReleased);
}

TEST(L1aGprsTransfer, AHeldRequestInPacketAccessStopsTheRandomAccess) {
  RunInTask([] {
    L1Reports rep;
    // Mode 6 is packet access, where random access may still be running. The stop order goes out
    // at once although the transfer itself stays held, so exactly one order is expected.
    PacketCamp(6, 1000);
    auto r = Transfer(1100);
    Handle(MacPrimitive(MACPH_PACK_TRANSFER_REQ, &r, sizeof r));
    ASSERT_EQ(ModeOrders(), 1u);
    EXPECT_EQ(ModeOrder<t_l1s_Header>().s_FsmHeader.v_OperationType, MP_pack_stop_prach_req);
    EXPECT_EQ(s_l1a_TimerListCtx.PackTransfer.State, 3);
    // Stopping the timer withdraws the held request, and that is what sends the rejection counted
    // below.
    l1a7_3StopPackTransferTimer();  // leave nothing held
  });
  ASSERT_EQ(Of(MACPH_PACK_TRANSFER_REJ).size(), 1u);
}

TEST(L1aGprsTransfer, AFixedAllocationWhoseStartHasPassedIsRejectedWithCause4) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(7, 2000);
    auto r = Transfer(1900);  // a 21-frame allocation from 1900 ended long ago
    r.TBF_Mode.MAC_Mode = L1A_MAC_MODE_FIXED;
    // Ten blocks over the two timeslots of 0x30 make five block periods, within the 21 frames. The
    // allocation thus ends at 1921, well before the present frame 2000, and nothing of it is left
    // to send.
    r.UL_Allocation.UL_FixedAllocation.UL_AllocationBitmapLength = 10;
    r.UL_Allocation.UL_TimeslotAllocation = 0x30;
    Handle(MacPrimitive(MACPH_PACK_TRANSFER_REQ, &r, sizeof r));
    EXPECT_EQ(ModeOrders(), 0u);
  });
  auto rej = Of(MACPH_PACK_TRANSFER_REJ);
  ASSERT_EQ(rej.size(), 1u);
  EXPECT_EQ(rej[0].Body<t_l1a_Macph_PackTransferRej>().Cause, 4);
  EXPECT_FALSE(g_LlcReleased);
}

// ---- results ----

TEST(L1aGprsResults, TransferConfirmationByResult) {
  // One result value and the answer it must bring; sent 0 means that the MAC hears nothing, and
  // cause is checked for rejections only.
  struct Case {
    std::uint16_t value;
    t_OperationType sent;
    std::uint8_t cause;
  };
  // Value 0 confirms, 1 and 2 reject with the same number as the cause, and 3 stays unanswered.
  // The melody test below uses 3 to change the mode without a message to the MAC.
  const Case cases[] = {
      {0, MACPH_PACK_TRANSFER_CNF, 0}, {1, MACPH_PACK_TRANSFER_REJ, 1}, {2, MACPH_PACK_TRANSFER_REJ, 2}, {3, 0, 0}};
  for (const Case& c : cases) {
    RunInTask([&] {
      PacketCamp(7, 1000);
      t_pack_mode_transfer_cnf m{};
      m.value = c.value;
      l1a8_22TransferCnf(Result(MP_pack_mode_transfer_cnf, m));
    });
    if (c.sent == 0) {
      EXPECT_TRUE(g_Got.empty()) << c.value;
      continue;
    }
    ASSERT_EQ(g_Got.size(), 1u) << c.value;
    EXPECT_EQ(g_Got[0].op, c.sent);
    EXPECT_EQ(g_Got[0].to, PROCESS_MAC);
    if (c.sent == MACPH_PACK_TRANSFER_REJ) {
      EXPECT_EQ(g_Got[0].Body<t_l1a_Macph_PackTransferRej>().Cause, c.cause);
    }
  }
}

TEST(L1aGprsResults, PacketErrorsReachRr) {
  // An error code and the primitive that RR must get for it, 0 for none.
  struct Case {
    std::uint8_t code;
    t_OperationType sent;
  };
  // Code 2 is passed on as an error. Codes 6 and 32 become a CCCH and a PBCCH block marked bad,
  // both on the serving carrier, so RR sees a failed block and not an error. Codes 7 and 10 reach
  // nobody.
  const Case cases[] = {{2, PH_PACK_ERROR_IND}, {6, PH_CCCH_IND}, {32, PH_PACK_PBCCH_IND}, {7, 0}, {10, 0}};
  for (const Case& c : cases) {
    RunInTask([&] {
      PacketCamp(5, 1000);
      t_pack_error_ind m{};
      m.gprs_error_code = c.code;
      l1a8_27PackErrorInd(Result(MP_pack_error_ind, m));
    });
    if (c.sent == 0) {
      EXPECT_TRUE(g_Got.empty()) << int(c.code);
      continue;
    }
    ASSERT_EQ(g_Got.size(), 1u) << int(c.code);
    EXPECT_EQ(g_Got[0].op, c.sent);
    EXPECT_EQ(g_Got[0].to, PROCESS_RR);
    if (c.sent == PH_PACK_ERROR_IND) {
      EXPECT_EQ(g_Got[0].Body<t_l1a_Ph_PackErrorInd>().PacketError, 2);
    }
    if (c.sent == PH_CCCH_IND) {
      const auto b = g_Got[0].Body<Ph_CcchInd_t>();
      EXPECT_EQ(b.ChanType, 2);
      EXPECT_EQ(b.Bfi, 1);
      EXPECT_EQ(b.Arfcn, kServing);
    }
    if (c.sent == PH_PACK_PBCCH_IND) {
      EXPECT_EQ(g_Got[0].Body<t_l1a_Ph_PackPbcchInd>().Bfi, 1);
      EXPECT_EQ(g_Got[0].Body<t_l1a_Ph_PackPbcchInd>().Arfcn, kServing);
    }
  }
}

TEST(L1aGprsResults, PacketMeasurementLevelsAsRxlev) {
  RunInTask([] {
    PacketCamp(5, 1000);
    t_pack_meas_ind m{};
    // Levels come in half dBm. RXLEV is dBm + 110, held between 0 and 63, so -40 dBm would give 70
    // and is cut to 63.
    m.packet_meas.rxlev_serving_cell = -80;  // -40 dBm
    m.packet_meas.nr_of_neighbour_cell = 3;
    // 510 marks a carrier without a measurement and becomes 255. -120 dBm lies under the scale and
    // gives 0. -151 / 2 truncates to -75, hence 35; rounding down to -76 would give 34.
    const s16 lv[3] = {510, -240, -151};  // none, -120 dBm, -75.5 dBm (towards zero: -75)
    for (int i = 0; i < 3; ++i) {
      m.packet_meas.arfcn[i] = static_cast<u16>(100 + i);
      m.packet_meas.rxlev[i] = lv[i];
    }
    m.time_reference = 1;
    l1a8_25MeasInd(Result(MP_pack_meas_ind, m));
  });
  ASSERT_EQ(g_Got.size(), 1u);
  EXPECT_EQ(g_Got[0].op, PH_PACK_MEAS_IND);
  const auto b = g_Got[0].Body<t_l1a_Ph_PackMeasInd>();
  EXPECT_EQ(b.Serving.Arfcn, kServing);
  EXPECT_EQ(b.Serving.RxLev, 63);
  EXPECT_EQ(b.NbMeas, 3);
  EXPECT_EQ(b.Meas[0].RxLev, 255);
  EXPECT_EQ(b.Meas[1].RxLev, 0);
  EXPECT_EQ(b.Meas[2].RxLev, 35);  // GSM 05.08: -75 dBm is RXLEV 35
  EXPECT_EQ(b.Meas[2].Arfcn, 102);
  EXPECT_EQ(b.TimeReference, 1);
}

TEST(L1aGprsResults, AccessBurstsAndPbcchBlocks) {
  RunInTask([] {
    PacketCamp(6, 1000);
    t_pack_aloha_52_ind a{};
    a.exec_time.tdma_frame = 4321;
    // Ten bits set, so a copy through a single octet would be noticed.
    a.random_reference = 0x3FF;
    l1a8_20Aloha52Ind(Result(MP_pack_aloha_52_ind, a));
    t_pack_rx_PBCCH_ind p{};
    p.rate_group = 1;
    p.rate_group_index = 2;
    std::memset(p.data, 0x2B, sizeof p.data);
    l1a8_23PbcchInd(Result(MP_pack_rx_PBCCH_ind, p));
  });
  ASSERT_EQ(g_Got.size(), 2u);
  EXPECT_EQ(g_Got[0].op, MACPH_PACK_ALOHA_52_IND);
  EXPECT_EQ(g_Got[0].to, PROCESS_MAC);
  EXPECT_EQ(g_Got[0].Body<t_l1a_Macph_PackAloha52Ind>().FN_Modulo42432, 4321);
  EXPECT_EQ(g_Got[0].Body<t_l1a_Macph_PackAloha52Ind>().PRACH_RandomReference, 0x3FF);
  EXPECT_EQ(g_Got[1].op, PH_PACK_PBCCH_IND);
  const auto b = g_Got[1].Body<t_l1a_Ph_PackPbcchInd>();
  EXPECT_EQ(b.Bfi, 0);
  EXPECT_EQ(b.RateGroup, 1);
  EXPECT_EQ(b.RateGroupIndex, 2);
  // The last octet of a 23-octet block: it holds the pattern only if the copy ran to the end.
  EXPECT_EQ(b.Data[22], 0x2B);
  EXPECT_EQ(b.Arfcn, kServing);
}

// ---- packet idle on the 51-multiframe ----

t_l1a_Ph_PackIdle51Req Idle51(std::uint8_t paging_action) {
  t_l1a_Ph_PackIdle51Req r{};
  r.Arfcn = kServing;
  r.PagingAction = paging_action;
  r.CCCH_Desc = {0, 1, 3};  // CCCH_CONF 1: CCCH on timeslot 2 (GSM 05.02)
  // The first number is the paging multiframe index and the second the paging index; the orders
  // below show them as 4 and 2.
  r.NormalPagingParam = {4, 2};
  r.SI_Decoding = {0x0010, 1};
  r.NC_MeasParam = {1, 3, 2};
  return r;
}

// The handlers get the same layout from RR as from the MAC, so only the sender is changed after
// the block is built.
Msg_t* RrPrimitive(t_OperationType op, const void* body, std::size_t size) {
  Msg_t* m = MacPrimitive(op, body, size);
  m->Header.s_Transmitter = Rtk_Identity(0, PROCESS_RR);
  return m;
}

TEST(L1aGprsIdle51, TheServingCellIsRealignedToItsCcchTimeslotWithDummyPaging) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);
    // Set to a value other than 0 so that the reset by the idle order can be seen.
    p_l1a_MainCtx->TimingAdvance = 9;
    auto r = Idle51(0);
    Handle(RrPrimitive(PH_PACK_IDLE_51_REQ, &r, sizeof r));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_pack_mode_idle_51_req>();
    EXPECT_EQ(o.s_MsgHeader.s_FsmHeader.v_OperationType, MP_pack_mode_idle_51_req);
    // The order runs at the reference frame itself; the idle order on the 52-multiframe goes five
    // frames ahead instead.
    EXPECT_EQ(o.exec_time.tdma_frame, 1000);
    EXPECT_EQ(o.exec_time.qb, 2 * 625);
    EXPECT_EQ(o.agc_arfcn.arfcn, kServing);
    EXPECT_EQ(o.agc_arfcn.agc, 4095);
    EXPECT_EQ(o.tsc, kBsic & 7);
    EXPECT_EQ(o.paging_action, 0);
    EXPECT_EQ(o.paging_param.bs_pa_frms, 5);  // BS_PA_MFRMS coded 3 is 5 multiframes
    EXPECT_EQ(o.paging_param.paging_index, 2);
    EXPECT_EQ(o.paging_param.paging_mfrm_index, 4);
    EXPECT_EQ(o.si_to_decode.sys, 0x0010);
    EXPECT_EQ(o.nc_meas_param.nc_reporting_period_i, 3);
    // With paging action 0 there is no split paging, so every ninth of the 64 entries carries the
    // dummy pattern: 8, 17 and so on to 62, seven in all.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(o.split_paging_param.b[i], (i % 9 == 8) ? 0x8004 : 0) << i;
    EXPECT_EQ(p_l1a_MainCtx->TimeSlotNumber, 2);
    EXPECT_EQ(p_l1a_MainCtx->TimingAdvance, 0);
    EXPECT_EQ(v_l1a_WaitMsg, MP_pack_mode_idle_51_cnf);
    EXPECT_EQ(v_l1a_QbOffset, 1250);
    EXPECT_TRUE(rep.NonBlocking().empty());
  });
  // Going from packet idle to packet idle leaves the LLC waiting. The same request out of packet
  // access, mode 6, releases it.
  EXPECT_FALSE(g_LlcReleased);
}

TEST(L1aGprsIdle51, ExtendedGroupPagingForcesItsParameters) {
  RunInTask([] {
    PacketCamp(5, 1000);
    // The request still carries paging index 2, multiframe index 4 and a coded 3 for the
    // multiframe period. With action 4 the order must hold 0, 0 and 9 instead, so the values from
    // RR are overridden and not merely copied.
    auto r = Idle51(4);
    Handle(RrPrimitive(PH_PACK_IDLE_51_REQ, &r, sizeof r));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_pack_mode_idle_51_req>();
    EXPECT_EQ(o.paging_action, 4);
    EXPECT_EQ(o.paging_param.bs_pa_frms, 9);
    EXPECT_EQ(o.paging_param.bs_ag_blk_res, 1);
    EXPECT_EQ(o.paging_param.paging_index, 0);
    EXPECT_EQ(o.paging_param.paging_mfrm_index, 0);
  });
}

TEST(L1aGprsIdle51, LeavingPacketAccessReleasesTheLlc) {
  RunInTask([] {
    // Mode 6 is the only difference from the cases above that matters here: L1A releases the
    // semaphore because the access the LLC waited on is over.
    PacketCamp(6, 1000);
    auto r = Idle51(1);
    Handle(RrPrimitive(PH_PACK_IDLE_51_REQ, &r, sizeof r));
    EXPECT_EQ(ModeOrders(), 1u);
  });
  EXPECT_TRUE(g_LlcReleased);
}

TEST(L1aGprsIdle51, APagingActionOutOfRangeIsRefusedWithoutARestart) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);
    // Action 4 is still accepted above, so 5 is the first value out of range. It is reported as a
    // non-blocking error and no order is posted.
    auto r = Idle51(5);
    Handle(RrPrimitive(PH_PACK_IDLE_51_REQ, &r, sizeof r));
    EXPECT_EQ(ModeOrders(), 0u);
    EXPECT_EQ(rep.NonBlocking(), std::vector<std::uint32_t>{L1A_ERR_IDLE51_PAGING_ACTION});
  });
}

// ---- single blocks ----

t_l1a_Macph_PackDlSingleBlockReq DlSingle(std::uint16_t start, std::uint8_t ts) {
  t_l1a_Macph_PackDlSingleBlockReq r{};
  r.StartTime = start;
  r.TimeSlot = ts;
  r.Tsc = 3;
  r.FreqAlloc.NbFreq = 255;
  return r;
}

t_l1a_Macph_PackUlSingleBlockReq UlSingle(std::uint16_t start, std::uint8_t ts) {
  t_l1a_Macph_PackUlSingleBlockReq r{};
  r.StartTime = start;
  r.TimeSlot = ts;
  r.Tsc = 3;
  r.PMAX = 30;
  r.Data[0] = 0x40;
  r.FreqAlloc.NbFreq = 255;
  return r;
}

TEST(L1aGprsSingleBlock, ADownlinkBlockIsOrderedTheFrameBeforeItsStart) {
  // The distance of the start from the present frame and the timeslot asked for, then what becomes
  // of the request. The last three fields count only when an order is posted.
  struct Case {
    std::uint16_t ahead;
    std::uint8_t ts;
    bool posted, held;
    std::uint16_t frame, qb;
    std::uint8_t add_one;
  };
  // Seven to ten frames ahead is posted at once, eleven is held, six or fewer is dropped. The
  // order is for start - 1: 1010 gives 1009. From the aligned timeslot 2, timeslot 3 adds 625,
  // while timeslot 0 is 1250 back; the offset becomes 5000 - 1250 = 3750 in frame 1008, and
  // add_one_frame tells L1S of the shift.
  const Case cases[] = {
      {6, 2, false, false, 0, 0, 0},  // too near: nothing
      {0, 2, false, false, 0, 0, 0},  // passed
      {7, 2, true, false, 1006, 0, 0},
      {10, 3, true, false, 1009, 625, 0},
      {10, 0, true, false, 1008, 5000 - 1250, 1},  // before the aligned timeslot 2: a frame earlier
      {11, 2, false, true, 0, 0, 0},               // held on timer 5
  };
  for (const Case& c : cases) {
    RunInTask([&] {
      L1Reports rep;
      PacketCamp(5, 1000);
      // Sets the timeslot from which the offsets of the cases are counted; it must be written
      // before the request is handled.
      p_l1a_MainCtx->TimeSlotNumber = 2;
      auto r = DlSingle(static_cast<std::uint16_t>(1000 + c.ahead), c.ts);
      Handle(MacPrimitive(MACPH_PACK_DL_SINGLE_BLOCK_REQ, &r, sizeof r));
      ASSERT_EQ(ModeOrders(), c.posted ? 1u : 0u) << c.ahead;
      EXPECT_EQ(s_l1a_TimerListCtx.PackDlSingleBlock.p_In != nullptr, c.held) << c.ahead;
      if (c.posted) {
        const auto& o = ModeOrder<t_pack_mode_dl_single_block_req>();
        EXPECT_EQ(o.exec_time.tdma_frame, c.frame) << c.ahead;
        EXPECT_EQ(o.exec_time.qb, c.qb) << c.ahead;
        EXPECT_EQ(o.add_one_frame, c.add_one);
        EXPECT_EQ(o.tsc, 3);
      }
      // Drops the request of the last case, so that no timer or pool block is left when the run
      // ends. The other cases hold nothing here.
      l1a7_4StopPackDlSingleBlockTimer();
      EXPECT_TRUE(rep.NonBlocking().empty());
    });
    EXPECT_TRUE(g_Got.empty()) << "a downlink block gets no answer";
  }
}

TEST(L1aGprsSingleBlock, AnUplinkBlockGoesThreeTimeslotsLaterOrIsRejected) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);
    p_l1a_MainCtx->TimeSlotNumber = 2;
    auto r = UlSingle(1008, 3);
    Handle(MacPrimitive(MACPH_PACK_UL_SINGLE_BLOCK_REQ, &r, sizeof r));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_pack_mode_ul_single_block_req>();
    EXPECT_EQ(o.exec_time.tdma_frame, 1007);
    // Uplink timeslots run three behind the downlink ones: one timeslot from 2 to 3 is 625 and the
    // shift of three is 1875, together 2500 in the frame before the start.
    EXPECT_EQ(o.exec_time.qb, 625 + 1875);
    EXPECT_EQ(o.bsic, 3);
    EXPECT_EQ(o.pmax, 30);
    EXPECT_EQ(o.data[0], 0x40);
    // Nothing confirms orders in this rig, so the test empties the queue and clears the awaited
    // message before each new request. Without this the count below would not be that of the new
    // order alone.
    s_l1s_Fifo[L1_QUEUE_MODE].count = 0;
    v_l1a_WaitMsg = 0;
    // Timeslot 7 from 2: the offset runs past the frame and into the next.
    r = UlSingle(1008, 7);
    Handle(MacPrimitive(MACPH_PACK_UL_SINGLE_BLOCK_REQ, &r, sizeof r));
    ASSERT_EQ(ModeOrders(), 1u);
    EXPECT_EQ(ModeOrder<t_pack_mode_ul_single_block_req>().exec_time.tdma_frame, 1008);
    // Five timeslots and the uplink shift come to 5000, exactly one frame, so the quarter bit is 0
    // and the frame moves from 1007 to 1008.
    EXPECT_EQ(ModeOrder<t_pack_mode_ul_single_block_req>().exec_time.qb, 5 * 625 + 1875 - 5000);
    s_l1s_Fifo[L1_QUEUE_MODE].count = 0;
    v_l1a_WaitMsg = 0;
    // Six frames ahead is too late, as for the downlink, but an uplink request gets an answer. The
    // two refusals differ in Crt: too late is not in time, while a missing start time is refused
    // and also reported.
    r = UlSingle(1006, 3);  // too near
    Handle(MacPrimitive(MACPH_PACK_UL_SINGLE_BLOCK_REQ, &r, sizeof r));
    r = UlSingle(L1A_START_NONE, 3);  // no start time
    Handle(MacPrimitive(MACPH_PACK_UL_SINGLE_BLOCK_REQ, &r, sizeof r));
    EXPECT_EQ(ModeOrders(), 0u);
    EXPECT_EQ(rep.NonBlocking(), std::vector<std::uint32_t>{L1A_ERR_UL_SINGLE_NO_START});
  });
  auto rej = Of(MACPH_PACK_UL_SINGLE_BLOCK_REJ);
  ASSERT_EQ(rej.size(), 2u);
  EXPECT_EQ(rej[0].Body<Ph_Cnf_t>().Crt, L1_CRT_NOT_IN_TIME);
  EXPECT_EQ(rej[1].Body<Ph_Cnf_t>().Crt, L1_CRT_REFUSED);
  EXPECT_TRUE(g_LlcReleased);
}

TEST(L1aGprsSingleBlock, AHeldUplinkBlockStopsTheRandomAccessAndAnotherWithdrawsIt) {
  RunInTask([] {
    PacketCamp(6, 1000);
    auto r = UlSingle(1100, 3);
    Handle(MacPrimitive(MACPH_PACK_UL_SINGLE_BLOCK_REQ, &r, sizeof r));
    // Two things follow from one request: the block waits on its timer, and random access is
    // stopped now because the mode is 6.
    EXPECT_NE(s_l1a_TimerListCtx.PackUlSingleBlock.p_In, nullptr);
    ASSERT_EQ(ModeOrders(), 1u);
    EXPECT_EQ(ModeOrder<t_l1s_Header>().s_FsmHeader.v_OperationType, MP_pack_stop_prach_req);
    s_l1s_Fifo[L1_QUEUE_MODE].count = 0;
    v_l1a_WaitMsg = 0;
    // The second block withdraws the first, and stopping the timer below withdraws the second;
    // these are the two rejections expected after the run.
    auto r2 = UlSingle(1100, 4);
    Handle(MacPrimitive(MACPH_PACK_UL_SINGLE_BLOCK_REQ, &r2, sizeof r2));
    l1a7_5StopPackUlSingleBlockTimer();
  });
  auto rej = Of(MACPH_PACK_UL_SINGLE_BLOCK_REJ);
  ASSERT_EQ(rej.size(), 2u);
  EXPECT_EQ(rej[0].Body<Ph_Cnf_t>().Crt, L1_CRT_WITHDRAWN);
}

// ---- reading and measurement orders ----

TEST(L1aGprsOrders, SystemInformationIsReadOnlyOnThe51Multiframe) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);
    // The map and start are distinct so that the order's fields can be told apart. The same
    // request is sent twice and only the multiframe differs, so the refusal can come from nothing
    // else.
    t_l1a_Ph_PackSiDecodeReq si{{0x0030, 1}};
    g_Pack.MultiframeConfig = 1;
    Handle(RrPrimitive(PH_PACK_SI_DECODE_REQ, &si, sizeof si));
    EXPECT_EQ(ModeOrders(), 0u);
    EXPECT_EQ(rep.NonBlocking(), std::vector<std::uint32_t>{L1A_ERR_SI_ON_52});
    g_Pack.MultiframeConfig = 0;
    Handle(RrPrimitive(PH_PACK_SI_DECODE_REQ, &si, sizeof si));
    ASSERT_EQ(ModeOrders(), 1u);
    EXPECT_EQ(ModeOrder<t_pack_si_decode_req>().si_to_decode.sys, 0x0030);
    EXPECT_EQ(ModeOrder<t_pack_si_decode_req>().si_to_decode.start, 1);
    // In transfer the serving cell's reading takes it.
    s_l1s_Fifo[L1_QUEUE_MODE].count = 0;
    v_l1a_WaitMsg = 0;
    // In mode 7 there is no mode order to expect. The map is noted in the serving cell's context
    // instead, and the cell's own sequencer plans the reading.
    v_l1a_Mode = 7;
    si.SI_Decoding.SI_ToDecode = 0x0010;
    Handle(RrPrimitive(PH_PACK_SI_DECODE_REQ, &si, sizeof si));
    EXPECT_EQ(ModeOrders(), 0u);
    EXPECT_EQ(p_l1a_MainCell->Near->SIToDecode.SysInfoMap, 0x0010);
  });
}

TEST(L1aGprsOrders, PacketSystemInformationIsReadOnlyOnThe52Multiframe) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);
    t_l1a_Ph_PackPsiDecodeReq psi{};
    // The map 0x0006 goes to hr_lr[0] and the four numbers follow, so hr_lr[4] holds the last one,
    // 4.
    psi.PSI_Decoding = {1, 1, 0x0006, {1, 2, 3, 4}};
    g_Pack.MultiframeConfig = 0;
    Handle(RrPrimitive(PH_PACK_PSI_DECODE_REQ, &psi, sizeof psi));
    EXPECT_EQ(ModeOrders(), 0u);
    EXPECT_EQ(rep.NonBlocking(), std::vector<std::uint32_t>{L1A_ERR_PSI_ON_51});
    g_Pack.MultiframeConfig = 1;
    Handle(RrPrimitive(PH_PACK_PSI_DECODE_REQ, &psi, sizeof psi));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_pack_psi_decode_req>();
    EXPECT_EQ(o.psi_to_decode.period_start, 1);
    EXPECT_EQ(o.psi_to_decode.hr_lr[0], 0x0006);
    EXPECT_EQ(o.psi_to_decode.hr_lr[4], 4);
  });
}

TEST(L1aGprsOrders, ExtendedMeasurementsTakeAtMost32Carriers) {
  RunInTask([] {
    PacketCamp(5, 1000);
    t_l1a_Ph_PackExtMeasReq e{};
    e.ExtMeasParam.IntArfcn_EM = 70;
    // The request claims 40 carriers while its list has room for 32. The count must be cut to 32
    // before copying, or the copy would run past the list; arfcn[31] = 531 shows that the last
    // valid entry still goes out.
    e.ExtMeasParam.NbMeas_EM = 40;
    for (int i = 0; i < 32; ++i) e.ExtMeasParam.ArfcnList_EM[i] = static_cast<u16>(500 + i);
    Handle(RrPrimitive(PH_PACK_EXT_MEAS_REQ, &e, sizeof e));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_pack_ext_meas_req>();
    EXPECT_EQ(o.nb_meas, 32);
    EXPECT_EQ(o.int_arfcn, 70);
    EXPECT_EQ(o.arfcn[31], 531);
  });
}

TEST(L1aGprsOrders, ARepeatAllocationIsConfirmedOnceAndAStopRejectsIt) {
  RunInTask([] {
    PacketCamp(7, 1000);
    // The fields are the length, the current start, 990, and the old start. A repeat allocation
    // moves 990 to the old start, so that a stop can bring it back.
    g_Pack.FixedConcatParam = {21, 990, 0};
    t_l1a_Macph_PackRepeatAllocReq q{};
    q.FN_Modulo42432 = 1000;
    Handle(MacPrimitive(MACPH_PACK_REPEAT_ALLOC_REQ, &q, sizeof q));
    ASSERT_EQ(ModeOrders(), 1u);
    EXPECT_EQ(ModeOrder<t_pack_start_repeat_alloc_req>().fn_modulo42432, 1000);
    EXPECT_EQ(g_Pack.FixedConcatParam.OldFixedUlStartTime, 990);
    t_default ind{};
    l1a8_21StartRepeatAllocInd(Result(MP_pack_start_repeat_alloc_ind, ind));
    l1a8_21StartRepeatAllocInd(Result(MP_pack_start_repeat_alloc_ind, ind));  // once only
    // A second allocation, then its stop: the start reverts, the stop is ordered and answered.
    s_l1s_Fifo[L1_QUEUE_MODE].count = 0;
    v_l1a_WaitMsg = 0;
    Handle(MacPrimitive(MACPH_PACK_REPEAT_ALLOC_REQ, &q, sizeof q));
    s_l1s_Fifo[L1_QUEUE_MODE].count = 0;
    v_l1a_WaitMsg = 0;
    // 0xFFFF in place of a frame number asks for the stop. The rejection does not come now but
    // with the stop's confirmation below.
    q.FN_Modulo42432 = 0xFFFF;
    Handle(MacPrimitive(MACPH_PACK_REPEAT_ALLOC_REQ, &q, sizeof q));
    ASSERT_EQ(ModeOrders(), 1u);
    EXPECT_EQ(ModeOrder<t_l1s_Header>().s_FsmHeader.v_OperationType, MP_pack_stop_repeat_alloc_req);
    EXPECT_EQ(g_Pack.FixedConcatParam.FixedUlStartTime, g_Pack.FixedConcatParam.OldFixedUlStartTime);
    l1a8_33StopRepeatAllocCnf(Result(MP_pack_stop_repeat_alloc_cnf, ind));
  });
  EXPECT_EQ(Of(MACPH_PACK_REPEAT_ALLOC_CNF).size(), 1u);
  EXPECT_EQ(Of(MACPH_PACK_REPEAT_ALLOC_REJ).size(), 1u);
}

// ---- packet idle on the 52-multiframe ----

t_l1a_Ph_PackIdle52Req Idle52(std::uint16_t arfcn, std::uint8_t paging_action, std::uint8_t start_psi1) {
  t_l1a_Ph_PackIdle52Req r{};
  r.Arfcn = arfcn;
  r.PagingAction = paging_action;
  r.Start_PSI1 = start_psi1;
  r.CCCH_Desc = {0, 0, 2};
  r.PSI_Param = {0, 1, 2};  // PSI1_REPEAT_PERIOD coded 0: every multiframe
  r.TimeSlot_PBCCH = r.TimeSlot_PCCCH = 3;
  r.Tsc_PBCCH = r.Tsc_PCCCH = 6;
  r.FreqAlloc_PBCCH.NbFreq = r.FreqAlloc_PCCCH.NbFreq = 255;
  return r;
}

// 0x13 ends in 3, which differs from the serving cell's 5, so an order built with the wrong cell's
// training sequence shows up.
t_l1a_CtxCell* SyncNeighbour(std::uint16_t arfcn) {
  t_l1a_CtxCell* c = l1_rig::hold_synchronised_cell(arfcn);
  c->Near->BSIC = 0x13;
  return c;
}

TEST(L1aGprsIdle52, TheServingCellIsTakenFiveFramesAheadOnItsPccchTimeslot) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);
    auto r = Idle52(kServing, 2, 1);  // the serving cell reads no PSI1 first
    Handle(RrPrimitive(PH_PACK_IDLE_52_REQ, &r, sizeof r));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_pack_mode_idle_52_req>();
    EXPECT_EQ(o.s_MsgHeader.s_FsmHeader.v_OperationType, MP_pack_mode_idle_52_req);
    // Five frames ahead of 1000. From timeslot 0 to the PCCCH's timeslot 3 is 3 * 625 = 1875.
    EXPECT_EQ(o.exec_time.tdma_frame, 1005);
    EXPECT_EQ(o.gsm_time.fn_mod42432, 1005);
    EXPECT_EQ(o.exec_time.qb, 3 * 625);
    EXPECT_EQ(o.psi_param.psi1_repeat_period, 1);
    EXPECT_EQ(o.timeslot_pccch, 3);
    EXPECT_EQ(o.tsc_pccch, 6);
    EXPECT_EQ(o.paging_action, 2);
    EXPECT_EQ(o.agc_arfcn.agc, 4095);
    EXPECT_EQ(g_Pack.MultiframeConfig, 1);
    EXPECT_EQ(v_l1a_WaitMsg, MP_pack_mode_idle_52_cnf);
    EXPECT_TRUE(rep.NonBlocking().empty());
  });
}

TEST(L1aGprsIdle52, ANewCellsPsi1BlockTenFramesAwayOrLessIsTakenAtOnceFartherItIsHeld) {
  // The first reference frame is 1033, seven frames short of a multiframe boundary; the second is
  // 1040, on the boundary itself. They fall on the two sides of the limit.
  for (std::uint16_t ref : {std::uint16_t{52 * 20 - 7}, std::uint16_t{52 * 20}}) {
    RunInTask([ref] {
      PacketCamp(5, ref);
      t_l1a_CtxCell* n = SyncNeighbour(80);
      auto r = Idle52(80, 0, 1);
      Msg_t* m = RrPrimitive(PH_PACK_IDLE_52_REQ, &r, sizeof r);
      Handle(m);
      // PSI1 on the PBCCH's first block of the multiframe (GSM 05.02 block 0).
      const std::uint16_t d = static_cast<std::uint16_t>((ref + 6 + 51) / 52 * 52 - 1 - ref);
      if (d <= 10) {
        ASSERT_EQ(ModeOrders(), 1u) << ref;
        const auto& o = ModeOrder<t_pack_mode_idle_52_req>();
        EXPECT_EQ(o.exec_time.tdma_frame, ref + d);
        EXPECT_EQ((o.exec_time.tdma_frame + 1) % 52, 0);
        EXPECT_EQ(p_l1a_MainCell, n);
        EXPECT_EQ(o.tsc, 0x13 & 7);
        // Split paging without a block: dummy blocks every ninth multiframe.
        EXPECT_EQ(o.split_paging_param.b[8], 0x8004);
        EXPECT_EQ(s_l1a_TimerListCtx.PackIdle52.p_In, nullptr);
      } else {
        EXPECT_EQ(ModeOrders(), 0u) << ref;
        EXPECT_EQ(s_l1a_TimerListCtx.PackIdle52.p_In, m);
        l1a7_2StopPackIdle52Timer();  // dropped without an answer
      }
    });
    EXPECT_TRUE(g_Got.empty());
  }
}

TEST(L1aGprsIdle52, APagingActionItCannotServeIsRefused) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);
    // Action 1 is used with the 51-multiframe above; on the 52-multiframe it brings only a report
    // and the handset stays where it is.
    auto r = Idle52(kServing, 1, 0);
    Handle(RrPrimitive(PH_PACK_IDLE_52_REQ, &r, sizeof r));
    EXPECT_EQ(ModeOrders(), 0u);
    EXPECT_EQ(rep.NonBlocking(), std::vector<std::uint32_t>{L1A_ERR_IDLE52_TREAT});
  });
}

// ---- page mode and PCCCH access ----

TEST(L1aGprsPageMode, ANewPageModeRestartsIdleWithItUnlessPagingIsReorganised) {
  // The multiframe and the paging action in force, then whether the idle order is sent again and
  // for which frame.
  struct Case {
    std::uint8_t mf, paging_action;
    bool reposted;
    std::uint16_t frame;
  };
  // The indication is for frame 2000. The 51-multiframe order takes that frame, the 52-multiframe
  // one adds five. With action 2 or 3 the handset already listens to reorganised paging, so the
  // new page mode needs no new order.
  const Case cases[] = {{0, 0, true, 2000}, {1, 0, true, 2005}, {0, 2, false, 0}, {1, 3, false, 0}};
  for (const Case& c : cases) {
    RunInTask([&] {
      PacketCamp(5, 1990);
      g_Pack.MultiframeConfig = c.mf;
      g_Pack.PagingAction = c.paging_action;
      t_paging_mode_ind m{};
      m.exec_time.tdma_frame = 2000;
      m.mode = 1;
      l1a8_28PagingModeInd(Result(MP_paging_mode_ind, m));
      ASSERT_EQ(ModeOrders(), c.reposted ? 1u : 0u) << int(c.mf) << " " << int(c.paging_action);
      if (c.reposted) {
        const auto& o = ModeOrder<t_pack_mode_idle_51_req>();  // same head in both orders
        EXPECT_EQ(o.s_MsgHeader.s_FsmHeader.v_OperationType,
                  c.mf == 1 ? MP_pack_mode_idle_52_req : MP_pack_mode_idle_51_req);
        EXPECT_EQ(o.exec_time.tdma_frame, c.frame);
        EXPECT_EQ(o.exec_time.qb, 0);
        EXPECT_EQ(o.paging_param.paging_mode, 1);
        EXPECT_EQ(g_Pack.PageMode, 1);
      }
    });
    // RR hears of the new page mode in all four cases, also when nothing is ordered.
    ASSERT_EQ(g_Got.size(), 1u);
    EXPECT_EQ(g_Got[0].op, PH_PACK_PAGE_MODE_IND);
    EXPECT_EQ(g_Got[0].Body<t_l1a_Ph_PackPageModeInd>().PageMode, 1);
  }
}

TEST(L1aGprsAccess, PccchAccessTakesThePrachParametersFiveFramesAhead) {
  RunInTask([] {
    PacketCamp(5, 1000);
    t_l1a_Macph_PackFullPccchReq q{};
    // The values differ so that a swap shows: 4 goes to max_retrans, 12 to s, and the last, 2, to
    // the persistence level.
    q.PRACH_ControlParam = {4, 12, 3, 2};
    q.AccessBurstType = 1;
    q.PRACH_RandomSize = 11;
    q.PRACH_Data = 0x55;
    q.PMAX = 19;
    Handle(MacPrimitive(MACPH_PACK_FULL_PCCCH_REQ, &q, sizeof q));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_pack_mode_PCCCH_req>();
    EXPECT_EQ(o.gsm_time.fn_mod42432, 1005);
    EXPECT_EQ(o.prach_param.max_retrans, 4);
    EXPECT_EQ(o.prach_param.s, 12);
    EXPECT_EQ(o.prach_param.persistence_level, 2);
    EXPECT_EQ(o.prach_param.access_burst_type, 1);
    EXPECT_EQ(o.prach_param.prach_random_size, 11);
    EXPECT_EQ(o.prach_param.pmax, 19);
    EXPECT_EQ(o.bsic, kBsic);
    EXPECT_EQ(p_l1a_MainCtx->TxPower, 19);
    // The context started with action 0. Access on the PCCCH switches it to 2, the paging
    // reorganisation of the 52-multiframe.
    EXPECT_EQ(g_Pack.PagingAction, 2);
  });
}

// ---- packet control acknowledgement ----

TEST(L1aGprsCtrlAck, OnThePccchItGoesOnItsTimeslotFourFramesAhead) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);
    g_Pack.TimeSlot_PCCCH = 3;
    t_l1a_Macph_PackCtrlAckReq q{};
    q.PMAX = 21;
    q.Tsc = 4;
    q.FreqAlloc.NbFreq = 255;
    Handle(MacPrimitive(MACPH_PACK_CTRL_ACK_REQ, &q, sizeof q));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_pack_mode_ctrl_ack_req>();
    // Four frames ahead of 1000. The quarter bit is 0 because the acknowledgement stays on the
    // PCCCH timeslot the context already names.
    EXPECT_EQ(o.exec_time.tdma_frame, 1004);
    EXPECT_EQ(o.gsm_time.fn_mod42432, 1004);
    EXPECT_EQ(o.exec_time.qb, 0);
    EXPECT_EQ(o.timeslot, 3);
    EXPECT_EQ(o.tsc, 4);
    // 255 here says that the request gives no timing advance; the acknowledgement sent ahead of a
    // held transfer carries the 12 of its packet timing advance instead.
    EXPECT_EQ(o.ta, 255);
    EXPECT_EQ(o.pmax, 21);
    EXPECT_EQ(p_l1a_MainCtx->TxPower, 21);
    EXPECT_TRUE(rep.NonBlocking().empty());
  });
}

TEST(L1aGprsCtrlAck, OnTheCcchItMovesToTheAssignedTimeslot) {
  RunInTask([] {
    PacketCamp(5, 1000);
    g_Pack.MultiframeConfig = 0;
    p_l1a_MainCtx->TimeSlotNumber = 2;
    t_l1a_Macph_PackCtrlAckReq q{};
    q.TimeSlot = 1;
    q.Tsc = 7;
    q.FreqAlloc.NbFreq = 1;
    q.FreqAlloc.MA[0] = 70;
    Handle(MacPrimitive(MACPH_PACK_CTRL_ACK_REQ, &q, sizeof q));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_pack_mode_ctrl_ack_req>();
    EXPECT_EQ(o.exec_time.qb, 5000 - 625);  // timeslot 1 from 2: the previous frame's end
    EXPECT_EQ(o.exec_time.tdma_frame, 1000 + 1 + 4);
    EXPECT_EQ(o.freq_alloc.nb_freq, 1);
    EXPECT_EQ(o.freq_alloc.ma[0], 70);
    // The handset now sits on timeslot 1, and the packet context must agree with it. Later offsets
    // are counted from this number.
    EXPECT_EQ(p_l1a_MainCtx->TimeSlotNumber, 1);
    EXPECT_EQ(g_Pack.TimeSlot_PCCCH, 1);
    EXPECT_EQ(g_Pack.Tsc_PBCCH, 7);
  });
}

TEST(L1aGprsCtrlAck, FrequencyRulesOfTheMultiframeRefuseWithoutARestart) {
  // A multiframe, a carrier count and an access burst type that do not go together, with the
  // report expected.
  struct Case {
    std::uint8_t mf, nb_freq, burst;
    std::uint32_t code;
  };
  // The 52-multiframe takes no list here, so three carriers are refused. The 51-multiframe needs
  // one, so 255 is refused, and with a list it still refuses burst type 1. The two tests above
  // show the accepted pairs: 255 on the 52-multiframe, one carrier on the 51.
  const Case cases[] = {{1, 3, 0, L1A_ERR_CTRL_ACK_52_LIST},
                        {0, 255, 0, L1A_ERR_CTRL_ACK_51_NO_LIST},
                        {0, 2, 1, L1A_ERR_CTRL_ACK_51_EXT_BURST}};
  for (const Case& c : cases) {
    RunInTask([&] {
      L1Reports rep;
      PacketCamp(5, 1000);
      g_Pack.MultiframeConfig = c.mf;
      t_l1a_Macph_PackCtrlAckReq q{};
      q.FreqAlloc.NbFreq = c.nb_freq;
      q.AccessBurstType = c.burst;
      Handle(MacPrimitive(MACPH_PACK_CTRL_ACK_REQ, &q, sizeof q));
      EXPECT_EQ(ModeOrders(), 0u);
      EXPECT_EQ(rep.NonBlocking(), std::vector<std::uint32_t>{c.code});
    });
  }
}

TEST(L1aGprsCtrlAck, AHeldTransferWhoseAssignmentNeedsAnAcknowledgementSendsItFirst) {
  RunInTask([] {
    PacketCamp(5, 1000);
    g_Pack.TimeSlot_PCCCH = 3;
    auto r = Transfer(1100);
    // 254 marks an assignment to be acknowledged. The transfer starts 100 frames ahead and stays
    // held, so the acknowledgement can go out first, three frames ahead.
    r.FreqAllocBefore.NbFreq = 254;
    r.Packet_TA.TA = 12;
    Handle(MacPrimitive(MACPH_PACK_TRANSFER_REQ, &r, sizeof r));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_pack_mode_ctrl_ack_req>();
    EXPECT_EQ(o.s_MsgHeader.s_FsmHeader.v_OperationType, MP_pack_mode_ctrl_ack_req);
    EXPECT_EQ(o.exec_time.tdma_frame, 1003);
    EXPECT_EQ(o.ta, 12);
    EXPECT_EQ(o.timeslot, 3);
    EXPECT_EQ(s_l1a_TimerListCtx.PackTransfer.State, 3);
    // The transfer is still held beside the acknowledgement order, and withdrawing it gives the
    // one rejection counted below.
    l1a7_3StopPackTransferTimer();
  });
  EXPECT_EQ(Of(MACPH_PACK_TRANSFER_REJ).size(), 1u);
}

TEST(L1aGprsAccess, CcchAccessFromPacketIdleRealignsToTheCcchTimeslot) {
  RunInTask([] {
    PacketCamp(5, 1000);
    g_Pack.MultiframeConfig = 0;
    g_Pack.PagingAction = 1;
    Ph_FullCcchReq_t q{};
    q.CchCnfGrp = 2;  // CCCH group 2 on timeslot 4 (GSM 05.02)
    q.RachPw = 5;
    // The retransmission count sits in bits 6 and 7 and the transmission integer in bits 2 to 5,
    // so the octet unpacks to the 3 and 9 checked below.
    q.RachParam = (3 << 6) | (9 << 2);
    q.EstabCause = 0x78;
    q.RandSize = 3;
    q.SendRach = 1;
    Handle(RrPrimitive(PH_FULL_CCCH_REQ, &q, sizeof q));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_pack_mode_CCCH_req>();
    EXPECT_EQ(o.s_MsgHeader.s_FsmHeader.v_OperationType, MP_pack_mode_CCCH_req);
    EXPECT_EQ(o.exec_time.tdma_frame, 1005);
    EXPECT_EQ(o.exec_time.qb, 4 * 625);
    EXPECT_EQ(o.max_retrans, 3);
    EXPECT_EQ(o.tx_integer, 9);
    EXPECT_EQ(o.estabcause, 0x78);
    EXPECT_EQ(o.rach_random_size, 3);
    EXPECT_EQ(o.access_bursts.type, 1);
    EXPECT_EQ(o.access_bursts.bsic, kBsic);
    EXPECT_EQ(o.ta_power.power, 5);
    EXPECT_EQ(p_l1a_MainCtx->TimeSlotNumber, 4);
    // Action 1 before the access becomes 3, the paging reorganisation of the 51-multiframe.
    EXPECT_EQ(g_Pack.PagingAction, 3);
    EXPECT_EQ(v_l1a_CsCallPending, 1);
    // Listening only: no burst parameters.
    s_l1s_Fifo[L1_QUEUE_MODE].count = 0;
    v_l1a_WaitMsg = 0;
    // The second request keeps its RACH values and clears the send flag alone. Zeros in the order
    // thus show that the flag decides and not the values.
    q.SendRach = 0;
    Handle(RrPrimitive(PH_FULL_CCCH_REQ, &q, sizeof q));
    ASSERT_EQ(ModeOrders(), 1u);
    EXPECT_EQ(ModeOrder<t_pack_mode_CCCH_req>().max_retrans, 0);
    EXPECT_EQ(ModeOrder<t_pack_mode_CCCH_req>().access_bursts.type, 0);
    EXPECT_EQ(g_Pack.SendRach, 0);
  });
}

// A circuit call set-up pending after a RACH forbids the DSP a packet channel
// (an internal inconsistency there); a packet assignment answering that access
// ends the set-up before the transfer order goes to L1S.
TEST(L1aGprsAccess, ATransferAfterTheAccessEndsThePendingCallSetUpFirst) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);
    g_Pack.MultiframeConfig = 0;
    Ph_FullCcchReq_t q{};
    q.CchCnfGrp = 0;
    q.RachPw = 5;
    q.RachParam = (3 << 6) | (9 << 2);
    q.EstabCause = 0x78;
    q.RandSize = 3;
    q.SendRach = 1;
    Handle(RrPrimitive(PH_FULL_CCCH_REQ, &q, sizeof q));
    ASSERT_EQ(ModeOrders(), 1u);
    // The precondition of the test: unless the access has left a set-up pending, the check for 0
    // below would prove nothing.
    ASSERT_EQ(v_l1a_CsCallPending, 1);
    s_l1s_Fifo[L1_QUEUE_MODE].count = 0;
    v_l1a_WaitMsg = 0;
    auto r = Transfer(1008);
    Handle(MacPrimitive(MACPH_PACK_TRANSFER_REQ, &r, sizeof r));
    // A count of 1 also shows that ending the set-up puts no order of its own in the mode queue
    // ahead of the transfer.
    ASSERT_EQ(ModeOrders(), 1u);
    EXPECT_EQ(ModeOrder<t_pack_mode_transfer_req>().s_MsgHeader.s_FsmHeader.v_OperationType, MP_pack_mode_transfer_req);
    EXPECT_EQ(v_l1a_CsCallPending, 0);
  });
  EXPECT_TRUE(g_LlcReleased);
  EXPECT_TRUE(g_Got.empty());
}

// ---- cell sequencers and their control in the packet modes ----

// The order L1A rang a neighbour queue's doorbell for (op 0: none); the doorbell is cleared.
struct Posted {
  t_OperationType op = 0;
  std::uint8_t id = 0;
  std::vector<std::uint8_t> bytes;
  template <class T>
  T As() const {
    T t{};
    std::memcpy(&t, bytes.data(), std::min(sizeof t, bytes.size()));
    return t;
  }
};
// Clearing the count lets the next call tell a new order from an old one. The length comes from
// the order's own header. Two orders posted since the last call would be seen as one.
Posted Take(std::uint8_t q) {
  Posted p;
  if (s_l1s_Fifo[q].count == 0) return p;
  s_l1s_Fifo[q].count = 0;
  const auto* h = reinterpret_cast<const t_l1s_Header*>(s_l1s_Fifo[q].buf);
  p.op = h->s_FsmHeader.v_OperationType;
  p.id = h->v_message_id;
  p.bytes.assign(s_l1s_Fifo[q].buf, s_l1s_Fifo[q].buf + h->s_FsmHeader.v_Length);
  return p;
}

// A confirmation that leaves the neighbour machinery to reschedule and grant the queues.
void Tick() {
  // The result itself matters little: any pass through the control step makes it plan the waiting
  // cells and place orders in free queues. Tests use it after putting a cell on the wait list.
  t_default d{};
  l1a10_0GPRSCtrl(Result(MP_pack_test_cnf, d));
}

// A cell that is already synchronised and idle under the packet sequencer. A test gives it one
// piece of work and sees that work alone planned.
t_l1a_CtxCell* Neighbour(std::uint16_t arfcn, std::uint8_t bsic) {
  t_l1a_CtxCell* c = l1_rig::hold_synchronised_cell(arfcn);
  c->Near->BSIC = bsic;
  c->Near->FctSeq = l1a11_0NCellSeq;
  c->Near->OrderList.activity = L1A_PACK_ACT_NONE;
  return c;
}

// GSM 05.08's search for a new cell on the 52-multiframe: AGC first (no gain known outside
// transfer), then the FCCH in the idle frames; eleven searches (states 2 to 12) before
// PH_SYNC_ERROR_IND, after which the cell waits behind the others and starts again.
TEST(L1aGprsCells, A52SynchronisationSearchesElevenTimesThenReportsTheFailure) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 990);
    // The new cell has no Near context yet; taking it from the wait list provides one. Only then
    // can the control step plan an order for it.
    t_l1a_CtxCell* c = l1a_CellAlloc(70, 0);
    l1a_ListAppend(&s_l1a_WaitSyncCellList, c);
    l1a10_12SynchroNextCell();
    ASSERT_NE(c->Near, nullptr);
    Tick();
    Posted o = Take(L1_QUEUE_NCELL);
    ASSERT_EQ(o.op, MP_pack_rx_AGC_req);
    EXPECT_EQ(o.As<t_pack_rx_AGC_req>().exec_time.tdma_frame, 1013);  // the idle frame after R = 995
    EXPECT_EQ(s_l1a_NCellQueue.p_Cell, c);
    t_pack_rx_AGC_cnf agc{};
    // The result must carry the id of the order, as a mismatch with the queue's owner is a
    // blocking error.
    agc.s_MsgHeader.v_message_id = o.id;
    agc.value = -300;  // clipped to -220
    l1a10_0GPRSCtrl(Result(MP_pack_rx_AGC_cnf, agc));
    unsigned searches = 0;
    std::uint16_t first = 0, last = 0;
    // Each failed search makes the control step post the next, so the loop answers and takes until
    // something other than a search comes. The bound of 20 ends the test if the searches never
    // stop.
    for (o = Take(L1_QUEUE_NCELL); o.op == MP_rx_FCH_req && searches < 20; o = Take(L1_QUEUE_NCELL)) {
      const auto r = o.As<t_rx_FCH_req>();
      EXPECT_EQ(r.repetitions, 1);
      EXPECT_EQ(r.agc_arfcn.arfcn, 70);
      EXPECT_EQ(r.agc_arfcn.agc, -220);
      EXPECT_EQ(r.exec_time.qb, 3750);
      if (searches == 0) first = r.exec_time.tdma_frame;
      last = r.exec_time.tdma_frame;
      ++searches;
      t_error_ind e{};
      e.s_MsgHeader.v_message_id = o.id;
      e.error = 7;
      l1a10_0GPRSCtrl(Result(MP_error_ind, e));
    }
    EXPECT_EQ(searches, 11u);
    // With R = 995 the first candidate is 999, which is 38 * 26 + 11. Ten further steps of 13
    // frames alternate between positions 24 and 11 and end at 1129.
    EXPECT_EQ(first, 999);             // position 11 of the 26-multiframe, first at or after R
    EXPECT_EQ(last - first, 10 * 13);  // each following search 13 frames later
    // Given up: back on the wait list and, alone there, started again from the AGC step.
    EXPECT_EQ(o.op, MP_pack_rx_AGC_req);
    EXPECT_TRUE(l1a_ListHas(&s_l1a_WaitSyncCellList, c));
    EXPECT_TRUE(rep.NonBlocking().empty());
  });
  EXPECT_EQ(Of(PH_SYNC_ERROR_IND).size(), 1u);
  EXPECT_TRUE(Of(PH_BSIC_IND).empty());
}

// An FCCH found, then the SCH: the BSIC goes to RR and the first BCCH read is planned.
TEST(L1aGprsCells, AFoundCellReportsItsBsicAndReadsItsBcch) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(7, 990);  // transfer on the 51-multiframe: no gain search first, the BCCH read after
    g_Pack.MultiframeConfig = 0;
    t_l1a_CtxCell* c = l1a_CellAlloc(71, 0);
    l1a_ListAppend(&s_l1a_WaitSyncCellList, c);
    l1a10_12SynchroNextCell();
    Tick();
    Posted o = Take(L1_QUEUE_NCELL);
    ASSERT_EQ(o.op, MP_rx_FCH_req);
    EXPECT_EQ(o.As<t_rx_FCH_req>().exec_time.tdma_frame % 26, 24);
    t_FCH_cnf f{};
    f.s_MsgHeader.v_message_id = o.id;
    // 1012 is 24 mod 26, and adding 52 keeps that position, so the SCH read at 1064 falls at the
    // same place two 26-multiframes later.
    f.exec_time = {1012, 1200};
    f.power = -70;
    l1a10_0GPRSCtrl(Result(MP_rx_FCH_cnf, f));
    o = Take(L1_QUEUE_NCELL);
    ASSERT_EQ(o.op, MP_rx_SCH_req);
    EXPECT_EQ(o.As<t_rx_SCH_req>().exec_time.tdma_frame, 1012 + 52);  // kind 2: a multiframe later
    // The power measured with the FCCH is the gain for the SCH; no separate AGC step is needed.
    EXPECT_EQ(o.As<t_rx_SCH_req>().agc_arfcn.agc, -70);
    t_SCH_cnf sch{};
    sch.s_MsgHeader.v_message_id = o.id;
    sch.exec_time = {1064, 1200};
    sch.data.bsic = 0x23;
    l1a10_0GPRSCtrl(Result(MP_rx_SCH_cnf, sch));
    EXPECT_EQ(c->Near->BSIC, 0x23);
    EXPECT_FALSE(l1a_ListHas(&s_l1a_WaitSyncCellList, c));  // synchronised: off the wait list
    EXPECT_EQ(c->Near->OrderList.activity, L1A_PACK_ACT_BCCH);
    EXPECT_EQ(c->Near->SIToDecode.CurSysInfoMap, 240);
    EXPECT_EQ(c->Near->OrderList.Prio, 7);  // first BCCH read on the 52-multiframe scheduler
    EXPECT_TRUE(rep.NonBlocking().empty());
  });
  const auto b = Of(PH_BSIC_IND);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].Body<Ph_BsicInd_t>().Arfcn, 71);
  EXPECT_EQ(b[0].Body<Ph_BsicInd_t>().Bsic, 0x23);
  EXPECT_EQ(b[0].Body<Ph_BsicInd_t>().Bfi, 0);
}

// A BSIC re-confirmation two clock periods overdue (CmptSleepTime1 -24) runs at priority 3.
TEST(L1aGprsCells, AnOverdueBsicReconfirmationRunsAtPriorityThree) {
  RunInTask([] {
    PacketCamp(5, 1000);
    t_l1a_CtxCell* c = Neighbour(72, 0x11);
    // The pair -23 and -24 marks the exact limit: one step earlier the priority is still 0.
    const struct {
      s16 sleep;
      u8 prio;
    } rows[] = {{60, 0}, {0, 0}, {-23, 0}, {-24, 3}, {-60, 3}};
    for (const auto& r : rows) {
      c->Near->Time.CmptSleepTime1 = r.sleep;
      l1a11_24CreateBsicOrder(c, false);
      EXPECT_EQ(c->Near->OrderList.Prio, r.prio) << r.sleep;
      // The order may run in a window of three frames, whatever its priority.
      EXPECT_EQ(c->Near->OrderList.stop_time, c->Near->OrderList.exec_time.tdma_frame + 3);
    }
  });
}

// A high-priority BCCH read asking for both SI classes (bits 0 and 10, TC 0) keeps the
// pre-emptive queue until the extended block's result; each block goes to RR.
TEST(L1aGprsCells, ABcchReadOfBothClassesKeepsThePreemptiveQueueForTheSecondBlock) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);
    t_l1a_CtxCell* c = Neighbour(80, 0x15);
    t_l1a_Ph_PackReadNearBcchReq q{80, 0x401};
    Msg_t* m = MacPrimitive(PH_PACK_READ_NEAR_BCCH_REQ, &q, sizeof q);
    // The handler notes what to read in the cell and the control step then places the order, so
    // both calls are needed in this sequence. The test releases the block itself, as it does not
    // go through Handle.
    l1a8_6ReadNearBcchReq(m);
    l1a10_0GPRSCtrl(m);
    RtkReleaseMemory(m);
    Posted o = Take(L1_QUEUE_PREEMPTIVE_NCELL);
    ASSERT_EQ(o.op, MP_pack_rx_BCCH_req);
    const auto r = o.As<t_pack_rx_BCCH_req>();
    EXPECT_EQ(r.ext_bcch, 1);
    // The low three bits of the cell's BSIC 0x15.
    EXPECT_EQ(r.tsc, 5);
    EXPECT_EQ(r.agc_arfcn.arfcn, 80);
    EXPECT_EQ(s_l1a_PreEmpQueue.p_Cell, c);
    EXPECT_EQ(s_l1a_PreEmpQueue.prio, 9);
    // One more result is expected after the first, and this is why the queue is not given to
    // another cell in between.
    EXPECT_EQ(s_l1a_PreEmpQueue.v_NbWaitMsg, 1);
    EXPECT_EQ(c->Near->SIToDecode.SysInfo, 0x401);
    t_rx_BCCH_ind b{};
    b.s_MsgHeader.v_message_id = o.id;
    // One order brings two confirmations with the same id. After the first the owner stays and
    // nothing new is posted; after the second the queue is free and the cell is back under its
    // normal sequencer.
    l1a10_0GPRSCtrl(Result(MP_pack_rx_BCCH_cnf, b));
    EXPECT_EQ(s_l1a_PreEmpQueue.p_Cell, c);  // the extended block follows
    EXPECT_EQ(Take(L1_QUEUE_PREEMPTIVE_NCELL).op, 0);
    l1a10_0GPRSCtrl(Result(MP_pack_rx_BCCH_cnf, b));
    EXPECT_EQ(s_l1a_PreEmpQueue.p_Cell, nullptr);
    EXPECT_EQ(c->Near->SIToDecode.CurSysInfoMap, 0);
    EXPECT_EQ(c->Near->FctSeq, l1a11_0NCellSeq);  // back to the normal sequencer
    EXPECT_EQ(c->Near->OrderList.activity, L1A_PACK_ACT_NONE);
    EXPECT_TRUE(rep.NonBlocking().empty());
  });
  EXPECT_EQ(Of(PH_CCCH_IND).size(), 2u);
}

// The power campaign uses the pre-emptive queue on the 52-multiframe (priority 6) and the
// normal one on the 51-multiframe (priority 5); a mode confirmation ends it and frees the request.
TEST(L1aGprsCells, ThePowerCampaignQueueFollowsTheMultiframe) {
  const struct {
    std::uint8_t mf, queue;
    t_OperationType op;
    std::uint8_t prio;
  } rows[] = {{1, L1_QUEUE_PREEMPTIVE_NCELL, MP_pack_power_req, 6}, {0, L1_QUEUE_NCELL, MP_power_req, 5}};
  for (const auto& row : rows) {
    RunInTask([&] {
      L1Reports rep;
      PacketCamp(5, 1000);
      g_Pack.MultiframeConfig = row.mf;
      Ph_PowerReq_t req{};
      req.KeepSynchro = 1;
      req.FreqBand = L1_BAND_DCS1800;
      Msg_t* m = MacPrimitive(PH_POWER_REQ, &req, sizeof req);
      // The block stays in use as long as the campaign runs, so the test does not release it. The
      // mode confirmation must do so and clear the pointer.
      p_l1a_PhPowerReq = m;  // kept by the task's handler
      l1a10_0GPRSCtrl(m);
      const Posted o = Take(row.queue);
      ASSERT_EQ(o.op, row.op) << int(row.mf);
      const auto p = o.As<t_power_req>();
      EXPECT_GT(p.NbFreq, 0);
      // 512 is the first carrier of DCS 1800, so the list starts at the low end of the band asked
      // for.
      EXPECT_EQ(p.agc_arfcn[0].arfcn, 512);
      EXPECT_EQ(p.exec_time.qb, 0);
      // The campaign runs as a cell of its own under a reserved ARFCN and competes for the queues
      // like a neighbour. It is found by its sequencer, and must be gone after the confirmation.
      t_l1a_CtxCell* pc = l1a10_16FindCellSeq(l1a12_0PwrCampSeq);
      ASSERT_NE(pc, nullptr);
      EXPECT_EQ(pc->Near->OrderList.Prio, row.prio);
      EXPECT_EQ(pc->BcchFreq, L1A_POWER_CELL_ARFCN);
      t_default d{};
      l1a10_0GPRSCtrl(Result(row.mf ? MP_pack_mode_idle_52_cnf : MP_pack_mode_idle_51_cnf, d));
      EXPECT_EQ(p_l1a_PhPowerReq, nullptr);
      EXPECT_EQ(l1a10_16FindCellSeq(l1a12_0PwrCampSeq), nullptr);
      EXPECT_EQ(p_l1a_PowCamp, nullptr);
      EXPECT_TRUE(rep.NonBlocking().empty());
    });
  }
}

// In transfer a serving BCCH read asked with SysInfoMode 0 starts after 15 packet measurement
// periods (30 counted down by 2); with SysInfoMode 1 at once.
TEST(L1aGprsCells, AServingBcchReadInTransferWaitsFifteenMeasurementPeriods) {
  for (std::uint8_t mode : {0, 1}) {
    RunInTask([&] {
      L1Reports rep;
      PacketCamp(7, 1000);
      g_Pack.MultiframeConfig = 0;
      t_l1a_CtxNear* n = p_l1a_MainCell->Near;
      // Normally the handler of the request leaves these values in the cell. Here they are written
      // by hand, so the empty request below only starts the control step.
      n->SIToDecode.SysInfoMap = 0x10;
      n->SIToDecode.SysInfoMode = mode;
      t_l1a_Ph_PackSiDecodeReq q{};
      Msg_t* m = MacPrimitive(PH_PACK_SI_DECODE_REQ, &q, sizeof q);
      l1a10_0GPRSCtrl(m);
      RtkReleaseMemory(m);
      EXPECT_EQ(n->FctSeq, l1a11_3ServSeq);
      unsigned periods = 0;
      // Taken once before any measurement, so that mode 1 is seen to start with no period gone by.
      Posted o = Take(L1_QUEUE_PREEMPTIVE_NCELL);
      while (o.op == 0 && periods < 40) {
        t_pack_meas_ind mi{};
        // 255 is the id of no order, as measurements come unasked and must not be matched to a
        // queue's owner.
        mi.s_MsgHeader.v_message_id = 255;
        mi.time_reference = 1;
        l1a10_0GPRSCtrl(Result(MP_pack_meas_ind, mi));
        ++periods;
        o = Take(L1_QUEUE_PREEMPTIVE_NCELL);
      }
      EXPECT_EQ(periods, mode == 0 ? 15u : 0u);
      ASSERT_EQ(o.op, MP_pack_rx_BCCH_req);
      EXPECT_EQ(n->OrderList.activity, L1A_PACK_ACT_SERV_BCCH);
      EXPECT_EQ(n->OrderList.Prio, 8);
      EXPECT_EQ(o.As<t_pack_rx_BCCH_req>().ext_bcch, 0);
      EXPECT_TRUE(rep.NonBlocking().empty());
    });
  }
}

// Cells carried over from GSM control: the GSM synchronisation state gives the packet activity.
TEST(L1aGprsCells, CellsTakenOverFromGsmControlKeepTheirWork) {
  RunInTask([] {
    PacketCamp(5, 1000);
    // A GSM activity and synchronisation state, and the packet activity they must become. States
    // alone do not decide: the last two rows have the FCH state but an activity with no work under
    // way, and end as none.
    const struct {
      u8 gsm_activity, gsm_state, want;
    } rows[] = {
        {L1A_ACT_FCH, L1A_ST_FCH, L1A_PACK_ACT_SYNC},
        {L1A_ACT_SCH, L1A_ST_SCH, L1A_PACK_ACT_SYNC},
        {L1A_ACT_BCCH, L1A_ST_BCCH, L1A_PACK_ACT_BCCH},
        {L1A_ACT_SCH_RECNF, L1A_ST_BSIC_RECNF, L1A_PACK_ACT_BSIC},
        {L1A_ACT_SCH_RECNF, L1A_ST_RESYNC, L1A_PACK_ACT_BSIC_BCCH},
        {L1A_ACT_AT_L1S, L1A_ST_SYNCED, L1A_PACK_ACT_NONE},
        {L1A_ACT_NOTHING, L1A_ST_FCH, L1A_PACK_ACT_NONE},
        {L1A_ACT_INIT, L1A_ST_FCH, L1A_PACK_ACT_NONE},
    };
    std::vector<t_l1a_CtxCell*> cells;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      t_l1a_CtxCell* c = Neighbour(static_cast<std::uint16_t>(100 + i), 0x10);
      // Not zero before the change, so that the reset is visible.
      c->CellAction = 3;
      c->Near->FctSeq = l1a4_0SeqNcell;
      c->Near->OrderList.activity = rows[i].gsm_activity;
      c->Near->Sync.State = rows[i].gsm_state;
      c->Near->SIToDecode.CurSysInfoMap = 0x10;
      cells.push_back(c);
    }
    l1a10_21InitGsmToGprsMode();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      const t_l1a_CtxCell* c = cells[i];
      EXPECT_EQ(c->Near->OrderList.activity, rows[i].want) << i;
      EXPECT_EQ(c->Near->FctSeq, l1a11_0NCellSeq) << i;
      EXPECT_EQ(c->CellAction, 0) << i;
      EXPECT_EQ(c->Near->OrderList.MsgId, 255) << i;
    }
    // And back: packet activities become the GSM sequencer's. The control step runs the way back
    // once L1A's mode is a GSM one again (idle here), whose scheduler then places the orders.
    v_l1a_Mode = 2;
    l1a10_20InitGprsToGsmMode();
    // One entry for each row above, in the same order: a cell that was synchronising starts anew,
    // one reading its BCCH reads again, and the two BSIC states become due.
    const u8 back[] = {L1A_ACT_INIT,       L1A_ACT_INIT,    L1A_ACT_READ_BCCH, L1A_ACT_BSIC_DUE,
                       L1A_ACT_RESYNC_DUE, L1A_ACT_NOTHING, L1A_ACT_NOTHING,   L1A_ACT_NOTHING};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      EXPECT_EQ(cells[i]->Near->FctSeq, l1a4_0SeqNcell) << i;
      // The GSM sequencer planned its first order from these activities.
      if (back[i] == L1A_ACT_NOTHING) {
        EXPECT_EQ(cells[i]->Near->OrderList.activity, L1A_ACT_NOTHING) << i;
      }
    }
  });
}

// L1S results the control step cannot place: a result whose message id is not the queue
// owner's is an inconsistency (blocking); a GSM result left over from before the mode change
// is reported and dropped.
TEST(L1aGprsCells, ResultsThatFitNoOrder) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);
    t_meas_ind gsm{};
    l1a10_0GPRSCtrl(Result(MP_meas_ind, gsm));
    EXPECT_EQ(rep.NonBlocking(), (std::vector<std::uint32_t>{L1A_ERR_GPRS_L1S_MSG}));
    t_l1a_CtxCell* c = Neighbour(73, 0x12);
    c->Near->OrderList.activity = L1A_PACK_ACT_SYNC;
    c->Near->OrderList.MsgId = 7;
    // The cell is made the queue's owner by hand with order id 7, and the result then arrives with
    // 8.
    s_l1a_NCellQueue.p_Cell = c;
    t_FCH_cnf f{};
    f.s_MsgHeader.v_message_id = 8;
    l1a10_0GPRSCtrl(Result(MP_rx_FCH_cnf, f));
    EXPECT_TRUE(rep.probe.Blocking(L1A_ERR_NCELL_ID));
  });
}

// The start frames of the packet schedulers (reference frame 990, R = 995).
TEST(L1aGprsCells, SchedulerStartFrames) {
  RunInTask([] {
    PacketCamp(5, 990);
    t_l1a_CtxCell* c = Neighbour(74, 0x12);
    // An odd value that no rule of the scheduler produces, so a kept quarter bit can be told from
    // the fixed 3750 and 0.
    c->Near->Time.Qb = 1234;
    // 1012 is 38 * 26 + 24. For the last two rows 1000 + 51 and 1000 + 52 give 1051 and 1052, and
    // both go up to 1066, which is 41 * 26. Kind 0 gives 1012 in transfer but 999 in idle, where
    // position 11 may be used too.
    const struct {
      std::uint8_t mode, mf, kind;
      std::uint16_t prev, frame, qb;
    } rows[] = {
        {7, 0, 0, 0, 1012, 3750},     // transfer FCCH: the frame before an idle frame (24 mod 26)
        {7, 0, 1, 1100, 1126, 3750},  // following search 26 frames on
        {7, 0, 2, 1100, 1152, 1234},  // SCH a 52-multiframe after the FCCH, at the cell's quarter bit
        {5, 1, 0, 0, 999, 3750},      // PCCCH idle: position 11 or 24 mod 26 at or after R
        {5, 1, 1, 1100, 1113, 3750},  {5, 1, 14, 0, 1013, 0},  // AGC: the idle frame
        {5, 1, 8, 1000, 1066, 1234},                           // power: a 51-multiframe on, to the next multiple of 26
        {5, 1, 11, 1000, 1066, 1234},                          // a 52-multiframe on, to the next multiple of 26
    };
    for (const auto& r : rows) {
      v_l1a_Mode = r.mode;
      g_Pack.MultiframeConfig = r.mf;
      t_exec_time o{0, 1234};
      const t_exec_time prev{r.prev, 0};
      l1a13_0Schedule(&o, r.kind, c, &prev);
      EXPECT_EQ(o.tdma_frame, r.frame) << int(r.mode) << " " << int(r.kind);
      EXPECT_EQ(o.qb, r.qb) << int(r.mode) << " " << int(r.kind);
    }
  });
}

// ---- the melody hand-over on a mode change ----

// A traffic channel stopped for a melody (stop type 7) leaves the hand-over pending until the
// type-7 start; a mode confirmation out of the dedicated mode gives it up (a tone stop waiting on
// semaphore 73 goes on).
TEST(L1aMelodyHandOver, LeavingTheDedicatedModeGivesItUp) {
  for (t_OperationType cnf : {MP_pack_mode_idle_51_cnf, MP_pack_mode_transfer_cnf, MP_mode_null_cnf}) {
    RunInTask([&] {
      PacketCamp(4, 1000);
      v_dsp_StopMelPending = true;
      t_pack_mode_transfer_cnf m{};
      // One structure serves for the three confirmations; the value matters only for the transfer.
      m.value = 3;  // a transfer confirmation without answer to the MAC
      Msg_t* msg = Result(cnf, m);
      // The two dispatchers are called directly because the message lives on the stack and Handle
      // would release it.
      l1a0_1Protocol(msg);
      l1a7_1Protocol(msg);
      EXPECT_FALSE(v_dsp_StopMelPending) << cnf;
      EXPECT_NE(v_l1a_Mode, 4) << cnf;
    });
  }
}

}  // namespace

// ---- return to the packet-idle cell left ----

TEST(L1aGprsReestab, TheCellLeftInPacketIdleIsTakenBackOnItsPccchFiveFramesAhead) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);
    t_l1a_CtxCell* old = p_l1a_MainCell;
    g_Pack.PagingAction = 0;
    g_Pack.TimeSlot_PCCCH = 3;
    g_Pack.Tsc_PCCCH = 6;
    g_Pack.TimeSlotNumberPacketIdleReestab = 3;
    // Not 0, so that the reset on return can be seen.
    p_l1a_MainCtx->TimingAdvance = 7;
    t_l1a_CtxCell* n = SyncNeighbour(80);
    // Idle on another cell makes L1A keep the old cell and its packet context, which the request
    // to return then uses.
    auto r = Idle51(1);
    r.Arfcn = 80;
    Handle(RrPrimitive(PH_PACK_IDLE_51_REQ, &r, sizeof r));
    ASSERT_EQ(p_l1a_MainCell, n);
    ASSERT_EQ(s_ReestabPacketIdle.Cell, old);
    s_l1s_Fifo[L1_QUEUE_MODE].count = 0;
    v_l1a_WaitMsg = 0;
    const u8 none = 0;
    Handle(RrPrimitive(PH_PACK_REESTAB_REQ, &none, sizeof none));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_pack_mode_idle_52_req>();
    EXPECT_EQ(o.s_MsgHeader.s_FsmHeader.v_OperationType, MP_pack_mode_idle_52_req);
    t_exec_time exec{};
    t_gsm_time gsm{};
    // The expected time comes from the same calculation for the kept cell on timeslot 3, and the
    // five frames are added with the helper for execution times instead of plain arithmetic on the
    // frame number.
    l1a9_20ComputeL1sMessageTimeNewCell(&exec, &gsm, old, 3);
    EXPECT_EQ(o.exec_time.tdma_frame, l1a9_40AddToExecTime(exec.tdma_frame, 5));
    EXPECT_EQ(o.exec_time.qb, exec.qb);
    EXPECT_EQ(o.agc_arfcn.arfcn, kServing);
    EXPECT_EQ(o.agc_arfcn.agc, 4095);
    EXPECT_EQ(o.paging_action, 2);  // split paging comes back as paging reorganisation
    EXPECT_EQ(o.timeslot_pccch, 3);
    EXPECT_EQ(o.tsc_pccch, 6);
    EXPECT_EQ(p_l1a_MainCell, old);
    EXPECT_EQ(p_l1a_MainCtx->TimingAdvance, 0);
    EXPECT_EQ(p_l1a_MainCtx->TimeSlotNumber, 3);
    // The 51-multiframe context it replaced: the confirmation sets the 52 one.
    EXPECT_EQ(p_l1a_MainCtx->p_Packet->MultiframeConfig, 0);
    // The kept context is used up by the return. That is why the second request below finds
    // nothing and ends in a blocking error, without an order.
    EXPECT_EQ(s_ReestabPacketIdle.Ctx, nullptr);
    EXPECT_EQ(v_l1a_WaitMsg, MP_pack_mode_idle_52_cnf);
    EXPECT_TRUE(rep.NonBlocking().empty());
    // Nothing kept any more: a second request is an inconsistency of RR.
    s_l1s_Fifo[L1_QUEUE_MODE].count = 0;
    Handle(RrPrimitive(PH_PACK_REESTAB_REQ, &none, sizeof none));
    EXPECT_EQ(ModeOrders(), 0u);
    EXPECT_TRUE(rep.probe.Blocking(L1A_ERR_REESTAB_PACK_NO_CTX));
  });
}

TEST(L1aGprsReestab, AControlAcknowledgementKeepsTheCellAndItsDeletionForgetsIt) {
  RunInTask([] {
    L1Reports rep;
    PacketCamp(5, 1000);
    g_Pack.MultiframeConfig = 0;
    g_Pack.PagingAction = 1;
    g_Pack.TimeSlotNumberPacketIdleReestab = 2;
    p_l1a_MainCtx->TimeSlotNumber = 2;
    t_l1a_Macph_PackCtrlAckReq q{};
    q.PMAX = 21;
    q.Tsc = 4;
    // The acknowledgement goes to timeslot 5 while the handset camps on 2, so the check on the
    // copy shows which of them was kept.
    q.TimeSlot = 5;
    q.FreqAlloc.NbFreq = 1;
    Handle(MacPrimitive(MACPH_PACK_CTRL_ACK_REQ, &q, sizeof q));
    ASSERT_EQ(ModeOrders(), 1u);
    ASSERT_EQ(s_ReestabPacketIdle.Cell, p_l1a_MainCell);
    // The copy keeps the CCCH timeslot the handset left, not the acknowledgement's.
    EXPECT_EQ(s_ReestabPacketIdle.Ctx->TimeSlotNumber, 2);
    s_l1s_Fifo[L1_QUEUE_MODE].count = 0;
    const u8 none = 0;
    Handle(RrPrimitive(PH_PACK_REESTAB_REQ, &none, sizeof none));
    ASSERT_EQ(ModeOrders(), 1u);
    const auto& o = ModeOrder<t_pack_mode_idle_51_req>();
    EXPECT_EQ(o.s_MsgHeader.s_FsmHeader.v_OperationType, MP_pack_mode_idle_51_req);
    // Action 1 was in force when the cell was left; it comes back as 3, as after an access on the
    // CCCH.
    EXPECT_EQ(o.paging_action, 3);  // the GSM paging group, reorganised
    t_exec_time exec{};
    t_gsm_time gsm{};
    l1a9_20ComputeL1sMessageTimeNewCell(&exec, &gsm, p_l1a_MainCell, 2);
    // No five frames are added here, unlike the return to the 52-multiframe above.
    EXPECT_EQ(o.exec_time.tdma_frame, exec.tdma_frame);
    EXPECT_TRUE(rep.NonBlocking().empty());
    // Kept again, then the cell goes: nothing refers to it any more.
    t_l1a_CtxCell* back = p_l1a_MainCell;
    t_l1a_CtxCell* n = SyncNeighbour(80);
    // The save takes whichever cell is the main one, so the neighbour takes that place for one
    // call. The real serving cell is put back before the neighbour is freed, so that the main
    // pointer does not name a freed cell.
    p_l1a_MainCell = n;
    l1a_SavePacketIdle(true);
    p_l1a_MainCell = back;
    l1a_CellFree(n);
    EXPECT_EQ(s_ReestabPacketIdle.Cell, nullptr);
    EXPECT_EQ(s_ReestabPacketIdle.Ctx, nullptr);
  });
}
