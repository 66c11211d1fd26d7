// The CCCH and BCCH in the GPRS states beside packet idle without PBCCH: during packet transfer
// the serving cell's downlink assignments (GSM 04.08 9.1.18, rest octets 10.5.2.16: one or two
// parts, the second awaited for 51 frames), pagings (packet paging to GMM, circuit paging through
// the MAC's abort) and system information (SI13 change marks, SI3 taken into use back in packet
// idle); the reselection target's system information read from the old cell (GSM 05.08 10.1.4.1)
// in I51, I52 and transfer; PBCCH blocks and forwarded PSIs during a PLMN search while camped on
// a PBCCH cell; lost CCCH and PBCCH blocks counted to their limits. The BCCH blocks are the
// scripted network's, which libosmogsm and tshark read back in the board's own tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/net_cell.h"
#include "csn1_bits.h"
#include "l1a_prim.h"
#include "l23lint.h"
#include "l23mac.h"
#include "l23rlcdw.h"
#include "l23rrm.h"
#include "rrm40nbr.h"
#include "rrm42gpag.h"
#include "rrm56msg.h"
#include "rrm57sys.h"
#include "rrm81gres.h"
#include "rrm_celldb.h"
#include "rrm_task_rig.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"
#include "rrml1.h"

namespace {

using board::NetCell;
using csn1_bits::Bits;
using rrm_task_rig::Record;
using rrm_task_rig::RrInstance;
using Bytes = std::vector<std::uint8_t>;
using Kind = NetCell::Cell::Gprs::Kind;
constexpr std::uint8_t kL1 = 0, kMac = 2, kRr = 3, kRlcDw = 7, kMm = 16, kGmm = 17;
constexpr std::uint16_t kServing = 62, kTarget = 70;

NetCell::Cell Cell(std::uint16_t arfcn, Kind k) {
  NetCell::Cell c;
  c.air.arfcn = arfcn;
  c.air.bsic = arfcn == kServing ? 0x2D : 0x12;
  c.mcc = 262;
  c.mnc = 42;
  c.lac = arfcn == kServing ? 0x1234 : 0x1235;
  c.cell_id = arfcn;
  c.ba = {arfcn == kServing ? kTarget : kServing};
  c.gprs.kind = k;
  c.gprs.pdch_tn = 3;
  c.gprs.nmo = 2;
  c.gprs.rac = 0x9A;
  c.gprs.priority_access_thr = 5;
  c.gprs.change_mark = 6;
  return c;
}

// A block as layer 1 gives it: BCCH (channel type 2) or paging/access grant (1), at its place
// in the BCCH cycle, possibly lost.
Bytes CcchInd(const std::uint8_t* block, std::uint16_t arfcn, std::uint8_t chan = 2, std::uint8_t scn = 4,
              bool lost = false) {
  Ph_CcchInd_t ind{};
  ind.ChanType = chan;
  ind.Scn = scn;
  std::memcpy(ind.Data, block, 23);
  ind.Bfi = lost ? 1 : 0;
  ind.Arfcn = arfcn;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&ind);
  return Bytes(p, p + sizeof ind);
}
Bytes CcchInd(const NetCell::Block& b, std::uint16_t arfcn, std::uint8_t scn = 4) {
  return CcchInd(b.data(), arfcn, 2, scn);
}

// IMMEDIATE ASSIGNMENT of a downlink TBF for a TLLI (GSM 04.08 10.5.2.16: rest octets H H 0 1
// TLLI), the first of two parts or a single one; or the second part (H H 1). The L/H bits are
// written against the padding 0x2B.
Bytes DownlinkIa(u32 tlli, bool first_part) {
  Bytes b = {0x2D, 0x06, 0x3F, static_cast<u8>(0x30 | (first_part ? 0x40 : 0)), 0, 0, 1, 0x7A, 0x12, 0x34, 0x05, 0x00};
  b.push_back(static_cast<u8>(0xC0 | 0x10 | (tlli >> 28)));
  for (int shift = 20; shift >= 4; shift -= 8) b.push_back(static_cast<u8>(tlli >> shift));
  b.push_back(static_cast<u8>((tlli & 0x0F) << 4 | 0x0B));
  while (b.size() < 23) b.push_back(0x2B);
  return b;
}
Bytes SecondPartIa() {
  Bytes b = {0x2D, 0x06, 0x3F, 0x30, 0, 0, 1, 0x7B, 0x12, 0x34, 0x05, 0x00, 0xEB};
  while (b.size() < 23) b.push_back(0x2B);
  return b;
}
// PAGING REQUEST TYPE 1 for TMSI 0x11223344 with channel needed "any channel"; Packet Page
// Indication 1 H for a packet paging.
Bytes PagingType1(bool packet) {
  return {0x25, 0x06, 0x21, 0x00, 0x05, 0xF4, 0x11, 0x22, 0x33, 0x44, static_cast<u8>(packet ? 0x23 : 0x2B), 0x2B, 0x2B,
          0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B};
}

