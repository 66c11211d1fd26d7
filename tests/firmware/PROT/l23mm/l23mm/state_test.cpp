// MM's library where it depends on MM's state and the kernel: the timers
// (durations, T3213 counter), the T3212 period taken from system information,
// and the checks of received MM messages. MM runs as the only process of a
// test task whose state the test sets.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "hw.h"
#include "kernel_harness.h"
#include "l23gmm.h"
#include "l23lint.h"
#include "l23mm.h"
#include "mm_rig.h"

namespace {

using V = std::vector<u8>;

constexpr std::uint8_t kMmTask = 7;
constexpr std::uint8_t kIdleSem = 3;

// This is the context of MM's state machine. The constant process descriptor below points to it,
// so a state written here is the state the library finds as MM's active one, with no message or
// transition needed.
t_FsmCtx g_MmCtx;
const t_ProcessDescriptor kMmProc[] = {{{.p_Fsm = &g_MmCtx}, s_mm_Initial, RTK_PROCESS_FSM, PROCESS_MM}};
const t_TaskDescriptor kMmTaskDesc = {kMmProc, kMmTask, kMmTask, 1};

// The scenario sits in a global because a task body takes no arguments. RunInMm fills it before
// the kernel starts.
std::function<void()> g_scenario;
// Runs the scenario in task context, then tells the harness that the run is over. The body must
// not return, so it parks on a semaphore created with count 0, which nothing here releases.
void MmTaskBody() {
  g_scenario();
  kh::finish();
  for (;;) RtkSemConsume(kIdleSem);
}

// Runs the scenario in MM's task (timers expire into its mailbox).
void RunInMm(std::function<void()> scenario) {
  // The order matters: the harness is initialised with the task first, then MM is bound to it and
  // the idle semaphore created, and only then does the kernel run. Callers read locals captured by
  // reference after this function, so the scenario has to be complete when kh::run comes back.
  g_scenario = std::move(scenario);
  kh::init({{kMmTask, 60, MmTaskBody}});
  kh::bind(PROCESS_MM, &kMmTaskDesc, 0);
  RtkInitSem(kIdleSem, 0, 1);
  // A fresh context keeps the state set by one test from reaching the next. The initial state is
  // the default for scenarios that never call SetState.
  g_MmCtx = t_FsmCtx{};
  g_MmCtx.p_ActiveState = s_mm_Initial;
  kh::run(board::from_s(1));
}

// Takes effect at once and runs no entry action of the state, so the test must set up whatever
// else that state would imply.
void SetState(const t_OperationDescriptor* pp_State) { g_MmCtx.p_ActiveState = pp_State; }

// Kernel ticks (two TDMA frames, 120/13 ms) of a time in seconds.
constexpr u32 Ticks(double seconds) { return static_cast<u32>(seconds * 13000.0 / 120.0); }

// ---- Timers --------------------------------------------------------------------------------

TEST(MmTimers, DurationsFromTheirNamesAndPeriods) {
  RunInMm([] {
    // The library's variables are globals that outlive a test, so the scenarios begin with this
    // initialisation before they set their own values.
    mma3_04InternalInit();
    // The forbidden-LAI timer runs from the initialisation on.
    EXPECT_EQ(v_mma_ChkTmmaForbLaiRunning, 1);
    // The expected value is 120 periods of 38880 ticks plus the same 760 ticks that T3212 gets:
    // 120 * 38880 + 760 = 4666360, close to 12 hours at 120/13 ms a tick.
    EXPECT_NEAR(RtkTimerExtractValue(Rtk_TimerId(Rtk_Identity(0, PROCESS_MM), MMA_TMMA_FORB_LAI)), 4666360.0, 1);
    // Both periods count in units of about 6 minutes (38880 ticks). A period of 10 therefore gives
    // 388800 + 760 ticks and a period of 5 gives 194400 + 760, which the table below expects.
    v_mma_LocupdTime = 10;
    v_mma_TimerHplmn = 5;
    const struct {
      u16 op;
      double ticks;
      u8* flag;
    } timers[] = {
        {MMA_T3210, 2195, &v_mma_ChkT3210Running},
        {MMA_T3211, 1654, &v_mma_ChkT3211Running},
        {MMA_T3212, 10 * 38880 + 760, &v_mma_ChkT3212Running},  // 60 min + 7 s
        {MMA_T3220, 570, &v_mma_ChkT3220Running},
        {MMA_T3230, 1654, &v_mma_ChkT3230Running},
        {MMA_T3240, 1112, &v_mma_ChkT3240Running},
        {MMA_TMMA_HPLMN, 5 * 38880 + 760, &v_mma_ChkTmmaHplmnRunning},
    };
    // Each timer is checked in two places that must agree: MM's running flag and the kernel's
    // remaining time. Stopping has to clear both, or MM would believe in a timer that can no
    // longer expire.
    for (const auto& t : timers) {
      SCOPED_TRACE(t.op);
      mma2_05StartTimer(t.op);
      EXPECT_EQ(*t.flag, 1);
      EXPECT_NEAR(mma2_07TimerRemaining(t.op), t.ticks, 1);
      mma2_06StopTimer(t.op);
      EXPECT_EQ(*t.flag, 0);
      EXPECT_EQ(mma2_07TimerRemaining(t.op), 0u);
    }
    // A period of 0: neither T3212 nor the HPLMN timer starts.
    v_mma_LocupdTime = 0;
    // Zero means no periodic updating and no home network search. The flags must stay 0 as well,
    // since a flag without a kernel timer would wait for an expiry that never comes.
    v_mma_TimerHplmn = 0;
    mma2_05StartTimer(MMA_T3212);
    mma2_05StartTimer(MMA_TMMA_HPLMN);
    EXPECT_EQ(v_mma_ChkT3212Running, 0);
    EXPECT_EQ(v_mma_ChkTmmaHplmnRunning, 0);
    EXPECT_EQ(mma2_07TimerRemaining(MMA_T3212), 0u);
  });
}

// The counter moves when T3213 is started, not when it expires. From 1 it goes to 2 and from 2 to
// 3, each time with a timer of 462 ticks (about 4.3 s). At 3 the start sets the running flag but
// no kernel timer, and mma0_28LastT3213 then recognises the end of the series.
TEST(MmTimers, T3213AdvancesItsCounterAndAtThreeOnlyMarksItself) {
  RunInMm([] {
    mma3_04InternalInit();
    const struct {
      u8 counter_before, counter_after;
      bool started;
    } steps[] = {{1, 2, true}, {2, 3, true}, {3, 3, false}};
    for (const auto& s : steps) {
      SCOPED_TRACE(s.counter_before);
      // The kernel timer and the flag are both cleared by hand, so a flag of 1 or a remaining time
      // seen after the start can come from this step alone.
      RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_MM), MMA_T3213));
      v_mma_ChkT3213Running = 0;
      v_mma_T3213Counter = s.counter_before;
      mma2_05StartTimer(MMA_T3213);
      EXPECT_EQ(v_mma_T3213Counter, s.counter_after);
      EXPECT_EQ(v_mma_ChkT3213Running, 1);
      EXPECT_NEAR(mma2_07TimerRemaining(MMA_T3213), s.started ? 462.0 : 0.0, 1);
    }
    // Besides answering true, the call starts the series afresh: the counter returns to 1 and the
    // running flag to 0. The order of these checks therefore matters, as a call made earlier would
    // have spoiled the last step.
    EXPECT_TRUE(mma0_28LastT3213());
    EXPECT_EQ(v_mma_T3213Counter, 1);
    EXPECT_EQ(v_mma_ChkT3213Running, 0);
  });
}

