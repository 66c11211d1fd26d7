// The MAC process with RR and the RLC: cell changes, T3172 per cell, start responses, the
// RLC's primitives and the wait for its abort responses, control blocks RR wants sent.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "csn1_bits.h"
#include "l1a_mp.h"
#include "l1s_pdch.h"
#include "mac_proc.h"
#include "mac_rig.h"

namespace {

using mac_rig::as;
using mac_rig::bytes_of;
using mac_rig::kMac;
using mac_rig::kRld;
using mac_rig::kRlu;
using mac_rig::kRr;
using mac_rig::Rig;

std::vector<std::uint8_t> Allowed(u16 vp_Arfcn, u8 vp_Next = 0) {
  return bytes_of(t_mac_RamMacProcedureAllowedReq{vp_Arfcn, vp_Next});
}

// The MAC told of its first cell: it waits for the RLC uplink's answer.
void FirstCell(Rig& rig, u16 vp_Arfcn) {
  rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ, Allowed(vp_Arfcn));
  const auto filter = as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND));
  EXPECT_EQ(filter.v_Paging, 0);
  EXPECT_EQ(filter.v_FilterType, 6);
  const auto ready = as<t_mac_RalUpMacIsReadyInd>(rig.take(kRlu, RAL_UP_MAC_IS_READY_IND));
  EXPECT_EQ(ready.v_CellChange, 1);
  EXPECT_EQ(ready.v_RespStatus, 1);
  EXPECT_EQ(rig.state(), s_mac_WaitingForRlcUpReadyRsp);
}

// ---- Cell changes ----------------------------------------------------------------------------

TEST(MacRr, TheSameCellOnlyUpdatesTheRequestedResult) {
  Rig rig;
  FirstCell(rig, 62);
  rig.set_state(s_mac_PacketIdle);
  rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ, Allowed(62, 1));
  EXPECT_EQ(s_mac_Flags.v_NextMacProcResult, 1u);
  EXPECT_EQ(s_mac_Flags.v_CellAsChanged, 0u);
  EXPECT_EQ(rig.state(), s_mac_PacketIdle);
  EXPECT_TRUE(rig.take_all(kRlu).empty());
  EXPECT_TRUE(rig.take_all(kRld).empty());
  EXPECT_TRUE(rig.take_all(kRr).empty());
}

TEST(MacRr, ACellChangeWhileWaitingForRrEndsTheProcedure) {
  struct Case {
    t_RtkState state;
    u16 reject;  // sent before the stop, 0 none
    u16 to;
    u8 cause;
  };
  const Case cases[] = {
      {s_mac_WaitingForRrmSynchroForUpEstab, RAL_UP_TBF_ESTABLISH_REJ, kRlu, 18},
      {s_mac_WaitingForRrmSynchroForCtrlBlockSending, RAM_SEND_CTRL_BLOCK_REJ, kRr, 1},
      {s_mac_WaitingForRrmSynchroForDwEstab, 0, 0, 0},
      {s_mac_PacketControlAckSending, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Rig rig;
    FirstCell(rig, 62);
    rig.set_state(c.state);
    rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ, Allowed(70));
    if (c.reject != 0) {
      EXPECT_EQ(as<t_mac_Reject>(rig.take(static_cast<u8>(c.to), c.reject)).v_RejCause, c.cause);
    }
    // No T3172 in the new cell; while the start response of an access is awaited the filter is
    // left as it is.
    const bool access =
        c.state == s_mac_WaitingForRrmSynchroForUpEstab || c.state == s_mac_WaitingForRrmSynchroForCtrlBlockSending;
    if (!access) rig.take(kRld, RAL_REF_TO_FILTER_IND);
    EXPECT_EQ(as<t_mac_RamStopMacProcedureInd>(rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND)).v_RrmAction, 0);
    EXPECT_EQ(rig.state(), s_mac_WaitingForReturnToIdle);
    EXPECT_EQ(s_mac_CurrentCell.v_Arfcn, 70);
    // RR's answer: back to idle through the RLC uplink, told of the cell change.
    rig.from_rr(RAM_STOP_MAC_PROCEDURE_RSP);
    const auto ready = as<t_mac_RalUpMacIsReadyInd>(rig.take(kRlu, RAL_UP_MAC_IS_READY_IND));
    EXPECT_EQ(ready.v_CellChange, 1);
    EXPECT_EQ(ready.v_RespStatus, 1);
    EXPECT_EQ(rig.state(), s_mac_WaitingForRlcUpReadyRsp);
  }
}