// SI13 with its SI_CHANGE_FIELD (the low nibble of the first rest octet).
NetCell::Block Si13(const NetCell::Cell& c, unsigned bumps, std::uint8_t change_field) {
  NetCell::Block b = NetCell::si13(c, bumps);
  b[3] = static_cast<std::uint8_t>((b[3] & 0xF0) | (change_field & 0x0F));
  return b;
}

template <class T>
Bytes BytesOf(const T& record) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
  return Bytes(p, p + sizeof record);
}

constexpr u8 kTlli[4] = {0xC0, 0xDE, 0x12, 0x34};

// RR camped on cell 62 (SI13 cell unless `pbcch`) in `state`, its SI1-SI4 stored; cell 70 a
// synchronised near cell of the same PLMN.
class Rig : public rrm_task_rig::Rig {
 public:
  explicit Rig(t_RtkState state, bool pbcch = false) {
    settle();
    call_in(kGmm, [state, pbcch] {
      rrm_task_rig::InStateOnBands(state);
      for (T_cell_info& c : a_rrm_CellList) rrm60_23InitCell(&c);
      const auto lai = NetCell::lai(Cell(kServing, Kind::kSi13));
      for (int i = 0; i < 2; ++i) {
        T_cell_info& c = a_rrm_CellList[i];
        c.bcch_arfcn = i == 0 ? kServing : kTarget;
        c.flags = 0;
        c.bsic = i == 0 ? 0x2D : 0x12;
        c.bsic_recieved_from_nw = 255;
        c.rx_level = 30;
        rrm60_SetCellState(&c, i == 0 ? RRM_CS_SERVING : RRM_CS_NEAR);
      }
      a_rrm_CellList[0].Si3GprsIndicatorFlag = 1;
      a_rrm_CellList[0].PbcchPresentFlag = pbcch ? 1 : 0;
      a_rrm_CellList[0].pbcch_location = 3;
      a_rrm_CellList[0].Si13PositionKnownFlag = 1;
      a_rrm_CellList[0].si13_location = 0;
      std::memcpy(a_rrm_CellList[0].lai, lai.data(), 5);
      std::memcpy(&s_rrm_SelectedPlmn, lai.data(), 3);
      p_rrm_CampedCellPtr = &a_rrm_CellList[0];
      p_rrm_SearchedCellPtr = p_rrm_TargetCellPtr = nullptr;
      v_rrm_CampedStatus = pbcch ? RRM_CAMPED_PACKET_52 : RRM_CAMPED_PACKET_51;
      v_rrm_CellReselectReason = RRM_REASON_NONE;
      v_rrm_LastCampedArfcn = kServing;
      v_rrm_MsMode = 3;
      v_rrm_MacProcedure_AbortCause = 0;
      v_rrm_AcqInProgress = 0;
      v_rrm_PartialAcq = 0;
      v_rrm_sysinfo_Flags = 0;
      v_rrm_L1aNotYetInPtr = 0;
      v_rrm_PsiOnPbcch = 4;
      v_rrm_PSI_1_13_RECEIPT = 1;
      v_rrm_PmaxOrCellDesc = 0;
      v_rrm_ActReqReceived = 0;
      v_rrm_AccessAllowed = 1;
      v_rrm_FirstPartDlTbfIaIsValid = 0;
      v_rrm_NearCellSI13e = 0;
      s_rrm_Flags.rr_act_rsp_awaited = 0;
      s_rrm_Flags.hplmn_search = s_rrm_Flags.all_plmns_search = 0;
      s_rrm_TmsiData = T_rrm_TmsiData{};
      s_rrm_TmsiData.tlli_flag = 1;
      std::memcpy(s_rrm_TmsiData.tlli, kTlli, 4);
      v_rrm_TmsiValid = 1;
      const u8 tmsi[4] = {0x11, 0x22, 0x33, 0x44};
      std::memcpy(a_rrm_Tmsi, tmsi, 4);
      rrm40_18ResetPsiRcvFlags();
      rrm40_ClearTargetStore();
      v_rrm_SysInfo_3_ChangedDuringPtr = 0;
    });
    settle();
    // The serving cell's system information stored as it is read.
    const NetCell::Cell c = Cell(kServing, Kind::kSi13);
    for (const NetCell::Block& b : {NetCell::si1(c), NetCell::si2(c), NetCell::si3(c), NetCell::si4(c)}) {
      send(kL1, kRr, PH_CCCH_IND, CcchInd(b, kServing));
      settle();
    }
    call_in(kGmm, [] {
      const NetCell::Block si13 = NetCell::si13(Cell(kServing, Kind::kSi13));
      std::memset(s_rrm_SysInfoBit.a_SiPsi13, 0, RRM_PSI_LEN);
      std::memcpy(s_rrm_SysInfoBit.a_SiPsi13, si13.data() + 2, 21);
      v_rrm_BcchChangeMark = 6;
      v_rrm_SysInfo_3_ChangedDuringPtr = 0;
      v_rrm_PmaxOrCellDesc = 0;
      rrm_task_rig::SetImsi("262420000000001");
      v_rrm_OwnMsAccessControlClass[0] = 0;
      v_rrm_OwnMsAccessControlClass[1] = 0x20;  // access class 5
      v_rrm_AccessControlClass[0] = v_rrm_AccessControlClass[1] = 0;
      v_rrm_AcqInProgress = 0;
      v_rrm_sysinfo_Flags = 0;
    });
    settle();
    clear();
  }
  t_RtkState state() const { return RrInstance()->p_ActiveState; }
  void ccch(const Bytes& ind) {
    send(kL1, kRr, PH_CCCH_IND, ind);
    settle();
  }
  // The reselection in hand reads cell 70's BCCH from here.
  void reselecting(u8 reason = RRM_REASON_GPRS_BETTER) {
    in_task([reason] {
      v_rrm_CellReselectReason = reason;
      p_rrm_SearchedCellPtr = p_rrm_TargetCellPtr = &a_rrm_CellList[1];
      rrm51_09StartTimer(T_RRM_EXIT_CAMPED_CELL);
    });
    clear();
  }
  std::vector<std::pair<u8, u16>> si_decode_reqs() const {
    std::vector<std::pair<u8, u16>> out;
    for (const auto& r : sent_to(kL1, PH_PACK_SI_DECODE_REQ)) {
      const auto req = Record<t_l1a_Ph_PackSiDecodeReq>(r);
      out.emplace_back(req.SI_Decoding.SI_DecodingMode, req.SI_Decoding.SI_ToDecode);
    }
    return out;
  }
  u8 abort_cause() const { return v_rrm_MacProcedure_AbortCause; }
};

}  // namespace

