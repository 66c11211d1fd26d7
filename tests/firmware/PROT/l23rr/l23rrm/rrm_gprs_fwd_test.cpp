// PSI1 and PSI13 forwarded by the RLC from the PACCH, and PBCCH blocks read during transfer (GSM
// 04.60 5.5.2.1.4, 11.2.18, 11.2.25): PBCCH_CHANGE_MARK up by one re-reads what PSI_CHANGE_FIELD
// names and hands the new PSI2 to the MAC when complete; up by two re-reads everything; a
// released PBCCH (BS_PCC_REL) or a PBCCH a PSI13 announces makes RR leave the cell, during
// transfer through the MAC's abort (causes 9 and 11); an identical PSI1 only restarts the
// supervision; an unchanged PSI13 in I52 keeps the PCCCH idle mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "csn1_bits.h"
#include "l1a_prim.h"
#include "l23mac.h"
#include "l23rlcdw.h"
#include "l23rrm.h"
#include "power_rig.h"
#include "rrm40nbr.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rrm57sys.h"
#include "rrm_celldb.h"
#include "rrm_task_rig.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"
#include "rrml1.h"
#include "tshark.h"

namespace {

using csn1_bits::Bits;
using rrm_task_rig::Record;
using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kL1 = 0, kMac = 2, kRr = 3, kRlcDw = 7, kGmm = 17;

using rrm_task_rig::RrInstance;

// PSI1 (04.60 11.2.18) as the acquisition tests build it.
Bits Psi1(u8 change_mark, u8 change_field, u8 bs_pcc_rel, u8 nmo = 1) {
  Bits b;
  b.f(csn1_bits::kMtPsi1, 6).f(0, 2).f(change_mark, 3).f(change_field, 4).f(3, 4).f(17, 6).s("0").f(0, 1);
  b.f(nmo, 2).f(2, 3).f(3, 3).f(4, 3).f(1, 1).f(0, 1).f(10, 4).s("0").s("0");
  b.f(0x0000, 16).f(1, 2).f(2, 2).f(3, 2).f(0, 2).f(7, 4).f(9, 4).s("0");
  b.f(bs_pcc_rel, 1).f(0, 2).f(0, 4).f(6, 4);
  b.f(11, 4).f(20, 5).f(21, 5).f(12, 4).f(1, 1).f(0, 1).f(13, 4).f(0, 1);
  b.s("0");
  return b;
}
// PSI13 (04.60 11.2.25) without PBCCH (RAC, PRIORITY_ACCESS_THR, NC order, cell options, power
// control) or with one on the BCCH carrier.
Bits Psi13(u8 bcch_mark, u8 change_field, bool pbcch, u8 rac = 0x9A, u8 tsc = 5) {
  Bits b;
  b.f(csn1_bits::kMtPsi13, 6).f(0, 2).f(bcch_mark, 3).f(change_field, 4).s("0");
  if (!pbcch) {
    b.s("0").f(rac, 8).f(0, 1).f(6, 3).f(0, 2);
    b.f(1, 2).f(2, 3).f(3, 3).f(4, 3).f(1, 1).f(0, 1).f(10, 4).s("0").s("0");
    b.f(11, 4).f(20, 5).f(21, 5).f(1, 1).f(13, 4);
  } else {
    b.s("1").f(3, 4).f(2, 4).f(tsc, 3).f(1, 3).s("0");
  }
  b.s("0");
  return b;
}
Bits Psi2Head(u8 mark, u8 index, u8 count) {
  Bits b;
  b.f(csn1_bits::kMtPsi2, 6).f(0, 2).f(mark, 2).f(index, 3).f(count, 3);
  b.s("0").s("0").s("0").s("0").s("0").s("0");
  return b;
}

Bytes Forwarded(const Bits& msg) { return msg.octets(22); }
Bytes PbcchInd(const Bits& msg) {
  t_l1a_Ph_PackPbcchInd ind{};
  Bytes blk = msg.octets(22);
  blk.insert(blk.begin(), 0x40);
  std::memcpy(ind.Data, blk.data(), 23);
  ind.RateGroup = 1;
  ind.Arfcn = 62;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&ind);
  return Bytes(p, p + sizeof ind);
}