TEST(MacRr, RrAbortIsConfirmed) {
  Rig rig;
  FirstCell(rig, 62);
  rig.set_state(s_mac_WaitingForReturnToIdle);
  rig.from_rr(RAM_ABORT_MAC_PROCEDURE_REQ);
  rig.take(kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
  EXPECT_EQ(rig.state(), s_mac_WaitingInfos);
  // The same cell again: MAC is ready at once.
  rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ, Allowed(62));
  const auto ready = as<t_mac_RalUpMacIsReadyInd>(rig.take(kRlu, RAL_UP_MAC_IS_READY_IND));
  EXPECT_EQ(ready.v_CellChange, 0);
  EXPECT_EQ(ready.v_RespStatus, 0);
  rig.take(kRr, RAM_MAC_IS_READY_IND);
  EXPECT_EQ(rig.state(), s_mac_PacketIdle);
}

// ---- T3172 per cell --------------------------------------------------------------------------

TEST(MacT3172, TenRowsInUseTheLeastTimeLeftMakesRoomTheLowestOnATie) {
  Rig rig;
  rig.in_rr([] {
    // Rows 4 and 7 run 1 s, the others 5 s, all started now.
    for (u16 i = 0; i < 10; ++i) {
      s_mac_CurrentCell = {0xFFFFFFFF, static_cast<u16>(100 + i)};
      mac05_14StartT3172(i == 4 || i == 7 ? 1000 : 5000);
    }
    s_mac_CurrentCell = {0xFFFFFFFF, 200};
    mac05_14StartT3172(3000);
  });
  EXPECT_EQ(a_mac_CellWithT3172[4].v_Arfcn, 200);
  EXPECT_EQ(a_mac_CellWithT3172[7].v_Arfcn, 107);
  EXPECT_EQ(s_mac_CurrentCell.v_T3172Id, a_mac_CellWithT3172[4].v_T3172Id);
  rig.in_rr([] {
    s_mac_CurrentCell = {0xFFFFFFFF, 201};
    mac05_14StartT3172(3000);
  });
  EXPECT_EQ(a_mac_CellWithT3172[7].v_Arfcn, 201);  // now the least time left
  for (u16 i : {0, 1, 2, 3, 5, 6, 8, 9}) EXPECT_EQ(a_mac_CellWithT3172[i].v_Arfcn, 100 + i);
}

TEST(MacT3172, TimerLengths) {
  struct Case {
    u32 ms;
    u32 ticks;  // before the expiry
  };
  // Frames of 4.615 ms, two frames a kernel tick: 100 ms are 21 frames, 10 ticks and a part;
  // 5 s are 1083 frames, 541 ticks and a part.
  const Case cases[] = {{100, 10}, {5000, 541}};
  for (const Case& c : cases) {
    Rig rig;
    FirstCell(rig, 62);
    rig.set_state(s_mac_PacketIdle);
    rig.in_rr_now([&] { mac05_14StartT3172(c.ms); });
    rig.run_ticks(c.ticks - 1);
    EXPECT_TRUE(rig.take_all(kRld).empty()) << c.ms;  // still running
    EXPECT_NE(s_mac_CurrentCell.v_T3172Id, 0xFFFFFFFFu);
    rig.run_ticks(3);
    EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_Paging, 0) << c.ms;
    rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
    EXPECT_EQ(s_mac_CurrentCell.v_T3172Id, 0xFFFFFFFFu);
  }
  // T3168 in units of 500 ms: 2 s are 433 frames, 216 ticks and a part (and the tick the
  // kernel adds to a one-shot timer).
  Rig rig;
  u32 left = 0;
  rig.in_rr([&] {
    s_mac_CellInfo.v_T3168Value = 4;
    mac05_55StartT3168();
    const t_TimerID t3168 = Rtk_TimerId(Rtk_Identity(0, kMac), MAC_T3168);
    left = RtkTimerExtractValue(t3168);
    RtkStopTimer(t3168);
  });
  EXPECT_GE(left, 217u);
  EXPECT_LE(left, 218u);
}

