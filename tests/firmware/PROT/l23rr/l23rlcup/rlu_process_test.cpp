// The RLC uplink process: establishment refusals, the MAC's release, N3102 with T3182, N3104,
// T3184/T3188 of a fixed allocation, unacknowledged mode, flush, the LLC queue order and the
// resource requests during transfer; each on the simulated clock.
#include <gtest/gtest.h>

#include "l1a_mp.h"
#include "l1s_pdch.h"
#include "l23mac.h"
#include "l23rlcup.h"
#include "rlu_rig.h"
#include "rlu_steps.h"

namespace {

using rlu_rig::Block;
using rlu_test::Bytes;
constexpr std::uint32_t kTlli = 0xC0A1B2C3;
constexpr std::uint32_t kTimer = RLU_TIMER_TICKS + 2;

std::vector<std::uint8_t> Reject(std::uint8_t cause) { return rlu_rig::bytes_of(t_mac_Reject{cause}); }
rlu_rig::Rig::Assignment Cs1(std::uint8_t timeslots = 0x80) {
  rlu_rig::Rig::Assignment a;
  a.cs = 0;
  a.timeslots = timeslots;
  return a;
}
std::uint8_t Status(rlu_rig::Rig& rig) {
  return rlu_rig::as<t_rlu_GrrStatusInd>(rig.take(rlu_rig::kLlm, GRR_STATUS_IND)).v_Status;
}

struct RejCase {
  const char* name;
  std::uint8_t cause;
  unsigned times;
  int status;             // GRR_STATUS_IND, -1 none
  bool first_flushed;     // the refused frame discarded (LLC told)
  t_RtkState (*state)();  // where the process ends
  bool next_requested;    // a TBF asked for the other frame
};
t_RtkState Idle() { return s_rlu_UplinkIdle; }

TEST(RluProcess, EstablishmentRefusalsByClass) {
  const RejCase cases[] = {
      {"class 0x00", 0x01, 1, 1, true, Idle, false},
      {"class 0x10", 0x12, 1, -1, false, nullptr, false},
      {"class 0x40", 0x41, 1, 0, true, nullptr, false},
      // Five refusals of class 0x20: the frames of that QoS go, the next frame gets its TBF.
      {"class 0x20 x5", 0x22, 5, 0, true, nullptr, true},
  };
  for (const RejCase& c : cases) {
    SCOPED_TRACE(c.name);
    rlu_rig::Rig rig;
    rlu_test::SetTlli(rig, kTlli);
    const std::uint16_t a = rig.frame(Bytes(40, 1), true, 3, 1, 1);
    const std::uint16_t b = rig.frame(Bytes(40, 2), true, 5, 2, 1);
    EXPECT_EQ(rlu_test::TakeEstablishReq(rig).v_RadioPrio, 0);  // radio priority 1 is the MAC's 0
    for (unsigned i = 0; i < c.times; ++i) {
      rig.from_mac(RAL_UP_TBF_ESTABLISH_REJ, Reject(c.cause));
      if (i + 1 < c.times) {
        EXPECT_EQ(rlu_test::TakeEstablishReq(rig).v_RadioPrio, 0);
      }
    }
    if (c.status >= 0) {
      EXPECT_EQ(Status(rig), c.status);
    }
    EXPECT_EQ(rig.frames[a].flushed, c.first_flushed ? 1u : 0u);
    EXPECT_EQ(rig.frames[b].flushed, 0u);
    if (c.next_requested) {
      const auto r = rlu_test::TakeEstablishReq(rig);
      EXPECT_EQ(r.v_RadioPrio, 1);  // radio priority 2
      EXPECT_EQ(r.v_NbOctetCount, 41);
      EXPECT_EQ(rig.state(), s_rlu_WaitEstablishment);
    } else if (c.state != nullptr) {
      EXPECT_EQ(rig.state(), c.state());
    } else {
      // The TBF is forbidden until the MAC is ready again; then the next frame gets its TBF.
      rig.from_mac(RAL_UP_MAC_IS_READY_IND, rlu_rig::bytes_of(t_mac_RalUpMacIsReadyInd{1, 0}));
      rlu_test::TakeEstablishReq(rig);
    }
  }
}

// The MAC asks for the release during transfer: the countdown covers the rest of the current
// frame only; the next frame waits for a TBF of its own.
TEST(RluProcess, ReleaseFromTheMacCountsDownTheCurrentFrameOnly) {
  rlu_rig::Rig rig;
  rlu_test::SetTlli(rig, kTlli);
  const std::uint16_t a = rig.frame_now(Bytes(300, 1));
  const std::uint16_t b = rig.frame_now(Bytes(300, 2));
  rig.settle();
  rlu_test::TakeEstablishReq(rig);
  rig.assign(Cs1());
  rig.from_mac(RAL_UP_TBF_RELEASE_IND);
  const std::vector<Block> blocks = rlu_test::SendAll(rig, 100);
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks.back().cv(), 0);
  const auto frames = rlu_test::Reassemble(blocks);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], rig.frames[a].data);
  EXPECT_EQ(rig.frames[b].sent, 0u);
  // The final acknowledgement: the release is answered and the other frame asks for its TBF.
  rlu_rig::Puan p;
  p.final_ack = 1;
  p.cs = 0;
  const auto m = p.bytes();
  rig.puan(&m, 3000);
  rig.puan(nullptr, 3004);
  if (rig.clear_queued()) rig.clear();
  rig.take(rlu_rig::kMac, RAL_UP_TBF_RELEASE_RSP);
  EXPECT_EQ(rlu_test::TakeEstablishReq(rig).v_NbOctetCount, 301);
  EXPECT_EQ(rig.state(), s_rlu_WaitEstablishment);
}

