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
#include "mac_dw_vectors.h"
#include "mac_up.h"
#include "mac_rig.h"

namespace {

using csn1_bits::Bits;
using mac_dw_vectors::AccessReject;
using mac_dw_vectors::AckNack;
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
  // Type 1 for any cause but user data, and for user data in acknowledged mode of 128 octets or fewer.
  EXPECT_EQ(start.v_MacProcedureType, vp_Cause != 3 || (vp_RlcMode == 0 && vp_Octets <= 128) ? 1 : 0);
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

// One-phase access for 500 octets: the dynamic assignment answers the first burst.
void OnePhaseAssigned(Rig& rig) {
  Idle(rig);
  ToPrach(rig, 3, 0, 500);
  FirstBurst(rig);
  rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, PeerUpAssign(Dynamic(true)));
}

TEST(MacUplinkEstab, OnePhaseAccessEstablishesTheTbf) {
  Rig rig;
  OnePhaseAssigned(rig);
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

// ---- Assignments RR got on the CCCH -----------------------------------------------------------

// SI13 as RR holds it (3GPP TS 04.08 10.5.2.37b), without PBCCH: GPRS cell options with T3168
// code 2, 11-bit access bursts; power control parameters.
std::vector<std::uint8_t> Si13() {
  Bits b = Bits().f(0x01, 8).f(0x06, 8).f(0x00, 8).lh(true).f(3, 3).f(5, 4).s("0").s("0").f(0x55, 8).s("0");
  b.f(3, 3).f(1, 2).f(1, 2).f(2, 3).f(3, 3).f(7, 3).s("1 1").f(10, 4).s("1").f(1, 3).f(2, 3).f(4, 3).s("0");
  b.f(8, 4).f(10, 5).f(12, 5).s("1").f(6, 4).lh(false);
  return b.octets(23);
}

// IMMEDIATE ASSIGNMENT (04.08 9.1.18) of an uplink TBF as RR holds it: the packet channel
// description (timeslot 4, TSC 1) on ARFCN 60, or indirect (MAIO 1) on the SI13 allocation, which
// this cell's SI13 does not give; the rest octets of a single block with its starting time.
std::vector<std::uint8_t> SingleBlockIa(bool vp_Indirect) {
  std::vector<u8> o = {0,
                       0x06,
                       0x3F,
                       0x10,
                       0x0C,
                       static_cast<u8>(vp_Indirect ? 0x28 : 0x20),
                       static_cast<u8>(vp_Indirect ? 0x10 : 60),
                       0x7A,
                       0x00,
                       0x00,
                       3,
                       0};
  o[0] = static_cast<u8>(((o.size() - 1) << 2) | 1);
  Bits b = Bits().bytes(o, o.size() * 8);
  b.lh(true).lh(true).s("0 0").s("0").s("1").f(2, 4).f(8, 5).s("0 1").f(0, 5).f(30, 6).f(2, 5);
  b.lh(true).f(6, 4).s("1").s("0");
  return b.octets(23);
}

// RR's start response in a cell without PBCCH, built by RR's direct call with the assignment.
void CcchStartRsp(Rig& rig, const std::vector<std::uint8_t>& vp_Ia) {
  const auto si13 = Si13();
  rig.in_rr([&] {
    const t_mac_PrachCtrlParam ccch = {255, 255, 255, 255};
    const u8* none[8] = {};
    const u8 ccd[16] = {};
    const u8 tlli[4] = {0xC0, 0x01, 0x02, 0x03};
    mac06_00RamStartMacProcedureRsp(&ccch, nullptr, none, nullptr, nullptr, si13.data() + 2, ccd, 5, vp_Ia.data() + 2,
                                    nullptr, nullptr, 1, 0, 0, tlli);
  });
}

TEST(MacUplinkEstab, TheResourceRequestCarriesTheAccessTypeOfTheCauseAfterACcchAssignment) {
  Rig rig;
  Idle(rig);
  rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, EstabReq(1, 0, 100));  // page response
  rig.take(kRr, RAM_START_MAC_PROCEDURE_IND);
  CcchStartRsp(rig, SingleBlockIa(false));
  ASSERT_EQ(rig.state(), s_mac_WaitingForPacchAssignForUpEstabInTwoPhases);
  EXPECT_TRUE(rig.take_all(kRld).empty());  // the RLC downlink's filter is RR's on the CCCH
  rig.take(kL1, MACPH_PACK_TRANSFER_REQ);
  const auto blocks = rig.answer_queued(true);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(BitsAt(blocks[0], 8, 6), 0x05u);  // PACKET RESOURCE REQUEST
  EXPECT_EQ(BitsAt(blocks[0], 14, 1), 1u);
  EXPECT_EQ(BitsAt(blocks[0], 15, 2), 1u);  // ACCESS_TYPE 01: page response
}