class Rig : public rrm_task_rig::Rig {
 public:
  // Camped on the PBCCH cell 62 whose PSI1 (mark 3) and PSI2/PSI3 are in.
  explicit Rig(t_RtkState state, bool pbcch = true) {
    settle();
    call_in(kGmm, [state, pbcch] {
      rrm_task_rig::InStateOnBands(state);
      for (T_cell_info& c : a_rrm_CellList) rrm60_23InitCell(&c);
      a_rrm_CellList[0].bcch_arfcn = 62;
      a_rrm_CellList[0].flags = 0;
      a_rrm_CellList[0].PbcchPresentFlag = pbcch ? 1 : 0;
      a_rrm_CellList[0].Si3GprsIndicatorFlag = 1;
      a_rrm_CellList[0].pbcch_location = 1;
      a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
      p_rrm_CampedCellPtr = &a_rrm_CellList[0];
      v_rrm_CellReselectReason = RRM_REASON_NONE;
      v_rrm_MsMode = 3;
      v_rrm_MacProcedure_AbortCause = 0;
      v_rrm_AcqInProgress = 0;
      v_rrm_PartialAcq = 0;
      v_rrm_L1aNotYetInPtr = 0;
      v_rrm_PsiOnPbcch = 4;
      v_rrm_NMO = v_rrm_OldNMO = 1;
      v_rrm_Pb = 2;
      v_rrm_Tsc = 5;
      v_rrm_ArfcnFlag = 0;
      v_rrm_BcchChangeMark = 4;
      rrm40_18ResetPsiRcvFlags();
      const Bytes p1 = Forwarded(Psi1(3, 0, 0));
      std::memcpy(s_rrm_SysInfoBit.a_Psi1, p1.data(), 22);
      v_rrm_PbcchChangeMark = 3;
      v_rrm_PsiRcvFlags = RRM_PSI1_RCV | RRM_PSI2_RCV | RRM_PSI3_RCV;
    });
    settle();
    clear();
  }
  t_RtkState state() const { return RrInstance()->p_ActiveState; }
  void forward(const Bits& msg) {
    send(kRlcDw, kRr, RLM_DW_FORWARD_PSI_IND, Forwarded(msg));
    settle();
  }
  std::vector<std::pair<u8, u8>> psi_decode_reqs() const {
    std::vector<std::pair<u8, u8>> out;
    for (const auto& r : sent_to(kL1, PH_PACK_PSI_DECODE_REQ)) {
      const auto req = Record<t_l1a_Ph_PackPsiDecodeReq>(r);
      out.emplace_back(req.PSI_Decoding.PSI_DecodingMode, req.PSI_Decoding.PSI_ToDecode);
    }
    return out;
  }
};

TEST(RrGprsForwardedPsi, TransferPsi1MarkUpByOneReReadsPsi2AndHandsItToTheMac) {
  Rig rig(s_rrm_Ptr);
  rig.forward(Psi1(4, 2, 0));  // PSI_CHANGE_FIELD 2: PSI2
  EXPECT_EQ(rig.state(), s_rrm_Ptr);
  EXPECT_EQ(v_rrm_AcqInProgress, 1);
  EXPECT_EQ(v_rrm_PartialAcq & RRM_PSI2_RCV, RRM_PSI2_RCV);
  EXPECT_EQ(v_rrm_PsiRcvFlags & RRM_PSI2_RCV, 0);
  EXPECT_EQ(rig.psi_decode_reqs(), (std::vector<std::pair<u8, u8>>{{3, 0}}));
  EXPECT_EQ(rig.posted_by_mac(RAA_UPDATE_PSI1_REQ).size(), 1u);  // the new PSI1 to the MAC
  EXPECT_EQ(v_rrm_PbcchChangeMark, 4);
  // The one PSI2 instance read on the PBCCH completes the re-acquisition.
  rig.clear();
  rig.send(kL1, kRr, PH_PACK_PBCCH_IND, PbcchInd(Psi2Head(1, 0, 0)));
  rig.settle();
  EXPECT_EQ(v_rrm_AcqInProgress, 0);
  EXPECT_EQ(rig.posted_by_mac(RAA_UPDATE_PSI2_REQ).size(), 1u);                // PSI2 to the MAC
  EXPECT_EQ(rig.psi_decode_reqs(), (std::vector<std::pair<u8, u8>>{{0, 3}}));  // steady PSI1 monitoring
  EXPECT_EQ(rig.state(), s_rrm_Ptr);
}

