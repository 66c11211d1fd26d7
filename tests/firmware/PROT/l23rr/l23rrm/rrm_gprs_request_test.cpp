// RR's requests on the GPRS side: the RAM_* requests and the direct hand-over to the MAC,
// the PH_PACK_* requests to packet layer 1 and the RLM_* requests to the RLC, read back
// through the receivers' records; the GPRS paging arithmetic of GSM 05.02 6.5.6 (split paging
// cycle table, M, paging blocks on CCCH and PCCCH) and the DRX periods of GSM 05.02 / 04.60.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "l1a_prim.h"
#include "l23mac.h"
#include "l23rlcdw.h"
#include "l23rlcup.h"
#include "power_rig.h"
#include "rrm_celldb.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"
#include "rrml1.h"
#include "mac_proc.h"
#include "rrm_task_rig.h"

namespace {

using rrm_task_rig::Free;
using rrm_task_rig::InHand;
using rrm_task_rig::Record;
using rrm_task_rig::SetImsi;

constexpr std::uint8_t kL1 = 0, kMac = 2, kRlcUp = 6, kRlcDw = 7;

class Rig : public rrm_task_rig::Rig {
 public:
  Rig() { settle(); }
};

// A camped cell on ARFCN 62 with MS_TXPWR_MAX_CCH 5 and GPRS_MS_TXPWR_MAX_CCH 7.
void CampOn62() {
  T_cell_info& c = a_rrm_CellList[0];
  std::memset(&c, 0, sizeof c);
  c.bcch_arfcn = 62;
  c.ms_txpwr_max_cch = 0x25;  // delay level 1, MS_TXPWR_MAX_CCH 5
  c.gprs_ms_txpwr_max_cch = 7;
  c.psi1_repeat_period = 3;
  c.pbcch_location = 2;
  a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
  p_rrm_CampedCellPtr = &c;
}

std::size_t BitsSet(const u16* words, std::size_t n) {
  std::size_t bits = 0;
  for (std::size_t i = 0; i < n; ++i) bits += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(words[i])));
  return bits;
}

// ---- MAC ------------------------------------------------------------------------------------------------

TEST(RrGprsMacRequests, GoldenBodies) {
  Rig rig;
  rig.in_task([] {
    CampOn62();
    rrm70_01CreMacProcedureAllowedReq(1);
    v_rrm_MacProcedure_Type = 3;
    rrm70_04CreStartMacProcedureErr(16);
    for (u8 i = 0; i < RRM_CTRL_BLOCK_OCTETS; ++i) a_rrm_CtrlBlockArray[i] = static_cast<u8>(0x40 + i);
    v_rrm_MacIsReady = 1;
    rrm70_03CreSendCtrlBlockReq();
    rrm70_06CreStopMacProcedureRsp();
    // SI1: pseudo length, PD 6, type 0x19, then the cell channel description.
    for (u8 i = 0; i < 16; ++i) a_rrm_CampedSysinfo[RRM_ROW_SI1][3 + i] = static_cast<u8>(0x80 + i);
    v_rrm_PmaxOrCellDesc = 0x03;
    rrm70_11CreUpdateSiReq();
  });
  const auto allowed = rig.sent_to(kMac, RAM_MAC_PROCEDURE_ALLOWED_REQ);
  ASSERT_EQ(allowed.size(), 1u);
  EXPECT_EQ(Record<t_mac_RamMacProcedureAllowedReq>(allowed[0]).v_BcchArfcn, 62);
  EXPECT_EQ(Record<t_mac_RamMacProcedureAllowedReq>(allowed[0]).v_NextMacProcResult, 1);
  const auto err = rig.sent_to(kMac, RAM_START_MAC_PROCEDURE_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(Record<t_mac_RamStartMacProcedureErr>(err[0]).v_MacProcedureType, 3);
  EXPECT_EQ(Record<t_mac_RamStartMacProcedureErr>(err[0]).v_ErrCause, 16);
  const auto ctrl = rig.sent_to(kMac, RAM_SEND_CTRL_BLOCK_REQ);
  ASSERT_EQ(ctrl.size(), 1u);
  const auto block = Record<t_mac_RamSendCtrlBlockReq>(ctrl[0]);
  for (u8 i = 0; i < 23; ++i) EXPECT_EQ(block.a_CtrlBlock[i], 0x40 + i);
  EXPECT_EQ(v_rrm_MacIsReady, 2);  // the block is in transit
  const auto stop = rig.sent_to(kMac, RAM_STOP_MAC_PROCEDURE_RSP);
  ASSERT_EQ(stop.size(), 1u);
  EXPECT_EQ(stop[0].length, 0u);
  const auto si = rig.sent_to(kMac, RAM_UPDATE_SI_REQ);
  ASSERT_EQ(si.size(), 1u);
  const auto upd = Record<t_mac_RamUpdateSiReq>(si[0]);
  EXPECT_EQ(upd.v_PmaxOrCellDesc, 0x03);
  EXPECT_EQ(upd.v_Pmax, 5);
  for (u8 i = 0; i < 16; ++i) EXPECT_EQ(upd.a_CellChannelDesc[i], 0x80 + i);
  EXPECT_EQ(v_rrm_PmaxOrCellDesc, 0);
}

TEST(RrGprsMacRequests, OneAbortAtATimeAndTheFirstCauseKept) {
  Rig rig;
  u8 first = 9, second = 9;
  rig.in_task([&] {
    v_rrm_MacProcedure_AbortCause = 0;
    first = rrm70_05CreAbortMacProcedureReq(1);
    second = rrm70_05CreAbortMacProcedureReq(15);
  });
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(v_rrm_MacProcedure_AbortCause, 1);
  const auto abort = rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ);
  ASSERT_EQ(abort.size(), 1u);
  EXPECT_EQ(abort[0].length, 0u);
  EXPECT_EQ(v_rrm_MacAbortGuardRunning, 1);
}

