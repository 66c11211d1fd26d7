// The MAC's uplink procedures on the MAC rig: requests in packet idle, control blocks sent by
// packet access, uplink TBF establishment (PRACH, one-phase, short and two-phase access, rejects
// and timers) and the uplink TBF's transfer, modification and release. Expected values come from
// 3GPP TS 04.60 (PACKET CHANNEL REQUEST and PACKET RESOURCE REQUEST codings, timer rules).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "csn1_bits.h"
#include "l1a_mp.h"
#include "l1s_pdch.h"
#include "mac_up.h"
#include "mac_rig.h"

namespace {

using csn1_bits::Bits;
using mac_rig::as;
using mac_rig::bytes_of;
using mac_rig::kL1;
using mac_rig::kMac;
using mac_rig::kRld;
using mac_rig::kRlu;
using mac_rig::kRr;
using mac_rig::Rig;

constexpr u32 kTlli = 0xC0010203;

// The MAC on its first cell (ARFCN 62), the RLC uplink's ready response given: packet idle.
void Idle(Rig& rig) {
  rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ, bytes_of(t_mac_RamMacProcedureAllowedReq{62, 0}));
  rig.take(kRld, RAL_REF_TO_FILTER_IND);
  rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
  rig.from_rlu(RAL_UP_MAC_IS_READY_RSP);
  rig.take(kRr, RAM_MAC_IS_READY_IND);
  ASSERT_EQ(rig.state(), s_mac_PacketIdle);
}

std::vector<std::uint8_t> EstabReq(u8 vp_Cause, u8 vp_RlcMode, u16 vp_Octets) {
  t_mac_RalUpTbfEstablishReq r;
  std::memset(&r, 0xFF, sizeof r);
  r.v_EstabCause = vp_Cause;
  r.v_RlcMode = vp_RlcMode;
  r.v_RadioPrio = 1;
  r.v_PeakThroughput = 3;
  r.v_Tlli = kTlli;
  r.v_NbOctetCount = vp_Octets;
  r.v_LlPduType = 0;
  r.v_ReestabReq = 0;
  return bytes_of(r);
}

// RR's start response in a cell with PBCCH: MAX_RETRANS code 0 (one retransmission: two bursts),
// S code 0 and TX_INT code 0 (T3170 = 2 + 2 x 12 frames), T3168 one unit of 500 ms.
std::vector<std::uint8_t> PbcchStartRsp(u8 vp_AccessBurstType) {
  t_mac_RaaStartMacProcedureRsp r;
  std::memset(&r, 0xFF, sizeof r);
  r.s_PrachCtrlParam = {0, 0, 0, 0};
  r.p_ImmediateAssignment1 = r.p_ImmediateAssignment2 = r.p_PdchAssignment = nullptr;
  r.v_AccBurstType = vp_AccessBurstType;
  r.v_T3168Value = 1;
  r.v_Pmax = 5;
  r.v_Tlli = kTlli;
  r.v_NextMacProcResult = 0;
  return bytes_of(r);
}

// Up to the PRACH: the request, RR's start (type 0) and its response.
void ToPrach(Rig& rig, u8 vp_Cause, u8 vp_RlcMode, u16 vp_Octets, u8 vp_AccessBurstType = 0) {
  rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, EstabReq(vp_Cause, vp_RlcMode, vp_Octets));
  const auto start = as<t_mac_RamStartMacProcedureInd>(rig.take(kRr, RAM_START_MAC_PROCEDURE_IND));
  EXPECT_EQ(start.v_MacProcedureType, 0);
  EXPECT_EQ(start.v_NbOctetCount, vp_Octets);
  EXPECT_EQ(start.v_RlcMode, vp_RlcMode);
  ASSERT_EQ(rig.state(), s_mac_WaitingForRrmSynchroForUpEstab);
  rig.from_rr(RAA_START_MAC_PROCEDURE_RSP, PbcchStartRsp(vp_AccessBurstType));
  ASSERT_EQ(rig.state(), s_mac_PrachForUpEstab);
}

// The first access burst sent: T3186 runs.
void FirstBurst(Rig& rig) {
  rig.set_bursts(1);
  rig.answer_l1();
  const auto f = as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND));
  EXPECT_EQ(f.v_FilterType, 1);
  EXPECT_EQ(f.s_PacketReqRef.v_RandomAccessInfo, 0x78);
}

