// The MAC's downlink TBF procedures on the MAC rig: establishment from packet idle, the downlink
// TBF alone and beside an uplink TBF, GPRS test mode (3GPP TS 04.14). The downlink control
// messages are built field by field after 3GPP TS 44.060 11.2; the immediate assignment after
// 3GPP TS 44.018 9.1.18 and 10.5.2.16.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "l23lint.h"
#include "mac_dw_vectors.h"
#include "mac_dwproc.h"
#include "mac_rig.h"

namespace {

using mac_rig::as;
using mac_rig::bytes_of;
using mac_rig::kL1;
using mac_rig::kRld;
using mac_rig::kRlu;
using mac_rig::kRr;
using mac_rig::Rig;

using mac_dw_vectors::AckNack;
using mac_dw_vectors::DownlinkIa;
using mac_dw_vectors::kTlli;
using mac_dw_vectors::ModifyReq;
using mac_dw_vectors::Pda;
using mac_dw_vectors::PdchRelease;
using mac_dw_vectors::Ptr;
using mac_dw_vectors::Pua;
using mac_dw_vectors::StartRsp;
using mac_dw_vectors::TbfRelease;

std::vector<std::uint8_t> Release(u8 cause) { return bytes_of(t_mac_Release{cause}); }

void InIdle(Rig& rig) {
  rig.in_rr([] { v_lint_MultiSlotClass = 10; });  // 4 + 1 .. 3 + 2 timeslots
  rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ, bytes_of(t_mac_RamMacProcedureAllowedReq{62, 0}));
  rig.take_all(kRld);
  rig.take_all(kRlu);
  rig.set_state(s_mac_PacketIdle);
}

// Layer 1 confirms the downlink TBF: it is the RLC downlink's.
t_mac_RalDwTbfEstablishInd Confirmed(Rig& rig) {
  rig.answer_l1();
  EXPECT_EQ(as<t_mac_RamL1ChangeStateInd>(rig.take(kRr, RAM_L1_CHANGE_STATE_IND)).v_NewL1State, 2);
  rig.take(kRr, RAM_MAC_IS_READY_IND);
  const auto ind = as<t_mac_RalDwTbfEstablishInd>(rig.take(kRld, RAL_DW_TBF_ESTABLISH_IND));
  const auto filter = as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND));
  EXPECT_EQ(filter.v_FilterType, 3);
  EXPECT_EQ(filter.v_DwTfi, ind.v_DwTfi);
  rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
  EXPECT_EQ(rig.state(), s_mac_DwTbfEstablished);
  return ind;
}

// RR's start response, then layer 1's confirmation.
t_mac_RalDwTbfEstablishInd Establish(Rig& rig) {
  EXPECT_EQ(as<t_mac_RamStartMacProcedureInd>(rig.take(kRr, RAM_START_MAC_PROCEDURE_IND)).v_MacProcedureType, 3);
  EXPECT_EQ(rig.state(), s_mac_WaitingForRrmSynchroForDwEstab);
  rig.script_transfer({true});
  rig.from_rr(RAA_START_MAC_PROCEDURE_RSP, StartRsp());
  EXPECT_EQ(rig.state(), s_mac_TransferRequestedForDwEstab);
  return Confirmed(rig);
}

// A downlink TBF on `ts` with TFI 5.
void DownlinkTbf(Rig& rig, u8 ts = 0x20, u8 rlcMode = 0) {
  InIdle(rig);
  rig.from_rld(RAL_PEER_DW_ASSIGN_REQ, Pda(5, 3, ts, rlcMode));
  const auto ind = Establish(rig);
  EXPECT_EQ(ind.v_DwTfi, 5);
  EXPECT_EQ(s_mac_DownlinkTbf.v_TimeslotAllocDw, ts);
}

// ---- Establishment -----------------------------------------------------------------------------

TEST(MacDwEstab, APacketDownlinkAssignmentInIdleBecomesTheRlcDownlinksTbf) {
  Rig rig;
  InIdle(rig);
  rig.from_rld(RAL_PEER_DW_ASSIGN_REQ, Pda(5, 3, 0x20, 1));
  const auto ind = Establish(rig);
  EXPECT_EQ(ind.v_DwTfi, 5);
  EXPECT_EQ(ind.v_RlcMode, 1);
  EXPECT_EQ(ind.v_RespStatus, 0);  // not from a PDCH assignment
  EXPECT_EQ(ind.v_Tlli, kTlli);
  EXPECT_EQ(ind.v_T3192Value, 3);
  EXPECT_EQ(s_mac_UpAndDwTbf.v_Tsc, 3);
}