TEST(RrGprsTransferCcch, DownlinkAssignmentsForThisTlliInOneOrTwoParts) {
  struct Case {
    const char* what;
    std::vector<Bytes> blocks;
    unsigned frames_between;  // run after the first block
    unsigned to_mac;          // RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ sent
    bool two_parts;           // the request carries both parts
  };
  const std::vector<Case> cases = {
      {"one part, this TLLI", {DownlinkIa(0xC0DE1234, false)}, 0, 1, false},
      {"one part, another TLLI", {DownlinkIa(0x11111111, false)}, 0, 0, false},
      {"two parts", {DownlinkIa(0xC0DE1234, true), SecondPartIa()}, 20, 1, true},
      {"second part after 51 frames", {DownlinkIa(0xC0DE1234, true), SecondPartIa()}, 60, 0, false},
      {"a second part alone", {SecondPartIa()}, 0, 0, false},
  };
  for (const Case& k : cases) {
    Rig rig(s_rrm_Ptr);
    for (std::size_t i = 0; i < k.blocks.size(); ++i) {
      rig.ccch(CcchInd(k.blocks[i].data(), kServing, 1));
      if (i == 0 && k.frames_between != 0) {
        EXPECT_EQ(v_rrm_FirstPartDlTbfIaIsValid, 1) << k.what;
        EXPECT_EQ(v_rrm_TWait2ndDlTbfIaRunning, 1) << k.what;
        rig.run_ticks(k.frames_between);
      }
    }
    EXPECT_EQ(rig.state(), s_rrm_Ptr) << k.what;
    const auto reqs = rig.sent_to(kMac, RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ);
    ASSERT_EQ(reqs.size(), k.to_mac) << k.what;
    EXPECT_EQ(v_rrm_FirstPartDlTbfIaIsValid, 0) << k.what;
    if (k.to_mac == 0) continue;
    const auto req = Record<t_mac_RamImmediateAssignForDwReq>(reqs[0]);
    ASSERT_NE(req.p_ImmediateAssignment1, nullptr) << k.what;
    EXPECT_EQ(req.p_ImmediateAssignment1[7], 0x7A) << k.what;  // the first part's request reference
    ASSERT_EQ(req.p_ImmediateAssignment2 != nullptr, k.two_parts) << k.what;
    if (k.two_parts) {
      EXPECT_EQ(req.p_ImmediateAssignment2[7], 0x7B) << k.what;
      EXPECT_EQ(v_rrm_TWait2ndDlTbfIaRunning, 0) << k.what;
    }
  }
}

