// The way into GPRS idle: a GPRS cell camped on in circuit idle has its SYSTEM INFORMATION 13
// read (GSM 04.18 9.1.43a, rest octets 10.5.2.37b), whose values RR stores and by which it
// enters packet idle on the 51-multiframe (I51) or the packet system information acquisition
// of a PBCCH cell (Psa); SI13 change marks and change fields in I51; the SI13 GPRS mobile
// allocation (04.60 12.10a) on the cell allocation; MM's RR_ACT_REQ in the GPRS states. The
// SI13 blocks are the scripted network's, whose values libosmogsm and tshark read back in the
// board's own tests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/net_cell.h"
#include "csn1_bits.h"
#include "l1a_prim.h"
#include "l23lint.h"
#include "l23mac.h"
#include "l23rrm.h"
#include "rrm57sys.h"
#include "rrm_celldb.h"
#include "rrm_task_rig.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"
#include "rrml1.h"

namespace {

using board::NetCell;
using rrm_task_rig::Record;
using Bytes = std::vector<std::uint8_t>;
using Kind = NetCell::Cell::Gprs::Kind;
constexpr std::uint8_t kL1 = 0, kRr = 3, kMm = 16, kGmm = 17;

using rrm_task_rig::RrInstance;

NetCell::Cell Cell(Kind k) {
  NetCell::Cell c;
  c.air.arfcn = 62;
  c.air.bsic = 0x2D;  // BCC 5
  c.mcc = 262;
  c.mnc = 42;
  c.lac = 0x1234;
  c.cell_id = 0x0BCD;
  c.gprs.kind = k;
  c.gprs.pdch_tn = 3;
  c.gprs.nmo = 2;  // NMO II
  c.gprs.rac = 0x9A;
  c.gprs.priority_access_thr = 5;
  c.gprs.network_control_order = 1;
  c.gprs.psi1_repeat_period = 4;
  c.gprs.change_mark = 6;
  return c;
}

// A BCCH block of the camped cell as layer 1 gives it.
Bytes CcchInd(const NetCell::Block& b, std::uint16_t arfcn = 62) {
  Ph_CcchInd_t ind{};
  ind.ChanType = 2;
  ind.Scn = 4;
  std::memcpy(ind.Data, b.data(), 23);
  ind.Arfcn = arfcn;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&ind);
  return Bytes(p, p + sizeof ind);
}

// The SI13 of a cell with its SI_CHANGE_FIELD (the low nibble of the first rest octet: the L/H
// bit, BCCH_CHANGE_MARK, SI_CHANGE_FIELD).
NetCell::Block Si13(const NetCell::Cell& c, unsigned bumps, std::uint8_t change_field) {
  NetCell::Block b = NetCell::si13(c, bumps);
  b[3] = static_cast<std::uint8_t>((b[3] & 0xF0) | (change_field & 0x0F));
  return b;
}

class Rig : public rrm_task_rig::Rig {
 public:
  explicit Rig(t_RtkState state) {
    settle();
    call_in(kGmm, [state] {
      rrm_task_rig::CampedOnGprsCell62(state);
      a_rrm_CellList[0].Si13PositionKnownFlag = 1;
      a_rrm_CellList[0].si13_location = 0;
      const auto lai = NetCell::lai(Cell(Kind::kSi13));
      std::memcpy(a_rrm_CellList[0].lai, lai.data(), 5);
      std::memcpy(&s_rrm_SelectedPlmn, lai.data(), 3);
      v_rrm_AcqInProgress = 0;
      v_rrm_PartialAcq = 0;
      v_rrm_sysinfo_Flags = 0;
      v_rrm_ReceivedSysinfoFlags = RRM_SI1_SETTLED | RRM_SI2_RECEIVED | RRM_SI3_RECEIVED | RRM_SI4_RECEIVED;
      v_rrm_StateIdlReqSi13 = 1;  // SI13 asked for (PH_PACK_IDLE_51_REQ kind 2)
      v_rrm_ActReqReceived = 0;
      v_rrm_SendMacProcedureAllowed = 0;
      v_rrm_Rac = v_rrm_NMO = v_rrm_SpgcCcchSup = 255;
      v_rrm_BcchChangeMark = 255;
      s_rrm_Flags.rr_act_rsp_awaited = 0;
      s_rrm_Flags.hplmn_search = s_rrm_Flags.all_plmns_search = 0;
      s_rrm_GprsMATable.NumEntries = 0;
      std::memset(&s_rrm_SysInfoBit, 0, sizeof s_rrm_SysInfoBit);
      rrm40_18ResetPsiRcvFlags();
    });
    settle();
    clear();
  }
  t_RtkState state() const { return RrInstance()->p_ActiveState; }
  // Layer 1's block in hand, the state after it.
  t_RtkState bcch(const NetCell::Block& b, std::uint16_t arfcn = 62) {
    send(kL1, kRr, PH_CCCH_IND, CcchInd(b, arfcn));
    settle();
    return state();
  }
};