TEST(MmTimers, UnknownTimerIsABlockingError) {
  ErrorProbe probe;
  RunInMm([] {
    mma2_05StartTimer(0x10B7);
    mma2_06StopTimer(0x1106);
  });
  // The code is the function's base plus the whole timer number, and the sum carries into the
  // function's digits: 0x0D020500 + 0x10B7 = 0x0D0215B7. Likewise 0x0D020600 + 0x1106 =
  // 0x0D021706.
  EXPECT_TRUE(probe.Blocking(0x0D020500u + 0x10B7));
  EXPECT_TRUE(probe.Blocking(0x0D020600u + 0x1106));
}

// ---- T3212 period from system information --------------------------------------------------

struct PeriodCase {
  // The name goes into SCOPED_TRACE, so a failure inside the shared loop tells which row it
  // belongs to.
  const char* name;
  const t_OperationDescriptor* state;
  u8 nmo;
  bool t3211;
  u8 cell_t3212;
  u8 want_period;
  double want_left_s;  // T3212's time left afterwards (0 = stopped)
};

// Every row starts with period 10 and 25 minutes left. When updated in network mode 1, a shorter
// period restarts T3212 with the rest of a division: 25 min mod 24 min leaves about 1 min. A
// longer one is stored without touching the timer, and 0 stops it. In the other rows the timer
// runs on, and the state, the network mode and T3211 decide whether the period is taken, kept or
// set to 1.
TEST(MmSysInfo, T3212PeriodByStateAndNetworkMode) {
  const double kLeft = 25 * 60;  // 25 minutes left on a 60-minute T3212
  const std::vector<PeriodCase> cases = {
      // 25 mod 24 minutes: about one minute left.
      {"updated_smaller_restarts_with_rest", s_mm_IdleUpdated, 1, false, 4, 4, 60},
      {"updated_larger_keeps_running_timer", s_mm_IdleUpdated, 1, false, 20, 20, kLeft},
      {"updated_zero_stops", s_mm_IdleUpdated, 1, false, 0, 0, 0},
      {"updated_t3211_running_keeps", s_mm_IdleUpdated, 1, true, 4, 10, kLeft},
      {"updated_nmo_0_taken", s_mm_IdleUpdated, 0, false, 4, 4, kLeft},
      {"wait_activation_smaller", s_mm_WaitRrActiveReg, 1, false, 4, 4, kLeft},
      {"wait_activation_larger_kept", s_mm_WaitRrActiveReg, 1, false, 20, 10, kLeft},
      {"not_updated_nmo_1_becomes_1", s_mm_IdleNotUpdated, 1, false, 20, 1, kLeft},
      {"wait_release_taken", s_mm_WaitNetRelease, 1, false, 20, 20, kLeft},
      {"connected_kept", s_mm_MmConActive, 1, false, 4, 10, kLeft},
  };
  RunInMm([&] {
    mma3_04InternalInit();
    // All rows share one initialisation, so each pass sets again every input that the check's
    // outcome depends on and stops T3212 at the end.
    for (const PeriodCase& c : cases) {
      SCOPED_TRACE(c.name);
      SetState(c.state);
      v_mma_Nmo = c.nmo;
      v_mma_LocupdTime = 10;
      v_mma_LocUpdType = MMA_LU_NORMAL;
      lint04_01SetSimMode(1);  // a normal SIM
      v_mma_ChkT3211Running = c.t3211 ? 1 : 0;
      // Two starts are needed. The first goes through MM and sets its running flag, with a full
      // period of 10. The second addresses the same kernel timer directly and replaces the time
      // left by 25 minutes, which MM's own start cannot do.
      mma2_05StartTimer(MMA_T3212);
      RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_MM), MMA_T3212), kMmTask, Ticks(kLeft), 0, 0);
      T_rr_act_cnf cnf{};
      const u8 lai[5] = {0x62, 0xF2, 0x10, 0x12, 0x34};
      std::memcpy(cnf.rai.lai, lai, 5);
      // The two octets are written one by one, so the field has network order whatever the byte
      // order of the machine. MM must turn 0x0A, 0xBC into the number 0x0ABC checked below.
      reinterpret_cast<u8*>(&cnf.cell_identity)[0] = 0x0A;  // high octet first in memory
      reinterpret_cast<u8*>(&cnf.cell_identity)[1] = 0xBC;
      cnf.t3212 = c.cell_t3212;
      cnf.new_camped_cell = 1;
      cnf.network_mode = c.nmo;
      cnf.split_pg_cycle = 1;
      mma3_21CheckSysInfo(&cnf);
      EXPECT_EQ(v_mma_LocupdTime, c.want_period);
      const double left = mma2_07TimerRemaining(MMA_T3212);
      // The tolerance of 10 s covers the difference between minutes and MM's timer units. In the
      // first row, 162500 ticks mod 155520 leaves 6980, about 64 s instead of the 60 s in the
      // table.
      EXPECT_NEAR(left, Ticks(c.want_left_s), Ticks(10)) << left * 120 / 13000 << " s";
      EXPECT_EQ(v_mma_ChkT3212Running, c.want_left_s > 0 ? 1 : 0);
      EXPECT_EQ(v_mma_cell_identity, 0x0ABC);
      EXPECT_EQ(std::memcmp(a_mma_Lai, lai, 5), 0);
      EXPECT_EQ(v_mcc1vigit, 0x62);
      mma2_06StopTimer(MMA_T3212);
    }
  });
}