TEST(RrGprsMacRequests, PdchAssignmentWithoutAKeptOneIsReportedNotSent) {
  Rig rig;
  rig.in_task([] {
    p_rrm_PdchAssignMsgPtr = nullptr;
    rrm70_02CrePdchAssignForDwReq();
  });
  EXPECT_TRUE(rig.has_report(RRM_ERR_NO_PDCH_ASSIGN));
  EXPECT_TRUE(rig.sent_to(kMac, RAM_PDCH_ASSIGN_FOR_DW_REQ).empty());
}

TEST(RrGprsMacRequests, KeptPdchAssignmentAndDownlinkAssignmentsGoInNewBlocks) {
  Rig rig;
  rig.in_task([&] {
    const u8 body[] = {4, 0x11, 0x22, 0x33, 0x44};
    rrm50_01AllocMsgBuffer(sizeof body);
    std::memcpy(rrm_Body(p_rrm_OutFsmMsgPtr), body, sizeof body);
    p_rrm_OutFsmMsgPtr->s_MsgHeader.v_Length = RRM_HEADER_LENGTH + sizeof body;  // as received
    p_rrm_PdchAssignMsgPtr = p_rrm_OutFsmMsgPtr;
    rrm70_02CrePdchAssignForDwReq();
    EXPECT_EQ(p_rrm_PdchAssignMsgPtr, nullptr);

    Ph_CcchInd_t ind{};
    for (u8 i = 0; i < 23; ++i) ind.Data[i] = static_cast<u8>(0xA0 + i);
    p_rrm_InFsmMsgPtr = InHand(PH_CCCH_IND, &ind, sizeof ind);
    for (u8 i = 0; i < 23; ++i) v_rrm_FirstPartDlTbfIa[i] = static_cast<u8>(0x10 + i);
    rrm70_07CreImmediateAssignForDwReq(0);
    rrm70_07CreImmediateAssignForDwReq(1);
    Free(p_rrm_InFsmMsgPtr);
    p_rrm_InFsmMsgPtr = nullptr;
  });
  const auto p = rig.sent_to(kMac, RAM_PDCH_ASSIGN_FOR_DW_REQ);
  ASSERT_EQ(p.size(), 1u);
  const u8* block = Record<t_mac_RamPdchAssignReq>(p[0]).p_PdchAssignment;
  ASSERT_NE(block, nullptr);
  EXPECT_EQ((std::vector<u8>(block, block + 5)), (std::vector<u8>{4, 0x11, 0x22, 0x33, 0x44}));
  RtkReleaseMemory(const_cast<u8*>(block));
  const auto ia = rig.sent_to(kMac, RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ);
  ASSERT_EQ(ia.size(), 2u);
  const auto one = Record<t_mac_RamImmediateAssignForDwReq>(ia[0]);
  EXPECT_EQ(one.p_ImmediateAssignment1[0], 0xA0);
  EXPECT_EQ(one.p_ImmediateAssignment1[22], 0xA0 + 22);
  EXPECT_EQ(one.p_ImmediateAssignment2, nullptr);
  const auto two = Record<t_mac_RamImmediateAssignForDwReq>(ia[1]);
  EXPECT_EQ(two.p_ImmediateAssignment1[0], 0x10);
  ASSERT_NE(two.p_ImmediateAssignment2, nullptr);
  EXPECT_EQ(two.p_ImmediateAssignment2[5], 0xA5);
  RtkReleaseMemory(one.p_ImmediateAssignment1);
  RtkReleaseMemory(two.p_ImmediateAssignment1);
  RtkReleaseMemory(two.p_ImmediateAssignment2);
}