// PACKET UPLINK ASSIGNMENT (3GPP TS 04.60 11.2.29) addressed by TLLI, CS-1, TA 12, with the
// frequency parameters given (TSC 5, one ARFCN) or not, then an allocation.
Bits PuaHead(bool vp_Frequencies) {
  Bits b = Bits().f(0x0A, 6).f(0, 2).s("0").s("10").f(kTlli, 32).s("0").f(0, 2).s("0").s("1").f(12, 6).s("0");
  if (vp_Frequencies) return b.s("1").f(5, 3).s("00").f(60, 10);
  return b.s("0");
}
// Dynamic allocation: uplink TFI 9, USF 3 on timeslot 2, open-ended.
Bits Dynamic(bool vp_Frequencies) {
  return PuaHead(vp_Frequencies)
      .s("01")
      .s("0")
      .s("0")
      .s("0")
      .s("1")
      .f(9, 5)
      .s("0")
      .s("0")
      .s("0")
      .s("0 0 1")
      .f(3, 3)
      .s("0 0 0 0 0");
}
// Single block on timeslot 3, absolute starting time.
Bits SingleBlock() { return PuaHead(true).s("10").f(3, 3).s("0").s("0").s("0").f(0, 5).f(10, 6).f(10, 5); }

std::vector<std::uint8_t> PeerUpAssign(const Bits& vp_Message) {
  t_mac_RalPeerUpAssignReq r;
  std::memset(&r, 0x2B, sizeof r);
  const auto o = vp_Message.octets(22);
  std::memcpy(r.a_PacketUplinkAssignment, o.data(), o.size());
  r.v_FrameNumber = 200;
  r.v_PollingExecTime = MAC_NO_POLL;
  r.v_CtrlContentsLength = 22;
  return bytes_of(r);
}

// PACKET ACCESS REJECT (11.2.1) for this TLLI, with a wait indication in seconds or none.
std::vector<std::uint8_t> AccessReject(u32 vp_WaitSeconds) {
  Bits b = Bits().f(0x21, 6).f(0, 2).s("0").f(kTlli, 32);
  if (vp_WaitSeconds != 0)
    b.s("1").f(vp_WaitSeconds, 8).s("0");
  else
    b.s("0");
  b.s("0");
  t_mac_RalPeerAccessRejectReq r;
  const auto o = b.octets(sizeof r.a_PacketAccessReject);
  std::memcpy(r.a_PacketAccessReject, o.data(), o.size());
  return bytes_of(r);
}

// The bits of a block from `first`, n of them.
u32 BitsAt(const std::vector<std::uint8_t>& vp_Block, std::size_t vp_First, int vp_N) {
  u32 v = 0;
  for (int i = 0; i < vp_N; ++i) {
    const std::size_t p = vp_First + static_cast<std::size_t>(i);
    v = (v << 1) | ((vp_Block[p / 8] >> (7 - p % 8)) & 1u);
  }
  return v;
}

// The abort of an establishment as RLC uplink and RR see it.
void ExpectEstabAbort(Rig& rig, u8 vp_Cause, u8 vp_RrmAction) {
  const auto f = as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND));
  EXPECT_EQ(f.v_FilterType, 0);
  EXPECT_EQ(as<t_mac_Reject>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_REJ)).v_RejCause, vp_Cause);
  EXPECT_EQ(as<t_mac_RamStopMacProcedureInd>(rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND)).v_RrmAction, vp_RrmAction);
  EXPECT_EQ(rig.state(), vp_RrmAction != 0 ? s_mac_WaitingInfos : s_mac_WaitingForReturnToIdle);
}

// ---- Packet idle ------------------------------------------------------------------------------

