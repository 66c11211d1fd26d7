// MM's search for the home PLMN while RR is camped in packet idle on a visited PLMN's cell (GSM
// 03.22 4.4.3.3: periodic attempts to find the HPLMN), with layer 1 as a scripted peer. The IMSI
// 001010000000001 makes 001-01 the home PLMN; the camped cell is of 002-01. The scan's other
// carrier is watched as a PLMN-search near cell; when its SYSTEM INFORMATION 3 shows the home PLMN
// its whole BCCH is read (layer 1 leaves the camped cell) and, once SYSTEM INFORMATION 1 to 4 are
// in and the cell suits, RR camps on it in the idle mode the cell calls for and MM gets
// RR_GET_HPLMN_CNF. A candidate of another PLMN ends the search with RR_GET_HPLMN_REJ, back in
// packet idle.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/gsm48.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
}

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "board/net_cell.h"
#include "l1a_prim.h"
#include "l23guf.h"
#include "l23lint.h"
#include "l23rrm.h"
#include "osmo_identity.h"
#include "rr_rig.h"
#include "rrm_task_rig.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

bool rrm_PlmnSearchCandidatesLeft();

namespace {

using rrm_task_rig::Record;
using rrm_task_rig::RrInstance;

using rr_rig::kGmm;
using rr_rig::kL1;
using rr_rig::kMm;
using rr_rig::kPhoneParam;
using Block = board::NetCell::Block;
using Bytes = std::vector<std::uint8_t>;
using Kind = board::NetCell::Cell::Gprs::Kind;

constexpr u16 kVisited = 62, kHome = 80;
constexpr std::uint8_t kMac = 2;
// LAI 002-01, LAC 1 (GSM 04.08 10.5.1.3).
constexpr u8 kVisitedLai[5] = {0x00, 0xF2, 0x10, 0x00, 0x01};

// RR camped in `state` (camping status `status`) on the visited PLMN's GPRS cell, MS mode 3.
void CampOnVisitedCell(t_RtkState state, u8 status) {
  rrm60_19DeleteCellDataBases(0);
  rrm60_23InitCell(&a_rrm_CellList[0]);
  T_cell_info& c = a_rrm_CellList[0];
  c.bcch_arfcn = kVisited;
  std::memcpy(c.lai, kVisitedLai, 5);
  c.rx_level = 20;
  c.ms_txpwr_max_cch = 19;  // 5 dBm: no power correction in C1
  c.rxlev_access_min = 0;
  c.flags = 0;
  c.c1 = 20;
  c.Si3GprsIndicatorFlag = 1;
  rrm60_SetBsicState(&c, RRM_BSIC_SYNC);
  a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
  p_rrm_CampedCellPtr = &c;
  v_rrm_CampedStatus = status;
  v_rrm_ConfigFreqBand = 0x02;
  v_rrm_MsMode = 3;
  v_rrm_PageMode = 0;
  v_rrm_NonDrxFlags = 0;
  v_rrm_PowerCampaignOccur = 0;
  v_rrm_TimerCellReselectRunning = 0;
  v_rrm_CellReselectReason = RRM_REASON_NONE;
  v_rrm_LastCampedArfcn = kVisited;
  s_rrm_Flags.all_plmns_search = s_rrm_Flags.hplmn_search = 0;
  s_rrm_Flags.decode_full_bcch = 0;
  std::memcpy(&s_rrm_SelectedPlmn, kVisitedLai, 3);
  const Bytes imsi = rr_test::ImsiLv("001010000000001");
  std::memcpy(&v_rrm_MsIdentity, imsi.data(), std::min(imsi.size(), sizeof v_rrm_MsIdentity));
  guf5_5StHomePlmn(&v_rrm_MsIdentity.length, &s_rrm_HomePlmn);  // as MM's RR_ACT_REQ has it
  RrInstance()->p_ActiveState = state;
}

// PAGING REQUEST TYPE 1 (04.08 9.1.22) on the camped cell for one TMSI (identity encoded by
// libosmogsm), channel needed "any".
Bytes Paging1(std::uint32_t tmsi) {
  osmo_mobile_identity mi{};
  mi.type = GSM_MI_TYPE_TMSI;
  mi.tmsi = tmsi;
  std::uint8_t id[16] = {};
  const int n = osmo_mobile_identity_encode_buf(id, sizeof id, &mi, false);
  std::uint8_t buf[23];
  std::memset(buf, 0x2B, sizeof buf);
  auto* p = reinterpret_cast<gsm48_paging1*>(buf);
  p->l2_plen = static_cast<std::uint8_t>((4 + n) << 2 | 1);
  p->proto_discr = GSM48_PDISC_RR;
  p->msg_type = GSM48_MT_RR_PAG_REQ_1;
  p->pag_mode = 0;
  p->cneed1 = 0;
  p->cneed2 = 0;
  // Mobile identity 1 (length and value) after the page mode octet.
  buf[offsetof(gsm48_paging1, data)] = static_cast<std::uint8_t>(n);
  std::memcpy(buf + offsetof(gsm48_paging1, data) + 1, id, static_cast<std::size_t>(n));
  Ph_CcchInd_t ind;
  std::memset(&ind, 0, sizeof ind);
  ind.ChanType = 1;
  std::memcpy(ind.Data, buf, sizeof ind.Data);
  ind.Arfcn = kVisited;
  return rr_rig::bytes_of(ind);
}

board::NetCell::Cell CellOf(std::uint16_t arfcn, std::uint16_t mcc, std::uint16_t mnc, Kind gprs) {
  board::NetCell::Cell c;
  c.air.arfcn = arfcn;
  c.air.bsic = 7;
  c.mcc = mcc;
  c.mnc = mnc;
  c.lac = 1;
  c.cell_id = 0x0101;
  c.t3212 = 30;
  c.ba = {kVisited};
  c.gprs.kind = gprs;
  return c;
}

class HplmnRig : public rr_rig::Rig {
 public:
  HplmnRig() : rr_rig::Rig(rr_rig::Layer1::Peer) {}
  // Layer 1's requests other than context lists, since the last take.
  std::vector<power_rig::Received> l1_requests() {
    std::vector<power_rig::Received> v;
    for (auto& r : take(kL1))
      if (r.type != PH_MULTI_CTX_REQ) v.push_back(std::move(r));
    return v;
  }
  // From packet idle on the visited cell: MM's home-PLMN search, the scan finding the candidate.
  void search_with_candidate(t_RtkState from, u8 status) {
    in_task([=] { CampOnVisitedCell(from, status); });
    rr(kMm, RR_GET_HPLMN_REQ);
    ASSERT_EQ(rr_state(), s_rrm_Gap);
    const auto scan = l1_requests();
    ASSERT_EQ(scan.size(), 1u);
    EXPECT_EQ(scan[0].type, PH_POWER_REQ);
    rr(kL1, PH_POWER_IND, rr_rig::power_ind({{kVisited, 20}, {kHome, 40}}));
    ASSERT_EQ(rr_state(), s_rrm_Gap);
    in_task([] {
      const T_cell_info* cand = rrm60_FindCell(kHome);
      ASSERT_NE(cand, nullptr);
      EXPECT_TRUE(rrm_PlmnSearchCandidatesLeft());
    });
    take(kL1);
  }
};

// The home PLMN's cell found from I51: read whole, camped on in the idle mode it calls for (a
// GSM cell: GSM idle; a GPRS cell whose SI13 is still to be read: the 51-multiframe's SI13
// reading, GSM 04.18 3.2.2), MM answered with RR_GET_HPLMN_CNF describing it.
TEST(RrHomePlmnSearch, TheHomeCellFoundFromPacketIdleIsCampedOn) {
  struct Case {
    const char* what;
    Kind gprs;
    std::uint16_t idle;  // the idle order layer 1 gets
  };
  const Case cases[] = {
      {"GSM cell", Kind::kNone, PH_IDLE_REQ},
      {"GPRS cell", Kind::kSi13, PH_PACK_IDLE_51_REQ},
  };
  for (const Case& k : cases) {
    HplmnRig rig;
    rig.search_with_candidate(s_rrm_I51, RRM_CAMPED_PACKET_51);
    const board::NetCell::Cell home = CellOf(kHome, 1, 1, k.gprs);
    rig.rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(kHome, board::NetCell::si3(home), 2));
    EXPECT_EQ(rig.rr_state(), s_rrm_Gap) << k.what;
    const auto read = rig.l1_requests();
    ASSERT_EQ(read.size(), 1u) << k.what;
    EXPECT_EQ(read[0].type, PH_IS_BCCH_REQ) << k.what;
    EXPECT_EQ(Record<Ph_IsBcchReq_t>(read[0]).Arfcn, kHome) << k.what;
    rig.in_task([&k] {
      EXPECT_EQ(v_rrm_CampedStatus, RRM_NOT_CAMPED) << k.what << ": layer 1 left the visited cell";
      const u8 home[3] = {0x00, 0xF1, 0x10};
      EXPECT_EQ(std::memcmp(&s_rrm_SelectedPlmn, home, 3), 0) << k.what << ": the home PLMN is selected";
      EXPECT_EQ(s_rrm_Flags.hplmn_search, 1) << k.what;
    });
    EXPECT_TRUE(rig.take(kMm).empty()) << k.what;

    // SYSTEM INFORMATION 1 to 4 of the home cell, each at its TC (GSM 05.02 6.3.1.3).
    rig.rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(kHome, board::NetCell::si1(home), 0));
    rig.rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(kHome, board::NetCell::si2(home), 1));
    rig.rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(kHome, board::NetCell::si3(home), 2));
    EXPECT_EQ(rig.rr_state(), s_rrm_Gap) << k.what;
    EXPECT_TRUE(rig.take(kMm).empty()) << k.what;
    rig.rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(kHome, board::NetCell::si4(home), 3));
    EXPECT_EQ(rig.rr_state(), s_rrm_Idl) << k.what;

    const auto l1 = rig.l1_requests();
    ASSERT_GE(l1.size(), 1u) << k.what;
    EXPECT_EQ(l1[0].type, k.idle) << k.what;
    if (k.idle == PH_IDLE_REQ) {
      const auto req = Record<Ph_IdleReq_t>(l1[0]);
      EXPECT_EQ(req.Arfcn, kHome) << k.what;
      EXPECT_EQ(req.SysReq, 0) << k.what;
    } else {
      EXPECT_EQ(Record<t_l1a_Ph_PackIdle51Req>(l1[0]).Arfcn, kHome) << k.what;
    }
    const auto mm = rig.take(kMm);
    ASSERT_EQ(mm.size(), 1u) << k.what;
    EXPECT_EQ(mm[0].type, RR_GET_HPLMN_CNF) << k.what;
    const auto cnf = Record<T_rr_act_cnf>(mm[0]);
    const u8 lai[5] = {0x00, 0xF1, 0x10, 0x00, 0x01};  // 001-01, LAC 1
    EXPECT_EQ(std::memcmp(cnf.rai.lai, lai, 5), 0) << k.what;
    rig.in_task([&k] {
      EXPECT_EQ(s_rrm_Flags.hplmn_search, 0) << k.what;
      ASSERT_NE(p_rrm_CampedCellPtr, nullptr) << k.what;
      EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, kHome) << k.what;
      EXPECT_EQ(v_rrm_LastCampedArfcn, kHome) << k.what;
    });
    rig.take(kPhoneParam);
    rig.take(rr_rig::kNetwork);  // the network-mode display of the new cell
    rig.take(kGmm);
  }
}