TEST(MacDwEstab, AssignmentsInIdleAndWhileWaitingForRr) {
  struct Case {
    const char* name;
    int firstTfi;  // the IMMEDIATE ASSIGNMENT's TFI, < 0: the PDA case
    int secondTfi;
    int pdaTfi, pdaTsc;
    t_RtkState after;
  };
  const Case cases[] = {
      {"a second downlink IA replaces the first", 9, 12, -1, -1, s_mac_WaitingForRrmSynchroForDwEstab},
      {"PDA without TFI in idle: dropped", -1, -1, -1, 3, s_mac_PacketIdle},
      {"PDA without TSC in idle: dropped", -1, -1, 5, -1, s_mac_PacketIdle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    InIdle(rig);
    if (c.firstTfi < 0) {
      rig.from_rld(RAL_PEER_DW_ASSIGN_REQ, Pda(c.pdaTfi, c.pdaTsc, 0x20));
      EXPECT_EQ(rig.state(), c.after);
      continue;
    }
    t_mac_RamImmediateAssignForDwReq req{};
    rig.in_rr([&] { req = {DownlinkIa(static_cast<u8>(c.firstTfi)), nullptr}; });
    rig.from_rr(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, bytes_of(req));
    rig.in_rr([&] { req = {DownlinkIa(static_cast<u8>(c.secondTfi)), nullptr}; });
    rig.from_rr(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, bytes_of(req));
    EXPECT_EQ(rig.state(), c.after);
    EXPECT_EQ(Rtk_ClusterOf(req.p_ImmediateAssignment1)->v_Linkcounter, 0);  // released
    const auto ind = Establish(rig);
    EXPECT_EQ(ind.v_DwTfi, c.secondTfi);
  }
}

TEST(MacDwEstab, ADownlinkAssignmentDuringAnAccessOnThePccch) {
  struct Case {
    const char* name;
    t_RtkState state;
    int tfi, tsc;
    u16 reject;  // 0: ignored, the access goes on
    u8 to;
  };
  const Case cases[] = {
      {"without TFI during PRACH: ignored", s_mac_PrachForUpEstab, -1, 3, 0, 0},
      {"without TSC during PRACH: ignored", s_mac_PrachForUpEstab, 5, -1, 0, 0},
      {"complete during PRACH: the uplink request gives way (20)", s_mac_PrachForUpEstab, 5, 3,
       RAL_UP_TBF_ESTABLISH_REJ, kRlu},
      {"complete while a control block waits for its assignment (20)", s_mac_WaitingForPccchAssignForCtrlBlockSending,
       5, 3, RAM_SEND_CTRL_BLOCK_REJ, kRr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    InIdle(rig);
    rig.set_state(c.state);
    rig.from_rld(RAL_PEER_DW_ASSIGN_REQ, Pda(c.tfi, c.tsc, 0x20));
    if (c.reject == 0) {
      EXPECT_EQ(rig.state(), c.state);
      continue;
    }
    EXPECT_EQ(as<t_mac_Reject>(rig.take(c.to, c.reject)).v_RejCause, 20);
    EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 0);
    EXPECT_EQ(rig.state(), s_mac_TransferRequestedForDwEstab);
    rig.script_transfer({true});
    EXPECT_EQ(Confirmed(rig).v_DwTfi, 5);
  }
}

// The uplink procedure gives way. Layer 1's answer to the uplink's transfer request, when still to
// come, is consumed as that; when it came already (the two-phase state keeps a refusal while it
// waits for the block's answer), the downlink TBF's own answer sets the downlink TBF up.
TEST(MacDwEstab, ADownlinkImmediateAssignmentAfterTheUplinkTbfWasGivenToLayerOne) {
  struct Case {
    const char* name;
    t_RtkState state;
    u16 toRlu;
    u8 cause;
    bool uplinkAnswered;  // two-phase: the uplink's transfer request already refused
  };
  const Case cases[] = {
      {"one phase", s_mac_TransferRequestedForUpEstabInOnePhase, RAL_UP_TBF_ABORT_IND, 2, false},
      {"two phases, transfer requested", s_mac_TransferRequestedForUpEstabInTwoPhases, RAL_UP_TBF_ABORT_IND, 2, false},
      {"two phases, waiting for the assignment", s_mac_WaitingForPacchAssignForUpEstabInTwoPhases,
       RAL_UP_TBF_ESTABLISH_REJ, 20, false},
      {"two phases, the single block's transfer already refused", s_mac_WaitingForPacchAssignForUpEstabInTwoPhases,
       RAL_UP_TBF_ESTABLISH_REJ, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    InIdle(rig);
    rig.set_state(c.state);
    if (c.uplinkAnswered) rig.in_rr([] { s_mac_Flags.v_MacphPackTransferRejReceived = 1; });
    t_mac_RamImmediateAssignForDwReq req{};
    rig.in_rr([&] { req = {DownlinkIa(7), nullptr}; });
    rig.from_rr(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, bytes_of(req));
    EXPECT_EQ(rig.take(kRlu, c.toRlu).full.at(0), c.cause);
    // The uplink transfer's answer still to come, or none.
    EXPECT_EQ(v_mac_NbNewTransferRequested, c.uplinkAnswered ? 0 : 1);
    EXPECT_EQ(as<t_mac_RamStartMacProcedureInd>(rig.take(kRr, RAM_START_MAC_PROCEDURE_IND)).v_MacProcedureType, 3);
    EXPECT_EQ(rig.state(), s_mac_WaitingForRrmSynchroForDwEstab);
    if (!c.uplinkAnswered) {
      // The uplink transfer's answer is consumed.
      rig.from_l1(MACPH_PACK_TRANSFER_CNF, std::vector<std::uint8_t>(4, 0));
      EXPECT_EQ(v_mac_NbNewTransferRequested, 0);
    }
    // The TBF of TFI 7 is set up on its own answer.
    rig.script_transfer({true});
    rig.from_rr(RAA_START_MAC_PROCEDURE_RSP, StartRsp());
    EXPECT_EQ(Confirmed(rig).v_DwTfi, 7);
  }
}

TEST(MacDwEstab, FailuresWhileWaitingForRrOrLayerOne) {
  {
    SCOPED_TRACE("RR's start error of the downlink procedure");
    Rig rig;
    InIdle(rig);
    rig.from_rld(RAL_PEER_DW_ASSIGN_REQ, Pda(5, 3, 0x20));
    rig.take(kRr, RAM_START_MAC_PROCEDURE_IND);
    rig.from_rr(RAM_START_MAC_PROCEDURE_ERR, bytes_of(t_mac_RamStartMacProcedureErr{3, 16}));
    EXPECT_EQ(rig.state(), s_mac_WaitingInfos);
  }
  {
    SCOPED_TRACE("layer 1 refuses the TBF: back to idle, RR action 0");
    Rig rig;
    InIdle(rig);
    rig.from_rld(RAL_PEER_DW_ASSIGN_REQ, Pda(5, 3, 0x20));
    rig.take(kRr, RAM_START_MAC_PROCEDURE_IND);
    rig.script_transfer({false});
    rig.from_rr(RAA_START_MAC_PROCEDURE_RSP, StartRsp());
    rig.answer_l1();
    EXPECT_EQ(as<t_mac_RamStopMacProcedureInd>(rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND)).v_RrmAction, 0);
    EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);
  }
  {
    SCOPED_TRACE("an uplink request while layer 1 sets the downlink TBF up: 18");
    Rig rig;
    InIdle(rig);
    rig.from_rld(RAL_PEER_DW_ASSIGN_REQ, Pda(5, 3, 0x20));
    rig.take(kRr, RAM_START_MAC_PROCEDURE_IND);
    rig.from_rr(RAA_START_MAC_PROCEDURE_RSP, StartRsp());
    rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, bytes_of(t_mac_RalUpTbfEstablishReq{3, 0, 1, 2, kTlli, 100, 0, 0}));
    EXPECT_EQ(as<t_mac_Reject>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_REJ)).v_RejCause, 18);
    rig.script_transfer({true});
    rig.answer_l1();
    rig.take_all(kRr);
    rig.take_all(kRld);
    rig.take_all(kRlu);
  }
}

