// L1S: the frame interrupt's statistics, the new-frame step (one frame, a
// wake-up, the hyperframe wrap), the mode queue's execution times, the stop of
// a running TCH or packet transfer before a mode change, and the range
// functions. The frame interrupt runs on the booted handset (layer-1 rig); the
// state it starts from is set at interrupt level, as the frame interrupt sees it.
#include <gtest/gtest.h>

#include <cstring>

#include "dpw0sleep.h"
#include "l1_frame.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "hw_dspjob.h"

namespace {

using l1_rig::Rig;

// GSM 05.02 3.3.2.2: T1 = FN div 1326, T2 = FN mod 26, T3 = FN mod 51.
struct T123 {
  std::uint16_t t1;
  std::uint8_t t2, t3;
};
T123 t123(std::uint32_t fn) {
  return {static_cast<std::uint16_t>(fn / 1326), static_cast<std::uint8_t>(fn % 26),
          static_cast<std::uint8_t>(fn % 51)};
}

// Posts a mode-queue order as L1A does (the buffer of queue 0, its doorbell rung).
template <class T>
T* post(std::uint16_t code, void (*fill)(T&) = nullptr) {
  auto* r = static_cast<T*>(l1a2_17FifoAlloc(code));
  if (fill) fill(*r);
  l1a2_16FifoSend(r);
  return r;
}

TEST(L1sAgc, StepLimitedGainUpdate) {
  struct Case {
    std::int16_t next, old, step, expected;
  };
  // Steps up and down, limited to one or two steps, and the clamps at both ends.
  const Case cases[] = {
      {150, 0, 20, 40},        // beyond twice the step: twice the step
      {30, 0, 20, 20},         // beyond the step only: one step
      {-150, 0, 20, -20},      // downwards: one step at most
      {200, 100, 20, 101},     // clamped at 101, not 100
      {10, 0, 20, 10},         // within the step: taken as is
      {-300, -210, 20, -220},  // clamped at -220
  };
  for (const Case& c : cases)
    EXPECT_EQ(l1s55_0AdjustAgc(c.next, c.old, c.step), c.expected) << c.next << " from " << c.old << " step " << c.step;
}

TEST(L1sAgc, HalfDbLevelsAreClampedToTheMeasuredRange) {
  const std::pair<std::int32_t, std::int16_t> cases[] = {{-500, -220}, {-220, -220}, {-219, -219}, {0, 0},
                                                         {99, 99},     {100, 100},   {70000, 100}};
  for (auto [in, out] : cases) EXPECT_EQ(l1s56_21RestrictHalfDbPower(in), out) << in;
}

TEST(L1sFrame, WorkThatTakesNoTimeCountsAnEmptySpan) {
  Rig rig;
  rig.frames(3);
  // The simulated processor spends no time on the frame's work: entry and exit
  // read the same frame-timer value, and the length is 0, not a whole frame.
  EXPECT_EQ(s_l1s_Dbg.FI_L1_Entry, s_l1s_Dbg.FI_L1_Exit);
  EXPECT_EQ(s_l1s_Dbg.FI_L1_Length, 0u);
  EXPECT_LT(s_l1s_Dbg.FI_L1_MaxEntry, 20000u);
  EXPECT_EQ(s_l1s_Dbg.FI_L1_MaxLength, 0u);
}

TEST(L1sFrame, EachFrameAdvancesTheFrameNumberAndItsComponents) {
  Rig rig;
  struct Case {
    std::uint32_t from;
    const char* what;
  };
  const Case cases[] = {{42431, "fn_mod42432 wraps"}, {1325, "T1 advances"}, {2715646, "last frame of the hyperframe"}};
  for (const Case& c : cases) {
    std::uint32_t got_fn = 0;
    std::uint16_t got_mod = 0;
    T123 got{};
    rig.at_interrupt([&] {
      l1_rig::set_frame(c.from);
      v_dpw_FrameInterruptInSleep = 1;
      l1s56_0NewFrame();
      got_fn = static_cast<std::uint32_t>(s_l1s_Gl.fn);
      got_mod = s_l1s_Gl.fn_mod42432;
      got = {s_l1s_Gl.t1, s_l1s_Gl.t2, s_l1s_Gl.t3};
    });
    rig.frames(1);
    const std::uint32_t next = (c.from + 1) % 2715648;
    EXPECT_EQ(got_fn, next) << c.what;
    EXPECT_EQ(got_mod, next % 42432) << c.what;
    EXPECT_EQ(got.t1, t123(next).t1) << c.what;
    EXPECT_EQ(got.t2, t123(next).t2) << c.what;
    EXPECT_EQ(got.t3, t123(next).t3) << c.what;
  }
}

TEST(L1sFrame, HyperframeWrapGivesFrameZero) {
  Rig rig;
  std::int32_t fn = -1;
  std::uint16_t t1 = 1;
  rig.at_interrupt([&] {
    l1_rig::set_frame(2715647);
    v_dpw_FrameInterruptInSleep = 1;
    l1s56_0NewFrame();
    fn = s_l1s_Gl.fn;
    t1 = s_l1s_Gl.t1;
  });
  rig.frames(1);
  EXPECT_EQ(fn, 0);
  EXPECT_EQ(t1, 0);
}

TEST(L1sFrame, WakeUpAfterNineSleptFramesAdvancesByTen) {
  Rig rig;
  const std::uint32_t from = 42425;  // the jump crosses the 42432 wrap
  std::int32_t fn = 0;
  std::uint16_t mod = 0, sleep_after = 0;
  std::int16_t counter = 0;
  T123 got{};
  rig.at_interrupt([&] {
    l1_rig::set_frame(from);
    s_l1s_Gl.SleepCounter = 30;
    v_dpw_FrameInterruptInSleep = 10;  // 9 frames slept, this is the 10th
    l1s56_0NewFrame();
    fn = s_l1s_Gl.fn;
    mod = s_l1s_Gl.fn_mod42432;
    counter = s_l1s_Gl.SleepCounter;
    got = {s_l1s_Gl.t1, s_l1s_Gl.t2, s_l1s_Gl.t3};
    sleep_after = v_dpw_FrameInterruptInSleep;  // the power manager was told 1: no further sleep
  });
  rig.frames(1);
  EXPECT_EQ(fn, static_cast<std::int32_t>(from + 10));
  EXPECT_EQ(mod, (from + 10) % 42432);
  EXPECT_EQ(counter, 20);
  EXPECT_EQ(got.t1, t123(from + 10).t1);
  EXPECT_EQ(got.t2, t123(from + 10).t2);
  EXPECT_EQ(got.t3, t123(from + 10).t3);
  EXPECT_EQ(sleep_after, 1);
}

TEST(L1sFrame, SleepCounterBelowZeroAfterAWakeUpIsBlocking) {
  Rig rig;
  rig.expect_blocking(0x13380000);
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    l1_rig::set_frame(1000);
    s_l1s_Gl.SleepCounter = 3;
    v_dpw_FrameInterruptInSleep = 6;
    l1s56_0NewFrame();
  });
  rig.frames(1);
}