// A candidate that gives no home cell to go to: another PLMN (003-01), or the home PLMN's cell
// barred (CELL_BAR_ACCESS, GSM 04.08 10.5.2.29) or with C1 below 0 (RXLEV_ACCESS_MIN above its
// level, GSM 05.08 6.4). Its context goes and, with no candidate left, MM gets RR_GET_HPLMN_REJ;
// RR is back in packet idle on the visited cell, whose PLMN stays the selected one.
TEST(RrHomePlmnSearch, NoHomeCellEndsInARejectionBackInPacketIdle) {
  struct Case {
    const char* what;
    std::uint16_t mcc;
    bool barred;
    std::uint8_t rxlev_access_min;
  };
  const Case cases[] = {
      {"another PLMN", 3, false, 0},
      {"home cell barred", 1, true, 0},
      {"home cell with C1 below 0", 1, false, 63},
  };
  for (const Case& k : cases) {
    HplmnRig rig;
    rig.search_with_candidate(s_rrm_I51, RRM_CAMPED_PACKET_51);
    Block si3 = board::NetCell::si3(CellOf(kHome, k.mcc, 1, Kind::kNone));
    auto* m = reinterpret_cast<gsm48_system_information_type_3*>(si3.data());
    m->rach_control.cell_bar = k.barred ? 1 : 0;
    m->cell_sel_par.rxlev_acc_min = k.rxlev_access_min;
    rig.rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(kHome, si3, 2));
    EXPECT_EQ(rig.rr_state(), s_rrm_I51) << k.what;
    EXPECT_EQ(rig.types(kMm), std::vector<std::uint16_t>{RR_GET_HPLMN_REJ}) << k.what;
    EXPECT_TRUE(rig.l1_requests().empty()) << k.what << ": layer 1 stays on the visited cell";
    rig.in_task([&k] {
      EXPECT_EQ(s_rrm_Flags.hplmn_search, 0) << k.what;
      EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_PACKET_51) << k.what;
      EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, kVisited) << k.what;
      EXPECT_EQ(std::memcmp(&s_rrm_SelectedPlmn, kVisitedLai, 3), 0) << k.what << ": still the visited PLMN";
      EXPECT_FALSE(rrm_PlmnSearchCandidatesLeft()) << k.what;
    });
    rig.take(kPhoneParam);
    rig.take(kGmm);
  }
}

