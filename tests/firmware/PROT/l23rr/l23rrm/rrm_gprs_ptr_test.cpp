// RR in packet transfer: MM's RR_ACT_REQ (a change to circuit mode only goes through the MAC's
// abort, cause 14, or a reselection on a PBCCH cell), a packet procedure the MAC asks for during a
// transfer (only type 3 starts), a PACKET CELL CHANGE FAILURE that waited for the MAC, and the
// MAC's confirmations of control blocks: the NC report goes out block by block (GSM 04.60
// 11.2.9, read back with tshark's gsm_rlcmac_ul) and under NC2 the handset then stays in non-DRX
// for NC_NON_DRX_PERIOD (04.60 11.2.23: code 2 is 0.48 s).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "l1a_prim.h"
#include "l23lint.h"
#include "l23mac.h"
#include "l23rlcdw.h"
#include "l23rrm.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrm_task_rig.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"
#include "rrml1.h"
#include "tshark.h"

namespace {

using rrm_task_rig::Record;
using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kL1 = 0, kMac = 2, kRr = 3, kRlcDw = 7, kMm = 16, kGmm = 17;
// MCC 262, MNC 42, LAC 0x1234.
constexpr u8 kLai[5] = {0x62, 0xF2, 0x24, 0x12, 0x34};

t_InstanceCtx* RrInstance() {
  const t_ProcessTaskSpecification& where = s_ProcessImplementationTable[kRr];
  const t_ProcessDescriptor& d = where.p_TaskDescriptors->p_AllProcessDescriptors[where.v_ProcessNumberInTask];
  return d.u_PtrProcess.p_Fsm->p_InstanceCtxTop;
}

class Rig : public rrm_task_rig::Rig {
 public:
  explicit Rig(bool pbcch = false) {
    settle();
    call_in(kGmm, [pbcch] {
      rrm_task_rig::CampedOnGprsCell62(s_rrm_Ptr);
      a_rrm_CellList[0].PbcchPresentFlag = pbcch ? 1 : 0;
      std::memcpy(a_rrm_CellList[0].lai, kLai, 5);
      std::memcpy(&s_rrm_SelectedPlmn, kLai, 3);
      v_rrm_MacProcedure_AbortCause = 0;
      v_rrm_AcqInProgress = 0;
      v_rrm_MacIsReady = 0;
      v_rrm_CellChangeFailureReportPending = 0;
      v_rrm_EntireNcReportSent = 255;
      v_rrm_ExtMode = 0;
      v_rrm_NonDrxFlags = 0;
      s_rrm_Flags.rr_act_rsp_awaited = 0;
    });
    settle();
    clear();
  }
  t_RtkState state() const { return RrInstance()->p_ActiveState; }
};

Bytes ActReq(u8 mode) {
  T_rr_act_req r{};
  std::memcpy(r.sel_plmn, kLai, 3);
  r.ms_mode = mode;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
  return Bytes(p, p + sizeof r);
}

Bytes MacProcedure(u8 type) {
  t_mac_RamStartMacProcedureInd r{};
  r.v_MacProcedureType = type;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
  return Bytes(p, p + sizeof r);
}

// The block handed to the MAC as the air carries it (the MAC's control-block header first).
Bytes AirBlock(const power_rig::Received& r) {
  const auto b = Record<t_mac_RamSendCtrlBlockReq>(r);
  Bytes out(b.a_CtrlBlock, b.a_CtrlBlock + 23);
  out[0] = 0x40;
  return out;
}

}  // namespace

TEST(RrGprsTransfer, ActReqInTransfer) {
  struct Case {
    const char* what;
    bool pbcch, t3134;
    u8 mode;
    bool cnf;   // RR_ACT_CNF at once
    u8 abort;   // the MAC asked to abort with this cause, 0 none
    u8 reason;  // the reselection started, RRM_REASON_NONE none
  };
  const Case cases[] = {
      {"same mode", false, false, 3, true, 0, RRM_REASON_NONE},
      {"to packet only", false, false, 2, true, 0, RRM_REASON_NONE},
      {"to circuit only without PBCCH", false, false, 1, false, 14, RRM_REASON_NONE},
      {"to circuit only with PBCCH", true, false, 1, false, 14, 18},
      {"to circuit only during an RR cell change order", true, true, 1, false, 14, RRM_REASON_NONE},
  };
  for (const Case& k : cases) {
    Rig rig(k.pbcch);
    if (k.t3134) rig.in_task([] { rrm51_09StartTimer(T3134); });
    rig.send(kMm, kRr, RR_ACT_REQ, ActReq(k.mode));
    rig.settle();
    EXPECT_EQ(v_rrm_MsMode, k.mode) << k.what;
    EXPECT_EQ(rig.sent_to(kMm, RR_ACT_CNF).size(), k.cnf ? 1u : 0u) << k.what;
    EXPECT_EQ(v_rrm_CellReselectReason, k.reason) << k.what;
    if (k.reason == RRM_REASON_NONE) {
      EXPECT_EQ(rig.state(), s_rrm_Ptr) << k.what;
    }
    if (k.abort == 0) {
      if (k.reason == RRM_REASON_NONE) {
        EXPECT_TRUE(rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ).empty()) << k.what;
      }
      continue;
    }
    // RR stays in transfer until the MAC confirms; the confirmation of cause 14 decides then.
    ASSERT_EQ(rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ).size(), 1u) << k.what;
    EXPECT_EQ(v_rrm_MacProcedure_AbortCause, k.abort) << k.what;
    EXPECT_EQ(v_rrm_T3134Running, k.t3134 ? 1 : 0) << k.what;
  }
}