// T3182 runs once the last block is sent; its expiry takes PAN_DEC from N3102. With a PAN value 0
// all three are 0: the first expiry releases the TBF with cause 4 (N3102 exhausted).
TEST(RluProcess, T3182ExpiryWithPanZeroReleasesWithCause4) {
  struct Case {
    std::uint8_t pan_dec, pan_inc, pan_max, cause;
  } cases[] = {{0, 1, 7, 4}, {2, 2, 1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.cause));
    rlu_rig::Rig rig;
    rlu_test::SetTlli(rig, kTlli);
    rig.frame(Bytes(30, 1));
    rlu_test::TakeEstablishReq(rig);
    rlu_rig::Rig::Assignment a = Cs1();
    a.pan_dec = c.pan_dec;
    a.pan_inc = c.pan_inc;
    a.pan_max = c.pan_max;
    rig.assign(a);
    rlu_test::SendAll(rig, 10);
    rig.run_ticks(kTimer);
    while (rig.clear_queued()) rig.clear();
    EXPECT_EQ(rlu_test::ReleaseCause(rig), c.cause);
    EXPECT_EQ(rig.state(), s_rlu_TbfForbidden);
  }
}

// One-phase access: without an acknowledgement carrying the TLLI, N3104 stops the contention
// resolution after 3 x (BS_CV_MAX + 3) new blocks (27 for BS_CV_MAX 6).
TEST(RluProcess, N3104LimitsTheBlocksOfContentionResolution) {
  rlu_rig::Rig rig;
  rlu_test::SetTlli(rig, kTlli);
  rig.frame(Bytes(1000, 1));
  rlu_test::TakeEstablishReq(rig);
  rlu_rig::Rig::Assignment a = Cs1(0xC0);
  a.contention = 0;
  rig.assign(a);
  EXPECT_EQ(rig.state(), s_rlu_ContentionResolution);
  std::vector<bool> seen(128, false);
  unsigned fresh = 0;
  for (std::uint16_t fn = 1000; fn < 1400; fn = static_cast<std::uint16_t>(fn + 4)) {
    const auto v = rig.transmit(4, fn);
    if (v.empty()) break;
    for (const Block& b : v) {
      EXPECT_EQ(b.ti(), 1);
      if (!seen[b.bsn()]) ++fresh;
      seen[b.bsn()] = true;
    }
  }
  EXPECT_EQ(fresh, 27u);
  while (rig.clear_queued()) rig.clear();
  EXPECT_EQ(rlu_test::ReleaseCause(rig), 5);
  EXPECT_EQ(rig.state(), s_rlu_TbfForbidden);
}

