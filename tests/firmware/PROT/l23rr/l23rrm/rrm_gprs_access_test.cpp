// GPRS idle procedures of RR on the booted handset (the receivers recorded): a downlink TBF's
// IMMEDIATE ASSIGNMENT taken for the current or old TLLI and refused without one, its first part
// kept while the second is awaited; pagings in packet idle by kind and MS mode; the packet access
// on the CCCH; and what RR does once the MAC has aborted its procedure for a circuit request
// (paging response -> access, an access no longer allowed -> packet idle with RR_RELEASE_IND).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "l1a_prim.h"
#include "l23mac.h"
#include "power_rig.h"
#include "rrm42gpag.h"
#include "rrm56msg.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

namespace {

// Process numbers by which the tests pick recorded messages: kRr has to be the sender, the others
// are receivers, except that kGmm also lends its task to the code under test.
constexpr std::uint8_t kL1 = 0, kMac = 2, kRr = 3, kMm = 16, kGmm = 17;

// Wraps the booted handset for these tests. The procedures are called directly inside a task, and
// their effect is read afterwards from the messages RR sent and from its globals.
class Rig : public power_rig::Rig {
 public:
  Rig() { settle(); }
  // Runs fn in the GMM process and then lets the handset settle, so that the messages it caused
  // have reached their receivers before the caller counts them. The lambdas capture locals of the
  // test by reference, and the test reads those only after this returns.
  void in_task(std::function<void()> fn) {
    call_in(kGmm, std::move(fn));
    settle();
  }
  // Counts only what RR itself sent to the given process. Nothing here clears the record, so each
  // looped case builds its own Rig and its counts start afresh.
  std::size_t count(std::uint8_t process, std::uint16_t op) const {
    std::size_t n = 0;
    for (const auto& r : received()) n += (r.process == process && r.from == kRr && r.type == op) ? 1 : 0;
    return n;
  }
  // Gives the first matching message only, and an empty vector when there is none; callers check
  // the size, or read with at(), before they use the octets.
  std::vector<std::uint8_t> body(std::uint8_t process, std::uint16_t op) const {
    for (const auto& r : received()) {
      if (r.process == process && r.from == kRr && r.type == op) return r.full;
    }
    return {};
  }
};

// A PH_CCCH_IND with this block in hand (freed by the caller).
struct InHand {
  // Builds the message as header (8 octets) plus body and makes it RR's current input, since the
  // handlers are called directly and no queue delivers it. The block must hold at least 23 octets,
  // which is what both builders below produce.
  explicit InHand(const std::vector<u8>& block) {
    msg = static_cast<T_FsmMsg*>(::operator new (8 + sizeof(Ph_CcchInd_t), std::align_val_t{8}));
    // Body fields that are not set below must read as zero and not as leftover heap contents.
    std::memset(msg, 0, 8 + sizeof(Ph_CcchInd_t));
    msg->s_MsgHeader.v_Length = static_cast<u16>(8 + sizeof(Ph_CcchInd_t));
    msg->s_MsgHeader.v_OperationType = PH_CCCH_IND;
    auto* b = reinterpret_cast<Ph_CcchInd_t*>(rrm_Body(msg));
    b->ChanType = 1;
    std::memcpy(b->Data, block.data(), 23);
    p_rrm_InFsmMsgPtr = msg;
  }
  // Takes the message away from RR before freeing it, so the global does not keep pointing at
  // released memory. The delete names the same alignment as the new, as C++ requires for aligned
  // allocations.
  ~InHand() {
    p_rrm_InFsmMsgPtr = nullptr;
    ::operator delete (msg, std::align_val_t{8});
  }
  T_FsmMsg* msg;
};

// Common starting point: camped on ARFCN 62 in packet idle, access allowed, with both a current
// and an old TLLI valid. It writes RR's globals, so tests call it inside in_task and make their
// own changes after it.
void Camp() {
  T_cell_info& c = a_rrm_CellList[0];
  rrm60_23InitCell(&c);
  c.bcch_arfcn = 62;
  const u8 lai[5] = {0x32, 0xF4, 0x51, 0x00, 0x01};
  std::memcpy(c.lai, lai, 5);
  // Ends the cell list after the camped cell; helpers that add a cell in this slot move the mark
  // on to the next one.
  a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
  p_rrm_CampedCellPtr = &c;
  v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
  v_rrm_MsMode = 3;
  v_rrm_AccessAllowed = 1;
  v_rrm_MsIdentity.length = 8;
  v_rrm_MsIdentity.imsi_con[0] = 0x29;
  v_rrm_OwnMsAccessControlClass[0] = 0;
  // The handset's own access class is bit 0x20 of the second octet, while the cell's barring mask
  // is zero. A test bars the handset by setting that same bit in v_rrm_AccessControlClass[1].
  v_rrm_OwnMsAccessControlClass[1] = 0x20;
  v_rrm_AccessControlClass[0] = v_rrm_AccessControlClass[1] = 0;
  v_rrm_CellReselectReason = 19;
  // Clears everything first, so only the two TLLIs set below count. They differ in their last two
  // octets alone, which means a comparison of the leading octets could not tell them apart.
  s_rrm_TmsiData = T_rrm_TmsiData{};
  s_rrm_TmsiData.tlli_flag = 1;
  const u8 cur[4] = {0xC0, 0xDE, 0x12, 0x34}, old[4] = {0xC0, 0xDE, 0x56, 0x78};
  std::memcpy(s_rrm_TmsiData.tlli, cur, 4);
  s_rrm_TmsiData.old_tlli_flag = 1;
  std::memcpy(s_rrm_TmsiData.old_tlli, old, 4);
}

// IMMEDIATE ASSIGNMENT of a downlink TBF for a TLLI (GSM 04.08 10.5.2.16: rest octets H H 0 1 TLLI),
// optionally the first of two parts. The L/H bits of octet 12 are written against 0x2B.
std::vector<u8> DownlinkIa(u32 tlli, bool firstPart) {
  // Octet 3 carries 0x30 for a downlink TBF, and 0x40 on top of it marks the first of two
  // messages. The request reference starts at octet 7 with 0x7A, a value the two-part case looks
  // for later.
  std::vector<u8> b = {0x2D, 0x06, 0x3F, static_cast<u8>(0x30 | (firstPart ? 0x40 : 0)), 0, 0, 1, 0x7A, 0x12,
                       0x34, 0x05, 0x00};
  // Octet 12: H H 0 1 then the top 4 TLLI bits; padding 0x2B = 0010 1011, so H at bit 7 is 1, at bit 6 is 1.
  b.push_back(static_cast<u8>(0xC0 | 0x00 | 0x10 | (tlli >> 28)));
  // The TLLI sits half an octet off the octet boundary. For 0xC0DE1234, octet 12 is 0xDC, the loop
  // adds 0x0D, 0xE1 and 0x23, and the last digit goes out as 0x4B, its low half being padding.
  for (int shift = 20; shift >= 4; shift -= 8) b.push_back(static_cast<u8>(tlli >> shift));
  b.push_back(static_cast<u8>((tlli & 0x0F) << 4 | 0x0B));
  while (b.size() < 23) b.push_back(0x2B);
  return b;
}

// A match with the current TLLI also invalidates the old one, whereas a match with the old TLLI
// leaves it valid. A refused assignment must change neither the flag nor the state, and must send
// nothing to the MAC.
TEST(RrGprsAccess, DownlinkAssignmentByTlliInOneOrTwoParts) {
  struct Case {
    const char* what;
    u32 tlli;
    bool tlliValid, firstPart;
    bool toMac, toWae;
    u8 oldValid;
  };
  const std::vector<Case> cases = {
      {"current TLLI", 0xC0DE1234, true, false, true, false, 0},
      {"old TLLI", 0xC0DE5678, true, false, true, false, 1},
      {"no valid TLLI", 0xC0DE1234, false, false, false, false, 1},
      {"another TLLI", 0x11111111, true, false, false, false, 1},
      {"first of two parts", 0xC0DE1234, true, true, false, true, 0},
  };
  for (const Case& k : cases) {
    Rig rig;
    t_RtkState next = nullptr;
    rig.in_task([&] {
      Camp();
      s_rrm_TmsiData.tlli_flag = k.tlliValid ? 1 : 0;
      // The message exists only until the end of this lambda, so the handler has to be called
      // while it is in scope.
      InHand in(DownlinkIa(k.tlli, k.firstPart));
      next = rrm42_01HandleIaInI51(0x3F);
    });
    EXPECT_EQ(rig.count(kMac, RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ), k.toMac ? 1u : 0u) << k.what;
    EXPECT_EQ(next == s_rrm_Wae, k.toWae) << k.what;
    EXPECT_EQ(s_rrm_TmsiData.old_tlli_flag, k.oldValid) << k.what;
    // With only the first part received nothing may go to the MAC yet: RR keeps the block, starts
    // the wait for the second part and asks L1 for the full CCCH to hear it.
    if (k.toWae) {
      EXPECT_EQ(s_rrm_Access.establish_reason, 127) << k.what;
      EXPECT_EQ(v_rrm_FirstPartDlTbfIaIsValid, 1) << k.what;
      EXPECT_EQ(v_rrm_TWait2ndDlTbfIaRunning, 1) << k.what;
      EXPECT_EQ(rig.count(kL1, PH_FULL_CCCH_REQ), 1u) << k.what;
      // Octet 7 is the start of the request reference written by DownlinkIa, which shows that the
      // block itself was stored and not just the flag.
      EXPECT_EQ(v_rrm_FirstPartDlTbfIa[7], 0x7A) << k.what;
    }
  }
}

// The two kinds differ in one bit. Padding 0x2B is 0010 1011, so leaving bit 4 at 1 means L
// (circuit), and inverting it to 0 gives 0x23, which means H (packet).
std::vector<u8> PagingType1(bool packet) {
  // TMSI 0x11223344; rest octets L L L L, PPI1 H (packet) or L.
  return {0x25, 0x06, 0x21, 0x00, 0x05, 0xF4, 0x11, 0x22, 0x33, 0x44, static_cast<u8>(packet ? 0x23 : 0x2B), 0x2B, 0x2B,
          0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B};
}

TEST(RrGprsAccess, PagingInPacketIdleByKindAndMsMode) {
  struct Case {
    const char* what;
    bool packet;
    u8 msMode;
    bool toGmm, toWae;
  };
  // Mode 3 takes both kinds of paging. In the two mismatched rows the paging is addressed to this
  // handset, yet it must be dropped because the mode does not serve that kind.
  const std::vector<Case> cases = {
      {"packet paging", true, 3, true, false},
      {"packet paging, circuit only", true, 1, false, false},
      {"circuit paging", false, 3, false, true},
      {"circuit paging, packet only", false, 2, false, false},
  };
  for (const Case& k : cases) {
    Rig rig;
    t_RtkState next = nullptr;
    rig.in_task([&] {
      Camp();
      // Has to follow Camp, which sets mode 3.
      v_rrm_MsMode = k.msMode;
      // The stored TMSI must be valid and equal to the one in the block, otherwise the paging
      // would be for another handset and the mode would not be tested.
      v_rrm_TmsiValid = 1;
      const u8 tmsi[4] = {0x11, 0x22, 0x33, 0x44};
      std::memcpy(a_rrm_Tmsi, tmsi, 4);
      InHand in(PagingType1(k.packet));
      next = rrm42_02HandlePagingInI51(0x21);
    });
    EXPECT_EQ(rig.count(kGmm, RR_PACKET_PAGING_IND), k.toGmm ? 1u : 0u) << k.what;
    if (k.toGmm) {
      EXPECT_EQ(rig.body(kGmm, RR_PACKET_PAGING_IND).at(0), 1) << k.what;  // by TMSI, not P-TMSI
    }
    EXPECT_EQ(next == s_rrm_Wae, k.toWae) << k.what;
    EXPECT_EQ(rig.count(kL1, PH_FULL_CCCH_REQ), k.toWae ? 1u : 0u) << k.what;
  }
}

// Both causes take the same way to the CCCH with one request to L1; what differs is the cause kept
// and the random size, 2 for one phase and 3 for a single block.
TEST(RrGprsAccess, PacketAccessOnTheCcch) {
  for (u8 cause : {RRM_EST_ONE_PHASE, RRM_EST_SINGLE_BLOCK}) {
    Rig rig;
    t_RtkState next = nullptr;
    rig.in_task([&] {
      Camp();
      next = rrm42_04AccessCcchForTbf(cause);
    });
    EXPECT_EQ(next, s_rrm_Wae);
    EXPECT_EQ(s_rrm_Access.establish_reason, cause);
    EXPECT_EQ(s_rrm_Access.random_size, cause == RRM_EST_ONE_PHASE ? 2 : 3);
    EXPECT_EQ(v_rrm_CmServiceType, 255);
    EXPECT_EQ(rig.count(kL1, PH_FULL_CCCH_REQ), 1u);
  }
}

TEST(RrGprsAccess, AfterTheMacAbortACircuitRequestReachesTheNetwork) {
  struct Case {
    const char* what;
    u8 reason;
    bool allowed;
    bool toWae, releaseInd;
  };
  // Reason 32 is a paging response and 224 an originating call. When access is refused only the
  // call has a requester in MM to be told, so the paging response ends without RR_RELEASE_IND.
  const std::vector<Case> cases = {
      {"paging response", 32, true, true, false},
      {"paging response, access no longer allowed", 32, false, false, false},
      {"originating call", 224, true, true, false},
      {"originating call, access not allowed", 224, false, false, true},
  };
  for (const Case& k : cases) {
    Rig rig;
    t_RtkState next = nullptr;
    rig.in_task([&] {
      Camp();
      v_rrm_Abort = 0;
      // Sets the bit that Camp gave the handset as its own class, so the cell now bars it.
      if (!k.allowed) v_rrm_AccessControlClass[1] = 0x20;  // the handset's class barred
      s_rrm_Access.establish_reason = k.reason;
      next = rrm42_07AccessNetworkAfterMacAbort();
    });
    EXPECT_EQ(next == s_rrm_Wae, k.toWae) << k.what;
    // Packet idle is requested from L1 in every row, including those that go on to an access.
    EXPECT_EQ(rig.count(kL1, PH_PACK_IDLE_51_REQ), 1u) << k.what;
    EXPECT_EQ(rig.count(kL1, PH_FULL_CCCH_REQ), k.toWae ? 1u : 0u) << k.what;
    EXPECT_EQ(rig.count(kMm, RR_RELEASE_IND), k.releaseInd ? 1u : 0u) << k.what;
    // Without an access RR stays in packet idle and must let the MAC start procedures again, or
    // packet service would remain blocked after the abort.
    if (!k.toWae) {
      EXPECT_EQ(next, s_rrm_I51) << k.what;
      EXPECT_EQ(rig.count(kMac, RAM_MAC_PROCEDURE_ALLOWED_REQ), 1u) << k.what;
    }
  }
}

}  // namespace