TEST(MacT3172, AnExpiryDuringAProcedureLeavesItRunning) {
  struct Case {
    t_RtkState state;
    bool readyAsked;  // the RLC uplink is told it may ask again, MAC waits for its answer
  };
  // Only packet idle waits for the RLC uplink's readiness; a procedure or TBF going on (here a
  // control block refused with a wait, a downlink TBF beside an uplink one) is not given up.
  const Case cases[] = {
      {s_mac_PacketIdle, true}, {s_mac_AccessRejectedForCtrlBlockSending, false}, {s_mac_UpAndDwTbfEstablished, false}};
  for (const Case& c : cases) {
    Rig rig;
    FirstCell(rig, 62);
    rig.set_state(c.state);
    rig.in_rr([] { mac05_14StartT3172(1000); });
    rig.run_ticks(120);
    const auto f = as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND));
    EXPECT_EQ(f.v_Paging, 0);
    EXPECT_EQ(f.v_FilterType, 6);
    EXPECT_EQ(s_mac_CurrentCell.v_T3172Id, 0xFFFFFFFFu);
    if (c.readyAsked) {
      rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
      EXPECT_EQ(rig.state(), s_mac_WaitingForRlcUpReadyRsp);
    } else {
      EXPECT_TRUE(rig.take_all(kRlu).empty());
      EXPECT_EQ(rig.state(), c.state);
    }
  }
}

TEST(MacT3172, ExpiryInTheCurrentCellReleasesItAndInAnotherCellFreesTheRow) {
  Rig rig;
  FirstCell(rig, 62);
  rig.set_state(s_mac_PacketIdle);
  rig.in_rr([] { mac05_14StartT3172(1000); });  // 109 ticks
  const t_TimerID id62 = s_mac_CurrentCell.v_T3172Id;
  // Another cell: T3172 of 62 goes on there.
  rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ, Allowed(70));
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_Paging, 0);
  rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
  rig.in_rr([] { mac05_14StartT3172(20000); });
  EXPECT_EQ(a_mac_CellWithT3172[1].v_Arfcn, 70);
  rig.run_ticks(120);  // 62's expires: nothing to tell anyone
  EXPECT_EQ(a_mac_CellWithT3172[0].v_Arfcn, 0xFFFF);
  EXPECT_EQ(a_mac_CellWithT3172[0].v_T3172Id, 0xFFFFFFFFu);
  EXPECT_EQ(s_mac_CurrentCell.v_T3172Id, a_mac_CellWithT3172[1].v_T3172Id);
  EXPECT_NE(s_mac_CurrentCell.v_T3172Id, id62);
  // Back in 62: not barred any more (paging 0); a new T3172 takes the freed row.
  rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ, Allowed(62));
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_Paging, 0);
  rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
  rig.in_rr([] { mac05_14StartT3172(1000); });
  EXPECT_EQ(a_mac_CellWithT3172[0].v_Arfcn, 62);
  // Into 70 again, where T3172 runs: barred (paging 1); the RLC uplink is not told to go on.
  rig.set_state(s_mac_PacketIdle);
  rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ, Allowed(70));
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_Paging, 1);
  EXPECT_EQ(rig.state(), s_mac_PacketIdle);
  // Its expiry releases the cell: paging 0 and the RLC uplink may ask again.
  rig.run_ticks(2200);
  EXPECT_EQ(as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND)).v_Paging, 0);
  const auto ready = as<t_mac_RalUpMacIsReadyInd>(rig.take(kRlu, RAL_UP_MAC_IS_READY_IND));
  EXPECT_EQ(ready.v_CellChange, 1);
  EXPECT_EQ(ready.v_RespStatus, 1);
  EXPECT_EQ(rig.state(), s_mac_WaitingForRlcUpReadyRsp);
  EXPECT_EQ(a_mac_CellWithT3172[1].v_Arfcn, 0xFFFF);
}