// ---- Mode queue ------------------------------------------------------------------------------------

struct Observed {
  std::uint8_t mode;
  std::uint8_t pending;  // the mode queue's order still waits
};
Observed observe() { return {s_l1s_Gl.mode, s_l1s_Gl.queue_idx[0]}; }

TEST(L1sModeQueue, IdleOrderDuringATchStopsTheChannelFirstAndRunsInTheNextFrame) {
  Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 4;
    s_l1s_Gl.mode = L1S_MODE_TCH_FR;
    v_dsp_TchActive = 1;  // the channel runs in the DSP
    s_l1s_Gl.TestMode = 0;
    post<t_mode_idle_req>(MP_mode_idle_req);
  });
  rig.frames(1);
  // This frame: 9 -> 15 by the mode queue, then 15 -> 16 by the mode's work; the order waits.
  Observed a = observe();
  EXPECT_EQ(a.mode, L1S_MODE_TCH_STOPPED);
  EXPECT_EQ(a.pending, 1);
  rig.frames(1);
  Observed b = observe();
  EXPECT_EQ(b.mode, L1S_MODE_IDLE);
  EXPECT_EQ(b.pending, 0);
  rig.frames(2);
  EXPECT_EQ(v_l1a_Mode, 2) << "MP_mode_idle_cnf reached L1A";
  EXPECT_EQ(v_l1a_WaitMsg, 0);
  EXPECT_EQ(rig.take_temperature_requests(), 1u) << "the idle entry resets the frequency control";
}

