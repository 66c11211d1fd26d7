// RR's packet system information acquisition and its GPRS states: PSI instances counted by
// change mark, index and count (GSM 04.60 5.5.2.1 and 11.2.19 / 11.2.20 / 11.2.21), change
// marks compared modulo 8, the GPRS mobile allocation table rebuilt from PSI2 (04.60 12.10a,
// frequency lists of 04.08 10.5.2.13), MM's parameters of SI13, PSI1's PBCCH release; the
// packet procedures the MAC asks for in I51 and I52, and the end of a transfer in Ptr (MAC's
// stop, RR's abort with its confirmation or its guard).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board/net_cell.h"
#include "csn1_bits.h"
#include "l1a_prim.h"
#include "l23mac.h"
#include "l23rrm.h"
#include "power_rig.h"
#include "rrm_celldb.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"
#include "rrml1.h"
#include "mac_proc.h"
#include "rrm_task_rig.h"

namespace {

using rrm_task_rig::Record;

using csn1_bits::Bits;
using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kL1 = 0, kMac = 2, kRr = 3, kMm = 16, kGmm = 17;

using rrm_task_rig::RrInstance;

class Rig : public rrm_task_rig::Rig {
 public:
  explicit Rig(t_RtkState state = s_rrm_I52) {
    settle();
    call_in(kGmm, [state] {
      RrInstance()->p_ActiveState = state;
      v_rrm_ConfigFreqBand = RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800;
      v_rrm_FreqBandInUse = 2;
      rrm60_23InitCell(&a_rrm_CellList[0]);
      a_rrm_CellList[0].bcch_arfcn = 62;
      a_rrm_CellList[0].flags = 0;
      a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
      p_rrm_CampedCellPtr = &a_rrm_CellList[0];
      v_rrm_CellReselectReason = RRM_REASON_NONE;
      v_rrm_MsMode = 3;
      v_rrm_MacProcedure_AbortCause = 0;
      v_rrm_AcqInProgress = 0;
      v_rrm_PartialAcq = 0;
      s_rrm_Flags.rr_act_rsp_awaited = 0;
      rrm40_18ResetPsiRcvFlags();
    });
    settle();
    clear();
  }
  t_RtkState state() const { return RrInstance()->p_ActiveState; }
};

// A PBCCH radio block: MAC header (payload type 01), then the message padded with 0x2B.
Bytes Block(const Bits& msg) {
  Bytes b = msg.octets(22);
  b.insert(b.begin(), 0x40);
  return b;
}
Bytes PbcchInd(const Bits& msg, std::uint8_t group = 1, std::uint8_t index = 0) {
  t_l1a_Ph_PackPbcchInd ind{};
  const Bytes blk = Block(msg);
  std::memcpy(ind.Data, blk.data(), 23);
  ind.RateGroup = group;
  ind.RateGroupIndex = index;
  ind.Arfcn = 62;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&ind);
  return Bytes(p, p + sizeof ind);
}