// ---- Idl: SI13 takes RR into packet idle ------------------------------------------------------------------

TEST(RrGprsIdle, Si13WithoutPbcchTakesIdlToI51AndTellsMmTheRoutingArea) {
  Rig rig(s_rrm_Idl);
  ASSERT_EQ(rig.bcch(NetCell::si13(Cell(Kind::kSi13))), s_rrm_I51);
  // The broadcast values (04.18 10.5.2.37b; the board's SI13 as libosmogsm and tshark read it).
  EXPECT_EQ(v_rrm_Rac, 0x9A);
  EXPECT_EQ(v_rrm_NMO, 1);  // NMO II
  EXPECT_EQ(v_rrm_PriorityAccessThr, 5);
  EXPECT_EQ(v_rrm_NetworkContolOrder, 1);
  // The cell broadcasts SPGC_CCCH_SUP 1, but the handset pages in its GSM paging group (its DRX
  // parameter announces no split paging on the CCCH): kept as 0.
  EXPECT_EQ(v_rrm_SpgcCcchSup, 0);
  EXPECT_EQ(v_rrm_BcchChangeMark, 6);
  EXPECT_EQ(a_rrm_CellList[0].PbcchPresentFlag, 0);
  EXPECT_TRUE(v_rrm_ReceivedSysinfoFlags & RRM_SI13_RECEIVED);
  EXPECT_EQ(s_rrm_SysInfoBit.a_SiPsi13[0], 0x00);  // kept from its message type (SI13: 0)
  const auto idle = rig.sent_to(kL1, PH_PACK_IDLE_51_REQ);
  ASSERT_EQ(idle.size(), 1u);
  const auto req = Record<t_l1a_Ph_PackIdle51Req>(idle[0]);
  EXPECT_EQ(req.Arfcn, 62);
  EXPECT_EQ(req.SI_Decoding.SI_ToDecode, RRM_SI_SI13_NORM);  // SI13 at its normal position, nothing else
  EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_PACKET_51);
  const auto ind = rig.sent_to(kMm, RR_ACT_IND);
  ASSERT_EQ(ind.size(), 1u);
  const auto act = Record<T_rr_act_ind>(ind[0]);
  EXPECT_EQ(act.rai.rac, 0x9A);
  EXPECT_EQ(act.network_mode, 1);
  EXPECT_EQ(act.split_pg_cycle, 0);
  EXPECT_TRUE(rig.sent_to(kL1, PH_PACK_IDLE_52_REQ).empty());
}