TEST(MacUplinkEstab, PrachTypeFollowsTheRequest) {
  // 3GPP TS 04.60 11.2.5: 8-bit PACKET CHANNEL REQUEST one phase 1xxxxx|rr (2 random bits), short
  // access 00nnn|rrr, two phase 01000|rrr; 11-bit one phase 0mmmmmpp|rrr, short 100nnnpp|rrr, two
  // phase 110000pp|rrr.
  const struct {
    const char* name;
    u8 rlcMode;
    u16 octets;
    u8 burstType;
    u8 mask, value, randomBits;
  } cases[] = {
      {"acknowledged, 128 octets: short access", 0, 128, 0, 0xC0, 0x00, 3},
      {"acknowledged, 129 octets: one phase", 0, 129, 0, 0x80, 0x80, 2},
      {"unacknowledged: two phase", 1, 10, 0, 0xF8, 0x40, 3},
      {"11-bit, 128 octets: short access", 0, 128, 1, 0xE0, 0x80, 3},
      {"11-bit, 129 octets: one phase", 0, 129, 1, 0x80, 0x00, 3},
      {"11-bit, unacknowledged: two phase", 1, 10, 1, 0xFC, 0xC0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    Idle(rig);
    ToPrach(rig, 3, c.rlcMode, c.octets, c.burstType);
    const auto p = as<t_l1a_Macph_PackFullPccchReq>(rig.take(kL1, MACPH_PACK_FULL_PCCCH_REQ));
    EXPECT_EQ(p.PRACH_Data & c.mask, c.value) << int(p.PRACH_Data);
    EXPECT_EQ(p.PRACH_RandomSize, c.randomBits);
    EXPECT_EQ(p.AccessBurstType, c.burstType);
  }
}

TEST(MacUplinkEstab, T3172RunningRefusesBothRequestsWithoutRr) {
  const struct {
    u16 op, rej;
    u8 to;
  } cases[] = {{RAL_UP_TBF_ESTABLISH_REQ, RAL_UP_TBF_ESTABLISH_REJ, kRlu},
               {RAM_SEND_CTRL_BLOCK_REQ, RAM_SEND_CTRL_BLOCK_REJ, kRr}};
  for (const auto& c : cases) {
    Rig rig;
    Idle(rig);
    rig.in_rr([] { mac05_14StartT3172(5000); });
    if (c.op == RAL_UP_TBF_ESTABLISH_REQ)
      rig.from_rlu(c.op, EstabReq(3, 0, 100));
    else
      rig.from_rr(c.op, bytes_of(t_mac_RamSendCtrlBlockReq{}));
    EXPECT_EQ(as<t_mac_Reject>(rig.take(c.to, c.rej)).v_RejCause, 24);
    EXPECT_TRUE(rig.take_all(kRr).empty());
    EXPECT_TRUE(rig.take_all(kL1).empty());
    EXPECT_EQ(rig.state(), s_mac_PacketIdle);
  }
}

TEST(MacUplinkEstab, ACellUpdateCrossingTheCellChangeIsRefused) {
  Rig rig;
  rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ, bytes_of(t_mac_RamMacProcedureAllowedReq{62, 0}));
  rig.take(kRld, RAL_REF_TO_FILTER_IND);
  rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
  rig.in_rr([] { s_mac_Flags.v_CheckCtrlBlock = 1; });
  rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, EstabReq(0, 0, 20));
  rig.take(kRr, RAM_MAC_IS_READY_IND);
  EXPECT_EQ(as<t_mac_Reject>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_REJ)).v_RejCause, 48);
  EXPECT_EQ(rig.state(), s_mac_PacketIdle);
  // User data is served as in packet idle.
  rig.in_rr([] { s_mac_Flags.v_CheckCtrlBlock = 1; });
  rig.set_state(s_mac_WaitingForRlcUpReadyRsp);
  rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, EstabReq(3, 0, 20));
  rig.take(kRr, RAM_MAC_IS_READY_IND);
  rig.take(kRr, RAM_START_MAC_PROCEDURE_IND);
  EXPECT_EQ(rig.state(), s_mac_WaitingForRrmSynchroForUpEstab);
}

// ---- Access on the PRACH ----------------------------------------------------------------------