// ---- Start responses -------------------------------------------------------------------------

TEST(MacRr, AStartResponseWithoutSi13OrPsi13IsADecodingError) {
  Rig rig;
  rig.expect_report(0xD0060002);
  rig.in_rr([] {
    const t_mac_PrachCtrlParam ccch = {255, 255, 255, 255};
    const u8* none[8] = {};
    const u8 ccd[16] = {};
    const u8 tlli[4] = {0xC0, 0, 0, 1};
    const u8 ia[23] = {0x3F};
    mac06_00RamStartMacProcedureRsp(&ccch, nullptr, none, nullptr, nullptr, nullptr, ccd, 5, ia, nullptr, nullptr, 1, 0,
                                    0, tlli);
  });
  const auto err = as<t_mac_RamStartMacProcedureErr>(rig.take(kMac, RAM_START_MAC_PROCEDURE_ERR));
  EXPECT_EQ(err.v_MacProcedureType, 1);
  EXPECT_EQ(err.v_ErrCause, 16);
  EXPECT_TRUE(rig.take_all(kMac).empty());  // no start response posted
}

// PSI1 (3GPP TS 44.060 11.2.18): PBCCH_CHANGE_MARK 1, PSI_COUNT_HR 3, GPRS cell options (T3168
// code 2, T3192 code 3, 11-bit access bursts, BS_CV_MAX 10, PAN values 1 2 4), PRACH control
// with persistence levels 1 2 3 4, PCCCH organisation, global power control (ALPHA 7, T_AVG_W 5,
// T_AVG_T 6, Pb 2, PC_MEAS_CHAN 0, N_AVG_I 9).
std::vector<std::uint8_t> Psi1() {
  csn1_bits::Bits b;
  b.f(0x31, 6).f(0, 2).f(1, 3).f(0, 4).f(3, 4).f(4, 6).s("1").f(3, 4).s("0");
  b.f(1, 2).f(2, 3).f(3, 3).f(7, 3).s("1 1").f(10, 4).s("1").f(1, 3).f(2, 3).f(4, 3).s("0");
  b.f(0x1234, 16).f(0xE4, 8).f(5, 4).f(3, 4).s("1").f(1, 4).f(2, 4).f(3, 4).f(4, 4).s("0");
  b.f(1, 2).f(2, 4).f(3, 4).f(7, 4).f(5, 5).f(6, 5).f(2, 4).s("0 0").f(9, 4).s("0 0");
  return b.octets(23);
}