// The network pages a handset that announced no SPLIT_PG_CYCLE support on the CCCH (24.008
// 10.5.5.6 DRX parameter, octet 2 bit 4) in its GSM paging group of BS_PA_MFRMS (05.02 6.5.6),
// whatever the cell's SPGC_CCCH_SUP says; packet idle must read those blocks, not the split
// cycle's (else a downlink assignment or a page on the CCCH reaches it only where both meet).
TEST(RrGprsIdle, ACellWithSplitPagingStillHasTheHandsetReadItsGsmPagingGroup) {
  u8 drx[2] = {};
  u8 octets = 0, bits = 0;
  lint01_03MsDRXParameter(drx, &octets, &bits);
  ASSERT_EQ(drx[1] & 0x08, 0);  // SPLIT on CCCH: not supported
  Rig rig(s_rrm_Idl);
  rig.in_task([] { v_rrm_GmmState = 3; });  // attached (not GMM state 1)
  NetCell::Cell c = Cell(Kind::kSi13);
  c.gprs.spgc_ccch_sup = true;
  ASSERT_EQ(rig.bcch(NetCell::si13(c)), s_rrm_I51);
  const auto idle = rig.sent_to(kL1, PH_PACK_IDLE_51_REQ);
  ASSERT_EQ(idle.size(), 1u);
  const auto req = Record<t_l1a_Ph_PackIdle51Req>(idle[0]);
  EXPECT_EQ(req.PagingAction, 1);  // the GSM paging group, DRX (3 would be non-DRX)
  EXPECT_EQ(req.SplitPagingParam.Split_PG_Cycle, 0);
  EXPECT_NE(req.NormalPagingParam.NoMulti51Pch, 255);
}

TEST(RrGprsIdle, Si13WithPbcchTakesIdlToTheAcquisition) {
  Rig rig(s_rrm_Idl);
  ASSERT_EQ(rig.bcch(NetCell::si13(Cell(Kind::kPbcch))), s_rrm_Psa);
  // PBCCH description (10.5.2.37b): Pb 0, TSC = the BCC, TN 3, on the BCCH carrier.
  EXPECT_EQ(a_rrm_CellList[0].PbcchPresentFlag, 1);
  EXPECT_EQ(a_rrm_CellList[0].pbcch_location, 3);
  EXPECT_EQ(v_rrm_Tsc, 5);
  EXPECT_EQ(v_rrm_ArfcnFlag, 0);
  EXPECT_EQ(v_rrm_Rac, 255);  // RAC and NMO come with PSI2 and PSI1
  EXPECT_EQ(v_rrm_SpgcCcchSup, 255);
  EXPECT_EQ(v_rrm_AcqInProgress, 2);
  const auto idle = rig.sent_to(kL1, PH_PACK_IDLE_52_REQ);
  ASSERT_EQ(idle.size(), 1u);
  const auto req = Record<t_l1a_Ph_PackIdle52Req>(idle[0]);
  EXPECT_EQ(req.TimeSlot_PBCCH, 3);
  EXPECT_EQ(req.Tsc_PBCCH, 5);
  EXPECT_TRUE(rig.sent_to(kMm, RR_ACT_IND).empty());  // MM hears of the cell once PSI1-3 are in
}

TEST(RrGprsIdle, Si13ThatDoesNotDecodeLeavesIdlAsItWas) {
  struct Case {
    const char* what;
    std::uint8_t first_rest_octet;
  };
  // The L/H bit at the start of the rest octets is L: no GPRS values (10.5.2.37b).
  const Case cases[] = {{"rest octets absent (L)", 0x2B}};
  for (const Case& c : cases) {
    Rig rig(s_rrm_Idl);
    NetCell::Block b = NetCell::si13(Cell(Kind::kSi13));
    b[3] = c.first_rest_octet;
    EXPECT_EQ(rig.bcch(b), s_rrm_Idl) << c.what;
    EXPECT_FALSE(v_rrm_ReceivedSysinfoFlags & RRM_SI13_RECEIVED) << c.what;
    EXPECT_EQ(v_rrm_Rac, 255) << c.what;
    EXPECT_TRUE(rig.sent_to(kL1, PH_PACK_IDLE_51_REQ).empty()) << c.what;
    EXPECT_TRUE(rig.sent_to(kMm, RR_ACT_IND).empty()) << c.what;
  }
  // In circuit-only mode SI13 is not read at all.
  Rig rig(s_rrm_Idl);
  rig.in_task([] { v_rrm_MsMode = 1; });
  EXPECT_EQ(rig.bcch(NetCell::si13(Cell(Kind::kSi13))), s_rrm_Idl);
  EXPECT_EQ(v_rrm_Rac, 255);
}

