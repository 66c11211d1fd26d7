// MM's RR_ACT_REQ during the random access (Wae): a new PLMN gives the access up (MM's request
// released with reason 3, a packet access ends with the MAC's procedure error 16) and selects or
// reselects; a camped cell outside the selected PLMN means limited service; a change to circuit
// only keeps a circuit access and ends a packet one; a change to packet only ends a circuit access
// and camps for GPRS by what the cell offers; any other change is confirmed and the access goes on.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "l1_cells.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_prim.h"
#include "l23mac.h"
#include "l23rrm.h"
#include "rrm42gpag.h"
#include "rrm_celldb.h"
#include "rrm_task_rig.h"
#include "rrmgprs.h"
#include "rrml1.h"

// RR's start of an access answering the paging just matched (RR's own header is not exported).
t_RtkState rrm_StartPagingAccess(t_RtkState vp_From);

namespace {

using Bytes = std::vector<std::uint8_t>;
using rrm_task_rig::RrInstance;
constexpr std::uint8_t kL1 = 0, kMac = 2, kRr = 3, kMm = 16;
// MCC 262, MNC 42, LAC 0x1234 (GSM 04.08 10.5.1.3 coding).
constexpr u8 kLai[5] = {0x62, 0xF2, 0x24, 0x12, 0x34};
// Another PLMN: MCC 001, MNC 01.
constexpr u8 kOtherPlmn[3] = {0x00, 0xF1, 0x10};
constexpr u16 kCamped = 62, kNear = 75;

// LOCATION UPDATING REQUEST (04.08 9.2.15): normal updating, CKSN 7, LAI 262-42, classmark 1, TMSI.
const Bytes kLuRequest = {0x05, 0x08, 0x70, 0x62, 0xF2, 0x24, 0x12, 0x34, 0x33, 0x05, 0xF4, 1, 2, 3, 4};

Bytes EstablishReq(const Bytes& l3) {
  Bytes b(3 + l3.size());
  b[1] = 255;
  b[2] = static_cast<std::uint8_t>(l3.size());
  std::memcpy(b.data() + 3, l3.data(), l3.size());
  return b;
}

Bytes ActReq(const u8* plmn, u8 mode) {
  T_rr_act_req r{};
  std::memcpy(r.sel_plmn, plmn, 3);
  r.ms_mode = mode;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
  return Bytes(p, p + sizeof r);
}

struct Cell {
  bool gprs = true;
  bool pbcch = false;
  u8 nmo = 1;  // the network mode read from SI13; 255 unknown
};

class Rig : public rrm_task_rig::Rig {
 public:
  explicit Rig(u8 ms_mode, Cell c = {}) {
    settle();
    in_task([ms_mode, c] {
      RrInstance()->p_ActiveState = s_rrm_Idl;
      v_rrm_ConfigFreqBand = RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800;
      v_rrm_FreqBandInUse = 2;
      v_rrm_AccessAllowed = 1;
      s_rrm_Flags.emergency_call_allowed = 1;
      s_rrm_Flags.assign_rej_received = 0;
      s_rrm_Flags.emi_guard_timer_running = 0;
      v_rrm_MaxRetrans = 1;
      v_rrm_Abort = 0;
      v_rrm_MsMode = ms_mode;
      v_rrm_T3122Running = v_rrm_T3126Running = 0;
      p_rrm_Layer3MessagePtr = nullptr;
      rrm60_23InitCell(&a_rrm_CellList[0]);
      a_rrm_CellList[0].bcch_arfcn = kCamped;
      a_rrm_CellList[0].rx_level = 30;
      a_rrm_CellList[0].c1 = 30;
      a_rrm_CellList[0].flags = 0;
      a_rrm_CellList[0].Si3GprsIndicatorFlag = c.gprs ? 1 : 0;
      a_rrm_CellList[0].PbcchPresentFlag = c.pbcch ? 1 : 0;
      std::memcpy(a_rrm_CellList[0].lai, kLai, 5);
      rrm60_SetBsicState(&a_rrm_CellList[0], RRM_BSIC_SYNC);
      a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
      std::memcpy(&s_rrm_SelectedPlmn, kLai, 3);
      p_rrm_CampedCellPtr = &a_rrm_CellList[0];
      p_rrm_TargetCellPtr = p_rrm_SearchedCellPtr = nullptr;
      v_rrm_LastCampedArfcn = kCamped;
      v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
      v_rrm_CellReselectReason = RRM_REASON_NONE;
      v_rrm_NMO = c.nmo;
      v_rrm_Rac = 7;
      v_rrm_SpgcCcchSup = 1;
      v_rrm_MacProcedure_AbortCause = 0;
      // Layer 1 in idle mode on the camped cell, so that an idle request back on it is one it takes.
      l1_rig::hold_serving_cell(kCamped);
    });
    clear();
  }
  t_RtkState state() const { return RrInstance()->p_ActiveState; }
  // MM's connection request from idle: Wae with MM's message kept.
  void circuit_access() {
    send(kMm, kRr, RR_ESTABLISH_REQ, EstablishReq(kLuRequest));
    settle();
    ASSERT_EQ(state(), s_rrm_Wae);
    ASSERT_NE(p_rrm_Layer3MessagePtr, nullptr);
    clear();
  }
  // The MAC's uplink access on the CCCH (one-phase cause 0x78) from packet idle.
  void packet_access() {
    in_task([] {
      RrInstance()->p_ActiveState = s_rrm_I51;
      v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
      RrInstance()->p_ActiveState = rrm42_04AccessCcchForTbf(0x78);
    });
    ASSERT_EQ(state(), s_rrm_Wae);
    clear();
  }
  void act(const u8* plmn, u8 mode) {
    send(kMm, kRr, RR_ACT_REQ, ActReq(plmn, mode));
    settle();
  }
  std::vector<u8> release_reasons() const {
    std::vector<u8> v;
    for (const auto& r : sent_to(kMm, RR_RELEASE_IND)) v.push_back(r.full.size() >= 2 ? r.full[1] : 0xEE);
    return v;
  }
  std::vector<u8> mac_errors() const {
    std::vector<u8> v;
    for (const auto& r : sent_to(kMac, RAM_START_MAC_PROCEDURE_ERR))
      v.push_back(rrm_task_rig::Record<t_mac_RamStartMacProcedureErr>(r).v_ErrCause);
    return v;
  }
};

}  // namespace