TEST(RrGprsMacRequests, StartOfAProcedureOnTheCcchHandsOverSi13AndTheAssignment) {
  Rig rig;
  rig.in_task([] {
    CampOn62();
    // SI13 kept from its message-type octet (0x00); rest octets of padding only (L: no GPRS
    // parameters given).
    std::memset(s_rrm_SysInfoBit.a_SiPsi13, 0x2B, sizeof s_rrm_SysInfoBit.a_SiPsi13);
    s_rrm_SysInfoBit.a_SiPsi13[0] = 0x00;
    for (u8 i = 0; i < 16; ++i) a_rrm_CampedSysinfo[RRM_ROW_SI1][3 + i] = static_cast<u8>(i);
    v_rrm_RetryBit = 1;
    v_rrm_CauseOfPccoFailure = 0;
    v_rrm_MacProcedure_Type = 1;
    const u8 tlli[] = {0xC0, 0x01, 0x02, 0x03};
    std::memcpy(s_rrm_TmsiData.tlli, tlli, 4);
    s_rrm_TmsiData.old_tlli_flag = 0;
    Ph_CcchInd_t ind{};
    ind.Data[0] = 0x2D;
    ind.Data[1] = 0x06;
    ind.Data[2] = 0x3F;  // IMMEDIATE ASSIGNMENT
    ind.Data[3] = 0x10;
    p_rrm_InFsmMsgPtr = InHand(PH_CCCH_IND, &ind, sizeof ind);
    rrm70_09CreStartMacProcedureRsp(0);
    Free(p_rrm_InFsmMsgPtr);
    p_rrm_InFsmMsgPtr = nullptr;
  });
  const auto answers = rig.posted_by_mac(RAA_START_MAC_PROCEDURE_RSP);
  ASSERT_EQ(answers.size(), 1u);
  const auto h = Record<t_mac_RaaStartMacProcedureRsp>(answers[0]);
  // A PRACH record of 255s: the access is on the CCCH.
  EXPECT_EQ(h.s_PrachCtrlParam.v_MaxRetrans, 255);
  EXPECT_EQ(h.s_PrachCtrlParam.v_PersLevel, 255);
  ASSERT_NE(h.p_ImmediateAssignment1, nullptr);
  EXPECT_EQ(h.p_ImmediateAssignment1[2], 0x3F);  // the message type, behind pseudo length and PD
  EXPECT_EQ(h.p_ImmediateAssignment1[3], 0x10);
  EXPECT_EQ(h.p_ImmediateAssignment2, nullptr);
  EXPECT_EQ(h.p_PdchAssignment, nullptr);
  EXPECT_EQ(h.a_CellChannelDesc[15], 15);
  EXPECT_EQ(h.v_Pmax, 5);
  EXPECT_EQ(h.v_RetryBit, 1);
  EXPECT_EQ(h.v_NextMacProcResult, 0);
  EXPECT_EQ(h.v_MacProcedureType, 1);
  EXPECT_EQ(h.v_Tlli, 0xC0010203u);
  EXPECT_EQ(h.s_GprsMobileAllocation.v_MaNumber, 0xFF);  // SI13 gave none
  RtkReleaseMemory(h.p_ImmediateAssignment1);
}

TEST(RrGprsMacRequests, StartOfAProcedureOnThePccchHandsOverPrachAndPsis) {
  Rig rig;
  rig.in_task([] {
    CampOn62();
    v_rrm_MacProcedure_Type = 3;
    v_rrm_MacProcedure_RadioPrio = 2;
    const u8 mr[] = {1, 2, 3, 0}, pl[] = {4, 5, 6, 7};
    std::memcpy(v_rrm_PrachMaxRetrans, mr, 4);
    std::memcpy(v_rrm_PrachPersistenceLevel, pl, 4);
    v_rrm_PrachS = 9;
    v_rrm_PrachTxInt = 12;
    v_rrm_RetryBit = 1;
    s_rrm_SysInfoBit.a_Psi1[0] = 49 << 2;
    s_rrm_SysInfoBit.a_Psi3[0] = 51 << 2;
    s_rrm_SysInfoBit.Psi2Count = 1;
    s_rrm_SysInfoBit.Psi2BitMap = 0x03;
    s_rrm_SysInfoBit.a_Psi2[0][0] = 50 << 2;
    s_rrm_SysInfoBit.a_Psi2[1][0] = 50 << 2;
    s_rrm_SysInfoBit.a_Psi2[2][0] = 50 << 2;  // beyond PSI2_COUNT: not handed over
    const u8 old_tlli[] = {0x81, 0x82, 0x83, 0x84};
    std::memcpy(s_rrm_TmsiData.old_tlli, old_tlli, 4);
    s_rrm_TmsiData.old_tlli_flag = 1;
    rrm70_09CreStartMacProcedureRsp(5);
  });
  const auto answers = rig.start_answers();
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_EQ(answers[0].type, RAA_START_MAC_PROCEDURE_RSP);
  const auto h = Record<t_mac_RaaStartMacProcedureRsp>(answers[0]);
  EXPECT_EQ(h.s_PrachCtrlParam.v_MaxRetrans, 3);
  EXPECT_EQ(h.s_PrachCtrlParam.v_S, 9);
  EXPECT_EQ(h.s_PrachCtrlParam.v_TxInteger, 12);
  EXPECT_EQ(h.s_PrachCtrlParam.v_PersLevel, 6);
  EXPECT_EQ(h.p_ImmediateAssignment1, nullptr);  // no assignment on the PCCCH
  EXPECT_EQ(h.v_RetryBit, 0);                    // never on the PCCCH
  EXPECT_EQ(h.v_MacProcedureType, 3);
  EXPECT_EQ(h.v_Tlli, 0x81828384u);  // the old TLLI for a downlink TBF
}

