// The reselection target's system information read before it is camped on: the kept blocks
// (from the scripted network's broadcast generator) become the camped cell's rows, BA list (GSM
// 04.08 10.5.2.22: SI2 with EXT-IND completed by SI2bis, SI2ter announced by SI3's rest octets)
// and cell values when RR camps on the target; the previous cell's rows never mix in. And the
// pending reselection carried out at once: a reason that cannot wait while the reselection guard
// runs, and MM's change to circuit-only mode in I51 while the target's BCCH is being read.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/net_cell.h"
#include "l1a_prim.h"
#include "l23mac.h"
#include "l23rrm.h"
#include "rrm57sys.h"
#include "rrm_celldb.h"
#include "rrm_task_rig.h"
#include "rrmgprs.h"
#include "rrml1.h"

// Declared here so that the tests can call it directly. It returns the state to go to, or null
// when RR stays where it is.
t_RtkState rr02_03InitCellRes(u8 vp_Reason);

namespace {

using board::NetCell;
using rrm_task_rig::RrInstance;
using Bytes = std::vector<std::uint8_t>;
using Kind = NetCell::Cell::Gprs::Kind;
// Process numbers used as sender and receiver of messages in the rig.
constexpr std::uint8_t kL1 = 0, kMac = 2, kRr = 3, kMm = 16, kGmm = 17;
constexpr u16 kOld = 62, kTarget = 100;

// Has an SI2bis carrier, so its list is 70, 71, 80 and needs both messages. None of its carriers
// occurs in the target's lists, which makes any mixing of the two visible.
NetCell::Cell OldCell() {
  NetCell::Cell c;
  c.air.arfcn = kOld;
  c.mcc = 262;
  c.mnc = 42;
  c.lac = 0x1234;
  c.cell_id = 0x0BCD;
  c.ba = {70, 71};
  c.ba_bis = {80};
  return c;
}

// Same PLMN as the old cell but another location area. The identity 0x0ABC is expected back as the
// octets 0x0A and 0xBC.
NetCell::Cell TargetCell() {
  NetCell::Cell c;
  c.air.arfcn = kTarget;
  c.mcc = 262;
  c.mnc = 42;
  c.lac = 0x2222;
  c.cell_id = 0x0ABC;
  c.ba = {30, 40};
  return c;
}

// The PH_CCCH_IND body of a block as layer 1 gave it.
Ph_CcchInd_t Ind(const NetCell::Block& b, u16 arfcn, u8 scn = 4) {
  // Zero-initialised, so Bfi stays 0 and the block counts as received.
  Ph_CcchInd_t ind{};
  ind.ChanType = 2;
  ind.Scn = scn;
  std::memcpy(ind.Data, b.data(), 23);
  ind.Arfcn = arfcn;
  return ind;
}

// Puts the whole indication, not just the block, into the slot, because the carrier in it is
// checked later. Slot and bit are independent arguments and have to be given as a matching pair.
void Keep(u8 slot, const Ph_CcchInd_t& ind, u16 bit) {
  std::memcpy(a_rrm_TargetSysinfoInCcchInd[slot], &ind, sizeof ind);
  v_rrm_TargetSysinfoFlags |= bit;
}

// Camped on the old cell with its system information applied, the target in the list.
void CampOnTheOldCell() {
  // Multiband with DCS 1800, so that the target's SI2ter carriers 600 and 610 are not filtered
  // out.
  v_rrm_ConfigFreqBand = RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800;
  v_rrm_FreqBandInUse = 2;
  // Clears every record first; the list is then closed by RRM_NO_ARFCN after the two cells.
  for (T_cell_info& c : a_rrm_CellList) rrm60_23InitCell(&c);
  a_rrm_CellList[0].bcch_arfcn = kOld;
  a_rrm_CellList[1].bcch_arfcn = kTarget;
  a_rrm_CellList[2].bcch_arfcn = RRM_NO_ARFCN;
  const auto lai = NetCell::lai(OldCell());
  // The first three octets of an LAI are the PLMN, which both cells share.
  std::memcpy(&s_rrm_SelectedPlmn, lai.data(), 3);
  p_rrm_CampedCellPtr = &a_rrm_CellList[0];
  v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
  v_rrm_MsMode = 3;
  // Rows are emptied before the old cell's messages are applied. SI2 has to come before SI2bis,
  // which only completes a list already begun.
  rrm57_ClearCampedSysinfo();
  const NetCell::Cell old = OldCell();
  for (const NetCell::Block& b :
       {NetCell::si1(old), NetCell::si2(old), NetCell::si2bis(old), NetCell::si3(old), NetCell::si4(old)}) {
    const Ph_CcchInd_t ind = Ind(b, kOld);
    rrm57_ApplyCampedSysinfo(p_rrm_CampedCellPtr, ind.Data);
  }
  // Done last, so that a test starts with the old cell's rows filled and nothing kept for the
  // target.
  std::memset(a_rrm_TargetSysinfoInCcchInd, 0, sizeof a_rrm_TargetSysinfoInCcchInd);
  std::memset(a_rrm_TargetSI13InCchInd, 0, sizeof a_rrm_TargetSI13InCchInd);
  v_rrm_TargetSysinfoFlags = 0;
}

// The stored order up to the first RRM_NO_ARFCN, or the whole array if there is none.
std::vector<u16> IdleBa() {
  std::vector<u16> v;
  for (u16 a : s_rrm_IdleBaCells.rf_nei_cell_channels) {
    if (a == RRM_NO_ARFCN) break;
    v.push_back(a);
  }
  return v;
}

class Rig : public rrm_task_rig::Rig {
 public:
  Rig() {
    settle();
    clear();
  }
};

// Guards the other tests: if the old cell had no valid list to begin with, the absence of its
// carriers afterwards would prove nothing.
TEST(RrTargetStore, TheOldCellIsReallyCampedOnBeforehand) {
  Rig rig;
  rig.in_task([] { CampOnTheOldCell(); });
  EXPECT_EQ(IdleBa(), (std::vector<u16>{70, 71, 80}));
  EXPECT_EQ(s_rrm_IdleBaCells.v_Validity, 1);
}

// Each case names what the target broadcasts and which of it was kept. The statuses are 0 awaited,
// 1 taken and 2 not broadcast. A missing SI2bis leaves the list empty, whereas a missing SI2ter
// leaves the SI2 carriers in it but not valid.
TEST(RrTargetStore, KeptMessagesBecomeTheNewCampedCellsSystemInformation) {
  struct Case {
    const char* what;
    std::vector<u16> bis, ter;  // the target's 2bis and 2ter carriers
    bool keep_si1, keep_bis, keep_ter;
    std::vector<u16> ba;
    u8 bis_status, ter_status, validity;
  };
  const Case cases[] = {
      {"SI1-SI4, no 2bis or 2ter broadcast", {}, {}, true, false, false, {30, 40}, 2, 2, 1},
      {"2bis broadcast and kept", {50}, {}, true, true, false, {30, 40, 50}, 1, 2, 1},
      {"2bis broadcast but not kept: awaited", {50}, {}, true, false, false, {}, 0, 2, 0},
      {"2ter announced and kept", {}, {600, 610}, true, false, true, {30, 40, 600, 610}, 2, 1, 1},
      {"2ter announced but not kept: awaited (SI2 alone, not valid)", {}, {600}, true, false, false, {30, 40}, 2, 0, 0},
      {"SI1 not broadcast", {}, {}, false, false, false, {30, 40}, 2, 2, 1},
  };
  for (const Case& k : cases) {
    Rig rig;
    rig.in_task([&k] {
      CampOnTheOldCell();
      // Set to 1 so that the case without SI1 can show it going back to 0 instead of keeping the
      // old cell's value.
      v_rrm_BandIndicator = 1;
      NetCell::Cell t = TargetCell();
      t.ba_bis = k.bis;
      t.ba_ter = k.ter;
      // A format able to hold 600 and 610, which lie outside the 1 to 124 of bit map 0.
      t.list_format = NetCell::Cell::FreqFormat::kRange1024;
      if (k.keep_si1) {
        Keep(RRM_TGT_SI1, Ind(NetCell::si1(t), kTarget), RRM_SI1_SETTLED);
      } else {
        // Position 0 of the cycle carried another message: SI1 settled with an empty slot.
        v_rrm_TargetSysinfoFlags |= RRM_SI1_SETTLED;
      }
      // SI2, SI3 and SI4 are kept in each case; only SI1, SI2bis and SI2ter vary.
      Keep(RRM_TGT_SI2, Ind(NetCell::si2(t), kTarget), RRM_SI2_RECEIVED);
      Keep(RRM_TGT_SI3, Ind(NetCell::si3(t), kTarget), RRM_SI3_RECEIVED);
      Keep(RRM_TGT_SI4, Ind(NetCell::si4(t), kTarget), RRM_SI4_RECEIVED);
      if (k.keep_bis) Keep(RRM_TGT_SI2BIS, Ind(NetCell::si2bis(t), kTarget), RRM_SI2BIS_RECEIVED);
      if (k.keep_ter) Keep(RRM_TGT_SI2TER, Ind(NetCell::si2ter(t), kTarget), RRM_SI2TER_RECEIVED);
      // The pointer has to be moved first: the update works on the camped cell, and the kept
      // blocks carry that cell's ARFCN.
      p_rrm_CampedCellPtr = &a_rrm_CellList[1];
      rrm57_48UpdateCampedSysinfo();
    });
    EXPECT_EQ(IdleBa(), k.ba) << k.what;
    EXPECT_EQ(s_rrm_IdleBaCells.v_StateSIBis, k.bis_status) << k.what;
    EXPECT_EQ(s_rrm_IdleBaCells.v_StateSITer, k.ter_status) << k.what;
    EXPECT_EQ(s_rrm_IdleBaCells.v_Validity, k.validity) << k.what;
    EXPECT_EQ(v_rrm_CellIdentity[0], 0x0A) << k.what;
    EXPECT_EQ(v_rrm_CellIdentity[1], 0xBC) << k.what;
    const auto lai = NetCell::lai(TargetCell());
    EXPECT_EQ(std::memcmp(a_rrm_CellList[1].lai, lai.data(), 5), 0) << k.what;
    // The received flags now describe the target: what was kept shows up here, and what was not
    // kept must not be left over from the old cell.
    const u16 got = v_rrm_ReceivedSysinfoFlags;
    EXPECT_EQ(got & (RRM_SI1_SETTLED | RRM_SI2_RECEIVED | RRM_SI3_RECEIVED | RRM_SI4_RECEIVED),
              RRM_SI1_SETTLED | RRM_SI2_RECEIVED | RRM_SI3_RECEIVED | RRM_SI4_RECEIVED)
        << k.what;
    EXPECT_EQ((got & RRM_SI2BIS_RECEIVED) != 0, k.keep_bis) << k.what;
    EXPECT_EQ((got & RRM_SI2TER_RECEIVED) != 0, k.keep_ter) << k.what;
    // A first octet of 0 means an empty row. With SI1 settled but not kept, the old cell's SI1
    // must be gone too.
    EXPECT_EQ(a_rrm_CampedSysinfo[RRM_ROW_SI1][0] != 0, k.keep_si1) << k.what;
    if (!k.keep_si1) {
      EXPECT_EQ(v_rrm_BandIndicator, 0) << k.what;
    }
    EXPECT_EQ(v_rrm_TargetSysinfoFlags, 0) << k.what << ": the store is emptied";
    EXPECT_EQ(a_rrm_CampedSysinfo[RRM_ROW_SI3][2], RRM_MT_SI3) << k.what;
  }
}

TEST(RrTargetStore, Si13OfTheTargetGivesItsGprsValues) {
  Rig rig;
  rig.in_task([] {
    CampOnTheOldCell();
    // 255 differs from the expected 0x55 and 0, so both values must have come from the SI13.
    v_rrm_Rac = v_rrm_NMO = 255;
    NetCell::Cell t = TargetCell();
    t.gprs.kind = Kind::kSi13;
    t.gprs.rac = 0x55;
    t.gprs.nmo = 1;  // NMO I, coded 0
    Keep(RRM_TGT_SI1, Ind(NetCell::si1(t), kTarget), RRM_SI1_SETTLED);
    Keep(RRM_TGT_SI2, Ind(NetCell::si2(t), kTarget), RRM_SI2_RECEIVED);
    Keep(RRM_TGT_SI3, Ind(NetCell::si3(t), kTarget), RRM_SI3_RECEIVED);
    Keep(RRM_TGT_SI4, Ind(NetCell::si4(t), kTarget), RRM_SI4_RECEIVED);
    // SI13 has a buffer of its own outside the slots, so Keep cannot be used; buffer and flag are
    // set by hand.
    const Ph_CcchInd_t si13 = Ind(NetCell::si13(t), kTarget);
    std::memcpy(a_rrm_TargetSI13InCchInd, &si13, sizeof si13);
    v_rrm_TargetSysinfoFlags |= RRM_SI13_RECEIVED;
    p_rrm_CampedCellPtr = &a_rrm_CellList[1];
    rrm57_48UpdateCampedSysinfo();
  });
  EXPECT_NE(v_rrm_ReceivedSysinfoFlags & RRM_SI13_RECEIVED, 0);
  EXPECT_EQ(v_rrm_Rac, 0x55);
  EXPECT_EQ(v_rrm_NMO, 0);
  EXPECT_EQ(a_rrm_CellList[1].PbcchPresentFlag, 0);
  EXPECT_EQ(v_rrm_PSI_1_13_RECEIPT, 1);
}

// A set flag alone is not enough: carrier and message type of the kept block are checked too. The
// two wrong blocks lose their flags, the good SI2 is still taken, and the store is emptied all the
// same.
TEST(RrTargetStore, ABlockOfAnotherCarrierOrTypeIsNotTaken) {
  Rig rig;
  rig.in_task([] {
    CampOnTheOldCell();
    const NetCell::Cell t = TargetCell();
    Keep(RRM_TGT_SI1, Ind(NetCell::si1(t), kTarget), RRM_SI1_SETTLED);
    Keep(RRM_TGT_SI2, Ind(NetCell::si2(t), kTarget), RRM_SI2_RECEIVED);
    Keep(RRM_TGT_SI3, Ind(NetCell::si3(OldCell()), kOld), RRM_SI3_RECEIVED);  // the old cell's
    Keep(RRM_TGT_SI4, Ind(NetCell::si2(t), kTarget), RRM_SI4_RECEIVED);       // not an SI4
    p_rrm_CampedCellPtr = &a_rrm_CellList[1];
    rrm57_48UpdateCampedSysinfo();
  });
  EXPECT_EQ(v_rrm_ReceivedSysinfoFlags & (RRM_SI3_RECEIVED | RRM_SI4_RECEIVED), 0);
  EXPECT_EQ(v_rrm_ReceivedSysinfoFlags & RRM_SI2_RECEIVED, RRM_SI2_RECEIVED);
  EXPECT_EQ(IdleBa(), (std::vector<u16>{30, 40}));
  EXPECT_EQ(v_rrm_TargetSysinfoFlags, 0);
}

// ---- The pending reselection carried out at once ------------------------------------------------------------

// Camped in I51 on the old cell, reading the BCCH of the target (a circuit-only cell) under the
// reselection guard and the exit-camped-cell timer, for a reselection of reason 1.
class ResRig : public rrm_task_rig::Rig {
 public:
  // With exit_timer false the same situation is set up without the target's BCCH being read. The
  // state can be changed to start in transfer instead of I51.
  explicit ResRig(bool exit_timer = true, t_RtkState state = s_rrm_I51) {
    settle();
    call_in(kGmm, [exit_timer, state] {
      RrInstance()->p_ActiveState = state;
      CampOnTheOldCell();
      a_rrm_CellList[0].Si3GprsIndicatorFlag = 1;
      a_rrm_CellList[0].Si13PositionKnownFlag = 1;
      const auto lai = NetCell::lai(TargetCell());
      // The target's location area is already known in its record, as the old cell's is from its
      // SI3.
      std::memcpy(a_rrm_CellList[1].lai, lai.data(), 5);
      v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
      p_rrm_TargetCellPtr = &a_rrm_CellList[1];
      p_rrm_SearchedCellPtr = &a_rrm_CellList[1];
      v_rrm_CellReselectReason = 1;
      v_rrm_TimerCellReselectRunning = 1;
      if (exit_timer) rrm51_09StartTimer(T_RRM_EXIT_CAMPED_CELL);
      s_rrm_Flags.rr_act_rsp_awaited = 0;
      // The starting value: a test sees from a change to kTarget that idle mode was ordered on the
      // target.
      v_rrm_CurrentCellArfcn = kOld;
    });
    settle();
    // A message handled in I51, so that RR's process is seen in its state.
    send(kGmm, kRr, RR_GPRS_STATE_REQ, {1});
    settle();
    clear();
  }
  t_RtkState state() const { return RrInstance()->p_ActiveState; }
};

// Reasons 1 and 11 leave the running attempt alone: reason, timer and camped cell stay as they
// were. The others end it at once, move RR to the target and replace the reason, without waiting
// for the timer.
TEST(RrExitCampedCell, AReasonThatCannotWaitTakesThePendingTargetAtOnce) {
  struct Case {
    const char* what;
    u8 reason;
    bool exits;
  };
  const Case cases[] = {
      {"reason 1 waits", 1, false},     {"reason 11 waits", 11, false}, {"reason 2 (access failure)", 2, true},
      {"reason 6 (bad CCCH)", 6, true}, {"reason 14", 14, true},
  };
  for (const Case& k : cases) {
    ResRig rig;
    // Layer 1 knows neither cell: the idle order is taken off its way and RR's record of it read.
    if (k.exits) rig.lose(kL1, PH_IDLE_REQ);
    t_RtkState next = nullptr;
    rig.in_task([&] { next = rr02_03InitCellRes(k.reason); });
    if (k.exits) {
      // The function hands back the next state; the globals checked below are already changed by
      // the time it returns.
      EXPECT_EQ(next, s_rrm_Cch) << k.what;
      EXPECT_EQ(p_rrm_CampedCellPtr, &a_rrm_CellList[1]) << k.what;
      EXPECT_EQ(v_rrm_CellReselectReason, k.reason) << k.what;
      EXPECT_EQ(v_rrm_ExitCampedCellTimerRunning, 0) << k.what;
      EXPECT_EQ(v_rrm_CurrentCellArfcn, kTarget) << k.what << ": idle on the target";
    } else {
      EXPECT_EQ(next, nullptr) << k.what;
      EXPECT_EQ(p_rrm_CampedCellPtr, &a_rrm_CellList[0]) << k.what;
      EXPECT_EQ(v_rrm_CellReselectReason, 1) << k.what;
      EXPECT_EQ(v_rrm_ExitCampedCellTimerRunning, 1) << k.what;
      EXPECT_EQ(v_rrm_CurrentCellArfcn, kOld) << k.what;
    }
  }
}

TEST(RrExitCampedCell, WhatWasReadOnTheTargetBecomesTheCampedCellsSystemInformation) {
  ResRig rig;
  rig.lose(kL1, PH_IDLE_REQ);
  t_RtkState next = nullptr;
  rig.in_task([&] {
    // The messages are kept before the call, as they would be when the target has been read in
    // full but not yet camped on.
    const NetCell::Cell t = TargetCell();
    Keep(RRM_TGT_SI1, Ind(NetCell::si1(t), kTarget), RRM_SI1_SETTLED);
    Keep(RRM_TGT_SI2, Ind(NetCell::si2(t), kTarget), RRM_SI2_RECEIVED);
    Keep(RRM_TGT_SI3, Ind(NetCell::si3(t), kTarget), RRM_SI3_RECEIVED);
    Keep(RRM_TGT_SI4, Ind(NetCell::si4(t), kTarget), RRM_SI4_RECEIVED);
    next = rr02_03InitCellRes(2);
  });
  EXPECT_EQ(next, s_rrm_Cch);
  // Cell identity 0x0ABC of the target, in place of the old cell's 0x0BCD.
  EXPECT_EQ(v_rrm_CellIdentity[0], 0x0A);
  EXPECT_EQ(v_rrm_CellIdentity[1], 0xBC);
  EXPECT_EQ(a_rrm_CampedSysinfo[RRM_ROW_SI2][2], RRM_MT_SI2);
  EXPECT_EQ(IdleBa(), (std::vector<u16>{30, 40}));
  EXPECT_EQ(v_rrm_TargetSysinfoFlags, 0);
  // The target's BCCH is read again from the start on the new cell.
  EXPECT_EQ(v_rrm_ReceivedSysinfoFlags, 0);
}

TEST(RrExitCampedCell, StartingAReselectionEmptiesTheStore) {
  Rig rig;
  rig.in_task([] {
    CampOnTheOldCell();
    Keep(RRM_TGT_SI3, Ind(NetCell::si3(TargetCell()), kTarget), RRM_SI3_RECEIVED);
    // Called directly, without camping on the target: what was kept for an earlier target must not
    // be taken for the next one.
    rrm58_25InitCellRes(2);
  });
  EXPECT_EQ(v_rrm_TargetSysinfoFlags, 0);
}

// In the transfer state the target is not taken yet. The MAC is asked once to abort, and RR stays
// on the old cell, but the new reason is already recorded and the timer stopped.
TEST(RrExitCampedCell, InTransferTheMacLetsGoFirst) {
  ResRig rig(true, s_rrm_Ptr);
  // Starts with a state other than the expected null, so the null must come from the call.
  t_RtkState next = s_rrm_Cch;
  rig.in_task([&] { next = rr02_03InitCellRes(2); });
  EXPECT_EQ(next, nullptr);
  const auto abort = rig.sent_to(kMac, RAM_ABORT_MAC_PROCEDURE_REQ);
  EXPECT_EQ(abort.size(), 1u);
  EXPECT_EQ(v_rrm_MacProcedure_AbortCause, 16);
  EXPECT_EQ(p_rrm_CampedCellPtr, &a_rrm_CellList[0]);
  EXPECT_EQ(v_rrm_CellReselectReason, 2);
  EXPECT_EQ(v_rrm_ExitCampedCellTimerRunning, 0);
}

// The message body as raw octets. It repeats the PLMN already selected, so that only the mode
// differs from the 3 set up while camping.
Bytes ActReq(u8 mode) {
  T_rr_act_req r{};
  const auto lai = NetCell::lai(OldCell());
  std::memcpy(r.sel_plmn, lai.data(), 3);
  r.ms_mode = mode;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
  return Bytes(p, p + sizeof r);
}

// Leaving packet mode ends I51 either way. With a target being read RR goes on to it and the
// confirmation to MM is still open; without one it goes idle on the old cell and confirms at once.
TEST(RrExitCampedCell, CircuitOnlyModeInI51CampsOnTheTargetBeingRead) {
  struct Case {
    const char* what;
    bool exit_timer;
    t_RtkState to;
    u16 idle_arfcn;
    bool cnf;
  };
  const Case cases[] = {
      {"the target's BCCH is being read", true, s_rrm_Cch, kTarget, false},
      {"no target being read", false, s_rrm_Idl, kOld, true},
  };
  for (const Case& k : cases) {
    ResRig rig(k.exit_timer);
    rig.lose(kL1, PH_IDLE_REQ);  // layer 1 knows neither cell
    rig.send(kMm, kRr, RR_ACT_REQ, ActReq(1));
    rig.settle();
    EXPECT_EQ(rig.state(), k.to) << k.what;
    EXPECT_EQ(v_rrm_MsMode, 1) << k.what;
    EXPECT_EQ(rig.sent_to(kMm, RR_ACT_CNF).size(), k.cnf ? 1u : 0u) << k.what;
    EXPECT_EQ(v_rrm_CurrentCellArfcn, k.idle_arfcn) << k.what;
    EXPECT_EQ(v_rrm_ExitCampedCellTimerRunning, 0) << k.what;
    // No expiry of the exit-camped-cell timer follows (it would order idle mode again).
    const u16 camped = p_rrm_CampedCellPtr->bcch_arfcn;
    // Long after the change, both cell and state must still be the ones checked above.
    rig.run_for(board::from_ms(6000));
    EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, camped) << k.what;
    EXPECT_EQ(rig.state(), k.to) << k.what;
  }
}

}  // namespace