TEST(MacUplinkEstab, UnusableFrequenciesInTheStartResponse) {
  // An uplink establishment is refused as not decodable; a control block makes RR read the cell
  // again (action 2, cause 35).
  for (const bool ctrlBlock : {false, true}) {
    SCOPED_TRACE(ctrlBlock ? "control block" : "uplink TBF");
    Rig rig;
    Idle(rig);
    if (ctrlBlock)
      rig.from_rr(RAM_SEND_CTRL_BLOCK_REQ, bytes_of(t_mac_RamSendCtrlBlockReq{}));
    else
      rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, EstabReq(3, 0, 100));
    rig.take(kRr, RAM_START_MAC_PROCEDURE_IND);
    CcchStartRsp(rig, SingleBlockIa(true));  // the SI13 allocation, not given
    if (ctrlBlock) {
      EXPECT_EQ(as<t_mac_RamStopMacProcedureInd>(rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND)).v_RrmAction, 2);
      EXPECT_EQ(as<t_mac_Reject>(rig.take(kRr, RAM_SEND_CTRL_BLOCK_REJ)).v_RejCause, 35);
      EXPECT_EQ(rig.state(), s_mac_WaitingInfos);
    } else {
      ExpectEstabAbort(rig, 67, 0);
    }
  }
}

// ---- Control blocks sent by packet access ---------------------------------------------------------

std::vector<std::uint8_t> CtrlBlock() {
  t_mac_RamSendCtrlBlockReq r;
  for (u8 i = 0; i < 23; ++i) r.a_CtrlBlock[i] = static_cast<u8>(0x10 + i);
  return bytes_of(r);
}

TEST(MacCtrlBlockSending, TheBlockGoesOutInTheAssignedSingleBlock) {
  Rig rig;
  Idle(rig);
  rig.from_rr(RAM_SEND_CTRL_BLOCK_REQ, CtrlBlock());
  const auto start = as<t_mac_RamStartMacProcedureInd>(rig.take(kRr, RAM_START_MAC_PROCEDURE_IND));
  EXPECT_EQ(start.v_NbOctetCount, 23);
  rig.from_rr(RAA_START_MAC_PROCEDURE_RSP, PbcchStartRsp(0));
  ASSERT_EQ(rig.state(), s_mac_PrachForCtrlBlockSending);
  const auto p = as<t_l1a_Macph_PackFullPccchReq>(rig.take(kL1, MACPH_PACK_FULL_PCCCH_REQ));
  EXPECT_EQ(p.PRACH_Data & 0xF8, 0x60);  // 8-bit single block without TBF: 01100|rrr
  rig.from_l1(MACPH_PACK_ALOHA_52_IND, bytes_of(t_l1a_Macph_PackAloha52Ind{100, 0x78}));
  rig.take(kRld, RAL_REF_TO_FILTER_IND);
  rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, PeerUpAssign(SingleBlock()));
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 0);
  const auto b = as<t_l1a_Macph_PackUlSingleBlockReq>(rig.take(kL1, MACPH_PACK_UL_SINGLE_BLOCK_REQ));
  EXPECT_EQ(b.TimeSlot, 3);
  EXPECT_EQ(b.Data[0] & 0xFE, 0x40);  // uplink control block MAC header
  for (u8 i = 1; i < 23; ++i) EXPECT_EQ(b.Data[i], 0x10 + i);
  ASSERT_EQ(rig.state(), s_mac_UpSingleBlockRequestedForCtrlBlockSending);
  rig.from_l1(MACPH_PACK_UL_SINGLE_BLOCK_CNF, bytes_of(Ph_Cnf_t{0}));
  EXPECT_EQ(as<t_mac_RamStopMacProcedureInd>(rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND)).v_RrmAction, 0);
  rig.take(kRr, RAM_SEND_CTRL_BLOCK_CNF);
  EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);
}