// The idle order that ends an SDCCH or a random access abandons that mode's
// jobs: their results still come from the DSP and must only be consumed (the
// idle rows would take an SDCCH block or a neighbour sample of the released
// channel as their own). From null and idle nothing is abandoned that the idle
// sequencer does not own. The packet idle orders leave every result of a GSM
// mode to be consumed only (none has a row in packet idle); a new order on the
// 51-multiframe keeps what packet idle itself ordered.
TEST(L1sModeQueue, IdleOrderLeavesTheResultsOfTheModeItEndsToBeConsumedOnly) {
  struct Row {
    std::uint16_t order;  // MP_mode_idle_req or MP_pack_mode_idle_51_req
    std::uint8_t mode;
    std::uint16_t code;   // pending when the order runs
    std::uint16_t after;  // that expectation once the order ran
  };
  const Row rows[] = {
      {MP_mode_idle_req, L1S_MODE_SDCCH, 36, 36 + 183},           // SDCCH block on C0
      {MP_mode_idle_req, L1S_MODE_SDCCH, 50, 50 + 183},           // dedicated neighbour sample
      {MP_mode_idle_req, L1S_MODE_ACCESS, 11, 11 + 183},          // own paging group read during the access
      {MP_mode_idle_req, L1S_MODE_NULL, 86, 86},                  // power-campaign measurement
      {MP_mode_idle_req, L1S_MODE_IDLE, 3, 3},                    // final paging decode
      {MP_pack_mode_idle_51_req, L1S_MODE_SDCCH, 36, 36 + 183},   // a GPRS cell's SDCCH left for packet idle
      {MP_pack_mode_idle_51_req, L1S_MODE_SDCCH, 50, 50 + 183},   // its dedicated neighbour sample
      {MP_pack_mode_idle_51_req, L1S_MODE_ACCESS, 11, 11 + 183},  // random access given up for packet idle
      {MP_pack_mode_idle_51_req, L1S_MODE_IDLE, 3, 3 + 183},      // GSM idle's blocks have no packet-idle row
      {MP_pack_mode_idle_51_req, L1S_MODE_PACK_IDLE_51, 86, 86},  // a new packet idle order on the same cell
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "order " << row.order << ", code " << row.code << " in mode " << int(row.mode));
    Rig rig;
    static const Row* s_row;
    static t_expect_code* s_slot;
    s_row = &row;
    rig.at_interrupt([] {
      l1_rig::layer1_every_frame();
      l1_rig::set_frame(3000);
      s_l1s_Gl.mode = s_row->mode;
      // Queue 4 carries no job of the GSM sequencers: only this expectation is in it.
      s_slot = s_l1s_Gl.wret[4];
      l1s56_16ExpectOnQueue(s_row->code, 4, HW_DSPJOB_RX_CMI);
      if (s_row->order == MP_mode_idle_req) {
        v_l1a_Mode = 2;
        post<t_mode_idle_req>(MP_mode_idle_req);
        return;
      }
      v_l1a_Mode = 1;  // waiting for the packet idle confirmation
      post<t_pack_mode_idle_51_req>(MP_pack_mode_idle_51_req, [](t_pack_mode_idle_51_req& r) {
        r.exec_time.tdma_frame = s_l1s_Gl.fn_mod42432;
        r.gsm_time.fn_mod42432 = s_l1s_Gl.fn_mod42432;
        r.gsm_time.fn_div42432 = static_cast<u16>(s_l1s_Gl.fn / 42432);
        r.agc_arfcn = {l1_rig::kArfcn, -120};
        r.split_paging_param.split_pg_cycle = 8;
        for (u16& w : r.split_paging_param.b) w = 1 << 1;  // CCCH block 0 in every multiframe
        r.global_power_control_param = {0, 255, 0, 0, 0, 255};
      });
    });
    rig.frames(1);
    EXPECT_EQ(s_l1s_Gl.mode, row.order == MP_mode_idle_req ? L1S_MODE_IDLE : L1S_MODE_PACK_IDLE_51);
    EXPECT_EQ(*s_slot, row.after);
    *s_slot = L1S_EXPECT_CANCELLED;  // its result never comes in this rig
    rig.frames(2);
    rig.take_temperature_requests();
    if (row.order != MP_mode_idle_req) {
      (void)rig.take(l1_rig::kRr);
      (void)rig.take(l1_rig::kMac);
    }
  }
}

TEST(L1sModeQueue, IdleOrderDuringATestLoopEndsTheLoopOverTwoFrames) {
  Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 4;
    s_l1s_Gl.mode = L1S_MODE_TCH_FR;
    v_dsp_TchActive = 1;  // the channel runs in the DSP
    s_l1s_Gl.TestMode = 4;
    post<t_mode_idle_req>(MP_mode_idle_req);
  });
  std::vector<std::uint8_t> modes;
  for (int i = 0; i < 3; ++i) {
    rig.frames(1);
    modes.push_back(s_l1s_Gl.mode);
  }
  // 14 (test-loop end) then 15 in the first frame, 16 in the second, the order in the third.
  EXPECT_EQ(modes, (std::vector<std::uint8_t>{L1S_MODE_TCH_STOP, L1S_MODE_TCH_STOPPED, L1S_MODE_IDLE}));
  rig.frames(2);
  EXPECT_EQ(v_l1a_Mode, 2);
  EXPECT_EQ(rig.take_temperature_requests(), 1u) << "the idle entry resets the frequency control";
}