TEST(RrGprsIdle, AGprsCellInCircuitIdleHasItsSi13Read) {
  Rig rig(s_rrm_Idl);
  rig.in_task([] { v_rrm_StateIdlReqSi13 = 0; });
  EXPECT_EQ(rig.bcch(NetCell::si4(Cell(Kind::kSi13))), s_rrm_Idl);
  const auto idle = rig.sent_to(kL1, PH_PACK_IDLE_51_REQ);
  ASSERT_EQ(idle.size(), 1u);
  // Kind 2: GSM paging, the whole BCCH with SI13 at its normal position.
  const auto req = Record<t_l1a_Ph_PackIdle51Req>(idle[0]);
  EXPECT_EQ(req.SI_Decoding.SI_ToDecode & RRM_SI_SI13_ANY, RRM_SI_SI13_NORM);
  EXPECT_EQ(req.SI_Decoding.SI_ToDecode & (RRM_SI_SI1 | RRM_SI_SI3), RRM_SI_SI1 | RRM_SI_SI3);
  EXPECT_EQ(v_rrm_StateIdlReqSi13, 1);
  EXPECT_EQ(rig.sent_to(kMm, RR_ACT_IND).size(), 1u);
  // Once asked, a further SI4 asks nothing more.
  rig.clear();
  EXPECT_EQ(rig.bcch(NetCell::si4(Cell(Kind::kSi13))), s_rrm_Idl);
  EXPECT_TRUE(rig.sent_to(kL1, PH_PACK_IDLE_51_REQ).empty());
}

// ---- I51: SI13 change marks ----------------------------------------------------------------------------------

TEST(RrGprsIdle, I51FollowsTheBcchChangeMarkOfSi13) {
  const NetCell::Cell c = Cell(Kind::kSi13);
  struct Case {
    const char* what;
    unsigned bumps;
    std::uint8_t field;
    bool reselection;  // reason 16
    u8 acq;            // acquisition then running
    u16 asked;         // SI asked for (PH_PACK_SI_DECODE_REQ), 0 none
  };
  const Case cases[] = {
      {"unchanged", 0, 0, false, 0, 0},
      {"up by one, SI1", 1, 1, false, 4, RRM_SI_SI1},
      {"up by one, SI2 (and SI2bis, which the handset reads)", 1, 2, false, 5, RRM_SI_SI2 | RRM_SI_SI2BIS},
      {"up by one, SI3 and SI4", 1, 3, false, 4, RRM_SI_SI3 | RRM_SI_SI4},
      {"up by one, SI13 only", 1, 4, false, 0, 0},
      {"up by one, unspecified", 1, 0, true, 3, 0},
      {"up by one, field 9", 1, 9, true, 3, 0},
      {"6 -> 0: up by two", 2, 1, true, 3, 0},
  };
  for (const Case& k : cases) {
    Rig rig(s_rrm_Idl);
    ASSERT_EQ(rig.bcch(NetCell::si13(c)), s_rrm_I51);
    rig.clear();
    const t_RtkState s = rig.bcch(Si13(c, k.bumps, k.field));
    EXPECT_EQ(v_rrm_CellReselectReason == 16, k.reselection) << k.what;
    if (!k.reselection) {
      EXPECT_EQ(s, s_rrm_I51) << k.what;
    }
    EXPECT_EQ(v_rrm_AcqInProgress, k.acq) << k.what;
    const auto dec = rig.sent_to(kL1, PH_PACK_SI_DECODE_REQ);
    if (k.asked == 0) {
      EXPECT_TRUE(dec.empty()) << k.what;
    } else {
      ASSERT_EQ(dec.size(), 1u) << k.what;
      EXPECT_EQ(Record<t_l1a_Ph_PackSiDecodeReq>(dec[0]).SI_Decoding.SI_ToDecode & ~RRM_SI_SI13_ANY, k.asked) << k.what;
    }
    EXPECT_TRUE(rig.sent_to(kMm, RR_ACT_IND).empty()) << k.what;  // RAC, NMO and threshold unchanged
  }
}