TEST(MacCtrlBlockSending, FailuresRefuseTheBlockOnce) {
  const struct {
    const char* name;
    int step;  // 0 T3170 after all bursts, 1 T3186, 2 queuing notification, 3 a late assignment
    u8 cause, rrmAction;
  } cases[] = {
      {"T3170 after all bursts", 0, 65, 6},
      {"T3186 expiry", 1, 66, 0},
      {"queuing notification", 2, 22, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    Idle(rig);
    rig.from_rr(RAM_SEND_CTRL_BLOCK_REQ, CtrlBlock());
    rig.take(kRr, RAM_START_MAC_PROCEDURE_IND);
    rig.from_rr(RAA_START_MAC_PROCEDURE_RSP, PbcchStartRsp(0));
    rig.set_bursts(c.step == 0 ? 2 : 1);
    rig.answer_l1();
    rig.take(kRld, RAL_REF_TO_FILTER_IND);
    if (c.step == 0) {
      rig.take(kRld, RAL_REF_TO_FILTER_IND);
      ASSERT_EQ(rig.state(), s_mac_WaitingForPccchAssignForCtrlBlockSending);
      rig.run_ticks(14);
    } else if (c.step == 1) {
      rig.run_ticks(543);
      rig.take(kL1, MACPH_PACK_STOP_PRACH_REQ);
    } else {
      t_mac_RalPeerQueuingNotificationReq q;
      const auto o = Bits().f(0x06, 6).f(0, 2).s("111").f(0x78, 11).f(100, 16).f(0xBEEF, 16).octets(22);
      std::memcpy(q.a_PacketQueuingNotification, o.data(), o.size());
      rig.from_rld(RAL_PEER_QUEUING_NOTIFICATION_REQ, bytes_of(q));
      rig.take(kL1, MACPH_PACK_STOP_PRACH_REQ);
    }
    EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 0);
    EXPECT_EQ(as<t_mac_RamStopMacProcedureInd>(rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND)).v_RrmAction, c.rrmAction);
    EXPECT_EQ(as<t_mac_Reject>(rig.take(kRr, RAM_SEND_CTRL_BLOCK_REJ)).v_RejCause, c.cause);
    EXPECT_TRUE(rig.take_all(kRr).empty());
    EXPECT_EQ(rig.state(), c.rrmAction != 0 ? s_mac_WaitingInfos : s_mac_WaitingForReturnToIdle);
  }
}

// A PACKET DOWNLINK ASSIGNMENT during the access whose frequency parameters name a mobile
// allocation the handset does not know: neither the downlink TBF nor the access can go on, and RR
// reads the cell again (action 2). The access ends as when its own assignment is unusable: the
// bursts and the state's timer stop (an expiry later would find no state that expects it) and the
// request waiting for it is refused once (35), so the RLC uplink or RR is never left waiting.
TEST(MacAccess, ADownlinkAssignmentOnUnknownFrequenciesEndsTheAccessWithOneAnswer) {
  const struct {
    const char* name;
    bool ctrlBlock;
    unsigned bursts;  // 2: all sent, T3170 runs in the waiting state
    t_RtkState during;
  } cases[] = {
      {"uplink TBF, bursts going (T3186)", false, 1, s_mac_PrachForUpEstab},
      {"uplink TBF, bursts all sent (T3170)", false, 2, s_mac_WaitingForPccchAssignForUpEstab},
      {"control block, bursts going (T3186)", true, 1, s_mac_PrachForCtrlBlockSending},
      {"control block, bursts all sent (T3170)", true, 2, s_mac_WaitingForPccchAssignForCtrlBlockSending},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    Idle(rig);
    if (c.ctrlBlock) {
      rig.from_rr(RAM_SEND_CTRL_BLOCK_REQ, CtrlBlock());
      rig.take(kRr, RAM_START_MAC_PROCEDURE_IND);
      rig.from_rr(RAA_START_MAC_PROCEDURE_RSP, PbcchStartRsp(0));
    } else {
      ToPrach(rig, 3, 0, 200);
    }
    rig.set_bursts(c.bursts);
    rig.answer_l1();
    for (unsigned b = 0; b < c.bursts; ++b) rig.take(kRld, RAL_REF_TO_FILTER_IND);
    ASSERT_EQ(rig.state(), c.during);
    rig.from_rld(RAL_PEER_DW_ASSIGN_REQ, mac_dw_vectors::Pda(5, 3, 0x20, 0, 0, 9));
    if (c.bursts == 1) rig.take(kL1, MACPH_PACK_STOP_PRACH_REQ);
    EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 0);
    EXPECT_EQ(as<t_mac_RamStopMacProcedureInd>(rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND)).v_RrmAction, 2);
    if (c.ctrlBlock)
      EXPECT_EQ(as<t_mac_Reject>(rig.take(kRr, RAM_SEND_CTRL_BLOCK_REJ)).v_RejCause, 35);
    else
      EXPECT_EQ(as<t_mac_Reject>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_REJ)).v_RejCause, 35);
    EXPECT_EQ(rig.state(), s_mac_WaitingInfos);
    // Past T3186 and T3170: nothing expires (an expiry would be an unexpected event).
    rig.run_ticks(600);
    EXPECT_EQ(rig.state(), s_mac_WaitingInfos);
  }
}