TEST(MacRr, AnUnchangedPsi1PostsNothing) {
  Rig rig;
  const auto psi1 = Psi1();
  const u8 old_levels[4] = {1, 2, 3, 4};
  rig.in_rr([&] { mac06_03RamUpdatePsi1Req(old_levels, psi1.data()); });
  const auto first = as<t_mac_RaaUpdatePsi1Req>(rig.take(kMac, RAA_UPDATE_PSI1_REQ));
  EXPECT_EQ(first.s_GlobalPowCtrlParam.v_Alpha, 7);
  EXPECT_EQ(first.s_GlobalPowCtrlParam.v_NAvgI, 9);
  EXPECT_EQ(first.s_RlcUpParam.v_BsCvMax, 10);
  EXPECT_EQ(first.v_T3192Value, 3);
  EXPECT_EQ(first.v_AccBurstType, 1);
  // Stored by the MAC; the same PSI1 again changes nothing.
  EXPECT_EQ(s_mac_CellInfo.v_T3192Value, 3);
  EXPECT_EQ(s_mac_UpAndDwTbf.s_GlobalPowCtrlParam.v_Alpha, 7);
  rig.in_rr([&] { mac06_03RamUpdatePsi1Req(old_levels, psi1.data()); });
  EXPECT_TRUE(rig.take_all(kMac).empty());
  // Sending access bursts for radio priority 2, whose level was 9: layer 1 gets level 3.
  rig.set_state(s_mac_PrachForUpEstab);
  const u8 other_levels[4] = {1, 2, 9, 4};
  rig.in_rr([&] {
    s_mac_UplinkTbf.s_ChannelReqDesc.v_RadioPrio = 2;
    mac06_03RamUpdatePsi1Req(other_levels, psi1.data());
  });
  EXPECT_TRUE(rig.take_all(kMac).empty());
  EXPECT_EQ(
      as<t_l1a_Macph_PackUpdateFullPccchReq>(rig.take(mac_rig::kL1, MACPH_PACK_UPDATE_FULL_PCCCH_REQ)).PersistenceLevel,
      3);
}

TEST(MacRr, PowerControlAndTimingAdvanceDuringATbf) {
  // PACKET POWER CONTROL/TIMING ADVANCE (44.060 11.2.13), addressed by the global TFI (uplink 4).
  const auto timing = csn1_bits::Bits()
                          .f(0x05, 6)
                          .f(0, 2)
                          .s("0")
                          .f(4, 6)
                          .s("0")
                          .s("0")
                          .s("10")
                          .s("1")
                          .f(33, 6)
                          .s("1")
                          .f(4, 4)
                          .f(2, 3)
                          .s("0");  // TA 33, uplink TA index 4 on TS 2
  // By TQI, power control only: ALPHA 9, gammas on TS 1 (7) and TS 4 (12).
  const auto power = csn1_bits::Bits()
                         .f(0x05, 6)
                         .f(0, 2)
                         .s("111")
                         .f(0x0102, 16)
                         .s("0")
                         .s("0")
                         .s("11")
                         .f(9, 4)
                         .s("0")
                         .s("1")
                         .f(7, 5)
                         .s("0")
                         .s("0")
                         .s("1")
                         .f(12, 5)
                         .s("0")
                         .s("0")
                         .s("0");
  Rig rig;
  rig.set_state(s_mac_UpTbfEstablished);
  rig.in_rr([] {
    mac05_25ResetTbfInfo(3);
    s_mac_UplinkTbf.v_TimeslotAllocUp = 0x48;  // timeslots 1 and 4
  });
  t_mac_RalPeerPwrCtrlTimingAdvReq req;
  const auto t = timing.octets(22);
  std::memcpy(req.a_PacketPwrCtrlTimingAdv, t.data(), 22);
  rig.from_rld(RAL_PEER_PWRCTRL_TIMINGADV_REQ, bytes_of(req));
  const auto ta = as<t_l1a_Macph_PackUpdateTaTxReq>(rig.take(mac_rig::kL1, MACPH_PACK_UPDATE_TA_TX_REQ));
  EXPECT_EQ(ta.TA_TX_Update, 2);  // timing advance only
  EXPECT_EQ(ta.Packet_TA.TA, 33);
  EXPECT_EQ(ta.Packet_TA.UL_TA_Index, 4);
  EXPECT_EQ(ta.Packet_TA.UL_TA_TN, 2);
  const auto p = power.octets(22);
  std::memcpy(req.a_PacketPwrCtrlTimingAdv, p.data(), 22);
  rig.from_rld(RAL_PEER_PWRCTRL_TIMINGADV_REQ, bytes_of(req));
  const auto pc = as<t_l1a_Macph_PackUpdateTaTxReq>(rig.take(mac_rig::kL1, MACPH_PACK_UPDATE_TA_TX_REQ));
  EXPECT_EQ(pc.TA_TX_Update, 1);     // power control only
  EXPECT_EQ(pc.Packet_TA.TA, 0xFF);  // the timing advance went to layer 1 once
  EXPECT_EQ(pc.Gamma[1], 7);
  EXPECT_EQ(pc.Gamma[4], 12);
  EXPECT_EQ(pc.Gamma[2], 0xFF);
  EXPECT_EQ(pc.GlobalPowerControlParam.Alpha, 9);
}