// Circuit mode only on a PBCCH cell during a transfer: reselection 18 names the camped cell itself
// as its target (marked tried in this search) and has the MAC let go with abort cause 14; layer 1
// gets no order while the MAC runs the transfer. The MAC's confirmation, or the guard's expiry
// when none comes, takes the handset to GSM idle on the same cell (PH_IDLE_REQ with its paging
// block, no system information requested), MM gets RR_ACT_CNF, and the reselection is over.
TEST(RrGprsTransfer, CircuitOnlyOnAPbcchCellReturnsToGsmIdleOnTheSameCell) {
  for (const bool confirmed : {true, false}) {
    const char* what = confirmed ? "confirmed" : "guard expiry";
    Rig rig(true);
    rig.send(kMm, kRr, RR_ACT_REQ, ActReq(1));
    rig.settle();
    EXPECT_EQ(rig.state(), s_rrm_Ptr) << what;
    EXPECT_EQ(v_rrm_CellReselectReason, 18) << what;
    ASSERT_EQ(rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ).size(), 1u) << what;
    EXPECT_EQ(v_rrm_MacProcedure_AbortCause, 14) << what;
    EXPECT_EQ(p_rrm_TargetCellPtr, p_rrm_CampedCellPtr) << what;
    ASSERT_NE(p_rrm_CampedCellPtr, nullptr) << what;
    EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, 62) << what;
    EXPECT_TRUE(p_rrm_CampedCellPtr->flags & RRM_CELL_EXCLUDED) << what;
    EXPECT_EQ(v_rrm_TimerCellReselectRunning, 1) << what << ": the reselection is supervised";
    for (const u16 op : {PH_IDLE_REQ, PH_IS_BCCH_REQ, PH_PACK_IDLE_51_REQ, PH_PACK_IDLE_52_REQ}) {
      EXPECT_TRUE(rig.sent_to(kL1, op).empty()) << what << ": layer-1 order " << op << " during the transfer";
    }
    EXPECT_TRUE(rig.sent_to(kMm, RR_ACT_CNF).empty()) << what;

    rig.clear();
    // Layer 1 of this rig knows no cell: the idle order is taken off its way and read as sent.
    rig.lose(kL1, PH_IDLE_REQ);
    if (confirmed) {
      rig.send(kMac, kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
      rig.settle();
    } else {
      rig.run_for(board::from_ms(5100));
      EXPECT_TRUE(rig.has_report(0x0C1E2300 | 14)) << "the guard's report names the pending cause";
    }
    EXPECT_EQ(rig.state(), s_rrm_Idl) << what;
    const auto idle = rig.sent_to(kL1, PH_IDLE_REQ);
    ASSERT_EQ(idle.size(), 1u) << what;
    const auto req = Record<Ph_IdleReq_t>(idle[0]);
    EXPECT_EQ(req.Arfcn, 62) << what;
    EXPECT_EQ(req.SysReq, 0) << what;
    EXPECT_LT(req.NoMulti51Pch, 0xFE) << what << ": the paging block is given";
    EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_NORMAL) << what;
    EXPECT_EQ(rig.sent_to(kMm, RR_ACT_CNF).size(), 1u) << what;
    EXPECT_EQ(v_rrm_CellReselectReason, RRM_REASON_NONE) << what;
    EXPECT_EQ(p_rrm_TargetCellPtr, nullptr) << what;
    EXPECT_EQ(v_rrm_TimerCellReselectRunning, 0) << what;
    EXPECT_EQ(v_rrm_TimerCellResOnCampedAllowed, 0) << what;
    // Nothing of the reselection is left to expire in idle.
    rig.clear();
    rig.run_for(board::from_ms(11000));
    EXPECT_EQ(rig.state(), s_rrm_Idl) << what;
    EXPECT_TRUE(rig.sent_to(kL1, PH_POWER_REQ).empty()) << what;
  }
}