// ---- Packet layer 1 ------------------------------------------------------------------------------------

TEST(RrGprsPaging, SplitPagingCycleOfGsm0502) {
  struct Case {
    u8 code;
    u32 cycle;
  };
  // GSM 05.02 Table 7: codes 1-64 are the value; 65-98 the table; 0 means 704 (no DRX); above 98 1.
  const Case cases[] = {{0, 704},  {1, 1},    {8, 8},    {64, 64},  {65, 71}, {66, 72},
                        {80, 107}, {90, 176}, {97, 320}, {98, 352}, {99, 1},  {255, 1}};
  for (const Case& c : cases) EXPECT_EQ(rrm80_15SplitPgCycle(c.code), c.cycle) << int(c.code);
}

TEST(RrGprsPaging, PagingBlocksAvailableM) {
  v_rrm_CcchConf = 0;
  v_rrm_BsAgBlksRes = 0;
  EXPECT_EQ(rrm80_08CalculateM(1), 576);  // (9 - 0) x 64
  v_rrm_CcchConf = 1;
  v_rrm_BsAgBlksRes = 1;
  EXPECT_EQ(rrm80_08CalculateM(1), 128);  // combined: (3 - 1) x 64
  v_rrm_BsPagBlksRes = 2;
  v_rrm_BsPbcchBlks = 3;
  EXPECT_EQ(rrm80_08CalculateM(2), 448);  // (12 - 2 - 3) x 64
  v_rrm_BsPagBlksRes = 12;
  EXPECT_EQ(rrm80_08CalculateM(2), 0);  // nothing left: no paging block at all
}

TEST(RrGprsIdle51, SplitPagingMarksEightBlocksInEightMultiframes) {
  Rig rig;
  rig.in_task([] {
    CampOn62();
    SetImsi("262019876543210");
    v_rrm_CcchConf = 0;
    v_rrm_BsAgBlksRes = 0;
    v_rrm_BaPaMfrms = 2;
    v_rrm_SpgcCcchSup = 1;
    v_rrm_GmmState = 3;
    v_rrm_NonDrxFlags = 0;
    v_rrm_AcqInProgress = 0;
    s_rrm_NcParamStruct.NcOrder = 1;
    s_rrm_NcParamStruct.NcRepPerI = 3;
    s_rrm_NcParamStruct.NcRepPerT = 4;
    v_rrm_Alpha = 7;
    v_rrm_NavgI = 2;
    rrm71_02CrePackIdle51Req(1);
  });
  const auto sent = rig.sent_to(kL1, PH_PACK_IDLE_51_REQ);
  ASSERT_EQ(sent.size(), 1u);
  const auto b = Record<t_l1a_Ph_PackIdle51Req>(sent[0]);
  EXPECT_EQ(b.Arfcn, 62);
  EXPECT_EQ(b.PagingAction, 0);
  EXPECT_EQ(b.SplitPagingParam.Split_PG_Cycle, 8);
  // M = 576 paging blocks, 9 per multiframe: SPLIT_PG_CYCLE 8 gives 8 blocks 72 groups (8
  // multiframes) apart, each one bit in its own multiframe's word, a CCCH block (1-9).
  EXPECT_EQ(BitsSet(b.SplitPagingParam.PagingBitMap, 64), 8u);
  std::vector<int> words;
  for (int w = 0; w < 64; ++w) {
    if (b.SplitPagingParam.PagingBitMap[w] == 0) continue;
    words.push_back(w);
    EXPECT_EQ(b.SplitPagingParam.PagingBitMap[w] & 0xFC01, 0) << w;
  }
  ASSERT_EQ(words.size(), 8u);
  for (std::size_t i = 1; i < words.size(); ++i) EXPECT_EQ(words[i] - words[i - 1], 8);
  EXPECT_EQ(b.GlobalPowerControlParam.Alpha, 7);
  EXPECT_EQ(b.GlobalPowerControlParam.Pb, 255);
  EXPECT_EQ(b.NC_MeasParam.NC_Mode, 1);
  EXPECT_EQ(b.NC_MeasParam.NC_ReportingPeriod_I, 3);
  EXPECT_EQ(b.SI_Decoding.SI_ToDecode, RRM_SI_SI13_NORM);
  EXPECT_EQ(b.SI_Decoding.SI_DecodingMode, 1);
  EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_PACKET_51);
}

