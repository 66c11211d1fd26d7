// The layer-1 task L1A on the booted handset: acceptance of each primitive in
// each mode (handled, parked while a mode confirmation is awaited, refused),
// the request ring, the held requests, the serving-cell time from L1S's
// results, the special messages, and the senders towards RR, LAPDm and the MAC.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "din0init.h"
#include "ha2d.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_task.h"
#include "l1s.h"
#include "rtkgener.h"

namespace {

using l1_rig::body_of;
using l1_rig::mp_body;

using l1_rig::kEnvProcess;
using l1_rig::kLapdm;
using l1_rig::kMac;
using l1_rig::kRr;
using l1_rig::Rig;
using B = std::vector<std::uint8_t>;

// The body bytes of a primitive record.
t_default stamped(std::uint16_t frame) {
  // Zero-initialised, so everything but the message id and the frame is 0, including exec_time.qb.
  // Tests that need another quarter-bit value cannot use this helper.
  t_default d{};
  d.s_MsgHeader.v_message_id = 255;
  d.exec_time.tdma_frame = frame;
  return d;
}
B error_ind(std::uint16_t error) {
  t_error_ind e{};
  e.error = error;
  return mp_body(e);
}

// ---- Acceptance ------------------------------------------------------------------------------------

enum class Outcome { kHandled, kParked, kRefused, kStops };
// One row of the acceptance table. For handled and parked rows, code is the report that must stay
// absent, so it names the refusal the same primitive would cause in a mode that does not take it.
struct AcceptCase {
  const char* name;
  std::uint8_t mode;
  bool awaiting;  // a mode confirmation is awaited
  // Sending task, or 0x55 for L1S. It also picks the delivery path and which checks apply.
  std::uint8_t from;
  std::uint16_t type;
  B body;
  Outcome outcome;
  std::uint32_t code;  // the report of a refusal or a stop
};

class L1aAcceptance : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(L1aAcceptance, PrimitiveInMode) {
  const AcceptCase& c = GetParam();
  Rig rig;
  // Announced before anything is sent, because the report stops the task while the frames below
  // are still running.
  if (c.outcome == Outcome::kStops) rig.expect_blocking(c.code);
  // Idle in L1A is idle in L1S too: a handled request may reach L1S's idle schedule.
  if (c.mode == 2) rig.enter_idle();
  // Set after enter_idle so the row's mode is the one that counts. With v_l1a_LastRRMsg cleared, a
  // non-zero value afterwards can come only from a dispatch in this test. The row never delivers
  // the awaited confirmation, so a parked request stays parked.
  rig.at_interrupt([c] {
    v_l1a_Mode = c.mode;
    v_l1a_LastRRMsg = 0;
    v_l1a_WaitMsg = c.awaiting ? MP_mode_null_cnf : 0;
  });
  // L1S results enter by their own path; primitives from the tasks go through the ring when a
  // confirmation is awaited.
  if (c.from == 0x55)
    rig.from_l1s(c.type, c.body);
  else
    rig.primitive(c.from, c.type, c.body);
  rig.frames(4);
  // Equal indices mean an empty ring, so any difference shows a request still waiting. It is
  // sampled once here because three of the four outcomes check it.
  const bool parked = vl_l1a_WriteRRMIdx != vl_l1a_ReadRRMIdx;
  switch (c.outcome) {
    case Outcome::kHandled:
      EXPECT_FALSE(parked);
      // For results from L1S the dispatch check is skipped, because v_l1a_LastRRMsg records
      // requests. Acceptance then shows as an empty ring and no report.
      if (c.from != 0x55) {
        EXPECT_EQ(v_l1a_LastRRMsg, c.type) << "dispatched";
      }
      EXPECT_EQ(rig.count_report(c.code), 0u);
      break;
    case Outcome::kParked:
      EXPECT_TRUE(parked);
      EXPECT_EQ(v_l1a_LastRRMsg, 0) << "not dispatched while the confirmation is awaited";
      EXPECT_EQ(rig.count_report(c.code), 0u) << "not checked while parked";
      break;
    case Outcome::kRefused:
      EXPECT_FALSE(parked);
      EXPECT_EQ(v_l1a_LastRRMsg, 0) << "not dispatched";
      // Exactly one report: a refused request must not be checked, and reported, a second time.
      ASSERT_EQ(rig.count_report(c.code), 1u);
      // Searched by code because rig.reports may also hold reports that have nothing to do with
      // this row.
      for (const auto& r : rig.reports) {
        if (r.code == c.code) {
          EXPECT_EQ(r.type, 2) << "a refusal is reported, not blocking";
        }
      }
      break;
    // The blocking report was announced to the rig before sending, so nothing more is compared
    // here.
    case Outcome::kStops:
      break;
  }
  EXPECT_EQ(v_l1a_Mode, c.mode) << "requests never change the mode";
}

// Sender mark for L1S in the table. The test body compares with the literal 0x55, so the two
// values must change together.
const std::uint8_t L1S = 0x55;
// Rows work in groups that differ in one condition. PH_SYS_DECODE_REQ passes in mode 2 and is
// refused in mode 3; error 9 is handled in mode 0 and stops in mode 2; the BCCH confirmation stops
// in mode 4 unless a confirmation is awaited. For the unknown type, 200 is 0xC8, the low byte of
// its report 0x1B0000C8. The names become gtest names, so they must be unique and use letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(
    Table, L1aAcceptance,
    ::testing::Values(
        AcceptCase{"SysDecodeInIdle", 2, false, kRr, PH_SYS_DECODE_REQ, B(4), Outcome::kHandled, 0x1B000003},
        AcceptCase{"SysDecodeInAccess", 3, false, kRr, PH_SYS_DECODE_REQ, B(4), Outcome::kRefused, 0x1B000003},
        AcceptCase{"ModSysinfoInIdle", 2, false, kRr, PH_MOD_SYSINFO_REQ, B(4), Outcome::kRefused, 0x1B000006},
        AcceptCase{"ModSysinfoDedicated", 4, false, kRr, PH_MOD_SYSINFO_REQ, B(4), Outcome::kHandled, 0x1B000006},
        AcceptCase{"ModSysinfoWhileAwaiting", 2, true, kRr, PH_MOD_SYSINFO_REQ, B(4), Outcome::kParked, 0x1B000006},
        AcceptCase{"SmscbReadInPacketTransfer", 7, false, kRr, PH_SMSCB_STOP_REQ, B{}, Outcome::kRefused, 0x1B000002},
        AcceptCase{"StopRachInIdle", 2, false, kRr, PH_STOP_RACH_REQ, B{}, Outcome::kRefused, 0x1B000005},
        AcceptCase{"StopRachInPacketAccess", 6, false, kRr, PH_STOP_RACH_REQ, B{}, Outcome::kHandled, 0x1B000005},
        AcceptCase{"FullCcchInNull", 0, false, kRr, PH_FULL_CCCH_REQ, B(8), Outcome::kRefused, 0x1B000007},
        AcceptCase{"MultiContextInEveryMode", 4, false, kRr, PH_MULTI_CTX_REQ, B(4), Outcome::kHandled, 0x1B000000},
        AcceptCase{"UnknownOperationType", 2, false, kRr, 200, B(4), Outcome::kRefused, 0x1B0000C8},
        AcceptCase{"DlSingleBlockInPacketIdle", 5, false, kMac, MACPH_PACK_DL_SINGLE_BLOCK_REQ, B(140),
                   Outcome::kHandled, 0x1B070000},
        AcceptCase{"DlSingleBlockInPacketAccess", 6, false, kMac, MACPH_PACK_DL_SINGLE_BLOCK_REQ, B(140),
                   Outcome::kRefused, 0x1B070000},
        AcceptCase{"PacketIdleInNull", 0, false, kRr, PH_PACK_IDLE_51_REQ, B(200), Outcome::kRefused, 0x1B070007},
        AcceptCase{"RepeatAllocOutsideTransfer", 5, false, kMac, MACPH_PACK_REPEAT_ALLOC_REQ, B(20), Outcome::kRefused,
                   0x1B070002},
        AcceptCase{"ErrorNineInNull", 0, false, L1S, MP_error_ind, error_ind(9), Outcome::kHandled, 0x1B000001},
        AcceptCase{"ErrorNineInIdle", 2, false, L1S, MP_error_ind, error_ind(9), Outcome::kStops, 0x1B000001},
        // A dedicated block decoded while the channel was released comes late: dropped and reported.
        AcceptCase{"DcchIndicationInIdle", 2, false, L1S, MP_rx_DCCH_ind, mp_body(t_DCCH_ind{}), Outcome::kRefused,
                   0x1B000006},
        AcceptCase{"SacchIndicationInIdle", 2, false, L1S, MP_rx_SACCH_ind, mp_body(t_SACCH_ind{}), Outcome::kRefused,
                   0x1B000006},
        AcceptCase{"BcchConfirmationDedicated", 4, false, L1S, MP_rx_BCCH_cnf, mp_body(t_rx_BCCH_cnf{}),
                   Outcome::kStops, 0x1B00000B},
        AcceptCase{"ResultsAreNotCheckedWhileAwaiting", 4, true, L1S, MP_rx_BCCH_cnf, mp_body(t_rx_BCCH_cnf{}),
                   Outcome::kHandled, 0x1B00000B}),
    [](const ::testing::TestParamInfo<AcceptCase>& i) { return std::string(i.param.name); });