// Same state and network mode as the row not_updated_nmo_1_becomes_1, but with SIM mode 2 the
// period stays at 10: it becomes neither 1 nor the cell's 20.
TEST(MmSysInfo, NotUpdatedWithTheSimInOperationMode2KeepsItsPeriod) {
  RunInMm([] {
    mma3_04InternalInit();
    SetState(s_mm_IdleNotUpdated);
    lint04_01SetSimMode(2);
    v_mma_LocupdTime = 10;
    T_rr_act_cnf cnf{};
    cnf.t3212 = 20;
    cnf.new_camped_cell = 1;
    cnf.network_mode = 1;
    mma3_21CheckSysInfo(&cnf);
    EXPECT_EQ(v_mma_LocupdTime, 10);
    // The SIM mode lives outside this scenario, so the normal value is put back for the tests that
    // follow.
    lint04_01SetSimMode(1);
  });
}

// The confirmation carries a full set of values both times, so whatever stays unchanged was left
// out because of new_camped_cell. The value itself is recorded in v_mma_FlagNewCell even when
// nothing else is taken.
TEST(MmSysInfo, NewCellValuesThreeAndFiveTakeLittleOrNothing) {
  RunInMm([] {
    mma3_04InternalInit();
    SetState(s_mm_IdleUpdated);
    T_rr_act_cnf cnf{};
    const u8 lai[5] = {0x62, 0xF2, 0x10, 0x12, 0x34};
    std::memcpy(cnf.rai.lai, lai, 5);
    cnf.att = true;
    cnf.t3212 = 4;
    cnf.network_mode = 1;
    cnf.new_camped_cell = 5;  // nothing at all
    mma3_21CheckSysInfo(&cnf);
    EXPECT_EQ(v_mma_FlagNewCell, 5);
    EXPECT_EQ(v_mma_ChkAtt, 0);
    cnf.new_camped_cell = 3;  // the ATT flag and the emergency-cell flag only
    mma3_21CheckSysInfo(&cnf);
    EXPECT_EQ(v_mma_ChkAtt, 1);
    EXPECT_EQ(v_mma_ChkEcCellPresent, 1);
    // 254 and 0xFE are what the initialisation left behind. They show that network mode and
    // location area were not copied, although the confirmation holds 1 and 0x34.
    EXPECT_EQ(v_mma_Nmo, 254);
    EXPECT_EQ(a_mma_Lai[4], 0xFE);
  });
}

// ---- Checks of received messages -----------------------------------------------------------

struct CheckCase {
  // One received message and what the check makes of it. Result 0 goes with status 100 and means
  // the message is to be handled, 1 also leaves 100 but the message is ignored, and 2 refuses it
  // with a status from 95 to 98.
  const char* name;
  const t_OperationDescriptor* state;
  V msg;
  u8 result;
  u8 status;     // v_mma_MmStatus afterwards
  int cause_at;  // -1, or the octet holding a reject cause
  u8 cause;      // that cause after the check
};

