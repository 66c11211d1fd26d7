// MM's registered idle states when class B is requested with both services: a cell change
// (RR_ACT_IND) is decided by the cell's network operation mode, GMM's state, the class RR runs
// in, the LAI and the previous cell's mode (GSM 04.08 4.4 and 04.08/24.008 network modes I-III:
// a combined update through GMM in mode I, a normal update in modes II and III, GPRS or the
// circuit-switched service left in mode III). One table over the four idle states.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "l23gmm.h"
#include "l23mm.h"
#include "l23rrm.h"
#include "mm_process_rig.h"
#include "mma_proc.h"
#include "rtkconf.h"

namespace {

using namespace mm_proc;

constexpr u8 kI = 0, kII = 1, kIII = 2, kNone = 255;

// One row is the state before a single RR_ACT_IND, the contents of that indication, and the
// reaction. Rows are filled by position, so a new field belongs at the end with a default; put in
// the middle, it would shift the values of the existing rows.
struct Case {
  const char* name;
  t_RtkState state;
  u8 status;
  // The service MM has at the start. Class B with both services stays requested in each row, so 4,
  // 5 or 2 here is what the earlier cells left available.
  u8 service;
  bool gmm;
  u8 rr_class;     // 0 class B, 1 a circuit-switched class
  u8 old_nmo;      // the previous cell's mode
  u8 nmo;          // this cell's mode
  // 1 for a newly chosen cell, 0 for new information about the same one. With 0 an update can
  // still follow, if the mode changed or a cell change is waiting for its GPRS data.
  u8 new_cell;     // new_camped_cell
  bool other_lai;  // the last accepted update was in another LAI
  bool forbidden;
  bool att;
  // The complete list in order of sending. A missing, additional or swapped message fails the row.
  std::vector<u16> sent;
  t_RtkState next;
  u8 gprs_attempts = 0;
  // The cell change was noted before the cell's GPRS data came. The update was held back then and
  // has to start on this indication, although it reports the same cell.
  bool cell_before_gprs_data = false;
  bool plmn_still_not_allowed = false;
  bool manual_under_way = false;  // manual mode, a manual registration under way (last one automatic)
};

TEST(MmIdle, ClassBCellChangesFollowTheNetworkMode) {
  const Case cases[] = {
      // s_mm_IdleUpdated.
      {"updated, mode I after mode II, other LAI: attach and a combined update through GMM",
       s_mm_IdleUpdated,
       MMA_UPDATED,
       4,
       true,
       0,
       kII,
       kI,
       1,
       true,
       false,
       false,
       {MMGM_ATTACH_REQ, MMGM_CELL_IND, MMGM_LAU_REQ},
       s_mm_LocUpdPending},
      {"updated, mode I, same LAI: the cell to GMM and the registered state",
       s_mm_IdleUpdated,
       MMA_UPDATED,
       4,
       true,
       0,
       kI,
       kI,
       1,
       false,
       false,
       false,
       {MMGM_CELL_IND, CAPI_REG_STATE_IND},
       s_mm_IdleUpdated},
      {"updated, mode I, forbidden LAI: cause 12",
       s_mm_IdleUpdated,
       MMA_UPDATED,
       4,
       true,
       0,
       kI,
       kI,
       1,
       false,
       true,
       false,
       {CAPI_REG_STATE_IND, MMGM_CELL_IND},
       s_mm_IdleLaNotAllow},
      {"updated, mode I, GMM inactive: RR re-activated",
       s_mm_IdleUpdated,
       MMA_UPDATED,
       4,
       false,
       0,
       kI,
       kI,
       1,
       false,
       false,
       false,
       {RR_ACT_REQ},
       s_mm_WaitRrActiveReg},
      {"updated, mode II after mode I: normal update",
       s_mm_IdleUpdated,
       MMA_UPDATED,
       4,
       true,
       0,
       kI,
       kII,
       1,
       false,
       false,
       false,
       {MMGM_SUSPEND_REQ, MMGM_ATTACH_REQ, RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd},
      {"updated, mode III, service 4, same LAI: GPRS left",
       s_mm_IdleUpdated,
       MMA_UPDATED,
       4,
       true,
       0,
       kIII,
       kIII,
       1,
       false,
       false,
       false,
       {MMGM_CELL_IND, MMGM_DETACH_REQ},
       s_mm_IdleUpdated},
      {"updated, mode III, service 5, registered here with ATT: IMSI detach",
       s_mm_IdleUpdated,
       MMA_UPDATED,
       5,
       true,
       0,
       kIII,
       kIII,
       1,
       false,
       false,
       true,
       {MMGM_SUSPEND_REQ, RR_ESTABLISH_REQ},
       s_mm_WaitRrConImsiDet},
      {"updated, mode III, service 5, no ATT: circuit-switched service left",
       s_mm_IdleUpdated,
       MMA_UPDATED,
       5,
       true,
       0,
       kIII,
       kIII,
       1,
       false,
       false,
       false,
       {MMGM_DETACH_REQ},
       s_mm_IdleNoService},
      {"updated, no GPRS, RR in a circuit class, new cell: RR re-activated",
       s_mm_IdleUpdated,
       MMA_UPDATED,
       4,
       true,
       1,
       kNone,
       kNone,
       1,
       false,
       false,
       false,
       {MMGM_NO_CELL_IND, RR_ACT_REQ},
       s_mm_WaitRrActiveReg},
      // s_mm_IdleNotUpdated.
      {"not updated, mode I after mode II, new cell: attach and a combined update",
       s_mm_IdleNotUpdated,
       MMA_NOT_UPDATED,
       4,
       true,
       0,
       kII,
       kI,
       1,
       false,
       false,
       false,
       {MMGM_ATTACH_REQ, MMGM_LAU_REQ},
       s_mm_LocUpdPending},
      {"not updated, mode I, new cell, four GPRS attempts: normal update",
       s_mm_IdleNotUpdated,
       MMA_NOT_UPDATED,
       4,
       true,
       0,
       kI,
       kI,
       1,
       false,
       false,
       false,
       {MMGM_SUSPEND_REQ, MMGM_ATTACH_REQ, RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd,
       4},
      {"not updated, same cell after a new cell without its GPRS data: the update now",
       s_mm_IdleNotUpdated,
       MMA_NOT_UPDATED,
       4,
       true,
       0,
       kI,
       kI,
       0,
       false,
       false,
       false,
       {MMGM_LAU_REQ},
       s_mm_LocUpdPending,
       0,
       true},
      {"not updated, mode II after mode I, same cell: normal update",
       s_mm_IdleNotUpdated,
       MMA_NOT_UPDATED,
       4,
       true,
       0,
       kI,
       kII,
       0,
       false,
       false,
       false,
       {MMGM_SUSPEND_REQ, MMGM_ATTACH_REQ, RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd},
      {"not updated, mode III, service 2, same cell: the cell to GMM",
       s_mm_IdleNotUpdated,
       MMA_NOT_UPDATED,
       2,
       true,
       0,
       kIII,
       kIII,
       0,
       false,
       false,
       false,
       {MMGM_CELL_IND},
       s_mm_IdleNotUpdated},
      {"not updated, mode III, service 5: service 1 and RR re-activated",
       s_mm_IdleNotUpdated,
       MMA_NOT_UPDATED,
       5,
       true,
       0,
       kIII,
       kIII,
       0,
       false,
       false,
       false,
       {RR_ACT_REQ},
       s_mm_WaitRrActiveReg},
      // s_mm_IdleLaNotAllow.
      {"LA not allowed, mode I after mode II, new allowed LA: attach and a combined update",
       s_mm_IdleLaNotAllow,
       MMA_LA_NOT_ALLOWED,
       4,
       true,
       0,
       kII,
       kI,
       1,
       false,
       false,
       false,
       {MMGM_ATTACH_REQ, MMGM_LAU_REQ},
       s_mm_LocUpdPending},
      {"LA not allowed, mode I, GMM inactive, RR in class B, still forbidden: GMM attached, stay",
       s_mm_IdleLaNotAllow,
       MMA_LA_NOT_ALLOWED,
       4,
       false,
       0,
       kI,
       kI,
       1,
       false,
       true,
       false,
       {MMGM_ATTACH_REQ},
       s_mm_IdleLaNotAllow},
      {"LA not allowed, mode III, service 5: detach, no service",
       s_mm_IdleLaNotAllow,
       MMA_LA_NOT_ALLOWED,
       5,
       true,
       0,
       kIII,
       kIII,
       1,
       false,
       true,
       false,
       {MMGM_DETACH_REQ},
       s_mm_IdleNoService},
      {"LA not allowed, mode III, service 2, still forbidden: the cell to GMM",
       s_mm_IdleLaNotAllow,
       MMA_LA_NOT_ALLOWED,
       2,
       true,
       0,
       kIII,
       kIII,
       1,
       false,
       true,
       false,
       {MMGM_CELL_IND},
       s_mm_IdleLaNotAllow},
      // s_mm_IdlePlmnNotAllow (the PLMN is no longer the last one refused unless said).
      {"PLMN not allowed, allowed again, mode II: normal update",
       s_mm_IdlePlmnNotAllow,
       MMA_PLMN_NOT_ALLOWED,
       4,
       true,
       0,
       kII,
       kII,
       1,
       false,
       false,
       false,
       {MMGM_CELL_IND, RR_NEW_LA_PARAM_REQ, MMGM_SUSPEND_REQ, RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd},
      {"PLMN not allowed, allowed again, mode I: combined update through GMM",
       s_mm_IdlePlmnNotAllow,
       MMA_PLMN_NOT_ALLOWED,
       4,
       true,
       0,
       kI,
       kI,
       1,
       false,
       false,
       false,
       {MMGM_CELL_IND, RR_NEW_LA_PARAM_REQ, MMGM_LAU_REQ},
       s_mm_LocUpdPending},
      {"PLMN not allowed, allowed again, mode I, forbidden LAI: cause 12",
       s_mm_IdlePlmnNotAllow,
       MMA_PLMN_NOT_ALLOWED,
       4,
       true,
       0,
       kI,
       kI,
       1,
       false,
       true,
       false,
       {MMGM_CELL_IND, CAPI_REG_STATE_IND, MMGM_CELL_IND},
       s_mm_IdleLaNotAllow},
      {"PLMN not allowed, allowed again, mode III, service 5: detach, no service",
       s_mm_IdlePlmnNotAllow,
       MMA_PLMN_NOT_ALLOWED,
       5,
       true,
       0,
       kIII,
       kIII,
       1,
       false,
       false,
       false,
       {MMGM_DETACH_REQ},
       s_mm_IdleNoService},
      {"PLMN still not allowed: cause 11, stay",
       s_mm_IdlePlmnNotAllow,
       MMA_PLMN_NOT_ALLOWED,
       4,
       true,
       0,
       kI,
       kI,
       1,
       false,
       false,
       false,
       {RR_NEW_LA_PARAM_REQ, MMGM_CELL_IND, CAPI_REG_STATE_IND},
       s_mm_IdlePlmnNotAllow,
       0,
       false,
       true},
      {"PLMN still not allowed, manual registration under way: back to automatic selection",
       s_mm_IdlePlmnNotAllow,
       MMA_PLMN_NOT_ALLOWED,
       4,
       true,
       0,
       kI,
       kI,
       1,
       false,
       false,
       false,
       {RR_NEW_LA_PARAM_REQ, MMGM_CELL_IND, CAPI_REG_STATE_IND, RR_ACT_REQ},
       s_mm_WaitRrActiveReg,
       0,
       false,
       true,
       true},
  };
  // A normal update with GMM active suspends GMM first, and after a cell in mode I asks GMM for
  // the combined IMSI attach (the location updating procedure's own start).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMm([&] {
      // The subscriber comes first; the lines after it then set the variables that the row is
      // about.
      Subscriber(0);
      SetState(c.state);
      v_mma_RegAllowedState = 4;  // class B, both services requested
      v_mma_CurrentService = c.service;
      v_mma_GmmActivated = c.gmm ? 1 : 0;
      // Not suspended at the start, so a normal update with GMM active has to send
      // MMGM_SUSPEND_REQ itself.
      v_mma_GmmSuspended = 0;
      v_mma_RrClass = c.rr_class;
      // Must be in place before the indication, since the new mode arrives with it and the change
      // between the two is part of the decision.
      v_mma_Nmo = c.old_nmo;
      v_mma_UpdateStatus = c.status;
      v_mma_GprsAttCounter = c.gprs_attempts;
      v_mma_CellChangeBeforeSI13Read = c.cell_before_gprs_data ? 1 : 0;
      v_mma_LocupdTime = 10;
      std::memcpy(a_mma_Lai, kCellLai.data(), 5);
      // By default the last accepted update was in the cell's own area, so no new update is due
      // for the LAI. The next line changes the last octet of the area code for the rows that need
      // one.
      std::memcpy(a_mma_LaiLastLuAccepted, kCellLai.data(), 5);
      if (c.other_lai) a_mma_LaiLastLuAccepted[4] = 0x02;
      // The first slot of the forbidden list gets the cell's LAI, so the cell is usable by PLMN
      // but not by area.
      if (c.forbidden) std::memcpy(a_mma_LaiNotAllowed[0], kCellLai.data(), 5);
      const T_plmn_selected other{{0x00, 0x02}, 0x10};
      // A PLMN other than the cell's, so the cell counts as allowed again even in the rows that
      // start in s_mm_IdlePlmnNotAllow. The next line puts the cell's own PLMN back, the first
      // three octets of its LAI, for the rows where the refusal still holds.
      s_mma_LastPlmnNotAll = other;
      if (c.plmn_still_not_allowed) std::memcpy(&s_mma_LastPlmnNotAll, kCellLai.data(), 3);
      v_mma_CellOfRegStateInd = 0x0001;  // the cell not reported yet
      // Manual mode now, automatic before, and the manual choice is the very PLMN that is refused.
      // MM then returns to automatic selection with an RR_ACT_REQ and does not stay in the refused
      // state.
      if (c.manual_under_way) {
        v_mma_RegMode = 1;
        v_mma_ManualRegistration = 1;
        v_mma_LastRegMode = 0;
        std::memcpy(&s_mma_ManualPlmn, kCellLai.data(), 3);
      }
      // The one stimulus of the row; everything checked below is the reaction to it.
      Send(PROCESS_RR, RR_ACT_IND, ActCnf(c.att, c.new_cell, c.nmo));
      const auto sent = TakeSent();
      EXPECT_EQ(Ops(sent), c.sent);
      EXPECT_EQ(State(), c.next);
      // The contents are checked by message and final state together, since the same message means
      // different things in different rows.
      for (const Sent& s : sent) {
        // The cause is the second octet: 12 for a forbidden area and 11, below, for a forbidden
        // PLMN. at() throws on a body that is too short, so a missing cause is not read past the
        // end.
        if (s.op == CAPI_REG_STATE_IND && c.next == s_mm_IdleLaNotAllow) {
          EXPECT_EQ(s.body.at(1), 12);
        }
        if (s.op == CAPI_REG_STATE_IND && c.next == s_mm_IdlePlmnNotAllow) {
          EXPECT_EQ(s.body.at(1), 11);
        }
        // The IMSI detach also asks for a connection with RR_ESTABLISH_REQ but ends in
        // s_mm_WaitRrConImsiDet, so the state keeps it out of this check.
        if (s.op == RR_ESTABLISH_REQ && c.next == s_mm_WaitRrConLocUpd) {
          const auto* e = reinterpret_cast<const T_rr_establish_req*>(s.body.data());
          EXPECT_EQ(e->msg[1], MMA_LOCATION_UPDATING_REQUEST);
          // The low two bits of the third octet are the updating type; 0 is a normal update. The
          // upper bits are left out of the comparison.
          EXPECT_EQ(e->msg[2] & 0x03, 0) << "normal location updating";
        }
        if (s.op == MMGM_DETACH_REQ) {
          // ASSERT returns from the lambda when it fails, so the index below is never used on an
          // empty body and the loop still goes on to the next row.
          ASSERT_FALSE(s.body.empty());
          EXPECT_EQ(s.body[0], c.service == 4 ? 1 : 6) << "GPRS detached (1) or circuit-switched left (6)";
        }
      }
      // Having left GPRS in mode III, MM stays registered but must lower its current service from
      // 4 to 2. The service 2 rows start from that value.
      if (c.service == 4 && c.nmo == kIII && c.next == s_mm_IdleUpdated) {
        EXPECT_EQ(v_mma_CurrentService, 2);
      }
    });
    // Checked outside the lambda, so it also covers a row that an ASSERT ended early.
    EXPECT_TRUE(g_nonBlocking.empty());
  }
}

}  // namespace