// ---- Packet cell change order: failure and return -------------------------------------------------
#include "rrm83meas.h"
#include "rrmcsn1.h"
#include "tshark.h"

namespace {

// The old cell 62 (camped, PBCCH or not) and the order's target 70 (a near cell, BSIC 0x23).
void OldAndTarget(bool oldPbcch) {
  // Camp comes first because it writes the end mark into slot 1; the target then takes that slot
  // and the mark moves to slot 2.
  Camp();
  T_cell_info& old = a_rrm_CellList[0];
  old.PbcchPresentFlag = oldPbcch ? 1 : 0;
  old.Si3GprsIndicatorFlag = 1;
  T_cell_info& t = a_rrm_CellList[1];
  rrm60_23InitCell(&t);
  t.bcch_arfcn = 70;
  t.bsic = 0x23;
  rrm60_SetCellState(&t, RRM_CS_NEAR);
  a_rrm_CellList[2].bcch_arfcn = RRM_NO_ARFCN;
  // The order names its target by ARFCN and BSIC, and both must match the record in slot 1 for the
  // target to be found.
  s_rrm_PackCellChOrder.ArfcnTargetCell = 70;
  s_rrm_PackCellChOrder.BsicTargetCell = 0x23;
  const u8 tlli[4] = {0xC0, 0xDE, 0x12, 0x34};
  std::memcpy(a_rrm_Tlli, tlli, 4);
  v_rrm_PccoRecd = 1;
  v_rrm_CellChInProgress = 1;
  v_rrm_ConfigFreqBand = 0x04;
}

// After the move the target is the camped cell with its own PSI.
void MovedToTarget() {
  // Call this after rrm84_07StoreOldCellInfo: it moves the camped pointer off the old cell and
  // overwrites the current PSI1, and 0x77 would then be what gets stored.
  rrm60_SetCellState(&a_rrm_CellList[0], RRM_CS_NEAR);
  rrm60_SetCellState(&a_rrm_CellList[1], RRM_CS_SERVING);
  p_rrm_CampedCellPtr = &a_rrm_CellList[1];
  s_rrm_SysInfoBit.a_Psi1[0] = 0x77;
}

}  // namespace