// ---- The uplink TBF -----------------------------------------------------------------------------

// A dynamic uplink TBF (TFI 9, timeslot 2) by one-phase access.
void Established(Rig& rig) {
  OnePhaseAssigned(rig);
  rig.take(kRlu, RAL_UP_TBF_ESTABLISH_CNF);
  rig.script_transfer({true});
  rig.answer_l1();
  rig.take(kRr, RAM_L1_CHANGE_STATE_IND);
  rig.take(kRld, RAL_REF_TO_FILTER_IND);
  rig.take(kRr, RAM_MAC_IS_READY_IND);
  ASSERT_EQ(rig.state(), s_mac_UpTbfEstablished);
}

// The abnormal end of the TBF: the RLC uplink told, RR told; the TBF state is left at once, idle
// entered only once both RR and the RLC uplink answered.
void ExpectAbnormalRelease(Rig& rig) {
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 0);
  EXPECT_EQ(as<t_mac_RalUpTbfAbortInd>(rig.take(kRlu, RAL_UP_TBF_ABORT_IND)).v_AbortCause, 0);
  rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND);
  EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);
  rig.from_rr(RAM_STOP_MAC_PROCEDURE_RSP);
  rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
  EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);  // the RLC uplink's abort answer is awaited
  rig.from_rlu(RAL_UP_TBF_ABORT_RSP);
  EXPECT_EQ(rig.state(), s_mac_WaitingForRlcUpReadyRsp);
}

TEST(MacUplinkTransfer, FixedAllocationParametersOnADynamicTbfReleaseIt) {
  Rig rig;
  Established(rig);
  rig.from_rlu(RAL_UP_UPLINK_ACKNACK_REQ, AckNack(1));
  EXPECT_TRUE(rig.take_all(kL1).empty());
  ExpectAbnormalRelease(rig);
}

TEST(MacUplinkTransfer, AStaleRepeatAllocationRejectionIsAbsorbedOnce) {
  Rig rig;
  Established(rig);
  rig.in_rr([] { s_mac_UpAndDwTbf.v_MacMode = MAC_MODE_FIXED; });
  rig.from_rlu(RAL_UP_UPLINK_ACKNACK_REQ, AckNack(3));
  rig.take(kL1, MACPH_PACK_REPEAT_ALLOC_REQ);
  // A newer repeat request replaces the first one: its rejection may still come.
  rig.from_rlu(RAL_UP_UPLINK_ACKNACK_REQ, AckNack(3));
  rig.take(kL1, MACPH_PACK_REPEAT_ALLOC_REQ);
  rig.from_l1(MACPH_PACK_REPEAT_ALLOC_REJ, bytes_of(Ph_Cnf_t{0}));
  EXPECT_EQ(rig.state(), s_mac_UpTbfEstablished);
  EXPECT_TRUE(rig.take_all(kRlu).empty());
  rig.expect_report(0xD02F1602);
  rig.from_l1(MACPH_PACK_REPEAT_ALLOC_REJ, bytes_of(Ph_Cnf_t{0}));
  ExpectAbnormalRelease(rig);
}