TEST(MacRr, AnImmediateAssignmentWithoutCellInformationIsKeptAndItsBuffersReleasedWhenServed) {
  Rig rig;
  t_mac_RamImmediateAssignForDwReq req{};
  rig.in_rr([&] {
    s_mac_CurrentCell = {0xFFFFFFFF, 62};
    // Blocks holding no IMMEDIATE ASSIGNMENT (message type 0).
    req.p_ImmediateAssignment1 = static_cast<u8*>(RtkGetMemory(400));
    req.p_ImmediateAssignment2 = static_cast<u8*>(RtkGetMemory(400));
    std::memset(req.p_ImmediateAssignment1, 0, 400);
    std::memset(req.p_ImmediateAssignment2, 0, 400);
  });
  rig.from_rr(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, bytes_of(req));
  EXPECT_EQ(Rtk_ClusterOf(req.p_ImmediateAssignment1)->v_Linkcounter, 1);  // kept in WaitingInfos
  // Served in packet idle: not decodable (the codec reports it), dropped, both blocks released.
  rig.expect_report(0xD0081400);
  rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ, Allowed(62));
  rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
  rig.take(kRr, RAM_MAC_IS_READY_IND);
  EXPECT_EQ(Rtk_ClusterOf(req.p_ImmediateAssignment1)->v_Linkcounter, 0);
  EXPECT_EQ(Rtk_ClusterOf(req.p_ImmediateAssignment2)->v_Linkcounter, 0);
  EXPECT_EQ(rig.state(), s_mac_PacketIdle);
}

// ---- Layer 1's contract ------------------------------------------------------------------------

TEST(MacLayer1Contract, TransferAnswersComeInRequestOrderAndPendingOnesAreConsumed) {
  Rig rig;
  rig.set_state(s_mac_UpTbfEstablished);
  // Two transfer requests, the first of which started no new procedure step.
  rig.in_rr([] {
    mac05_25ResetTbfInfo(3);
    mac04_06SendMacphPackTransferReq(3, 2);
    mac04_06SendMacphPackTransferReq(3, 0);
    v_mac_NbNewTransferRequested = 1;
  });
  rig.script_transfer({false, true});
  // The rejection answers the first request and is consumed; the confirmation of the last one is
  // the procedure's, which reports it until the TBF procedures serve it.
  rig.expect_report(MAC_ERR_UNEXPECTED | (47u << 16) | MACPH_PACK_TRANSFER_CNF);
  rig.answer_l1();
  EXPECT_EQ(v_mac_NbNewTransferRequested, 0);
  EXPECT_EQ(rig.state(), s_mac_UpTbfEstablished);
}

TEST(MacLayer1Contract, EveryAccessBurstIsReported) {
  Rig rig;
  rig.set_state(s_mac_AccessRejectedOrQueuedForUpEstab);
  rig.set_bursts(3);
  rig.in_rr([] {
    const t_mac_PrachParam p = {1, 2, 3, 4};
    mac04_03SendMacphPackFullPccchReq(&p, 13);
  });
  rig.answer_l1();  // one MACPH_PACK_ALOHA_52_IND per burst
  for (u16 b = 0; b < 3; ++b) {
    const auto f = as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND));
    EXPECT_EQ(f.s_PacketReqRef.v_RandomAccessInfo, 0x78 + b);
    EXPECT_EQ(f.s_PacketReqRef.v_FrameNumber, 100 + 13 * b);
  }
}