// Camping on the home PLMN's cell by what the cell offers and the MS mode: the idle kind, the
// state, layer 1's order and, in packet idle on the 51-multiframe, the MAC told that packet
// procedures are allowed. What SYSTEM INFORMATION 13 would have told (its reception, the PBCCH) is
// set on the cell before its last block comes.
TEST(RrHomePlmnSearch, TheIdleModeFollowsTheCellAndTheMsMode) {
  struct Case {
    const char* what;
    Kind gprs;
    bool si13, pbcch;
    u8 ms_mode;
    t_RtkState next;
    std::uint16_t idle;
    bool mac_allowed;
  };
  const Case cases[] = {
      {"GPRS cell, circuit mode only", Kind::kSi13, true, false, 1, s_rrm_Idl, PH_IDLE_REQ, false},
      {"GPRS cell without PBCCH", Kind::kSi13, true, false, 3, s_rrm_I51, PH_PACK_IDLE_51_REQ, true},
      {"GPRS cell with PBCCH", Kind::kPbcch, true, true, 3, s_rrm_Psa, PH_PACK_IDLE_52_REQ, false},
  };
  for (const Case& k : cases) {
    HplmnRig rig;
    rig.search_with_candidate(s_rrm_I51, RRM_CAMPED_PACKET_51);
    const board::NetCell::Cell home = CellOf(kHome, 1, 1, k.gprs);
    rig.rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(kHome, board::NetCell::si3(home), 2));
    ASSERT_EQ(rig.l1_requests().size(), 1u) << k.what;  // the home cell's BCCH read
    rig.rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(kHome, board::NetCell::si1(home), 0));
    rig.rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(kHome, board::NetCell::si2(home), 1));
    rig.rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(kHome, board::NetCell::si3(home), 2));
    rig.in_task([&k] {
      v_rrm_MsMode = k.ms_mode;
      T_cell_info* c = rrm60_FindCell(kHome);
      ASSERT_NE(c, nullptr);
      c->PbcchPresentFlag = k.pbcch ? 1 : 0;
      if (k.si13) v_rrm_ReceivedSysinfoFlags |= RRM_SI13_RECEIVED;
    });
    rig.rr(kL1, PH_CCCH_IND, rr_rig::bcch_ind(kHome, board::NetCell::si4(home), 3));
    EXPECT_EQ(rig.rr_state(), k.next) << k.what;
    const auto l1 = rig.l1_requests();
    ASSERT_GE(l1.size(), 1u) << k.what;
    EXPECT_EQ(l1[0].type, k.idle) << k.what;
    EXPECT_EQ(rig.types(kMm), std::vector<std::uint16_t>{RR_GET_HPLMN_CNF}) << k.what;
    std::size_t allowed = 0;
    for (const auto& r : rig.received())
      if (r.process == kMac && r.type == RAM_MAC_PROCEDURE_ALLOWED_REQ) ++allowed;
    EXPECT_EQ(allowed, k.mac_allowed ? 1u : 0u) << k.what;
    rig.in_task([&k] { EXPECT_EQ(s_rrm_Flags.hplmn_search, 0) << k.what; });
    rig.take(kPhoneParam);
    rig.take(rr_rig::kNetwork);
    rig.take(kGmm);
  }
}