// ---- Transfer --------------------------------------------------------------------------------------

// The RLC downlink's release once T3192 ran out (cause 0 after 3): confirmed, the filter cleared,
// RR told, back to packet idle.
void EndsAtT3192(Rig& rig) {
  rig.from_rld(RAL_DW_TBF_RELEASE_REQ, Release(0));
  rig.take(kRld, RAL_DW_TBF_RELEASE_CNF);
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 0);
  rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND);
  EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);
}

TEST(MacDwTransfer, ReleaseByTheRlcDownlink) {
  {
    SCOPED_TRACE("cause 0 before any cause 3 is ignored");
    Rig rig;
    DownlinkTbf(rig);
    rig.from_rld(RAL_DW_TBF_RELEASE_REQ, Release(0));
    EXPECT_EQ(rig.state(), s_mac_DwTbfEstablished);
  }
  {
    SCOPED_TRACE("cause 3 then 0: released, back to idle");
    Rig rig;
    DownlinkTbf(rig);
    rig.from_rld(RAL_DW_TBF_RELEASE_REQ, Release(3));
    EXPECT_EQ(rig.state(), s_mac_DwTbfEstablished);
    EndsAtT3192(rig);
  }
}

TEST(MacDwTransfer, ReassignmentWithAnotherRlcMode) {
  struct Case {
    u8 controlAck;
    bool kept;
  };
  // 44.060 8.1.1.1.2: a new downlink TBF with another RLC mode needs CONTROL_ACK 1 (the old one
  // ends); with CONTROL_ACK 0 the assignment cannot be followed.
  for (const Case c : {Case{1, true}, Case{0, false}}) {
    SCOPED_TRACE(int(c.controlAck));
    Rig rig;
    DownlinkTbf(rig, 0x20, 0);
    rig.expect_report(MAC_ERR_COMPLIANCE | 0x08);  // the RLC mode differs
    rig.expect_report(MAC_ERR_COMPLIANCE);
    if (c.kept) rig.script_transfer({true});
    rig.from_rld(RAL_PEER_DW_ASSIGN_REQ, Pda(6, 3, 0x20, 1, c.controlAck));
    if (!c.kept) {
      rig.take(kRld, RAL_REF_TO_FILTER_IND);
      rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND);
      rig.take(kRld, RAL_DW_TBF_ABORT_IND);
      EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);
      // Idle only once the RLC downlink has answered the abort.
      rig.from_rr(RAM_STOP_MAC_PROCEDURE_RSP);
      rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
      EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);
      rig.from_rld(RAL_DW_TBF_ABORT_RSP);
      EXPECT_EQ(rig.state(), s_mac_WaitingForRlcUpReadyRsp);
      continue;
    }
    EXPECT_EQ(rig.state(), s_mac_TransferRequestedForDwModif);
    rig.answer_l1();
    rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
    const auto mod = as<t_mac_RalDwTbfModifyInd>(rig.take(kRld, RAL_DW_TBF_MODIFY_IND));
    EXPECT_EQ(mod.v_DwTfi, 6);
    EXPECT_EQ(mod.v_RlcMode, 1);
    rig.take(kRld, RAL_REF_TO_FILTER_IND);
    EXPECT_EQ(rig.state(), s_mac_DwTbfEstablished);
  }
}

// Both TBFs: an uplink assignment asked for in the downlink acknowledgements.
void BothTbfs(Rig& rig, u8 dwTs) {
  DownlinkTbf(rig, dwTs);
  rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, bytes_of(t_mac_RalUpTbfEstablishReq{3, 0, 1, 2, kTlli, 300, 0, 0}));
  const auto req = as<t_mac_RalDwTbfChannelRequestInd>(rig.take(kRld, RAL_DW_TBF_CHANNEL_REQUEST_IND));
  EXPECT_EQ(req.v_NbOctetCount, 300);
  EXPECT_EQ(rig.state(), s_mac_WaitingForPacchAssignForUpEstabDuringDw);
  rig.from_rld(RAL_DW_TBF_CHANNEL_REQUEST_RSP);
  rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, Pua());
  const auto cnf = as<t_mac_RalUpTbfEstablishCnf>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_CNF));
  EXPECT_EQ(cnf.v_UpTfi, 17);
  EXPECT_EQ(cnf.v_TimeslotAllocUp, 0x20);
  EXPECT_EQ(cnf.v_ContentionStatus, 1);
  EXPECT_EQ(rig.state(), s_mac_TransferRequestedForUpModifDuringDw);
  rig.script_transfer({true});
  rig.answer_l1();
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 5);
  EXPECT_EQ(rig.state(), s_mac_UpAndDwTbfEstablished);
}

TEST(MacDwTransfer, AnUplinkAssignmentBesideTheDownlinkTbf) {
  Rig rig;
  BothTbfs(rig, 0x20);
}

TEST(MacDwTransfer, EndOfOneTbfBesideTheOther) {
  {
    SCOPED_TRACE("PACKET PDCH RELEASE empties the uplink set: the downlink TBF is kept");
    Rig rig;
    BothTbfs(rig, 0x30);
    rig.script_transfer({true});
    rig.from_rld(RAL_PEER_PDCH_RELEASE_REQ, PdchRelease(0xDF));  // TS 2 withdrawn
    EXPECT_EQ(as<t_mac_RalUpTbfAbortInd>(rig.take(kRlu, RAL_UP_TBF_ABORT_IND)).v_AbortCause, 0);
    EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 3);
    EXPECT_EQ(s_mac_DownlinkTbf.v_TimeslotAllocDw, 0x10);
    EXPECT_EQ(rig.state(), s_mac_TransferRequestedForUpModifDuringDw);
    rig.answer_l1();
    rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
    EXPECT_EQ(rig.state(), s_mac_TransferRequestedForUpModifDuringDw);  // the uplink abort is unanswered
    rig.from_rlu(RAL_UP_TBF_ABORT_RSP);
    EXPECT_EQ(rig.state(), s_mac_DwTbfEstablished);
  }
  {
    SCOPED_TRACE("the network releases the downlink TBF: state 53 waits for the RLC downlink's abort response");
    Rig rig;
    BothTbfs(rig, 0x20);
    rig.script_transfer({true});
    rig.from_rld(RAL_PEER_TBF_RELEASE_REQ, TbfRelease(false, true, 0));
    EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 4);
    rig.take(kRld, RAL_DW_TBF_ABORT_IND);
    EXPECT_EQ(rig.state(), s_mac_TransferRequestedForDwModifDuringUp);
    rig.answer_l1();
    EXPECT_EQ(rig.state(), s_mac_TransferRequestedForDwModifDuringUp);
    rig.from_rld(RAL_DW_TBF_ABORT_RSP);
    EXPECT_EQ(rig.state(), s_mac_UpTbfEstablished);
  }
}