TEST(MacUplinkEstab, OnePhaseAccessEstablishesTheTbf) {
  Rig rig;
  Idle(rig);
  ToPrach(rig, 3, 0, 500);
  FirstBurst(rig);
  rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, PeerUpAssign(Dynamic(true)));
  const auto t = as<t_l1a_Macph_PackTransferReq>(rig.take(kL1, MACPH_PACK_TRANSFER_REQ));
  EXPECT_EQ(t.TBF_Mode.DL_Action, 3);
  EXPECT_EQ(t.TBF_Mode.UL_Action, 0);
  EXPECT_EQ(t.UL_Allocation.UL_TFI, 9);
  EXPECT_EQ(t.UL_Allocation.UL_TimeslotAllocation, 0x20);
  const auto cnf = as<t_mac_RalUpTbfEstablishCnf>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_CNF));
  EXPECT_EQ(cnf.v_UpTfi, 9);
  EXPECT_EQ(cnf.v_ContentionStatus, 0);
  EXPECT_EQ(rig.state(), s_mac_TransferRequestedForUpEstabInOnePhase);
  // Layer 1 confirms: RR learns layer 1 is in transfer, the RLC downlink filters on the TFI.
  rig.from_l1(MACPH_PACK_TRANSFER_CNF, bytes_of(Ph_Cnf_t{0}));
  EXPECT_EQ(as<t_mac_RamL1ChangeStateInd>(rig.take(kRr, RAM_L1_CHANGE_STATE_IND)).v_NewL1State, 2);
  const auto f = as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND));
  EXPECT_EQ(f.v_FilterType, 4);
  EXPECT_EQ(f.v_UpTfi, 9);
  EXPECT_EQ(f.v_TimeslotAllocUp, 0x20);
  rig.take(kRr, RAM_MAC_IS_READY_IND);
  EXPECT_EQ(rig.state(), s_mac_UpTbfEstablished);
}

TEST(MacUplinkEstab, AssignmentsThePrachStateCannotUse) {
  const struct {
    const char* name;
    bool burst;        // T3186 started
    bool unack;        // unacknowledged request
    bool frequencies;  // the assignment gives its frequency parameters
    u32 report;        // expected report, 0 none
    u8 cause;          // 0: ignored
  } cases[] = {
      {"before the first burst (T3186 not running): ignored", false, false, true, 0xD0800000 | (41u << 16) | 0x0210, 0},
      {"no mobile allocation number", true, false, false, 0, 34},
      {"dynamic allocation for unacknowledged mode", true, true, true, 0xD0280200, 34},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    Idle(rig);
    ToPrach(rig, 3, c.unack ? 1 : 0, 500);
    if (c.burst) {
      FirstBurst(rig);
    } else {
      rig.take(kL1, MACPH_PACK_FULL_PCCCH_REQ);
    }
    if (c.report != 0) rig.expect_report(c.report);
    rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, PeerUpAssign(Dynamic(c.frequencies)));
    if (c.cause == 0) {
      EXPECT_EQ(rig.state(), s_mac_PrachForUpEstab);
      EXPECT_TRUE(rig.take_all(kRlu).empty());
      continue;
    }
    ExpectEstabAbort(rig, c.cause, 0);
  }
}

TEST(MacUplinkEstab, WithoutMobileAllocationNumberAfterTheBurstsTheCurrentChannelIsUsed) {
  Rig rig;
  Idle(rig);
  ToPrach(rig, 3, 0, 500);
  rig.set_bursts(2);
  rig.answer_l1();
  rig.take(kRld, RAL_REF_TO_FILTER_IND);
  rig.take(kRld, RAL_REF_TO_FILTER_IND);
  ASSERT_EQ(rig.state(), s_mac_WaitingForPccchAssignForUpEstab);
  rig.in_rr([] {
    t_mac_MobileAllocation& ma = s_mac_UpAndDwTbf.s_CurrentMa;
    std::memset(&ma, 0xFF, sizeof ma);
    ma.a_Freq[0] = 60;
    ma.v_NbFreq = 1;
    ma.v_FreqBand = MAC_BAND_900;
    ma.v_MaNumber = MAC_MA_DIRECT;
  });
  rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, PeerUpAssign(Dynamic(false)));
  rig.take(kL1, MACPH_PACK_TRANSFER_REQ);
  rig.take(kRlu, RAL_UP_TBF_ESTABLISH_CNF);
  EXPECT_EQ(rig.state(), s_mac_TransferRequestedForUpEstabInOnePhase);
}