TEST(RrGprsIdle51, ModesAndTheirPagingActions) {
  struct Case {
    u8 mode, spgc, gmm, non_drx, action;
  };
  // Split paging needs SPLIT_PG_CYCLE support on CCCH and GMM not in state 1.
  const Case cases[] = {{1, 1, 3, 0, 0}, {1, 1, 3, 1, 2}, {1, 0, 3, 0, 1}, {1, 1, 1, 1, 3},
                        {2, 1, 3, 0, 1}, {2, 1, 3, 1, 3}, {3, 1, 3, 0, 4}};
  for (const Case& c : cases) {
    Rig rig;
    rig.in_task([&c] {
      CampOn62();
      SetImsi("001010000000123");
      v_rrm_CcchConf = 0;
      v_rrm_BsAgBlksRes = 0;
      v_rrm_BaPaMfrms = 0;
      v_rrm_CurrentCellArfcn = 62;
      v_rrm_SpgcCcchSup = c.spgc;
      v_rrm_GmmState = c.gmm;
      v_rrm_NonDrxFlags = c.non_drx;
      v_rrm_AcqInProgress = 0;
      rrm71_02CrePackIdle51Req(c.mode);
    });
    const auto sent = rig.sent_to(kL1, PH_PACK_IDLE_51_REQ);
    ASSERT_EQ(sent.size(), 1u);
    const auto b = Record<t_l1a_Ph_PackIdle51Req>(sent[0]);
    EXPECT_EQ(b.PagingAction, c.action) << int(c.mode) << " " << int(c.spgc) << " " << int(c.gmm);
    if (c.mode == 2) {
      // SI1-SI4 and SI13 at its unknown position; normal paging group of IMSI ...123 (N = 2 x 9).
      EXPECT_EQ(b.SI_Decoding.SI_ToDecode, 0x0033 | 0x0600);
      EXPECT_EQ(b.NormalPagingParam.NoMulti51Pch, 1);
      EXPECT_EQ(b.NormalPagingParam.IdxBlocPch, 6);
      EXPECT_EQ(b.GlobalPowerControlParam.Alpha, 255);
      EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_NORMAL);
    }
    if (c.mode == 3) {
      EXPECT_EQ(b.NormalPagingParam.NoMulti51Pch, 255);
      EXPECT_EQ(b.CCCH_Desc.BsPaMfrms, 0);
      EXPECT_EQ(v_rrm_AcqInProgress, 0);
    }
  }
}

TEST(RrGprsIdle51, UnknownModeIsReportedNotSent) {
  Rig rig;
  rig.in_task([] {
    CampOn62();
    rrm71_02CrePackIdle51Req(4);
    rrm71_03CrePackIdle52Req(0, 0);
  });
  EXPECT_TRUE(rig.has_report(RRM_ERR_IDLE51_MODE | 4));
  EXPECT_TRUE(rig.has_report(RRM_ERR_IDLE52_MODE | 0));
  EXPECT_TRUE(rig.sent_to(kL1, PH_PACK_IDLE_51_REQ).empty());
  EXPECT_TRUE(rig.sent_to(kL1, PH_PACK_IDLE_52_REQ).empty());
}

TEST(RrGprsIdle52, PccchRowZeroBlockZeroIsRadioBlockOne) {
  Rig rig;
  rig.in_task([] {
    CampOn62();
    SetImsi("001010000000000");  // IMSI mod 1000 = 0: paging group 0
    v_rrm_BsPagBlksRes = 0;
    v_rrm_BsPbcchBlks = 1;
    v_rrm_BsPrachBlks = 2;
    v_rrm_NonDrxFlags = 0;
    s_rrm_PccchDesc.NumDesc = 1;
    s_rrm_PccchDesc.Desc[0] = t_PccchDesc{0, 5, 0x10, 70, 0, 0};  // fixed carrier 70, timeslot 3
    v_rrm_Tsc = 4;
    v_rrm_ArfcnFlag = 0;
    v_rrm_Pb = 6;
    v_rrm_PsiCountHr = 1;
    v_rrm_PsiCountLr = 9;
    rrm71_03CrePackIdle52Req(2, 0);
  });
  const auto sent = rig.sent_to(kL1, PH_PACK_IDLE_52_REQ);
  ASSERT_EQ(sent.size(), 1u);
  const auto b = Record<t_l1a_Ph_PackIdle52Req>(sent[0]);
  EXPECT_EQ(b.PagingAction, 0);
  EXPECT_EQ(b.Start_PSI1, 1);
  EXPECT_EQ(b.SplitPagingParam.Split_PG_Cycle, 8);
  // M = 11 x 64 = 704; group 0 is column 0 of row 0: radio block 1 (B6 follows B0 reserved for the PBCCH).
  EXPECT_EQ(b.SplitPagingParam.PagingBitMap[0], 1u << 1);
  EXPECT_EQ(BitsSet(b.SplitPagingParam.PagingBitMap, 64), 8u);
  EXPECT_EQ(b.PCCCH_Org.BS_PBCCH_BLKS, 0);
  EXPECT_EQ(b.PCCCH_Org.BS_PRACH_BLKS, 2);
  EXPECT_EQ(b.TimeSlot_PBCCH, 2);
  EXPECT_EQ(b.Tsc_PBCCH, 4);
  EXPECT_EQ(b.FreqAlloc_PBCCH.MA[0], 62);
  EXPECT_EQ(b.TimeSlot_PCCCH, 3);
  EXPECT_EQ(b.Tsc_PCCCH, 5);
  EXPECT_EQ(b.FreqAlloc_PCCCH.NbFreq, 1);
  EXPECT_EQ(b.FreqAlloc_PCCCH.MA[0], 70);
  EXPECT_EQ(b.FreqAlloc_PCCCH.Maio, 255);
  EXPECT_EQ(b.PSI_Param.PSI1_RepeatPeriod, 3);
  EXPECT_EQ(b.PSI_Param.PSI_Count_LR, 9);
  EXPECT_EQ(b.PSI_Decoding.PSI_DecodingMode, 1);
  EXPECT_EQ(b.PSI_Decoding.PSI_ToDecode, 2);
  EXPECT_EQ(b.GlobalPowerControlParam.Pb, 6);
  EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_PACKET_52);
}