// ---- Ring ------------------------------------------------------------------------------------------

TEST(L1aRing, NineRequestsWaitForTheConfirmationTheTenthIsRefused) {
  Rig rig;
  // The wait must be in place before the first request, or the requests would be handled at once
  // instead of filling the ring. Mode 4 takes PH_MULTI_CTX_REQ, so none is refused for its mode
  // when the ring is emptied later.
  rig.at_interrupt([] {
    v_l1a_Mode = 4;
    v_l1a_WaitMsg = MP_mode_TCH_cnf;
  });
  for (int i = 0; i < 10; ++i) rig.primitive(kRr, PH_MULTI_CTX_REQ, B(4));
  rig.frames(4);
  // Adding the size before subtracting keeps the count right when the write index has wrapped
  // below the read index: with a size of 10, write 2 and read 3 give (2 + 10 - 3) % 10 = 9.
  EXPECT_EQ((vl_l1a_WriteRRMIdx + L1A_RING_SIZE - vl_l1a_ReadRRMIdx) % L1A_RING_SIZE, 9);
  EXPECT_EQ(rig.count_report(0x1B000202), 1u);
  // This test does not clear v_l1a_LastRRMsg itself; the check relies on the value being 0 after
  // the rig's start.
  EXPECT_EQ(v_l1a_LastRRMsg, 0);
  // The confirmation: the nine are handled, in order, before anything else.
  const std::uint8_t counter = s_l1a_Dbg.EventCounter;
  // The type must equal the one in v_l1a_WaitMsg, since another result would leave the nine
  // parked.
  rig.from_l1s(MP_mode_TCH_cnf, mp_body(t_mode_TCH_cnf{}));
  rig.frames(2);
  EXPECT_EQ(vl_l1a_WriteRRMIdx, vl_l1a_ReadRRMIdx);
  EXPECT_EQ(v_l1a_LastRRMsg, PH_MULTI_CTX_REQ);
  // The counter runs modulo 10 and takes one step for each handled request: starting at 4, nine
  // steps give 13 % 10 = 3. A tenth handled request would bring it back to its starting value.
  EXPECT_EQ(s_l1a_Dbg.EventCounter, (counter + 9) % 10);
}