TEST(RrGprsTransfer, OnlyAnAssignedProcedureStartsDuringATransfer) {
  struct Case {
    u8 type;
    bool act_rsp_awaited;
    bool starts;
  };
  const Case cases[] = {{0, false, false}, {1, false, false}, {2, false, false},
                        {3, false, true},  {4, false, false}, {3, true, false}};
  for (const Case& k : cases) {
    Rig rig;
    rig.in_task([&k] { s_rrm_Flags.rr_act_rsp_awaited = k.act_rsp_awaited ? 1 : 0; });
    rig.send(kMac, kRr, RAM_START_MAC_PROCEDURE_IND, MacProcedure(k.type));
    rig.settle();
    const std::string what = "type " + std::to_string(k.type) + (k.act_rsp_awaited ? " awaiting RR_ACT_RSP" : "");
    EXPECT_EQ(rig.state(), s_rrm_Ptr) << what;
    EXPECT_EQ(v_rrm_MacProcedure_Type, k.type) << what;  // kept
    EXPECT_EQ(rig.start_answers().size(), k.starts ? 1u : 0u) << what;
    const auto err = rig.sent_to(kMac, RAM_START_MAC_PROCEDURE_ERR);
    ASSERT_EQ(err.size(), k.starts ? 0u : 1u) << what;
    if (!k.starts) {
      EXPECT_EQ(Record<t_mac_RamStartMacProcedureErr>(err[0]).v_ErrCause, 16) << what;
    }
  }
}

TEST(RrGprsTransfer, AWaitingCellChangeFailureGoesWhenTheMacIsReadyOnTheOldCell) {
  struct Case {
    const char* what;
    u16 old_arfcn;
    bool sent;
  };
  const Case cases[] = {{"back on the old cell", 62, true}, {"still on another cell", 70, false}};
  for (const Case& k : cases) {
    Rig rig;
    rig.in_task([&k] {
      v_rrm_OldCellArfcn = k.old_arfcn;
      s_rrm_PackCellChOrder.ArfcnTargetCell = 70;
      s_rrm_PackCellChOrder.BsicTargetCell = 0x23;
      const u8 tlli[4] = {0xC0, 0xDE, 0x12, 0x34};
      std::memcpy(a_rrm_Tlli, tlli, 4);
      rrm84_08SetCause(1);
      rrm84_09SetParamForFailureReport();
      rrm51_09StartTimer(T3176);
    });
    rig.send(kMac, kRr, RAM_START_MAC_PROCEDURE_IND, MacProcedure(1));
    rig.settle();
    const auto blocks = rig.sent_to(kMac, RAM_SEND_CTRL_BLOCK_REQ);
    ASSERT_EQ(blocks.size(), k.sent ? 1u : 0u) << k.what;
    EXPECT_EQ(v_rrm_CellChangeFailureReportPending, k.sent ? 2 : 1) << k.what;
    if (!k.sent) continue;
    // The MAC confirms the block: the report is delivered and T3176 stops.
    rig.send(kMac, kRr, RAM_SEND_CTRL_BLOCK_CNF);
    rig.settle();
    EXPECT_EQ(v_rrm_T3176Running, 0) << k.what;
    EXPECT_EQ(v_rrm_CellChangeFailureReportPending, 0) << k.what;
    EXPECT_EQ(v_rrm_MacIsReady, 1) << k.what;
    if (!tshark::present()) continue;
    const std::string t = tshark::dissect(AirBlock(blocks[0]), "gsm_rlcmac_ul");
    EXPECT_NE(t.find("PACKET_CELL_CHANGE_FAILURE"), std::string::npos) << t;
    EXPECT_NE(t.find("ARFCN: 70"), std::string::npos) << t;
    EXPECT_NE(t.find("BSIC: 35"), std::string::npos) << t;
    EXPECT_NE(t.find("CAUSE: No response on target cell (1)"), std::string::npos) << t;
  }
}