// PSI1 (04.60 11.2.18) with the fields the acquisition reads.
Bits Psi1(std::uint8_t change_mark, std::uint8_t change_field, std::uint8_t bs_pcc_rel, std::uint8_t nmo = 1) {
  Bits b;
  b.f(csn1_bits::kMtPsi1, 6).f(0, 2).f(change_mark, 3).f(change_field, 4).f(3, 4).f(17, 6).s("0").f(0, 1);
  b.f(nmo, 2).f(2, 3).f(3, 3).f(4, 3).f(1, 1).f(0, 1).f(10, 4).s("0").s("0");  // no PAN, no extension
  b.f(0x0000, 16).f(1, 2).f(2, 2).f(3, 2).f(0, 2).f(7, 4).f(9, 4).s("0");
  b.f(bs_pcc_rel, 1).f(0, 2).f(0, 4).f(6, 4);
  b.f(11, 4).f(20, 5).f(21, 5).f(12, 4).f(1, 1).f(0, 1).f(13, 4).f(0, 1);
  b.s("0");
  return b;
}
// PSI2 header (11.2.19): CHANGE_MARK, INDEX, COUNT.
Bits Psi2Head(std::uint8_t mark, std::uint8_t index, std::uint8_t count) {
  Bits b;
  b.f(csn1_bits::kMtPsi2, 6).f(0, 2).f(mark, 2).f(index, 3).f(count, 3);
  return b;
}
// A PSI2 with one reference frequency list (RFL 6: ARFCN orig, orig + 1, orig + 2 in the
// variable bit map format of 04.08 10.5.2.13.7), a cell allocation naming `ca_rfl` and one
// GPRS mobile allocation (MA_NUMBER, HSN) removing ARFCN index `drop`.
Bits Psi2WithMa(std::uint8_t mark, std::uint8_t ma_number, std::uint8_t hsn, std::uint16_t orig, std::uint8_t ca_rfl,
                std::uint8_t drop) {
  Bits b = Psi2Head(mark, 0, 0);
  b.s("0").s("0");
  b.s("1")
      .f(6, 4)
      .f(0, 4)
      .f(0x8E | ((orig >> 9) & 1), 8)
      .f((orig >> 1) & 0xFF, 8)
      .f(((orig & 1) << 7) | 0x60, 8)
      .s("0");
  b.s("1").f(ca_rfl, 4).s("0");
  b.s("1").f(ma_number, 4).f(hsn, 6).s("0").s("1").s("1").f(drop, 6).s("0").s("0");
  b.s("0");
  return b;
}
Bits Psi3(std::uint8_t mark, std::uint8_t bis_count) {
  Bits b;
  b.f(csn1_bits::kMtPsi3, 6).f(0, 2).f(mark, 2).f(bis_count, 4);
  return b;
}
Bits Psi3bis(std::uint8_t mark, std::uint8_t index, std::uint8_t count) {
  Bits b;
  b.f(csn1_bits::kMtPsi3bis, 6).f(0, 2).f(mark, 2).f(index, 4).f(count, 4);
  return b;
}

u8 Save(const Bits& msg, u8 group = 1, u8 index = 0) {
  const Bytes blk = Block(msg);
  return rrm40_15SavePsi(blk.data(), group, index);
}

// ---- Change marks and counting -------------------------------------------------------------------------