TEST(L1sModeQueue, SdcchOrderForFrameZeroDuringTransferIsTakenAtTheLastFrameBefore) {
  Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 6;            // L1A takes an SDCCH confirmation in modes 3, 4 and 6
    l1_rig::set_frame(42429);  // the next frame interrupt is frame 42,430
    s_l1s_Gl.mode = L1S_MODE_TRANSFER;
    post<t_mode_SDCCH_req>(MP_mode_SDCCH_req, [](t_mode_SDCCH_req& r) { r.exec_time.tdma_frame = 0; });
  });
  struct Step {
    std::uint16_t fn_mod;
    Observed seen;
  };
  std::vector<Step> steps;
  for (int i = 0; i < 4; ++i) {
    rig.frames(1);
    steps.push_back({s_l1s_Gl.fn_mod42432, observe()});
  }
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].fn_mod, 42430);
  EXPECT_EQ(steps[0].seen.mode, L1S_MODE_TRANSFER) << "two frames ahead: nothing yet";
  EXPECT_EQ(steps[1].fn_mod, 42431);
  EXPECT_EQ(steps[1].seen.mode, L1S_MODE_TRANSFER_STOPPED) << "one frame early: 39, then 40 in the same frame";
  EXPECT_EQ(steps[1].seen.pending, 1);
  EXPECT_EQ(steps[2].fn_mod, 0);
  EXPECT_EQ(steps[2].seen.mode, L1S_MODE_SDCCH_ENTRY) << "executed on frame 0: 7, then 8";
  EXPECT_EQ(steps[2].seen.pending, 0);
  EXPECT_EQ(steps[3].seen.mode, L1S_MODE_SDCCH);
  rig.frames(2);
  EXPECT_EQ(v_l1a_Mode, 4) << "MP_mode_SDCCH_cnf reached L1A";
  rig.take_temperature_requests();  // the SDCCH's temperature order at its block start
}

TEST(L1sModeQueue, OrderWhoseFrameASleepJumpedOverRunsOnWakeUp) {
  Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 3;
    l1_rig::set_frame(4999);
    s_l1s_Gl.mode = L1S_MODE_IDLE;
    s_l1s_Gl.SleepCounter = 100;
  });
  rig.frames(1);  // frame 5000, checked awake
  ASSERT_EQ(s_l1s_Gl.fn_mod42432, 5000);
  rig.at_interrupt([] {
    // Same cell: the channel's time, as L1A gives it, is the current frame's.
    post<t_mode_SDCCH_req>(MP_mode_SDCCH_req, [](t_mode_SDCCH_req& r) {
      r.exec_time.tdma_frame = 5003;
      r.gsm_time = {5006, 0};
    });
    // The order was posted while the handset slept: the next frame interrupt
    // comes after 5 slept frames, at frame 5006.
    v_dpw_FrameInterruptInSleep = 6;
  });
  rig.frames(1);
  EXPECT_EQ(s_l1s_Gl.fn_mod42432, 5006);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_SDCCH_ENTRY) << "executed on the wake-up frame (7, then 8)";
  EXPECT_EQ(s_l1s_Gl.queue_idx[0], 0);
  EXPECT_FALSE(rig.has_report(0x133B1202)) << "no window error for a frame the sleep passed over";
  rig.frames(3);
  EXPECT_EQ(v_l1a_Mode, 4);
  rig.take_temperature_requests();  // the SDCCH's temperature order at its block start
}

TEST(L1sModeQueue, AccessOrderWaitsOneFrameAtATimeWhileANeighbourSearchRuns) {
  Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 2;
    l1_rig::set_frame(7000);
    s_l1s_Gl.mode = L1S_MODE_IDLE;
    s_l1s_Gl.FCH_search_active = 1;
    post<t_mode_CCCH_req>(MP_mode_CCCH_req, [](t_mode_CCCH_req& r) { r.gsm_time = {7003, 0}; });
  });
  rig.frames(5);
  auto* r = reinterpret_cast<const t_mode_CCCH_req*>(s_l1s_Fifo[0].buf);
  // Frames 7001..7005: due at 7003, moved to 7004, then 7005, then 7006.
  EXPECT_EQ(r->gsm_time.fn_mod42432, 7006);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_IDLE);
  // The stop sets 3 each frame the order waits; the idle sequencer counts it down in between.
  EXPECT_GT(s_l1s_Lo.idle.AwakeCounter, 0) << "no sleep while the order waits";
  rig.at_interrupt([] { s_l1s_Gl.FCH_search_active = 0; });
  rig.frames(2);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_ACCESS);
  rig.frames(2);
  EXPECT_EQ(v_l1a_Mode, 3) << "MP_mode_CCCH_cnf reached L1A";
}

struct DefenceCase {
  const char* name;
  std::uint16_t code;
  std::uint8_t mode;
  std::uint32_t defence;
};

class L1sModeQueueDefence : public ::testing::TestWithParam<DefenceCase> {};