TEST(RrGprsTransfer, NcReportGoesBlockByBlockAndNc2KeepsTheHandsetOutOfDrx) {
  Rig rig;
  rig.in_task([] {
    const u8 tlli[4] = {0xC0, 0x01, 0xD0, 0x0D};
    std::memcpy(a_rrm_Tlli, tlli, 4);
    s_rrm_NcParamStruct.NcOrder = RRM_NC2;
    s_rrm_NcParamStruct.NcNonDrxPeriod = 2;
    t_NcMeasRepStructType& r = s_rrm_PackNcMeasReport;
    r = t_NcMeasRepStructType{};
    r.NcMode = 1;
    r.RxLevServCell = 40;
    r.NoOfNcMeas = RRM_CSN_NC_ENTRIES;
    for (u8 i = 0; i < RRM_CSN_NC_ENTRIES; ++i) {
      r.s_NcMeasList[i].Frequency_N = i;
      r.s_NcMeasList[i].BsicFlag = 1;
      r.s_NcMeasList[i].Bsic_N = static_cast<u8>(0x10 + i);
      r.s_NcMeasList[i].RxLev_N = static_cast<u8>(30 + i);
    }
    // The first block as the NC measurement indication sends it.
    v_rrm_Csn1EncodInitFlag = 1;
    rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, RRM_CSN_NC_REPORT);
    v_rrm_MacIsReady = 1;
    rrm70_03CreSendCtrlBlockReq();
  });
  ASSERT_EQ(v_rrm_EntireNcReportSent, 0);  // seven entries with their BSICs need more than one block
  std::vector<Bytes> blocks;
  for (const auto& b : rig.sent_to(kMac, RAM_SEND_CTRL_BLOCK_REQ)) blocks.push_back(AirBlock(b));
  for (int guard = 0; guard < 8 && v_rrm_EntireNcReportSent != 255; ++guard) {
    rig.clear();
    rig.send(kMac, kRr, RAM_SEND_CTRL_BLOCK_CNF);
    rig.settle();
    for (const auto& b : rig.sent_to(kMac, RAM_SEND_CTRL_BLOCK_REQ)) blocks.push_back(AirBlock(b));
  }
  EXPECT_EQ(v_rrm_EntireNcReportSent, 255);
  ASSERT_GE(blocks.size(), 2u);
  ASSERT_LE(blocks.size(), 7u);
  // NC2: non-DRX for NC_NON_DRX_PERIOD, the RLC told.
  EXPECT_EQ(v_rrm_NonDrxFlags & 0x02, 0x02);
  EXPECT_EQ(v_rrm_NonDrxTimerValue, 48);
  EXPECT_EQ(v_rrm_T_NON_DRX_Running, 1);
  const auto cfg = rig.sent_to(kRlcDw, RLM_DW_UPDATE_CONFIG_REQ);
  ASSERT_EQ(cfg.size(), 1u);
  EXPECT_EQ(Record<t_rld_RlmDwUpdateConfigReq>(cfg[0]).v_DrxMode, 1);
  if (!tshark::present()) return;
  std::vector<std::uint64_t> freqs;
  for (const Bytes& b : blocks) {
    const std::string t = tshark::dissect(b, "gsm_rlcmac_ul");
    EXPECT_NE(t.find("PACKET_MEASUREMENT_REPORT"), std::string::npos) << t;
    EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
    for (auto f : tshark::field_values(t, "FREQUENCY_N")) freqs.push_back(f);
  }
  // Every entry exactly once, in order, over the blocks.
  EXPECT_EQ(freqs, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6}));
}

// ---- PSI1 / SI13 supervision in transfer (04.60 5.5.1.1: read at least every 30 s, lost after 60 s) --------

namespace {
struct DecodeAsked {
  std::uint16_t op;  // 0 nothing asked
  u8 mode;
  u16 what;
};

DecodeAsked Asked(const Rig& rig) {
  const auto si = rig.sent_to(kL1, PH_PACK_SI_DECODE_REQ);
  const auto psi = rig.sent_to(kL1, PH_PACK_PSI_DECODE_REQ);
  if (si.size() + psi.size() != 1) return {static_cast<std::uint16_t>(si.size() + psi.size() == 0 ? 0 : 0xFFFF), 0, 0};
  if (!si.empty()) {
    const auto r = Record<t_l1a_Ph_PackSiDecodeReq>(si[0]);
    return {PH_PACK_SI_DECODE_REQ, r.SI_Decoding.SI_DecodingMode, r.SI_Decoding.SI_ToDecode};
  }
  const auto r = Record<t_l1a_Ph_PackPsiDecodeReq>(psi[0]);
  return {PH_PACK_PSI_DECODE_REQ, r.PSI_Decoding.PSI_DecodingMode, r.PSI_Decoding.PSI_ToDecode};
}
}  // namespace

TEST(RrGprsTransfer, Psi1OrSi13IsAskedForAgainAfter30Seconds) {
  struct Case {
    const char* what;
    bool pbcch;
    u8 acq;
    bool l1_in_transfer;
    DecodeAsked want;
    u8 psi_on_pbcch;
  };
  const Case cases[] = {
      {"SI13 on the normal BCCH", false, 0, true, {PH_PACK_SI_DECODE_REQ, 1, 0x0200}, 2},
      {"PSI1 in steady monitoring", true, 0, true, {PH_PACK_PSI_DECODE_REQ, 1, 2}, 3},
      {"PSI1 during a partial acquisition", true, 1, true, {PH_PACK_PSI_DECODE_REQ, 3, 1}, 3},
      {"layer 1 not yet in transfer", true, 0, false, {0, 0, 0}, 0},
  };
  for (const Case& k : cases) {
    Rig rig(k.pbcch);
    rig.in_task([&k] {
      a_rrm_CellList[0].Si13PositionKnownFlag = 1;
      a_rrm_CellList[0].si13_location = 0;
      v_rrm_AcqInProgress = k.acq;
      v_rrm_sysinfo_Flags = 0;
      v_rrm_PsiOnPbcch = 0;
      v_rrm_L1aNotYetInPtr = k.l1_in_transfer ? 0 : 1;
      rrm51_09StartTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
      v_rrm_PSI_1_13_RECEIPT = 1;
    });
    rig.run_for(board::from_ms(29500));
    EXPECT_EQ(Asked(rig).op, 0) << k.what;
    rig.run_for(board::from_ms(1000));
    const DecodeAsked got = Asked(rig);
    EXPECT_EQ(got.op, k.want.op) << k.what;
    EXPECT_EQ(got.mode, k.want.mode) << k.what;
    EXPECT_EQ(got.what, k.want.what) << k.what;
    EXPECT_EQ(v_rrm_PsiOnPbcch, k.psi_on_pbcch) << k.what;
    EXPECT_EQ(v_rrm_PSI_1_13_RECEIPT, 0) << k.what;
    EXPECT_EQ(rig.state(), s_rrm_Ptr) << k.what;
    // The supervision goes on: 30 s later the same request again.
    rig.clear();
    rig.in_task([] { v_rrm_PsiOnPbcch = 0; });
    rig.run_for(board::from_ms(30000));
    EXPECT_EQ(Asked(rig).op, k.want.op) << k.what;
    EXPECT_EQ(v_rrm_PsiOnPbcch, k.psi_on_pbcch) << k.what;
  }
}