TEST(RrGprsAcquisition, ChangeMarksCountModuloEight) {
  struct Case {
    u8 stored, received;
    bool by_one, by_more;
  };
  const Case cases[] = {{7, 0, true, false}, {6, 0, false, true}, {3, 3, false, false},
                        {0, 1, true, false}, {0, 7, false, true}, {2, 5, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(rrm40_MarkIncreasedByOne(c.stored, c.received), c.by_one) << int(c.stored) << "->" << int(c.received);
    EXPECT_EQ(rrm40_MarkIncreasedByMore(c.stored, c.received), c.by_more) << int(c.stored) << "->" << int(c.received);
  }
}

TEST(RrGprsAcquisition, Psi2CompletesAtCountPlusOneInstancesOfOneMark) {
  Rig rig;
  rig.in_task([] {
    EXPECT_EQ(Save(Psi2Head(0, 0, 2)), 1);
    EXPECT_EQ(Save(Psi2Head(0, 2, 2)), 1);
    EXPECT_EQ(Save(Psi2Head(0, 2, 2)), 1);  // the same instance again counts once
    EXPECT_FALSE(v_rrm_PsiRcvFlags & RRM_PSI2_RCV);
    // A new change mark: what was counted under the old one is forgotten.
    EXPECT_EQ(Save(Psi2Head(1, 1, 2)), 1);
    EXPECT_EQ(s_rrm_SysInfoBit.Psi2NumRcv, 1);
    EXPECT_EQ(Save(Psi2Head(1, 0, 2)), 1);
    EXPECT_FALSE(v_rrm_PsiRcvFlags & RRM_PSI2_RCV);
    EXPECT_EQ(Save(Psi2Head(1, 2, 2)), 1);
    EXPECT_TRUE(v_rrm_PsiRcvFlags & RRM_PSI2_RCV);
    // An index above the count is not stored and does not count.
    EXPECT_EQ(Save(Psi2Head(1, 3, 2)), 0);
    EXPECT_EQ(s_rrm_SysInfoBit.Psi2NumRcv, 3);
    // Rate positions of the kept instances go to the bitmaps: low rate 5, high rate 3.
    EXPECT_EQ(Save(Psi2Head(1, 0, 2), 1, 5), 1);
    EXPECT_EQ(Save(Psi2Head(1, 1, 2), 0, 3), 1);
    EXPECT_EQ(a_rrm_LrBitMap[0] & 0x20, 0x20);
    EXPECT_EQ(a_rrm_HrBitMap[0] & 0x08, 0x08);
  });
}

TEST(RrGprsAcquisition, Psi3CompletesWithBisCountPlusOneBisInstances) {
  Rig rig;
  rig.in_task([] {
    EXPECT_EQ(Save(Psi3(1, 2)), 1);
    EXPECT_EQ(Save(Psi3bis(1, 0, 2)), 1);
    EXPECT_EQ(Save(Psi3bis(1, 1, 2)), 1);
    EXPECT_FALSE(v_rrm_PsiRcvFlags & RRM_PSI3_RCV);
    EXPECT_EQ(Save(Psi3bis(1, 5, 2)), 0);  // index above its count
    EXPECT_FALSE(v_rrm_PsiRcvFlags & RRM_PSI3_RCV);
    EXPECT_EQ(Save(Psi3bis(1, 2, 2)), 1);
    EXPECT_TRUE(v_rrm_PsiRcvFlags & RRM_PSI3_RCV);
    // Another message type, or a block without a message, is not kept.
    const Bytes junk(23, 0x2B);
    EXPECT_EQ(rrm40_15SavePsi(junk.data(), 1, 0), 0);
  });
}

TEST(RrGprsAcquisition, CompleteWhenPsi1To3AndTheAnnouncedPsi4And5AreIn) {
  Rig rig;
  rig.in_task([] {
    v_rrm_PsiRcvFlags = RRM_PSI1_RCV | RRM_PSI2_RCV | RRM_PSI3_RCV;
    EXPECT_TRUE(rrm40_17PsiCompleteAcqFinished());
    v_rrm_PsiRcvFlags |= RRM_PSI5_TO_BE_RCV;
    EXPECT_FALSE(rrm40_17PsiCompleteAcqFinished());
    v_rrm_PsiRcvFlags |= RRM_PSI5_RCV;
    EXPECT_TRUE(rrm40_17PsiCompleteAcqFinished());
  });
}

TEST(RrGprsAcquisition, Psi1ValuesStayWithinTheirFieldsWhenTheBlockEndedEarly) {
  // The decoder reads a field past the block's end as all ones: the PCCCH organisation kept is
  // still one GSM 04.60 can code (BS_PBCCH_BLKS 1-4, BS_PAG_BLKS_RES and BS_PRACH_BLKS 0-15).
  Rig rig;
  rig.in_task([] {
    t_Psi1MsgType p{};
    p.s_PccchOrgParams.BsPbCchBlks = 0xFF;
    p.s_PccchOrgParams.BsPagBlksRes = 0xFF;
    p.s_PccchOrgParams.BsPrachBlks = 0xFF;
    rrm40_30StorePsi1(&p);
  });
  EXPECT_GE(v_rrm_BsPbcchBlks, 1);
  EXPECT_LE(v_rrm_BsPbcchBlks, 4);
  EXPECT_LE(v_rrm_BsPagBlksRes, 15);
  EXPECT_LE(v_rrm_BsPrachBlks, 15);
}

// ---- Derived data ------------------------------------------------------------------------------------------

TEST(RrGprsAcquisition, MaTableAfterThreePsi2ChangesEqualsAFreshBuild) {
  Rig rig;
  t_GprsMATable after_changes{}, fresh{};
  rig.in_task([&] {
    // Entry 0: the SI13 allocation (MA_NUMBER 14), kept through every rebuild.
    s_rrm_GprsMATable = t_GprsMATable{};
    s_rrm_GprsMATable.NumEntries = 1;
    s_rrm_GprsMATable.Entry[0].MaNumber = RRM_MA_NUMBER_SI13;
    s_rrm_GprsMATable.Entry[0].NbFreq = 1;
    s_rrm_GprsMATable.Entry[0].FreqList[0] = 50;
    const t_GprsMATable start = s_rrm_GprsMATable;
    for (u8 mark = 0; mark < 3; ++mark) {
      ASSERT_EQ(Save(Psi2WithMa(mark, static_cast<u8>(2 + mark), 9, static_cast<u16>(10 + mark), 6, 1)), 1);
      rrm40_31StorePsi2();
    }
    after_changes = s_rrm_GprsMATable;
    s_rrm_GprsMATable = start;
    rrm40_31StorePsi2();
    fresh = s_rrm_GprsMATable;
  });
  ASSERT_EQ(after_changes.NumEntries, 2);
  EXPECT_EQ(std::memcmp(&after_changes, &fresh, sizeof fresh), 0);
  EXPECT_EQ(after_changes.Entry[0].MaNumber, 14);
  EXPECT_EQ(after_changes.Entry[0].FreqList[0], 50);
  const t_Ma& e = after_changes.Entry[1];
  EXPECT_EQ(e.MaNumber, 4);
  EXPECT_EQ(e.HSN, 9);
  // RFL 6 gives 12, 13, 14; index 1 removed: 12 and 14.
  ASSERT_EQ(e.NbFreq, 2);
  EXPECT_EQ(e.FreqList[0], 12);
  EXPECT_EQ(e.FreqList[1], 14);
  EXPECT_EQ(e.FreqList[2], 0xFFFF);
}

TEST(RrGprsAcquisition, AnRflNamedButNeverSuppliedIsSkipped) {
  Rig rig;
  t_GprsMATable t{};
  rig.in_task([&t] {
    s_rrm_GprsMATable = t_GprsMATable{};
    ASSERT_EQ(Save(Psi2WithMa(0, 3, 1, 20, 9, 0)), 1);  // the cell allocation names RFL 9: not in PSI2
    rrm40_31StorePsi2();
    t = s_rrm_GprsMATable;
  });
  ASSERT_EQ(t.NumEntries, 1);
  EXPECT_EQ(t.Entry[0].MaNumber, 3);
  EXPECT_EQ(t.Entry[0].NbFreq, 0);
}

// A PSI2 with RFL 6 holding ARFCN 10..19 (variable bit map format, 04.08 10.5.2.13.7: ORIG-ARFCN
// 10 and RRFCN 1..9), a cell allocation naming it and one GPRS mobile allocation (MA_NUMBER 5,
// HSN 3) given by MA_LENGTH 9 and a 10-bit MA_BITMAP (04.60 12.10a).
Bits Psi2WithMaBitmap(const std::string& bitmap) {
  Bits b = Psi2Head(0, 0, 0);
  b.s("0").s("0");
  b.s("1").f(6, 4).f(1, 4).f(0x8E, 8).f(10 >> 1, 8).f(0x7F, 8).f(0xC0, 8).s("0");
  b.s("1").f(6, 4).s("0");
  b.s("1").f(5, 4).f(3, 6).s("0").s("0").f(static_cast<std::uint32_t>(bitmap.size() - 1), 6).s(bitmap).s("0");
  b.s("0");
  return b;
}

TEST(RrGprsAcquisition, MaBitmapWhoseLengthIsNoWholeNumberOfOctetsKeepsItsLastBits) {
  // 04.60 12.10a: the first MA_BITMAP bit stands for ARFCN index MA_LENGTH, the last for index
  // 0; the indices count the reference list's carriers in increasing ARFCN order.
  struct Case {
    const char* bitmap;
    std::vector<u16> ma;
  };
  const Case cases[] = {
      {"1000000011", {10, 11, 19}}, {"0100000010", {11, 18}},
      {"0000000001", {10}},         {"1111111111", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {"0000000100", {12}},
  };
  Rig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitmap);
    t_GprsMATable t{};
    rig.in_task([&t, &c] {
      s_rrm_GprsMATable = t_GprsMATable{};
      ASSERT_EQ(Save(Psi2WithMaBitmap(c.bitmap)), 1);
      rrm40_31StorePsi2();
      t = s_rrm_GprsMATable;
    });
    ASSERT_EQ(t.NumEntries, 1);
    EXPECT_EQ(t.Entry[0].MaNumber, 5);
    EXPECT_EQ(t.Entry[0].HSN, 3);
    ASSERT_EQ(t.Entry[0].NbFreq, c.ma.size());
    EXPECT_EQ(std::vector<u16>(t.Entry[0].FreqList, t.Entry[0].FreqList + t.Entry[0].NbFreq), c.ma);
  }
}