TEST(MacUplinkTransfer, PdchReleaseKeepsTheTbfWhileATimeslotRemains) {
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "every uplink timeslot released" : "one left");
    Rig rig;
    Established(rig);
    rig.in_rr([] { s_mac_UplinkTbf.v_TimeslotAllocUp = 0x30; });
    // PACKET PDCH RELEASE (11.2.11) with TIMESLOTS_AVAILABLE.
    t_mac_RalPeerPdchReleaseReq r;
    r.v_TimeslotNumber = 2;
    const auto o = Bits().f(0x23, 6).f(0, 2).s("1").f(all ? 0xCF : 0xEF, 8).octets(22);
    std::memcpy(r.a_PacketPdchRelease, o.data(), o.size());
    rig.from_rld(RAL_PEER_PDCH_RELEASE_REQ, bytes_of(r));
    if (all) {
      ExpectAbnormalRelease(rig);
      continue;
    }
    rig.take(kL1, MACPH_PACK_PDCH_RELEASE_REQ);
    const auto f = as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND));
    EXPECT_EQ(f.v_FilterType, 4);
    EXPECT_EQ(f.v_TimeslotAllocUp, 0x20);
    EXPECT_EQ(as<t_mac_RalUpPdchReleaseInd>(rig.take(kRlu, RAL_UP_PDCH_RELEASE_IND)).v_TimeslotAllocUp, 0x20);
    EXPECT_EQ(rig.state(), s_mac_UpTbfEstablished);
  }
}

TEST(MacUplinkTransfer, EstablishmentRequestsDuringATbf) {
  {
    SCOPED_TRACE("not a re-establishment: refused, the TBF ends");
    Rig rig;
    Established(rig);
    rig.expect_report(0xD02F0901);
    rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, EstabReq(3, 0, 100));
    EXPECT_EQ(as<t_mac_Reject>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_REJ)).v_RejCause, 18);
    ExpectAbnormalRelease(rig);
  }
  {
    SCOPED_TRACE("a downlink change given to layer 1: not ready");
    Rig rig;
    Established(rig);
    rig.set_state(s_mac_TransferRequestedForDwModif);
    rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, EstabReq(3, 0, 100));
    EXPECT_EQ(as<t_mac_Reject>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_REJ)).v_RejCause, 18);
    EXPECT_EQ(rig.state(), s_mac_TransferRequestedForDwModif);
  }
}

TEST(MacUplinkTransfer, TheNetworksNormalReleaseEndsInIdleAfterTheRlc) {
  Rig rig;
  Established(rig);
  // PACKET TBF RELEASE (11.2.26): uplink TFI 9, UPLINK_RELEASE 1, DOWNLINK_RELEASE 0, cause 0.
  t_mac_RalPeerTbfReleaseReq r;
  const auto o = Bits().f(0x08, 6).f(0, 2).s("0").s("0").f(9, 5).s("1").s("0").f(0, 4).octets(22);
  std::memcpy(r.a_PacketTbfRelease, o.data(), o.size());
  rig.from_rld(RAL_PEER_TBF_RELEASE_REQ, bytes_of(r));
  rig.take(kRlu, RAL_UP_TBF_RELEASE_IND);
  EXPECT_EQ(rig.state(), s_mac_NormalReleasingUpTbf);
  rig.from_rlu(RAL_UP_TBF_RELEASE_RSP);
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 0);
  rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND);
  EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);
}

TEST(MacUplinkEstab, ASecondAssignmentBeforeTheFirstConfirmationWaitsForBoth) {
  Rig rig;
  OnePhaseAssigned(rig);
  rig.take(kL1, MACPH_PACK_TRANSFER_REQ);
  rig.take(kRlu, RAL_UP_TBF_ESTABLISH_CNF);
  rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, PeerUpAssign(Dynamic(true)));
  rig.take(kL1, MACPH_PACK_TRANSFER_REQ);
  rig.take(kRlu, RAL_UP_TBF_MODIFY_IND);
  rig.from_l1(MACPH_PACK_TRANSFER_CNF, bytes_of(Ph_Cnf_t{0}));
  rig.take(kRr, RAM_L1_CHANGE_STATE_IND);
  EXPECT_EQ(rig.state(), s_mac_TransferRequestedForUpEstabInOnePhase);
  EXPECT_TRUE(rig.take_all(kRld).empty());
  rig.from_l1(MACPH_PACK_TRANSFER_CNF, bytes_of(Ph_Cnf_t{0}));
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 4);
  rig.take(kRr, RAM_MAC_IS_READY_IND);
  EXPECT_EQ(rig.state(), s_mac_UpTbfEstablished);
}