TEST_P(L1sModeQueueDefence, OrderTheModeCannotTakeStopsTheHandset) {
  const DefenceCase& c = GetParam();
  Rig rig;
  rig.expect_blocking(c.defence);
  rig.at_interrupt([c] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 2;
    s_l1s_Gl.mode = c.mode;
    // Written into queue 0 as L1A writes an order, due in the next frame.
    auto* h = reinterpret_cast<t_default*>(s_l1s_Fifo[0].buf);
    std::memset(h, 0, sizeof(t_default));
    h->s_MsgHeader.s_FsmHeader.v_OperationType = c.code;
    h->exec_time.tdma_frame = static_cast<std::uint16_t>((s_l1s_Gl.fn_mod42432 + 1) % 42432);
    ++s_l1s_Fifo[0].count;
  });
  rig.frames(2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, L1sModeQueueDefence,
    ::testing::Values(DefenceCase{"HoEndInIdle", MP_HO_end_req, L1S_MODE_IDLE, 0x133A0501},
                      DefenceCase{"ChanModeOnSdcch", MP_chan_mode_req, L1S_MODE_SDCCH, 0x133A0502},
                      DefenceCase{"CipheringInIdle", MP_ciphering_req, L1S_MODE_IDLE, 0x133A0504},
                      DefenceCase{"ModSysinfoInIdle", MP_mod_sysinfo_req, L1S_MODE_IDLE, 0x133A0505},
                      DefenceCase{"TestInIdle", MP_test_req, L1S_MODE_IDLE, 0x133A0506},
                      DefenceCase{"PackTestOutsideTransfer", MP_pack_test_req, L1S_MODE_PACK_IDLE_51, 0x133A0507},
                      DefenceCase{"NotAModeOrder", MP_temp_meas_req, L1S_MODE_IDLE, 0x133A0500}),
    [](const ::testing::TestParamInfo<DefenceCase>& i) { return std::string(i.param.name); });

TEST(L1sModeQueue, TestLoopOrderOnAnSdcchIsReportedAndConfirmed) {
  Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 4;
    s_l1s_Gl.mode = L1S_MODE_SDCCH;
    post<t_test_req>(MP_test_req, [](t_test_req& r) { r.test_mode = 4; });
  });
  rig.frames(3);
  EXPECT_EQ(rig.count_report(0x133A0507), 1u) << "reported, and the order still confirmed";
  EXPECT_EQ(s_l1s_Gl.TestMode, 0) << "no loop closed outside a TCH";
  EXPECT_EQ(rig.types_sent_to(l1_rig::kRr), (std::vector<std::uint16_t>{PH_TEST_MODE_CNF}));
}

TEST(L1sModeQueue, CipheringOrderKeepsTheKeyForTheDspAndConfirms) {
  Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 4;
    l1_rig::set_frame(3000);
    s_l1s_Gl.mode = L1S_MODE_SDCCH;
    post<t_ciphering_req>(MP_ciphering_req, [](t_ciphering_req& r) {
      r.ciphering.ciphermode = 1;
      const std::uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
      std::memcpy(r.ciphering.cipherkey, key, 8);
    });
  });
  rig.frames(2);
  EXPECT_EQ(s_l1s_CipherInit.CipheringFlag, 1);
  const std::uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(std::memcmp(s_l1s_CipherInit.CipherKey, key, 8), 0);
  // T1, T2, T3 of the executing frame, 3001 (GSM 05.02).
  EXPECT_EQ(s_l1s_CipherInit.T1, t123(3001).t1);
  EXPECT_EQ(s_l1s_CipherInit.T2, t123(3001).t2);
  EXPECT_EQ(s_l1s_CipherInit.T3, t123(3001).t3);
  EXPECT_EQ(s_l1s_Gl.queue_idx[0], 0);
  EXPECT_EQ(v_l1a_WaitMsg, 0) << "MP_ciphering_cnf reached L1A";
}

}  // namespace