// What L1A had last handled when the null confirmation reached it.
std::uint16_t g_last_at_null_cnf = 0;
// Trace hook that was installed before at_receive, kept so that it can be called on and put back.
t_RtkTracePoint1 g_kernel_point1 = nullptr;
// Kernel trace hook that takes a snapshot when task 1 receives the null confirmation. Reading
// v_l1a_LastRRMsg after the frames would be too late: the idle request, released by that same
// confirmation, has overwritten it by then.
void at_receive(t_RtkObject* o) {
  if (RtkCurrentTask() == 1 && o->v_TypeOfObj == RTK_OBJ_MESSAGE &&
      o->u_ReceivedObj.p_Message->v_OperationType == MP_mode_null_cnf)
    g_last_at_null_cnf = v_l1a_LastRRMsg;
  // Passes the event on, so the earlier hook keeps working. It may be null.
  if (g_kernel_point1) g_kernel_point1(o);
}

TEST(L1aRing, IdleRequestAfterAnInitRequestWaitsForTheNullConfirmation) {
  Rig rig;
  // After the null confirmation no cell is synchronised: the idle request,
  // handled then, names a cell L1A does not know.
  rig.expect_blocking(0x1B010100);
  // The old hook must be saved before it is replaced; in the other order at_receive would be saved
  // as its own predecessor and call itself without end.
  rig.at_interrupt([] {
    g_kernel_point1 = p_RtkProcessTracePoint1;
    p_RtkProcessTracePoint1 = at_receive;
  });
  // No frames are run between the two requests. The init request makes L1A await the null
  // confirmation, which is what parks the idle request behind it.
  rig.primitive(kRr, PH_INIT_REQ);
  rig.primitive(kRr, PH_IDLE_REQ, B(12));
  rig.frames(4);
  EXPECT_EQ(g_last_at_null_cnf, PH_INIT_REQ) << "the idle request was still parked when the confirmation came";
  // L1S executed the null order in the frame after it was posted and confirmed it.
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_NULL);
  EXPECT_EQ(v_l1a_Mode, 0);
  EXPECT_EQ(v_l1a_WaitMsg, 0);
  // Then it was taken from the ring and handled (its cell unknown: the defence stops the task).
  EXPECT_EQ(rig.count_report(0x1B010100), 1u);
  EXPECT_EQ(vl_l1a_WriteRRMIdx, vl_l1a_ReadRRMIdx);
  // The hook is a global pointer, so the saved one is put back instead of leaving at_receive
  // installed when the test ends.
  rig.at_interrupt([] { p_RtkProcessTracePoint1 = g_kernel_point1; });
  rig.frames(1);
}