// A fixed allocation used up: T3188 asks the MAC for more (RAL_UP_ALLOC_EXHAUSTED_REQ) and T3184,
// waiting for the acknowledgement, releases the TBF with cause 4.
TEST(RluProcess, FixedAllocationExhaustedStartsT3188AndT3184) {
  rlu_rig::Rig rig;
  rlu_test::SetTlli(rig, kTlli);
  rig.frame(Bytes(300, 1));
  rlu_test::TakeEstablishReq(rig);
  rlu_rig::Rig::Assignment a = Cs1();
  a.mac_mode = 1;
  rig.assign(a);
  // An open-ended fixed allocation asks for its blocks at once (octet count 0).
  EXPECT_EQ(rlu_rig::as<t_mac_RalUpTbfModifyReq>(rig.take(rlu_rig::kMac, RAL_UP_TBF_MODIFY_REQ)).v_NbOctetCount, 0);
  rig.transmit(4, 1000);
  rig.from(0x55, MP_pack_exhaust_alloc_ind, std::vector<std::uint8_t>(4, 0));
  rig.run_ticks(kTimer);
  rig.take(rlu_rig::kMac, RAL_UP_ALLOC_EXHAUSTED_REQ);
  while (rig.clear_queued()) rig.clear();
  EXPECT_EQ(rlu_test::ReleaseCause(rig), 4);
  EXPECT_EQ(rig.state(), s_rlu_TbfForbidden);
}

// Unacknowledged mode: V(A) follows V(S); after an acknowledgement the last block is sent again,
// and T3182's expiry then ends the TBF as a final acknowledgement would.
TEST(RluProcess, UnacknowledgedModeRepeatsTheLastBlockAndEnds) {
  rlu_rig::Rig rig;
  rlu_test::SetTlli(rig, kTlli);
  const std::uint16_t id = rig.frame(Bytes(90, 1), false);
  EXPECT_EQ(rlu_test::TakeEstablishReq(rig).v_RlcMode, 1);
  rig.assign(Cs1());
  const auto blocks = rlu_test::SendAll(rig, 20);
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(rlu_test::Reassemble(blocks), std::vector<std::vector<std::uint8_t>>{rig.frames[id].data});
  EXPECT_EQ(rig.frames[id].sent, 1u);
  rlu_rig::Puan p;
  p.cs = 0;
  p.ssn = 5;
  const auto m = p.bytes();
  rig.puan(&m, 2000);
  const auto again = rig.transmit(6, 2004);
  ASSERT_FALSE(again.empty());
  for (const Block& b : again) EXPECT_EQ(b.bsn(), 4);
  rig.run_ticks(kTimer);
  while (rig.clear_queued()) rig.clear();
  EXPECT_EQ(rlu_test::ReleaseCause(rig), 0);
}

// LLC management flushes during transfer: every frame is told flushed once, the TBF is released.
TEST(RluProcess, FlushDuringTransferReleasesTheTbf) {
  rlu_rig::Rig rig;
  rlu_test::SetTlli(rig, kTlli);
  const std::uint16_t a = rig.frame_now(Bytes(300, 1));
  const std::uint16_t b = rig.frame_now(Bytes(300, 2));
  rig.settle();
  rlu_test::TakeEstablishReq(rig);
  rig.assign(Cs1());
  rig.transmit(2, 1000);
  rig.from(rlu_rig::kLlm, GRR_FLUSH_BUFFER_REQ, rlu_rig::bytes_of(t_rlu_GrrFlushBufferReq{0}));
  while (rig.clear_queued()) rig.clear();
  EXPECT_EQ(rlu_test::ReleaseCause(rig), 0);
  EXPECT_EQ(rig.frames[a].flushed + rig.frames[a].sent, 1u);
  EXPECT_EQ(rig.frames[b].flushed, 1u);
  EXPECT_EQ(rlu21_36IsBufferEmpty(), 1);
}