TEST(RrGprsAcquisition, PriorityAccessThresholdAcrossTwoAndThreeChangesMmParameters) {
  struct Case {
    u8 stored, received;
    bool changed;
  };
  // 0-2: packet access only for the priority class of 04.08 10.5.2.37b; 3-7 opens it.
  const Case cases[] = {{2, 3, true}, {3, 2, true}, {4, 6, false}, {0, 2, false}};
  for (const Case& c : cases) {
    v_rrm_Rac = 5;
    v_rrm_SpgcCcchSup = 0;  // as SI13 leaves it (the handset pages in its GSM paging group)
    v_rrm_NMO = 1;
    v_rrm_PriorityAccessThr = c.stored;
    t_SI13RestOctetMsgType m{};
    m.PbcchPresentFlag = 0;
    m.u_PbcchPresence.s_PbcchNotPresent.Rac = 5;
    m.u_PbcchPresence.s_PbcchNotPresent.SpgcCcchSup = 1;
    m.u_PbcchPresence.s_PbcchNotPresent.s_GprsCellOptions.NMO = 1;
    m.u_PbcchPresence.s_PbcchNotPresent.PriorityAccessThr = c.received;
    EXPECT_EQ(rrm40_92MmParametersChanged(0, &m), c.changed) << int(c.stored) << "->" << int(c.received);
  }
  // A PSI13 describing a PBCCH carries none of MM's parameters: no spurious indication.
  t_SI13RestOctetMsgType p{};
  p.PbcchPresentFlag = 1;
  v_rrm_SpgcCcchSup = 255;
  EXPECT_FALSE(rrm40_92MmParametersChanged(55, &p));
}