// A PLMN list search begun in packet idle that MM aborts: RR is back in the packet idle it left,
// layer 1 ordered to it again (the 51-multiframe's paging, or steady packet idle on the PCCCH),
// and the MAC may start procedures again.
TEST(RrHomePlmnSearch, AListSearchAbortedReturnsToThePacketIdleItLeft) {
  struct Case {
    const char* what;
    t_RtkState from;
    u8 status;
    std::uint16_t idle;
  };
  const Case cases[] = {
      {"from I51", s_rrm_I51, RRM_CAMPED_PACKET_51, PH_PACK_IDLE_51_REQ},
      {"from I52", s_rrm_I52, RRM_CAMPED_PACKET_52, PH_PACK_IDLE_52_REQ},
  };
  for (const Case& k : cases) {
    HplmnRig rig;
    rig.in_task([&k] {
      CampOnVisitedCell(k.from, k.status);
      a_rrm_CellList[0].PbcchPresentFlag = k.status == RRM_CAMPED_PACKET_52 ? 1 : 0;
    });
    rig.rr(kMm, RR_GET_PLMN_REQ);
    EXPECT_EQ(rig.rr_state(), s_rrm_Gap) << k.what;
    EXPECT_EQ(rig.types(kL1), std::vector<std::uint16_t>{PH_POWER_REQ}) << k.what;
    rig.rr(kMm, RR_GET_PLMN_ABORT_REQ);
    EXPECT_EQ(rig.rr_state(), k.from) << k.what;
    const auto l1 = rig.l1_requests();
    ASSERT_EQ(l1.size(), 1u) << k.what;
    EXPECT_EQ(l1[0].type, k.idle) << k.what;
    if (k.idle == PH_PACK_IDLE_52_REQ) {
      const auto req = Record<t_l1a_Ph_PackIdle52Req>(l1[0]);
      EXPECT_EQ(req.PagingAction, 0) << k.what;  // steady packet idle, normal paging
      EXPECT_EQ(req.Start_PSI1, 1) << k.what;    // steady packet idle supervises PSI1
    } else {
      EXPECT_EQ(Record<t_l1a_Ph_PackIdle51Req>(l1[0]).Arfcn, kVisited) << k.what;
    }
    std::size_t allowed = 0;
    for (const auto& r : rig.received())
      if (r.process == kMac && r.type == RAM_MAC_PROCEDURE_ALLOWED_REQ) ++allowed;
    EXPECT_EQ(allowed, 1u) << k.what;
    EXPECT_TRUE(rig.take(kMm).empty()) << k.what << ": MM aborted, no answer";
    rig.in_task([&k] { EXPECT_EQ(s_rrm_Flags.all_plmns_search, 0) << k.what; });
    rig.take(kPhoneParam);
    rig.take(rr_rig::kNetwork);
    rig.take(kGmm);
  }
}