// Covers the return with stored PSI: RR goes straight back to cell 62 without reading its BCCH,
// while the failure report names the target, ARFCN 70.
TEST(RrGprsAccess, FailedCellChangeReportsAndReturnsToTheOldCellWithItsPsi) {
  Rig rig;
  t_RtkState next = nullptr;
  rig.in_task([&] {
    OldAndTarget(true);
    s_rrm_SysInfoBit.a_Psi1[0] = 0x31;
    s_rrm_SysInfoBit.Psi2Count = 3;
    // Must run while 62 is still the camped cell, since the ARFCN and PSI to return to are taken
    // at this moment.
    rrm84_07StoreOldCellInfo();
    MovedToTarget();
    // No response on the target (T3174): cause 1, the report handed to the ready MAC.
    v_rrm_MacIsReady = 1;
    // The cause goes in before the report is built from it, and the report is sent before RR moves
    // back.
    rrm84_08SetCause(1);
    rrm84_05SendCellChangeFailureReport();
    next = rrm84_04MacFailureDuringCellChange();
  });
  EXPECT_EQ(v_rrm_OldCellArfcn, 62);
  EXPECT_EQ(v_rrm_OldCellPsiStored, 1);
  EXPECT_EQ(s_rrm_SysInfoBit_old.a_Psi1[0], 0x31);  // the old cell's PSI, kept for the return
  EXPECT_EQ(s_rrm_SysInfoBit_old.Psi2Count, 3);
  // The value is 2 once the report has been handed to a ready MAC; a report still waiting for the
  // MAC shows as 1, as in the unknown-target test.
  EXPECT_EQ(v_rrm_CellChangeFailureReportPending, 2);
  EXPECT_EQ(next, s_rrm_Psa);
  EXPECT_EQ(rig.count(kL1, PH_PACK_REESTAB_REQ), 1u);
  ASSERT_NE(p_rrm_CampedCellPtr, nullptr);
  EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, 62);
  EXPECT_EQ(rrm60_CellState(&a_rrm_CellList[1]), RRM_CS_NEAR);
  EXPECT_EQ(v_rrm_PccoRecd, 0);
  EXPECT_EQ(v_rrm_T3176Running, 1);
  EXPECT_EQ(v_rrm_NMO, 255);
  const auto block = rig.body(kMac, RAM_SEND_CTRL_BLOCK_REQ);
  // Stops the test here if the message is missing or short, because the next line copies 23 octets
  // from it.
  ASSERT_GE(block.size(), 23u);
  std::vector<std::uint8_t> pccf(block.begin(), block.begin() + 23);
  pccf[0] = 0x40;  // the MAC's control-block header
  // Only the dissection depends on tshark; the state and message checks above have already run
  // without it.
  if (!tshark::present()) return;
  const std::string t = tshark::dissect(pccf, "gsm_rlcmac_ul");
  EXPECT_NE(t.find("PACKET_CELL_CHANGE_FAILURE"), std::string::npos) << t;
  EXPECT_NE(t.find("ARFCN: 70"), std::string::npos) << t;
  // The dissector prints decimal: 35 is the target's BSIC 0x23.
  EXPECT_NE(t.find("BSIC: 35"), std::string::npos) << t;
  EXPECT_NE(t.find("CAUSE: No response on target cell (1)"), std::string::npos) << t;
  EXPECT_NE(t.find("TLLI: 0xc0de1234"), std::string::npos) << t;
}