TEST(MacCtrlAckInIdle, APollInIdleIsAnsweredThroughRr) {
  Rig rig;
  Idle(rig);
  rig.from_rld(RAL_DW_START_CTRL_ACK_REQ, bytes_of(t_mac_RalDwStartCtrlAckReq{(500u << 16) | 1250u}));
  EXPECT_EQ(as<t_mac_RamStartMacProcedureInd>(rig.take(kRr, RAM_START_MAC_PROCEDURE_IND)).v_MacProcedureType, 4);
  ASSERT_EQ(rig.state(), s_mac_WaitingForRrmSynchroForControlAckSending);
  // A control block meanwhile is not served.
  rig.from_rr(RAM_SEND_CTRL_BLOCK_REQ, CtrlBlock());
  EXPECT_EQ(as<t_mac_Reject>(rig.take(kRr, RAM_SEND_CTRL_BLOCK_REJ)).v_RejCause, 18);
  rig.from_rr(RAA_START_MAC_PROCEDURE_RSP, PbcchStartRsp(0));
  const auto a = as<t_l1a_Macph_PackCtrlAckReq>(rig.take(kL1, MACPH_PACK_CTRL_ACK_REQ));
  EXPECT_EQ(a.TimeSlot, 2);  // 1250 quarter bits into the frame
  EXPECT_EQ(as<t_mac_RamL1ChangeStateInd>(rig.take(kRr, RAM_L1_CHANGE_STATE_IND)).v_NewL1State, 1);
  ASSERT_EQ(rig.state(), s_mac_PacketControlAckSending);
  rig.from_rld(RAL_DW_END_CTRL_ACK_REQ, bytes_of(t_mac_RalDwEndCtrlAckReq{1}));
  EXPECT_EQ(as<t_mac_RamStopMacProcedureInd>(rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND)).v_RrmAction, 0);
  EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);
}

TEST(MacUplinkTransfer, TheHandsetsResourceRequest) {
  const std::vector<u8> modify = mac_dw_vectors::ModifyReq();
  for (const bool answered : {false, true}) {
    SCOPED_TRACE(answered ? "assigned: two transfer requests confirmed" : "T3168 expires");
    Rig rig;
    Established(rig);
    rig.from_rlu(RAL_UP_TBF_MODIFY_REQ, modify);
    ASSERT_EQ(rig.state(), s_mac_WaitingForPacchAssignForUpModif);
    // PACKET RESOURCE REQUEST (11.2.16) in the TBF: no ACCESS_TYPE, the uplink TFI 9.
    const auto blocks = rig.answer_queued(true);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(BitsAt(blocks[0], 8, 6), 0x05u);
    EXPECT_EQ(BitsAt(blocks[0], 14, 1), 0u);
    EXPECT_EQ(BitsAt(blocks[0], 15, 2), 0u);  // global TFI: uplink
    EXPECT_EQ(BitsAt(blocks[0], 17, 5), 9u);
    if (!answered) {
      rig.run_ticks(60);  // T3168: one unit of 500 ms
      EXPECT_EQ(as<t_mac_Reject>(rig.take(kRlu, RAL_UP_TBF_MODIFY_REJ)).v_RejCause, 36);
      EXPECT_EQ(rig.state(), s_mac_UpTbfEstablished);
      continue;
    }
    rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, PeerUpAssign(Dynamic(true)));
    rig.take(kL1, MACPH_PACK_TRANSFER_REQ);
    ASSERT_EQ(rig.state(), s_mac_TransferRequestedForUpModif);
    rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, PeerUpAssign(Dynamic(true)));
    rig.take(kL1, MACPH_PACK_TRANSFER_REQ);
    rig.from_l1(MACPH_PACK_TRANSFER_CNF, bytes_of(Ph_Cnf_t{0}));
    EXPECT_TRUE(rig.take_all(kRlu).empty());
    rig.from_l1(MACPH_PACK_TRANSFER_CNF, bytes_of(Ph_Cnf_t{0}));
    rig.take(kRlu, RAL_UP_TBF_MODIFY_CNF);
    EXPECT_EQ(rig.state(), s_mac_UpTbfEstablished);
    rig.run_ticks(60);  // T3168 was stopped
    EXPECT_TRUE(rig.take_all(kRlu).empty());
  }
}