TEST(RrGprsIdle, I51PartialAcquisitionEndsWhenEverythingAskedHasCome) {
  const NetCell::Cell c = Cell(Kind::kSi13);
  Rig rig(s_rrm_Idl);
  rig.bcch(NetCell::si3(c));
  rig.bcch(NetCell::si4(c));
  ASSERT_EQ(rig.bcch(NetCell::si13(c)), s_rrm_I51);
  rig.bcch(Si13(c, 1, 3));  // SI3 and SI4 again
  ASSERT_EQ(v_rrm_AcqInProgress, 4);
  rig.clear();
  EXPECT_EQ(rig.bcch(NetCell::si3(c)), s_rrm_I51);
  EXPECT_EQ(v_rrm_AcqInProgress, 4);  // SI4 still awaited
  EXPECT_TRUE(rig.sent_to(kL1, PH_PACK_IDLE_51_REQ).empty());
  EXPECT_EQ(rig.bcch(NetCell::si4(c)), s_rrm_I51);
  EXPECT_EQ(v_rrm_AcqInProgress, 0);
  // Packet idle asked again with steady SI13 reading.
  const auto idle = rig.sent_to(kL1, PH_PACK_IDLE_51_REQ);
  ASSERT_EQ(idle.size(), 1u);
  EXPECT_EQ(Record<t_l1a_Ph_PackIdle51Req>(idle[0]).SI_Decoding.SI_ToDecode, RRM_SI_SI13_NORM);
}

TEST(RrGprsIdle, I51Si13WithAChangedRoutingAreaTellsMm) {
  NetCell::Cell c = Cell(Kind::kSi13);
  Rig rig(s_rrm_Idl);
  ASSERT_EQ(rig.bcch(NetCell::si13(c)), s_rrm_I51);
  rig.clear();
  // Unchanged mark, new RAC: MM is told; new contents re-send packet idle.
  c.gprs.rac = 0x9B;
  EXPECT_EQ(rig.bcch(NetCell::si13(c)), s_rrm_I51);
  EXPECT_EQ(v_rrm_Rac, 0x9B);
  ASSERT_EQ(rig.sent_to(kMm, RR_ACT_IND).size(), 1u);
  EXPECT_EQ(Record<T_rr_act_ind>(rig.sent_to(kMm, RR_ACT_IND)[0]).rai.rac, 0x9B);
  EXPECT_EQ(rig.sent_to(kL1, PH_PACK_IDLE_51_REQ).size(), 1u);
  // The same SI13 again: nothing.
  rig.clear();
  EXPECT_EQ(rig.bcch(NetCell::si13(c)), s_rrm_I51);
  EXPECT_TRUE(rig.sent_to(kMm, RR_ACT_IND).empty());
  EXPECT_TRUE(rig.sent_to(kL1, PH_PACK_IDLE_51_REQ).empty());
}

TEST(RrGprsIdle, I51ToAPbcchCellStartsTheAcquisition) {
  Rig rig(s_rrm_Idl);
  ASSERT_EQ(rig.bcch(NetCell::si13(Cell(Kind::kSi13))), s_rrm_I51);
  EXPECT_EQ(rig.bcch(NetCell::si13(Cell(Kind::kPbcch))), s_rrm_Psa);
  EXPECT_EQ(v_rrm_AcqInProgress, 2);
  EXPECT_EQ(rig.sent_to(kL1, PH_PACK_IDLE_52_REQ).size(), 1u);
}

// ---- The SI13 GPRS mobile allocation -------------------------------------------------------------------------