// The refusing statuses follow the cause values of GSM 04.08: 95 for an identity of the wrong
// kind, 96 for a missing or invalid mandatory part, 97 for a type not handled and 98 for a type
// that does not fit the state. Reject causes are normalised rather than refused: 50 becomes 63 and
// 200 becomes 34, while 13 stays. In a CM SERVICE REJECT, 7 becomes 34.
TEST(MmMessages, CheckTable) {
  const auto* idle = s_mm_IdleUpdated;
  const auto* connected = s_mm_MmConActive;
  const std::vector<CheckCase> cases = {
      {"lu_accept_while_connected", connected, {0x05, 0x02, 0x62, 0xF2, 0x10, 0x12, 0x34}, 2, 98, -1, 0},
      {"lu_accept", idle, {0x05, 0x02, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x17, 0x05, 0xF4, 1, 2, 3, 4}, 0, 100, -1, 0},
      {"lu_accept_with_imei",
       idle,
       {0x05, 0x02, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x17, 0x08, 0x3A, 0x25, 0x90, 0x09, 0x10, 0x67, 0x41, 0x08},
       2,
       95,
       -1,
       0},
      {"lu_accept_without_lai", idle, {0x05, 0x02, 0x62}, 2, 96, -1, 0},
      {"lu_reject_while_connected", connected, {0x05, 0x04, 0x0B}, 2, 98, -1, 0},
      {"lu_reject_cause_50", idle, {0x05, 0x04, 50}, 0, 100, 2, 63},
      {"lu_reject_cause_200", idle, {0x05, 0x04, 200}, 0, 100, 2, 34},
      {"lu_reject_cause_13_kept", idle, {0x05, 0x04, 13}, 0, 100, 2, 13},
      {"cm_service_reject_cause_7", connected, {0x05, 0x22, 7}, 0, 100, 2, 34},
      {"abort_cause_6", connected, {0x05, 0x29, 6}, 0, 100, 2, 6},
      {"mm_status_cause_111", idle, {0x05, 0x31, 111}, 0, 100, 2, 111},
      {"reject_without_cause", idle, {0x05, 0x04}, 2, 96, -1, 0},
      {"tmsi_realloc_imei",
       idle,
       {0x05, 0x1A, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x08, 0x3A, 0x25, 0x90, 0x09, 0x10, 0x67, 0x41, 0x08},
       2,
       95,
       -1,
       0},
      {"tmsi_realloc_tmsi", idle, {0x05, 0x1A, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x05, 0xF4, 1, 2, 3, 4}, 0, 100, -1, 0},
      {"tmsi_realloc_imsi",
       idle,
       {0x05, 0x1A, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x08, 0x29, 0x26, 0x10, 0x21, 0x43, 0x65, 0x87, 0x09},
       0,
       100,
       -1,
       0},
      {"auth_request",
       connected,
       {0x05, 0x12, 0x01, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       0,
       100,
       -1,
       0},
      {"auth_request_cksn_7",
       idle,
       {0x05, 0x12, 0x07, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       2,
       96,
       -1,
       0},
      {"auth_request_short_rand", idle, {0x05, 0x12, 0x01, 0, 1, 2, 3}, 2, 96, -1, 0},
      {"identity_request_imsi", idle, {0x05, 0x18, 0x01}, 0, 100, -1, 0},
      {"identity_request_type_0", idle, {0x05, 0x18, 0x00}, 2, 96, -1, 0},
      {"cm_service_accept", connected, {0x05, 0x21}, 0, 100, -1, 0},
      {"auth_reject", idle, {0x05, 0x11}, 0, 100, -1, 0},
      {"mm_information", idle, {0x05, 0x32, 0x43, 0x03, 0x81, 0x41, 0x42}, 2, 97, -1, 0},
      {"unknown_type", idle, {0x05, 0x3F}, 2, 97, -1, 0},
      {"skip_indicator", idle, {0x15, 0x02, 0x62, 0xF2, 0x10, 0x12, 0x34}, 1, 100, -1, 0},
      {"one_octet", idle, {0x05}, 1, 100, -1, 0},
      {"rr_discriminator", idle, {0x06, 0x35, 0x00}, 1, 100, -1, 0},
      {"call_control_relayed", connected, {0x83, 0x01}, 0, 100, -1, 0},
      {"sms_relayed", connected, {0x09, 0x01, 0x02, 0x00, 0x00}, 0, 100, -1, 0},
      {"ss_relayed", connected, {0x0B, 0x3B}, 0, 100, -1, 0},
      {"test_discriminator", idle, {0x0F, 0x00}, 0, 100, -1, 0},
  };
  RunInMm([&] {
    mma3_04InternalInit();
    for (const CheckCase& c : cases) {
      SCOPED_TRACE(c.name);
      SetState(c.state);
      T_l3_message m{};
      // The check has to judge by this length. The buffer is larger and zeroed, so a short message
      // such as {0x05, 0x04} would otherwise appear to carry a cause of 0.
      m.length = static_cast<u8>(c.msg.size());
      std::memcpy(m.msg, c.msg.data(), c.msg.size());
      EXPECT_EQ(mma3_06MessageCheck(&m), c.result);
      EXPECT_EQ(v_mma_MmStatus, c.status);
      if (c.cause_at >= 0) {
        // The check rewrites the cause inside the message itself, so code that handles the message
        // afterwards reads the normalised value without knowing the mapping.
        EXPECT_EQ(m.msg[c.cause_at], c.cause);
      }
    }
  });
}

// The type comes back without the sequence bit, 0x58 & ~0x40 = 0x18, or a repeated request would
// not be recognised. The history keeps the octets as received, with 0x58.
TEST(MmMessages, ReceivedMessageTypeGoesToTheHistory) {
  RunInMm([] {
    mma3_04InternalInit();
    // Starting the history at entry 0 makes the place of the record known. The message begins at
    // the entry's second octet, hence the + 1 in the comparison.
    v_mma_cmm_msg_index = 0;
    T_l3_message m{};
    const V id_req = {0x05, 0x58, 0x01};  // N(SD) bit set in the type octet
    m.length = 3;
    std::memcpy(m.msg, id_req.data(), 3);
    EXPECT_EQ(mma3_05MessageType(&m), MMA_IDENTITY_REQUEST);
    EXPECT_EQ(mm_rig::Bytes(a_mma_cmm_msg_octet[0] + 1, 3), id_req);
  });
}

}  // namespace

// ---- Connection table and MMCM_* to the CM router --------------------------------------------

namespace ctab {

constexpr u16 kHeader = sizeof(t_MsgHeader);

// Holds the operation type and a copy of the octets after the header, so it can be compared after
// the kernel message has been released and the run has ended.
struct Sent {
  u16 op;
  V body;
};

// What reached the CM router (bound to MM's test task) since the last call.
std::vector<Sent> TakeSent() {
  // Messages come out in the order they were sent, which the tests rely on when they index the
  // result. The mailbox is empty afterwards.
  std::vector<Sent> out;
  while (RtkNumberMsgInMailBox(kMmTask, 1) > 0) {
    t_RtkObject o{};
    RtkReceive(kMmTask, &o);
    // The same mailbox also receives MM's timer expiries. They carry no message, so they are
    // passed over before the message pointer is used.
    if (o.v_TypeOfObj != RTK_OBJ_MESSAGE) continue;
    t_MsgHeader* m = o.u_ReceivedObj.p_Message;
    EXPECT_EQ(m->s_Receiver, Rtk_Identity(0, PROCESS_CMR));
    const u8* b = reinterpret_cast<const u8*>(m) + kHeader;
    out.push_back({m->v_OperationType, V(b, b + (m->v_Length - kHeader))});
    // The receiver owns a message taken from the mailbox. Its body was copied just above, so it
    // can be given back here.
    RtkReleaseMemory(m);
  }
  return out;
}

// Makes a message of this type and body the message being handled.
void Handling(u16 op, const V& body) {
  // The test owns the message being handled and holds one at a time. The previous one is released
  // first, so a scenario may call this repeatedly without leaking kernel memory.
  if (p_mma_InFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_InFsmMsgPtr);
  p_mma_InFsmMsgPtr = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(kHeader + body.size())));
  ASSERT_NE(p_mma_InFsmMsgPtr, nullptr);
  p_mma_InFsmMsgPtr->v_OperationType = op;
  p_mma_InFsmMsgPtr->v_Length = static_cast<u16>(kHeader + body.size());
  if (!body.empty()) std::memcpy(reinterpret_cast<u8*>(p_mma_InFsmMsgPtr) + kHeader, body.data(), body.size());
}
// An RR_DATA_IND body holding a layer-3 message.
V DataInd(const V& l3) {
  // The layer-3 message follows a first octet, left at 0, and its length. For example {0xA3, 0x2D}
  // becomes {0, 2, 0xA3, 0x2D}. The length is a single octet, so the message must not exceed 255.
  V b(2 + l3.size());
  b[1] = static_cast<u8>(l3.size());
  for (std::size_t i = 0; i < l3.size(); ++i) b[2 + i] = l3[i];
  return b;
}