// The old cell has no PBCCH here, so no PSI is kept and RR has to read its system information
// again. How it does so depends on whether its record is still in the cell list.
TEST(RrGprsAccess, FailedCellChangeWithoutOldPsiReadsTheOldCellAgain) {
  struct Case {
    const char* what;
    bool oldListed;
    u16 op;
    u8 reason;
  };
  const std::vector<Case> cases = {
      {"old cell listed: its BCCH on the 51-multiframe", true, PH_PACK_IDLE_51_REQ, 14},
      {"old cell gone from the list: a new record and its BCCH", false, PH_IS_BCCH_REQ, 0},
  };
  for (const Case& k : cases) {
    Rig rig;
    t_RtkState next = nullptr;
    rig.in_task([&] {
      OldAndTarget(false);
      rrm84_07StoreOldCellInfo();
      MovedToTarget();
      // Drops the old cell by copying the target down into slot 0 and ending the list after it.
      // The camped pointer has to follow, as it would otherwise stay on the slot just emptied.
      if (!k.oldListed) {
        rrm60_04CopyCellInfo(&a_rrm_CellList[0], &a_rrm_CellList[1]);
        a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
        p_rrm_CampedCellPtr = &a_rrm_CellList[0];
      }
      next = rrm84_04MacFailureDuringCellChange();
    });
    EXPECT_EQ(v_rrm_OldCellPsiStored, 0) << k.what;
    EXPECT_EQ(next, s_rrm_Cch) << k.what;
    EXPECT_EQ(rig.count(kL1, k.op), 1u) << k.what;
    EXPECT_EQ(v_rrm_CellReselectReason, k.reason) << k.what;
    ASSERT_NE(p_rrm_SearchedCellPtr, nullptr) << k.what;
    EXPECT_EQ(p_rrm_SearchedCellPtr->bcch_arfcn, 62) << k.what;
  }
}

