// RR in its task of a booted handset: the state tables' dispatch (own rows, saves,
// the common table, the default row's unexpected-event word, the replay of saved
// messages after a change of state), the numbered timers and the message buffers.
// GMM (process 17) and the network supervisor (44) are placeholders: calls run in
// GMM's task, and what they receive is recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "hkbd.h"
#include "l23lint.h"
#include "plh.h"
#include "power_rig.h"
#include "rrm.h"
#include "rtkconf.h"

namespace {

constexpr std::uint8_t kRr = 3, kGmm = 17, kEnv = 10;
constexpr std::uint16_t kKeyIndForApplications = 0x1F0A;  // RR has no row for it in any state

// RR's (single) instance.
t_InstanceCtx* RrInstance() {
  const t_ProcessTaskSpecification& where = s_ProcessImplementationTable[kRr];
  const t_ProcessDescriptor& d = where.p_TaskDescriptors->p_AllProcessDescriptors[where.v_ProcessNumberInTask];
  return d.u_PtrProcess.p_Fsm->p_InstanceCtxTop;
}

class RrRig : public power_rig::Rig {
 public:
  RrRig() { settle(); }
  void set_state(t_RtkState s) {
    call_in(kGmm, [s] { RrInstance()->p_ActiveState = s; });
    settle();
  }
  t_RtkState state() const { return RrInstance()->p_ActiveState; }
  // RR's reports other than those of handlers still waiting for their procedures (0x0C00xxxx).
  std::vector<std::uint32_t> rr_reports() const {
    std::vector<std::uint32_t> v;
    for (const auto& r : reports)
      if ((r.code >> 24) == 0x0C && ((r.code >> 16) & 0xFF) != 0) v.push_back(r.code);
    return v;
  }
  // Runs fn in GMM's task and waits for it.
  void in_task(std::function<void()> fn) {
    call_in(kGmm, std::move(fn));
    settle();
  }
};

// The kernel's timer with this identity: remaining ticks (0 when none runs) and precision.
struct KernelTimer {
  std::uint32_t remaining;
  std::uint32_t precision;
};
KernelTimer Kernel(t_TimerID id) {
  KernelTimer k{RtkTimerExtractValue(id), 0};
  for (const t_RtkTimer& t : a_TimDescTable)
    if (t.v_TimerID == id) k.precision = t.v_Precision;
  return k;
}

TEST(RrDispatch, UnexpectedEventWordNamesTheState) {
  struct Case {
    t_RtkState state;
    std::uint32_t word;  // 0: ignored without a report
  };
  const std::vector<Case> cases = {
      {s_rrm_Null, 0x0C911F0A}, {s_rrm_Sel, 0x0C811F0A}, {s_rrm_Ass, 0x0C821F0A},
      {s_rrm_Cch, 0x0C861F0A},  {s_rrm_Idl, 0x0C8C1F0A}, {s_rrm_Wae, 0x0C931F0A},
      {s_rrm_I51, 0x0C961F0A},  {s_rrm_Ptr, 0x0C991F0A}, {s_rrm_PtrTestMode, 0},
  };
  for (const Case& c : cases) {
    RrRig rig;
    rig.set_state(c.state);
    rig.send(kGmm, kRr, kKeyIndForApplications);
    rig.settle();
    const std::vector<std::uint32_t> expected =
        c.word ? std::vector<std::uint32_t>{c.word} : std::vector<std::uint32_t>{};
    EXPECT_EQ(rig.rr_reports(), expected) << std::hex << c.word;
    EXPECT_EQ(rig.state(), c.state);
  }
}

TEST(RrDispatch, TimerExpiryWithoutARowIsReportedByItsOperationType) {
  // Timer 5 is no RR timer: reported, run for 10 ms, and its expiry (0x032E) is unexpected in Null.
  RrRig rig;
  rig.in_task([] { rrm51_09StartTimer(T_RRM_UNUSED_5); });
  rig.run_for(board::from_ms(100));
  EXPECT_EQ(rig.rr_reports(), (std::vector<std::uint32_t>{0x0C330900, 0x0C91032E}));
}

TEST(RrDispatch, SavedMessagesReplayInOrderAfterAChangeOfState) {
  RrRig rig;
  rig.set_state(s_rrm_Cch);
  // Saved in Cch: kept in the mailbox, nothing reported.
  rig.send(kGmm, kRr, RR_GET_PLMN_REQ, {1});
  rig.send(kGmm, kRr, RR_ESTABLISH_REQ, {0, 255, 0});
  rig.send(kGmm, kRr, RR_GET_PLMN_ABORT_REQ);
  rig.settle();
  EXPECT_TRUE(rig.rr_reports().empty());
  EXPECT_EQ(rig.state(), s_rrm_Cch);
  // Not saved in Cch: unexpected there.
  rig.send(kGmm, kRr, kKeyIndForApplications);
  rig.settle();
  EXPECT_EQ(rig.rr_reports(), (std::vector<std::uint32_t>{0x0C861F0A}));
  // RR_DEACT_REQ (a common row) leads to Null: the saved three come back first, in their order.
  rig.send(kGmm, kRr, RR_DEACT_REQ);
  rig.send(kGmm, kRr, kKeyIndForApplications);
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Null);
  EXPECT_EQ(rig.rr_reports(), (std::vector<std::uint32_t>{0x0C861F0A, 0x0C917278, 0x0C917260, 0x0C917268, 0x0C911F0A}));
}