TEST(L1aSpecial, TestToolCellIsAnsweredEvenWhileAConfirmationIsAwaited) {
  Rig rig;
  // The idle confirmation is not sent in this test, so an answer shows that this request does not
  // wait in the ring for it.
  rig.at_interrupt([] { v_l1a_WaitMsg = MP_mode_idle_cnf; });
  t_L1cInitTatReq r{};
  r.v_CellArfcn = 62;
  r.v_CellPower = -60;
  rig.send(kEnvProcess, 0, L1C_INIT_TAT_REQ, body_of(r));
  rig.frames(2);
  const power_rig::Received* cnf = rig.last_to(kEnvProcess, L1C_INIT_TAT_CNF);
  ASSERT_NE(cnf, nullptr);
  EXPECT_EQ(cnf->from, 0);
  EXPECT_EQ(power_rig::body(cnf, 1), B{0});
  // The cell is kept for a later power request, which the next test sends.
  EXPECT_EQ(s_l1a_FastPwrReq.v_CellArfcn, 62);
}

TEST(L1aSpecial, PowerRequestOfATestToolStartIsAnsweredAtOnceWithTheTestCellFirst) {
  Rig rig;
  rig.at_interrupt([] { s_din_InitStatus |= DIN_TAT_IN_PROGRESS; });
  // The test cell must be sent before the power request, whose answer is built from the stored
  // cell.
  t_L1cInitTatReq tat{};
  tat.v_CellArfcn = 62;
  tat.v_CellPower = -60;
  rig.send(kEnvProcess, 0, L1C_INIT_TAT_REQ, body_of(tat));
  rig.primitive(kRr, PH_POWER_REQ, body_of(Ph_PowerReq_t{}));
  rig.frames(2);
  auto to_rr = rig.take(kRr);
  ASSERT_EQ(to_rr.size(), 1u);
  ASSERT_EQ(to_rr[0].type, PH_POWER_IND);
  ASSERT_EQ(to_rr[0].full.size(), sizeof(Ph_PowerInd_t));
  Ph_PowerInd_t ind;
  std::memcpy(&ind, to_rr[0].full.data(), sizeof ind);
  EXPECT_EQ(ind.Meas[0].Arfcn, 62);
  // RXLEV counts 1 dB steps upwards from -110 dBm: -60 + 110 = 50.
  EXPECT_EQ(ind.Meas[0].RxLev, 50) << "-60 dBm is RXLEV 50 (GSM 05.08)";
  // The other entries checked carry their own index as ARFCN (1 and 547). Entry 62 would repeat
  // the test cell, already in entry 0, so it carries 549 instead.
  EXPECT_EQ(ind.Meas[62].Arfcn, 549) << "the test cell stands only once";
  EXPECT_EQ(ind.Meas[1].Arfcn, 1);
  EXPECT_EQ(ind.Meas[1].RxLev, 0);
  EXPECT_EQ(ind.Meas[547].Arfcn, 547);
  // The zero marks the stored cell as used up, so a later power request does not pick it up again.
  EXPECT_EQ(s_l1a_FastPwrReq.v_CellArfcn, 0) << "one shot";
  // Clears just the one bit and keeps the rest of the start status.
  s_din_InitStatus &= ~DIN_TAT_IN_PROGRESS;
  (void)rig.take(kEnvProcess);
}

// ---- Serving-cell time from L1S's results ---------------------------------------------------------

struct TimeCase {
  // The stamp goes in as frame; ref is the reference time expected afterwards.
  const char* name;
  std::uint16_t type;
  std::uint16_t frame;
  std::uint16_t ref;
};
class L1aServingTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(L1aServingTime, ResultStampUpdatesTheReferenceTime) {
  const TimeCase& c = GetParam();
  Rig rig;
  rig.from_l1s(c.type, mp_body(stamped(c.frame)));
  rig.frames(2);
  EXPECT_EQ(v_l1a_RefTime, c.ref);
}

// FCH and SCH results move the reference to the frame after their stamp, modulo 42432: 42431 + 1
// gives 0, and 100 + 1 gives 101. The BCCH result is taken without the extra frame, so 42431 stays
// as it is.
INSTANTIATE_TEST_SUITE_P(Table, L1aServingTime,
                         ::testing::Values(TimeCase{"FchAtTheWrap", MP_rx_FCH_cnf, 42431, 0},
                                           TimeCase{"Sch", MP_rx_SCH_cnf, 100, 101},
                                           TimeCase{"OtherResult", MP_rx_BCCH_cnf, 42431, 42431}),
                         [](const ::testing::TestParamInfo<TimeCase>& i) { return std::string(i.param.name); });