namespace {

// ---- Pre-emptive neighbour queue ------------------------------------------------------------------------

// A pre-emptive neighbour BCCH order in queue 2 (exec_time, agc_arfcn, tsc, ext_bcch), ready in this frame.
void put_pack_bcch(std::uint16_t frame, std::uint16_t arfcn) {
  auto* h = reinterpret_cast<t_BCCH_req*>(s_l1s_Fifo[L1_QUEUE_PREEMPTIVE_NCELL].buf);
  std::memset(h, 0, 28);
  h->s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_rx_BCCH_req;
  h->s_MsgHeader.v_message_id = 17;
  h->exec_time = {frame, 1250};
  h->agc_arfcn = {arfcn, -80};
  h->tsc = 5;
  s_l1s_Gl.queue_idx[L1_QUEUE_PREEMPTIVE_NCELL] = 1;
}

struct TransferBcchCase {
  std::uint16_t ahead;
  std::uint16_t arfcn;
  std::uint8_t state, counter, band;
};

TEST(L1sHighPrio, NeighbourBcchInTransferIsScheduledByItsDistance) {
  Rig rig;
  // BCCH_ACT when due now (6 frames counted from this one) or next frame, BCCH_DUE later;
  // the band code of the ARFCN as every DSP order carries it.
  const TransferBcchCase cases[] = {{0, 600, L1S_BCCH_ACT, 6, 4},
                                    {1, 0x8000 | 600, L1S_BCCH_ACT, 0, 8},
                                    {5, 200, L1S_BCCH_DUE, 0, 16},
                                    {510, 50, L1S_BCCH_DUE, 0, 2}};
  for (const TransferBcchCase& c : cases) {
    bool taken = true;
    t_ncell_queue_var q{};
    rig.at_interrupt([&] {
      s_l1s_Gl.mode = L1S_MODE_TRANSFER;
      s_l1s_Lo.tran.ncell_queue_var = {};
      put_pack_bcch(static_cast<std::uint16_t>((s_l1s_Gl.fn_mod42432 + c.ahead) % 42432), c.arfcn);
      taken = l1s58_14CheckHighPrioNcellQueue();
      q = s_l1s_Lo.tran.ncell_queue_var;
    });
    rig.frames(1);
    EXPECT_FALSE(taken) << c.ahead;
    EXPECT_EQ(q.bcch_state, c.state) << c.ahead;
    EXPECT_EQ(q.bcch_frame_cntr, c.counter) << c.ahead;
    EXPECT_EQ(q.arfcn, c.arfcn) << c.ahead;
    EXPECT_EQ(q.freqband, c.band) << c.ahead;
    EXPECT_EQ(q.tsc, 5) << c.ahead;
    EXPECT_EQ(q.agc, -80) << c.ahead;
    EXPECT_EQ(q.bcch_act_qb, 1250) << c.ahead;
  }
}

std::uint16_t g_pack_error = 0;
std::uint8_t g_pack_error_id = 0;
t_RtkTracePoint1 g_point1 = nullptr;
void watch_pack_errors(t_RtkObject* o) {
  if (o->v_TypeOfObj == RTK_OBJ_MESSAGE && o->u_ReceivedObj.p_Message->v_OperationType == MP_pack_error_ind) {
    const auto* e = reinterpret_cast<const t_pack_error_ind*>(o->u_ReceivedObj.p_Message);
    g_pack_error = e->gprs_error_code;
    g_pack_error_id = e->s_MsgHeader.v_message_id;
  }
  if (g_point1) g_point1(o);
}

TEST(L1sHighPrio, NeighbourBcchTooFarAheadInTransferIsAnsweredWithCauseEleven) {
  Rig rig;
  bool taken = true;
  rig.at_interrupt([&] {
    g_point1 = p_RtkProcessTracePoint1;
    p_RtkProcessTracePoint1 = watch_pack_errors;
    v_l1a_Mode = 7;
    s_l1s_Gl.mode = L1S_MODE_TRANSFER;
    s_l1s_Lo.tran.ncell_queue_var.bcch_state = 0;  // L1S's local state outlives a rig
    put_pack_bcch(static_cast<std::uint16_t>((s_l1s_Gl.fn_mod42432 + 511) % 42432), 600);
    taken = l1s58_14CheckHighPrioNcellQueue();
  });
  rig.frames(2);
  EXPECT_FALSE(taken);
  EXPECT_EQ(g_pack_error, 11);
  EXPECT_EQ(g_pack_error_id, 17) << "the identity of the order it answers";
  EXPECT_EQ(s_l1s_Lo.tran.ncell_queue_var.bcch_state, 0) << "nothing scheduled";
  rig.at_interrupt([] { p_RtkProcessTracePoint1 = g_point1; });
  rig.frames(1);
}

TEST(L1sHighPrio, NeighbourBcchInPacketIdleIsScheduledInItsSleepSlot) {
  Rig rig;
  bool taken = false;
  std::int16_t slot = 0;
  std::uint8_t ext = 0;
  rig.at_interrupt([&] {
    s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
    s_l1s_Gl.SleepCounter = 40;
    s_l1s_Lo.idle.OldSleepCounter = 50;  // 10 frames since the schedule was built
    put_pack_bcch(static_cast<std::uint16_t>((s_l1s_Gl.fn_mod42432 + 7) % 42432), 600);
    reinterpret_cast<std::uint8_t*>(s_l1s_Fifo[L1_QUEUE_PREEMPTIVE_NCELL].buf)[22] = 1;  // ext_bcch, after tsc
    taken = l1s58_14CheckHighPrioNcellQueue();
    slot = s_l1s_Lo.idle.Sleep[8];
    ext = s_l1s_Lo.idle.ext_bcch;
  });
  rig.frames(1);
  EXPECT_TRUE(taken);
  EXPECT_EQ(slot, 7 + 10) << "measured from the schedule's OldSleepCounter";
  EXPECT_EQ(ext, 1);
}

TEST(L1sHighPrio, PowerRequestWhileSendingAControlAcknowledgementIsBlocking) {
  Rig rig;
  rig.expect_blocking(0x133A0E01);
  rig.at_interrupt([] {
    s_l1s_Gl.mode = L1S_MODE_PACK_CTRL_ACK;
    auto* h = reinterpret_cast<t_default*>(s_l1s_Fifo[L1_QUEUE_PREEMPTIVE_NCELL].buf);
    std::memset(h, 0, sizeof *h);
    h->s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_power_req;
    h->exec_time.tdma_frame = static_cast<std::uint16_t>((s_l1s_Gl.fn_mod42432 + 3) % 42432);
    s_l1s_Gl.queue_idx[L1_QUEUE_PREEMPTIVE_NCELL] = 1;
    (void)l1s58_14CheckHighPrioNcellQueue();
  });
  rig.frames(1);
}

}  // namespace