TEST(RrGprsIdle52, CampingOnAPbcchCellStartsACompleteAcquisition) {
  Rig rig;
  rig.in_task([] {
    CampOn62();
    v_rrm_AcqInProgress = 0;
    v_rrm_PsiRcvFlags = 0xFF;
    a_rrm_LrBitMap[3] = 0x10;
    v_rrm_Tsc = 1;
    v_rrm_ArfcnFlag = 2;
    v_rrm_ARFCN = 80;
    rrm71_03CrePackIdle52Req(3, 1);
  });
  const auto sent = rig.sent_to(kL1, PH_PACK_IDLE_52_REQ);
  ASSERT_EQ(sent.size(), 1u);
  const auto b = Record<t_l1a_Ph_PackIdle52Req>(sent[0]);
  EXPECT_EQ(b.PagingAction, 4);
  EXPECT_EQ(b.PSI_Decoding.PSI_DecodingMode, 3);
  EXPECT_EQ(b.PSI_Decoding.PSI_ToDecode, 2);
  EXPECT_EQ(b.PSI_Decoding.PSI_LR_BitMap[1], 0);  // cleared for a complete acquisition
  EXPECT_EQ(b.PCCCH_Org.BS_PBCCH_BLKS, 255);
  EXPECT_EQ(b.PSI_Param.PSI1_RepeatPeriod, 3);
  EXPECT_EQ(b.PSI_Param.PSI_Count_HR, 255);
  EXPECT_EQ(b.FreqAlloc_PBCCH.MA[0], 80);
  EXPECT_EQ(b.FreqAlloc_PCCCH.MA[0], 80);  // the PBCCH's channel carries the PCCCH until PSI is read
  EXPECT_EQ(b.NormalPagingParam.NoMulti51Pch, 255);
  EXPECT_EQ(v_rrm_AcqInProgress, 2);
  EXPECT_EQ(v_rrm_PsiRcvFlags, 0x01);
}

TEST(RrGprsMeasurements, InterferenceChannelsOfPsi4) {
  Rig rig;
  rig.in_task([] {
    v_rrm_ConfigFreqBand = RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800;  // E-GSM 900 and DCS 1800
    v_rrm_NavgI = 5;
    s_rrm_GprsMATable.NumEntries = 2;
    s_rrm_GprsMATable.Entry[0].MaNumber = 14;
    s_rrm_GprsMATable.Entry[0].HSN = 9;
    s_rrm_GprsMATable.Entry[0].NbFreq = 2;
    s_rrm_GprsMATable.Entry[0].FreqList[0] = 10;
    s_rrm_GprsMATable.Entry[0].FreqList[1] = 20;
    s_rrm_GprsMATable.Entry[1].MaNumber = 3;
    s_rrm_GprsMATable.Entry[1].HSN = 1;
    s_rrm_GprsMATable.Entry[1].NbFreq = 1;
    s_rrm_GprsMATable.Entry[1].FreqList[0] = 600;
    s_rrm_Psi4Msg.ChannelListLength = 3;
    s_rrm_Psi4Msg.Channel[0] = t_rrm_Psi4Channel{2, 62, 0, 0, 0x0F};
    s_rrm_Psi4Msg.Channel[1] = t_rrm_Psi4Channel{3, 0, 14, 2, 0xF0};
    s_rrm_Psi4Msg.Channel[2] = t_rrm_Psi4Channel{3, 0, 3, 1, 0x01};
    rrm71_04CrePackIntMeasReq();
    s_rrm_Psi4Msg.ChannelListLength = 0;
    rrm71_04CrePackIntMeasReq();
  });
  const auto sent = rig.sent_to(kL1, PH_PACK_INT_MEAS_REQ);
  ASSERT_EQ(sent.size(), 4u);
  const auto a = Record<t_l1a_Ph_PackIntMeasReq>(sent[0]).IntMeasParam;
  EXPECT_EQ(a.IntMode, 2);
  EXPECT_EQ(a.IntChan.IntChanId, 0xFE);
  EXPECT_EQ(a.IntChan.FreqAlloc.MA[0], 62);
  const auto b = Record<t_l1a_Ph_PackIntMeasReq>(sent[1]).IntMeasParam;
  EXPECT_EQ(b.IntMode, 1);
  EXPECT_EQ(b.IntChan.IntChanId, 255);  // MA_NUMBER 14
  EXPECT_EQ(b.IntChan.FreqAlloc.Hsn, 9);
  EXPECT_EQ(b.IntChan.FreqAlloc.NbFreq, 2);
  EXPECT_EQ(b.IntChan.FreqAlloc.Maio, 2);
  const auto c = Record<t_l1a_Ph_PackIntMeasReq>(sent[2]).IntMeasParam;
  EXPECT_EQ(c.IntChan.IntChanId, 3);
  EXPECT_EQ(c.IntChan.FreqAlloc.FreqBand, 4);  // DCS 1800
  const auto d = Record<t_l1a_Ph_PackIntMeasReq>(sent[3]).IntMeasParam;
  EXPECT_EQ(d.IntMode, 0);
  EXPECT_EQ(d.N_AVG_I, 5);
}