TEST(L1aServingTime, OnlyTheAwaitedConfirmationUpdatesWhileOneIsAwaited) {
  Rig rig;
  // The 7 differs from anything the two stamps could produce, so an unwanted update is visible.
  rig.at_interrupt([] {
    v_l1a_WaitMsg = MP_mode_idle_cnf;
    v_l1a_RefTime = 7;
  });
  // Were no confirmation awaited, this result would set the reference to 301.
  rig.from_l1s(MP_rx_FCH_cnf, mp_body(stamped(300)));
  rig.frames(2);
  EXPECT_EQ(v_l1a_RefTime, 7) << "another confirmation is awaited: no update";
  // Matches v_l1a_WaitMsg, so its stamp is taken unchanged and the mode becomes 2.
  rig.from_l1s(MP_mode_idle_cnf, mp_body(stamped(400)));
  rig.frames(2);
  EXPECT_EQ(v_l1a_RefTime, 400) << "the awaited one, offset 0";
  EXPECT_EQ(v_l1a_Mode, 2);
}

// ---- Held requests -----------------------------------------------------------------------------------

TEST(L1aHold, TicksOfAHold) {
  // ceil((d - 10) / 2) ticks of two frames.
  const std::pair<std::uint16_t, std::uint32_t> cases[] = {{20, 5}, {11, 1}, {12, 1}, {13, 2}, {509, 250}};
  // Starts at 11, the smallest delay that leaves a frame after the 10 are taken off. Odd
  // remainders round up: 13 leaves 3 frames, 2 ticks, and 509 leaves 499 frames, 250 ticks.
  for (auto [d, ticks] : cases) EXPECT_EQ(l1a0_HoldTicks(d), ticks) << d;
}

TEST(L1aHold, DedicatedRequestHeldTwentyFramesComesBackEightToNineFramesBeforeItsStart) {
  Rig rig;
  // On a dedicated channel L1S counts every frame (no sleep on a channel).
  v_l1a_Mode = 4;
  rig.enter_dedicated(1, 2);
  // Stays -1 if the code in RR's context does not get as far as holding the request.
  std::int32_t held_at = -1;
  // A failing ASSERT inside the lambda leaves only the lambda, not the test. The two ASSERTs after
  // the loop catch that: without memory held_at is still -1, and without a context p_l1a_HoMsg is
  // not set here.
  rig.call_in(kRr, [&] {
    auto* m = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_DedicatedReq_t>));
    ASSERT_NE(m, nullptr);
    std::memset(&m->Body, 0, sizeof(Ph_DedicatedReq_t));
    m->Header.v_Length = L1_MSG_LENGTH<Ph_DedicatedReq_t>;
    m->Header.v_OperationType = PH_DEDICATED_REQ;
    m->Header.s_Transmitter = Rtk_Identity(0, kRr);
    m->Header.s_Receiver = Rtk_Identity(0, 0);
    Ph_DedicatedReq_t& r = m->Body.Ph_DedicatedReq;
    r.MapConf = 1;  // TCH/F, signalling only
    r.FreqBand = 1;
    r.NbFreq = 1;
    r.MaioBefore = 255;
    // Frame from which the 20 frames are counted. The same 20 appears in StartTime, in the hold
    // and in the final check, and these must agree.
    held_at = s_l1s_Gl.fn;
    // The new channel's context and cell, as the fresh request left them.
    t_l1a_CtxMain* n = l1a_MainAlloc();
    ASSERT_NE(n, nullptr);
    n->ChanType = 1;
    n->MaioBefore = 255;
    n->NbAlloc = 1;
    n->Ma[0] = l1_rig::kArfcn;
    n->FreqBand = 2;
    // Wrapped at L1_FN_MOD, because a reference close to the wrap plus 20 would not be a valid
    // frame number.
    n->StartTime = static_cast<u16>((v_l1a_RefTime + 20u) % L1_FN_MOD);
    p_l1a_NewMainCtx = n;
    p_l1a_NewMainCell = l1a_CellAlloc(l1_rig::kArfcn, 0);
    p_l1a_NewMainCell->Near = l1a_NearAlloc();
    l1a0_6HoldRequest(L1A_TIMER_HO, m, 20);
    p_l1a_HoMsg = m;
    // Must follow the hold, which has taken its own link to the message by now. Released earlier,
    // the memory would be gone before the timer brings the request back.
    RtkReleaseMemory(m);  // the handler's own release: the hold's link remains
  });
  std::vector<std::int32_t> waiting;
  // Twelve single frames cover the longest possible hold, and stepping one at a time gives the
  // release to the exact frame.
  for (int i = 0; i < 12; ++i) {
    rig.frames(1);
    if (p_l1a_HoMsg != nullptr) waiting.push_back(s_l1s_Gl.fn);
  }
  ASSERT_GE(held_at, 0);
  ASSERT_FALSE(waiting.empty());
  // Released in the frame after the last one it still waited in; its starting time is held_at + 20.
  // The hold is ceil((20 - 10) / 2) = 5 ticks of two frames; a one-shot kernel timer counts one
  // tick more (the current tick is partly gone), so it expires after more than 10 and at most 12
  // frames: the request comes back 8 or 9 frames before its starting time.
  const std::int32_t before_start = held_at + 20 - (waiting.back() + 1);
  // Example: held at 100 and last seen waiting at 110, the request is back in 111, and 120 - 111 =
  // 9. Last seen at 111, it gives 8.
  EXPECT_GE(before_start, 8);
  EXPECT_LE(before_start, 9);
  EXPECT_EQ(p_l1a_HoMsg, nullptr);
  EXPECT_EQ(v_l1a_LastRRMsg, PH_DEDICATED_REQ) << "handled once released";
  // Released, the order went to L1S for the starting time.
  const auto* o = reinterpret_cast<const t_mode_TCH_req*>(a_l1s_BufMode);
  EXPECT_EQ(o->s_MsgHeader.s_FsmHeader.v_OperationType, MP_mode_TCH_req);
  // Runs past the starting time, so that L1S carries out the order and any answer to RR has
  // arrived.
  rig.frames(20);
  for (const auto& m : rig.take(kRr)) EXPECT_EQ(m.type, PH_DEDICATED_CNF);
  rig.take_temperature_requests();
}