TEST(MacDwTransfer, ATimeslotReconfigurationAnswersTheUplinkRequestAndMovesTheDownlinkTbf) {
  Rig rig;
  DownlinkTbf(rig, 0x20);
  rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, bytes_of(t_mac_RalUpTbfEstablishReq{3, 0, 1, 2, kTlli, 300, 0, 0}));
  rig.take(kRld, RAL_DW_TBF_CHANNEL_REQUEST_IND);
  rig.from_rld(RAL_DW_TBF_CHANNEL_REQUEST_RSP);
  rig.from_rld(RAL_PEER_TIMESLOT_RECONF_REQ, Ptr());
  const auto cnf = as<t_mac_RalUpTbfEstablishCnf>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_CNF));
  EXPECT_EQ(cnf.v_UpTfi, 6);
  EXPECT_EQ(cnf.v_TimeslotAllocUp, 0x20);
  EXPECT_EQ(rig.state(), s_mac_TransferRequestedForUpModifDuringDw);
  rig.script_transfer({true});
  rig.answer_l1();
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 5);
  EXPECT_EQ(as<t_mac_RalDwTbfModifyInd>(rig.take(kRld, RAL_DW_TBF_MODIFY_IND)).v_DwTfi, 4);  // TFI 5 became 4
  EXPECT_EQ(rig.state(), s_mac_UpAndDwTbfEstablished);
}

TEST(MacDwTransfer, UplinkEndsBesideTheDownlinkTbf) {
  {
    SCOPED_TRACE("the RLC uplink ends its TBF normally: the downlink TBF stays alone");
    Rig rig;
    BothTbfs(rig, 0x20);
    rig.script_transfer({true});
    rig.from_rlu(RAL_UP_TBF_RELEASE_REQ, Release(0));
    EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 3);
    EXPECT_EQ(rig.state(), s_mac_TransferRequestedForUpModifDuringDw);
    rig.answer_l1();
    rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
    EXPECT_EQ(rig.state(), s_mac_DwTbfEstablished);
  }
  {
    SCOPED_TRACE("T3168 runs out on the uplink request in the downlink acknowledgements: 36");
    Rig rig;
    DownlinkTbf(rig);
    rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, bytes_of(t_mac_RalUpTbfEstablishReq{3, 0, 1, 2, kTlli, 300, 0, 0}));
    rig.take(kRld, RAL_DW_TBF_CHANNEL_REQUEST_IND);
    rig.from_rld(RAL_DW_TBF_CHANNEL_REQUEST_RSP);
    rig.run_ticks(230);  // 2 s
    EXPECT_EQ(as<t_mac_Reject>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_REJ)).v_RejCause, 36);
    EXPECT_EQ(rig.state(), s_mac_DwTbfEstablished);
  }
  {
    SCOPED_TRACE("T3172 runs in the cell: the uplink request is refused with 24, RR not asked");
    Rig rig;
    DownlinkTbf(rig);
    rig.in_rr_now([] { mac05_14StartT3172(5000); });
    rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, bytes_of(t_mac_RalUpTbfEstablishReq{3, 0, 1, 2, kTlli, 300, 0, 0}));
    EXPECT_EQ(as<t_mac_Reject>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_REJ)).v_RejCause, 24);
    EXPECT_TRUE(rig.take_all(kRr).empty());
    EXPECT_TRUE(rig.take_all(kRld).empty());
  }
}

// The downlink TBF ended (final acknowledgement sent, T3192 runs) after asking for an uplink TBF in
// that acknowledgement; the uplink TBF assigned on the PACCH ran and ended; T3192 still runs. A
// PACKET DOWNLINK ASSIGNMENT with CONTROL_ACK 1 (44.060 11.2.7) then brings a new downlink TBF on
// the same TFI: the previous TBF counts as released once the assignment is received, T3192 stops
// (9.3.2.5), so the RLC downlink is told before layer 1's confirmation: the new TBF's data blocks
// may come at once and are not the old one's. The new TBF's final acknowledgement starts T3192
// again, its expiry ends the TBF and the handset goes back to packet idle (9.3.2.6, 13.1).
TEST(MacDwTransfer, ANewDownlinkTbfDuringT3192AfterTheUplinkTbfEndsInPacketIdle) {
  Rig rig;
  DownlinkTbf(rig);
  rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, bytes_of(t_mac_RalUpTbfEstablishReq{3, 0, 1, 2, kTlli, 300, 0, 0}));
  rig.take(kRld, RAL_DW_TBF_CHANNEL_REQUEST_IND);
  rig.from_rld(RAL_DW_TBF_CHANNEL_REQUEST_RSP);
  rig.from_rld(RAL_DW_TBF_RELEASE_REQ, Release(3));  // the final acknowledgement went: T3192 runs
  EXPECT_EQ(rig.state(), s_mac_WaitingForPacchAssignForUpEstabDuringDw);
  rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, Pua());
  rig.take(kRlu, RAL_UP_TBF_ESTABLISH_CNF);
  rig.script_transfer({true});
  rig.answer_l1();
  rig.take(kRld, RAL_REF_TO_FILTER_IND);
  EXPECT_EQ(rig.state(), s_mac_UpAndDwTbfEstablished);
  rig.script_transfer({true});
  rig.from_rlu(RAL_UP_TBF_RELEASE_REQ, Release(0));
  rig.take(kRld, RAL_REF_TO_FILTER_IND);
  rig.answer_l1();
  rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
  EXPECT_EQ(rig.state(), s_mac_DwTbfEstablished);
  rig.take_all(kL1);

  rig.script_transfer({true});
  rig.from_rld(RAL_PEER_DW_ASSIGN_REQ, Pda(5, 3, 0x20, 0, 1));
  EXPECT_EQ(rig.state(), s_mac_TransferRequestedForDwModif);
  const auto mod = as<t_mac_RalDwTbfModifyInd>(rig.take(kRld, RAL_DW_TBF_MODIFY_IND));  // before layer 1's answer
  EXPECT_EQ(mod.v_DwTfi, 5);
  EXPECT_EQ(mod.v_RlcMode, 0);
  // The new TBF's last block came before layer 1's answer: its final acknowledgement went.
  rig.from_rld(RAL_DW_TBF_RELEASE_REQ, Release(3));
  rig.answer_l1();
  rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 3);
  EXPECT_TRUE(rig.take_all(kRld).empty());  // told once: T3192 of the new TBF runs on
  EXPECT_EQ(rig.state(), s_mac_DwTbfEstablished);
  // T3192 runs out: the TBF ends, packet idle.
  EndsAtT3192(rig);
}