namespace {

TEST(L1sModeQueue, PacketTestOrderInTransferSwitchesTheUplinkSequencer) {
  Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 7;
    s_l1s_Gl.mode = L1S_MODE_TRANSFER;
    // Test mode 2 in the low byte of the order's first word.
    post<t_default>(MP_pack_test_req, [](t_default& r) { r.exec_time.tdma_frame = 0x0102; });
  });
  rig.frames(3);
  EXPECT_EQ(s_l1s_Gl.TestMode, 2);
  EXPECT_EQ(pf_transfer_ul, &l1s15_44DynamicTestSeq);
  EXPECT_EQ(rig.types_sent_to(l1_rig::kMac), (std::vector<std::uint16_t>{MACPH_PACK_TEST_MODE_CNF}));
  rig.at_interrupt([] { post<t_default>(MP_pack_test_req, [](t_default& r) { r.exec_time.tdma_frame = 0; }); });
  rig.frames(3);
  EXPECT_EQ(s_l1s_Gl.TestMode, 0);
  EXPECT_EQ(pf_transfer_ul, &l1s15_5DynamicSeq) << "test mode 0: the dynamic sequencer again";
  EXPECT_EQ(rig.types_sent_to(l1_rig::kMac), (std::vector<std::uint16_t>{MACPH_PACK_TEST_MODE_CNF}));
}

}  // namespace

namespace {

TEST(L1sModeQueue, PacketAccessOrderMovesBothItsTimesWhileANeighbourSearchRuns) {
  Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 5;
    l1_rig::set_frame(9000);
    s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
    s_l1s_Gl.FCH_search_active = 1;
    post<t_pack_mode_CCCH_req>(MP_pack_mode_CCCH_req, [](t_pack_mode_CCCH_req& r) {
      r.exec_time.tdma_frame = 9002;
      r.gsm_time = {9002, 0};
    });
  });
  rig.frames(4);  // frames 9001 to 9004: due at 9002, then retried at 9003 and 9004
  auto* r = reinterpret_cast<const t_pack_mode_CCCH_req*>(s_l1s_Fifo[0].buf);
  EXPECT_EQ(r->exec_time.tdma_frame, 9005);
  EXPECT_EQ(r->gsm_time.fn_mod42432, 9005);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_51);
  rig.at_interrupt([] { s_l1s_Gl.FCH_search_active = 0; });
  rig.frames(3);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_CCCH_2) << "packet access on the CCCH";
  EXPECT_EQ(v_l1a_Mode, 6) << "MP_pack_mode_CCCH_cnf reached L1A";
  rig.take_temperature_requests();  // packet access orders the temperature measurement at t3 2
}

}  // namespace

namespace {

TEST(L1sFrame, HyperframeWrapInPacketIdleRestartsTheSplitPagingCount) {
  Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    l1_rig::set_frame(2715646);
    s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
    for (s16& v : s_l1s_Lo.idle.Sleep) v = L1S_NEVER;  // only paging is planned
    s_l1s_Lo.idle.Sleep[1] = 40;                       // a block after the wrap
    s_l1s_Lo.idle.AwakeCounter = 3;                    // no sleep across the two frames
    s_l1s_Lo.idle.paging_action = 0;
    s_l1s_Lo.idle.fn51_for_ext_split_pg = 9;
    s_l1s_Lo.idle.OldSleepCounter = 20;
    s_l1s_Gl.SleepCounter = 7;
    std::memset(&s_l1s_Gprs.split_paging_param, 0, sizeof s_l1s_Gprs.split_paging_param);
    s_l1s_Gprs.split_paging_param.b[0] = 1 << 1;  // CCCH block 0 (frame 6) of the cycle's first multiframe
  });
  rig.frames(1);  // frame 2,715,647
  EXPECT_EQ(s_l1s_Lo.idle.fn51_for_ext_split_pg, 9) << "no wrap yet";
  rig.frames(1);  // the wrap: frame 0
  EXPECT_EQ(s_l1s_Gl.fn, 0);
  EXPECT_EQ(s_l1s_Gl.t1, 0);
  EXPECT_EQ(s_l1s_Lo.idle.fn51_for_ext_split_pg, 0) << "fn_mod42432 mod 51 of frame 0";
  EXPECT_EQ(s_l1s_Lo.idle.Sleep[1] - (s_l1s_Lo.idle.OldSleepCounter - s_l1s_Gl.SleepCounter), 6)
      << "block 0 of the new cycle, six frames after the wrap";
}

}  // namespace