TEST(MacUplinkTransfer, ADownlinkAssignmentBesideTheUplinkTbf) {
  // PACKET DOWNLINK ASSIGNMENT (11.2.7) by TLLI: MAC_MODE, RLC_MODE 0, CONTROL_ACK 0, TS 2, TA 20,
  // frequency parameters TSC 5 ARFCN 60, downlink TFI 11.
  const auto pda = [](u32 vp_MacMode) {
    t_mac_RalPeerDwAssignReq r;
    std::memset(&r, 0x2B, sizeof r);
    const auto o = Bits()
                       .f(0x02, 6)
                       .f(0, 2)
                       .s("0")
                       .s("10")
                       .f(kTlli, 32)
                       .s("0")
                       .f(vp_MacMode, 2)
                       .s("0")
                       .s("0")
                       .f(0x20, 8)
                       .s("1")
                       .f(20, 6)
                       .s("0")
                       .s("0")
                       .s("1")
                       .f(5, 3)
                       .s("00")
                       .f(60, 10)
                       .s("1")
                       .f(11, 5)
                       .s("0")
                       .s("0")
                       .s("0")
                       .octets(22);
    std::memcpy(r.a_PacketDownlinkAssignment, o.data(), o.size());
    r.v_FrameNumber = 200;
    r.v_PollingExecTime = MAC_NO_POLL;
    return bytes_of(r);
  };
  for (const bool sameMode : {true, false}) {
    SCOPED_TRACE(sameMode ? "dynamic beside dynamic: given to layer 1" : "fixed allocation: ignored");
    Rig rig;
    Established(rig);
    if (!sameMode) rig.expect_report(0xD0050810);  // the MAC mode test failed
    rig.from_rld(RAL_PEER_DW_ASSIGN_REQ, pda(sameMode ? 0 : 2));
    if (!sameMode) {
      EXPECT_TRUE(rig.take_all(kL1).empty());
      EXPECT_EQ(rig.state(), s_mac_UpTbfEstablished);
      rig.expect_report(0xD0050800);
      continue;
    }
    const auto t = as<t_l1a_Macph_PackTransferReq>(rig.take(kL1, MACPH_PACK_TRANSFER_REQ));
    EXPECT_EQ(t.TBF_Mode.DL_Action, 0);
    EXPECT_EQ(t.TBF_Mode.UL_Action, 2);
    EXPECT_EQ(t.DL_Allocation.DL_TFI, 11);
    EXPECT_EQ(rig.state(), s_mac_TransferRequestedForDwModifDuringUp);
  }
}

TEST(MacUplinkEstab, ContradictingLayerOneAnswersEndTheTwoPhaseAccess) {
  // The block confirmed and its allocation refused, in either order: reported, refused (1).
  for (const bool blockFirst : {true, false}) {
    SCOPED_TRACE(blockFirst ? "block confirmed, then the transfer refused" : "transfer refused, then the block");
    Rig rig;
    Idle(rig);
    ToPrach(rig, 3, 1, 500);
    FirstBurst(rig);
    rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, PeerUpAssign(SingleBlock()));
    rig.take(kRld, RAL_REF_TO_FILTER_IND);
    rig.take(kL1, MACPH_PACK_TRANSFER_REQ);
    rig.expect_report(blockFirst ? 0xD02D0100 : 0xD02D0200);
    if (blockFirst) {
      rig.answer_queued(true);
      rig.from_l1(MACPH_PACK_TRANSFER_REJ, bytes_of(t_l1a_Macph_PackTransferRej{1}));
    } else {
      rig.from_l1(MACPH_PACK_TRANSFER_REJ, bytes_of(t_l1a_Macph_PackTransferRej{1}));
      rig.answer_queued(true);
    }
    ExpectEstabAbort(rig, 1, 0);
  }
}