// The same beside a running uplink TBF: the downlink TBF's final acknowledgement went (T3192 runs),
// a PACKET DOWNLINK ASSIGNMENT with CONTROL_ACK 1 brings a new one; the RLC downlink starts it with
// the assignment, and the new TBF's T3192 ends it beside the uplink TBF, which runs on.
TEST(MacDwTransfer, ANewDownlinkTbfDuringT3192BesideTheUplinkTbf) {
  Rig rig;
  BothTbfs(rig, 0x20);
  rig.from_rld(RAL_DW_TBF_RELEASE_REQ, Release(3));
  EXPECT_EQ(rig.state(), s_mac_UpAndDwTbfEstablished);
  rig.take_all(kL1);
  rig.script_transfer({true});
  rig.from_rld(RAL_PEER_DW_ASSIGN_REQ, Pda(5, 3, 0x20, 0, 1));
  EXPECT_EQ(rig.state(), s_mac_TransferRequestedForDwModifDuringUp);
  EXPECT_EQ(as<t_mac_RalDwTbfModifyInd>(rig.take(kRld, RAL_DW_TBF_MODIFY_IND)).v_DwTfi, 5);
  rig.from_rld(RAL_DW_TBF_RELEASE_REQ, Release(3));  // the new TBF's final acknowledgement
  rig.answer_l1();
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 5);
  EXPECT_TRUE(rig.take_all(kRld).empty());
  EXPECT_EQ(rig.state(), s_mac_UpAndDwTbfEstablished);
  rig.script_transfer({true});
  rig.from_rld(RAL_DW_TBF_RELEASE_REQ, Release(0));  // its T3192 ran out
  rig.take(kRld, RAL_DW_TBF_RELEASE_CNF);
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 4);
  EXPECT_EQ(rig.state(), s_mac_TransferRequestedForDwModifDuringUp);
  rig.answer_l1();
  EXPECT_EQ(rig.state(), s_mac_UpTbfEstablished);
}

// The layer-1 request the MAC sent: its downlink and uplink actions.
std::pair<int, int> TransferActions(Rig& rig) {
  const auto t = as<t_l1a_Macph_PackTransferReq>(rig.take(kL1, MACPH_PACK_TRANSFER_REQ));
  return {t.TBF_Mode.DL_Action, t.TBF_Mode.UL_Action};
}

// Both TBFs end abnormally: the filter cleared, both RLCs and RR told.
void ExpectBothEnd(Rig& rig) {
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 0);
  EXPECT_EQ(as<t_mac_RalUpTbfAbortInd>(rig.take(kRlu, RAL_UP_TBF_ABORT_IND)).v_AbortCause, 0);
  rig.take(kRld, RAL_DW_TBF_ABORT_IND);
  rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND);
  EXPECT_TRUE(rig.take_all(kL1).empty());
  EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);
}

void FixedAllocation(Rig& rig) {
  rig.in_rr([] { s_mac_UpAndDwTbf.v_MacMode = MAC_MODE_FIXED; });
}

TEST(MacDwTransfer, TheUplinkAckNackBesideTheDownlinkTbf) {
  {
    SCOPED_TRACE("fixed-allocation parameters on a dynamic uplink TBF: both TBFs end");
    Rig rig;
    BothTbfs(rig, 0x20);
    rig.from_rlu(RAL_UP_UPLINK_ACKNACK_REQ, AckNack(1));
    ExpectBothEnd(rig);
  }
  {
    SCOPED_TRACE("a new fixed allocation: layer 1 keeps the downlink TBF, the RLC uplink told on its confirmation");
    Rig rig;
    BothTbfs(rig, 0x20);
    FixedAllocation(rig);
    rig.from_rlu(RAL_UP_UPLINK_ACKNACK_REQ, AckNack(1));
    EXPECT_EQ(TransferActions(rig), std::make_pair(2, 0));
    EXPECT_EQ(rig.state(), s_mac_TransferRequestedForUpModifDuringDw);
    EXPECT_TRUE(rig.take_all(kRlu).empty());
    rig.from_l1(MACPH_PACK_TRANSFER_CNF, bytes_of(Ph_Cnf_t{0}));
    rig.take(kRlu, RAL_UP_TBF_MODIFY_IND);  // the network changed the allocation
    EXPECT_EQ(rig.state(), s_mac_UpAndDwTbfEstablished);
  }
  {
    SCOPED_TRACE("a repeat allocation while the handset's request waits: back beside the downlink, T3168 stopped");
    Rig rig;
    BothTbfs(rig, 0x20);
    FixedAllocation(rig);
    rig.from_rlu(RAL_UP_TBF_MODIFY_REQ, ModifyReq());
    EXPECT_EQ(rig.state(), s_mac_WaitingForPacchAssignForUpModifDuringDw);
    ASSERT_EQ(rig.answer_queued(true).size(), 1u);  // the PACKET RESOURCE REQUEST sent: T3168 runs
    rig.from_rlu(RAL_UP_UPLINK_ACKNACK_REQ, AckNack(3));
    rig.take(kL1, MACPH_PACK_REPEAT_ALLOC_REQ);
    EXPECT_EQ(rig.state(), s_mac_UpAndDwTbfEstablished);
    rig.run_ticks(230);  // T3168 (2 s) would have run out
    EXPECT_TRUE(rig.take_all(kRlu).empty());
    // Layer 1 repeats the allocation: the handset's request is answered.
    rig.from_l1(MACPH_PACK_REPEAT_ALLOC_CNF, bytes_of(Ph_Cnf_t{0}));
    rig.take(kRlu, RAL_UP_TBF_MODIFY_CNF);
  }
}