namespace {

// Packet idle on the 52-multiframe ordered for frame 20,000 during a TCH: taken
// one frame early, or up to two frames early while a test loop runs, so that the
// channel is stopped (16) when the order's frame comes.
TEST(L1sModeQueue, PacketIdleOrderDuringATchIsTakenEarlyEnoughToStopTheChannel) {
  struct Case {
    std::uint8_t test_mode;
    std::vector<std::uint8_t> modes;  // after frames 19,998, 19,999 and 20,000 (26 then 27 in that frame)
  };
  const Case cases[] = {
      {0, {L1S_MODE_TCH_FR, L1S_MODE_TCH_STOPPED, L1S_MODE_PACK_IDLE_52_ENTRY}},
      {4, {L1S_MODE_TCH_STOP, L1S_MODE_TCH_STOPPED, L1S_MODE_PACK_IDLE_52_ENTRY}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.at_interrupt([&] {
      l1_rig::layer1_every_frame();
      v_l1a_Mode = 4;
      l1_rig::set_frame(19996);
      s_l1s_Gl.mode = L1S_MODE_TCH_FR;
      v_dsp_TchActive = 1;  // the channel runs in the DSP
      s_l1s_Gl.TestMode = c.test_mode;
      auto* r = static_cast<t_default*>(l1a2_17FifoAlloc(MP_pack_mode_idle_52_req));
      r->exec_time.tdma_frame = 20000;
      l1a2_16FifoSend(r);
    });
    rig.frames(1);  // 19,997: three frames ahead, nothing
    EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_TCH_FR) << "test mode " << int(c.test_mode);
    std::vector<std::uint8_t> modes;
    for (int i = 0; i < 3; ++i) {
      rig.frames(1);
      modes.push_back(s_l1s_Gl.mode);
    }
    EXPECT_EQ(modes, c.modes) << "test mode " << int(c.test_mode);
    rig.frames(2);
    EXPECT_EQ(v_l1a_Mode, 5) << "MP_pack_mode_idle_52_cnf reached L1A";
    EXPECT_GE(rig.take_temperature_requests(), 1u) << "the entry restarts the frequency loop";
  }
}

}  // namespace

namespace {

TEST(L1sFrame, HyperframeWrapOnTheFiftyTwoMultiframeRestartsItsCounts) {
  Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    l1_rig::set_frame(2715647);
    s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52;
    for (s16& v : s_l1s_Lo.pack_idle_52.Sleep) v = L1S_NEVER;  // paging and PBCCH only
    s_l1s_Lo.pack_idle_52.paging_action = 0;
    s_l1s_Lo.pack_idle_52.fn52_for_ext_split_pg = 11;
    s_l1s_Lo.pack_idle_52.OldSleepCounter = 30;
    s_l1s_Lo.pack_idle_52.Sleep[0] = 12;
    s_l1s_Gl.SleepCounter = 9;
    s_l1s_Gl.psi_to_decode.psi_to_decode = 3;  // no PSI to read
    std::memset(&s_l1s_Gprs.split_paging_param, 0, sizeof s_l1s_Gprs.split_paging_param);
    s_l1s_Gprs.split_paging_param.b[0] = 1 << 1;  // radio block B1 (frame 4) of the cycle's first multiframe
  });
  rig.frames(1);  // the wrap: frame 0
  EXPECT_EQ(s_l1s_Gl.fn, 0);
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.fn52_for_ext_split_pg, 0);
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[1] - (s_l1s_Lo.pack_idle_52.OldSleepCounter - s_l1s_Gl.SleepCounter), 4)
      << "B1 of the new cycle, four frames after the wrap";
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[0], 32767) << "no PSI to read: the slot stays idle";
}

}  // namespace

namespace {

TEST(L1sModeQueue, FrequencyRedefinitionInTransferTakesTheNewPacketAllocationAtItsTime) {
  Rig rig;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 7;
    l1_rig::set_frame(12000);
    s_l1s_Gl.mode = L1S_MODE_TRANSFER;
    s_l1s_Gl.FreqBand = 2;
    post<t_freq_redef_req>(MP_freq_redef_req, [](t_freq_redef_req& r) {
      r.gsm_time = {12003, 0};
      r.ma.maio = 3;
      r.ma.hsn = 9;
      r.ma.length = 2;
      r.ma.ma[0] = 600;
      r.ma.ma[1] = 610;
      r.FreqBand = 4;
    });
  });
  rig.frames(2);  // frames 12,001 and 12,002: not yet
  EXPECT_EQ(s_l1s_Gl.FreqBand, 2);
  EXPECT_EQ(s_l1s_Gl.queue_idx[0], 1);
  rig.frames(1);  // frame 12,003
  EXPECT_EQ(s_l1s_Lo.tran.pdtch_maio, 3);
  EXPECT_EQ(s_l1s_Lo.tran.pdtch_hsn, 9);
  EXPECT_EQ(s_l1s_Gl.FreqBand, 4);
  EXPECT_EQ(s_l1s_Gl.queue_idx[0], 0);
  rig.frames(2);
  EXPECT_EQ(v_l1a_WaitMsg, 0) << "MP_freq_redef_cnf reached L1A";
}

}  // namespace