// ---- PSI1 in I52 ---------------------------------------------------------------------------------------------

TEST(RrGprsAcquisition, Psi1WithBsPccRelLeavesTheCellWithReason16) {
  Rig rig(s_rrm_I52);
  rig.in_task([] { v_rrm_PbcchChangeMark = 2; });
  rig.send(0, kRr, PH_PACK_PBCCH_IND, PbcchInd(Psi1(2, 0, 1)));
  rig.settle();
  EXPECT_EQ(v_rrm_CellReselectReason, 16);
  EXPECT_NE(rig.state(), s_rrm_I52);
}

TEST(RrGprsAcquisition, Psi1MarkUpByOneReacquiresWhatItsChangeFieldNames) {
  Rig rig(s_rrm_I52);
  rig.in_task([] {
    v_rrm_PbcchChangeMark = 7;
    v_rrm_NMO = 1;
    v_rrm_PsiRcvFlags = RRM_PSI1_RCV | RRM_PSI2_RCV | RRM_PSI3_RCV;
  });
  rig.send(0, kRr, PH_PACK_PBCCH_IND, PbcchInd(Psi1(0, 2, 0)));  // 7 -> 0: up by one, PSI2 changed
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_I52);
  EXPECT_EQ(v_rrm_AcqInProgress, 1);
  EXPECT_EQ(v_rrm_PartialAcq & RRM_PSI2_RCV, RRM_PSI2_RCV);
  EXPECT_FALSE(v_rrm_PsiRcvFlags & RRM_PSI2_RCV);
  EXPECT_TRUE(v_rrm_PsiRcvFlags & RRM_PSI3_RCV);
  ASSERT_EQ(rig.sent_to(kL1, PH_PACK_PSI_DECODE_REQ).size(), 1u);
  EXPECT_EQ(
      Record<t_l1a_Ph_PackPsiDecodeReq>(rig.sent_to(kL1, PH_PACK_PSI_DECODE_REQ)[0]).PSI_Decoding.PSI_DecodingMode, 3);
  // A MAC procedure during the re-acquisition is refused with 16, then allowed at its end.
  t_mac_RamStartMacProcedureInd req{};
  req.v_MacProcedureType = 1;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&req);
  rig.send(kMac, kRr, RAM_START_MAC_PROCEDURE_IND, Bytes(p, p + sizeof req));
  rig.settle();
  const auto err = rig.sent_to(kMac, RAM_START_MAC_PROCEDURE_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(Record<t_mac_RamStartMacProcedureErr>(err[0]).v_ErrCause, 16);
  EXPECT_TRUE(rig.sent_to(kMac, RAM_MAC_PROCEDURE_ALLOWED_REQ).empty());
  Bits psi2 = Psi2Head(1, 0, 0);
  psi2.s("0 0 0 0 0 0");
  rig.send(0, kRr, PH_PACK_PBCCH_IND, PbcchInd(psi2));
  rig.settle();
  EXPECT_EQ(v_rrm_AcqInProgress, 0);
  const auto idle = rig.sent_to(kL1, PH_PACK_IDLE_52_REQ);
  ASSERT_EQ(idle.size(), 1u);
  EXPECT_EQ(Record<t_l1a_Ph_PackIdle52Req>(idle[0]).PSI_Decoding.PSI_DecodingMode, 1);
  const auto allowed = rig.sent_to(kMac, RAM_MAC_PROCEDURE_ALLOWED_REQ);
  ASSERT_EQ(allowed.size(), 1u);
  EXPECT_EQ(Record<t_mac_RamMacProcedureAllowedReq>(allowed[0]).v_BcchArfcn, 62);
}