TEST(RrGprsTransfer, Psi1AndSi13MissingFor60SecondsLeavesTheCell) {
  Rig rig;
  rig.in_task([] { rrm51_09StartTimer(T_PSI_1_13); });
  rig.run_for(board::from_ms(59500));
  EXPECT_EQ(rig.state(), s_rrm_Ptr);
  rig.run_for(board::from_ms(1000));
  // Reselection 12 from transfer: the MAC lets go first (abort cause 3), RR stays until it confirms.
  EXPECT_EQ(rig.state(), s_rrm_Ptr);
  EXPECT_EQ(v_rrm_CellReselectReason, 12);
  ASSERT_EQ(rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ).size(), 1u);
  EXPECT_EQ(v_rrm_MacProcedure_AbortCause, 3);
  // Confirmed: with no neighbour to go to, a selection starts (Sel).
  rig.send(kMac, kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Sel);
}

TEST(RrGprsTransfer, Layer1InTransferGetsTheDecodingRequestItMissed) {
  struct Case {
    const char* what;
    bool pbcch;
    u8 acq;
    u8 receipt;
    u16 awaited;
    DecodeAsked want;
  };
  const Case cases[] = {
      {"nothing read yet, no PBCCH", false, 0, 0, 0, {PH_PACK_SI_DECODE_REQ, 1, 0x0200}},
      {"SI13 already read", false, 0, 1, 0, {0, 0, 0}},
      {"partial PSI acquisition", true, 1, 1, 0, {PH_PACK_PSI_DECODE_REQ, 3, 1}},
      {"complete PSI acquisition", true, 2, 0, 0, {0, 0, 0}},
      {"SI acquisition before SI13", false, 4, 0, 0x0012, {PH_PACK_SI_DECODE_REQ, 1, 0x0212}},
      {"SI acquisition after SI13", false, 5, 1, 0x000C, {PH_PACK_SI_DECODE_REQ, 1, 0x000C}},
  };
  for (const Case& k : cases) {
    Rig rig(k.pbcch);
    rig.in_task([&k] {
      a_rrm_CellList[0].Si13PositionKnownFlag = 1;
      a_rrm_CellList[0].si13_location = 0;
      v_rrm_AcqInProgress = k.acq;
      v_rrm_sysinfo_Flags = k.awaited;
      v_rrm_PSI_1_13_RECEIPT = k.receipt;
      v_rrm_L1aNotYetInPtr = 1;
    });
    rig.send(kMac, kRr, RAM_L1_CHANGE_STATE_IND, Bytes{2});
    rig.settle();
    EXPECT_EQ(v_rrm_L1aNotYetInPtr, 0) << k.what;
    const DecodeAsked got = Asked(rig);
    EXPECT_EQ(got.op, k.want.op) << k.what;
    EXPECT_EQ(got.mode, k.want.mode) << k.what;
    EXPECT_EQ(got.what, k.want.what) << k.what;
  }
}

// ---- Back on the old cell after a failed cell change order (04.60 8.4.2) -------------------------------------