// A circuit paging for this handset on the camped cell during a list search begun in I51: the
// search ends first (MM gets RR_GET_PLMN_REJ), then the paging access starts on the camped cell.
TEST(RrHomePlmnSearch, ACircuitPagingInTheSearchFromPacketIdleEndsItFirst) {
  constexpr std::uint32_t kTmsi = 0x1A2B3C4D;
  HplmnRig rig;
  rig.in_task([] {
    CampOnVisitedCell(s_rrm_I51, RRM_CAMPED_PACKET_51);
    v_rrm_AccessAllowed = 1;
    s_rrm_Flags.emergency_call_allowed = 1;
    v_rrm_OwnMsAccessControlClass[0] = 0x00;
    v_rrm_OwnMsAccessControlClass[1] = 0x02;  // access class 1, not barred on the cell
    v_rrm_AccessControlClass[0] = v_rrm_AccessControlClass[1] = 0;
  });
  rig.rr(kMm, RR_NEW_LA_PARAM_REQ, rr_rig::new_la_param(kTmsi));
  rig.rr(kMm, RR_GET_PLMN_REQ);
  ASSERT_EQ(rig.rr_state(), s_rrm_Gap);
  EXPECT_EQ(rig.types(kL1), std::vector<std::uint16_t>{PH_POWER_REQ});
  rig.rr(kL1, PH_CCCH_IND, Paging1(kTmsi));
  EXPECT_EQ(rig.rr_state(), s_rrm_Wae);
  EXPECT_EQ(rig.types(kMm), std::vector<std::uint16_t>{RR_GET_PLMN_REJ});
  const auto l1 = rig.l1_requests();
  ASSERT_EQ(l1.size(), 1u);
  EXPECT_EQ(l1[0].type, PH_FULL_CCCH_REQ);
  rig.in_task([] { EXPECT_EQ(s_rrm_Flags.all_plmns_search, 0); });
  rig.take(kPhoneParam);
  rig.take(rr_rig::kNetwork);
  rig.take(kGmm);
}

}  // namespace