TEST(RrGprsMeasurements, NcExtAndSynchronisationRequests) {
  Rig rig;
  rig.in_task([] {
    v_rrm_SendNcReport = 1;
    s_rrm_NcParamStruct.NcRepPerI = 2;
    s_rrm_NcParamStruct.NcRepPerT = 6;
    rrm71_05CrePackNc12MeasReq();
    v_rrm_SendNcReport = 0;
    rrm71_05CrePackNc12MeasReq();
    v_rrm_PmoValidForExtMeas = 0;
    s_rrm_Psi5Msg.s_Ext.ExtMeasFlag = 0;
    rrm71_01CrePackExtMeasReq();  // no extended parameters: nothing
    s_rrm_Psi5Msg.s_Ext.ExtMeasFlag = 1;
    s_rrm_Psi5Msg.s_Ext.ExtRepType = 2;
    s_rrm_Psi5Msg.s_Ext.IntFreqFlag = 1;
    s_rrm_Psi5Msg.s_Ext.IntFreq = 1;
    s_rrm_Psi5Msg.s_Ext.NumExtFreq = 3;
    s_rrm_Psi5Msg.s_Ext.ExtFreqList[0] = 5;
    s_rrm_Psi5Msg.s_Ext.ExtFreqList[1] = 15;
    s_rrm_Psi5Msg.s_Ext.ExtFreqList[2] = 25;
    rrm71_01CrePackExtMeasReq();
    v_rrm_ExtMeasFreqRequested = 2;
    s_rrm_SyncResult[0] = 2;
    s_rrm_SyncResult[1] = 0;
    v_rrm_BsicForExtMeasRecd = 1;
    rrm71_08CrePackSchReq();
  });
  const auto nc = rig.sent_to(kL1, PH_PACK_NC12_MEAS_REQ);
  ASSERT_EQ(nc.size(), 2u);
  EXPECT_EQ(Record<t_l1a_Ph_PackNc12MeasReq>(nc[0]).NC_MeasParam.NC_Mode, 1);
  EXPECT_EQ(Record<t_l1a_Ph_PackNc12MeasReq>(nc[0]).NC_MeasParam.NC_ReportingPeriod_T, 6);
  EXPECT_EQ(Record<t_l1a_Ph_PackNc12MeasReq>(nc[1]).NC_MeasParam.NC_ReportingPeriod_I, 255);
  const auto ext = rig.sent_to(kL1, PH_PACK_EXT_MEAS_REQ);
  ASSERT_EQ(ext.size(), 1u);
  const auto e = Record<t_l1a_Ph_PackExtMeasReq>(ext[0]).ExtMeasParam;
  EXPECT_EQ(e.IntArfcn_EM, 15);
  EXPECT_EQ(e.NbMeas_EM, 3);
  EXPECT_EQ(e.ArfcnList_EM[2], 25);
  EXPECT_EQ(e.ArfcnList_EM[3], 0xFFFF);
  const auto sch = rig.sent_to(kL1, PH_PACK_SCH_REQ);
  ASSERT_EQ(sch.size(), 1u);
  const auto s = Record<t_l1a_Ph_PackSchReq>(sch[0]);
  EXPECT_EQ(s.NbMeas_SCH, 2);
  EXPECT_EQ(s.ArfcnList_SCH[0], 25);
  EXPECT_EQ(s.ArfcnList_SCH[1], 5);
  EXPECT_EQ(s.ArfcnList_SCH[2], 0xFFFF);
  EXPECT_EQ(v_rrm_BsicForExtMeasRecd, 0);
}