TEST(RrGprsForwardedPsi, TransferPsi1MarkUpByTwoReReadsEverything) {
  Rig rig(s_rrm_Ptr);
  rig.forward(Psi1(5, 0, 0));
  EXPECT_EQ(v_rrm_AcqInProgress, 1);
  EXPECT_EQ(v_rrm_PartialAcq & (RRM_PSI2_RCV | RRM_PSI3_RCV), RRM_PSI2_RCV | RRM_PSI3_RCV);
  EXPECT_EQ(rig.psi_decode_reqs(), (std::vector<std::pair<u8, u8>>{{3, 1}}));
  EXPECT_EQ(v_rrm_PSI_1_13_RECEIPT, 1);
}

TEST(RrGprsForwardedPsi, TransferLeavesTheCellThroughTheMacAbort) {
  struct Case {
    const char* what;
    Bits msg;
    u8 cause;
  };
  const Case cases[] = {
      {"PSI1 with BS_PCC_REL", Psi1(3, 0, 1), 9},
      {"PSI13 with a PBCCH of another training sequence", Psi13(4, 0, true, 0, 6), 11},
  };
  for (const Case& c : cases) {
    Rig rig(s_rrm_Ptr);
    rig.forward(c.msg);
    EXPECT_EQ(rig.state(), s_rrm_Ptr) << c.what;
    const auto abort = rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ);
    ASSERT_EQ(abort.size(), 1u) << c.what;
    EXPECT_EQ(v_rrm_MacProcedure_AbortCause, c.cause) << c.what;
  }
}

TEST(RrGprsForwardedPsi, ACellWithoutPbcchIsLeftWhenPsi13AnnouncesOne) {
  Rig rig(s_rrm_Ptr, false);
  rig.forward(Psi13(4, 0, true));
  EXPECT_EQ(v_rrm_MacProcedure_AbortCause, 11);
  EXPECT_EQ(a_rrm_CellList[0].PbcchPresentFlag, 1);
}

TEST(RrGprsForwardedPsi, IdenticalPsi1OnlyRestartsItsSupervision) {
  Rig rig(s_rrm_I52);
  rig.forward(Psi1(3, 0, 0));
  EXPECT_EQ(rig.state(), s_rrm_I52);
  EXPECT_TRUE(rig.sent_to(kL1, PH_PACK_IDLE_52_REQ).empty());
  EXPECT_TRUE(rig.psi_decode_reqs().empty());
}

TEST(RrGprsForwardedPsi, IdleUnchangedPsi13KeepsThePcchIdleMode) {
  Rig rig(s_rrm_I52);
  rig.forward(Psi13(4, 0, true));  // the PBCCH in use, BCCH_CHANGE_MARK unchanged
  EXPECT_EQ(rig.state(), s_rrm_I52);
  const auto idle = rig.sent_to(kL1, PH_PACK_IDLE_52_REQ);
  ASSERT_EQ(idle.size(), 1u);
  EXPECT_EQ(Record<t_l1a_Ph_PackIdle52Req>(idle[0]).PSI_Decoding.PSI_DecodingMode, 1);
  EXPECT_EQ(v_rrm_PSI_1_13_RECEIPT, 1);
}

TEST(RrGprsForwardedPsi, TransferPsi13WithoutPbcchTakesItsValuesAndTellsTheMac) {
  Rig rig(s_rrm_Ptr, false);
  rig.in_task([] {
    v_rrm_Rac = 0x9A;
    v_rrm_PriorityAccessThr = 6;
  });
  rig.forward(Psi13(5, 1, false, 0x9B));  // BCCH_CHANGE_MARK up by one, SI1 changed, new RAC
  EXPECT_EQ(v_rrm_Rac, 0x9B);
  EXPECT_EQ(v_rrm_BcchChangeMark, 5);
  EXPECT_EQ(rig.posted_by_mac(RAA_UPDATE_PSI13_REQ).size(), 1u);
  EXPECT_EQ(v_rrm_AcqInProgress, 4);  // SI1 read again
  EXPECT_EQ(v_rrm_sysinfo_Flags & RRM_SI_SI1, RRM_SI_SI1);
  EXPECT_EQ(rig.sent_to(16, RR_ACT_IND).size(), 1u);  // the RAC changed
}