TEST(L1aHold, StoppingTheGprsHoldsAnswersTheMacForTheWithdrawnRequests) {
  Rig rig;
  // Builds two waiting requests by hand. Both slots belong to the MAC's requests, so the answers
  // are expected there and not at RR.
  rig.call_in(kMac, [] {
    for (auto [slot, timer] : {std::pair{&s_l1a_TimerListCtx.PackTransfer, L1A_TIMER_PACK_TRANSFER},
                               std::pair{&s_l1a_TimerListCtx.PackUlSingleBlock, L1A_TIMER_PACK_UL_SINGLE}}) {
      auto* m = static_cast<Msg_t*>(RtkGetMemory(64));
      m->Header.v_OperationType = 0;
      // 400 frames make (400 - 10) / 2 = 195 ticks, far beyond the four frames run below. What
      // ends the holds is therefore the init request, not the timers.
      l1a0_6HoldRequest(timer, m, 400);
      RtkReleaseMemory(m);
      // With p_In and State set, the slot counts as holding a request; stopping it must bring both
      // back to null and 0.
      slot->p_In = m;
      slot->State = 1;
    }
  });
  rig.primitive(kRr, PH_INIT_REQ);
  rig.frames(4);
  auto to_mac = rig.take(kMac);
  ASSERT_EQ(to_mac.size(), 2u);
  EXPECT_EQ(to_mac[0].type, MACPH_PACK_TRANSFER_REJ);
  EXPECT_EQ(power_rig::body(&to_mac[0], 1), B{3}) << "Cause 3: withdrawn while waiting for its starting time";
  EXPECT_EQ(to_mac[1].type, MACPH_PACK_UL_SINGLE_BLOCK_REJ);
  EXPECT_EQ(power_rig::body(&to_mac[1], 1), B{L1_CRT_WITHDRAWN});
  EXPECT_EQ(s_l1a_TimerListCtx.PackTransfer.p_In, nullptr);
  EXPECT_EQ(s_l1a_TimerListCtx.PackUlSingleBlock.State, 0);
}

// ---- Values from the air -------------------------------------------------------------------------------

struct AirCase {
  const char* name;
  // The first row's map_conf, 1 | 2 | (4 << 2) = 19, is a half-rate TCH with channel mode 4; the
  // second, 1 | (5 << 2) = 21, is full rate with mode 5. Band 3 has two bits set at once, while
  // the other rows set one.
  std::uint8_t map_conf, band, nb_freq;
  std::uint32_t code;
};
class L1aAirValues : public ::testing::TestWithParam<AirCase> {};

TEST_P(L1aAirValues, UnusableDedicatedRequestIsRefusedWithCrtOne) {
  const AirCase& c = GetParam();
  Rig rig;
  // Mode 3 takes a dedicated request, so the refusal comes from the values in it and not from the
  // mode.
  rig.at_interrupt([] { v_l1a_Mode = 3; });
  Ph_DedicatedReq_t r{};
  r.MapConf = c.map_conf;
  r.FreqBand = c.band;
  r.NbFreq = c.nb_freq;
  r.MaioBefore = 255;
  rig.primitive(kRr, PH_DEDICATED_REQ, body_of(r));
  rig.frames(2);
  ASSERT_EQ(rig.count_report(c.code), 1u);
  for (const auto& rep : rig.reports) {
    if (rep.code == c.code) {
      EXPECT_EQ(rep.type, 2);
    }
  }
  auto to_rr = rig.take(kRr);
  ASSERT_EQ(to_rr.size(), 1u);
  EXPECT_EQ(to_rr[0].type, PH_DEDICATED_CNF);
  // RR still gets its confirmation, with the refusal as the cause, so it is not left waiting for
  // an answer.
  EXPECT_EQ(power_rig::body(&to_rr[0], 1), B{L1_CRT_REFUSED});
  EXPECT_EQ(v_l1a_LastRRMsg, 0) << "not handled";
}