// ---- MAC procedures in packet idle -------------------------------------------------------------------------

TEST(RrGprsStates, I51ProcedureTypeChoosesTheAccess) {
  struct Case {
    u8 type;
    u8 cause;  // 0: the procedure starts at once (an assignment in hand)
  };
  // GSM 04.18 9.1.8: 0111 0xxx single-block packet access, 0111 1xxx one-phase packet access.
  const Case cases[] = {{0, 0x70}, {1, 0x78}, {2, 0x78}, {3, 0}};
  for (const Case& c : cases) {
    Rig rig(s_rrm_I51);
    // Packet access on the CCCH is allowed: PRIORITY_ACCESS_THR 6, the handset's class 0 not barred.
    v_rrm_PriorityAccessThr = 6;
    v_rrm_OwnMsAccessControlClass[1] = 0x01;
    v_rrm_AccessControlClass[0] = v_rrm_AccessControlClass[1] = 0;
    t_mac_RamStartMacProcedureInd req{};
    req.v_MacProcedureType = c.type;
    const auto* p = reinterpret_cast<const std::uint8_t*>(&req);
    rig.send(kMac, kRr, RAM_START_MAC_PROCEDURE_IND, Bytes(p, p + sizeof req));
    rig.settle();
    if (c.cause != 0) {
      EXPECT_EQ(rig.state(), s_rrm_Wae) << int(c.type);
      EXPECT_EQ(s_rrm_Access.establish_reason, c.cause) << int(c.type);
    } else {
      EXPECT_EQ(rig.state(), s_rrm_Ptr);
      EXPECT_EQ(v_rrm_L1aNotYetInPtr, 1);
      const auto answers = rig.start_answers();
      ASSERT_EQ(answers.size(), 1u);
      EXPECT_EQ(answers[0].type == RAA_START_MAC_PROCEDURE_RSP
                    ? Record<t_mac_RaaStartMacProcedureRsp>(answers[0]).v_MacProcedureType
                    : Record<t_mac_RamStartMacProcedureErr>(answers[0]).v_MacProcedureType,
                3);
    }
  }
}

TEST(RrGprsStates, I51RefusesInCircuitOnlyMode) {
  Rig rig(s_rrm_I51);
  rig.in_task([] { v_rrm_MsMode = 1; });
  t_mac_RamStartMacProcedureInd req{};
  const auto* p = reinterpret_cast<const std::uint8_t*>(&req);
  rig.send(kMac, kRr, RAM_START_MAC_PROCEDURE_IND, Bytes(p, p + sizeof req));
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_I51);
  const auto err = rig.sent_to(kMac, RAM_START_MAC_PROCEDURE_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(Record<t_mac_RamStartMacProcedureErr>(err[0]).v_ErrCause, 16);
}

// ---- Ptr ---------------------------------------------------------------------------------------------------------

TEST(RrGprsTransfer, DeactivationWaitsForTheCause15Confirmation) {
  Rig rig(s_rrm_Ptr);
  rig.send(kMm, kRr, RR_DEACT_REQ);
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Ptr);
  ASSERT_EQ(rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ).size(), 1u);
  EXPECT_EQ(v_rrm_MacProcedure_AbortCause, 15);
  EXPECT_TRUE(rig.sent_to(kL1, PH_INIT_REQ).empty());
  rig.send(kMac, kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Null);
  EXPECT_EQ(rig.sent_to(kL1, PH_INIT_REQ).size(), 1u);
  EXPECT_EQ(v_rrm_MacProcedure_AbortCause, 0);
  EXPECT_EQ(v_rrm_MacAbortGuardRunning, 0);
}

TEST(RrGprsTransfer, DeactivationEndsByTheGuardWhenTheMacNeverConfirms) {
  Rig rig(s_rrm_Ptr);
  rig.send(kMm, kRr, RR_DEACT_REQ);
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Ptr);
  rig.run_for(board::from_ms(4500));
  EXPECT_EQ(rig.state(), s_rrm_Ptr);
  rig.run_for(board::from_ms(1000));
  EXPECT_EQ(rig.state(), s_rrm_Null);
  EXPECT_EQ(rig.sent_to(kL1, PH_INIT_REQ).size(), 1u);
  EXPECT_TRUE(rig.has_report(0x0C1E2300 | 15));
  // A confirmation that comes after all changes nothing.
  rig.send(kMac, kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Null);
}