TEST(RrGprsReturnToOldCell, TheKeptPsisAndPacketChannelAreTakenBackAndRrCampsInI52) {
  struct Case {
    const char* what;
    u8 act_req_received;
    std::uint16_t to_mm;
  };
  const Case cases[] = {{"MM waits for an activation", 1, RR_ACT_CNF}, {"no activation asked", 0, RR_ACT_IND}};
  for (const Case& k : cases) {
    Rig rig(true);
    rig.in_task([&k] {
      RrInstance()->p_ActiveState = s_rrm_Psa;
      v_rrm_ActReqReceived = k.act_req_received;
      // What was kept of the old cell 62 before the move.
      v_rrm_OldCellArfcn = 62;
      v_rrm_OldCellPsiStored = 1;
      s_rrm_SysInfoBit_old = s_rrm_SysInfoBit;
      s_rrm_SysInfoBit_old.a_Psi1[0] = 0x31;
      s_rrm_SysInfoBit_old.Psi2Count = 3;
      v_rrm_PsiRcvFlagsOld = RRM_PSI1_RCV | RRM_PSI2_RCV | RRM_PSI3_RCV;
      s_rrm_CellChannelDescOld = s_rrm_CellChannelDesc;
      s_rrm_CellChannelDescOld.rf_cell_channels[0] = 17;
      v_rrm_TscOld = 5;
      v_rrm_MAOI_Old = 9;
      v_rrm_ARFCN_Old = 70;
      // What the target left.
      s_rrm_SysInfoBit.a_Psi1[0] = 0x77;
      v_rrm_PsiRcvFlags = 0;
      v_rrm_Tsc = 1;
      v_rrm_MAOI = 2;
      v_rrm_ARFCN = 80;
      v_rrm_NonDrxFlags = 0x02;
      a_rrm_CellList[0].PbcchPresentFlag = 0;
      v_rrm_LastCampedArfcn = 70;
    });
    rig.send(kL1, kRr, PH_PACK_REESTAB_CNF);
    rig.settle();
    EXPECT_EQ(rig.state(), s_rrm_I52) << k.what;
    EXPECT_EQ(v_rrm_ReturnToOldCell, 1) << k.what;
    EXPECT_EQ(s_rrm_SysInfoBit.a_Psi1[0], 0x31) << k.what;
    EXPECT_EQ(s_rrm_SysInfoBit.Psi2Count, 3) << k.what;
    EXPECT_EQ(v_rrm_PsiRcvFlags, RRM_PSI1_RCV | RRM_PSI2_RCV | RRM_PSI3_RCV) << k.what;
    EXPECT_EQ(s_rrm_CellChannelDesc.rf_cell_channels[0], 17) << k.what;
    EXPECT_EQ(v_rrm_Tsc, 5) << k.what;
    EXPECT_EQ(v_rrm_MAOI, 9) << k.what;
    EXPECT_EQ(v_rrm_ARFCN, 70) << k.what;
    EXPECT_EQ(a_rrm_CellList[0].PbcchPresentFlag, 1) << k.what;
    EXPECT_EQ(v_rrm_NonDrxFlags, 0) << k.what;
    EXPECT_EQ(v_rrm_LastCampedArfcn, 62) << k.what;
    EXPECT_EQ(rig.sent_to(kMm, k.to_mm).size(), 1u) << k.what;
    const auto idle = rig.sent_to(kL1, PH_PACK_IDLE_52_REQ);
    ASSERT_EQ(idle.size(), 1u) << k.what;
    EXPECT_EQ(Record<t_l1a_Ph_PackIdle52Req>(idle[0]).Arfcn, 62) << k.what;
    // Steady packet idle with DRX again (the non-DRX period of the transfer is over).
    EXPECT_EQ(Record<t_l1a_Ph_PackIdle52Req>(idle[0]).PagingAction, 0) << k.what;
  }
}

TEST(RrGprsReturnToOldCell, WithoutKeptPsisTheConfirmationIsReportedAndPsaReadsOn) {
  Rig rig(true);
  rig.in_task([] {
    RrInstance()->p_ActiveState = s_rrm_Psa;
    v_rrm_OldCellPsiStored = 0;
    v_rrm_ReturnToOldCell = 0;
  });
  rig.send(kL1, kRr, PH_PACK_REESTAB_CNF);
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Psa);
  EXPECT_EQ(v_rrm_ReturnToOldCell, 0);
  EXPECT_TRUE(rig.has_report(RRM_ERR_REESTAB_WITHOUT_OLD_PSI));
  EXPECT_TRUE(rig.sent_to(kL1, PH_PACK_IDLE_52_REQ).empty());
}

// A reselection that starts in transfer (here a packet-mode layer-1 failure, reason 2, with a
// synchronised neighbour to go to) first has the MAC let go of its procedure (abort cause 3):
// layer 1 is given no idle or BCCH order while the MAC still runs the transfer. The reselection
// goes on when the MAC confirms.
TEST(RrGprsTransfer, AReselectionInTransferWaitsForTheMacAbort) {
  Rig rig;
  rig.in_task([] {
    rrm60_23InitCell(&a_rrm_CellList[1]);
    a_rrm_CellList[1].bcch_arfcn = 75;
    a_rrm_CellList[1].rx_level = 45;
    a_rrm_CellList[1].c1 = 45;
    a_rrm_CellList[1].flags = 0;
    std::memcpy(a_rrm_CellList[1].lai, kLai, 5);
    rrm60_SetBsicState(&a_rrm_CellList[1], RRM_BSIC_SYNC);
    a_rrm_CellList[2].bcch_arfcn = RRM_NO_ARFCN;
    v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
  });
  rig.clear();
  rig.send(kL1, kRr, PH_PACK_ERROR_IND, Bytes{2});
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Ptr);
  ASSERT_EQ(rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ).size(), 1u);
  EXPECT_EQ(v_rrm_MacProcedure_AbortCause, 3);
  for (const u16 op : {PH_IDLE_REQ, PH_IS_BCCH_REQ, PH_PACK_IDLE_51_REQ, PH_PACK_IDLE_52_REQ}) {
    EXPECT_TRUE(rig.sent_to(kL1, op).empty()) << "layer-1 order " << op << " while the MAC runs the transfer";
  }
  EXPECT_EQ(p_rrm_CampedCellPtr, &a_rrm_CellList[0]) << "still camped on the transfer's cell";

  // The MAC has let go. No target cell was named (the neighbour's BCCH was not read from the
  // transfer): a cell selection follows, now that layer 1 is free.
  rig.clear();
  rig.send(kMac, kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Sel);
  EXPECT_EQ(v_rrm_MacProcedure_AbortCause, 0);
  EXPECT_EQ(rig.sent_to(kL1, PH_POWER_REQ).size(), 1u);
}