// The report hook gets no context argument, so the codes are collected in a global. RunCtable
// empties it before each scenario, and a test may still read it after the run.
std::vector<u32> g_reports;
void RecordReport(u8 type, u32 code) {
  if (type == DIN_NON_BLOCKING_ERROR) g_reports.push_back(code);
}

// Runs a connection scenario with the CM router bound to MM's own task, so MMCM_* messages land in
// the mailbox that TakeSent reads. The binding is made inside the run because RunInMm initialises
// the harness first. Afterwards the handled message and any saved request are freed in task
// context, and the previous report hook is put back.
void RunCtable(std::function<void()> scenario) {
  g_reports.clear();
  const t_din3_ReportHook saved = p_din3_ReportHook;
  p_din3_ReportHook = RecordReport;
  RunInMm([&] {
    kh::bind(PROCESS_CMR, &kMmTaskDesc, 0);
    mma3_04InternalInit();
    scenario();
    if (p_mma_InFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_InFsmMsgPtr);
    p_mma_InFsmMsgPtr = nullptr;
    mma1_08RelSavedEstMes();
  });
  p_din3_ReportHook = saved;
}

}  // namespace ctab

TEST(MmConnections, ReleaseReasonTenEndsTheCallAndTheShortMessage) {
  std::vector<ctab::Sent> sent;
  ctab::RunCtable([&] {
    // The table is indexed by protocol discriminator, then by transaction identifier: 3 is call
    // control and 9 short messages.
    a_mma_Ctable[3][0] = MMA_CT_ACTIVE;     // call TI 0
    a_mma_Ctable[9][1] = MMA_CT_ACTIVE_MO;  // short message TI 1
    // The body holds the SAPI, the release reason and the GPRS resumption value, where 255 stands
    // for none given.
    ctab::Handling(MMA_RR_RELEASE_IND, {0, 10, 255});
    mma5_05MmCmRelIndToAll(MMA_CAUSE_FROM_MESSAGE, 0);
    sent = ctab::TakeSent();
    EXPECT_EQ(a_mma_Ctable[3][0], MMA_CT_FREE);
    EXPECT_EQ(a_mma_Ctable[9][1], MMA_CT_FREE);
    EXPECT_TRUE(mma1_03LastConnection());
  });
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].op, MMCM_REL_IND);
  // The first octet joins both indexes of the table, TI in the high half and discriminator in the
  // low half: 0x03 is call TI 0 and 0x19 is short message TI 1. The third is the cause, here
  // reason 10 passed on unchanged.
  EXPECT_EQ(sent[0].body, (V{0x03, 255, 10, 0xFF}));
  EXPECT_EQ(sent[1].op, MMCM_REL_IND);
  EXPECT_EQ(sent[1].body, (V{0x19, 255, 10, 0xFF}));
}