// A circuit access and a change of MS mode in the same PLMN, camped cell in it.
TEST(RrWaeActReq, ModeChangesDuringACircuitAccess) {
  struct Case {
    const char* what;
    u8 from, to;
    Cell cell;
    t_RtkState end;
    std::vector<u8> released;  // RR_RELEASE_IND reasons to MM
    bool cnf;
    u16 l1;            // the layer-1 request that camps, 0 none
    bool mac_allowed;  // RAM_MAC_PROCEDURE_ALLOWED_REQ
  };
  const Case cases[] = {
      {"same mode", 3, 3, {}, s_rrm_Wae, {}, true, 0, false},
      {"class B to circuit only: the access goes on", 3, 1, {}, s_rrm_Wae, {}, true, 0, false},
      {"class B to packet only, SI13 cell", 3, 2, {}, s_rrm_I51, {3}, true, PH_PACK_IDLE_51_REQ, false},
      {"circuit only to packet only, SI13 cell", 1, 2, {}, s_rrm_I51, {3}, true, PH_PACK_IDLE_51_REQ, true},
      {"class B to packet only, PBCCH cell", 3, 2, {true, true, 1}, s_rrm_I52, {3}, true, PH_PACK_IDLE_52_REQ, false},
      {"circuit only to packet only, PBCCH cell: its PSIs are read first",
       1,
       2,
       {true, true, 1},
       s_rrm_Psa,
       {3},
       false,
       PH_PACK_IDLE_52_REQ,
       false},
      {"to packet only, network mode still unknown",
       3,
       2,
       {true, false, 255},
       s_rrm_Idl,
       {3},
       true,
       PH_PACK_IDLE_51_REQ,
       false},
      {"to packet only in a cell without GPRS", 1, 2, {false, false, 255}, s_rrm_Idl, {3}, true, PH_IDLE_REQ, false},
  };
  for (const Case& k : cases) {
    Rig rig(k.from, k.cell);
    rig.circuit_access();
    rig.act(kLai, k.to);
    EXPECT_EQ(rig.state(), k.end) << k.what;
    EXPECT_EQ(v_rrm_MsMode, k.to) << k.what;
    EXPECT_EQ(rig.release_reasons(), k.released) << k.what;
    EXPECT_EQ(rig.sent_to(kMm, RR_ACT_CNF).size(), k.cnf ? 1u : 0u) << k.what;
    EXPECT_TRUE(rig.mac_errors().empty()) << k.what;
    EXPECT_EQ(rig.sent_to(kMac, RAM_MAC_PROCEDURE_ALLOWED_REQ).size(), k.mac_allowed ? 1u : 0u) << k.what;
    if (k.l1 != 0) {
      EXPECT_EQ(rig.sent_to(kL1, k.l1).size(), 1u) << k.what;
    }
    if (k.end == s_rrm_Wae) {
      // The access goes on with MM's message still kept for the SABM.
      EXPECT_NE(p_rrm_Layer3MessagePtr, nullptr) << k.what;
      EXPECT_TRUE(rig.sent_to(kL1, PH_STOP_RACH_REQ).empty()) << k.what;
    } else {
      EXPECT_EQ(p_rrm_Layer3MessagePtr, nullptr) << k.what;
      EXPECT_EQ(v_rrm_T3126Running, 0) << k.what;
      // The bursts had not all gone out yet: the random access is stopped.
      EXPECT_EQ(rig.sent_to(kL1, PH_STOP_RACH_REQ).size(), 1u) << k.what;
    }
    if (k.to == 1) {
      EXPECT_EQ(v_rrm_Rac, 255) << k.what;
      EXPECT_EQ(v_rrm_NMO, 255) << k.what;
      EXPECT_EQ(v_rrm_SpgcCcchSup, 255) << k.what;
    }
  }
}