TEST(RrGprsAccess, AnOrderToAnUnknownTargetIsAnsweredWithCause0) {
  Rig rig;
  // Starts from a real state, so the null expected below can only come from the call.
  t_RtkState next = s_rrm_Wae;
  rig.in_task([&] {
    OldAndTarget(false);
    // The list holds 62 and 70 only, so 80 cannot be found.
    s_rrm_PackCellChOrder.ArfcnTargetCell = 80;  // not in the cell list
    v_rrm_MacIsReady = 0;
    next = rrm84_01CampOnNewCell();
  });
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(v_rrm_CauseOfPccoFailure, 0);
  EXPECT_EQ(v_rrm_CellChangeFailureReportPending, 1);  // kept until the MAC is ready
  EXPECT_EQ(rig.count(kMac, RAM_SEND_CTRL_BLOCK_REQ), 0u);
}

TEST(RrGprsAccess, NcResetReturnsToTheBroadcastOrder) {
  struct Case {
    const char* what;
    bool pbcch, psi5Nc, pmoValid;
    u8 si13Order;
    u8 order;
  };
  const std::vector<Case> cases = {
      {"PBCCH cell, PSI5 with NC2 parameters", true, true, true, 0, RRM_NC2},
      {"PBCCH cell, PSI5 without NC parameters", true, false, true, 0, RRM_NC0},
      {"no PBCCH, SI13 says NC1", false, false, true, RRM_NC1, RRM_NC1},
      {"no PBCCH, SI13 says NC0", false, false, true, RRM_NC0, RRM_NC0},
  };
  for (const Case& k : cases) {
    Rig rig;
    rig.in_task([&] {
      // Static because p_rrm_CampedCellPtr still points at the cell after the lambda has returned;
      // InitCell resets it for each case.
      static T_cell_info cell;
      rrm60_23InitCell(&cell);
      cell.bcch_arfcn = 62;
      cell.PbcchPresentFlag = k.pbcch ? 1 : 0;
      cell.Si3GprsIndicatorFlag = 1;
      p_rrm_CampedCellPtr = &cell;
      v_rrm_MsMode = 3;
      v_rrm_NMO = 1;
      v_rrm_PsiRcvFlags = RRM_PSI5_TO_BE_RCV | RRM_PSI5_RCV;
      s_rrm_Psi5Msg.NcMeasFlag = k.psi5Nc ? 1 : 0;
      // PSI5 holds NC2 in every row, so the second row shows that NcMeasFlag decides whether the
      // order counts: with the flag at 0 the result is NC0.
      s_rrm_Psi5Msg.NcOrder = RRM_NC2;
      s_rrm_Psi5Msg.NcRepPerValid = 1;
      s_rrm_Psi5Msg.NcRepPerI = 4;
      s_rrm_Psi5Msg.NcRepPerT = 5;
      s_rrm_Psi5Msg.NcNonDrxPeriod = 1;
      v_rrm_NetworkContolOrder = k.si13Order;
      v_rrm_PmoValidForNcMeas = k.pmoValid ? 1 : 0;
      // The reset order is what sends RR back to the broadcast parameters; the start call must
      // replace it with a real order.
      s_rrm_NcParamStruct = {RRM_NC_RESET, 7, 3, 2};
      rrm83_10StartNcMeas();
    });
    EXPECT_EQ(s_rrm_NcParamStruct.NcOrder, k.order) << k.what;
    EXPECT_EQ(v_rrm_PmoValidForNcMeas, 0) << k.what;
    // NC0 has no reporting, so its period becomes 255. With NC1 or NC2 the period comes from PSI5
    // on a PBCCH cell and from the defaults elsewhere.
    if (k.order == RRM_NC0) {
      EXPECT_EQ(s_rrm_NcParamStruct.NcRepPerI, 255) << k.what;
    } else if (k.pbcch) {
      EXPECT_EQ(s_rrm_NcParamStruct.NcRepPerI, 4) << k.what;  // PSI5's
      EXPECT_EQ(s_rrm_NcParamStruct.NcRepPerT, 5) << k.what;
    } else {
      EXPECT_EQ(s_rrm_NcParamStruct.NcRepPerI, 7) << k.what;  // the defaults
    }
  }
  // Leaving READY on a cell without PBCCH: SI13's order with the defaults, the order's NC mark set.
  Rig rig;
  rig.in_task([] {
    static T_cell_info plain;
    rrm60_23InitCell(&plain);
    p_rrm_CampedCellPtr = &plain;
    v_rrm_NetworkContolOrder = RRM_NC2;
    v_rrm_PmoValidForNcMeas = 1;
    rr44_04StopNcMeas();
  });
  EXPECT_EQ(v_rrm_PmoValidForNcMeas, 0);
  EXPECT_EQ(s_rrm_NcParamStruct.NcOrder, RRM_NC2);
  EXPECT_EQ(s_rrm_NcParamStruct.NcRepPerT, 3);
  EXPECT_EQ(s_rrm_PackMeasOrder.NcMeasFlag, 1);
  EXPECT_EQ(v_rrm_EntireNcReportSent, 255);
}