// The user's PLMN list search during a packet transfer (AT+COPS=? right after the attach): the
// MAC is asked to let go (cause 2) and RR stays in transfer with nothing refused; once it has
// let go, layer 1 goes back to packet idle on the camped cell and the search's scan is asked for
// (state Gap, timer 12 running). MM's own request (first octet 0) is refused as before.
TEST(RrGprsTransfer, AUserPlmnListSearchInTransferWaitsForTheMacAbortThenScans) {
  struct Case {
    const char* what;
    u8 user;
  } cases[] = {{"the user's list search", 1}, {"MM's own request", 0}};
  for (const Case& c : cases) {
    Rig rig;
    rig.in_task([] { v_rrm_CampedStatus = RRM_CAMPED_PACKET_51; });
    rig.clear();
    rig.send(kMm, kRr, RR_GET_PLMN_REQ, Bytes{c.user});
    rig.settle();
    EXPECT_EQ(rig.state(), s_rrm_Ptr) << c.what;
    if (c.user == 0) {
      EXPECT_EQ(rig.sent_to(kMm, RR_GET_PLMN_REJ).size(), 1u) << c.what;
      EXPECT_TRUE(rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ).empty()) << c.what;
      continue;
    }
    EXPECT_TRUE(rig.sent_to(kMm, RR_GET_PLMN_REJ).empty()) << c.what;
    ASSERT_EQ(rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ).size(), 1u) << c.what;
    EXPECT_EQ(v_rrm_MacProcedure_AbortCause, 2) << c.what;
    EXPECT_TRUE(rig.sent_to(kL1, PH_POWER_REQ).empty()) << c.what << ": no scan while the MAC runs the transfer";

    rig.clear();
    rig.send(kMac, kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
    rig.settle();
    EXPECT_EQ(rig.state(), s_rrm_Gap) << c.what;
    EXPECT_EQ(rig.sent_to(kL1, PH_PACK_IDLE_51_REQ).size(), 1u) << c.what;
    EXPECT_EQ(rig.sent_to(kL1, PH_POWER_REQ).size(), 1u) << c.what;
    EXPECT_EQ(s_rrm_Flags.all_plmns_search, 1u) << c.what;
    EXPECT_NE(RtkTimerExtractValue(rrm_TimerId(T_RRM_PLMN_REQ)), 0u) << c.what << ": the search's guard runs";
  }
}

// MM's new PLMN in transfer, MM waiting for a PLMN: the MAC is asked to let go (cause 3) and RR
// stays in transfer until it confirms.
TEST(RrGprsTransfer, ANewPlmnInTransferWaitsForTheMacAbort) {
  Rig rig;
  constexpr u8 kOther[3] = {0x00, 0xF1, 0x10};
  T_rr_act_req r{};
  std::memcpy(r.sel_plmn, kOther, 3);
  r.ms_mode = 3;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
  rig.send(kMm, kRr, RR_ACT_REQ, Bytes(p, p + sizeof r));
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Ptr);
  ASSERT_EQ(rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ).size(), 1u);
  EXPECT_EQ(v_rrm_MacProcedure_AbortCause, 3);
  EXPECT_EQ(p_rrm_TargetCellPtr, nullptr);
  EXPECT_TRUE(rig.sent_to(kL1, PH_IDLE_REQ).empty());
  EXPECT_TRUE(rig.sent_to(kL1, PH_IS_BCCH_REQ).empty());
  EXPECT_EQ(v_rrm_CellReselectReason, 8);
}