// After the last burst (T3126 running) nothing is left to stop in layer 1; the wait ends.
TEST(RrWaeActReq, ToPacketOnlyAfterTheLastBurstStopsT3126Only) {
  Rig rig(3);
  rig.circuit_access();
  rig.in_task([] { rrm51_09StartTimer(T3126); });
  ASSERT_EQ(v_rrm_T3126Running, 1);
  rig.act(kLai, 2);
  EXPECT_EQ(rig.state(), s_rrm_I51);
  EXPECT_EQ(v_rrm_T3126Running, 0);
  EXPECT_TRUE(rig.sent_to(kL1, PH_STOP_RACH_REQ).empty());
  EXPECT_EQ(rig.release_reasons(), std::vector<u8>{3});
}

// An access answering a paging keeps no MM message and owes MM no RR_RELEASE_IND.
TEST(RrWaeActReq, APagingAccessEndsWithoutAReleaseToMm) {
  Rig rig(3);
  rig.in_task([] { RrInstance()->p_ActiveState = rrm_StartPagingAccess(s_rrm_Idl); });
  ASSERT_EQ(rig.state(), s_rrm_Wae);
  rig.clear();
  rig.act(kLai, 2);
  EXPECT_EQ(rig.state(), s_rrm_I51);
  EXPECT_TRUE(rig.release_reasons().empty());
  EXPECT_EQ(rig.sent_to(kMm, RR_ACT_CNF).size(), 1u);
}