TEST(RrGprsIdle, Si13MobileAllocationIsTakenFromTheCellAllocation) {
  // 04.60 12.10a: MA_BITMAP's last bit stands for the first carrier of the cell allocation, its
  // first bit for carrier MA_LENGTH; an ARFCN index list removes the carriers it names.
  const u16 ca[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  struct Case {
    const char* what;
    bool index_list;
    u8 ma_length;
    std::vector<u8> bitmap;  // as the decoder keeps it: whole octets, then the rest right-aligned
    std::vector<u8> indexes;
    std::vector<u16> want;
  };
  const Case cases[] = {
      {"bitmap 1011 (4 bits, one partial octet)", false, 3, {0x0B}, {}, {10, 20, 40}},
      {"bitmap of 10 bits 1000000001", false, 9, {0x80, 0x01}, {}, {10, 100}},
      {"bitmap of 8 bits 10000001", false, 7, {0x81}, {}, {10, 80}},
      {"index list 0, 2, 9", true, 0, {}, {0, 2, 9}, {20, 40, 50, 60, 70, 80, 90}},
  };
  for (const Case& k : cases) {
    Rig rig(s_rrm_I51);
    rig.in_task([&] {
      std::fill(std::begin(s_rrm_CellChannelDesc.rf_cell_channels), std::end(s_rrm_CellChannelDesc.rf_cell_channels),
                RRM_NO_ARFCN);
      std::copy(std::begin(ca), std::end(ca), s_rrm_CellChannelDesc.rf_cell_channels);
      t_ChgMarkGprsMaStructType m{};
      m.Si13ChangeMark = 2;
      m.s_GprsMobileAllocation.Hsn = 17;
      m.s_GprsMobileAllocation.ArfcnIndexPresentFlag = k.index_list ? 1 : 0;
      if (k.index_list) {
        auto& x = m.s_GprsMobileAllocation.u_ArfcnIndex.s_ArfcnIndexListType;
        x.ArfcnIndexLen = static_cast<u8>(k.indexes.size());
        std::copy(k.indexes.begin(), k.indexes.end(), x.ArfcnIndex);
      } else {
        auto& d = m.s_GprsMobileAllocation.u_ArfcnIndex.s_MaDescription;
        d.MaLength = k.ma_length;
        std::copy(k.bitmap.begin(), k.bitmap.end(), d.MaBitmap);
      }
      rrm57_46StoreGprsMobileAllocation(&m);
    });
    ASSERT_EQ(s_rrm_GprsMATable.NumEntries, 1) << k.what;
    const t_Ma& e = s_rrm_GprsMATable.Entry[0];
    EXPECT_EQ(e.MaNumber, RRM_MA_NUMBER_SI13) << k.what;
    EXPECT_EQ(e.HSN, 17) << k.what;
    EXPECT_EQ(v_rrm_Si13ChangeMark, 2) << k.what;
    EXPECT_EQ(std::vector<u16>(e.FreqList, e.FreqList + e.NbFreq), k.want) << k.what;
    EXPECT_EQ(e.FreqList[e.NbFreq], RRM_NO_ARFCN) << k.what;
  }
}

// ---- RR_ACT_REQ in the GPRS states ---------------------------------------------------------------------------

// The request for the PLMN RR is camped in, with an MS mode.
Bytes ActReq(u8 mode) {
  T_rr_act_req r{};
  const auto lai = NetCell::lai(Cell(Kind::kSi13));
  std::memcpy(r.sel_plmn, lai.data(), 3);
  r.ms_mode = mode;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
  return Bytes(p, p + sizeof r);
}

TEST(RrGprsIdle, ActReqInTheGprsStates) {
  struct Case {
    const char* what;
    t_RtkState from;
    u8 mode;
    t_RtkState to;  // null: a reselection (reason below) is under way
    u8 reason;
    bool cnf;
    u16 l1;  // the layer-1 request sent, 0 none
  };
  const Case cases[] = {
      {"I51, same mode", s_rrm_I51, 3, s_rrm_I51, RRM_REASON_NONE, true, 0},
      {"I51 to packet only", s_rrm_I51, 2, s_rrm_I51, RRM_REASON_NONE, true, 0},
      {"I52 to circuit only", s_rrm_I52, 1, nullptr, 18, false, PH_IDLE_REQ},
      {"I52, same mode", s_rrm_I52, 3, s_rrm_I52, RRM_REASON_NONE, true, 0},
      {"Psa, same mode (answered at the end)", s_rrm_Psa, 3, s_rrm_Psa, RRM_REASON_NONE, false, 0},
  };
  for (const Case& k : cases) {
    Rig rig(k.from);
    // Layer 1 of this rig knows no cell: an idle order is taken off its way and read as sent.
    if (k.l1 == PH_IDLE_REQ) rig.lose(kL1, PH_IDLE_REQ);
    rig.send(kMm, kRr, RR_ACT_REQ, ActReq(k.mode));
    rig.settle();
    if (k.to != nullptr) {
      EXPECT_EQ(rig.state(), k.to) << k.what;
    } else {
      EXPECT_EQ(v_rrm_CellReselectReason, k.reason) << k.what;
    }
    EXPECT_EQ(v_rrm_MsMode, k.mode) << k.what;
    EXPECT_EQ(rig.sent_to(kMm, RR_ACT_CNF).size(), k.cnf ? 1u : 0u) << k.what;
    if (k.l1 != 0) {
      EXPECT_EQ(rig.sent_to(kL1, k.l1).size(), 1u) << k.what;
    }
  }
}

// Circuit mode only in I52: reselection 18 reads the camped cell again from GSM idle. Its target is
// the camped cell (marked tried in this search); layer 1 goes to GSM idle on it with the paging
// block and the system information asked for (PH_IDLE_REQ kind 8); Cch takes the cell's BCCH and
// camps on it in GSM idle, where MM is answered.
TEST(RrGprsIdle, CircuitOnlyInI52ReadsTheCampedCellAgainFromGsmIdle) {
  Rig rig(s_rrm_I52);
  rig.in_task([] {
    a_rrm_CellList[0].PbcchPresentFlag = 1;
    v_rrm_CampedStatus = RRM_CAMPED_PACKET_52;
    rrm60_SetBsicState(&a_rrm_CellList[0], RRM_BSIC_SYNC);
    a_rrm_CellList[0].rx_level = 40;
  });
  // Layer 1 of this rig knows no cell: the idle orders are taken off their way and read as sent.
  rig.lose(kL1, PH_IDLE_REQ);
  rig.send(kMm, kRr, RR_ACT_REQ, ActReq(1));
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Cch);
  EXPECT_EQ(v_rrm_CellReselectReason, 18);
  ASSERT_NE(p_rrm_CampedCellPtr, nullptr);
  EXPECT_EQ(p_rrm_TargetCellPtr, p_rrm_CampedCellPtr);
  EXPECT_EQ(p_rrm_SearchedCellPtr, p_rrm_CampedCellPtr);
  EXPECT_TRUE(p_rrm_CampedCellPtr->flags & RRM_CELL_EXCLUDED);
  const auto idle = rig.sent_to(kL1, PH_IDLE_REQ);
  ASSERT_EQ(idle.size(), 1u);
  const auto req = Record<Ph_IdleReq_t>(idle[0]);
  EXPECT_EQ(req.Arfcn, 62);
  EXPECT_EQ(req.SysReq, 1);
  EXPECT_LT(req.NoMulti51Pch, 0xFE) << "the paging block is given";
  EXPECT_TRUE(rig.sent_to(kL1, PH_PACK_IDLE_52_REQ).empty());
  EXPECT_TRUE(rig.sent_to(kMm, RR_ACT_CNF).empty());

  rig.clear();
  rig.lose(kL1, PH_IDLE_REQ);
  const NetCell::Cell c = Cell(Kind::kPbcch);
  rig.bcch(NetCell::si1(c));
  rig.bcch(NetCell::si2(c));
  rig.bcch(NetCell::si3(c));
  EXPECT_EQ(rig.bcch(NetCell::si4(c)), s_rrm_Idl);
  EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_NORMAL);
  EXPECT_EQ(v_rrm_CellReselectReason, RRM_REASON_NONE);
  EXPECT_EQ(rig.sent_to(kMm, RR_ACT_CNF).size(), 1u);
  const auto back = rig.sent_to(kL1, PH_IDLE_REQ);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(Record<Ph_IdleReq_t>(back[0]).Arfcn, 62);
  EXPECT_EQ(Record<Ph_IdleReq_t>(back[0]).SysReq, 0);
}

}  // namespace