TEST(RrGprsDecoding, PsiAndSiDecodingRequests) {
  Rig rig;
  rig.in_task([] {
    a_rrm_HrBitMap[0] = 0x01;
    a_rrm_HrBitMap[1] = 0x80;
    a_rrm_LrBitMap[2] = 0x22;
    a_rrm_LrBitMap[3] = 0x11;
    rrm71_06CrePackPsiDecodeReq(3, 1);  // partial: the positions still to read
    rrm71_06CrePackPsiDecodeReq(3, 2);  // complete: none kept
    rrm71_09CrePackSiDecodeReq(1, 0x0233);
  });
  const auto psi = rig.sent_to(kL1, PH_PACK_PSI_DECODE_REQ);
  ASSERT_EQ(psi.size(), 2u);
  const auto p = Record<t_l1a_Ph_PackPsiDecodeReq>(psi[0]).PSI_Decoding;
  EXPECT_EQ(p.PSI_DecodingMode, 3);
  EXPECT_EQ(p.PSI_HR_BitMap, 0x8001);
  EXPECT_EQ(p.PSI_LR_BitMap[1], 0x1122);
  const auto q = Record<t_l1a_Ph_PackPsiDecodeReq>(psi[1]).PSI_Decoding;
  EXPECT_EQ(q.PSI_HR_BitMap, 0);
  EXPECT_EQ(q.PSI_LR_BitMap[1], 0);
  const auto si = rig.sent_to(kL1, PH_PACK_SI_DECODE_REQ);
  ASSERT_EQ(si.size(), 1u);
  EXPECT_EQ(Record<t_l1a_Ph_PackSiDecodeReq>(si[0]).SI_Decoding.SI_ToDecode, 0x0233);
  EXPECT_EQ(Record<t_l1a_Ph_PackSiDecodeReq>(si[0]).SI_Decoding.SI_DecodingMode, 1);
}

// ---- RLC --------------------------------------------------------------------------------------------------

TEST(RrGprsRlcRequests, DownlinkConfigurationAndDrxPeriods) {
  struct Case {
    u8 camped, spgc, pa_mfrms;
    u16 period;
  };
  // SPLIT_PG_CYCLE 8: 52-multiframes 3328 / 8 = 416 frames on the PCCCH, 64 x 51 / 8 = 408 on
  // CCCH with split paging; without it the paging period of BS_PA_MFRMS (code 0: 2 multiframes).
  const Case cases[] = {{RRM_CAMPED_PACKET_52, 0, 0, 416},
                        {RRM_CAMPED_PACKET_51, 1, 0, 408},
                        {RRM_CAMPED_PACKET_51, 0, 0, 102},
                        {RRM_CAMPED_PACKET_51, 0, 7, 459}};
  for (const Case& c : cases) {
    Rig rig;
    rig.in_task([&c] {
      SetImsi("262019876543210");
      const u8 tlli[] = {0xC1, 0x02, 0x03, 0x04}, ptmsi[] = {0xD1, 0xD2, 0xD3, 0xD4};
      std::memcpy(s_rrm_TmsiData.tlli, tlli, 4);
      std::memcpy(s_rrm_TmsiData.ptmsi, ptmsi, 4);
      s_rrm_TmsiData.tmsi_valid = 0;
      v_rrm_BsCvMax = 6;
      v_rrm_ControlAckType = 0;
      v_rrm_AccessBurstType = 1;
      v_rrm_NonDrxFlags = 0;
      v_rrm_CampedStatus = c.camped;
      v_rrm_SpgcCcchSup = c.spgc;
      v_rrm_BaPaMfrms = c.pa_mfrms;
      rrm72_02CreDwUpdateConfigReq();
      rrm72_01CreUpUpdateConfigReq();
    });
    const auto dw = rig.sent_to(kRlcDw, RLM_DW_UPDATE_CONFIG_REQ);
    ASSERT_EQ(dw.size(), 1u);
    const auto b = Record<t_rld_RlmDwUpdateConfigReq>(dw[0]);
    EXPECT_EQ(b.v_DrxPeriod, c.period);
    EXPECT_EQ(b.a_Tlli[0], 0xC1);
    EXPECT_EQ(b.a_Ptmsi[3], 0xD4);
    EXPECT_EQ((std::vector<u8>(b.a_Tmsi, b.a_Tmsi + 4)), (std::vector<u8>(4, 0xFF)));
    EXPECT_EQ(b.a_Imsi[0], 8);
    EXPECT_EQ(b.a_Imsi[1], 0x29);  // digit 2, odd count, type 1
    EXPECT_EQ(b.v_BsCvMax, 6);
    EXPECT_EQ(b.v_CtrlAck, 0x11);
    EXPECT_EQ(b.v_DrxMode, 0);
    const auto up = rig.sent_to(kRlcUp, RLM_UP_UPDATE_CONFIG_REQ);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(Record<t_rlu_RlmUpUpdateConfigReq>(up[0]).a_Tlli[3], 0x04);
  }
}

TEST(RrGprsRlcRequests, RetryBitAboveOneIsReportedNotSent) {
  Rig rig;
  rig.in_task([] {
    v_rrm_RetryBit = 1;
    rrm72_03CreDwUpdateRetryBit();
    v_rrm_RetryBit = 2;
    rrm72_03CreDwUpdateRetryBit();
  });
  const auto sent = rig.sent_to(kRlcDw, RLM_UPDATE_RETRY_BIT_REQ);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Record<t_rld_RlmUpdateRetryBit>(sent[0]).v_RetryBit, 1);
  EXPECT_TRUE(rig.has_report(RRM_ERR_RETRY_BIT | 2));
}

}  // namespace