TEST(MacDwTransfer, TheHandsetsResourceRequestBesideTheDownlinkTbf) {
  Rig rig;
  BothTbfs(rig, 0x20);
  rig.from_rlu(RAL_UP_TBF_MODIFY_REQ, ModifyReq());
  EXPECT_EQ(rig.state(), s_mac_WaitingForPacchAssignForUpModifDuringDw);
  // Asked again before the network answered: a second request, MAC keeps waiting.
  rig.from_rlu(RAL_UP_TBF_MODIFY_REQ, ModifyReq());
  EXPECT_EQ(rig.state(), s_mac_WaitingForPacchAssignForUpModifDuringDw);
  const auto blocks = rig.answer_queued(true);
  ASSERT_EQ(blocks.size(), 2u);
  for (const auto& b : blocks) EXPECT_EQ(b.at(1) >> 2, 0x05);  // PACKET RESOURCE REQUEST
  rig.run_ticks(230);                                          // T3168: 2 s in this cell
  EXPECT_EQ(as<t_mac_Reject>(rig.take(kRlu, RAL_UP_TBF_MODIFY_REJ)).v_RejCause, 36);
  EXPECT_EQ(rig.state(), s_mac_UpAndDwTbfEstablished);
}

TEST(MacDwTransfer, AccessRejectAndRepeatAllocationAnswersBesideTheDownlinkTbf) {
  const auto reject = mac_dw_vectors::AccessReject(0);
  {
    SCOPED_TRACE("an access reject under dynamic allocation is not for these TBFs");
    Rig rig;
    BothTbfs(rig, 0x20);
    rig.from_rld(RAL_PEER_ACCESS_REJECT_REQ, reject);
    EXPECT_EQ(rig.state(), s_mac_UpAndDwTbfEstablished);
    EXPECT_TRUE(rig.take_all(kRlu).empty());
  }
  {
    SCOPED_TRACE("under fixed allocation the uplink TBF is released, the downlink TBF stays");
    Rig rig;
    BothTbfs(rig, 0x20);
    FixedAllocation(rig);
    rig.from_rld(RAL_PEER_ACCESS_REJECT_REQ, reject);
    rig.take(kRlu, RAL_UP_TBF_RELEASE_IND);
    EXPECT_EQ(rig.state(), s_mac_NormalReleasingUpTbf);
    rig.from_rlu(RAL_UP_TBF_RELEASE_RSP);
    EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 3);
    EXPECT_EQ(TransferActions(rig), std::make_pair(2, 1));
    EXPECT_EQ(rig.state(), s_mac_TransferRequestedForUpModifDuringDw);
  }
  {
    SCOPED_TRACE("a repeat-allocation rejection nothing replaced ends both TBFs");
    Rig rig;
    BothTbfs(rig, 0x20);
    FixedAllocation(rig);
    rig.from_rlu(RAL_UP_UPLINK_ACKNACK_REQ, AckNack(3));
    rig.take(kL1, MACPH_PACK_REPEAT_ALLOC_REQ);
    rig.expect_report(MAC_ERR_REPEAT_ALLOC_REJ_50);
    rig.from_l1(MACPH_PACK_REPEAT_ALLOC_REJ, bytes_of(Ph_Cnf_t{0}));
    ExpectBothEnd(rig);
  }
}

TEST(MacDwTransfer, TheDownlinkTbfBesideAnUplinkTbfBeingReleased) {
  {
    SCOPED_TRACE("the RLC downlink ends its TBF first: the uplink release then ends in idle");
    Rig rig;
    BothTbfs(rig, 0x20);
    rig.from_rld(RAL_PEER_TBF_RELEASE_REQ, TbfRelease(true, false, 0));  // the uplink TBF only, normal
    rig.take(kRlu, RAL_UP_TBF_RELEASE_IND);
    EXPECT_EQ(rig.state(), s_mac_NormalReleasingUpTbf);
    rig.from_rld(RAL_DW_TBF_RELEASE_REQ, Release(3));
    rig.from_rld(RAL_DW_TBF_RELEASE_REQ, Release(0));
    rig.take(kRld, RAL_DW_TBF_RELEASE_CNF);
    EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 4);
    EXPECT_EQ(TransferActions(rig), std::make_pair(1, 2));
    EXPECT_EQ(rig.state(), s_mac_TransferRequestedForDwModifDuringUp);
    rig.from_l1(MACPH_PACK_TRANSFER_CNF, bytes_of(Ph_Cnf_t{0}));
    EXPECT_EQ(rig.state(), s_mac_NormalReleasingUpTbf);
    // The RLC uplink's countdown ends: no downlink TBF is left to keep.
    rig.from_rlu(RAL_UP_TBF_RELEASE_RSP);
    EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 0);
    rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND);
    EXPECT_TRUE(rig.take_all(kL1).empty());
    EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);
  }
  {
    SCOPED_TRACE("RR's abort meanwhile ends both TBFs");
    Rig rig;
    BothTbfs(rig, 0x20);
    rig.from_rld(RAL_PEER_TBF_RELEASE_REQ, TbfRelease(true, false, 0));
    rig.take(kRlu, RAL_UP_TBF_RELEASE_IND);
    rig.from_rr(RAM_ABORT_MAC_PROCEDURE_REQ);
    rig.take(kRld, RAL_REF_TO_FILTER_IND);
    rig.take(kRlu, RAL_UP_TBF_ABORT_IND);
    rig.take(kRld, RAL_DW_TBF_ABORT_IND);
    rig.take(kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
    EXPECT_EQ(rig.state(), s_mac_WaitingInfos);
  }
}