// PSI13 (04.60 11.2.25) without PBCCH carrying SI13_CHANGE_MARK 2 and a GPRS mobile allocation
// (12.10a: HSN 7, no RFL list, MA_LENGTH and MA_BITMAP over the cell allocation).
Bits Psi13WithMa(u8 bcch_mark, u8 change_field, const std::string& bitmap) {
  Bits b;
  b.f(csn1_bits::kMtPsi13, 6).f(0, 2).f(bcch_mark, 3).f(change_field, 4);
  b.s("1").f(2, 2).f(7, 6).s("0").s("0").f(static_cast<u32>(bitmap.size() - 1), 6).s(bitmap);
  b.s("0").f(0x9A, 8).f(0, 1).f(6, 3).f(0, 2);
  b.f(1, 2).f(2, 3).f(3, 3).f(4, 3).f(1, 1).f(0, 1).f(10, 4).s("0").s("0");
  b.f(11, 4).f(20, 5).f(21, 5).f(1, 1).f(13, 4);
  b.s("0");
  return b;
}

TEST(RrGprsForwardedPsi, TransferPsi13WithAnAllocationRebuildsMaEntry14AsSi13Does) {
  Rig rig(s_rrm_Ptr, false);
  rig.in_task([] {
    std::fill(std::begin(s_rrm_CellChannelDesc.rf_cell_channels), std::end(s_rrm_CellChannelDesc.rf_cell_channels),
              RRM_NO_ARFCN);
    const u16 ca[] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110};
    std::copy(std::begin(ca), std::end(ca), s_rrm_CellChannelDesc.rf_cell_channels);
    s_rrm_GprsMATable = t_GprsMATable{};
  });
  // BCCH_CHANGE_MARK up by one, SI_CHANGE_FIELD 4 (nothing more to read on the BCCH).
  rig.forward(Psi13WithMa(5, 4, "1000000011"));
  const t_GprsMATable t = s_rrm_GprsMATable;
  ASSERT_EQ(t.NumEntries, 1);
  EXPECT_EQ(t.Entry[0].MaNumber, 14);
  EXPECT_EQ(t.Entry[0].HSN, 7);
  // The last bit stands for the first carrier of the cell allocation, the first for the tenth.
  ASSERT_EQ(t.Entry[0].NbFreq, 3);
  EXPECT_EQ(t.Entry[0].FreqList[0], 20);
  EXPECT_EQ(t.Entry[0].FreqList[1], 30);
  EXPECT_EQ(t.Entry[0].FreqList[2], 110);
  EXPECT_EQ(v_rrm_Si13ChangeMark, 2);
  EXPECT_EQ(v_rrm_BcchChangeMark, 5);
  EXPECT_EQ(v_rrm_T3168, 2);
  EXPECT_EQ(v_rrm_BsCvMax, 10);
  EXPECT_EQ(v_rrm_Alpha, 11);
  EXPECT_EQ(rig.posted_by_mac(RAA_UPDATE_PSI13_REQ).size(), 1u);
}

TEST(RrGprsForwardedPsi, Psi13FixtureReadsTheSameInTshark) {
  if (!tshark::present()) return;
  Bytes blk = Forwarded(Psi13(5, 1, false, 0x9B));
  blk.insert(blk.begin(), 0x40);
  const std::string text = tshark::dissect(blk, "gsm_rlcmac_dl");
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
  const auto mark = tshark::field_values(text, "BCCH_CHANGE_MARK");
  ASSERT_EQ(mark.size(), 1u) << text;
  EXPECT_EQ(mark[0], 5u);
  const auto rac = tshark::field_values(text, "RAC");
  ASSERT_EQ(rac.size(), 1u) << text;
  EXPECT_EQ(rac[0], 0x9Bu);
}

// ---- Orders of the network in the GPRS states ----------------------------------------------------------------