TEST(RrDispatch, StateRowsBeforeSaveListsAndSavesOnlyTheirOwnOperations) {
  // Wl0 saves RR_ESTABLISH_REQ and the MAC's stop; Wae saves only RR_ESTABLISH_REQ, so DL_ESTABLISH_CNF is unexpected.
  struct Case {
    t_RtkState state;
    std::uint16_t op;
    std::uint32_t word;
  };
  const std::vector<Case> cases = {
      {s_rrm_Wl0, RR_ESTABLISH_REQ, 0},
      {s_rrm_Wl0, 0x029B, 0},
      {s_rrm_Wae, RR_ESTABLISH_REQ, 0},
      {s_rrm_Wae, 0x0111, 0x0C930111},
      // Syn saves SACCH messages; Ass takes them, and one without a message is reported as such.
      {s_rrm_Syn, 0x0133, 0},
      {s_rrm_Ass, 0x0133, 0x0C4A0133},
      {s_rrm_Nro, RR_GET_HPLMN_REQ, 0},
      {s_rrm_Es0, RR_GET_HPLMN_REQ, 0x0C887270},
      {s_rrm_Psa, 0x0111, 0x0C980111},
  };
  for (const Case& c : cases) {
    RrRig rig;
    rig.set_state(c.state);
    rig.send(kGmm, kRr, c.op, {0, 0, 0, 0});
    rig.settle();
    const std::vector<std::uint32_t> expected =
        c.word ? std::vector<std::uint32_t>{c.word} : std::vector<std::uint32_t>{};
    EXPECT_EQ(rig.rr_reports(), expected) << std::hex << c.op;
  }
}

TEST(RrCommon, ChargerIndicationsRecordExternalPower) {
  RrRig rig;
  rig.send(kEnv, kRr, 0x0A0E);
  rig.settle();
  EXPECT_EQ(v_rrm_ExternalPowerAttached, 1);
  rig.send(kEnv, kRr, 0x0A0F);
  rig.settle();
  EXPECT_EQ(v_rrm_ExternalPowerAttached, 0);
  EXPECT_TRUE(rig.rr_reports().empty());
}