TEST(MacDwEstab, ADownlinkAssignmentWhileAnUplinkRequestWaitsForRr) {
  struct Case {
    const char* name;
    t_RtkState state;
    bool immediate;  // RR's IMMEDIATE ASSIGNMENT, else the RLC downlink's PACKET DOWNLINK ASSIGNMENT
    u16 reject;
    u8 to;
  };
  const Case cases[] = {
      {"PDA while an uplink TBF waits for RR", s_mac_WaitingForRrmSynchroForUpEstab, false, RAL_UP_TBF_ESTABLISH_REJ,
       kRlu},
      {"PDA while a control block waits for RR", s_mac_WaitingForRrmSynchroForCtrlBlockSending, false,
       RAM_SEND_CTRL_BLOCK_REJ, kRr},
      {"IA while an uplink TBF waits for RR", s_mac_WaitingForRrmSynchroForUpEstab, true, RAL_UP_TBF_ESTABLISH_REJ,
       kRlu},
      {"IA while a control block waits for RR", s_mac_WaitingForRrmSynchroForCtrlBlockSending, true,
       RAM_SEND_CTRL_BLOCK_REJ, kRr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    InIdle(rig);
    rig.set_state(c.state);
    if (c.immediate) {
      t_mac_RamImmediateAssignForDwReq req{};
      rig.in_rr([&] { req = {DownlinkIa(7), nullptr}; });
      rig.from_rr(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, bytes_of(req));
    } else {
      rig.from_rld(RAL_PEER_DW_ASSIGN_REQ, Pda(7, 3, 0x20));
    }
    // The downlink TBF takes precedence: the waiting request is refused (20).
    EXPECT_EQ(as<t_mac_Reject>(rig.take(c.to, c.reject)).v_RejCause, 20);
    EXPECT_EQ(as<t_mac_RamStartMacProcedureInd>(rig.take(kRr, RAM_START_MAC_PROCEDURE_IND)).v_MacProcedureType, 3);
    EXPECT_EQ(rig.state(), s_mac_WaitingForRrmSynchroForDwEstab);
    // RR's answer to the request given up crosses: it is not the downlink procedure's.
    auto late = StartRsp();
    late[offsetof(t_mac_RaaStartMacProcedureRsp, v_MacProcedureType)] = 0;
    rig.from_rr(RAA_START_MAC_PROCEDURE_RSP, late);
    EXPECT_EQ(rig.state(), s_mac_WaitingForRrmSynchroForDwEstab);
    rig.script_transfer({true});
    rig.from_rr(RAA_START_MAC_PROCEDURE_RSP, StartRsp());
    EXPECT_EQ(Confirmed(rig).v_DwTfi, 7);
  }
}

TEST(MacDwEstab, ADownlinkSingleBlockWhileAnUplinkRequestWaitsForRr) {
  // IMMEDIATE ASSIGNMENT (44.018 9.1.18) of a downlink single block: the packet channel
  // description of DownlinkIa, the rest octets' Packet Downlink Assignment without its TFI part,
  // with a starting time.
  const auto singleBlock = [] {
    std::vector<u8> o = {0, 0x06, 0x3F, 0x30, 0x0A, 0x40, 60, 0x7A, 0x00, 0x00, 5, 0};
    o[0] = static_cast<u8>(((o.size() - 1) << 2) | 1);
    mac_dw_vectors::Bits b = mac_dw_vectors::Bits().bytes(o, o.size() * 8);
    b.lh(true).lh(true).s("0 1").f(kTlli, 32).s("0").s("0").s("1").f(3, 5).f(10, 6).f(20, 5).s("0");
    const auto m = b.octets(23);
    auto* p = static_cast<u8*>(RtkGetMemory(23));
    std::memcpy(p, m.data(), 23);
    return p;
  };
  Rig rig;
  InIdle(rig);
  rig.set_state(s_mac_WaitingForRrmSynchroForUpEstab);
  t_mac_RamImmediateAssignForDwReq req{};
  rig.in_rr([&] { req = {singleBlock(), nullptr}; });
  rig.from_rr(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, bytes_of(req));
  EXPECT_EQ(as<t_mac_Reject>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_REJ)).v_RejCause, 20);
  rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND);
  EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);
  EXPECT_TRUE(rig.take_all(kL1).empty());
  // The block is asked of layer 1 once RR has stopped the procedure.
  rig.from_rr(RAM_STOP_MAC_PROCEDURE_RSP);
  rig.take(kL1, MACPH_PACK_DL_SINGLE_BLOCK_REQ);
  rig.take_all(kRlu);
}

// ---- Test mode -------------------------------------------------------------------------------------

void TestModeReq(Rig& rig, u8 type, u8 offset, u16 pdus) {
  rig.from_rlu(RAG_TEST_MODE_REQ, bytes_of(t_mac_RagTestModeReq{pdus, offset, type}));
}

TEST(MacTestMode, ModeBLoopsTheFirstDownlinkTimeslotAtOrAfterTheOffset) {
  Rig rig;
  DownlinkTbf(rig, 0x30);                       // TS 2 and 3
  rig.in_rr([] { lint04_01SetSimMode(128); });  // type approval test card
  TestModeReq(rig, 1, 6, 0);
  // 04.14: offset 6 names no timeslot of the set; 7 neither; it wraps to 0 and reaches TS 2.
  EXPECT_EQ(s_mac_TestModeParameters.v_DwTimeslotOffset, 2);
  const auto req = as<t_mac_RalDwTbfChannelRequestInd>(rig.take(kRld, RAL_DW_TBF_CHANNEL_REQUEST_IND));
  EXPECT_EQ(req.v_RlcMode, 1);
  EXPECT_EQ(req.v_RadioPrio, 0);
  EXPECT_EQ(req.v_PeakThroughput, 9);
  EXPECT_EQ(req.v_LlPduType, 1);
  EXPECT_EQ(req.v_NbOctetCount, 0);
  EXPECT_EQ(rig.state(), s_mac_WaitingForPacchAssignForUpEstabDuringDw);
  rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, Pua());  // no establishment confirmation in mode B
  const auto ind = as<t_mac_RalDwTestModeInd>(rig.take(kRld, RAL_DW_TEST_MODE_IND));
  EXPECT_EQ(ind.v_DwTimeslotOffset, 2);
  EXPECT_EQ(ind.v_TimeslotAllocDw, 0x30);
  EXPECT_EQ(ind.v_FirstUplinkTimeslot, 2);
  EXPECT_EQ(ind.v_NbUplinkTimeslot, 1);
  rig.script_transfer({true});
  rig.answer_l1();
  rig.take(kRld, RAL_REF_TO_FILTER_IND);
  EXPECT_EQ(as<t_l1a_Macph_PackTestModeReq>(rig.take(kL1, MACPH_PACK_TEST_MODE_REQ)).Mode, 2);
  EXPECT_EQ(as<t_mac_RamL1ChangeStateInd>(rig.take(kRr, RAM_L1_CHANGE_STATE_IND)).v_NewL1State, 3);
  EXPECT_EQ(rig.state(), s_mac_TestMode);
}