// ---- The RLC's primitives ----------------------------------------------------------------------

TEST(MacRlc, TbfTypeOfTheEstablishmentConfirmation) {
  struct Case {
    u8 mode;
    u16 granted, octets;
    u8 contention;
    u8 type;
  };
  const Case cases[] = {
      {MAC_MODE_FIXED, 10, 100, 0, 0},  // contention unresolved: open-ended whatever was granted
      {MAC_MODE_FIXED, 10, 100, 1, 1},  {MAC_MODE_FIXED, 10, 0, 1, 0},
      {MAC_MODE_DYNAMIC, 10, 0, 0, 1},  // close-ended: blocks were granted
      {MAC_MODE_DYNAMIC, 0, 100, 1, 0},
  };
  Rig rig;
  for (const Case& c : cases) {
    rig.in_rr([&] {
      mac05_25ResetTbfInfo(3);
      s_mac_UpAndDwTbf.v_MacMode = c.mode;
      s_mac_UplinkTbf.v_NbBlocksGranted = c.granted;
      s_mac_UplinkTbf.s_ChannelReqDesc.v_NbOctetCount = c.octets;
      s_mac_UplinkTbf.v_UpTfi = 7;
      s_mac_UplinkTbf.v_TimeslotAllocUp = 0x10;
      s_mac_Flags.v_RetryBit = 1;
      s_mac_CellInfo.s_RlcUpParam = {15, 1, 2, 3};
      mac01_00SendRalUpTbfEstablishCnf(c.contention);
    });
    const auto cnf = as<t_mac_RalUpTbfEstablishCnf>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_CNF));
    EXPECT_EQ(cnf.v_TbfType, c.type) << int(c.mode) << " " << c.granted << " " << c.octets << " " << int(c.contention);
    EXPECT_EQ(s_mac_UplinkTbf.v_TbfType, c.type);
    EXPECT_EQ(cnf.v_ContentionStatus, c.contention);
    EXPECT_EQ(cnf.v_MacMode, c.mode);
    EXPECT_EQ(cnf.v_UpTfi, 7);
    EXPECT_EQ(cnf.v_TimeslotAllocUp, 0x10);
    EXPECT_EQ(cnf.v_RetryBit, 1);
    EXPECT_EQ(cnf.s_RlcUpParam.v_BsCvMax, 15);
    EXPECT_EQ(cnf.v_DataCs, 0xFF);  // not given
  }
}

TEST(MacRlc, TheStoredStateIsEnteredOnceBothAbortResponsesAreIn) {
  for (const bool up_first : {true, false}) {
    Rig rig;
    rig.in_rr([] {
      s_mac_CurrentCell.v_Arfcn = 62;
      s_mac_Flags.v_AbortUpTbf = 1;
      s_mac_Flags.v_AbortDwTbf = 1;
    });
    rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ, Allowed(62));  // same cell: PacketIdle, stored
    rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
    rig.take(kRr, RAM_MAC_IS_READY_IND);
    EXPECT_EQ(rig.state(), s_mac_WaitingInfos);
    EXPECT_EQ(p_mac_AbortTbfNextState, s_mac_PacketIdle);
    if (up_first) {
      rig.from_rlu(RAL_UP_TBF_ABORT_RSP);
    } else {
      rig.from_rld(RAL_DW_TBF_ABORT_RSP);
    }
    EXPECT_EQ(rig.state(), s_mac_WaitingInfos) << up_first;  // the other is still awaited
    if (up_first) {
      rig.from_rld(RAL_DW_TBF_ABORT_RSP);
    } else {
      rig.from_rlu(RAL_UP_TBF_ABORT_RSP);
    }
    EXPECT_EQ(rig.state(), s_mac_PacketIdle) << up_first;
    EXPECT_EQ(p_mac_AbortTbfNextState, nullptr);
  }
}