TEST(MmConnections, ReleaseOfSapi3EndsOnlyTheShortMessage) {
  std::vector<ctab::Sent> sent;
  ctab::RunCtable([&] {
    a_mma_Ctable[3][0] = MMA_CT_ACTIVE;
    a_mma_Ctable[9][1] = MMA_CT_ACTIVE;
    // SAPI 3 carries short messages, so its release must leave the call on SAPI 0 alone. Reason 1
    // has no cause of its own and is reported as 15.
    ctab::Handling(MMA_RR_RELEASE_IND, {3, 1, 255});
    mma5_05MmCmRelIndToAll(MMA_CAUSE_FROM_MESSAGE, 0);
    sent = ctab::TakeSent();
    EXPECT_EQ(a_mma_Ctable[3][0], MMA_CT_ACTIVE);
    EXPECT_EQ(a_mma_Ctable[9][1], MMA_CT_FREE);
  });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, (V{0x19, 255, 15, 0xFF}));
}

// With MMA_CAUSE_FROM_MESSAGE the cause depends on the type of the handled message and, for a
// release indication, on its second octet: 0 gives 14, 10 stays 10 and 4 gives 15. A release
// request gives 17.
TEST(MmConnections, ReleaseCauseFromTheMessageBeingHandled) {
  const struct {
    u16 op;
    V body;
    u8 cause;
  } cases[] = {{MMA_RR_RELEASE_IND, {0, 0, 255}, 14},
               {MMA_RR_RELEASE_IND, {0, 10, 255}, 10},
               {MMA_RR_RELEASE_IND, {0, 4, 255}, 15},
               {MMCM_REL_REQ, {0x03, 0}, 17}};
  std::vector<ctab::Sent> sent;
  ctab::RunCtable([&] {
    for (const auto& c : cases) {
      ctab::Handling(c.op, c.body);
      mma5_08CreateMmCmMsg(0x13, MMA_CAUSE_FROM_MESSAGE);
    }
    mma5_08CreateMmCmMsg(0x13, 5);  // any other value as given
    sent = ctab::TakeSent();
  });
  ASSERT_EQ(sent.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(sent[i].body[2], cases[i].cause) << i;
  EXPECT_EQ(sent[4].body[2], 5);
}

// The top bit of the first octet tells which side opened the transaction. In 0xA3 it is set, with
// TI 2 and discriminator 3. Clearing it gives 0x23, which leads to entry [3][2]. If the bit were
// kept, the network's answer would miss the connection the mobile opened.
TEST(MmConnections, NetworkTransactionIsFoundUnderItsOwnTiValue) {
  ctab::RunCtable([&] {
    a_mma_Ctable[3][2] = MMA_CT_ACTIVE;                            // TI 2, flag 0 (the mobile's side)
    ctab::Handling(MMA_RR_DATA_IND, ctab::DataInd({0xA3, 0x2D}));  // RELEASE from the network: flag 1, TI 2
    EXPECT_EQ(mma1_06RetrieveTiPd(), 0x23);
    EXPECT_TRUE(mma1_01CompCtable(MMA_CT_ACTIVE));
    EXPECT_EQ(mma1_12CmMessageOrigin(), 3);
  });
  EXPECT_TRUE(ctab::g_reports.empty());
}

// These answers refer to a request saved earlier. Without one, the functions return 0 or false,
// send nothing and leave a non-blocking report, so a stray network message cannot stop the
// handset.
TEST(MmConnections, UnsolicitedAnswersWithoutASavedRequestAreIgnored) {
  std::vector<ctab::Sent> sent;
  ctab::RunCtable([&] {
    ctab::Handling(MMA_RR_DATA_IND, ctab::DataInd({0x05, 0x21}));  // CM SERVICE ACCEPT
    EXPECT_EQ(mma1_06RetrieveTiPd(), 0);
    ctab::Handling(MMA_RR_CIPH_IND, {});
    EXPECT_EQ(mma1_06RetrieveTiPd(), 0);
    SetState(s_mm_IdleUpdated);
    EXPECT_EQ(mma1_14ReadOriginatCallType(), 0);
    ctab::Handling(MMCM_REL_REQ, {0x03, 0});
    EXPECT_FALSE(mma1_15ReleasePendingRequest());
    mma5_04CreateMmCmRelMsg(10, MMA_REL_SAVED_REQUEST);
    sent = ctab::TakeSent();
  });
  EXPECT_TRUE(sent.empty());
  // The codes carry group and function number in hex, in the order of the calls: 0x0D0106xx from
  // mma1_06 twice, then 0E for mma1_14, 0F for mma1_15 and 0x0D0504xx from mma5_04.
  EXPECT_EQ(ctab::g_reports, (std::vector<u32>{0x0D010607, 0x0D010607, 0x0D010E07, 0x0D010F07, 0x0D050407}));
}

// Follows one call through its life: saved, confirmed, interrupted, reestablished and
// synchronised. The steps depend on each other, since the confirmation needs the saved request and
// the reestablishment needs the entry that the error indication marked as interrupted.
TEST(MmConnections, SavedRequestIsConfirmedThenInterruptedAndReestablished) {
  std::vector<ctab::Sent> sent;
  ctab::RunCtable([&] {
    ctab::Handling(MMCM_EST_REQ, {0x13, 0x02});  // TI 1 call, call type 2
    mma1_07SaveEstMes();
    v_mma_ChkEstInWork = 1;
    EXPECT_EQ(mma1_17GetNbConnectionsExceptSavedOne(), 1);
    EXPECT_EQ(mma1_14ReadOriginatCallType(), 2);
    // The answer is true because the handled message names the same transaction as the saved one.
    // The saved request is still there afterwards, as the confirmation below uses it.
    EXPECT_TRUE(mma1_15ReleasePendingRequest());
    mma1_02CtableUpdate(MMA_CT_ACTIVE_MO);
    mma5_02MmCmEstCnf();
    EXPECT_EQ(p_mma_SavedEstMsgPtr, nullptr);
    EXPECT_EQ(v_mma_ChkEstInWork, 0);
    mma5_06MmCmErrIndToAll();
    EXPECT_EQ(a_mma_Ctable[3][1], MMA_CT_INTERRUPTED);
    ctab::Handling(MMCM_REEST_REQ, {0x13, 0});
    EXPECT_TRUE(mma1_04ReestPossible());
    mma5_03MmCmReestCnfToAll();
    // The entry comes back as MMA_CT_ACTIVE, not as the MMA_CT_ACTIVE_MO it had before the
    // interruption.
    EXPECT_EQ(a_mma_Ctable[3][1], MMA_CT_ACTIVE);
    ctab::Handling(MMA_RR_SYNC_IND, {2, 0x08, 0x01});
    mma5_07MmCmSyncIndToAll();
    v_mma_SendMmCmCsConnectionRelInd = 1;
    mma5_10SendMmCmCsConnectionRelInd();
    // The first call takes the request flag back, so the second finds nothing to send. The count
    // of five messages below proves it.
    mma5_10SendMmCmCsConnectionRelInd();  // once only
    sent = ctab::TakeSent();
  });
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0].op, MMCM_EST_CNF);
  EXPECT_EQ(sent[0].body, (V{0x13, 255}));
  EXPECT_EQ(sent[1].op, MMCM_ERR_IND);
  EXPECT_EQ(sent[1].body, (V{0x13, 255, 17, 0xFF}));
  EXPECT_EQ(sent[2].op, MMCM_REEST_CNF);
  EXPECT_EQ(sent[2].body, (V{0x13, 255}));
  EXPECT_EQ(sent[3].op, MMCM_SYNC_IND);
  EXPECT_EQ(sent[3].body, (V{0x13, 2, 0x08, 0x01}));
  EXPECT_EQ(sent[4].op, MMCM_CS_CONNECTION_REL_IND);
  EXPECT_TRUE(sent[4].body.empty());
}