// PACKET CELL CHANGE ORDER (04.60 11.2.4) addressed by TLLI: IMMEDIATE_REL 0, the target, NC0.
Bits Pcco(u16 arfcn, u8 bsic) {
  Bits b;
  b.f(csn1_bits::kMtPcco, 6).f(0, 2).s("10").f(0xC001D00D, 32).s("0");
  b.f(0, 1).f(arfcn, 10).f(bsic, 6);
  b.f(0, 2).s("0").s("0");
  return b;
}
// PACKET MEASUREMENT ORDER (04.60 11.2.9b), one instance, with only its extended part.
Bits PmoExt(u8 ext_order) {
  Bits b;
  b.f(csn1_bits::kMtPmo, 6).f(0, 2).s("10").f(0xC001D00D, 32).f(0, 3).f(0, 3).s("0");
  b.s("1").f(ext_order, 2);
  if (ext_order == 1) b.s("0").s("0").f(20, 10).f(0, 5).f(5, 3).s("0");
  b.s("0");
  return b;
}

TEST(RrGprsOrders, CellChangeOrderInStandbyIsRefusedWithCause5) {
  Rig rig(s_rrm_I52);
  rig.in_task([] {
    v_rrm_GmmState = 2;
    v_rrm_PccoRecd = 0;
  });
  rig.send(kRlcDw, kRr, RLM_DW_CELL_CHANGE_IND, Pcco(80, 0x23).octets(44));
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_I52);
  EXPECT_EQ(v_rrm_CauseOfPccoFailure, 5);
  EXPECT_EQ(v_rrm_PccoRecd, 0);
  EXPECT_EQ(v_rrm_T3174Running, 0);
}

TEST(RrGprsOrders, CellChangeOrderDuringACircuitAccessIsRefusedWithCause3) {
  Rig rig(s_rrm_Wae);
  rig.in_task([] {
    v_rrm_GmmState = 4;
    s_rrm_Access.establish_reason = 0x20;  // a call
  });
  rig.send(kRlcDw, kRr, RLM_DW_CELL_CHANGE_IND, Pcco(80, 0x23).octets(44));
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Wae);
  EXPECT_EQ(v_rrm_CauseOfPccoFailure, 3);
  EXPECT_EQ(v_rrm_T3174Running, 0);
}

TEST(RrGprsOrders, AnUndecodableCellChangeOrderIsIgnored) {
  Rig rig(s_rrm_I52);
  rig.in_task([] {
    v_rrm_GmmState = 2;
    v_rrm_PccoRecd = 0;
    v_rrm_CauseOfPccoFailure = 0;
  });
  rig.send(kRlcDw, kRr, RLM_DW_CELL_CHANGE_IND, Bytes{static_cast<std::uint8_t>(csn1_bits::kMtPcco << 2)});
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_I52);
  EXPECT_EQ(v_rrm_PccoRecd, 0);
  EXPECT_EQ(v_rrm_CellChangeFailureReportPending, 0);
}

TEST(RrGprsOrders, ExtendedReportingOrderStartsT3178InIdleButNotInTransfer) {
  struct Case {
    t_RtkState state;
    u8 running;
  };
  const Case cases[] = {{s_rrm_I52, 1}, {s_rrm_Ptr, 0}};
  for (const Case& c : cases) {
    Rig rig(c.state);
    rig.in_task([] {
      s_rrm_PmoInstanceBits = t_GprsPmoBits{};
      if (v_rrm_T3178Running) rrm51_10StopTimer(T3178);
    });
    rig.send(kRlcDw, kRr, RLM_DW_MEASUREMENT_ORDER_IND, PmoExt(1).octets(44));
    rig.settle();
    EXPECT_EQ(v_rrm_ExtMode, 1);
    EXPECT_EQ(v_rrm_PmoValidForExtMeas, 1);
    EXPECT_EQ(v_rrm_T3178Running, c.running);
    EXPECT_EQ(v_rrm_CellArfcnForPmo, 62);
  }
}

