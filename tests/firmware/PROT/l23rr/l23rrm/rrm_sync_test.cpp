// Layer 1's synchronisation and BSIC results in RR's states (tests/support/rr/rr_rig, layer 1 a
// recording peer): per state and per role of the carrier (camped or reselection candidate, near
// cell, far cell, PLMN-search candidate, carrier of an extended measurement) the failures counted
// up to the cell's limit, the cell then marked unusable in the cell list (BSIC state 1 after
// synchronisation errors, 2 after bad BSICs, C1 unknown), a new neighbour set for layer 1 where
// the idle states need one, and the good BSIC stored.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "l1_cells.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_prim.h"
#include "rr_rig.h"
#include "rrm.h"
#include "rrm57sys.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"
#include "rtkconf.h"

namespace {

using rr_rig::kGmm;
using rr_rig::kL1;
using rr_rig::kMm;
using Log = std::vector<std::string>;

constexpr u16 kCamped = 62, kNear = 20, kFar = 30, kCandidate = 40, kExt = 70;
constexpr u8 kNearBsic = 0x11;  // NCC 2, BCC 1

t_InstanceCtx* RrInstance() {
  const t_ProcessTaskSpecification& where = s_ProcessImplementationTable[rr_rig::kRr];
  const t_ProcessDescriptor& d = where.p_TaskDescriptors->p_AllProcessDescriptors[where.v_ProcessNumberInTask];
  return d.u_PtrProcess.p_Fsm->p_InstanceCtxTop;
}

T_cell_info* Cell(u16 arfcn) { return rrm60_FindCell(arfcn); }

// One indication of layer 1: PH_BSIC_IND (BSIC, bad-frame flag) or PH_SYNC_ERROR_IND.
struct Ind {
  bool bsic;
  u16 arfcn;
  u8 value = 0;
  u8 bfi = 0;
};
Ind Sync(u16 arfcn) { return {false, arfcn}; }
Ind Bsic(u16 arfcn, u8 value) { return {true, arfcn, value, 0}; }
Ind BadBsic(u16 arfcn) { return {true, arfcn, 0, 1}; }
std::vector<Ind> Times(Ind i, int n) { return std::vector<Ind>(static_cast<std::size_t>(n), i); }

std::string Name(std::uint8_t to, std::uint16_t op) {
  if (to == kL1 && op == PH_MULTI_CTX_REQ) return "PH_MULTI_CTX_REQ";
  if (to == kL1 && op == PH_IDLE_REQ) return "PH_IDLE_REQ";
  if (to == kL1 && op == PH_POWER_REQ) return "PH_POWER_REQ";
  if (to == kL1 && op == PH_IS_BCCH_REQ) return "PH_IS_BCCH_REQ";
  if (to == kMm && op == RR_GET_PLMN_CNF) return "RR_GET_PLMN_CNF";
  if (to == kMm && op == RR_GET_PLMN_REJ) return "RR_GET_PLMN_REJ";
  return std::to_string(to) + ":" + std::to_string(op);
}

class Rig : public rr_rig::Rig {
 public:
  // Camped (status `camped`) in `state` on carrier 62 of PLMN 001-01; near cell 20 (BSIC 0x11,
  // PLMN decoded), far cell 30, PLMN-search candidate 40.
  Rig(t_RtkState state, u8 camped) : rr_rig::Rig(rr_rig::Layer1::Peer) {
    call_in(kGmm, [state, camped] {
      const u16 arfcns[] = {kCamped, kNear, kFar, kCandidate};
      for (u8 i = 0; i < 4; ++i) {
        T_cell_info& c = a_rrm_CellList[i];
        rrm60_23InitCell(&c);
        c.bcch_arfcn = arfcns[i];
        c.rx_level = static_cast<u8>(40 - 5 * i);
        c.c1 = 20;
        c.bsic_recieved_from_nw = 255;
        c.flags = static_cast<u16>(c.flags & ~RRM_CELL_C1_BAD);
      }
      a_rrm_CellList[4].bcch_arfcn = RRM_NO_ARFCN;
      for (u16 a : {kCamped, kNear}) {
        T_cell_info* c = Cell(a);
        c->lai[0] = 0x00;
        c->lai[1] = 0xF1;
        c->lai[2] = 0x10;
      }
      rrm60_SetCellState(Cell(kCamped), RRM_CS_SERVING);
      Cell(kCamped)->bsic = 0x3F;
      rrm60_SetCellState(Cell(kNear), RRM_CS_NEAR);
      Cell(kNear)->bsic = kNearBsic;
      rrm60_SetCellState(Cell(kFar), RRM_CS_FAR);
      Cell(kFar)->bsic = 0x05;
      Cell(kCandidate)->bsic = RRM_BSIC_NEVER << 6;
      Cell(kCandidate)->rxlev_access_min |= RRM_RXMIN_PLMN_SEARCH;
      p_rrm_CampedCellPtr = Cell(kCamped);
      p_rrm_SearchedCellPtr = nullptr;
      p_rrm_TargetCellPtr = nullptr;
      v_rrm_TargetCellArfcn = RRM_NO_ARFCN;
      v_rrm_LastCampedArfcn = kCamped;
      v_rrm_LastReqArfcn = RRM_NO_ARFCN;
      v_rrm_CampedStatus = camped;
      v_rrm_CellReselectReason = RRM_REASON_NONE;
      v_rrm_PlmnsPermitted = 0xFF;
      v_rrm_ExtReportPending = 255;
      v_rrm_ExtMeasFreqRequested = 0;
      RrInstance()->p_ActiveState = state;
    });
    settle();
  }
  void in_task(const std::function<void()>& fn) {
    call_in(kGmm, fn);
    settle();
  }
  void send(const Ind& i) {
    if (i.bsic) {
      to_rr(kL1, PH_BSIC_IND, rr_rig::bytes_of(Ph_BsicInd_t{i.arfcn, i.value, i.bfi}));
    } else {
      to_rr(kL1, PH_SYNC_ERROR_IND, rr_rig::bytes_of(Ph_SyncErrorInd_t{i.arfcn}));
    }
    settle();
  }
  // What RR sent layer 1, MM and GMM since the last call.
  Log out() {
    Log log;
    take_from_l1();
    for (std::uint8_t p : {kL1, kMm, kGmm, rr_rig::kPhoneParam, rr_rig::kNetwork, rr_rig::kCellBroadcast}) {
      for (const auto& r : take(p)) log.push_back(Name(p, r.type));
    }
    return log;
  }
};

// The cell record as the checks read it.
struct CellView {
  u8 bsic = 0;
  bool c1_bad = false, excluded = false;
  s16 c1 = 0;
};
CellView View(Rig& rig, u16 arfcn) {
  CellView v;
  rig.in_task([&v, arfcn] {
    const T_cell_info* c = Cell(arfcn);
    if (c == nullptr) return;
    v.bsic = c->bsic;
    v.c1_bad = (c->flags & RRM_CELL_C1_BAD) != 0;
    v.excluded = (c->flags & RRM_CELL_EXCLUDED) != 0;
    v.c1 = c->c1;
  });
  return v;
}

// BSIC octet: state in bits 7-6 (0 synchronised, 1 synchronisation failed, 2 BSIC failed).
constexpr u8 SyncFailed(u8 bsic) { return static_cast<u8>(0x40 | bsic); }
constexpr u8 BsicFailed(u8 bsic) { return static_cast<u8>(0x80 | bsic); }

TEST(RrSyncResults, NeighbourLimitsAndStoredBsicByStateAndRole) {
  struct Case {
    const char* name;
    t_RtkState state;
    u8 camped;
    std::vector<Ind> inds;
    u16 arfcn;  // the cell checked
    u8 bsic;    // its BSIC octet afterwards
    bool c1_bad;
    Log out;
    std::function<void()> setup = [] {};
  };
  const std::vector<Case> cases = {
      // Idle mode: a near cell loses its synchronisation on the second error, or on the third
      // bad BSIC; layer 1 then gets a new neighbour set.
      {"Idl, first synchronisation error: counted",
       s_rrm_Idl,
       RRM_CAMPED_NORMAL,
       {Sync(kNear)},
       kNear,
       kNearBsic,
       false,
       {}},
      {"Idl, second synchronisation error: list update, new neighbours",
       s_rrm_Idl,
       RRM_CAMPED_NORMAL,
       Times(Sync(kNear), 2),
       kNear,
       SyncFailed(kNearBsic),
       true,
       {"PH_MULTI_CTX_REQ"}},
      {"Idl, two bad BSICs: counted",
       s_rrm_Idl,
       RRM_CAMPED_NORMAL,
       Times(BadBsic(kNear), 2),
       kNear,
       kNearBsic,
       false,
       {}},
      {"Idl, third bad BSIC: list update, new neighbours",
       s_rrm_Idl,
       RRM_CAMPED_NORMAL,
       Times(BadBsic(kNear), 3),
       kNear,
       BsicFailed(kNearBsic),
       true,
       {"PH_MULTI_CTX_REQ"}},
      {"Idl, a far cell is no neighbour of the limit",
       s_rrm_Idl,
       RRM_CAMPED_NORMAL,
       Times(Sync(kFar), 3),
       kFar,
       0x05,
       false,
       {}},
      {"Idl, a good BSIC is stored", s_rrm_Idl, RRM_CAMPED_NORMAL, {Bsic(kFar, 0x2A)}, kFar, 0x2A, false, {}},
      {"I52, second synchronisation error",
       s_rrm_I52,
       RRM_CAMPED_PACKET_52,
       Times(Sync(kNear), 2),
       kNear,
       SyncFailed(kNearBsic),
       true,
       {"PH_MULTI_CTX_REQ"}},
      // Limited service: the near cell at its limit is dropped from the near set (BSIC state 2
      // as every dropped near cell of limited service); an unchanged BSIC of the only near cell
      // keeps the set as it is.
      {"Emi, second synchronisation error",
       s_rrm_Emi,
       RRM_CAMPED_LIMITED,
       Times(Sync(kNear), 2),
       kNear,
       BsicFailed(kNearBsic),
       true,
       {"PH_MULTI_CTX_REQ"}},
      {"Emi, unchanged BSIC of the only near cell",
       s_rrm_Emi,
       RRM_CAMPED_LIMITED,
       {Bsic(kNear, kNearBsic)},
       kNear,
       kNearBsic,
       false,
       {}},
      {"Emi, changed BSIC of a near cell", s_rrm_Emi, RRM_CAMPED_LIMITED, {Bsic(kNear, 0x12)}, kNear, 0x12, false, {}},
      // Packet idle: a BSIC other than the one the network announced marks the cell.
      {"I51, BSIC as announced",
       s_rrm_I51,
       RRM_CAMPED_PACKET_51,
       {Bsic(kNear, 0x11)},
       kNear,
       0x11,
       false,
       {},
       [] { Cell(kNear)->bsic_recieved_from_nw = 0x11; }},
      {"I51, BSIC other than announced",
       s_rrm_I51,
       RRM_CAMPED_PACKET_51,
       {Bsic(kNear, 0x13)},
       kNear,
       0x13,
       true,
       {},
       [] { Cell(kNear)->bsic_recieved_from_nw = 0x11; }},
      // The access and dedicated states: list update only; in dedicated mode every error counts.
      {"Wae, second synchronisation error: list update only",
       s_rrm_Wae,
       RRM_CAMPED_NORMAL,
       Times(Sync(kNear), 2),
       kNear,
       SyncFailed(kNearBsic),
       true,
       {}},
      {"Es0, first synchronisation error: list update",
       s_rrm_Es0,
       RRM_DEDICATED_CONFIRMED,
       {Sync(kNear)},
       kNear,
       SyncFailed(kNearBsic),
       true,
       {}},
      {"Es0, second bad BSIC: list update",
       s_rrm_Es0,
       RRM_DEDICATED_CONFIRMED,
       Times(BadBsic(kNear), 2),
       kNear,
       BsicFailed(kNearBsic),
       true,
       {}},
      // Null keeps everything.
      {"Null", s_rrm_Null, RRM_NOT_CAMPED, Times(Sync(kNear), 3), kNear, kNearBsic, false, {}},
  };
  for (const Case& c : cases) {
    Rig rig(c.state, c.camped);
    rig.in_task(c.setup);
    for (const Ind& i : c.inds) rig.send(i);
    EXPECT_EQ(rig.out(), c.out) << c.name;
    const CellView v = View(rig, c.arfcn);
    EXPECT_EQ(v.bsic, c.bsic) << c.name;
    EXPECT_EQ(v.c1_bad, c.c1_bad) << c.name;
    if (c.c1_bad && c.state != s_rrm_I51) {
      EXPECT_EQ(v.c1, RRM_C1_UNKNOWN) << c.name;
    }
    EXPECT_EQ(rig.rr_state(), c.state) << c.name;
  }
}

TEST(RrSyncResults, ShortIndicationsAreIgnored) {
  Rig rig(s_rrm_Idl, RRM_CAMPED_NORMAL);
  for (int i = 0; i < 3; ++i) {
    rig.to_rr(kL1, PH_SYNC_ERROR_IND, {});
    rig.to_rr(kL1, PH_BSIC_IND, {kNear, 0});
    rig.settle();
  }
  EXPECT_EQ(rig.out(), Log{});
  EXPECT_EQ(View(rig, kNear).bsic, kNearBsic);
  EXPECT_EQ(rig.rr_state(), s_rrm_Idl);
}

TEST(RrSyncResults, DedicatedModeMarksCellsOfNotPermittedColourCodes) {
  struct Case {
    u8 bsic;
    bool excluded;
  };
  // NCC permitted: 0 only. BSIC 0x2A is NCC 5, BSIC 0x02 NCC 0.
  for (const Case& c : {Case{0x2A, true}, Case{0x02, false}}) {
    Rig rig(s_rrm_Es0, RRM_DEDICATED_CONFIRMED);
    rig.in_task([] { v_rrm_PlmnsPermitted = 0x01; });
    rig.send(Bsic(kFar, c.bsic));
    EXPECT_EQ(rig.out(), Log{});
    const CellView v = View(rig, kFar);
    EXPECT_EQ(v.bsic, c.bsic);
    EXPECT_EQ(v.excluded, c.excluded) << int(c.bsic);
  }
}

TEST(RrSyncResults, ExtendedMeasurementRecordsTheCarriersItAskedFor) {
  struct Case {
    const char* name;
    t_RtkState state;
    u8 camped;
    Ind ind;
    u8 recorded;  // a_rrm_SyncBsic[0]
    u8 pending;   // v_rrm_ExtReportPending afterwards
  };
  const std::vector<Case> cases = {
      {"Psa, BSIC of the asked carrier", s_rrm_Psa, RRM_CAMPED_PACKET_52, Bsic(kExt, 0x15), 0x15, 255},
      {"Cch, synchronisation error of the asked carrier", s_rrm_Cch, RRM_CAMPED_NORMAL, Sync(kExt), 255, 255},
      {"Psa, bad BSIC of the asked carrier", s_rrm_Psa, RRM_CAMPED_PACKET_52, BadBsic(kExt), 255, 255},
      {"Psa, another carrier", s_rrm_Psa, RRM_CAMPED_PACKET_52, Bsic(kExt + 1, 0x15), 0x20, 1},
  };
  for (const Case& c : cases) {
    Rig rig(c.state, c.camped);
    rig.in_task([] {
      v_rrm_PmoValidForExtMeas = 1;
      s_rrm_PackMeasOrder.s_ExtParams.ExtFreqList[0] = 90;
      s_rrm_PackMeasOrder.s_ExtParams.ExtFreqList[1] = kExt;
      v_rrm_ExtMeasFreqRequested = 1;
      s_rrm_SyncResult[0] = 1;  // the strongest: EXT frequency 1
      a_rrm_SyncBsic[0] = 0x20;
      v_rrm_BsicForExtMeasRecd = 0;
      v_rrm_ExtReportPending = 1;
    });
    rig.send(c.ind);
    u8 recorded = 0, pending = 0;
    rig.in_task([&] {
      recorded = a_rrm_SyncBsic[0];
      pending = v_rrm_ExtReportPending;
    });
    EXPECT_EQ(recorded, c.recorded) << c.name;
    EXPECT_EQ(pending, c.pending) << c.name;
    EXPECT_EQ(rig.out(), Log{}) << c.name << ": no report sent in Psa and Cch";
  }
}

// The camped cell, the cell being taken and the PLMN-search candidates: their limits end the
// candidate (the search goes on, or ends with the last one), start or continue a reselection,
// or move a re-establishment to the next cell. Candidates other than the failing one are not
// synchronised, so that they are read by their BCCH.
TEST(RrSyncResults, CampedTargetAndCandidateCellsAtTheirLimits) {
  struct Case {
    const char* name;
    t_RtkState state;
    u8 camped;
    std::function<void()> setup;
    std::vector<Ind> inds;
    Log out;
    t_RtkState next;
    u8 reason;        // v_rrm_CellReselectReason afterwards
    u16 searched;     // the cell searched afterwards (0 none)
    u16 gone = 0;     // a carrier no longer in the cell list
    u16 checked = 0;  // a cell whose BSIC octet is checked
    u8 checked_bsic = 0;
  };
  const auto unsynchronised = [] {
    Cell(kNear)->bsic = 0xC0 | kNearBsic;
    Cell(kFar)->bsic = 0xC5;
  };
  const std::vector<Case> cases = {
      {"Gap camped, the last PLMN-search candidate fails twice: the search ends",
       s_rrm_Gap,
       RRM_CAMPED_NORMAL,
       [] {
         s_rrm_Flags.all_plmns_search = 1;
         s_rrm_Flags.power_ind_received = 1;
         v_rrm_PowerCampaignOccur = 0;
       },
       Times(Sync(kCandidate), 2),
       {"PH_MULTI_CTX_REQ", "RR_GET_PLMN_CNF"},
       s_rrm_Idl,
       RRM_REASON_NONE,
       0},
      {"Gap camped, the camped cell's third bad BSIC: reselection reason 6",
       s_rrm_Gap,
       RRM_CAMPED_NORMAL,
       [unsynchronised] {
         s_rrm_Flags.all_plmns_search = 1;
         unsynchronised();
       },
       Times(BadBsic(kCamped), 3),
       {"PH_MULTI_CTX_REQ", "PH_IS_BCCH_REQ", "RR_GET_PLMN_REJ"},
       s_rrm_Cch,
       6,
       kNear},
      {"Gap not camped, good BSIC of the requested carrier: white list",
       s_rrm_Gap,
       RRM_NOT_CAMPED,
       [] {
         s_rrm_Flags.all_plmns_search = 1;
         v_rrm_LastReqArfcn = kCandidate;
       },
       {Bsic(kCandidate, 0x21)},
       {},
       s_rrm_Gap,
       RRM_REASON_NONE,
       kCandidate,
       0,
       kCandidate,
       0x21},
      {"Gap not camped, third bad BSIC of the requested carrier: black list, the search goes on",
       s_rrm_Gap,
       RRM_NOT_CAMPED,
       [] {
         s_rrm_Flags.all_plmns_search = 1;
         v_rrm_LastReqArfcn = kCandidate;
       },
       Times(BadBsic(kCandidate), 3),
       // No carrier left: the list goes to MM and a new selection starts.
       {"0:32", "PH_POWER_REQ", "RR_GET_PLMN_CNF", "41:771"},
       s_rrm_Sel,
       RRM_REASON_NONE,
       0,
       kCandidate},
      {"Cch, reason 1 back to the last camped cell fails: reason 6, the next candidate",
       s_rrm_Cch,
       RRM_CAMPED_NORMAL,
       [unsynchronised] {
         p_rrm_SearchedCellPtr = Cell(kCamped);
         v_rrm_CellReselectReason = 1;
         unsynchronised();
       },
       Times(Sync(kCamped), 3),
       {"PH_MULTI_CTX_REQ", "PH_IS_BCCH_REQ"},
       s_rrm_Cch,
       6,
       kNear},
      {"Cch, two synchronisation errors of the candidate: counted",
       s_rrm_Cch,
       RRM_CAMPED_NORMAL,
       [] {
         p_rrm_SearchedCellPtr = Cell(kNear);
         v_rrm_CellReselectReason = 1;
       },
       Times(Sync(kNear), 2),
       {},
       s_rrm_Cch,
       1,
       kNear,
       0,
       kNear,
       kNearBsic},
      {"Lro, the cell of the re-establishment fails: the next cell",
       s_rrm_Lro,
       RRM_DEDICATED_CONFIRMED,
       [unsynchronised] {
         v_rrm_ReestabOngoing = 1;
         Cell(kCamped)->flags |= RRM_CELL_EXCLUDED;  // the cell being tried
         unsynchronised();
       },
       Times(Sync(kCamped), 3),
       {"PH_IS_BCCH_REQ"},
       s_rrm_Lro,
       RRM_REASON_NONE,
       kNear},
      {"I51, the reselection target at its limit: list update, the next candidate",
       s_rrm_I51,
       RRM_CAMPED_PACKET_51,
       [] {
         v_rrm_CellReselectReason = 11;
         v_rrm_TargetCellArfcn = kNear;
         p_rrm_TargetCellPtr = Cell(kNear);
         Cell(kFar)->bsic = 0xC5;
         // Layer 1 is camped on 62: RR's return to it is a request it takes.
         l1_rig::hold_serving_cell(kCamped);
       },
       Times(Sync(kNear), 2),
       {"PH_MULTI_CTX_REQ", "PH_IDLE_REQ"},
       s_rrm_Cch,
       11,
       kCamped,
       0,
       kNear,
       SyncFailed(kNearBsic)},
  };
  for (const Case& c : cases) {
    Rig rig(c.state, c.camped);
    rig.in_task(c.setup);
    for (const Ind& i : c.inds) rig.send(i);
    EXPECT_EQ(rig.out(), c.out) << c.name;
    EXPECT_EQ(rig.rr_state(), c.next) << c.name;
    u8 reason = 0, checked_bsic = 0;
    u16 searched = 0;
    bool gone = false;
    rig.in_task([&] {
      reason = v_rrm_CellReselectReason;
      searched = p_rrm_SearchedCellPtr != nullptr ? p_rrm_SearchedCellPtr->bcch_arfcn : 0;
      gone = c.gone != 0 && Cell(c.gone) == nullptr;
      if (c.checked != 0 && Cell(c.checked) != nullptr) checked_bsic = Cell(c.checked)->bsic;
    });
    EXPECT_EQ(reason, c.reason) << c.name;
    EXPECT_EQ(searched, c.searched) << c.name;
    if (c.gone != 0) {
      EXPECT_TRUE(gone) << c.name;
    }
    if (c.checked != 0) {
      EXPECT_EQ(checked_bsic, c.checked_bsic) << c.name;
    }
  }
}

}  // namespace