TEST(RrGprsTransferCcch, PagingsForThisHandsetDuringATransfer) {
  struct Case {
    const char* what;
    bool packet;
    u8 ms_mode;
    bool to_gmm;
    bool abort;  // circuit paging: the MAC is asked to abort (cause 1)
  };
  const Case cases[] = {
      {"packet paging", true, 3, true, false},
      {"packet paging, circuit only", true, 1, false, false},
      {"circuit paging", false, 3, false, true},
      {"circuit paging, packet only", false, 2, false, false},
  };
  for (const Case& k : cases) {
    Rig rig(s_rrm_Ptr);
    rig.in_task([&k] { v_rrm_MsMode = k.ms_mode; });
    const Bytes p = PagingType1(k.packet);
    rig.ccch(CcchInd(p.data(), kServing, 1));
    const auto gmm = rig.sent_to(kGmm, RR_PACKET_PAGING_IND);
    ASSERT_EQ(gmm.size(), k.to_gmm ? 1u : 0u) << k.what;
    if (k.to_gmm) {
      EXPECT_EQ(gmm[0].full.at(0), 1) << k.what;  // matched by TMSI, not by P-TMSI
    }
    EXPECT_EQ(rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ).size(), k.abort ? 1u : 0u) << k.what;
    EXPECT_EQ(rig.state(), s_rrm_Ptr) << k.what;
    if (!k.abort) continue;
    EXPECT_EQ(rig.abort_cause(), 1) << k.what;
    EXPECT_EQ(s_rrm_Access.establish_reason, 0x80) << k.what;  // any channel (GSM 04.08 9.1.8)
    // The MAC confirms: the paging is answered on the CCCH of the cell.
    rig.send(kMac, kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
    rig.settle();
    EXPECT_EQ(rig.state(), s_rrm_Wae) << k.what;
    EXPECT_EQ(rig.sent_to(kL1, PH_PACK_IDLE_51_REQ).size(), 1u) << k.what;
    EXPECT_EQ(rig.sent_to(kL1, PH_FULL_CCCH_REQ).size(), 1u) << k.what;
  }
}

TEST(RrGprsTransferCcch, LostBlocksAtTheirLimitLeaveTheCellOrTheNeighbour) {
  struct Case {
    const char* what;
    bool pbcch_block;
    std::uint16_t arfcn;
    u8 camped_level;
    unsigned limit;  // the lost block at which RR acts
  };
  const Case cases[] = {
      {"serving CCCH", false, kServing, 30, 15},
      {"serving PBCCH, strong cell with near cells", true, kServing, 30, 4},
      {"serving PBCCH, weak cell", true, kServing, 5, 9},
      {"neighbour BCCH", false, kTarget, 30, 3},
  };
  for (const Case& k : cases) {
    Rig rig(s_rrm_Ptr, k.pbcch_block);
    rig.in_task([&k] {
      p_rrm_CampedCellPtr->rx_level = k.camped_level;
      // Leaving the cell, the handset reads the (not yet synchronised) neighbour's BCCH.
      if (k.arfcn == kServing) a_rrm_CellList[1].bsic |= 0xC0;
      // The neighbour is the transfer's near cell (the BA list read in transfer may have left it far).
      if (k.arfcn == kServing) rrm60_SetCellState(&a_rrm_CellList[1], RRM_CS_NEAR_PTR);
    });
    const u8 none[23] = {};
    for (unsigned n = 1; n <= k.limit; ++n) {
      if (k.pbcch_block) {
        t_l1a_Ph_PackPbcchInd ind{};
        ind.Bfi = 1;
        ind.Arfcn = k.arfcn;
        rig.send(kL1, kRr, PH_PACK_PBCCH_IND, BytesOf(ind));
        rig.settle();
      } else {
        rig.ccch(CcchInd(none, k.arfcn, 2, 4, true));
      }
      const bool acted =
          k.arfcn == kServing ? v_rrm_CellReselectReason == 6 : rrm60_BsicState(&a_rrm_CellList[1]) == RRM_BSIC_FAILED;
      EXPECT_EQ(acted, n == k.limit) << k.what << ", lost block " << n;
    }
    if (k.arfcn == kServing) {
      EXPECT_NE(a_rrm_CellList[0].flags & RRM_CELL_C1_BAD, 0) << k.what;
    } else {
      EXPECT_EQ(a_rrm_CellList[1].timer_counters, 30) << k.what;  // not read for six measurement periods
      EXPECT_EQ(rig.state(), s_rrm_Ptr) << k.what;
    }
  }
}