TEST(RrGprsTransfer, StopActionZeroReturnsToPacketIdle) {
  struct Case {
    bool pbcch;
    t_RtkState next;
    std::uint16_t idle;
  };
  const Case cases[] = {{false, s_rrm_I51, PH_PACK_IDLE_51_REQ}, {true, s_rrm_I52, PH_PACK_IDLE_52_REQ}};
  for (const Case& c : cases) {
    Rig rig(s_rrm_Ptr);
    rig.in_task([&c] { p_rrm_CampedCellPtr->PbcchPresentFlag = c.pbcch ? 1 : 0; });
    rig.send(kMac, kRr, RAM_STOP_MAC_PROCEDURE_IND, Bytes{0});
    rig.settle();
    EXPECT_EQ(rig.state(), c.next);
    EXPECT_EQ(rig.sent_to(kMac, RAM_STOP_MAC_PROCEDURE_RSP).size(), 1u);
    ASSERT_EQ(rig.sent_to(kL1, c.idle).size(), 1u);
    if (!c.pbcch) {
      EXPECT_EQ(Record<t_l1a_Ph_PackIdle51Req>(rig.sent_to(kL1, c.idle)[0]).Arfcn, 62);
    } else {
      EXPECT_EQ(Record<t_l1a_Ph_PackIdle52Req>(rig.sent_to(kL1, c.idle)[0]).PagingAction, 0);
    }
  }
}

TEST(RrGprsTransfer, StopWhileRrsOwnAbortIsPendingWaitsForTheConfirmation) {
  Rig rig(s_rrm_Ptr);
  rig.in_task([] { rrm70_05CreAbortMacProcedureReq(18); });
  rig.send(kMac, kRr, RAM_STOP_MAC_PROCEDURE_IND, Bytes{0});
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Ptr);
  rig.send(kMac, kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_I51);  // cause 18: back to packet idle on the same cell
  EXPECT_EQ(rig.sent_to(kMac, RAM_MAC_PROCEDURE_ALLOWED_REQ).size(), 1u);
}

TEST(RrGprsTransfer, TestModeRestartsExpiringTimersWithoutEffect) {
  Rig rig(s_rrm_Ptr);
  rig.send(kMac, kRr, RAM_L1_CHANGE_STATE_IND, Bytes{3});
  rig.settle();
  ASSERT_EQ(rig.state(), s_rrm_PtrTestMode);
  rig.in_task([] { rrm51_09StartTimer(T3174); });
  rig.run_for(board::from_ms(15500));
  EXPECT_EQ(rig.state(), s_rrm_PtrTestMode);
  EXPECT_EQ(v_rrm_T3174Running, 1);  // started again
}

// ---- The scripted network's PBCCH cell as the peer --------------------------------------------------------

Bytes PeerInd(const board::NetCell::Block& blk, std::uint8_t index) {
  t_l1a_Ph_PackPbcchInd ind{};
  std::memcpy(ind.Data, blk.data(), 23);
  ind.RateGroup = 1;
  ind.RateGroupIndex = index;
  ind.Arfcn = 62;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&ind);
  return Bytes(p, p + sizeof ind);
}

board::NetCell::Cell PeerCell() {
  board::NetCell::Cell c;
  c.air.arfcn = 62;
  c.air.bsic = 0x2D;  // BCC 5
  c.mcc = 262;
  c.mnc = 42;
  c.lac = 0x1234;
  c.cell_id = 0x0BCD;
  c.gprs.kind = board::NetCell::Cell::Gprs::Kind::kPbcch;
  c.gprs.pdch_tn = 3;
  c.gprs.nmo = 2;
  c.gprs.rac = 0x9A;
  c.gprs.bs_pbcch_blks = 2;
  c.gprs.bs_pag_blks_res = 1;
  c.gprs.change_mark = 6;
  return c;
}