TEST(RrTimers, T3122WithWaitIndicationZeroExpiresAfterOneTick) {
  RrRig rig;
  rig.in_task([] {
    v_rrm_AccessAllowed = 0;
    s_rrm_Flags.T3122_has_expired = 0;
    s_rrm_Flags.emergency_call_allowed = 0;
    v_rrm_WaitIndicationTime = 0;
    rrm51_09StartTimer(T3122);
    // One tick, plus the one the kernel adds for the tick already begun; no precision.
    EXPECT_EQ(Kernel(0x00030316).remaining, 2u);
    EXPECT_EQ(Kernel(0x00030316).precision, 0u);
    EXPECT_TRUE(rrm51_11TimerRunning(T3122));
  });
  rig.run_ticks(3);
  EXPECT_EQ(v_rrm_T3122Running, 0);
  EXPECT_EQ(v_rrm_AccessAllowed, 1);
  EXPECT_EQ(s_rrm_Flags.T3122_has_expired, 1);
  EXPECT_EQ(s_rrm_Flags.emergency_call_allowed, 1);
  EXPECT_TRUE(rig.rr_reports().empty());
}

TEST(RrTimers, DurationsPrecisionsAndExpiryOperations) {
  // Ticks: ms -> (ms x 1000 div 4615) div 2 + 1, s -> (s x 10^6 div 4615) div 2 + 1,
  // min -> min x 12960 div 2 + 1; precision 0 when not below the duration.
  struct Case {
    t_rrm_timer_event index;
    void (*setup)();
    t_TimerID id;
    std::uint32_t ticks, precision;
  };
  const auto none = [] {};
  const std::vector<Case> cases = {
      {T_RRM_POWER_REQ_GUARD, [] { s_rrm_Flags.emi_guard_timer_running = 0; }, 0x0003034E, 65006, 217},  // 600 s / 2 s
      {T3110, [] { s_rrm_Assign.chan_desc.channel_type = 1; }, 0x0003030E, 37, 2},                       // 333 / 16 ms
      {T3110, [] { s_rrm_Assign.chan_desc.channel_type = 4; }, 0x0003030E, 73, 4},                       // 670 / 33 ms
      {T3122, [] { v_rrm_WaitIndicationTime = 5; }, 0x00030316, 542, 11},           // 5000 / 100 ms
      {T3124, [] { s_rrm_Assign.chan_desc.channel_type = 2; }, 0x0003031E, 35, 2},  // 320 / 16 ms
      {T3124, [] { s_rrm_Assign.chan_desc.channel_type = 3; }, 0x0003031E, 74, 4},  // 675 / 33 ms
      {T3126, none, 0x00030326, 434, 22},                                           // 4000 / 200 ms
      {T_RRM_CELL_RES, none, 0x00030336, 1084, 109},                                // 10 / 1 s
      {T_RRM_EXIT_REEST, none, 0x0003033E, 217, 11},                                // 2000 / 100 ms
      {T_RRM_CELL_REEST, none, 0x00030346, 1084, 109},
      {T_RRM_CR_CAMP_ALLOW, none, 0x00030356, 326, 17},          // 3000 / 150 ms
      {T_RRM_FORBIDDEN_LAI, none, 0x0003035E, 4665601, 233281},  // 720 / 36 min
      {T_RRM_DECODE_FULL_BCCH, none, 0x0003036E, 3251, 217},     // 30 / 2 s
      {T_RRM_TIME_TO_READ_BCCH, none, 0x00030376, 651, 22},      // 6000 / 200 ms
      {T3134, none, 0x0003037E, 542, 109},
      {T_NON_DRX, [] { v_rrm_NonDrxTimerValue = 0; }, 0x00030386, 1, 0},
      {T3142, [] { v_rrm_WaitIndicationTime = 1; }, 0x0003038E, 109, 11},
      {T3146, none, 0x00030396, 434, 22},
      {T3174, none, 0x0003039E, 1626, 109},
      {T3176, none, 0x000303A6, 542, 109},
      {T3178,
       [] {
         v_rrm_PmoValidForExtMeas = 0;
         v_rrm_Psi5ExtReportingPeriod = 0xFF;
       },
       0x000303AE, 208018, 109},
      {T3178,
       [] {
         v_rrm_PmoValidForExtMeas = 1;
         v_rrm_PmoExtReportingPeriod = 0;
       },
       0x000303AE, 6501, 109},
      {T_PSI_1_13, none, 0x000303B6, 6501, 109},
      {T_WAIT_2ND_DL_TBF_IA, none, 0x000303BE, 51, 1},
      {T_WAIT_2ND_UL_TBF_IA, none, 0x000303C6, 51, 1},
      {T_RRM_ABNORMAL_RESEL, none, 0x000303CE, 2167, 217},
      {T_RRM_EXIT_CAMPED_CELL, none, 0x000303D6, 542, 11},
      {T_RRM_PSI_1_13_TO_BE_DECODED, none, 0x000303DE, 3251, 109},
      {T_RRM_WAITING_FOR_SI13, none, 0x000303E6, 1084, 11},
  };
  RrRig rig;
  for (const Case& c : cases) {
    rig.in_task([&c] {
      c.setup();
      rrm51_09StartTimer(c.index);
      const KernelTimer k = Kernel(c.id);
      // The kernel counts a one-shot timer one tick more (the tick already begun).
      EXPECT_EQ(k.remaining, c.ticks + 1) << "timer " << int(c.index);
      EXPECT_EQ(k.precision, c.precision) << "timer " << int(c.index);
      RtkStopTimer(c.id);
    });
  }
  EXPECT_TRUE(rig.rr_reports().empty());
}