// ---- MMGM_* to GMM ---------------------------------------------------------------------------

namespace gmm {

// GMM's counterpart of ctab::TakeSent: empties the mailbox in order and checks that each message
// was addressed to GMM.
std::vector<ctab::Sent> TakeSent() {
  std::vector<ctab::Sent> out;
  while (RtkNumberMsgInMailBox(kMmTask, 1) > 0) {
    t_RtkObject o{};
    RtkReceive(kMmTask, &o);
    t_MsgHeader* m = o.u_ReceivedObj.p_Message;
    EXPECT_EQ(m->s_Receiver, Rtk_Identity(0, PROCESS_GMM));
    const u8* b = reinterpret_cast<const u8*>(m) + ctab::kHeader;
    out.push_back({m->v_OperationType, V(b, b + (m->v_Length - ctab::kHeader))});
    RtkReleaseMemory(m);
  }
  return out;
}

// Binds GMM to MM's test task, so MMGM_* messages can be read back there. No request is saved in
// these scenarios, so freeing the handled message is all the cleaning up needed.
void RunGmm(std::function<void()> scenario) {
  RunInMm([&] {
    kh::bind(PROCESS_GMM, &kMmTaskDesc, 0);
    mma3_04InternalInit();
    scenario();
    if (p_mma_InFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_InFsmMsgPtr);
    p_mma_InFsmMsgPtr = nullptr;
  });
}

}  // namespace gmm

// Service 1 always gives type 0 here. With service 4, an updated MM gives 1 after an IMSI attach
// or periodic update, and 2 after a normal one. Not being updated gives 2, and the combined mark
// raises this to 3.
TEST(MmGmm, AttachTypeFromServiceStatusAndUpdates) {
  const struct {
    u8 service, status, lu_type, combined;
    u8 want;
  } cases[] = {
      {1, MMA_UPDATED, MMA_LU_IMSI_ATTACH, 0, 0},  // GPRS only
      {4, MMA_UPDATED, MMA_LU_IMSI_ATTACH, 0, 1},  // IMSI attached
      {4, MMA_UPDATED, MMA_LU_PERIODIC, 0, 1},     //
      {4, MMA_UPDATED, MMA_LU_NORMAL, 0, 2},       // combined
      {4, MMA_NOT_UPDATED, MMA_LU_IMSI_ATTACH, 0, 2},
      {4, MMA_NOT_UPDATED, MMA_LU_NORMAL, 1, 3},  // combined with IMSI attach marked
  };
  std::vector<ctab::Sent> sent;
  gmm::RunGmm([&] {
    for (const auto& c : cases) {
      // Cleared for each row, so the 1 expected below can only have been set by this request. The
      // combined mark is used up by the request too, or the next attach would carry it again.
      v_mma_GmmActivated = 0;
      v_mma_CurrentService = c.service;
      v_mma_UpdateStatus = c.status;
      v_mma_LocUpdType = c.lu_type;
      v_mma_CombinedImsiAttach = c.combined;
      mma8_02SendMmGmAttachReq();
      EXPECT_EQ(v_mma_GmmActivated, 1);
      EXPECT_EQ(v_mma_CombinedImsiAttach, 0);
      EXPECT_EQ(v_mma_GprsResumption, 255);
    }
    sent = gmm::TakeSent();
  });
  ASSERT_EQ(sent.size(), std::size(cases));
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].op, MMGM_ATTACH_REQ);
    EXPECT_EQ(sent[i].body, (V{cases[i].want, 255})) << i;
  }
}