// MapConf: bit 0 TCH, bit 1 half rate, bits 6-2 the channel mode.
INSTANTIATE_TEST_SUITE_P(Table, L1aAirValues,
                         ::testing::Values(AirCase{"DataFourOnHalfRate", 1 | 2 | (4 << 2), 1, 1, 0x1B020301},
                                           AirCase{"ModeFiveOnFullRate", 1 | (5 << 2), 1, 1, 0x1B020300},
                                           AirCase{"TwoBands", 1, 3, 1, 0x1B020C00},
                                           AirCase{"NoFrequency", 1, 4, 0, 0x1B020C01}),
                         [](const ::testing::TestParamInfo<AirCase>& i) { return std::string(i.param.name); });

// ---- Results towards RR and LAPDm ----------------------------------------------------------------------

TEST(L1aResults, SignallingFailuresReachRrAsErrorIndications) {
  Rig rig;
  rig.at_interrupt([] { v_l1a_Mode = 2; });
  rig.from_l1s(MP_error_ind, error_ind(2));
  // The first error must be handled before the mode changes below, since each is meant to be seen
  // in its own mode: error 2 in mode 2 becomes 17 for RR, error 3 in mode 4 becomes 16.
  rig.frames(2);
  rig.at_interrupt([] { v_l1a_Mode = 4; });
  rig.from_l1s(MP_error_ind, error_ind(3));
  rig.frames(2);
  auto to_rr = rig.take(kRr);
  ASSERT_EQ(to_rr.size(), 2u);
  EXPECT_EQ(to_rr[0].type, PH_ERROR_IND);
  EXPECT_EQ(power_rig::body(&to_rr[0], 1), B{17});
  EXPECT_EQ(to_rr[1].type, PH_ERROR_IND);
  EXPECT_EQ(power_rig::body(&to_rr[1], 1), B{16});
}

std::uint8_t g_instance = 0;
Ph_DataInd_t g_asked{};
// Stands in for LAPDm's hook: keeps a copy of the indication it was asked about and answers with
// g_instance, so the test can check both the question and the routing.
std::uint8_t instance_hook(Ph_DataInd_t* d) {
  g_asked = *d;
  return g_instance;
}

TEST(L1aResults, DownlinkFrameGoesToTheLapdmInstanceItsHookNames) {
  Rig rig;
  g_instance = 0;  // SAPI 0
  // Installed on the running system, because LAPDm sets its own hook when its task starts and
  // would replace an earlier one.
  rig.at_interrupt([] {
    v_l1a_Mode = 4;
    s_l1s_Gl.chan_desc.channel_type = 8 + 2;  // SDCCH/8, subchannel 2
    p_l1s_CalcInstance = instance_hook;
  });
  t_DCCH_ind d{};
  std::uint8_t frame[24];
  // Bytes 1 to 24 are distinct and non-zero, so a shifted, lost or cleared byte shows in the
  // comparison.
  for (int i = 0; i < 24; ++i) frame[i] = static_cast<std::uint8_t>(i + 1);
  std::memcpy(d.data, frame, sizeof d.data);
  rig.from_l1s(MP_rx_DCCH_ind, mp_body(d));
  rig.frames(2);
  auto to_l2 = rig.take(kLapdm);
  ASSERT_EQ(to_l2.size(), 1u);
  EXPECT_EQ(to_l2[0].type, PH_DATA_IND);
  // The 2 is the kind of channel; that the subchannel chosen above is also 2 is a coincidence.
  EXPECT_EQ(g_asked.DataChanType, 2) << "SDCCH";
  Ph_DataInd_t got;
  // The length is checked first, so that the copy does not read past a record that is too short.
  ASSERT_GE(to_l2[0].full.size(), sizeof got);
  std::memcpy(&got, to_l2[0].full.data(), sizeof got);
  EXPECT_EQ(got.DataChanType, 2);
  // 23 octets is the length of a layer-2 frame on these control channels.
  EXPECT_EQ(std::memcmp(got.Data, frame, 23), 0);
  EXPECT_EQ(got.Bfi, 0);
  // Takes the test's hook out again, so that no later frame is handed to instance_hook.
  rig.at_interrupt([] { p_l1s_CalcInstance = l1a2_37NullInit; });
  rig.frames(1);
}

TEST(L1aResults, DownlinkFrameBeforeLapdmInstalledItsHookIsBlocking) {
  Rig rig;
  rig.expect_blocking(0x1B022500);
  // LAPDm installs its hook when its task starts: taken away again to stand before that.
  rig.at_interrupt([] {
    v_l1a_Mode = 4;
    p_l1s_CalcInstance = nullptr;
  });
  rig.from_l1s(MP_rx_DCCH_ind, mp_body(t_DCCH_ind{}));
  rig.frames(2);
}

}  // namespace