TEST(RrTimers, PlmnRequestGuardFollowsTheConfiguredBands) {
  struct Case {
    u8 config;
    std::uint32_t ticks;
  };
  const std::vector<Case> cases = {
      {0x0E, 8667 / 2 + 1},   // 900 + 1800: 40 s
      {0x30, 8667 / 2 + 1},   // 850 + 1900: 5 + 20 + 15 = 40 s
      {0x02, 4333 / 2 + 1},   // E-GSM alone: 20 s
      {0x00, 1083 / 2 + 1},   // none: 5 s
      {0x3F, 16251 / 2 + 1},  // all four: 75 s
  };
  RrRig rig;
  for (const Case& c : cases) {
    rig.in_task([&c] {
      v_rrm_ConfigFreqBand = c.config;
      rrm51_09StartTimer(T_RRM_PLMN_REQ);
      EXPECT_EQ(Kernel(0x00030366).remaining, c.ticks + 1) << "config " << int(c.config);
      rrm51_10StopTimer(T_RRM_PLMN_REQ);
      EXPECT_EQ(Kernel(0x00030366).remaining, 0u);
    });
  }
}

TEST(RrTimers, StopWithTheFlagClearMakesNoKernelCall) {
  struct Case {
    t_rrm_timer_event index;
    u8* flag;
    t_TimerID id;
  };
  const std::vector<Case> cases = {
      {T3126, &v_rrm_T3126Running, 0x00030326},
      {T_RRM_CELL_RES, &v_rrm_TimerCellReselectRunning, 0x00030336},
      {T_RRM_CR_CAMP_ALLOW, &v_rrm_TimerCellResOnCampedAllowed, 0x00030356},
      {T_RRM_TIME_TO_READ_BCCH, &v_rrm_TimerTimeToReadBcch, 0x00030376},
      {T3146, &v_rrm_T3146Running, 0x00030396},
      {T_RRM_ABNORMAL_RESEL, &v_rrm_TimerAbnormalReselRunning, 0x000303CE},
      {T_RRM_EXIT_CAMPED_CELL, &v_rrm_ExitCampedCellTimerRunning, 0x000303D6},
  };
  RrRig rig;
  for (const Case& c : cases) {
    rig.in_task([&c] {
      rrm51_09StartTimer(c.index);
      EXPECT_EQ(*c.flag, 1) << int(c.index);
      *c.flag = 0;
      rrm51_10StopTimer(c.index);
      EXPECT_GT(Kernel(c.id).remaining, 0u) << "timer " << int(c.index) << " stopped with its flag clear";
      *c.flag = 1;
      rrm51_10StopTimer(c.index);
      EXPECT_EQ(*c.flag, 0);
      EXPECT_EQ(Kernel(c.id).remaining, 0u) << int(c.index);
    });
  }
  // Timer 13 stops (and allows the full BCCH reading) only while the kernel holds it.
  rig.in_task([] {
    s_rrm_Flags.decode_full_bcch = 0;
    rrm51_10StopTimer(T_RRM_DECODE_FULL_BCCH);
    EXPECT_EQ(s_rrm_Flags.decode_full_bcch, 0);
    rrm51_09StartTimer(T_RRM_DECODE_FULL_BCCH);
    EXPECT_EQ(s_rrm_Flags.decode_full_bcch, 0);
    rrm51_10StopTimer(T_RRM_DECODE_FULL_BCCH);
    EXPECT_EQ(s_rrm_Flags.decode_full_bcch, 1);
    EXPECT_EQ(Kernel(0x0003036E).remaining, 0u);
  });
}