// ---- Acting on a GPRS reselection's candidate ----------------------------------------------------
#include "rrm81gres.h"

namespace {

// Camped on 62 (PBCCH); one candidate 70 of the given kind, far better by C32.
void Candidate(bool sync, bool gprs, bool pbcch) {
  // Builds on Camp and fills slot 1 with the candidate. The level of 45 against 20 makes it win,
  // so the three flags alone decide how RR camps on it.
  Camp();
  T_cell_info& s = a_rrm_CellList[0];
  s.PbcchPresentFlag = 1;
  s.pbcch_location = 1;
  s.rx_level = 20;
  s.bsic = 0x12;
  s.GprsReselParamRecvFlag = 1;
  v_rrm_CampedStatus = RRM_CAMPED_PACKET_52;
  T_cell_info& c = a_rrm_CellList[1];
  rrm60_23InitCell(&c);
  c.bcch_arfcn = 70;
  c.rx_level = 45;
  // A BSIC has six bits; 0xD2 is the same 0x12 with the two bits above them set, the mark of a
  // cell not synchronised.
  c.bsic = static_cast<u8>(sync ? 0x12 : 0xD2);
  c.bsic_recieved_from_nw = 255;
  c.GprsReselParamRecvFlag = 1;
  c.Si3GprsIndicatorFlag = gprs ? 1 : 0;
  c.PbcchPresentFlag = pbcch ? 1 : 0;
  c.pbcch_location = pbcch ? 2 : 255;
  c.hcs_thr = 255;
  c.cell_reselect_offset = 16;
  c.penalty_time_timer = 1000;
  a_rrm_CellList[2].bcch_arfcn = RRM_NO_ARFCN;
  v_rrm_PlmnsPermitted = 0xFF;
  v_rrm_LastCampedArfcn = 62;
  v_rrm_ReselectionType = 3;
  v_rrm_CellReselectReason = 11;
  v_rrm_CellChAfterMacAbort = 0;
  // Runs last because the criteria are computed from the levels and parameters set above, and C1
  // goes first since C32 builds on it.
  for (u8 i = 0; i < 2; ++i) {
    rrm81_04CalculateC1Only(&a_rrm_CellList[i]);
    rrm81_05CalculateC31AndC32(&a_rrm_CellList[i]);
  }
}

}  // namespace