TEST(RrWaeActReq, ANewPlmnGivesTheAccessUp) {
  struct Case {
    const char* what;
    bool packet;
    bool cell_of_new_plmn_known;
    t_RtkState end;  // null: a reselection, reason 8
    std::vector<u8> released;
    std::vector<u8> mac_errors;
  };
  const Case cases[] = {
      {"circuit access, nothing known of the new PLMN: a new selection", false, false, s_rrm_Sel, {3}, {}},
      {"packet access, nothing known of the new PLMN: a new selection", true, false, s_rrm_Sel, {}, {16}},
      {"circuit access, a cell of the new PLMN listed: reselection", false, true, nullptr, {3}, {}},
  };
  for (const Case& k : cases) {
    Rig rig(3);
    if (k.packet) {
      rig.packet_access();
    } else {
      rig.circuit_access();
    }
    if (k.cell_of_new_plmn_known) {
      rig.in_task([] {
        rrm60_23InitCell(&a_rrm_CellList[1]);
        a_rrm_CellList[1].bcch_arfcn = kNear;
        a_rrm_CellList[1].rx_level = 40;
        a_rrm_CellList[1].c1 = 40;
        a_rrm_CellList[1].flags = 0;
        const u8 lai[5] = {kOtherPlmn[0], kOtherPlmn[1], kOtherPlmn[2], 0x00, 0x01};
        std::memcpy(a_rrm_CellList[1].lai, lai, 5);
        a_rrm_CellList[2].bcch_arfcn = RRM_NO_ARFCN;
      });
      rig.clear();
    }
    rig.act(kOtherPlmn, 3);
    if (k.end != nullptr) {
      EXPECT_EQ(rig.state(), k.end) << k.what;
      EXPECT_EQ(rig.sent_to(kL1, PH_POWER_REQ).size(), 1u) << k.what;
    } else {
      EXPECT_NE(rig.state(), s_rrm_Wae) << k.what;
      EXPECT_TRUE(rig.sent_to(kL1, PH_POWER_REQ).empty()) << k.what;
      EXPECT_EQ(v_rrm_CellReselectReason, 8) << k.what;
    }
    EXPECT_EQ(rig.release_reasons(), k.released) << k.what;
    EXPECT_EQ(rig.mac_errors(), k.mac_errors) << k.what;
    EXPECT_EQ(v_rrm_T3126Running, 0) << k.what;
    EXPECT_EQ(v_rrm_T3146Running, 0) << k.what;
    EXPECT_EQ(p_rrm_Layer3MessagePtr, nullptr) << k.what;
  }
}

// The PLMN stays, but the camped cell is not of it: limited service on the cell.
TEST(RrWaeActReq, ACampedCellOutsideTheSelectedPlmnMeansLimitedService) {
  for (const bool packet : {false, true}) {
    Rig rig(3);
    if (packet) {
      rig.packet_access();
    } else {
      rig.circuit_access();
    }
    rig.in_task([] {
      const u8 lai[5] = {kOtherPlmn[0], kOtherPlmn[1], kOtherPlmn[2], 0x00, 0x01};
      std::memcpy(a_rrm_CellList[0].lai, lai, 5);
    });
    rig.clear();
    rig.act(kLai, 3);
    EXPECT_EQ(rig.state(), s_rrm_Emi) << packet;
    EXPECT_EQ(rig.sent_to(kL1, PH_IDLE_REQ).size(), 1u) << packet;
    EXPECT_EQ(rig.sent_to(kMm, RR_ACT_REJ).size(), 1u) << packet;
    EXPECT_EQ(v_rrm_TimerPowerReqRunning, 1) << "the periodic search runs in limited service";
    EXPECT_EQ(v_rrm_EmiGuardPowerReqRunning, 1);
    EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_LIMITED);
    EXPECT_EQ(rig.release_reasons(), packet ? std::vector<u8>{} : std::vector<u8>{3}) << packet;
    EXPECT_EQ(rig.mac_errors(), packet ? std::vector<u8>{16} : std::vector<u8>{}) << packet;
  }
}