// A PACKET CELL CHANGE ORDER whose target gives no access (T3174 runs out while RR reads the
// target, or the target's channel is lost while T3174 runs): RR returns to the old cell with T3176
// running and, once the MAC is ready there, sends PACKET CELL CHANGE FAILURE naming the ordered
// target with cause 1, no response on the target cell (04.60 8.4.2, 11.2.3; read back with
// tshark). The order itself was taken on cell 62 (as its decoding tests show); layer 1 of the rig
// knows no cell 70, so the move to it is set up as the order leaves it.
TEST(RrGprsOrders, ACellChangeOrderWhoseTargetGivesNoAccessIsReportedFromTheOldCell) {
  struct Case {
    const char* what;
    bool lost;
  };
  const Case cases[] = {{"T3174 runs out", false}, {"the target is lost", true}};
  for (const Case& k : cases) {
    Rig rig(s_rrm_I51, false);
    rig.in_task([] {
      v_rrm_GmmState = 4;
      v_rrm_CellChangeFailureReportPending = 0;
      v_rrm_CauseOfPccoFailure = 0;
      v_rrm_MacIsReady = 0;
      const u8 tlli[4] = {0xC0, 0x01, 0xD0, 0x0D};
      std::memcpy(a_rrm_Tlli, tlli, 4);
      T_cell_info& t = a_rrm_CellList[1];
      rrm60_23InitCell(&t);
      t.bcch_arfcn = 70;
      t.bsic = 0x23;
      t.flags = 0;
      t.Si3GprsIndicatorFlag = 1;
      rrm60_SetBsicState(&t, RRM_BSIC_SYNC);
      a_rrm_CellList[2].bcch_arfcn = RRM_NO_ARFCN;
      // The order (target 70, BSIC 0x23) taken on cell 62, RR moving to the target.
      rrm60_SetCellState(&a_rrm_CellList[0], RRM_CS_SERVING);
      rrm60_SetCellState(&t, RRM_CS_NEAR);
      ASSERT_TRUE(rrm84_10DecodeStorePcco(Pcco(70, 0x23).octets(44).data(), 44));
      rrm84_07StoreOldCellInfo();
      rrm51_09StartTimer(T3174);
      v_rrm_CellChInProgress = 1;
      v_rrm_CellReselectReason = 13;
      p_rrm_TargetCellPtr = p_rrm_SearchedCellPtr = &t;
      rrm60_SetCellState(&a_rrm_CellList[0], RRM_CS_NEAR);
      rrm60_SetCellState(&t, RRM_CS_SERVING);
      p_rrm_CampedCellPtr = &t;
      RrInstance()->p_ActiveState = s_rrm_Cch;
    });
    ASSERT_EQ(v_rrm_T3174Running, 1) << k.what;
    rig.clear();
    if (k.lost) {
      rig.send(kL1, kRr, PH_ERROR_IND, Bytes{0});
      rig.settle();
    } else {
      rig.run_for(board::from_s(15));
    }
    EXPECT_EQ(v_rrm_T3174Running, 0) << k.what;
    EXPECT_EQ(v_rrm_T3176Running, 1) << k.what;
    EXPECT_EQ(v_rrm_CauseOfPccoFailure, 1) << k.what;
    EXPECT_EQ(v_rrm_CellChangeFailureReportPending, 1) << k.what;
    ASSERT_NE(p_rrm_CampedCellPtr, nullptr) << k.what;
    EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, 62) << k.what;
    EXPECT_EQ(rig.state(), s_rrm_Cch) << k.what;
    EXPECT_EQ(v_rrm_CellReselectReason, 14) << k.what;
    const auto idle = rig.sent_to(kL1, PH_PACK_IDLE_51_REQ);
    ASSERT_EQ(idle.size(), 1u) << k.what;
    EXPECT_EQ(Record<t_l1a_Ph_PackIdle51Req>(idle[0]).Arfcn, 62) << k.what;

    // Camped on the old cell again, the MAC ready: the report goes.
    rig.in_task([] { RrInstance()->p_ActiveState = s_rrm_I51; });
    rig.clear();
    rig.send(kMac, kRr, RAM_MAC_IS_READY_IND);
    rig.settle();
    const auto blocks = rig.sent_to(kMac, RAM_SEND_CTRL_BLOCK_REQ);
    ASSERT_EQ(blocks.size(), 1u) << k.what;
    EXPECT_EQ(v_rrm_CellChangeFailureReportPending, 2) << k.what;
    if (!tshark::present()) continue;
    const auto b = Record<t_mac_RamSendCtrlBlockReq>(blocks[0]);
    Bytes air(b.a_CtrlBlock, b.a_CtrlBlock + 23);
    air[0] = 0x40;  // the MAC's uplink control header
    const std::string t = tshark::dissect(air, "gsm_rlcmac_ul");
    EXPECT_NE(t.find("PACKET_CELL_CHANGE_FAILURE"), std::string::npos) << t;
    EXPECT_NE(t.find("ARFCN: 70"), std::string::npos) << t;
    EXPECT_NE(t.find("BSIC: 35"), std::string::npos) << t;
    EXPECT_NE(t.find("CAUSE: No response on target cell (1)"), std::string::npos) << t;
    EXPECT_EQ(tshark::field_values(t, "TLLI"), (std::vector<std::uint64_t>{0xC001D00D})) << t;
  }
}