TEST(RrGprsAccess, TheCandidateDecidesHowToCampOnIt) {
  struct Case {
    const char* what;
    bool sync, gprs, pbcch;
    std::uint16_t op;
    const t_OperationDescriptor* next;
  };
  const std::vector<Case> cases = {
      {"PBCCH candidate: its PSI", true, true, true, PH_PACK_IDLE_52_REQ, s_rrm_Psa},
      {"candidate not synchronised: its BCCH", false, true, true, PH_IS_BCCH_REQ, s_rrm_Cch},
      {"GPRS candidate without PBCCH, SI13 position known: packet idle there", true, true, false, PH_PACK_IDLE_51_REQ,
       s_rrm_Cch},
  };
  for (const Case& k : cases) {
    Rig rig;
    t_RtkState next = nullptr;
    rig.in_task([&] {
      Candidate(k.sync, k.gprs, k.pbcch);
      // Set in every row although only the last one depends on it: a missing synchronisation or a
      // PBCCH must take precedence over a known SI13 position.
      a_rrm_CellList[1].Si13PositionKnownFlag = 1;
      next = rrm81_24SelectCellAndStartSiOrPsiAcq();
    });
    EXPECT_EQ(next, k.next) << k.what;
    EXPECT_EQ(rig.count(kL1, k.op), 1u) << k.what;
    ASSERT_NE(p_rrm_SearchedCellPtr, nullptr) << k.what;
    EXPECT_EQ(p_rrm_SearchedCellPtr->bcch_arfcn, 70) << k.what;
  }
}