TEST(RrTimers, PowerRequestTimersHoldTheKeypadFlagBitAlone) {
  RrRig rig;
  rig.in_task([] {
    v_hdkb_u8Flags = 0x06;
    rrm51_09StartTimer(T_RRM_POWER_REQ);
    EXPECT_EQ(v_hdkb_u8Flags, 0x07);
    EXPECT_EQ(v_rrm_TimerPowerReqRunning, 1);
    EXPECT_TRUE(rrm51_11TimerRunning(T_RRM_POWER_REQ));
    s_rrm_Flags.emi_guard_timer_running = 1;
    v_rrm_EmiGuardPowerReqRunning = 1;
    rrm51_10StopTimer(T_RRM_POWER_REQ);
    EXPECT_EQ(v_hdkb_u8Flags, 0x06);
    EXPECT_EQ(v_rrm_TimerPowerReqRunning, 0);
    EXPECT_EQ(v_rrm_EmiGuardPowerReqRunning, 0);
    EXPECT_EQ(s_rrm_Flags.emi_guard_timer_running, 0);
    EXPECT_EQ(Kernel(0x0003034E).remaining, 0u);
    // The guard variant runs under the same identity and marks the guard.
    s_rrm_Flags.emi_guard_timer_running = 1;
    rrm51_09StartTimer(T_RRM_POWER_REQ_GUARD);
    EXPECT_EQ(v_hdkb_u8Flags, 0x07);
    EXPECT_EQ(v_rrm_EmiGuardPowerReqRunning, 1);
    EXPECT_GT(Kernel(0x0003034E).remaining, 0u);
    rrm51_10StopTimer(T_RRM_POWER_REQ);
    v_hdkb_u8Flags = 0;
  });
}

TEST(RrTimers, PowerRequestIntervalsBackOff) {
  struct Case {
    const char* name;
    u8 charger;
    std::vector<u16> args;  // thresholds then times
    std::vector<u32> first;
    u32 then;  // every later result
  };
  const std::vector<u32> five(6, 5);
  auto seq = [](std::vector<std::pair<u32, int>> runs) {
    std::vector<u32> v;
    for (auto [value, n] : runs) v.insert(v.end(), n, value);
    return v;
  };
  const std::vector<Case> cases = {
      {"periodic search", 0, {5, 14, 24, 5, 30, 50, 90}, seq({{5, 6}, {30, 9}, {50, 10}}), 90},
      {"test SIM", 0, {10, 14, 24, 5, 30, 50, 90}, seq({{5, 11}, {30, 4}, {50, 10}}), 90},
      {"on a charger", 1, {5, 14, 24, 5, 30, 50, 90}, seq({{5, 6}}), 30},
      {"limited-service guard", 0, {30, 60, 90, 20, 30, 40, 50}, seq({{5, 4}, {20, 27}, {30, 30}, {40, 30}}), 50},
  };
  for (const Case& c : cases) {
    v_rrm_PowerReqIntervall = 0;
    v_rrm_ExternalPowerAttached = c.charger;
    std::vector<u32> got;
    for (std::size_t i = 0; i < c.first.size() + 5; ++i) {
      got.push_back(
          rrm51_22PowerReqAlgorythm(c.args[0], c.args[1], c.args[2], c.args[3], c.args[4], c.args[5], c.args[6]));
    }
    std::vector<u32> expected = c.first;
    expected.insert(expected.end(), 5, c.then);
    EXPECT_EQ(got, expected) << c.name;
  }
  v_rrm_ExternalPowerAttached = 0;
  v_rrm_PowerReqIntervall = 0;
}