TEST(RrGprsOrders, ATbfOnTheOrderedCellCompletesTheChange) {
  Rig rig(s_rrm_Ptr);
  rig.in_task([] {
    rrm51_09StartTimer(T3174);
    v_rrm_PmoRecd = 1;
  });
  rig.send(kMac, kRr, RAM_TBF_ESTABLISHED_IND);
  rig.settle();
  EXPECT_EQ(v_rrm_T3174Running, 0);
  EXPECT_EQ(v_rrm_PmoRecd, 0);
  EXPECT_EQ(rig.sent_to(16, RR_ACT_IND).size(), 1u);
}

// ---- Circuit paging on a packet channel --------------------------------------------------------------------------

TEST(RrGprsCircuitPaging, IdleAnswersAtOnceWithTheCauseOfTheChannelNeeded) {
  struct Case {
    u8 nln, needed, cause, random_bits;
  };
  // GSM 04.08 9.1.8 without half rate or AMR: TCH needs are answered as "any channel". The RLC
  // downlink's record is {NLN (255 absent), channel needed, identity type}: an NLN of 3 is no
  // channel need.
  const Case cases[] = {{255, 0, 0x80, 5}, {255, 1, 0x11, 4}, {255, 2, 0x80, 5}, {255, 3, 0x80, 5}, {3, 1, 0x11, 4}};
  for (const Case& c : cases) {
    Rig rig(s_rrm_I52);
    rig.in_task([] { v_rrm_AccessAllowed = 1; });
    rig.send(kRlcDw, kRr, RLM_DW_CIRCUIT_PAGING_IND, Bytes{c.nln, c.needed, 4});
    rig.settle();
    EXPECT_EQ(rig.state(), s_rrm_Wae) << int(c.needed);
    EXPECT_EQ(s_rrm_Access.establish_reason, c.cause) << int(c.needed);
    EXPECT_EQ(s_rrm_Access.random_size, c.random_bits) << int(c.needed);
    EXPECT_EQ(s_rrm_Flags.tmsi_used, 1) << int(c.needed);
    EXPECT_EQ(rig.sent_to(kL1, PH_FULL_CCCH_REQ).size(), 1u) << int(c.needed);
  }
}

TEST(RrGprsCircuitPaging, PacketOnlyHandsetIgnoresIt) {
  Rig rig(s_rrm_I52);
  rig.in_task([] {
    v_rrm_AccessAllowed = 1;
    v_rrm_MsMode = 2;
  });
  rig.send(kRlcDw, kRr, RLM_DW_CIRCUIT_PAGING_IND, Bytes{255, 1, 4});
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_I52);
  EXPECT_TRUE(rig.sent_to(kL1, PH_FULL_CCCH_REQ).empty());
}

TEST(RrGprsCircuitPaging, TransferAbortsTheMacWithCause1ThenAnswers) {
  Rig rig(s_rrm_Ptr);
  rig.in_task([] {
    // The handset (class 0, not barred) may access the cell.
    v_rrm_AccessAllowed = 1;
    rrm_task_rig::SetImsi("262420000000001");
    v_rrm_OwnMsAccessControlClass[0] = 0;
    v_rrm_OwnMsAccessControlClass[1] = 0x01;
    v_rrm_AccessControlClass[0] = v_rrm_AccessControlClass[1] = 0;
  });
  rig.send(kRlcDw, kRr, RLM_DW_CIRCUIT_PAGING_IND, Bytes{255, 1, 1});
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Ptr);
  EXPECT_EQ(v_rrm_MacProcedure_AbortCause, 1);
  EXPECT_EQ(rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ).size(), 1u);
  EXPECT_TRUE(rig.sent_to(kL1, PH_FULL_CCCH_REQ).empty());
  rig.send(kMac, kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Wae);
  EXPECT_EQ(s_rrm_Access.establish_reason, 0x11);
  EXPECT_EQ(rig.sent_to(kL1, PH_FULL_CCCH_REQ).size(), 1u);
}

}  // namespace