TEST(MacUplinkTransfer, AnUnknownAckNackInformationEndsTheTbf) {
  Rig rig;
  Established(rig);
  rig.expect_report(0xD02F0500);
  rig.from_rlu(RAL_UP_UPLINK_ACKNACK_REQ, AckNack(7));
  ExpectAbnormalRelease(rig);
}

TEST(MacUplinkEstab, APollingCcchAssignmentIsAcknowledgedAndItsAnswerAbsorbed) {
  // IMMEDIATE ASSIGNMENT, dynamic on TS 5 of ARFCN 60: TFI 13, POLLING 1, USF 6, starting time.
  std::vector<u8> o = {0, 0x06, 0x3F, 0x10, 0x0D, 0x60, 60, 0x7A, 0x00, 0x00, 9, 0};
  o[0] = static_cast<u8>(((o.size() - 1) << 2) | 1);
  Bits b = Bits().bytes(o, o.size() * 8);
  b.lh(true).lh(true).s("0 0").s("1").f(13, 5).s("1").s("0").f(6, 3).s("1").s("0");
  b.f(2, 2).s("1").s("1").f(5, 4).f(17, 5).s("0").s("1").f(1, 5).f(0, 6).f(0, 5);
  const auto ia = b.octets(23);
  Rig rig;
  Idle(rig);
  rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, EstabReq(3, 0, 500));
  rig.take(kRr, RAM_START_MAC_PROCEDURE_IND);
  CcchStartRsp(rig, ia);
  ASSERT_EQ(rig.state(), s_mac_TransferRequestedForUpEstabInOnePhase);
  rig.take(kL1, MACPH_PACK_TRANSFER_REQ);
  rig.take(kRlu, RAL_UP_TBF_ESTABLISH_CNF);
  // Layer 1's answer to the PACKET CONTROL ACKNOWLEDGEMENT (message 2) comes in this state.
  t_pack_tx_PDCH_cnf c{};
  c.s_MsgHeader.v_queue_id = L1_PQ_DL_CTRL_ACK;
  c.s_MsgHeader.v_message_id = 2;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&c) + sizeof(t_MsgHeader);
  rig.send(L1S_PROCESS, kMac, MP_pack_tx_PDCH_cnf, std::vector<std::uint8_t>(p, p + (sizeof c - sizeof(t_MsgHeader))));
  rig.settle();
  EXPECT_EQ(rig.state(), s_mac_TransferRequestedForUpEstabInOnePhase);
  EXPECT_TRUE(rig.take_all(kRr).empty());
}

TEST(MacUplinkEstab, QueuedAccessWaitsForT3162) {
  // PACKET QUEUING NOTIFICATION (11.2.15): the packet request reference, TQI 0xBEEF.
  t_mac_RalPeerQueuingNotificationReq q;
  const auto o = Bits().f(0x06, 6).f(0, 2).s("111").f(0x78, 11).f(100, 16).f(0xBEEF, 16).octets(22);
  std::memcpy(q.a_PacketQueuingNotification, o.data(), o.size());
  for (const bool assigned : {false, true}) {
    SCOPED_TRACE(assigned ? "assigned while queued" : "T3162 expires");
    Rig rig;
    Idle(rig);
    ToPrach(rig, 3, 0, 500);
    FirstBurst(rig);
    rig.from_rld(RAL_PEER_QUEUING_NOTIFICATION_REQ, bytes_of(q));
    rig.take(kL1, MACPH_PACK_STOP_PRACH_REQ);
    const auto f = as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND));
    EXPECT_EQ(f.v_FilterType, 2);
    EXPECT_EQ(f.v_Tqi, 0xBEEF);
    ASSERT_EQ(rig.state(), s_mac_AccessRejectedOrQueuedForUpEstab);
    if (!assigned) {
      rig.run_ticks(543);  // T3162: 5 s
      ExpectEstabAbort(rig, 64, 0);
      continue;
    }
    rig.run_ticks(300);
    rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, PeerUpAssign(Dynamic(true)));
    rig.take(kL1, MACPH_PACK_TRANSFER_REQ);
    rig.take(kRlu, RAL_UP_TBF_ESTABLISH_CNF);
    rig.run_ticks(300);  // T3162 was stopped
    EXPECT_EQ(rig.state(), s_mac_TransferRequestedForUpEstabInOnePhase);
    EXPECT_TRUE(rig.take_all(kRlu).empty());
  }
}

}  // namespace