TEST(RrTimers, PeriodicSearchTimerTakesTheTestSimThreshold) {
  RrRig rig;
  rig.in_task([] {
    v_rrm_PowerReqIntervall = 6;
    v_rrm_SimAdOpMode = 0;
    rrm51_09StartTimer(T_RRM_POWER_REQ);
    EXPECT_EQ(Kernel(0x0003034E).remaining, 3251u + 1);  // 30 s
    v_rrm_PowerReqIntervall = 6;
    v_rrm_SimAdOpMode = 129;
    rrm51_09StartTimer(T_RRM_POWER_REQ);
    EXPECT_EQ(Kernel(0x0003034E).remaining, 542u + 1);  // 5 s up to 10 intervals with a test SIM
    rrm51_10StopTimer(T_RRM_POWER_REQ);
    v_rrm_SimAdOpMode = 0;
  });
}

// ---- Message buffers ---------------------------------------------------------------------------------

// The messages GMM's placeholder received since `from`, in the order it took them.
std::vector<t_plh_Record> GmmLog(u32 from) {
  std::vector<t_plh_Record> v;
  for (u32 i = from; i < v_plh_LogCount; ++i)
    if (a_plh_Log[i % PLH_LOG_SIZE].v_Process == kGmm && a_plh_Log[i % PLH_LOG_SIZE].v_Kind == RTK_OBJ_MESSAGE)
      v.push_back(a_plh_Log[i % PLH_LOG_SIZE]);
  return v;
}