namespace {

TEST(L1aTemperature, L1sRequestGoesToTheAdcHandlerAndItsAnswerToL1s) {
  Rig rig;
  rig.from_l1s(MP_temp_meas_req, mp_body(stamped(0)));
  // Leaves room for the whole round trip: L1S's request to the handler, its answer to L1A, and the
  // hand-over to L1S.
  rig.frames(40);
  auto to_adc = rig.take(l1_rig::kAdc);
  ASSERT_EQ(to_adc.size(), 1u);
  EXPECT_EQ(to_adc[0].type, MOBI_HA2D_READ_REQ);
  EXPECT_EQ(power_rig::u32_at(&to_adc[0], 0), 2u) << "the temperature input";
  EXPECT_EQ(power_rig::u16_at(&to_adc[0], 4), 1u) << "request 1";
  // The requester follows the 4-byte input number and the 2-byte request number, hence byte 6.
  EXPECT_EQ(power_rig::body(&to_adc[0], 7)[6], 0) << "requester: L1A, process 0";
  // The handler's answer reached L1A and went on to L1S on the temperature queue.
  const power_rig::Received* cnf = rig.last_to(0, MOBI_HA2D_READ_CNF);
  ASSERT_NE(cnf, nullptr);
  EXPECT_EQ(cnf->from, l1_rig::kAdc);
  // Taking an entry lowers the queue's count but leaves its bytes in the buffer, which is why the
  // record can still be read although the count below is 0.
  const auto* q = reinterpret_cast<const t_temp_meas_cnf*>(s_l1s_Fifo[L1_QUEUE_TEMP].buf);
  EXPECT_EQ(q->s_MsgHeader.s_FsmHeader.v_OperationType, MP_temp_meas_cnf);
  // L1A passes on the handler's value, found at offset 4 of its answer, unchanged.
  EXPECT_EQ(q->temperature, static_cast<std::int32_t>(power_rig::u32_at(cnf, 4)));
  EXPECT_EQ(s_l1s_Fifo[L1_QUEUE_TEMP].count, 0) << "taken by L1S";
}

}  // namespace

namespace {

TEST(L1aModes, SynchronisationRequestEndsInModeOneAfterTheNullConfirmation) {
  Rig rig;
  Ph_IsBcchReq_t r{};
  r.Arfcn = l1_rig::kArfcn;
  // The request goes through null mode first: L1A awaits that confirmation, then enters mode 1.
  // This is why the old mode below is 0 and no confirmation is still awaited.
  rig.primitive(kRr, PH_IS_BCCH_REQ, body_of(r));
  rig.frames(4);
  EXPECT_EQ(v_l1a_Mode, 1) << "synchronising to the cell RR gave";
  EXPECT_EQ(v_l1a_OldMode, 0);
  EXPECT_EQ(v_l1a_FirstSynchronisation, 1);
  EXPECT_EQ(v_l1a_WaitMsg, 0);
  // The request is done with: the cell it names is being synchronised, its
  // FCH search the order at L1S.
  EXPECT_EQ(p_l1a_RRMessage, nullptr);
  ASSERT_NE(p_l1a_MainCell, nullptr);
  EXPECT_EQ(p_l1a_MainCell->BcchFreq, l1_rig::kArfcn);
  ASSERT_NE(p_l1a_MainCell->Near, nullptr);
  EXPECT_EQ(p_l1a_UserOfL1s, p_l1a_MainCell);
  // The order is marked as handed over, and p_l1a_UserOfL1s names the cell it belongs to; the two
  // must agree.
  EXPECT_EQ(p_l1a_MainCell->Near->OrderList.activity, L1A_ACT_AT_L1S);
}

TEST(L1aModes, PowerRequestKeepingSynchronisationWithACarrierListIsBlocking) {
  Rig rig;
  rig.expect_blocking(0x1B000100);
  Ph_PowerReq_t r{};
  // Each field is acceptable alone in a request; it is keeping synchronisation together with a
  // carrier list that stops the task.
  r.KeepSynchro = 1;
  r.NbPwrMeas = 3;
  rig.primitive(kRr, PH_POWER_REQ, body_of(r));
  rig.frames(2);
}

TEST(L1aModes, PowerRequestLeavesTheCellThroughNullMode) {
  Rig rig;
  Ph_PowerReq_t r{};
  r.FreqBand = 2;
  rig.primitive(kRr, PH_POWER_REQ, body_of(r));
  rig.frames(4);
  EXPECT_EQ(v_l1a_Mode, 0);
  // One request counted in L1A and one in L1S: it was passed on exactly once, after the null
  // order.
  EXPECT_EQ(v_l1a_NbPowerReq, 1);
  EXPECT_EQ(s_l1s_Dbg.NbPowerReq, 1);
  EXPECT_EQ(s_l1a_Dbg.LastEvent, 10);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_NULL) << "the null order crossed the mode queue";
}

}  // namespace