TEST(RrGprsTransferSysinfo, Si13ChangeMarksDecideWhatIsReadAgain) {
  const NetCell::Cell c = Cell(kServing, Kind::kSi13);
  struct Case {
    const char* what;
    NetCell::Block si13;
    u8 acq;     // the acquisition then running
    u16 asked;  // PH_PACK_SI_DECODE_REQ (mode 1) asks these, 0 none
    u8 abort;   // the MAC asked to abort with this cause, 0 none
  };
  // SI13 itself is not asked again: it has just been read.
  const u16 si13 = 0;
  const std::vector<Case> cases = {
      {"unchanged", Si13(c, 0, 0), 0, 0, 0},
      {"up by one, SI1 changed", Si13(c, 1, 1), 4, static_cast<u16>(si13 | RRM_SI_SI1), 0},
      {"up by one, SI3 and SI4 changed", Si13(c, 1, 3), 4, static_cast<u16>(si13 | RRM_SI_SI3 | RRM_SI_SI4), 0},
      {"up by one, SI13 only", Si13(c, 1, 4), 0, 0, 0},
      {"up by two", Si13(c, 2, 1), 3, static_cast<u16>(si13 | RRM_SI_SI1 | RRM_SI_SI2 | RRM_SI_SI3 | RRM_SI_SI4), 0},
      {"a PBCCH appears", NetCell::si13(Cell(kServing, Kind::kPbcch)), 0, 0, 11},
  };
  for (const Case& k : cases) {
    Rig rig(s_rrm_Ptr);
    rig.in_task([] { v_rrm_PSI_1_13_RECEIPT = 0; });
    rig.ccch(CcchInd(k.si13, kServing));
    EXPECT_EQ(rig.state(), s_rrm_Ptr) << k.what;
    EXPECT_EQ(v_rrm_AcqInProgress, k.acq) << k.what;
    EXPECT_EQ(rig.abort_cause(), k.abort) << k.what;
    const auto reqs = rig.si_decode_reqs();
    if (k.asked == 0) {
      EXPECT_TRUE(reqs.empty()) << k.what;
      continue;
    }
    ASSERT_EQ(reqs.size(), 1u) << k.what;
    EXPECT_EQ(reqs[0].first, 1) << k.what;
    // SI2bis / SI2ter only when the handset supports them.
    EXPECT_EQ(reqs[0].second & ~(RRM_SI_SI2BIS | RRM_SI_SI2TER | RRM_SI_SI7 | RRM_SI_SI8), k.asked) << k.what;
    EXPECT_EQ(v_rrm_PSI_1_13_RECEIPT, 1) << k.what;  // the SI13 restarted its supervision
  }
}