TEST(RrBuffers, UnwrittenFieldsReadFfAndTheHeadBitDeliversFirst) {
  RrRig rig;
  const u32 from = v_plh_LogCount;
  rig.in_task([] {
    // Sent from GMM's own task, so both wait in its mailbox: the one for the head is taken first.
    rrm50_01AllocMsgBuffer(6);
    rrm_Body(p_rrm_OutFsmMsgPtr)[0] = 0x11;
    v_rrm_DestProcess = kGmm;
    v_rrm_OpType = 0x7777;
    rrm51_04PutMessageBuffer();
    rrm50_01AllocMsgBuffer(3);
    rrm_Body(p_rrm_OutFsmMsgPtr)[1] = 0x22;
    v_rrm_DestProcess = 0x8000 | kGmm;
    v_rrm_OpType = 0x7778;
    rrm51_04PutMessageBuffer();
  });
  const std::vector<t_plh_Record> log = GmmLog(from);
  std::vector<u16> order;
  for (const auto& r : log)
    if (r.v_OperationType == 0x7777 || r.v_OperationType == 0x7778) order.push_back(r.v_OperationType);
  EXPECT_EQ(order, (std::vector<u16>{0x7778, 0x7777}));
  const power_rig::Received* a = rig.last_to(kGmm, 0x7777);
  const power_rig::Received* b = rig.last_to(kGmm, 0x7778);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->from, kRr);
  EXPECT_EQ(power_rig::body(a, 6), (std::vector<std::uint8_t>{0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(power_rig::body(b, 3), (std::vector<std::uint8_t>{0xFF, 0x22, 0xFF}));
}

TEST(RrBuffers, ReceivedMessageIsCopiedUnderANewAddress) {
  RrRig rig;
  rig.in_task([] {
    // A message in hand as a handler sees it: whole length in its header.
    auto* in = static_cast<T_FsmMsg*>(RtkGetMemory(8 + 4));
    in->s_MsgHeader.v_Length = 8 + 4;
    in->s_MsgHeader.v_OperationType = 0x0138;
    const u8 body[4] = {1, 2, 3, 4};
    std::memcpy(rrm_Body(in), body, 4);
    p_rrm_InFsmMsgPtr = in;
    rrm51_05PutReceivedMessage(kGmm, 0x725B);
    RtkReleaseMemory(in);
    p_rrm_InFsmMsgPtr = nullptr;
  });
  const power_rig::Received* r = rig.last_to(kGmm, 0x725B);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->from, kRr);
  EXPECT_EQ(power_rig::body(r, 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

}  // namespace

namespace {

// RR_ACT_REQ body (T_rr_act_req): IMSI 001010000000001, the PLMN, the SIM's BCCH list, classes, mode, SIM, reconf.
std::vector<std::uint8_t> ActReq(std::vector<std::uint8_t> plmn, u8 ms_mode, u8 reconf) {
  std::vector<std::uint8_t> b(34, 0);
  const std::vector<std::uint8_t> imsi = {8, 0x09, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10};
  std::copy(imsi.begin(), imsi.end(), b.begin());
  std::copy(plmn.begin(), plmn.end(), b.begin() + 9);
  b[30] = ms_mode;
  b[32] = 0;
  b[33] = reconf;
  return b;
}

TEST(RrActivation, ActRequestInNullLeadsToSelection) {
  struct Case {
    u16 last_serving;  // stored by the interface library; 0xFFFF none
    u8 reconf;
    u8 reconf_flag;  // RR tries the stored cell first
  };
  const std::vector<Case> cases = {{0xFFFF, 1, 0}, {60, 0, 0}, {60, 1, 1}};
  for (const Case& c : cases) {
    RrRig rig;
    rig.in_task([&c] {
      lint02_04SetLastServingCell(c.last_serving);
      v_hdkb_u8Flags = 0x05;
      s_rrm_Flags.reconf = 0;
      v_rrm_LastReqArfcn = 0xFFFF;
    });
    rig.send(kGmm, kRr, RR_ACT_REQ, ActReq({0x00, 0xF1, 0x10}, 3, c.reconf));
    rig.settle();
    EXPECT_EQ(rig.state(), s_rrm_Sel);
    EXPECT_EQ(v_rrm_MsMode, 3);
    EXPECT_EQ(s_rrm_SelectedPlmn.mcc[0], 0x00);
    EXPECT_EQ(s_rrm_SelectedPlmn.mcc[1], 0xF1);
    EXPECT_EQ(s_rrm_SelectedPlmn.mnc, 0x10);
    EXPECT_EQ(v_hdkb_u8Flags, 0x04) << "only the radio layer's bit is cleared";
    EXPECT_EQ(s_rrm_Flags.reconf, c.reconf_flag) << "last serving " << c.last_serving;
    EXPECT_EQ(v_rrm_LastReqArfcn, c.reconf_flag ? c.last_serving : 0xFFFF);
    EXPECT_EQ(s_rrm_SaveBaList.camped_arfcn, c.last_serving);
    rig.in_task([] { v_hdkb_u8Flags = 0; });
  }
}

TEST(RrDeactivation, EveryStateReturnsToNullWithItsCleanUp) {
  struct Case {
    t_RtkState state;
    std::vector<std::uint16_t> lapdm;  // operation types sent to LAPDm, in order
  };
  const std::vector<Case> cases = {
      {s_rrm_Es0, {0x0120}},         {s_rrm_Es3, {0x0120, 0x0120}},  // MDL_RELEASE_REQ for SAPI 3, then SAPI 0
      {s_rrm_Wl3, {0x0120, 0x0120}}, {s_rrm_Lro, {0x0120}},         {s_rrm_Idl, {}}, {s_rrm_Wae, {}},
  };
  for (const Case& c : cases) {
    RrRig rig;
    rig.in_task([] {
      rrm51_09StartTimer(T3126);
      rrm51_09StartTimer(T3146);
    });
    rig.set_state(c.state);
    rig.clear();
    rig.send(kGmm, kRr, RR_DEACT_REQ);
    rig.settle();
    EXPECT_EQ(rig.state(), s_rrm_Null);
    std::vector<std::uint16_t> lapdm;
    for (const auto& r : rig.received())
      if (r.from == kRr && r.process == 1) lapdm.push_back(r.type);
    EXPECT_EQ(lapdm, c.lapdm);
    // No release indication to MM, the field strength of no service to the phone-parameters supervisor.
    EXPECT_EQ(rig.last_to(16, RR_RELEASE_IND), nullptr);
    const power_rig::Received* bar = rig.last_to(41, 0x0303);
    EXPECT_EQ(power_rig::body(bar, 1), std::vector<std::uint8_t>{0});
    if (c.state == s_rrm_Wae) {
      EXPECT_EQ(v_rrm_T3126Running, 0);
      EXPECT_EQ(v_rrm_T3146Running, 0);
      EXPECT_EQ(Kernel(0x00030326).remaining, 0u);
      EXPECT_EQ(Kernel(0x00030396).remaining, 0u);
    } else {
      rig.in_task([] {
        rrm51_10StopTimer(T3126);
        rrm51_10StopTimer(T3146);
      });
    }
  }
}

}  // namespace

namespace {

TEST(RrBuffers, KeptMessagesComeBackToRrWhole) {
  RrRig rig;
  rig.clear();
  rig.in_task([] {
    const auto keep = [](std::uint16_t op, std::size_t body) {
      auto* m = static_cast<T_FsmMsg*>(RtkGetMemory(static_cast<u16>(8 + body)));
      m->s_MsgHeader.v_Length = static_cast<u16>(8 + body);
      m->s_MsgHeader.v_OperationType = op;
      for (std::size_t i = 0; i < body; ++i) rrm_Body(m)[i] = static_cast<u8>(i + 1);
      return m;
    };
    p_rrm_KeptPagMessagePtr = keep(7, 28);  // a PH_CCCH_IND with a paging
    p_rrm_KeptEstabMessagePtr = keep(RR_ESTABLISH_REQ, 6);
    rrm51_13SendKeptMessage(7);
    rrm51_13SendKeptMessage(RR_ESTABLISH_REQ);
    EXPECT_EQ(p_rrm_KeptPagMessagePtr, nullptr);
    EXPECT_EQ(p_rrm_KeptEstabMessagePtr, nullptr);
    rrm51_13SendKeptMessage(7);  // nothing kept: nothing sent
  });
  const power_rig::Received* pag = rig.last_to(kRr, 7);
  const power_rig::Received* est = rig.last_to(kRr, RR_ESTABLISH_REQ);
  ASSERT_NE(pag, nullptr);
  ASSERT_NE(est, nullptr);
  EXPECT_EQ(pag->from, kRr);
  EXPECT_EQ(pag->full.size(), 28u);
  EXPECT_EQ(pag->full[27], 28);
  EXPECT_EQ(est->full, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
  // Both reach RR in Null, where neither has a row.
  EXPECT_EQ(rig.rr_reports(), (std::vector<std::uint32_t>{0x0C910007, 0x0C917260}));
}

}  // namespace

namespace {

TEST(RrCommon, GmmStateAndAttachFlagAreKept) {
  RrRig rig;
  rig.in_task([] { v_rrm_NonDrxFlags = 0x04; });  // a non-DRX period after a transfer
  rig.send(kGmm, kRr, RR_GPRS_STATE_REQ, {5});
  rig.send(kGmm, kRr, RR_ATTACH_BEGIN_REQ);
  rig.settle();
  EXPECT_EQ(v_rrm_GmmState, 5);
  EXPECT_EQ(v_rrm_NonDrxFlags, 0x05);
  rig.send(kGmm, kRr, RR_ATTACH_END_REQ);
  rig.send(kGmm, kRr, RR_GPRS_STATE_REQ, {1});
  rig.settle();
  EXPECT_EQ(v_rrm_NonDrxFlags, 0x04);
  EXPECT_EQ(v_rrm_GmmState, 1);
  EXPECT_EQ(rig.state(), s_rrm_Null);
  EXPECT_TRUE(rig.rr_reports().empty());
}

}  // namespace