// Three messages are expected from four calls for a cell and one for no cell. The first call comes
// before activation and sends nothing, the next two send the cell, the one with unknown network
// mode turns into the no-cell message, and the last is held back by new-cell value 5.
TEST(MmGmm, CellIndicationsOnlyWhileActivatedAndTheirRepetition) {
  std::vector<ctab::Sent> sent;
  gmm::RunGmm([&] {
    const u8 lai[5] = {0x62, 0xF2, 0x10, 0x12, 0x34};
    std::memcpy(s_mma_Rai.lai, lai, 5);
    s_mma_Rai.rac = 7;
    v_mma_cell_identity = 0x0ABC;
    v_mma_LocupdTime = 10;
    v_mma_FlagNewCell = 1;
    v_mma_Nmo = 1;
    v_mma_SplitPgCycle = 1;
    lint04_01SetSimMode(2);    // SIM in operation mode 2
    mma8_03SendMmGmCellInd();  // GMM not activated: nothing
    v_mma_GmmActivated = 1;
    EXPECT_FALSE(mma8_08SameCellInd());
    mma8_03SendMmGmCellInd();
    EXPECT_EQ(v_mma_FlagNewCell, 0);  // SIM mode 2: the new-cell mark is taken
    // The first indication cleared the mark, so it is set again to give the comparison the same
    // inputs as before.
    v_mma_FlagNewCell = 1;
    EXPECT_TRUE(mma8_08SameCellInd());
    lint04_01SetSimMode(1);
    v_mma_AttemptCounter = 4;  // four failed updates: GMM gets T3212 1
    // Nothing about the cell has changed, but the T3212 value GMM would get has, from 10 to 1. The
    // repetition check must therefore compare what would be sent, or GMM would keep the old
    // period.
    EXPECT_FALSE(mma8_08SameCellInd());
    mma8_03SendMmGmCellInd();
    v_mma_Nmo = 255;
    mma8_03SendMmGmCellInd();  // unknown mode: no cell
    v_mma_FlagNewCell = 5;
    mma8_04SendMmGmNoCellInd();  // not for 3 or 5
    sent = gmm::TakeSent();
  });
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].op, MMGM_CELL_IND);
  // After the location area come the routing area code 7, the cell identity with its high octet
  // first and the T3212 period 10. The second message differs from this one in the period alone.
  EXPECT_EQ(sent[0].body, (V{0x62, 0xF2, 0x10, 0x12, 0x34, 7, 0x0A, 0xBC, 10, 1, 1, 1}));
  EXPECT_EQ(sent[1].body, (V{0x62, 0xF2, 0x10, 0x12, 0x34, 7, 0x0A, 0xBC, 1, 1, 1, 1}));
  EXPECT_EQ(sent[2].op, MMGM_NO_CELL_IND);
  EXPECT_TRUE(sent[2].body.empty());
}

// The resume body is whether GPRS was resumed, then the reason: 0 for a plain release, 1 for an
// invalid SIM, 3 for an IMSI detach and 2 for one at power-down. Power-down reports resumed even
// though the release said 0.
TEST(MmGmm, SuspendOnceAndResumeWithTheReleaseResult) {
  const struct {
    const char* name;
    u8 release_resumption;  // of the RR_RELEASE_IND, or 0xEE for an RR_ABORT_IND
    u8 auth_failure, imsi_detach, power_down;
    V want;
  } cases[] = {
      {"resumed", 1, 0, 0, 0, {1, 0}},
      {"not_resumed", 0, 0, 0, 0, {0, 0}},
      {"none_counts_as_resumed", 255, 0, 0, 0, {1, 0}},
      {"after_abort", 0xEE, 0, 0, 0, {0, 0}},
      {"sim_invalid", 1, 1, 0, 0, {1, 1}},
      {"imsi_detach", 0, 0, 1, 0, {0, 3}},
      {"imsi_detach_power_down", 0, 0, 1, 1, {1, 2}},
  };
  std::vector<ctab::Sent> sent;
  gmm::RunGmm([&] {
    v_mma_GmmActivated = 1;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      mma8_05SendMmGmSuspendReq();
      mma8_05SendMmGmSuspendReq();  // already suspended: once
      if (c.release_resumption == 0xEE) {
        // No release indication is given here, so the resumption value is still 255, which alone
        // would count as resumed. The abort mark has to override it and give 0.
        v_mma_RrAbortIndReceived = 1;
      } else {
        ctab::Handling(MMA_RR_RELEASE_IND, {0, 0, c.release_resumption});
        mma9_02StGprsResumption();
      }
      v_mma_ChkAuthFailure = c.auth_failure;
      v_mma_ChkImsidet = c.imsi_detach;
      v_mma_DetachPowerDown = c.power_down;
      mma8_06SendMmGmResumeReq();
      mma8_06SendMmGmResumeReq();  // no longer suspended: nothing
      // The resume must return both marks to their idle values, or the result of this release
      // would leak into the next suspension.
      EXPECT_EQ(v_mma_GprsResumption, 255);
      EXPECT_EQ(v_mma_RrAbortIndReceived, 0);
    }
    sent = gmm::TakeSent();
  });
  // Two messages a row, although both functions were called twice: suspend at 2 * i and its resume
  // at 2 * i + 1.
  ASSERT_EQ(sent.size(), 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(sent[2 * i].op, MMGM_SUSPEND_REQ);
    EXPECT_EQ(sent[2 * i + 1].op, MMGM_RESUME_REQ);
    EXPECT_EQ(sent[2 * i + 1].body, cases[i].want);
  }
}