TEST(RrWaeActReq, ModeChangesDuringAPacketAccess) {
  // To packet only: the MAC's access goes on.
  {
    Rig rig(3);
    rig.packet_access();
    rig.act(kLai, 2);
    EXPECT_EQ(rig.state(), s_rrm_Wae);
    EXPECT_EQ(rig.sent_to(kMm, RR_ACT_CNF).size(), 1u);
    EXPECT_TRUE(rig.mac_errors().empty());
  }
  // To circuit only: the MAC's access ends and GSM idle follows on the cell.
  {
    Rig rig(3);
    rig.packet_access();
    rig.in_task([] { rrm51_09StartTimer(T3146); });
    rig.act(kLai, 1);
    EXPECT_EQ(rig.state(), s_rrm_Idl);
    EXPECT_EQ(rig.mac_errors(), std::vector<u8>{16});
    EXPECT_EQ(rig.sent_to(kL1, PH_IDLE_REQ).size(), 1u);
    EXPECT_EQ(rig.sent_to(kMm, RR_ACT_CNF).size(), 1u);
    EXPECT_EQ(v_rrm_T3146Running, 0);
    EXPECT_EQ(v_rrm_CampedStatus, RRM_CAMPED_NORMAL);
    EXPECT_TRUE(rig.release_reasons().empty());
  }
  // To circuit only while an RR cell change order runs: the order has failed (reason 14).
  {
    Rig rig(3);
    rig.packet_access();
    rig.in_task([] { rrm51_09StartTimer(T3134); });
    rig.act(kLai, 1);
    EXPECT_EQ(rig.mac_errors(), std::vector<u8>{16});
    EXPECT_EQ(v_rrm_T3134Running, 0);
    EXPECT_NE(rig.state(), s_rrm_Wae);
  }
}

// A packet access under a normal reselection whose target's BCCH is being read: the change to
// circuit only carries the reselection out at once (the target becomes the camped cell).
TEST(RrWaeActReq, ToCircuitOnlyCarriesAPendingReselectionOut) {
  Rig rig(3);
  rig.packet_access();
  rig.in_task([] {
    rrm60_23InitCell(&a_rrm_CellList[1]);
    a_rrm_CellList[1].bcch_arfcn = kNear;
    a_rrm_CellList[1].rx_level = 45;
    a_rrm_CellList[1].c1 = 45;
    a_rrm_CellList[1].flags = 0;
    std::memcpy(a_rrm_CellList[1].lai, kLai, 5);
    rrm60_SetBsicState(&a_rrm_CellList[1], RRM_BSIC_SYNC);
    a_rrm_CellList[2].bcch_arfcn = RRM_NO_ARFCN;
    p_rrm_TargetCellPtr = &a_rrm_CellList[1];
    v_rrm_CellReselectReason = 1;
    rrm51_09StartTimer(T_RRM_EXIT_CAMPED_CELL);
    rrm51_09StartTimer(T3146);
  });
  rig.clear();
  rig.act(kLai, 1);
  EXPECT_EQ(rig.state(), s_rrm_Cch);
  ASSERT_NE(p_rrm_CampedCellPtr, nullptr);
  EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, kNear);
  EXPECT_EQ(v_rrm_ExitCampedCellTimerRunning, 0);
  EXPECT_EQ(v_rrm_T3146Running, 0);
  EXPECT_EQ(rig.mac_errors(), std::vector<u8>{16});
  // A circuit-only handset reads the target as a GSM cell.
  EXPECT_EQ(rig.sent_to(kL1, PH_IDLE_REQ).size(), 1u);
  EXPECT_TRUE(rig.sent_to(kL1, PH_PACK_IDLE_51_REQ).empty());
}