TEST(RrGprsAccess, ReadingACandidatesBcchAsksForItsSi13Position) {
  for (u8 ext : {0, 1}) {
    Rig rig;
    rig.in_task([&] {
      Candidate(true, true, false);
      a_rrm_CellList[1].Si13PositionKnownFlag = 1;
      // 0 and 1 select the two possible places of SI13, normal and extended BCCH.
      a_rrm_CellList[1].si13_location = ext;
      p_rrm_SearchedCellPtr = &a_rrm_CellList[1];
      rrm81_26SendReadNearBcchReq();
    });
    const auto body = rig.body(kL1, PH_PACK_READ_NEAR_BCCH_REQ);
    // Guards the copy below, which reads a whole request structure out of the recorded octets.
    ASSERT_GE(body.size(), sizeof(t_l1a_Ph_PackReadNearBcchReq));
    t_l1a_Ph_PackReadNearBcchReq req;
    std::memcpy(&req, body.data(), sizeof req);
    EXPECT_EQ(req.Arfcn, 70);
    // The mask ignores the other bits. 0x0033 must be set both times, and of 0x0200 and 0x0400
    // exactly one: the former for location 0, the latter for location 1.
    EXPECT_EQ(req.SI_ToDecode & 0x0633, ext ? 0x0433 : 0x0233);
  }
}