TEST(RrGprsTransferSysinfo, TheEndOfAnAcquisitionDuringTransfer) {
  const NetCell::Cell c = Cell(kServing, Kind::kSi13);
  // MS_TXPWR_MAX_CCH (GSM 04.08 10.5.2.4, the low five bits of the cell selection parameters'
  // first octet) changed in SI3 (octet 14) or SI4 (octet 8).
  NetCell::Block si3 = NetCell::si3(c), si4 = NetCell::si4(c);
  si3[14] = static_cast<u8>((si3[14] & 0xE0) | ((si3[14] + 3) & 0x1F));
  si4[8] = si3[14];
  struct Case {
    const char* what;
    u8 change_field;
    std::vector<NetCell::Block> blocks;
    bool steady;     // PH_PACK_SI_DECODE_REQ (0, 0): back to SI13 monitoring
    u8 abort;        // the MAC asked to abort
    bool update_si;  // RAM_UPDATE_SI_REQ with the new maximum power
  };
  const std::vector<Case> cases = {
      {"SI1 read again, the same", 1, {NetCell::si1(c)}, true, 0, false},
      {"SI3 and SI4, the same", 3, {NetCell::si3(c), NetCell::si4(c)}, true, 0, false},
      {"SI4 with a new maximum power", 3, {NetCell::si3(c), si4}, true, 0, true},
      {"SI3 changed: taken into use in packet idle", 3, {si3, si4}, false, 18, false},
      {"SI4 awaited still", 3, {NetCell::si3(c)}, false, 0, false},
  };
  for (const Case& k : cases) {
    Rig rig(s_rrm_Ptr);
    rig.ccch(CcchInd(Si13(c, 1, k.change_field), kServing));
    rig.clear();
    for (const NetCell::Block& b : k.blocks) rig.ccch(CcchInd(b, kServing));
    const auto reqs = rig.si_decode_reqs();
    EXPECT_EQ(reqs.size(), k.steady ? 1u : 0u) << k.what;
    if (k.steady) {
      EXPECT_EQ(reqs[0], (std::pair<u8, u16>{0, 0})) << k.what;
      EXPECT_EQ(v_rrm_PsiOnPbcch, 4) << k.what;
    }
    EXPECT_EQ(rig.abort_cause(), k.abort) << k.what;
    const auto updates = rig.sent_to(kMac, RAM_UPDATE_SI_REQ);
    ASSERT_EQ(updates.size(), k.update_si ? 1u : 0u) << k.what;
    if (k.update_si) {
      const auto u = Record<t_mac_RamUpdateSiReq>(updates[0]);
      EXPECT_EQ(u.v_PmaxOrCellDesc, 0x01) << k.what;  // the maximum output power changed
      EXPECT_EQ(u.v_Pmax, si3[14] & 0x1F) << k.what;
    }
    if (k.abort != 18) continue;
    // The MAC confirms: packet idle on the 51-multiframe, procedures allowed again.
    rig.send(kMac, kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
    rig.settle();
    EXPECT_EQ(rig.state(), s_rrm_I51) << k.what;
    EXPECT_EQ(rig.sent_to(kL1, PH_PACK_IDLE_51_REQ).size(), 1u) << k.what;
    EXPECT_EQ(rig.sent_to(kMac, RAM_MAC_PROCEDURE_ALLOWED_REQ).size(), 1u) << k.what;
  }
}

namespace {
// The target cell's BCCH in the order a cell sends it: SI13 (when it has GPRS), SI2, SI3, SI4, and
// the block at position 0 of the cycle (SI1, or another message where the cell sends no SI1).
std::vector<Bytes> TargetBcch(const NetCell::Cell& t) {
  std::vector<Bytes> v;
  if (t.gprs.kind != Kind::kNone) v.push_back(CcchInd(NetCell::si13(t), kTarget));
  v.push_back(CcchInd(NetCell::si2(t), kTarget));
  v.push_back(CcchInd(NetCell::si3(t), kTarget));
  v.push_back(CcchInd(NetCell::si4(t), kTarget));
  v.push_back(CcchInd(NetCell::si1(t), kTarget, 0));
  return v;
}
}  // namespace

TEST(RrGprsReselectionTarget, ACompleteSuitableTargetIsCampedOnFromWhereItWasRead) {
  struct Case {
    const char* what;
    t_RtkState from;
    Kind target_kind;
    bool barred;
    t_RtkState then;       // RR's state once the target is camped on (after the MAC's abort in Ptr)
    u8 abort;              // Ptr: the abort cause asked for
    std::uint16_t camped;  // the camped cell then
  };
  const Case cases[] = {
      {"I51 to an SI13 cell", s_rrm_I51, Kind::kSi13, false, s_rrm_I51, 0, kTarget},
      {"I51 to a PBCCH cell", s_rrm_I51, Kind::kPbcch, false, s_rrm_Psa, 0, kTarget},
      {"I52 to an SI13 cell", s_rrm_I52, Kind::kSi13, false, s_rrm_I51, 0, kTarget},
      {"home PLMN search to an SI13 cell", s_rrm_Gap, Kind::kSi13, false, s_rrm_Gap, 0, kTarget},
      {"transfer to an SI13 cell", s_rrm_Ptr, Kind::kSi13, false, s_rrm_I51, 13, kTarget},
      {"transfer to a PBCCH cell", s_rrm_Ptr, Kind::kPbcch, false, s_rrm_Psa, 12, kTarget},
  };
  for (const Case& k : cases) {
    Rig rig(k.from, k.from == s_rrm_I52);
    if (k.from == s_rrm_Gap) {
      // A home PLMN search begun in packet idle on the 51-multiframe.
      rig.in_task([] {
        s_rrm_Flags.hplmn_search = 1;
        v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
      });
    }
    rig.reselecting();
    const NetCell::Cell t = Cell(kTarget, k.target_kind);
    for (const Bytes& b : TargetBcch(t)) {
      if (rig.state() != k.from) break;
      rig.ccch(b);
    }
    if (k.abort != 0) {
      EXPECT_EQ(rig.state(), s_rrm_Ptr) << k.what;
      ASSERT_EQ(rig.abort_cause(), k.abort) << k.what;
      rig.send(kMac, kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
      rig.settle();
    }
    EXPECT_EQ(rig.state(), k.then) << k.what;
    ASSERT_NE(p_rrm_CampedCellPtr, nullptr) << k.what;
    EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, k.camped) << k.what;
    EXPECT_EQ(v_rrm_TargetSysinfoFlags, 0) << k.what;  // the store went to the camped cell
    EXPECT_EQ(rrm60_CellState(&a_rrm_CellList[0]), RRM_CS_NEAR) << k.what;
    if (k.then == s_rrm_Psa) {
      const auto idle = rig.sent_to(kL1, PH_PACK_IDLE_52_REQ);
      ASSERT_EQ(idle.size(), 1u) << k.what;
      EXPECT_EQ(v_rrm_AcqInProgress, 2) << k.what;  // the complete PSI acquisition
      continue;
    }
    EXPECT_EQ(v_rrm_CellReselectReason, RRM_REASON_NONE) << k.what;
    // The new cell's LAI reaches MM.
    const auto mm = rig.sent_to(kMm, RR_ACT_IND);
    ASSERT_EQ(mm.size(), 1u) << k.what;
    const auto ind = Record<T_rr_act_cnf>(mm[0]);
    const auto lai = NetCell::lai(t);
    EXPECT_EQ(std::memcmp(ind.rai.lai, lai.data(), 5), 0) << k.what;
    EXPECT_EQ(rig.sent_to(kL1, k.target_kind == Kind::kSi13 ? PH_PACK_IDLE_51_REQ : PH_IDLE_REQ).size(), 1u) << k.what;
  }
}

TEST(RrGprsReselectionTarget, AnUnsuitableTargetMakesTheReselectionGoOn) {
  struct Case {
    const char* what;
    std::uint16_t mcc;
    bool barred;
  };
  const Case cases[] = {{"another PLMN", 208, false}, {"barred", 262, true}};
  // (The next candidate is the cell left, not synchronised again yet: its BCCH is searched.)
  for (const Case& k : cases) {
    Rig rig(s_rrm_I51);
    rig.reselecting();
    rig.in_task([] { a_rrm_CellList[0].bsic |= 0xC0; });
    NetCell::Cell t = Cell(kTarget, Kind::kSi13);
    t.mcc = k.mcc;
    NetCell::Block si1 = NetCell::si1(t), si2 = NetCell::si2(t), si3 = NetCell::si3(t), si4 = NetCell::si4(t);
    if (k.barred) {
      // CELL_BAR_ACCESS of the RACH control parameters (GSM 04.08 10.5.2.29) in every message.
      si1[19] |= 0x02;
      si2[20] |= 0x02;
      si3[16] |= 0x02;
      si4[10] |= 0x02;
    }
    for (const NetCell::Block& b : {NetCell::si13(t), si2, si3, si4}) rig.ccch(CcchInd(b, kTarget));
    rig.ccch(CcchInd(si1, kTarget, 0));
    EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, kServing) << k.what;
    EXPECT_EQ(v_rrm_TargetSysinfoFlags, 0) << k.what;
    EXPECT_NE(a_rrm_CellList[1].flags & RRM_CELL_EXCLUDED, 0) << k.what;  // not tried again
  }
}