TEST(MacRlc, AFurtherAccessBurstUpdatesTheFilterAndTheRetryBit) {
  Rig rig;
  rig.set_state(s_mac_AccessRejectedOrQueuedForUpEstab);
  rig.from_l1(MACPH_PACK_ALOHA_52_IND, bytes_of(t_l1a_Macph_PackAloha52Ind{4321, 0x7A}));
  const auto f = as<t_mac_RalRefToFilterInd>(rig.take(kRld, RAL_REF_TO_FILTER_IND));
  EXPECT_EQ(f.v_Paging, 2);  // paging left as it is
  EXPECT_EQ(f.v_FilterType, 1);
  EXPECT_EQ(f.s_PacketReqRef.v_FrameNumber, 4321);
  EXPECT_EQ(f.s_PacketReqRef.v_RandomAccessInfo, 0x7A);
  EXPECT_EQ(f.v_RetryBit, 1);
  EXPECT_EQ(s_mac_Flags.v_RetryBit, 1u);
  // A burst layer 1 could not send (no random reference) changes nothing.
  rig.from_l1(MACPH_PACK_ALOHA_52_IND, bytes_of(t_l1a_Macph_PackAloha52Ind{4400, 0xFFFF}));
  EXPECT_TRUE(rig.take_all(kRld).empty());
}

// ---- Control blocks RR wants sent during a TBF ------------------------------------------------------

TEST(MacRr, ControlBlocksInATbfGoToLayer1AndAreAnswered) {
  Rig rig;
  rig.set_state(s_mac_UpTbfEstablished);
  t_mac_RamSendCtrlBlockReq req;
  std::memset(req.a_CtrlBlock, 0x2B, 23);
  req.a_CtrlBlock[0] = 0;
  req.a_CtrlBlock[1] = 0x04 << 2;  // PACKET MEASUREMENT REPORT: before other blocks
  rig.from_rr(RAM_SEND_CTRL_BLOCK_REQ, bytes_of(req));
  EXPECT_EQ(s_mac_MpPackTxPdchReq.pdu_up.pacch_nb.priority, 2);
  EXPECT_EQ(s_mac_MpPackTxPdchReq.exec_time.tdma_frame, 0xFFFF);  // the next opportunity
  auto blocks = rig.answer_queued(true);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0][0], 0x40);  // uplink control block MAC header
  EXPECT_EQ(blocks[0][1], 0x10);
  rig.take(kRr, RAM_SEND_CTRL_BLOCK_CNF);
  // With the retry bit set, and rejected by layer 1.
  rig.in_rr([] { s_mac_Flags.v_RetryBit = 1; });
  req.a_CtrlBlock[1] = 0x08;
  rig.from_rr(RAM_SEND_CTRL_BLOCK_REQ, bytes_of(req));
  EXPECT_EQ(s_mac_MpPackTxPdchReq.pdu_up.pacch_nb.priority, 0);
  blocks = rig.answer_queued(false);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0][0], 0x41);
  EXPECT_EQ(as<t_mac_Reject>(rig.take(kRr, RAM_SEND_CTRL_BLOCK_REJ)).v_RejCause, 1);
}

TEST(MacRr, RequestsTheMacCannotServeNowAreRefused) {
  Rig rig;  // no cell yet
  t_mac_RamSendCtrlBlockReq req;
  std::memset(req.a_CtrlBlock, 0x2B, 23);
  rig.from_rr(RAM_SEND_CTRL_BLOCK_REQ, bytes_of(req));
  EXPECT_EQ(as<t_mac_Reject>(rig.take(kRr, RAM_SEND_CTRL_BLOCK_REJ)).v_RejCause, 18);
  rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, bytes_of(t_mac_RalUpTbfEstablishReq{3, 0, 1, 2, 0xC0000001, 100, 0, 0}));
  EXPECT_EQ(as<t_mac_Reject>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_REJ)).v_RejCause, 18);
  EXPECT_EQ(rig.state(), s_mac_WaitingInfos);
}

}  // namespace