TEST(RrGprsAcquisitionPeer, AcquiresTheScriptedPbcchCellAndFollowsItsChangeMarks) {
  using board::NetCell;
  const NetCell::Cell c = PeerCell();
  Rig rig(s_rrm_Psa);
  rig.in_task([&c] {
    const auto lai = NetCell::lai(c);
    std::memcpy(&s_rrm_SelectedPlmn, lai.data(), 3);
    v_rrm_ActReqReceived = 0;
    v_rrm_NMO = 255;
    v_rrm_Rac = 255;
    s_rrm_Flags.hplmn_search = s_rrm_Flags.all_plmns_search = 0;
    a_rrm_CellList[0].PbcchPresentFlag = 1;
  });
  rig.send(kL1, kRr, PH_PACK_PBCCH_IND, PeerInd(NetCell::psi1(c), 0));
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Psa);
  rig.send(kL1, kRr, PH_PACK_PBCCH_IND, PeerInd(NetCell::psi2(c), 1));
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Psa);
  rig.send(kL1, kRr, PH_PACK_PBCCH_IND, PeerInd(NetCell::psi3(c), 2));
  rig.settle();
  // PSI3_BIS_COUNT 0 names one PSI3 bis instance (04.60 11.2.20), which the cell sends next.
  EXPECT_EQ(rig.state(), s_rrm_Psa);
  rig.send(kL1, kRr, PH_PACK_PBCCH_IND, PeerInd(NetCell::psi3bis(c), 3));
  rig.settle();
  ASSERT_EQ(rig.state(), s_rrm_I52);
  EXPECT_EQ(v_rrm_AcqInProgress, 0);
  EXPECT_EQ(v_rrm_Rac, 0x9A);
  EXPECT_EQ(v_rrm_NMO, 1);  // NMO II
  EXPECT_EQ(v_rrm_BsPbcchBlks, 2);
  EXPECT_EQ(v_rrm_BsPagBlksRes, 1);
  ASSERT_EQ(s_rrm_PccchDesc.NumDesc, 1);
  EXPECT_EQ(s_rrm_PccchDesc.Desc[0].Arfcn, 62);
  EXPECT_EQ(s_rrm_PccchDesc.Desc[0].Tsc, 5);
  EXPECT_EQ(s_rrm_PccchDesc.Desc[0].Timeslot, 0x10);
  EXPECT_EQ(rig.sent_to(kMm, RR_ACT_IND).size(), 1u);
  auto idle = rig.sent_to(kL1, PH_PACK_IDLE_52_REQ);
  ASSERT_EQ(idle.size(), 2u);  // on PSI1 (PBCCH reading), then steady packet idle
  const auto steady = Record<t_l1a_Ph_PackIdle52Req>(idle[1]);
  EXPECT_EQ(steady.PagingAction, 0);
  EXPECT_EQ(steady.TimeSlot_PCCCH, 3);
  EXPECT_EQ(steady.Tsc_PCCCH, 5);
  EXPECT_EQ(steady.PCCCH_Org.BS_PBCCH_BLKS, 1);
  EXPECT_EQ(steady.PCCCH_Org.BS_PAG_BLKS_RES, 1);

  // PBCCH_CHANGE_MARK 6 -> 7 with PSI_CHANGE_FIELD 0: PSI2 and PSI3 are read again.
  rig.send(kL1, kRr, PH_PACK_PBCCH_IND, PeerInd(NetCell::psi1(c, 1), 0));
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_I52);
  EXPECT_EQ(v_rrm_AcqInProgress, 1);
  EXPECT_EQ(rig.sent_to(kL1, PH_PACK_PSI_DECODE_REQ).size(), 1u);
  rig.send(kL1, kRr, PH_PACK_PBCCH_IND, PeerInd(NetCell::psi2(c, 1), 1));
  rig.send(kL1, kRr, PH_PACK_PBCCH_IND, PeerInd(NetCell::psi3(c, 1), 2));
  rig.send(kL1, kRr, PH_PACK_PBCCH_IND, PeerInd(NetCell::psi3bis(c, 1), 3));
  rig.settle();
  EXPECT_EQ(v_rrm_AcqInProgress, 0);
  EXPECT_EQ(rig.sent_to(kL1, PH_PACK_IDLE_52_REQ).size(), 3u);
  // 7 -> 0 is again up by one; 0 -> 2 (a change of more than one) starts over with reason 16.
  rig.send(kL1, kRr, PH_PACK_PBCCH_IND, PeerInd(NetCell::psi1(c, 2), 0));
  rig.settle();
  EXPECT_EQ(v_rrm_AcqInProgress, 1);
  EXPECT_EQ(rig.state(), s_rrm_I52);
  rig.send(kL1, kRr, PH_PACK_PBCCH_IND, PeerInd(NetCell::psi1(c, 4), 0));
  rig.settle();
  EXPECT_EQ(v_rrm_CellReselectReason, 16);
  EXPECT_NE(rig.state(), s_rrm_I52);
}

}  // namespace