// The transfer ends (action 0) on a PBCCH cell during a partial PSI acquisition: packet idle in its
// acquisition mode (4, 1) names the rate positions of the PSI2 instances still missing (the one
// received is not read again); with no acquisition running the steady mode (2, 0) asks for none; a
// release whose PSI2 changed (action 2) asks for every PSI2 instance at its position.
TEST(RrGprsTransfer, TheEndOfATransferDuringAPartialAcquisitionAsksForTheMissingInstances) {
  struct Case {
    const char* what;
    u8 action;
    u8 acq;
    u8 to_decode;
    u16 hr, lr0, lr1;
  };
  const Case cases[] = {
      // PSI2 instance 0 (high rate, position 1) in; 1 and 2 (low rate, positions 5 and 20) missing.
      {"partial acquisition", 0, 1, 1, 0x0000, 0x0020, 0x0010},
      {"no acquisition", 0, 0, 2, 0x0000, 0x0000, 0x0000},
      // The release with new PSI2 (action 2): every PSI2 instance read again at its position.
      {"PSI2 read again after the release", 2, 0, 1, 0x0002, 0x0020, 0x0010},
  };
  for (const Case& k : cases) {
    Rig rig(true);
    rig.in_task([&k] {
      rrm40_18ResetPsiRcvFlags();
      t_GprsSysInfoBit& s = s_rrm_SysInfoBit;
      s.Psi2Count = 2;
      const u8 groups[3] = {0, 1, 1}, positions[3] = {1, 5, 20};
      for (u8 i = 0; i < 3; ++i) {
        s.PSI2_RateGroup[i] = groups[i];
        s.PSI2_RateIndex[i] = positions[i];
      }
      s.Psi2BitMap = 0x01;
      s.Psi2NumRcv = 1;
      v_rrm_PartialAcq = k.acq ? RRM_PSI2_RCV : 0;
      v_rrm_AcqInProgress = k.acq;
      a_rrm_HrBitMap[0] = 0x02;  // what the acquisition had seen so far
    });
    rig.to_rr(kMac, RAM_STOP_MAC_PROCEDURE_IND, {static_cast<std::uint8_t>(k.action)});
    EXPECT_EQ(rig.state(), s_rrm_I52) << k.what;
    const auto reqs = rig.sent_to(kL1, PH_PACK_IDLE_52_REQ);
    ASSERT_EQ(reqs.size(), 1u) << k.what;
    const auto b = Record<t_l1a_Ph_PackIdle52Req>(reqs[0]);
    EXPECT_EQ(b.PSI_Decoding.PSI_ToDecode, k.to_decode) << k.what;
    EXPECT_EQ(b.PSI_Decoding.PSI_HR_BitMap, k.hr) << k.what;
    EXPECT_EQ(b.PSI_Decoding.PSI_LR_BitMap[0], k.lr0) << k.what;
    EXPECT_EQ(b.PSI_Decoding.PSI_LR_BitMap[1], k.lr1) << k.what;
  }
}

// A better neighbour found during the transfer (reason 1) waited for layer 1 (T_RRM_EXIT_CAMPED_CELL
// running): once the transfer ends (action 0) its BCCH is read from packet idle, after the idle
// request; a neighbour no longer synchronised is reported instead.
TEST(RrGprsTransfer, TheEndOfATransferReadsTheBcchOfTheWaitingReselectionTarget) {
  struct Case {
    const char* what;
    u8 bsic_state;
    bool read;
  };
  const Case cases[] = {{"synchronised", RRM_BSIC_SYNC, true}, {"not synchronised", RRM_BSIC_NEVER, false}};
  for (const Case& k : cases) {
    Rig rig;
    rig.in_task([&k] {
      rrm60_23InitCell(&a_rrm_CellList[1]);
      a_rrm_CellList[1].bcch_arfcn = 75;
      a_rrm_CellList[1].flags = 0;
      std::memcpy(a_rrm_CellList[1].lai, kLai, 5);
      rrm60_SetBsicState(&a_rrm_CellList[1], k.bsic_state);
      a_rrm_CellList[2].bcch_arfcn = RRM_NO_ARFCN;
      p_rrm_TargetCellPtr = p_rrm_SearchedCellPtr = &a_rrm_CellList[1];
      v_rrm_CellReselectReason = 1;
      rrm51_09StartTimer(T_RRM_EXIT_CAMPED_CELL);
    });
    rig.clear();
    rig.to_rr(kMac, RAM_STOP_MAC_PROCEDURE_IND, {0});
    EXPECT_EQ(rig.state(), s_rrm_I51) << k.what;
    std::vector<std::uint16_t> order;
    for (const auto& r : rig.received())
      if (r.process == kL1 && r.from == kRr && (r.type == PH_PACK_IDLE_51_REQ || r.type == PH_PACK_READ_NEAR_BCCH_REQ))
        order.push_back(r.type);
    const std::vector<std::uint16_t> want =
        k.read ? std::vector<std::uint16_t>{PH_PACK_IDLE_51_REQ, PH_PACK_READ_NEAR_BCCH_REQ}
               : std::vector<std::uint16_t>{PH_PACK_IDLE_51_REQ};
    EXPECT_EQ(order, want) << k.what;
    const auto reads = rig.sent_to(kL1, PH_PACK_READ_NEAR_BCCH_REQ);
    if (k.read && reads.size() == 1) {
      EXPECT_EQ(Record<t_l1a_Ph_PackReadNearBcchReq>(reads[0]).Arfcn, 75) << k.what;
    }
    EXPECT_EQ(rig.has_report(0x0C1E2402), !k.read) << k.what;
  }
}