// The queues: signalling (SAPI 1, queue 0) first, then by radio priority; within a queue a higher
// peak throughput class overtakes, equal ones keep their order.
TEST(RluProcess, QueueOrderAndPriorities) {
  rlu_rig::Rig rig;
  rlu_test::SetTlli(rig, kTlli);
  const std::uint16_t first = rig.frame(Bytes(10, 1), true, 3, 2, 1);  // starts the TBF
  rlu_test::TakeEstablishReq(rig);
  const std::uint16_t same1 = rig.frame_now(Bytes(11, 2), true, 3, 2, 1);
  const std::uint16_t same2 = rig.frame_now(Bytes(12, 3), true, 3, 2, 1);
  const std::uint16_t higher = rig.frame_now(Bytes(13, 4), true, 3, 2, 4);
  const std::uint16_t gmm = rig.frame_now(Bytes(14, 5), true, 1, 4, 1);
  const std::uint16_t prio1 = rig.frame_now(Bytes(15, 6), true, 5, 1, 1);
  rig.settle();
  rig.assign(Cs1());
  const auto frames = rlu_test::Reassemble(rlu_test::SendAll(rig, 40));
  const std::vector<std::vector<std::uint8_t>> want = {rig.frames[first].data, rig.frames[gmm].data,
                                                       rig.frames[prio1].data, rig.frames[higher].data,
                                                       rig.frames[same1].data, rig.frames[same2].data};
  EXPECT_EQ(frames, want);
  rlu_test::FinalAck(rig, false, kTlli, 0);
}

// Unacknowledged data of priority 2 waits while an acknowledged TBF sends priority-3 data: the
// octets the TBF needs are the current frame's only (the TBF ends before the better frame).
TEST(RluProcess, BetterFrameOfTheOtherModeLimitsTheTbf) {
  rlu_rig::Rig rig;
  rlu_test::SetTlli(rig, kTlli);
  const std::uint16_t cur = rig.frame(Bytes(99, 1), true, 3, 3, 1);
  rlu_test::TakeEstablishReq(rig);
  rig.frame_now(Bytes(200, 2), true, 3, 3, 1);
  rig.frame_now(Bytes(50, 3), false, 3, 2, 1);
  rig.settle();
  rlu_rig::Rig::Assignment a;  // CS-2, 2 timeslots, BS_CV_MAX 6
  rig.assign(a);
  const auto blocks = rlu_test::SendAll(rig, 20);
  ASSERT_EQ(blocks.size(), 4u);  // 100 octets: B 4, x 3, CV 2
  EXPECT_EQ(blocks[0].cv(), 2);
  EXPECT_EQ(rlu_test::Reassemble(blocks), std::vector<std::vector<std::uint8_t>>{rig.frames[cur].data});
  rlu_test::FinalAck(rig, false);
}