TEST(MacTestMode, ModeAWaitsForTheRlcUplinkAndNoTestCardNoTestMode) {
  {
    SCOPED_TRACE("mode A: the RLC uplink is told and asks for the uplink TBF itself");
    Rig rig;
    DownlinkTbf(rig);
    rig.in_rr([] { lint04_01SetSimMode(4); });  // cell test operation
    TestModeReq(rig, 0, 0, 20);
    EXPECT_EQ(as<t_mac_RalUpTestModeInd>(rig.take(kRlu, RAL_UP_TEST_MODE_IND)).v_NbPdu, 20);
    EXPECT_EQ(rig.state(), s_mac_DwTbfEstablished);
    EXPECT_TRUE(rig.take_all(kRld).empty());
  }
  {
    SCOPED_TRACE("a normal card: refused, reported");
    Rig rig;
    DownlinkTbf(rig);
    rig.in_rr([] { lint04_01SetSimMode(0); });
    rig.expect_report(MAC_ERR_TEST_MODE_NO_CARD);
    TestModeReq(rig, 1, 0, 0);
    EXPECT_EQ(rig.state(), s_mac_DwTbfEstablished);
    EXPECT_EQ(s_mac_Flags.v_TestMode, 0u);
  }
}

// Test mode A: the RLC uplink asks for the uplink TBF, layer 1 enters the test mode.
void InTestModeA(Rig& rig) {
  DownlinkTbf(rig);
  rig.in_rr([] { lint04_01SetSimMode(4); });  // cell test operation
  TestModeReq(rig, 0, 0, 20);
  rig.take(kRlu, RAL_UP_TEST_MODE_IND);
  rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, bytes_of(t_mac_RalUpTbfEstablishReq{3, 0, 1, 2, kTlli, 300, 0, 0}));
  rig.take(kRld, RAL_DW_TBF_CHANNEL_REQUEST_IND);
  rig.from_rld(RAL_DW_TBF_CHANNEL_REQUEST_RSP);
  rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, Pua());
  rig.take(kRlu, RAL_UP_TBF_ESTABLISH_CNF);
  rig.script_transfer({true});
  rig.answer_l1();
  rig.take(kRld, RAL_REF_TO_FILTER_IND);
  EXPECT_EQ(as<t_l1a_Macph_PackTestModeReq>(rig.take(kL1, MACPH_PACK_TEST_MODE_REQ)).Mode, 0);
  rig.take(kRr, RAM_L1_CHANGE_STATE_IND);
  ASSERT_EQ(rig.state(), s_mac_TestMode);
}

TEST(MacTestMode, TheRlcUplinksAckNackAndReleaseInTestMode) {
  {
    SCOPED_TRACE("a new fixed allocation: given to layer 1 beside the looped downlink, test mode kept");
    Rig rig;
    InTestModeA(rig);
    FixedAllocation(rig);
    rig.from_rlu(RAL_UP_UPLINK_ACKNACK_REQ, AckNack(1));
    EXPECT_EQ(TransferActions(rig), std::make_pair(2, 0));
    EXPECT_EQ(rig.state(), s_mac_TestMode);
    EXPECT_EQ(v_mac_NbNewTransferRequested, 1);
    rig.from_l1(MACPH_PACK_TRANSFER_CNF, bytes_of(Ph_Cnf_t{0}));
    EXPECT_EQ(v_mac_NbNewTransferRequested, 0);
    EXPECT_EQ(rig.state(), s_mac_TestMode);
  }
  {
    SCOPED_TRACE("fixed-allocation parameters on the dynamic test TBF: both TBFs end");
    Rig rig;
    InTestModeA(rig);
    rig.from_rlu(RAL_UP_UPLINK_ACKNACK_REQ, AckNack(1));
    ExpectBothEnd(rig);
  }
  {
    SCOPED_TRACE("the RLC uplink has sent its PDUs and releases: the test ends, the RLC downlink told too");
    Rig rig;
    InTestModeA(rig);
    rig.from_rlu(RAL_UP_TBF_RELEASE_REQ, Release(0));
    rig.take(kRld, RAL_DW_TBF_ABORT_IND);
    EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_FilterType, 0);
    rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND);
    EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);
    rig.from_rr(RAM_STOP_MAC_PROCEDURE_RSP);
    rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
    EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);  // until the RLC downlink answers the abort
    rig.from_rld(RAL_DW_TBF_ABORT_RSP);
    EXPECT_EQ(rig.state(), s_mac_WaitingForRlcUpReadyRsp);
  }
}

TEST(MacTestMode, LayerOneRefusingTheTestUplinkTbfLeavesTheDownlinkTbfAlone) {
  for (const u8 type : {0, 1}) {
    SCOPED_TRACE(type == 0 ? "mode A: the RLC uplink had its confirmation" : "mode B: the MAC's own request");
    Rig rig;
    rig.set_state(s_mac_TransferRequestedForUpModifDuringDw);
    rig.in_rr([type] {
      s_mac_Flags.v_SignalTypeForRlcUp = MAC_SIGNAL_UP_NEW;
      s_mac_Flags.v_SignalTypeForRlcDw = MAC_SIGNAL_TEST_MODE;
      s_mac_TestModeParameters.v_TestModeType = type;
      v_mac_NbNewTransferRequested = 1;
    });
    rig.from_l1(MACPH_PACK_TRANSFER_REJ, bytes_of(t_l1a_Macph_PackTransferRej{1}));
    if (type == 0) {
      EXPECT_EQ(as<t_mac_RalUpTbfAbortInd>(rig.take(kRlu, RAL_UP_TBF_ABORT_IND)).v_AbortCause, 1);
      EXPECT_EQ(rig.state(), s_mac_TransferRequestedForUpModifDuringDw);  // until the RLC uplink answers
      rig.from_rlu(RAL_UP_TBF_ABORT_RSP);
    }
    EXPECT_TRUE(rig.take_all(kRlu).empty());
    EXPECT_TRUE(rig.take_all(kL1).empty());  // no test mode for layer 1
    EXPECT_EQ(rig.state(), s_mac_DwTbfEstablished);
  }
}

}  // namespace