TEST(RrGprsReselectionTarget, TheTargetStoreByBlockAndPlaceInTheCycle) {
  const NetCell::Cell t = Cell(kTarget, Kind::kSi13);
  struct Case {
    const char* what;
    Bytes block;
    u8 si13_ext;
    u16 flags;
  };
  const Case cases[] = {
      {"SI1", CcchInd(NetCell::si1(t), kTarget, 0), 0, RRM_SI1_SETTLED},
      {"SI3 at SI1's place: no SI1 in the cell", CcchInd(NetCell::si3(t), kTarget, 0), 0,
       RRM_SI3_RECEIVED | RRM_SI1_SETTLED},
      {"SI3 elsewhere", CcchInd(NetCell::si3(t), kTarget, 4), 0, RRM_SI3_RECEIVED},
      {"SI13 at SI1's place on the normal BCCH", CcchInd(NetCell::si13(t), kTarget, 0), 0,
       RRM_SI13_RECEIVED | RRM_SI1_SETTLED},
      {"SI13 at SI1's place, read at its extended position", CcchInd(NetCell::si13(t), kTarget, 0), 1,
       RRM_SI13_RECEIVED},
  };
  for (const Case& k : cases) {
    Rig rig(s_rrm_I51);
    rig.reselecting();
    rig.in_task([&k] { v_rrm_NearCellSI13e = k.si13_ext; });
    rig.ccch(k.block);
    EXPECT_EQ(v_rrm_TargetSysinfoFlags, k.flags) << k.what;
    EXPECT_EQ(rig.state(), s_rrm_I51) << k.what;
  }
}

TEST(RrGprsGap, PbcchBlocksAndForwardedPsisFollowThePacketIdleRules) {
  Rig rig(s_rrm_Gap, true);
  rig.in_task([] {
    lint02_04SetLastServingCell(kServing);
    v_rrm_PbcchChangeMark = 3;
    v_rrm_PsiRcvFlags = RRM_PSI1_RCV | RRM_PSI2_RCV | RRM_PSI3_RCV;
  });
  // PSI1 with PBCCH_CHANGE_MARK up by one and PSI_CHANGE_FIELD 2: PSI2 is read again.
  Bits psi1;
  psi1.f(csn1_bits::kMtPsi1, 6).f(0, 2).f(4, 3).f(2, 4).f(3, 4).f(17, 6).s("0").f(0, 1);
  psi1.f(1, 2).f(2, 3).f(3, 3).f(4, 3).f(1, 1).f(0, 1).f(10, 4).s("0").s("0");
  psi1.f(0x0000, 16).f(1, 2).f(2, 2).f(3, 2).f(0, 2).f(7, 4).f(9, 4).s("0");
  psi1.f(0, 1).f(0, 2).f(0, 4).f(6, 4);
  psi1.f(11, 4).f(20, 5).f(21, 5).f(12, 4).f(1, 1).f(0, 1).f(13, 4).f(0, 1);
  psi1.s("0");
  t_l1a_Ph_PackPbcchInd ind{};
  Bytes blk = psi1.octets(22);
  blk.insert(blk.begin(), 0x40);
  std::memcpy(ind.Data, blk.data(), 23);
  ind.RateGroup = 1;
  ind.Arfcn = kServing;
  rig.send(kL1, kRr, PH_PACK_PBCCH_IND, BytesOf(ind));
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Gap);
  EXPECT_EQ(v_rrm_AcqInProgress, 1);
  EXPECT_EQ(v_rrm_PartialAcq & RRM_PSI2_RCV, RRM_PSI2_RCV);
  EXPECT_EQ(rig.sent_to(kL1, PH_PACK_PSI_DECODE_REQ).size(), 1u);
  EXPECT_EQ(lint02_05ReadLastServingCell(), RRM_NO_ARFCN);  // no last serving cell during the search
  // A forwarded PSI13 describing the same PBCCH: the PCCCH idle mode is asked again, still Gap.
  rig.clear();
  Bits psi13;
  psi13.f(csn1_bits::kMtPsi13, 6).f(0, 2).f(6, 3).f(0, 4).s("0");
  psi13.s("1").f(3, 4).f(2, 4).f(5, 3).f(3, 3).s("0").s("0");
  rig.in_task([] {
    v_rrm_Pb = 2;
    v_rrm_Tsc = 5;
    v_rrm_ArfcnFlag = 0;
  });
  rig.send(kRlcDw, kRr, RLM_DW_FORWARD_PSI_IND, psi13.octets(22));
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Gap);
  EXPECT_EQ(rig.sent_to(kL1, PH_PACK_IDLE_52_REQ).size(), 1u);
}