// A close-ended dynamic TBF whose granted blocks do not carry what is queued asks for more
// (RAL_UP_TBF_MODIFY_REQ with the octets needed); the confirmation's grant is taken.
TEST(RluProcess, CloseEndedTbfAsksForTheOctetsItNeeds) {
  rlu_rig::Rig rig;
  rlu_test::SetTlli(rig, kTlli);
  rig.frame(Bytes(400, 1));
  rlu_test::TakeEstablishReq(rig);
  rlu_rig::Rig::Assignment a = Cs1();
  a.tbf_type = 1;
  a.granted = 5;
  a.bs_cv_max = 4;
  rig.assign(a);
  const auto m = rlu_rig::as<t_mac_RalUpTbfModifyReq>(rig.take(rlu_rig::kMac, RAL_UP_TBF_MODIFY_REQ));
  EXPECT_EQ(m.v_NbOctetCount, 401);
  EXPECT_EQ(m.v_Tlli, kTlli);
  EXPECT_EQ(m.v_RepeatIndicator, 0);
  t_mac_RalUpTbfModifyCnfInd c{0, 5, 1, 0x80, 0xFFFF, 30};
  rig.from_mac(RAL_UP_TBF_MODIFY_CNF, rlu_rig::bytes_of(c));
  const auto blocks = rlu_test::SendAll(rig, 60);
  EXPECT_EQ(rlu_test::Reassemble(blocks).size(), 1u);
  rlu_test::FinalAck(rig, false, kTlli, 0);
}

}  // namespace

namespace {

// GPRS test mode A (3GPP TS 44.014 5.4): the MAC's RAL_UP_TEST_MODE_IND queues test PDUs of the
// 2^15 - 1 pseudo-random sequence (150 octets, from a register of ones) and asks for an
// unacknowledged TBF; the PDUs go whole, and no more than asked for.
TEST(RluProcess, TestModeASendsThePseudoRandomPattern) {
  std::vector<std::uint8_t> pattern(150, 0);
  unsigned reg = 0x7FFF;
  for (unsigned i = 0; i < 1200; ++i) {
    if (reg & 1) pattern[i / 8] = static_cast<std::uint8_t>(pattern[i / 8] | (1 << (i % 8)));
    const unsigned fb = (reg ^ (reg >> 1)) & 1;
    reg = (reg >> 1) | (fb << 14);
  }
  ASSERT_EQ(pattern[0], 0xFF);
  rlu_rig::Rig rig;
  rlu_test::SetTlli(rig, kTlli);
  rig.from_mac(RAL_UP_TEST_MODE_IND, rlu_rig::bytes_of(t_mac_RalUpTestModeInd{2}));
  const auto r = rlu_test::TakeEstablishReq(rig);
  EXPECT_EQ(r.v_RlcMode, 1);
  EXPECT_EQ(r.v_EstabCause, 3);
  EXPECT_EQ(r.v_NbOctetCount, 2 * 151);
  rig.assign(Cs1());
  const auto blocks = rlu_test::SendAll(rig, 40);
  EXPECT_EQ(rlu_test::Reassemble(blocks), (std::vector<std::vector<std::uint8_t>>{pattern, pattern}));
  rlu_test::FinalAck(rig, false, kTlli, 0);
  EXPECT_EQ(rlu21_36IsBufferEmpty(), 1);
}

}  // namespace

namespace {

// Inputs the process does not serve are reported non-blocking and dropped: the declared
// GRR_RA_UPDATE_PROC_REQ, a frame request naming no frame, a layer-1 rejection; the process
// stays where it was.
TEST(RluProcess, UnservedInputsAreReportedAndDropped) {
  rlu_rig::Rig rig;
  rig.expect_report(0xD1810000 | GRR_RA_UPDATE_PROC_REQ);  // state 1, idle
  rig.from(rlu_rig::kLlm, GRR_RA_UPDATE_PROC_REQ);
  rig.expect_report(0xD1210001);
  t_rlu_GrrDataReq none{};
  none.v_PduLength = 10;
  rig.from(rlu_rig::kLl, GRR_DATA_REQ, rlu_rig::bytes_of(none));
  rig.expect_report(0xD1810000 | RAL_UP_TBF_RELEASE_RSP);  // a primitive of the other direction
  rig.from_mac(RAL_UP_TBF_RELEASE_RSP);
  EXPECT_EQ(rig.state(), s_rlu_UplinkIdle);
  EXPECT_EQ(rig.take_all(rlu_rig::kMac), std::vector<std::uint16_t>{});
}

}  // namespace