TEST(MacUplinkEstab, T3170ExpiryTellsRrWhetherTheNetworkAnswered) {
  // No answer to the bursts: RR action 6; after a reject without wait indication it stays 1.
  for (const bool reject : {false, true}) {
    SCOPED_TRACE(reject ? "rejected" : "no answer");
    Rig rig;
    Idle(rig);
    ToPrach(rig, 3, 0, 500);
    rig.set_bursts(2);
    rig.answer_l1();
    rig.take(kRld, RAL_REF_TO_FILTER_IND);
    rig.take(kRld, RAL_REF_TO_FILTER_IND);
    ASSERT_EQ(rig.state(), s_mac_WaitingForPccchAssignForUpEstab);
    if (reject) {
      rig.from_rld(RAL_PEER_ACCESS_REJECT_REQ, AccessReject(0));
      EXPECT_EQ(rig.state(), s_mac_AccessRejectedOrQueuedForUpEstab);
    }
    // T3170: (TX_INT 2 + 2 x S 12) frames, 13 ticks.
    rig.run_ticks(14);
    ExpectEstabAbort(rig, 65, reject ? 1 : 6);
  }
}

TEST(MacUplinkEstab, AWaitIndicationStartsT3172AndTheFilterIsTold) {
  Rig rig;
  Idle(rig);
  ToPrach(rig, 3, 0, 500);
  FirstBurst(rig);
  rig.from_rld(RAL_PEER_ACCESS_REJECT_REQ, AccessReject(5));
  rig.take(kL1, MACPH_PACK_STOP_PRACH_REQ);
  const auto f = as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND));
  EXPECT_EQ(f.v_Paging, 1);
  EXPECT_EQ(f.v_FilterType, 6);
  EXPECT_NE(s_mac_CurrentCell.v_T3172Id, 0xFFFFFFFFu);
  EXPECT_EQ(rig.state(), s_mac_AccessRejectedOrQueuedForUpEstab);
  rig.run_ticks(14);
  ExpectEstabAbort(rig, 65, 0);
}

// ---- Two-phase access ---------------------------------------------------------------------------

TEST(MacUplinkEstab, TwoPhaseLayerOneAnswersInEitherOrderT3168OnTheSecond) {
  for (const bool transferFirst : {true, false}) {
    SCOPED_TRACE(transferFirst ? "transfer confirmation first" : "block confirmation first");
    Rig rig;
    Idle(rig);
    ToPrach(rig, 3, 1, 500);
    FirstBurst(rig);
    rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, PeerUpAssign(SingleBlock()));
    EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 0);
    ASSERT_EQ(rig.state(), s_mac_WaitingForPacchAssignForUpEstabInTwoPhases);
    const auto answerTransfer = [&] {
      rig.script_transfer({true});
      rig.answer_l1();
      rig.take(kRr, RAM_L1_CHANGE_STATE_IND);
    };
    std::vector<std::vector<std::uint8_t>> blocks;
    if (transferFirst) {
      const auto t = as<t_l1a_Macph_PackTransferReq>(rig.take(kL1, MACPH_PACK_TRANSFER_REQ));
      EXPECT_EQ(t.TBF_Mode.UL_Action, 4);
      rig.from_l1(MACPH_PACK_TRANSFER_CNF, bytes_of(Ph_Cnf_t{0}));
      rig.take(kRr, RAM_L1_CHANGE_STATE_IND);
    } else {
      blocks = rig.answer_queued(true);
    }
    // One answer only: T3168 (55 ticks) does not run yet.
    rig.run_ticks(80);
    EXPECT_EQ(rig.state(), s_mac_WaitingForPacchAssignForUpEstabInTwoPhases);
    if (transferFirst) {
      blocks = rig.answer_queued(true);
    } else {
      answerTransfer();
    }
    // The PACKET RESOURCE REQUEST (11.2.16) after a PCCCH assignment: ACCESS_TYPE 00 two phase.
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(BitsAt(blocks[0], 8, 6), 0x05u);
    EXPECT_EQ(BitsAt(blocks[0], 14, 1), 1u);
    EXPECT_EQ(BitsAt(blocks[0], 15, 2), 0u);
    rig.run_ticks(60);
    ExpectEstabAbort(rig, 36, 0);
  }
}

}  // namespace