TEST(RrGprsAcquisition, LostPbcchBlocksGiveUpTheCellBeingAcquired) {
  struct Case {
    const char* what;
    bool t3176;
    u8 reason_before;
  };
  const Case cases[] = {{"after a reselection", false, RRM_REASON_GPRS_BETTER},
                        {"while a cell change failure report waits", true, RRM_REASON_GPRS_BETTER}};
  for (const Case& k : cases) {
    Rig rig(s_rrm_Psa, true);
    rig.in_task([&k] {
      v_rrm_CellReselectReason = k.reason_before;
      v_rrm_AcqInProgress = 2;
      p_rrm_CampedCellPtr->rx_level = 5;  // a weak cell: the ninth lost block
      a_rrm_CellList[1].bsic |= 0xC0;     // not synchronised: its BCCH is searched
      if (k.t3176) rrm51_09StartTimer(T3176);
    });
    t_l1a_Ph_PackPbcchInd ind{};
    ind.Bfi = 1;
    ind.Arfcn = kServing;
    for (int n = 1; n <= 9; ++n) {
      EXPECT_EQ(a_rrm_CellList[0].flags & RRM_CELL_C1_BAD, 0) << k.what << ", lost block " << n;
      rig.send(kL1, kRr, PH_PACK_PBCCH_IND, BytesOf(ind));
      rig.settle();
    }
    EXPECT_NE(a_rrm_CellList[0].flags & RRM_CELL_C1_BAD, 0) << k.what;
    EXPECT_NE(rig.state(), s_rrm_Psa) << k.what;
    EXPECT_EQ(v_rrm_T3176Running, 0) << k.what;
  }
}

TEST(RrGprsReselectionTarget, Si2bisAndSi2terAskedByMode) {
  struct Case {
    u8 mode;
    bool si2_stored;
    bool l1_request;
    u16 awaited;
    u8 acq;
  };
  const Case cases[] = {
      {1, true, true, RRM_SI_SI2BIS, 0},
      {2, true, false, RRM_SI_SI2BIS, 5},
      {3, false, false, static_cast<u16>(RRM_SI_SI2), 5},
      {4, true, false, 0, 0},
  };
  for (const Case& k : cases) {
    Rig rig(s_rrm_I51);
    rig.in_task([&k] {
      v_rrm_AcqInProgress = 0;
      v_rrm_sysinfo_Flags = 0;
      s_rrm_IdleBaCells.v_StateSIBis = 0;
      u8* si2 = a_rrm_CampedSysinfo[RRM_ROW_SI2];
      if (!k.si2_stored) std::memset(si2, 0, RRM_SI_ROW_LEN);
      if (k.si2_stored) si2[3] |= 0x20;  // EXT-IND: SI2bis is sent
      rrm40_85GetSI2ter2bisIfPresent(k.mode);
    });
    const std::string what = "mode " + std::to_string(k.mode);
    const u16 bis = rrm60_53IsSysInfoBisSupported() ? RRM_SI_SI2BIS : 0;
    const u16 expect = k.mode == 3 ? k.awaited : static_cast<u16>(k.awaited & (bis | ~RRM_SI_SI2BIS));
    EXPECT_EQ(v_rrm_sysinfo_Flags & (RRM_SI_SI2 | RRM_SI_SI2BIS), expect) << what;
    EXPECT_EQ(rig.sent_to(kL1, PH_PACK_SI_DECODE_REQ).size(), k.l1_request ? 1u : 0u) << what;
    EXPECT_EQ(v_rrm_AcqInProgress, expect != 0 ? k.acq : 0) << what;
  }
}
